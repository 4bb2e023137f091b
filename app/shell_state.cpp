// The shell's process-wide values, defined and reset from their one list.
#include "app/shell_state.h"

#include "core/prefs_overrides.h"

#define VELLUMORA_DEFINE_SHELL_VALUE(type, name, start) type name = start;
VELLUMORA_SHELL_STATE(VELLUMORA_DEFINE_SHELL_VALUE)
#undef VELLUMORA_DEFINE_SHELL_VALUE

void resetShellState() {
    prefsOverrides.clear();
#define VELLUMORA_RESET_SHELL_VALUE(type, name, start) name = start;
    VELLUMORA_SHELL_STATE(VELLUMORA_RESET_SHELL_VALUE)
#undef VELLUMORA_RESET_SHELL_VALUE
}
