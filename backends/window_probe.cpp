// The X side shared by the two X backends: choosing the picture's home (whether the desktop
// can take a window with alpha, 8 bits a colour and no compositing manager, and whether a
// compositing manager would show the window's alpha channel as see-through), and the end of a
// lost X connection. Apart from the program's wider headers, whose names
// Xlib's macros and types would clash with.
#include "backends/window_probe.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>

#include "app/program.h"

namespace {
bool endThroughCore = false;

// Xlib ends the process when this returns: end it here, after the program's last words.
int onConnectionLost(Display*) {
    // The orderly end's own exit may touch the connection again: that ends it at once.
    static bool ending = false;
    if (ending) _exit(1);
    ending = true;
    std::fputs("vellumora: lost the connection to the X server\n", stderr);
    if (endThroughCore) endProgram(EndReason::ConnectionLost);
    _exit(1);
}

// A compositing manager owns this selection while it runs.
bool compositing(Display* display, int screenNumber) {
    char name[32];
    std::snprintf(name, sizeof(name), "_NET_WM_CM_S%d", screenNumber);
    return XGetSelectionOwner(display, XInternAtom(display, name, False)) != None;
}
} // namespace

bool windowAlphaShowsThrough() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable) return true;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, drawable, &attributes)) return true;
    // Only a 32-bit visual carries alpha to the X server.
    if (attributes.depth <= 24) return false;
    return compositing(display, XScreenNumberOfScreen(attributes.screen));
}

bool desktopTakesAlphaWindow(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return false;
    const int screenNumber = DefaultScreen(display);
    // Under a compositing manager a window with alpha may get a 32-bit visual, and then even the
    // copied picture's alpha would let the desktop show through it.
    const bool takes =
        DefaultDepth(display, screenNumber) >= 24 && !compositing(display, screenNumber);
    XCloseDisplay(display);
    return takes;
}

bool xWindowKeepsPicture(void (*swap)()) {
    return !windowAlphaShowsThrough() && pictureSurvivesSwap(swap);
}

void catchLostConnection(bool throughCore) {
    endThroughCore = throughCore;
    XSetIOErrorHandler(onConnectionLost);
}
