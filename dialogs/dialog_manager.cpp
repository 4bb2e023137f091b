// Dialog manager: the item table, the dialog stack, focus, dragging, and the fade and slide.
#include "dialogs/dialog_manager.h"

#include <GL/gl.h>

#include "core/frame_clock.h"
#include "core/input_state.h"
#include "dialogs/dialog_item.h"
#include "text/app_log.h"
#include "text/text_label.h"

namespace {
// Runs the open dialog: the program's build callback fills the item table through addItem, then
// update moves the focus, draws, routes input and calls act when an item was activated. Items are
// drawn from a sliding origin but tested at their resting place, both taken from offsetX and
// offsetY. The stack holds only dialog ids, so going back rebuilds a dialog instead of restoring
// its items. The manager owns the items and deletes them in reset and in its destructor.
constexpr int TabKey = 9;
constexpr float SlideDistance = 300.0f;
constexpr float FadeRate = 3.0f; // a third of a second to open or close
constexpr float NudgeStep = 2.0f;
} // namespace

DialogManager::DialogManager() {
    reset();
}

DialogManager::~DialogManager() {
    for (DialogItem*& item : items) {
        delete item;
        item = nullptr;
    }
}

// Leaves the stack, the fade and the drag base alone. Every slot is cleared, not just those below
// itemCount, because addItem takes a null slot as one to fill.
void DialogManager::reset() {
    dialogId = -1;
    itemCount = 0;
    activatedId = -1;
    focus = 0;
    activatedValue = 0;
    offsetX = offsetY = 0;
    for (DialogItem*& item : items) {
        delete item;
        item = nullptr;
    }
}

int DialogManager::addItem(int kind, const char* text, int id, float a, float b, float c, int d,
                           int e) {
    int slot = -1;
    // An id already in the table keeps its slot, so adding it again sets the item up afresh
    // without changing the focus order or using up room.
    for (int i = 0; i < itemCount; ++i) {
        if (items[i] && items[i]->id == id) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        if (itemCount >= MaxItems) return -1;
        slot = itemCount++;
    }
    // An item found by id but of another kind is replaced, so its class always fits its kind.
    if (items[slot] && items[slot]->kind != kind) {
        // The replacement is made before the old item is deleted, so a failed allocation leaves
        // the slot with a usable item.
        DialogItem* replacement = createDialogItem(kind);
        if (!replacement) return -1;
        delete items[slot];
        items[slot] = replacement;
    }
    if (!items[slot]) {
        // Only a slot just added can be empty.
        items[slot] = createDialogItem(kind);
        if (!items[slot]) {
            // Gives the slot back, because draw and routeInput call through each slot below
            // itemCount without a null check.
            --itemCount;
            return -1;
        }
    }
    items[slot]->look = &look;
    const float x = static_cast<float>(layoutX + (kind == CloseBoxKind ? 210 : 0));
    items[slot]->setup(text, id, slot, kind, x, static_cast<float>(layoutY),
                       static_cast<float>(itemWidth), static_cast<float>(itemHeight), a, b, c, d,
                       e);
    // The close box and title bar do not move the line on, so the next item shares theirs. With
    // layoutX 20, the close box sits at 230 and the other kinds at 20.
    if (kind != CloseBoxKind && kind != TitleBarKind) layoutY += lineAdvance;
    return slot;
}

void DialogManager::openDialog(int id, int pushFirst) {
    // A fresh build may go through reset, which zeroes the offsets, so they are put back
    // afterwards and the new dialog opens where the last one stood.
    const float x = offsetX, y = offsetY;
    if (pushFirst) push();
    if (build) build(*this, id, 1);
    offsetX = x;
    offsetY = y;
}

void DialogManager::push() {
    // With MaxDepth 19, a push at depth 18 fills the last entry and one at depth 19 is logged and
    // dropped; openDialog still builds the new dialog.
    if (stackDepth > MaxDepth - 1) {
        logLine("** Attempt to push dialog beyond limits");
        return;
    }
    stack[stackDepth++] = dialogId;
}

void DialogManager::pop() {
    if (stackDepth < 1) {
        logLine("** Attempt to pop no dialog");
        return;
    }
    --stackDepth;
    if (build) build(*this, stack[stackDepth], 1);
}

// Wraps at both ends: with five items, Up from 0 goes to 4, and Down or Tab from 4 goes to 0.
void DialogManager::moveFocus() {
    if (!keys || itemCount < 1) return;
    if (keys->specialKey == KeyUp) focus = focus == 0 ? itemCount - 1 : focus - 1;
    if (keys->key == TabKey || keys->specialKey == KeyDown)
        focus = focus >= itemCount - 1 ? 0 : focus + 1;
}

void DialogManager::update() {
    moveFocus();
    draw();
    routeInput();
    // Drawing came first, so an item shows this frame's input on the next frame.
    if (activatedId >= 0 && act) act(*this);
}

void DialogManager::advanceFade() {
    if (openFraction != openTarget) {
        const float delta = clock ? clock->delta : 0.0f;
        // The last factor is 1 for target 1 and -1 for target 0. A delta of 0.1 moves the fraction
        // by 0.3, and the clamps below make it land exactly on the target, which ends the fade.
        openFraction += delta * FadeRate * (2 * openTarget - 1);
        if (openFraction < 0) openFraction = 0;
        if (openFraction > 1) openFraction = 1;
    }
    brightness = openFraction;
    // SwitchItem sets its own colour and reads the brightness from the label, so this is what
    // makes it fade with the other items.
    if (label) label->brightness = brightness;
}

float DialogManager::drawOriginX() const {
    // Squaring slows the slide as it arrives: closed is 300 to the left, half open 75, fully open
    // 0.
    const float hidden = 1 - openFraction;
    return offsetX - hidden * hidden * SlideDistance;
}

void DialogManager::draw() {
    advanceFade();
    const float ox = drawOriginX();
    for (int i = 0; i < itemCount; ++i) {
        const float b = i == focus ? brightness : 0.75f * brightness;
        glColor3f(b, b, b);
        items[i]->draw(ox, offsetY, i == focus);
    }
}

void DialogManager::routeInput() {
    activatedId = -1;
    activatedValue = 0;
    if (!keys || !mouse) return;
    const int button = mouse->buttons[ButtonLeft];
    // Stays 0 when the activated item writes no value, as with a button.
    float v = 0;
    // Input is tested against the items' final places, even while the dialog slides.
    for (int i = 0; i < itemCount; ++i) {
        const int r = items[i]->handleInput(*keys, *mouse, offsetX, offsetY, v, i == focus);
        // Focus changes on the press alone, so an item keeps it while the button is held, even
        // with the pointer outside. InputTookPress does not end the loop, so a later item can
        // still take the focus.
        if (r != InputNone && button == ButtonJustPressed) focus = i;
        if (r == InputActivated) {
            activatedId = items[i]->id;
            activatedValue = v;
            return;
        }
        if (r == InputMoveDialog) {
            if (button == ButtonJustPressed) {
                dragStartX = mouse->position[0];
                dragStartY = mouse->position[1];
            } else if (button == ButtonHeld) {
                dragCurrentX = mouse->position[0];
                dragCurrentY = mouse->position[1];
                // Measured from the base and the press point, not added up frame by frame: base
                // 100, press at 40 and pointer at 55 give 115. The base moves only on release.
                offsetX = dragBaseX + dragCurrentX - dragStartX;
                offsetY = dragBaseY + dragCurrentY - dragStartY;
            } else if (button == ButtonJustReleased) {
                dragBaseX = offsetX;
                dragBaseY = offsetY;
            }
            // Up and Down already move the focus, so vertical nudges come from Page Up and Page
            // Down.
            switch (keys->specialKey) {
            case KeyLeft:
                offsetX -= NudgeStep;
                break;
            case KeyRight:
                offsetX += NudgeStep;
                break;
            case KeyPageUp:
                offsetY += NudgeStep;
                break;
            case KeyPageDown:
                offsetY -= NudgeStep;
                break;
            default:
                break;
            }
            return;
        }
    }
}
