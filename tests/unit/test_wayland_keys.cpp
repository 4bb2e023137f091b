// Keys on Wayland reach the program exactly as the GLUT window hands them over: for every key
// the key tables name, typed on a real US keymap through xkbcommon, the character code or
// GLUT's special-key code, and GLUT's modifier bits.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <string>
#include <vector>

#include "backends/wayland_keys.h"
#include "core/platform.h"

namespace {

struct Typed {
    const char* what;
    std::vector<int> held; // evdev codes held down first (modifiers), in order
    int key;               // the evdev code pressed
    KeyKind kind;
    int code;     // the character, or GLUT's special-key code
    int mods = 0; // GLUT_ACTIVE_* bits while it is pressed
};

constexpr int Shift = KEY_LEFTSHIFT;
constexpr KeyKind Char = KeyKind::Character;
constexpr KeyKind Special = KeyKind::Special;
constexpr int S = GLUT_ACTIVE_SHIFT, C = GLUT_ACTIVE_CTRL, A = GLUT_ACTIVE_ALT;

// The first and second key tables' character keys, as a US keyboard types them.
const std::vector<Typed> characterKeys = {
    {"ESC", {}, KEY_ESC, Char, 27},
    {"q", {}, KEY_Q, Char, 'q'},
    {"Q", {Shift}, KEY_Q, Char, 'Q', S},
    {"-", {}, KEY_MINUS, Char, '-'},
    {"=", {}, KEY_EQUAL, Char, '='},
    {"_", {Shift}, KEY_MINUS, Char, '_', S},
    {"+", {Shift}, KEY_EQUAL, Char, '+', S},
    {"{", {Shift}, KEY_LEFTBRACE, Char, '{', S},
    {"}", {Shift}, KEY_RIGHTBRACE, Char, '}', S},
    {"[", {}, KEY_LEFTBRACE, Char, '['},
    {"]", {}, KEY_RIGHTBRACE, Char, ']'},
    {",", {}, KEY_COMMA, Char, ','},
    {".", {}, KEY_DOT, Char, '.'},
    {"<", {Shift}, KEY_COMMA, Char, '<', S},
    {">", {Shift}, KEY_DOT, Char, '>', S},
    {"c", {}, KEY_C, Char, 'c'},
    {"C", {Shift}, KEY_C, Char, 'C', S},
    {"f", {}, KEY_F, Char, 'f'},
    {"F", {Shift}, KEY_F, Char, 'F', S},
    {"i", {}, KEY_I, Char, 'i'},
    {"I", {Shift}, KEY_I, Char, 'I', S},
    {"l", {}, KEY_L, Char, 'l'},
    {"L", {Shift}, KEY_L, Char, 'L', S},
    {"Alt+L", {Shift, KEY_LEFTALT}, KEY_L, Char, 'L', S | A},
    {"o", {}, KEY_O, Char, 'o'},
    {"O", {Shift}, KEY_O, Char, 'O', S},
    {"p", {}, KEY_P, Char, 'p'},
    {"P", {Shift}, KEY_P, Char, 'P', S},
    {"r", {}, KEY_R, Char, 'r'},
    {"R", {Shift}, KEY_R, Char, 'R', S},
    {"s", {}, KEY_S, Char, 's'},
    {"S", {Shift}, KEY_S, Char, 'S', S},
    {"t", {}, KEY_T, Char, 't'},
    {"T", {Shift}, KEY_T, Char, 'T', S},
    {"u", {}, KEY_U, Char, 'u'},
    {"U", {Shift}, KEY_U, Char, 'U', S},
    {"v", {}, KEY_V, Char, 'v'},
    {"V", {Shift}, KEY_V, Char, 'V', S},
    {"w", {}, KEY_W, Char, 'w'},
    {"W", {Shift}, KEY_W, Char, 'W', S},
    {"!", {Shift}, KEY_1, Char, '!', S},
    {"@", {Shift}, KEY_2, Char, '@', S},
    {"#", {Shift}, KEY_3, Char, '#', S},
    {"backquote", {}, KEY_GRAVE, Char, 96},
    {"/", {}, KEY_SLASH, Char, '/'},
    {"?", {Shift}, KEY_SLASH, Char, '?', S},
    {"space", {}, KEY_SPACE, Char, ' '},
    {"b", {}, KEY_B, Char, 'b'},
    {"B", {Shift}, KEY_B, Char, 'B', S},
    {"m", {}, KEY_M, Char, 'm'},
    {"M", {Shift}, KEY_M, Char, 'M', S},
    {"n", {}, KEY_N, Char, 'n'},
    {"N", {Shift}, KEY_N, Char, 'N', S},
    {"x", {}, KEY_X, Char, 'x'},
    {"X", {Shift}, KEY_X, Char, 'X', S},
    {"backslash", {}, KEY_BACKSLASH, Char, '\\'},
    {"Delete", {}, KEY_DELETE, Char, 127},
    {"keypad Delete", {}, KEY_KPDOT, Char, 127},
    // Keys X gives text to: control characters, as GLUT hands them on.
    {"Return", {}, KEY_ENTER, Char, 13},
    {"BackSpace", {}, KEY_BACKSPACE, Char, 8},
    {"Tab", {}, KEY_TAB, Char, 9},
    {"Ctrl+a", {KEY_LEFTCTRL}, KEY_A, Char, 1, C},
};

// handleSpecialKey's keys, and the keypad's without Num Lock, which GLUT counts as the same.
const std::vector<Typed> specialKeys = {
    {"Left", {}, KEY_LEFT, Special, GLUT_KEY_LEFT},
    {"Right", {}, KEY_RIGHT, Special, GLUT_KEY_RIGHT},
    {"Up", {}, KEY_UP, Special, GLUT_KEY_UP},
    {"Down", {}, KEY_DOWN, Special, GLUT_KEY_DOWN},
    {"Ctrl+Up", {KEY_LEFTCTRL}, KEY_UP, Special, GLUT_KEY_UP, C},
    {"Ctrl+Down", {KEY_RIGHTCTRL}, KEY_DOWN, Special, GLUT_KEY_DOWN, C},
    {"Page Up", {}, KEY_PAGEUP, Special, GLUT_KEY_PAGE_UP},
    {"Page Down", {}, KEY_PAGEDOWN, Special, GLUT_KEY_PAGE_DOWN},
    {"Home", {}, KEY_HOME, Special, GLUT_KEY_HOME},
    {"End", {}, KEY_END, Special, GLUT_KEY_END},
    {"Insert", {}, KEY_INSERT, Special, GLUT_KEY_INSERT},
    {"F1", {}, KEY_F1, Special, GLUT_KEY_F1},
    {"F2", {}, KEY_F2, Special, GLUT_KEY_F2},
    {"F3", {}, KEY_F3, Special, GLUT_KEY_F3},
    {"F4", {}, KEY_F4, Special, GLUT_KEY_F4},
    {"F5", {}, KEY_F5, Special, GLUT_KEY_F5},
    {"F6", {}, KEY_F6, Special, GLUT_KEY_F6},
    {"F7", {}, KEY_F7, Special, GLUT_KEY_F7},
    {"F8", {}, KEY_F8, Special, GLUT_KEY_F8},
    {"F9", {}, KEY_F9, Special, GLUT_KEY_F9},
    {"F10", {}, KEY_F10, Special, GLUT_KEY_F10},
    {"F11", {}, KEY_F11, Special, GLUT_KEY_F11},
    {"F12", {}, KEY_F12, Special, GLUT_KEY_F12},
    {"Shift+F11", {Shift}, KEY_F11, Special, GLUT_KEY_F11, S},
    {"keypad Left", {}, KEY_KP4, Special, GLUT_KEY_LEFT},
    {"keypad Right", {}, KEY_KP6, Special, GLUT_KEY_RIGHT},
    {"keypad Up", {}, KEY_KP8, Special, GLUT_KEY_UP},
    {"keypad Down", {}, KEY_KP2, Special, GLUT_KEY_DOWN},
    {"keypad Page Up", {}, KEY_KP9, Special, GLUT_KEY_PAGE_UP},
    {"keypad Page Down", {}, KEY_KP3, Special, GLUT_KEY_PAGE_DOWN},
    {"keypad Home", {}, KEY_KP7, Special, GLUT_KEY_HOME},
    {"keypad End", {}, KEY_KP1, Special, GLUT_KEY_END},
    {"keypad Insert", {}, KEY_KP0, Special, GLUT_KEY_INSERT},
    // freeglut's codes for the modifier keys themselves.
    {"Shift_L", {}, KEY_LEFTSHIFT, Special, GLUT_KEY_SHIFT_L},
    {"Control_R", {}, KEY_RIGHTCTRL, Special, GLUT_KEY_CTRL_R},
    {"Alt_L", {}, KEY_LEFTALT, Special, GLUT_KEY_ALT_L},
};

class WaylandKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        ASSERT_NE(context, nullptr);
        const xkb_rule_names us = {"evdev", "pc105", "us", "", ""};
        keymap = xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS);
        ASSERT_NE(keymap, nullptr) << "no US keymap (xkb-data)";
    }
    void TearDown() override {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
    // A fresh state, the held keys down, then the key: what the program is handed.
    void expectTyped(const Typed& t) {
        xkb_state* state = xkb_state_new(keymap);
        for (int code : t.held)
            xkb_state_update_key(state, static_cast<xkb_keycode_t>(code + 8), XKB_KEY_DOWN);
        const GlutKey got = glutKeyOf(state, static_cast<uint32_t>(t.key));
        EXPECT_EQ(got.kind, t.kind) << t.what;
        EXPECT_EQ(got.code, t.code) << t.what;
        EXPECT_EQ(glutModifiersOf(state), t.mods) << t.what;
        xkb_state_unref(state);
    }
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
};

} // namespace

TEST_F(WaylandKeys, CharacterKeysAreGlutsCharacters) {
    for (const Typed& t : characterKeys)
        expectTyped(t);
}

TEST_F(WaylandKeys, SpecialKeysAreGlutsSpecialKeyCodes) {
    for (const Typed& t : specialKeys)
        expectTyped(t);
}

TEST_F(WaylandKeys, ModifierBitsAreGluts) {
    EXPECT_EQ(ModShift, GLUT_ACTIVE_SHIFT);
    EXPECT_EQ(ModCtrl, GLUT_ACTIVE_CTRL);
    EXPECT_EQ(ModAlt, GLUT_ACTIVE_ALT);
    // Caps Lock counts as Shift in GLUT's bits, as on X; with Num Lock on, the keypad types
    // digits, which are characters.
    xkb_state* state = xkb_state_new(keymap);
    const xkb_mod_index_t caps = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
    const xkb_mod_index_t num = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_NUM);
    xkb_state_update_mask(state, 0, 0, (1u << caps) | (1u << num), 0, 0, 0);
    EXPECT_EQ(glutModifiersOf(state), GLUT_ACTIVE_SHIFT);
    const GlutKey seven = glutKeyOf(state, KEY_KP7);
    EXPECT_EQ(seven.kind, KeyKind::Character);
    EXPECT_EQ(seven.code, '7');
    const GlutKey a = glutKeyOf(state, KEY_A);
    EXPECT_EQ(a.code, 'A');
    xkb_state_unref(state);
}

TEST(WaylandKeyFor, KeysWithoutGlutCodesAreNotReported) {
    // A key GLUT has no code for (the Super key, a character beyond one byte) reaches nothing.
    EXPECT_EQ(glutKeyFor(XKB_KEY_Super_L, 0).kind, KeyKind::None);
    EXPECT_EQ(glutKeyFor(XKB_KEY_EuroSign, 0x20AC).kind, KeyKind::None);
    const GlutKey e = glutKeyFor(XKB_KEY_eacute, 0xE9);
    EXPECT_EQ(e.kind, KeyKind::Character);
    EXPECT_EQ(e.code, 0xE9);
}
