// Fuzz target: the popup dialog manager fed random frames of keys, pointer positions and
// left-button states on any dialog, running its input pass and the items' actions as the
// overlay pass does, without drawing. The item table, focus and stack must stay sound.
#include <cstddef>
#include <cstdint>

#include "app/dialog_actions.h"
#include "app/dialog_definitions.h"
#include "fuzz/fuzz_world.h"

namespace {

constexpr int TabKey = 9;
constexpr int EnterKey = 13;
constexpr int DialogIdCount = 11; // 0..10, the unused 6 and 7 included

const int specialKeys[] = {0, KeyUp, KeyDown, KeyLeft, KeyRight, KeyPageUp, KeyPageDown, KeyF1};
constexpr int SpecialKeyCount = sizeof(specialKeys) / sizeof(specialKeys[0]);

void checkManager(const DialogManager& m) {
    if (m.itemCount < 0 || m.itemCount > DialogManager::MaxItems) __builtin_trap();
    if (m.itemCount > 0 && (m.focus < 0 || m.focus >= m.itemCount)) __builtin_trap();
    if (m.stackDepth < 0 || m.stackDepth > DialogManager::MaxDepth) __builtin_trap();
    for (int slot = 0; slot < DialogManager::MaxItems; ++slot) {
        const DialogItem* item = m.items[slot];
        if (slot < m.itemCount && (!item || item->index != slot)) __builtin_trap();
        if (slot >= m.itemCount && item) __builtin_trap();
    }
}

// The pointer either anywhere (in pixels around the window) or near an item's box, where
// presses and drags do something.
void placePointer(FuzzInput& in, const DialogManager& m) {
    const int how = in.byte();
    const int dx = in.signedByte();
    const int dy = in.signedByte();
    if ((how & 1) && m.itemCount > 0) {
        const DialogItem* item = m.items[(how >> 1) % m.itemCount];
        mouseState.position[0] = m.offsetX + item->left + item->width / 2 + dx / 2.0f;
        mouseState.position[1] = m.offsetY + item->bottom + item->height / 2 + dy / 8.0f;
    } else {
        mouseState.position[0] = static_cast<float>(dx * 8);
        mouseState.position[1] = static_cast<float>(dy * 8);
    }
}

// The left button either as GLUT reports it (press and release events, then the frame's
// end) or with its cycle set outright.
void setButtons(FuzzInput& in, bool& cycleSet) {
    const int b = in.byte();
    cycleSet = (b & 1) != 0;
    if (cycleSet) {
        mouseState.buttons[ButtonLeft] = (b >> 1) & 3;
        return;
    }
    if (b & 2) mouseState.onButton(ButtonLeft, ButtonDown);
    if (b & 4) mouseState.onButton(ButtonLeft, ButtonUp);
}

void setKeys(FuzzInput& in) {
    const int k = in.byte();
    switch (k % 4) {
    case 0:
        keyState.key = 0;
        break;
    case 1:
        keyState.key = TabKey;
        break;
    case 2:
        keyState.key = EnterKey;
        break;
    default:
        keyState.key = k;
        break;
    }
    keyState.specialKey = specialKeys[in.byte() % SpecialKeyCount];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchFolder("dialogs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wireFuzzWorld();
    FuzzInput in(data, size);
    DialogManager& m = dialogManager;
    screen.height = 200 + in.byte() * 4;
    openPopup();
    buildDialog(in.byte() % DialogIdCount, 1);
    checkManager(m);

    for (int frame = 0; in.more() && frame < 200; ++frame) {
        // A closed popup takes no input; the user opens it again.
        if (!dialogsOpen) openPopup();
        setKeys(in);
        placePointer(in, m);
        bool cycleSet = false;
        setButtons(in, cycleSet);
        frameClock.delta = static_cast<float>(in.byte()) / 1000.0f;
        frameClock.now += frameClock.delta;

        // The overlay pass's order, less the drawing.
        m.advanceFade();
        m.moveFocus();
        m.routeInput();
        if (m.activatedId >= 0) dialogAction(m);
        if (m.rebuildRequest == 1)
            buildDialog(m.dialogId, 0);
        else if (m.rebuildRequest == 2)
            buildDialog(m.dialogId, 1);
        checkManager(m);

        if (!cycleSet) mouseState.endFrame();
        keyState.key = keyState.specialKey = 0;
    }
    m.reset();
    return 0;
}
