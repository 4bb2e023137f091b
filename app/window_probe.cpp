// The X side of choosing the picture's home: whether the desktop has 8 bits a colour, and
// whether a compositing manager would show the window's alpha channel as see-through. Kept apart
// from the program's headers, whose names Xlib's macros and types would clash with.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "app/shell.h"

bool windowAlphaShowsThrough() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable) return true;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, drawable, &attributes)) return true;
    // Only a 32-bit visual carries alpha to the X server.
    if (attributes.depth <= 24) return false;
    char name[32];
    std::snprintf(name, sizeof(name), "_NET_WM_CM_S%d", XScreenNumberOfScreen(attributes.screen));
    return XGetSelectionOwner(display, XInternAtom(display, name, False)) != None;
}

bool desktopHasTrueColour(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return false;
    const bool deep = DefaultDepth(display, DefaultScreen(display)) >= 24;
    XCloseDisplay(display);
    return deep;
}
