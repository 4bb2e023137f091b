// The real program under Xvfb: its window appears and ESC ends it cleanly; it asks for alpha
// planes (so that frames can draw straight into it) only while no compositing manager runs,
// which could show a window's alpha as see-through.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backends/window_probe.h"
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

// The X server going away under its own window ends it as a lost connection ends a hosted
// run: one line on standard error, the closing lines (the sound is released between them),
// the sound device closed before the process ends (the mix's file is whole only then), exit
// code 1.
TEST(Window, LostXConnectionEndsThroughTheClosingLinesWithCodeOne) {
    const RunMix mix;
    const std::string& wav = mix.wav();
    RunOptions o;
    o.env = mix.env();
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    run.stopServer();
    EXPECT_EQ(run.waitExit(5), 1) << run.stdoutText();
    EXPECT_NE(run.stdoutText().find("vellumora: lost the connection to the X server\n"),
              std::string::npos)
        << run.stdoutText();
    expectClosingLines(run);
    // The RIFF header's size is written when the device closes.
    std::ifstream in(wav, std::ios::binary);
    unsigned char header[8] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const uintmax_t riffSize =
        header[4] | header[5] << 8 | header[6] << 16 | static_cast<uintmax_t>(header[7]) << 24;
    EXPECT_GT(riffSize, 44u) << "the sound device was not closed";
    EXPECT_EQ(riffSize + 8, std::filesystem::file_size(wav)) << "the sound device was not closed";
}

// Alpha planes are asked for only on a desktop of 8 bits a colour with no compositing manager:
// a 16-bit desktop keeps its own visual (GLUT would pick a deeper one for alpha).
struct AlphaCase {
    const char* label;
    const char* screen;
    bool compositor;
    int alphaBits;
};
const AlphaCase alphaCases[] = {
    {"Depth24", "1280x720x24", false, 8},
    {"Depth24UnderACompositor", "1280x720x24", true, 0},
    {"Depth16", "1280x720x16", false, 0},
    {"Depth16UnderACompositor", "1280x720x16", true, 0},
};

void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << c.label;
}

class WindowAlpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(WindowAlpha, AsksForAlphaPlanesOnlyWithoutACompositingManager) {
    const AlphaCase& c = GetParam();
    RunOptions options;
    options.screen = c.screen;
    ProgramRun run(options);
    ASSERT_TRUE(run.startServer());
    std::unique_ptr<CompositorMark> mark;
    if (c.compositor) {
        mark = std::make_unique<CompositorMark>(run.display());
        ASSERT_TRUE(mark->ok());
    }
    ASSERT_TRUE(run.startProgram());
    const std::string window = run.waitForWindow();
    ASSERT_FALSE(window.empty()) << run.stdoutText();
    EXPECT_EQ(windowAlphaBits(run.display(), window), c.alphaBits);
    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
}

INSTANTIATE_TEST_SUITE_P(Window, WindowAlpha, ::testing::ValuesIn(alphaCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A GL context current on a window of the given depth (24, or 32 with an alpha channel that a
// compositing manager would show), made by this process as a host makes its window.
class CurrentWindow {
  public:
    CurrentWindow(const std::string& name, int depth) {
        display_ = XOpenDisplay(name.c_str());
        if (!display_) return;
        XVisualInfo wanted{};
        if (!XMatchVisualInfo(display_, DefaultScreen(display_), depth, TrueColor, &wanted)) return;
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(display_, VisualIDMask, &wanted, &count);
        if (!info) return;
        int gl = 0, alpha = 0;
        glXGetConfig(display_, info, GLX_USE_GL, &gl);
        glXGetConfig(display_, info, GLX_ALPHA_SIZE, &alpha);
        alphaBits_ = alpha;
        const Window root = DefaultRootWindow(display_);
        XSetWindowAttributes attributes{};
        attributes.colormap = XCreateColormap(display_, root, info->visual, AllocNone);
        attributes.border_pixel = 0;
        window_ = XCreateWindow(display_, root, 0, 0, 64, 64, 0, depth, InputOutput, info->visual,
                                CWColormap | CWBorderPixel, &attributes);
        XMapWindow(display_, window_);
        if (gl) context_ = glXCreateContext(display_, info, nullptr, True);
        XFree(info);
        current_ = context_ && glXMakeCurrent(display_, window_, context_);
        XSync(display_, False);
    }
    ~CurrentWindow() {
        if (!display_) return;
        glXMakeCurrent(display_, 0, nullptr);
        if (context_) glXDestroyContext(display_, context_);
        XCloseDisplay(display_);
    }
    CurrentWindow(const CurrentWindow&) = delete;
    CurrentWindow& operator=(const CurrentWindow&) = delete;
    bool ok() const { return current_; }
    int alphaBits() const { return alphaBits_; }

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
    GLXContext context_ = nullptr;
    bool current_ = false;
    int alphaBits_ = 0;
};

// Drawing straight into a host's window keeps the picture's alpha there: only a 32-bit window
// under a compositing manager would let the desktop show through it, so only there the
// picture must stay in its buffer.
TEST(Window, OnlyA32BitWindowUnderACompositorShowsItsAlpha) {
    ProgramRun server;
    ASSERT_TRUE(server.startServer());
    struct Case {
        int depth;
        bool compositor;
        bool showsThrough;
    };
    const Case cases[] = {
        {24, false, false}, {32, false, false}, {24, true, false}, {32, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + (c.compositor ? " bits, compositor" : " bits"));
        std::unique_ptr<CompositorMark> mark;
        if (c.compositor) {
            mark = std::make_unique<CompositorMark>(server.display());
            ASSERT_TRUE(mark->ok());
        }
        CurrentWindow window(server.display(), c.depth);
        ASSERT_TRUE(window.ok());
        if (c.depth == 32) {
            EXPECT_EQ(window.alphaBits(), 8) << "a 32-bit window has its alpha channel";
        }
        EXPECT_EQ(windowAlphaShowsThrough(), c.showsThrough);
    }
}
