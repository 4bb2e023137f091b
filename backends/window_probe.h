// The X side shared by the two X backends: whether a window with alpha may be asked for,
// whether the current window's alpha would show through, and the end of a lost connection.
#pragma once

// Whether the current window's alpha would show the desktop through it (a 32-bit visual under
// a compositing manager), or cannot be told.
bool windowAlphaShowsThrough();
// Whether a window with alpha planes may be asked for: the desktop has 8 bits a colour (elsewhere
// it would give a deeper window than the desktop and hide the colour-depth warning) and no
// compositing manager runs (which could show the window's alpha as see-through). A null display
// name is the one DISPLAY names.
bool desktopTakesAlphaWindow(const char* displayName);
// The keepsPicture entry of an X backend whose window swaps with swap: its alpha must not
// show through, and the picture must survive the swap.
bool xWindowKeepsPicture(void (*swap)());
// From here on a lost X connection prints one line on standard error and ends the process
// with exit code 1: through endProgram (the closing lines, the sound released) when
// throughCore, which a backend asks for just before startProgram installs its platform table.
void catchLostConnection(bool throughCore);
