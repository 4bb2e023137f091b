// The popup dialog: a table of at most 50 items, a stack of the dialogs that lead to it,
// the keyboard focus, the drag position, and the fade and slide of opening and closing.
#pragma once

#include "dialogs/dialog_item.h"

class KeyState;
class MouseState;
class TextLabel;
class FrameClock;

class DialogManager {
  public:
    static constexpr int MaxItems = 50;
    static constexpr int MaxDepth = 19;

    DialogManager();
    virtual ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    void reset();
    int addItem(int kind, const char* label, int id, float a, float b, float c, int d, int e);
    void openDialog(int id, int push);
    void push();
    void pop();
    void update();
    void draw();
    void routeInput();

    // The parts of update and draw that need no drawing: the focus keys, and the fade
    // toward openTarget with the brightness it gives.
    void moveFocus();
    void advanceFade();
    // Where the items are drawn from this frame: the dialog slides in from the left.
    float drawOriginX() const;

    int dialogId = -1;
    int itemCount = 0;
    int activatedId = -1;
    int focus = 0;
    int savedCameraMode = 0;
    int rebuildRequest = 0;
    float activatedValue = 0;
    float offsetX = 0, offsetY = 0;
    int stack[MaxDepth] = {};
    int stackDepth = 0;
    float openTarget = 0;
    float openFraction = 0;
    float brightness = 0;
    float dragCurrentX = 0, dragCurrentY = 0;
    float dragStartX = 0, dragStartY = 0;
    float dragBaseX = 0, dragBaseY = 0;
    int layoutX = 0, layoutY = 0;
    int itemWidth = 30, itemHeight = 30;
    int lineAdvance = 0;
    DialogItem* items[MaxItems] = {};
    MouseState* mouse = nullptr;
    KeyState* keys = nullptr;
    TextLabel* label = nullptr;
    FrameClock* clock = nullptr;
    // What this manager's items draw with.
    DialogLook look;
    // What the dialogs hold and do belongs to the program: it hands the manager these two at
    // start-up. build fills the item table of dialog id (fresh = 1 empties it first and makes
    // id current); act carries out the activated item of the current dialog.
    void (*build)(DialogManager& manager, int id, int fresh) = nullptr;
    void (*act)(DialogManager& manager) = nullptr;
};
