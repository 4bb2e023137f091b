// The real program under Xvfb: its window appears and ESC ends it cleanly; it asks for alpha
// planes (so that frames can draw straight into it) only while no compositing manager runs,
// which could show a window's alpha as see-through.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/program_run.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Holds the selection a compositing manager owns while it runs, as long as it lives.
class CompositorMark {
  public:
    explicit CompositorMark(const std::string& display) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        owner_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, XInternAtom(display_, "_NET_WM_CM_S0", False), owner_,
                           CurrentTime);
        XSync(display_, False);
    }
    ~CompositorMark() {
        if (display_) XCloseDisplay(display_);
    }
    CompositorMark(const CompositorMark&) = delete;
    CompositorMark& operator=(const CompositorMark&) = delete;
    bool ok() const { return display_ && owner_; }

  private:
    Display* display_ = nullptr;
    Window owner_ = 0;
};

// The GLX alpha size of a window's visual (-1 when it cannot be read).
int windowAlphaBits(const std::string& display, const std::string& windowId) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return -1;
    int bits = -1;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, std::strtoul(windowId.c_str(), nullptr, 10), &attributes)) {
        XVisualInfo wanted{};
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(dpy, VisualIDMask, &wanted, &count);
        if (info && count > 0 && glXGetConfig(dpy, info, GLX_ALPHA_SIZE, &bits) != 0) bits = -1;
        if (info) XFree(info);
    }
    XCloseDisplay(dpy);
    return bits;
}

} // namespace

TEST(Window, OpensUnderXvfbAndEscEndsWithCodeZero) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
    expectClosingLines(run);
}

// A desktop session's end or a Ctrl+C in the terminal ends the program's own window the way
// ESC does: the closing lines, the sound released, exit code 0.
TEST(Window, StopSignalsEndItCleanlyWithinHalfASecond) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ProgramRun run;
        ASSERT_TRUE(run.start());
        ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
        ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
        expectCleanStop(run, sig);
    }
}

TEST(Window, AsksForAlphaPlanesOnlyWithoutACompositingManager) {
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "with a compositing manager" : "without one");
        ProgramRun run;
        ASSERT_TRUE(run.startServer());
        std::unique_ptr<CompositorMark> mark;
        if (compositor) {
            mark = std::make_unique<CompositorMark>(run.display());
            ASSERT_TRUE(mark->ok());
        }
        ASSERT_TRUE(run.startProgram());
        const std::string window = run.waitForWindow();
        ASSERT_FALSE(window.empty()) << run.stdoutText();
        EXPECT_EQ(windowAlphaBits(run.display(), window), compositor ? 0 : 8);
        EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
    }
}
