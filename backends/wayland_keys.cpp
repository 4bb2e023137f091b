// Keys on Wayland as the GLUT window reports them.
#include "backends/wayland_keys.h"

#include <xkbcommon/xkbcommon.h>

#include "core/input_state.h"
#include "core/platform.h"

namespace {
// GLUT's codes for the keys it reports beyond the ones the program reads.
enum MoreSpecialKeys {
    KeyNumLock = 0x6D,
    KeyBegin = 0x6E,
    KeyShiftL = 0x70,
    KeyShiftR = 0x71,
    KeyCtrlL = 0x72,
    KeyCtrlR = 0x73,
    KeyAltL = 0x74,
    KeyAltR = 0x75
};

struct SymCode {
    uint32_t sym;
    int code;
};
// The keypad's keys without Num Lock count as the keys they stand for.
constexpr SymCode specialKeys[] = {
    {XKB_KEY_Left, KeyLeft},       {XKB_KEY_KP_Left, KeyLeft},   {XKB_KEY_Up, KeyUp},
    {XKB_KEY_KP_Up, KeyUp},        {XKB_KEY_Right, KeyRight},    {XKB_KEY_KP_Right, KeyRight},
    {XKB_KEY_Down, KeyDown},       {XKB_KEY_KP_Down, KeyDown},   {XKB_KEY_Prior, KeyPageUp},
    {XKB_KEY_KP_Prior, KeyPageUp}, {XKB_KEY_Next, KeyPageDown},  {XKB_KEY_KP_Next, KeyPageDown},
    {XKB_KEY_Home, KeyHome},       {XKB_KEY_KP_Home, KeyHome},   {XKB_KEY_End, KeyEnd},
    {XKB_KEY_KP_End, KeyEnd},      {XKB_KEY_Insert, KeyInsert},  {XKB_KEY_KP_Insert, KeyInsert},
    {XKB_KEY_Begin, KeyBegin},     {XKB_KEY_KP_Begin, KeyBegin}, {XKB_KEY_Num_Lock, KeyNumLock},
    {XKB_KEY_Shift_L, KeyShiftL},  {XKB_KEY_Shift_R, KeyShiftR}, {XKB_KEY_Control_L, KeyCtrlL},
    {XKB_KEY_Control_R, KeyCtrlR}, {XKB_KEY_Alt_L, KeyAltL},     {XKB_KEY_Alt_R, KeyAltR},
};
} // namespace

GlutKey glutKeyFor(uint32_t sym, uint32_t utf32) {
    if (utf32 > 0 && utf32 < 256) return {KeyKind::Character, static_cast<int>(utf32)};
    // The keypad's Delete has no text of its own but is Delete all the same.
    if (sym == XKB_KEY_KP_Delete) return {KeyKind::Character, 127};
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12)
        return {KeyKind::Special, KeyF1 + static_cast<int>(sym - XKB_KEY_F1)};
    for (const SymCode& k : specialKeys)
        if (k.sym == sym) return {KeyKind::Special, k.code};
    return {};
}

GlutKey glutKeyOf(xkb_state* state, uint32_t evdevCode) {
    // xkb numbers keys as X does, 8 above the kernel's codes.
    const xkb_keycode_t key = evdevCode + 8;
    return glutKeyFor(xkb_state_key_get_one_sym(state, key), xkb_state_key_get_utf32(state, key));
}

int glutModifiersOf(xkb_state* state) {
    const auto on = [state](const char* name) {
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    int mods = 0;
    if (on(XKB_MOD_NAME_SHIFT) || on(XKB_MOD_NAME_CAPS)) mods |= ModShift;
    if (on(XKB_MOD_NAME_CTRL)) mods |= ModCtrl;
    if (on(XKB_MOD_NAME_ALT)) mods |= ModAlt;
    return mods;
}
