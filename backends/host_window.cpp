// The host's window through Xlib and GLX.
#include "backends/host_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
Display* display = nullptr;
Window window = 0;
GLXContext glContext = nullptr;
bool doubleBuffered = true;
int redSize = 8;
int width = 0, height = 0;
int screenNumber = 0;
// X reports errors asynchronously: the first one is kept for the loop to see.
int xError = 0;

int onXError(Display*, XErrorEvent* e) {
    if (xError == 0) xError = e->error_code;
    return 0;
}

bool makeContext(const XWindowAttributes& attr) {
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attr.visual);
    wanted.screen = XScreenNumberOfScreen(attr.screen);
    int n = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &n);
    if (!info || n < 1) return false;
    int useGl = 0, db = 0;
    glXGetConfig(display, info, GLX_USE_GL, &useGl);
    glXGetConfig(display, info, GLX_DOUBLEBUFFER, &db);
    glXGetConfig(display, info, GLX_RED_SIZE, &redSize);
    doubleBuffered = db != 0;
    if (useGl) glContext = glXCreateContext(display, info, nullptr, True);
    XFree(info);
    return glContext && glXMakeCurrent(display, window, glContext);
}
} // namespace

int openHostWindow(const char* displayName, unsigned long windowId) {
    display = XOpenDisplay(displayName);
    if (!display) return HostNoDisplay;
    XSetErrorHandler(onXError);
    window = windowId ? static_cast<Window>(windowId) : DefaultRootWindow(display);
    // Its resizes are asked for before its size is read: a host may resize it at any moment
    // (the MATE preview does so while the context is still being made), and a size read
    // first would miss that change for good. Other clients may watch a window's structure
    // too; only its size and its end matter here.
    XSelectInput(display, window, StructureNotifyMask);
    XWindowAttributes attr;
    const Status found = XGetWindowAttributes(display, window, &attr);
    XSync(display, False);
    if (!found || xError) {
        closeHostWindow();
        return HostNoWindow;
    }
    if (!makeContext(attr)) {
        closeHostWindow();
        return HostNoGl;
    }
    width = attr.width;
    height = attr.height;
    screenNumber = XScreenNumberOfScreen(attr.screen);
    return HostWindowOk;
}

unsigned long hostWindowId() {
    return window;
}
int hostWindowWidth() {
    return width;
}
int hostWindowHeight() {
    return height;
}
int hostRedBits() {
    return redSize;
}
int hostScreenNumber() {
    return screenNumber;
}
int hostXError() {
    return xError;
}

bool hostWindowExists() {
    if (!display) return false;
    const int before = xError;
    XWindowAttributes attr;
    const Status found = XGetWindowAttributes(display, window, &attr);
    XSync(display, False);
    // The look itself may fail with BadWindow: not a fault of its own to report.
    if (!found) xError = before;
    return found != 0;
}

int readHostEvents() {
    int result = HostEventsNone;
    while (display && XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == ConfigureNotify && e.xconfigure.window == window &&
            (e.xconfigure.width != width || e.xconfigure.height != height)) {
            width = e.xconfigure.width;
            height = e.xconfigure.height;
            result |= HostResized;
        } else if (e.type == DestroyNotify && e.xdestroywindow.window == window) {
            result |= HostGone;
        }
    }
    return result;
}

void swapHostWindow() {
    if (!display) return;
    if (doubleBuffered)
        glXSwapBuffers(display, window);
    else
        glFlush();
}

void closeHostWindow() {
    if (!display) return;
    if (glContext) {
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, glContext);
        glContext = nullptr;
    }
    XCloseDisplay(display);
    display = nullptr;
}
