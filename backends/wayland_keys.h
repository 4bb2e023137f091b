// Keys on Wayland: the keymap the compositor sends (xkbcommon) turned into exactly what the
// GLUT window hands the program: character codes 0..255, GLUT's special-key codes, and
// GLUT's modifier bits.
#pragma once

#include <cstdint>

struct xkb_state;

enum class KeyKind { None, Character, Special };

struct GlutKey {
    KeyKind kind = KeyKind::None;
    int code = 0;
};

// What GLUT reports for a key whose symbol is sym and whose text is utf32 (0 for none), as
// the keymap's state gives them: a key with a one-byte character is a character key (with
// Control, the control character), the function, arrow, paging and modifier keys are
// special keys, anything else is not reported.
GlutKey glutKeyFor(uint32_t sym, uint32_t utf32);

// The key with this evdev code (as wl_keyboard sends it) in the keymap's current state.
GlutKey glutKeyOf(xkb_state* state, uint32_t evdevCode);

// GLUT's modifier bits (ModShift with Shift or Caps Lock, ModCtrl, ModAlt) for the state.
int glutModifiersOf(xkb_state* state);
