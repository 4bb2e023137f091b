// The program's nine dialogs as data, and the builder that turns one into the manager's items
// (the manager's build hook).
#pragma once

class DialogManager;

// Fills the item table of dialog id; fresh = 1 empties it first and makes id current.
void buildDialog(int id, int fresh);
void buildDialog(DialogManager& manager, int id, int fresh);
// The starting height of every dialog: 0.7 of the window height, truncated.
int dialogStartY(int windowHeight);
// Set once "Dialog Init..." has been logged (the first build of the run).
extern int dialogInitLogged;
