// The program's wiring, written once: the registry and every pointer start-up hands the
// objects below the program core. Start-up calls it, and so do the tests' fixtures.
#pragma once

// Fills the registry in slot order, then hands each object what it reads: the cross-links,
// the window backend's platform table, the labels' text wiring and the dialogs' look.
void wireProgram();

// The name of the first link wireProgram makes that is missing (nullptr when all are made):
// an object that reads a missing link would quietly do less, so start-up refuses instead.
const char* missingLink();
