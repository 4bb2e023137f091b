// The host's window through Xlib and GLX, kept apart from the program's own headers (Xlib's
// names clash with the program's): open, a context of the window's visual, events, swap.
#pragma once

enum HostWindowResult { HostWindowOk = 0, HostNoDisplay = 1, HostNoWindow = 2, HostNoGl = 3 };
enum HostEvents { HostEventsNone = 0, HostResized = 1, HostGone = 2 };

// Opens the display (nullptr for $DISPLAY) and the window (0 for the root window), and makes
// a GL context of the window's visual current on it. Prints nothing.
int openHostWindow(const char* displayName, unsigned long windowId);
// The window's id as opened (the root window's when 0 was asked for).
unsigned long hostWindowId();
int hostWindowWidth();
int hostWindowHeight();
int hostRedBits();
// The number of the X screen the window is on.
int hostScreenNumber();
// Reads what the X server has sent: HostResized (with the new size read), HostGone.
int readHostEvents();
// The first X error code since the window opened (0 for none).
int hostXError();
// Asks the X server whether the window is still there.
bool hostWindowExists();
void swapHostWindow();
// Releases the context and the connection; the window stays the host's.
void closeHostWindow();
