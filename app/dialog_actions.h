// What the dialogs' items do to the program (the manager's act hook).
#pragma once

class DialogManager;

// What the activated item of the current dialog does.
void dialogAction();
void dialogAction(DialogManager& manager);
