// The program on a Wayland compositor: its own window (an xdg toplevel), a screen saver over
// every output (--saver: the layer shell's overlay layer, else full-screen toplevels) or a
// live wallpaper (--wallpaper: the layer shell's background layer), drawn through EGL. Frames
// are paced by the primary surface's frame callbacks as well as the frame cap; a surface the
// compositor does not show gets no callbacks and so no frames.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "backends/front_ends.h"
#include "backends/wayland_keys.h"
#include "core/input_state.h"
#include "core/platform.h"
#include "pointer-constraints-unstable-v1-client.h"
#include "relative-pointer-unstable-v1-client.h"
#include "text/app_log.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {
// Picked once in runWaylandFront and not changed after. It decides the role a surface gets in
// makeView, and where input goes: Window passes it to the program, Saver only tests it for ending
// the run, Wallpaper drops it.
enum class Mode { Window, Saver, Wallpaper };

// The saver ignores input for this long after its start, then ends on the first key, button
// or pointer motion beyond SaverSlack pixels.
constexpr int SaverGraceMillis = 1000;
constexpr double SaverSlack = 8.0;
// While no frame is due (hidden surface, callback outstanding) the loop still wakes this
// often for signals and the compositor's events.
constexpr int IdleWakeMillis = 100;

// One monitor, filled in by the wl_output events. Each is held by unique_ptr because its address
// is the listener's data and is kept in View::output, so it must not move when the vector grows.
struct Output {
    wl_output* output = nullptr;
    // The registry's number for this global, which is all that globalRemoved is given to find it
    // by.
    uint32_t name = 0;
    int width = 0, height = 0; // the current mode, in pixels
    int refresh = 0;           // its refresh rate in mHz (0: not told)
    int scale = 1;
    // Set once the compositor has sent a full set of properties. No view is made for the output
    // before that, so makeView reads a settled scale.
    bool done = false;
};

// One surface with its role and its EGL side. Either layer is set, or xdgSurface and toplevel are,
// never both. The address is the data of the surface's listeners, so a View stays on the heap
// until destroyView has run.
struct View {
    Output* output = nullptr; // the saver's and the wallpaper's output; none for the window
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    // The logical size is in surface units as the compositor configures it; the buffer size is
    // that times the scale, in pixels.
    int logicalWidth = 0, logicalHeight = 0;
    int scale = 1;
    int bufferWidth = 0, bufferHeight = 0;
    // A surface may carry no buffer before its first configure, so sizeBuffer does nothing until
    // this is set.
    bool configured = false;
    bool fullScreen = false;
    bool closed = false;
    // The callback asked for with the last swap. While it is set the compositor is not ready for
    // another frame: loop() waits on the primary's, and wlSwap leaves out a mirror that still has
    // one.
    wl_callback* frame = nullptr;
};

// Everything the listeners and the Platform functions share, since plain C callbacks and function
// pointers have no object of their own to carry it.
struct Wayland {
    Mode mode = Mode::Window;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    uint32_t layerShellVersion = 0;
    zwp_pointer_constraints_v1* constraints = nullptr;
    zwp_relative_pointer_manager_v1* relativeManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<View>> views;
    // Raised by output and layer events and acted on by matchOutputsToViews from the loops, so
    // that a layer view is not destroyed inside its own closed event.
    bool outputsChanged = false;

    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLConfig eglConfig = nullptr;
    EGLContext eglContext = EGL_NO_CONTEXT;
    int redBits = 8;

    wl_keyboard* keyboard = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* xkbState = nullptr;
    int repeatRate = 25, repeatDelay = 600;
    // The evdev code of the held key, as keyEvent received it; nextRepeat is on the nowMillis
    // clock.
    uint32_t repeatKey = 0;
    bool repeating = false;
    long nextRepeat = 0;

    wl_pointer* pointer = nullptr;
    // The serial of the last enter event; the compositor accepts a cursor only with it.
    uint32_t pointerSerial = 0;
    wl_surface* pointerSurface = nullptr;
    double pointerX = 0, pointerY = 0; // in buffer pixels of the surface it is on
    int cursor = CursorArrow;
    wl_surface* cursorSurface = nullptr;
    wl_buffer* cursorBuffer = nullptr;
    zwp_relative_pointer_v1* relativePointer = nullptr;
    zwp_locked_pointer_v1* locked = nullptr;
    // Where the program believes the pointer is while it is locked: set by wlWarp, advanced by
    // relativeMotion.
    double virtualX = 0, virtualY = 0;

    // The window the settings ask for; its size when the compositor leaves it to the client.
    WindowRequest request{true, 450, 450, "Vellumora"};
    // In logical units, not pixels. Used by toplevelConfigure when the compositor sends a size of
    // 0.
    int wantedWidth = 0, wantedHeight = 0;
    bool started = false;
    long startMillis = 0;
    bool anchorSet = false;
    double anchorX = 0, anchorY = 0;
    bool endAsked = false;
    bool gone = false;

    wl_output* shownOn = nullptr; // the output the own window entered last

    // A copy of the primary's last picture, from which the other outputs are filled. The size is
    // that of the texture's storage, 0 until the first copy.
    unsigned mirrorFramebuffer = 0, mirrorTexture = 0;
    int mirrorWidth = 0, mirrorHeight = 0;
};
Wayland wl;
timespec startedAt{};

// Milliseconds since runWaylandFront began. The nanosecond difference may be negative and still
// comes out right: from 10.9 s to 12.1 s is 2000 - 800 = 1200. The monotonic clock keeps changes
// of the wall clock out of the repeat and grace times.
long nowMillis() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - startedAt.tv_sec) * 1000 + (now.tv_nsec - startedAt.tv_nsec) / 1000000;
}

// The first view is the one the program draws into. Erasing it promotes the next, so callers ask
// again after anything that may remove views rather than keep the pointer.
View* primary() {
    return wl.views.empty() ? nullptr : wl.views.front().get();
}

// The condition for making a view current or swapping it. Takes nullptr, so primary() can be
// passed straight in.
bool viewReady(const View* v) {
    return v && v->configured && v->eglSurface != EGL_NO_SURFACE && !v->closed;
}

// ---- Saver input: after the grace the first key, button or real motion ends the run.
bool inGrace() {
    // Before the program has started everything counts as grace, because startMillis is not set
    // yet.
    return !wl.started || nowMillis() - wl.startMillis < SaverGraceMillis;
}
void saverInput() {
    if (wl.mode == Mode::Saver && !inGrace()) wl.endAsked = true;
}
// During the grace the anchor follows the pointer, so a hand still leaving the mouse does not
// count. Afterwards it stays put, and slow drift adds up against the same point instead of being
// measured event by event.
void saverMotion(double x, double y) {
    if (wl.mode != Mode::Saver) return;
    if (inGrace() || !wl.anchorSet) {
        wl.anchorX = x;
        wl.anchorY = y;
        wl.anchorSet = true;
        return;
    }
    if (std::hypot(x - wl.anchorX, y - wl.anchorY) > SaverSlack) wl.endAsked = true;
}

// ---- Cursor: a small arrow of the program's own, or none.
void makeCursor() {
    // On this and every later early return cursorSurface stays null, and applyCursor then hides
    // the pointer instead of showing the arrow.
    if (!wl.shm || !wl.compositor) return;
    constexpr int W = 12, H = 19;
    // '#' outline, '.' fill.
    static const char* const rows[H] = {
        "#           ", "##          ", "#.#         ", "#..#        ", "#...#       ",
        "#....#      ", "#.....#     ", "#......#    ", "#.......#   ", "#........#  ",
        "#.........# ", "#......#####", "#...#..#    ", "#..# #..#   ", "#.#  #..#   ",
        "##    #..#  ", "#     #..#  ", "       ##   ", "            "};
    // Four bytes a pixel: a stride of 48 and 912 bytes in all.
    const int stride = W * 4, size = stride * H;
    const int fd = memfd_create("vellumora-cursor", MFD_CLOEXEC);
    if (fd < 0) return;
    // A fresh memfd is empty; it needs its length before the mapping can be written to.
    if (ftruncate(fd, size) != 0) {
        close(fd);
        return;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return;
    }
    // ARGB8888 holds premultiplied alpha: opaque black for the outline, opaque white for the fill,
    // and 0 for wholly transparent.
    auto* px = static_cast<uint32_t*>(data);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            px[y * W + x] = rows[y][x] == '#' ? 0xFF000000u : rows[y][x] == '.' ? 0xFFFFFFFFu : 0;
    // The mapping was shared, so the pixels stay in the file for the compositor to read.
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(wl.shm, fd, size);
    wl.cursorBuffer = wl_shm_pool_create_buffer(pool, 0, W, H, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, so the pool and the descriptor can both be let go
    // here.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl.cursorSurface = wl_compositor_create_surface(wl.compositor);
    wl_surface_attach(wl.cursorSurface, wl.cursorBuffer, 0, 0);
    wl_surface_damage(wl.cursorSurface, 0, 0, W, H);
    wl_surface_commit(wl.cursorSurface);
}

// Called on entering a surface and on each change of cursor. A null surface hides the pointer,
// which is what the saver and the wallpaper get whatever cursor is asked for.
void applyCursor() {
    if (!wl.pointer || !wl.pointerSurface) return;
    const bool arrow = wl.cursor == CursorArrow && wl.mode == Mode::Window && wl.cursorSurface;
    wl_pointer_set_cursor(wl.pointer, wl.pointerSerial, arrow ? wl.cursorSurface : nullptr, 0, 0);
}

// Gives the pointer back to the user. Harmless when there is no lock, so callers need not check.
void unlockPointer() {
    if (!wl.locked) return;
    zwp_locked_pointer_v1_destroy(wl.locked);
    wl.locked = nullptr;
}

// ---- Platform entries
int wlMillis() {
    return static_cast<int>(nowMillis());
}
// The choice is stored even without a pointer on a surface; pointerEnter applies it when one
// arrives.
void wlCursor(int cursor) {
    wl.cursor = cursor;
    // The arrow is for the dialogs: the pointer moves freely again.
    if (cursor == CursorArrow) unlockPointer();
    applyCursor();
}
// Wayland lets no client move the pointer. A warp locks it where it is instead and reports
// the relative motion from the warp point, which is what the camera reads from a warp.
void wlWarp(int x, int y) {
    // Set on every warp, also when the lock already stands: repeated warps only put the virtual
    // position back, and the lock is taken once.
    wl.virtualX = x;
    wl.virtualY = y;
    View* v = primary();
    // Without the constraints protocol no lock is made, and pointerMotion goes on reporting the
    // real position. A persistent lock comes back by itself when the surface regains the focus,
    // until unlockPointer destroys it.
    if (!wl.locked && wl.constraints && wl.pointer && v && wl.mode == Mode::Window)
        wl.locked =
            zwp_pointer_constraints_v1_lock_pointer(wl.constraints, v->surface, wl.pointer, nullptr,
                                                    ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    // As under X, the warp itself reads as a motion to the warp point.
    handleMouseMove(x, y);
}
int wlModifiers() {
    return wl.xkbState ? glutModifiersOf(wl.xkbState) : 0;
}
int wlRedBits() {
    return wl.redBits;
}
// Only an xdg toplevel can be made full screen; a layer surface already fills its output, so the
// call does nothing there.
void wlFullScreen() {
    View* v = primary();
    if (v && v->toplevel) xdg_toplevel_set_fullscreen(v->toplevel, nullptr);
}
// The program thinks in pixels, the shell in logical units: 900 pixels at scale 2 are remembered
// as 450. The size is not applied here; toplevelConfigure uses it when a configure leaves the size
// to the client, as on leaving full screen.
void wlReshape(int w, int h) {
    View* v = primary();
    if (!v || !v->toplevel) return;
    const int scale = std::max(1, v->scale);
    wl.wantedWidth = std::max(1, w / scale);
    wl.wantedHeight = std::max(1, h / scale);
    if (v->fullScreen) xdg_toplevel_unset_fullscreen(v->toplevel);
}
// Clearing the view's pointer is what lets loop() draw again. It is compared first, so that only
// the callback the view still waits for clears it.
void frameDone(void* data, wl_callback* cb, uint32_t) {
    auto* v = static_cast<View*>(data);
    if (v->frame == cb) v->frame = nullptr;
    wl_callback_destroy(cb);
}
const wl_callback_listener frameListener = {frameDone};

// The callback must be requested before the swap: the request takes effect with the surface's next
// commit, and eglSwapBuffers makes that commit. An earlier callback still waiting is dropped, so a
// view has at most one.
void swapView(View* v) {
    if (v->frame) wl_callback_destroy(v->frame);
    v->frame = wl_surface_frame(v->surface);
    wl_callback_add_listener(v->frame, &frameListener, v);
    eglSwapBuffers(wl.eglDisplay, v->eglSurface);
}

// Every other output shows the primary's picture, scaled: the frame is drawn once.
void copyToMirror(const View* p) {
    // The storage is made anew only when the primary's size changes; an ordinary frame goes
    // straight to the blit.
    if (wl.mirrorWidth != p->bufferWidth || wl.mirrorHeight != p->bufferHeight) {
        if (!wl.mirrorFramebuffer) {
            glGenFramebuffers(1, &wl.mirrorFramebuffer);
            glGenTextures(1, &wl.mirrorTexture);
        }
        // The program's own texture binding is put back afterwards, as this runs in the middle of
        // its GL state.
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glBindTexture(GL_TEXTURE_2D, wl.mirrorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->bufferWidth, p->bufferHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        GLint draw = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, wl.mirrorFramebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               wl.mirrorTexture, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
        wl.mirrorWidth = p->bufferWidth;
        wl.mirrorHeight = p->bufferHeight;
    }
    // Framebuffer 0 is the back buffer of the current surface, so the primary must be current and
    // not yet swapped. Both sizes are equal, so GL_NEAREST copies pixel for pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, wl.mirrorFramebuffer);
    glBlitFramebuffer(0, 0, p->bufferWidth, p->bufferHeight, 0, 0, p->bufferWidth, p->bufferHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// The middle of the picture at the output's shape, scaled to cover it: nothing is stretched,
// and an output of another shape loses a little of the picture's sides or top and bottom.
void showMirror(View* v) {
    // The two shapes are compared by cross products, which avoids dividing. Equal shapes keep the
    // whole picture as the source.
    int x0 = 0, y0 = 0, x1 = wl.mirrorWidth, y1 = wl.mirrorHeight;
    const long wide = static_cast<long>(wl.mirrorWidth) * v->bufferHeight;
    const long tall = static_cast<long>(wl.mirrorHeight) * v->bufferWidth;
    if (wide > tall) {
        // The picture is wider than the output, so its sides are cut. From 1920 x 1080 onto 1280 x
        // 1024: tall is 1382400, w is 1382400 / 1024 = 1350, and columns 285 to 1635 are shown.
        const int w = static_cast<int>(tall / std::max(1, v->bufferHeight));
        x0 = (wl.mirrorWidth - w) / 2;
        x1 = x0 + w;
    } else if (tall > wide) {
        // The picture is taller, so top and bottom are cut. From 1280 x 1024 onto 1920 x 1080:
        // wide is 1382400, h is 1382400 / 1920 = 720, and rows 152 to 872 are shown.
        const int h = static_cast<int>(wide / std::max(1, v->bufferWidth));
        y0 = (wl.mirrorHeight - h) / 2;
        y1 = y0 + h;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, wl.mirrorFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(x0, y0, x1, y1, 0, 0, v->bufferWidth, v->bufferHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
}

// Shows the frame just drawn on the primary and, where there are more views, on each of them. The
// program's framebuffer bindings and scissor test are the same afterwards as before.
void wlSwap() {
    View* p = primary();
    if (!viewReady(p)) return;
    std::vector<View*> others;
    // A mirror whose last frame is still pending is left out of this one, so a slow or hidden
    // output does not hold up the others.
    for (size_t i = 1; i < wl.views.size(); ++i)
        if (viewReady(wl.views[i].get()) && !wl.views[i]->frame)
            others.push_back(wl.views[i].get());
    if (others.empty()) {
        swapView(p);
        return;
    }
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // The scissor test clips blits as well, and a rectangle left by the program would cut the
    // mirrored picture.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The copy comes before the swap, because the back buffer's contents are undefined once it has
    // been swapped.
    copyToMirror(p);
    swapView(p);
    for (View* v : others) {
        // One context serves all surfaces and only changes the surface it draws to, so the mirror
        // texture is at hand on each. A surface that cannot be made current just misses this
        // frame.
        if (!eglMakeCurrent(wl.eglDisplay, v->eglSurface, v->eglSurface, wl.eglContext)) continue;
        showMirror(v);
        swapView(v);
    }
    // The next frame is drawn into the primary, so it is made current again before the saved
    // bindings return.
    eglMakeCurrent(wl.eglDisplay, p->eglSurface, p->eglSurface, wl.eglContext);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Tears down from the outside in: the callback, the EGL surface, the EGL window, the shell role,
// then the wl_surface. The View itself stays in wl.views; the caller erases it.
void destroyView(View* v) {
    if (v->frame) wl_callback_destroy(v->frame);
    v->frame = nullptr;
    if (v->eglSurface != EGL_NO_SURFACE) {
        // EGL puts off destroying a surface that is still current, which would leave it holding
        // the window destroyed just below. No context is current after this until
        // makePrimaryCurrent or another eglMakeCurrent.
        if (eglGetCurrentSurface(EGL_DRAW) == v->eglSurface)
            eglMakeCurrent(wl.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(wl.eglDisplay, v->eglSurface);
    }
    v->eglSurface = EGL_NO_SURFACE;
    if (v->eglWindow) wl_egl_window_destroy(v->eglWindow);
    v->eglWindow = nullptr;
    if (v->layer) zwlr_layer_surface_v1_destroy(v->layer);
    // The protocol wants the role object gone before its xdg_surface, and that before the
    // wl_surface.
    if (v->toplevel) xdg_toplevel_destroy(v->toplevel);
    if (v->xdgSurface) xdg_surface_destroy(v->xdgSurface);
    if (v->surface) wl_surface_destroy(v->surface);
    v->layer = nullptr;
    v->toplevel = nullptr;
    v->xdgSurface = nullptr;
    v->surface = nullptr;
}

void wlDestroy(int) {
    // A null display means there is nothing left to close, so a second call returns at once.
    if (!wl.display) return;
    unlockPointer();
    // The views' EGL surfaces need the EGL display, and that needs the connection, so they go in
    // this order.
    for (auto& v : wl.views)
        destroyView(v.get());
    wl.views.clear();
    if (wl.eglDisplay != EGL_NO_DISPLAY) {
        eglMakeCurrent(wl.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (wl.eglContext != EGL_NO_CONTEXT) eglDestroyContext(wl.eglDisplay, wl.eglContext);
        eglTerminate(wl.eglDisplay);
    }
    wl.eglDisplay = EGL_NO_DISPLAY;
    // Sends the queued destroy requests while there is still a connection to send them on.
    wl_display_flush(wl.display);
    wl_display_disconnect(wl.display);
    wl.display = nullptr;
}
void wlExit(int code) {
    std::exit(code);
}
bool wlKeepsPicture() {
    // EGL does not promise the back buffer survives a swap: the picture lives in its buffer.
    return false;
}

// The entries are matched by position, so their order must be that of Platform's members.
// startProgram receives this table, and through it the program reaches the functions above.
const Platform waylandPlatform = {wlMillis,  wlCursor,     wlWarp,        wlModifiers,
                                  wlRedBits, wlFullScreen, wlReshape,     wlSwap,
                                  wlDestroy, wlExit,       wlKeepsPicture};

// ---- Surfaces
// The view's buffer at its configured size and scale; true when the size changed.
bool sizeBuffer(View* v) {
    // Without a configure or a positive size no buffer can be made; the view then stays unready,
    // and noteSize does nothing more.
    if (!v->configured || v->logicalWidth <= 0 || v->logicalHeight <= 0) return false;
    // 1280 x 720 at scale 2 gives a buffer of 2560 x 1440.
    const int w = v->logicalWidth * v->scale, h = v->logicalHeight * v->scale;
    if (w == v->bufferWidth && h == v->bufferHeight && v->eglWindow) return false;
    v->bufferWidth = w;
    v->bufferHeight = h;
    // Tells the compositor that the buffer has that many pixels per logical unit. It takes effect
    // with the next commit, that is the next swap, together with the buffer of the new size.
    wl_surface_set_buffer_scale(v->surface, v->scale);
    // The EGL window is first made here and not in makeView, because the size is known only after
    // the configure.
    if (!v->eglWindow) {
        v->eglWindow = wl_egl_window_create(v->surface, w, h);
        v->eglSurface =
            eglCreateWindowSurface(wl.eglDisplay, wl.eglConfig,
                                   reinterpret_cast<EGLNativeWindowType>(v->eglWindow), nullptr);
    } else {
        wl_egl_window_resize(v->eglWindow, w, h, 0, 0);
    }
    return true;
}

// The primary view's surface as the one frames draw into (after its output went and another
// view took its place, or a view came back to a saver that had none).
void makePrimaryCurrent() {
    // Does nothing when the primary is not ready or already current, so loop() can call it before
    // each frame.
    const View* p = primary();
    if (viewReady(p) && eglGetCurrentSurface(EGL_DRAW) != p->eglSurface)
        eglMakeCurrent(wl.eglDisplay, p->eglSurface, p->eglSurface, wl.eglContext);
}

// The program hears only of the primary's size, and only once it runs; the size at the start goes
// to startProgram instead. Another view just gets its new buffer, which showMirror fills at the
// next swap.
void noteSize(View* v) {
    if (!sizeBuffer(v) || !wl.started || v != primary()) return;
    makePrimaryCurrent();
    handleReshape(v->bufferWidth, v->bufferHeight);
}

// Closes a configure sequence: toplevelConfigure has already stored the size, so it can be applied
// now. The acknowledgement must go out before the commit that answers it.
void xdgSurfaceConfigure(void* data, xdg_surface* s, uint32_t serial) {
    auto* v = static_cast<View*>(data);
    xdg_surface_ack_configure(s, serial);
    v->configured = true;
    noteSize(v);
}
const xdg_surface_listener xdgSurfaceListener = {xdgSurfaceConfigure};

// Only stores the state and the size; they are applied by xdgSurfaceConfigure, which follows. A
// size of 0 means the client chooses: the wanted size, or 640 x 480 when none is set.
void toplevelConfigure(void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array* states) {
    auto* v = static_cast<View*>(data);
    bool full = false;
    // The array's size is in bytes, so the end is worked out on char pointers while the walk goes
    // in 32-bit steps.
    for (auto* s = static_cast<uint32_t*>(states->data);
         reinterpret_cast<char*>(s) < static_cast<char*>(states->data) + states->size; ++s)
        if (*s == XDG_TOPLEVEL_STATE_FULLSCREEN) full = true;
    v->fullScreen = full;
    v->logicalWidth = w > 0 ? w : (wl.wantedWidth > 0 ? wl.wantedWidth : 640);
    v->logicalHeight = h > 0 ? h : (wl.wantedHeight > 0 ? wl.wantedHeight : 480);
}
void toplevelClose(void* data, xdg_toplevel*) {
    auto* v = static_cast<View*>(data);
    // Closing the program's own window ends the run; the saver's windows end it too.
    v->closed = true;
    // The loop ends the run on its next turn; nothing is torn down inside the event.
    wl.endAsked = true;
}
// Libwayland calls through the listener table without checking for null, so events of no interest
// still get an empty function.
void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds,
                                                toplevelCapabilities};

// A layer surface has a single configure event carrying both the serial and the size, so
// acknowledging, storing and applying happen together.
void layerConfigure(void* data, zwlr_layer_surface_v1* s, uint32_t serial, uint32_t w, uint32_t h) {
    auto* v = static_cast<View*>(data);
    zwlr_layer_surface_v1_ack_configure(s, serial);
    v->logicalWidth = w > 0 ? static_cast<int>(w) : (v->output ? v->output->width : 640);
    v->logicalHeight = h > 0 ? static_cast<int>(h) : (v->output ? v->output->height : 480);
    v->configured = true;
    noteSize(v);
}
// Unlike toplevelClose this does not end the run. The next matchOutputsToViews removes the view
// and, if its output is still there, makes a new one for it.
void layerClosed(void* data, zwlr_layer_surface_v1*) {
    static_cast<View*>(data)->closed = true;
    wl.outputsChanged = true;
}
const zwlr_layer_surface_v1_listener layerListener = {layerConfigure, layerClosed};

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* v = static_cast<View*>(data);
    // A view tied to an output took its scale in makeView; only the own window can move between
    // outputs and has to follow.
    if (v->output) return;
    // Kept for callbacksKeepTheCap, which looks up this output's refresh rate.
    wl.shownOn = output;
    for (auto& o : wl.outputs)
        if (o->output == output && o->scale != v->scale) {
            // Moving from scale 1 to 2 keeps the logical size and doubles the buffer: 450 becomes
            // 900 pixels, and noteSize tells the program.
            v->scale = std::max(1, o->scale);
            noteSize(v);
        }
}
void surfaceLeave(void*, wl_surface*, wl_output*) {}
const wl_surface_listener surfaceListener = {surfaceEnter, surfaceLeave};

// Creates the surface and its role and asks for the first configure. The view is not drawable on
// return: the configure handlers give it a buffer later, which awaitViews waits for at the start.
// Wl.views owns the result, and the pointer holds until it is erased there. Pass nullptr for the
// own window.
View* makeView(Output* output) {
    auto view = std::make_unique<View>();
    View* v = view.get();
    v->output = output;
    v->scale = output ? std::max(1, output->scale) : 1;
    v->surface = wl_compositor_create_surface(wl.compositor);
    wl_surface_add_listener(v->surface, &surfaceListener, v);
    // Without the layer shell the saver falls to the full-screen toplevels below; runWaylandFront
    // has refused a wallpaper in that case.
    const bool layered = wl.layerShell && wl.mode != Mode::Window;
    if (layered) {
        const bool wallpaper = wl.mode == Mode::Wallpaper;
        v->layer = zwlr_layer_shell_v1_get_layer_surface(
            wl.layerShell, v->surface, output ? output->output : nullptr,
            wallpaper ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
            wallpaper ? "wallpaper" : "vellumora");
        zwlr_layer_surface_v1_add_listener(v->layer, &layerListener, v);
        // Anchored to all four edges, with the size of 0 x 0 set below, the surface is stretched
        // by the compositor over the whole output.
        zwlr_layer_surface_v1_set_anchor(
            v->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(v->layer, 0, 0);
        // Over the panels' zones, reserving none of its own.
        zwlr_layer_surface_v1_set_exclusive_zone(v->layer, -1);
        // On-demand focus exists from version 4 of the layer shell. Before that the choice is only
        // all or nothing, and the saver needs keys to end on.
        const uint32_t keys = wallpaper ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                              : wl.layerShellVersion >= 4
                                  ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                  : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
        zwlr_layer_surface_v1_set_keyboard_interactivity(v->layer, keys);
        if (wallpaper) {
            // A wallpaper takes no input: the pointer and clicks go to the desktop.
            wl_region* none = wl_compositor_create_region(wl.compositor);
            // The compositor copies the region, so it can be destroyed at once. An empty one takes
            // no input, whereas setting none would accept it everywhere.
            wl_surface_set_input_region(v->surface, none);
            wl_region_destroy(none);
        }
    } else {
        v->xdgSurface = xdg_wm_base_get_xdg_surface(wl.wmBase, v->surface);
        xdg_surface_add_listener(v->xdgSurface, &xdgSurfaceListener, v);
        v->toplevel = xdg_surface_get_toplevel(v->xdgSurface);
        xdg_toplevel_add_listener(v->toplevel, &toplevelListener, v);
        xdg_toplevel_set_title(v->toplevel, wl.request.title);
        xdg_toplevel_set_app_id(v->toplevel, "vellumora");
        // The saver names the output each window is to cover; the own window leaves the choice to
        // the compositor.
        if (wl.mode != Mode::Window)
            xdg_toplevel_set_fullscreen(v->toplevel, output ? output->output : nullptr);
        else if (wl.request.fullScreen)
            xdg_toplevel_set_fullscreen(v->toplevel, nullptr);
    }
    // A commit without a buffer is what makes the compositor send the first configure; without it
    // the view would wait forever.
    wl_surface_commit(v->surface);
    wl.views.push_back(std::move(view));
    return v;
}

// The saver and the wallpaper: one view for every output that has none; views whose output
// went (or that the compositor closed) go.
void matchOutputsToViews() {
    wl.outputsChanged = false;
    if (wl.mode == Mode::Window) return;
    // Only compared later and never followed, since the loop below may destroy that view.
    const View* before = primary();
    for (auto it = wl.views.begin(); it != wl.views.end();) {
        View* v = it->get();
        const bool outputThere =
            std::any_of(wl.outputs.begin(), wl.outputs.end(),
                        [v](const std::unique_ptr<Output>& o) { return o.get() == v->output; });
        if (v->closed || !outputThere) {
            destroyView(v);
            it = wl.views.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& o : wl.outputs) {
        // An output still being described is passed over; its done event raises outputsChanged
        // again.
        if (!o->done) continue;
        const bool has =
            std::any_of(wl.views.begin(), wl.views.end(),
                        [&o](const std::unique_ptr<View>& v) { return v->output == o.get(); });
        if (!has) makeView(o.get());
    }
    View* now = primary();
    // A surviving view that moved to the front takes over the drawing here. A view just made is
    // not ready yet and reports its size through noteSize when its configure comes.
    if (wl.started && now != before && viewReady(now)) {
        makePrimaryCurrent();
        handleReshape(now->bufferWidth, now->bufferHeight);
    }
}

// ---- Outputs
void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t refresh) {
    auto* o = static_cast<Output*>(data);
    // An output may list other modes too; only the one in use counts. The refresh is in
    // thousandths of a hertz, 60 Hz being 60000.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->width = w;
        o->height = h;
        o->refresh = refresh;
    }
}
// Also sent after later changes. The flag has matchOutputsToViews run, which makes the output's
// view if it has none.
void outputDone(void* data, wl_output*) {
    static_cast<Output*>(data)->done = true;
    wl.outputsChanged = true;
}
void outputScale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->scale = std::max(1, factor);
}
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}
const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone,
                                           outputScale,    outputName, outputDescription};

// ---- Keyboard
void keymapEvent(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    // The descriptor belongs to the client from here on, so each path has to close it, this one
    // included.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid without the descriptor.
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(wl.xkb, static_cast<const char*>(text),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the former one and its state in use.
    if (!keymap) return;
    // The state belongs to its keymap, so both are replaced together. The new state starts without
    // modifiers; modifiersEvent fills them in.
    if (wl.xkbState) xkb_state_unref(wl.xkbState);
    if (wl.keymap) xkb_keymap_unref(wl.keymap);
    wl.keymap = keymap;
    wl.xkbState = xkb_state_new(keymap);
}
void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    // The release of a held key goes to whichever surface has the focus, so the repeat would
    // otherwise never stop.
    wl.repeating = false;
}

int pointerXInt() {
    return static_cast<int>(wl.pointerX);
}
int pointerYInt() {
    return static_cast<int>(wl.pointerY);
}

// Translates an evdev code with the current layout and modifiers and hands it on. Characters are
// reported on the press only, special keys on press and release. Without a keymap the key is
// dropped.
void deliverKey(uint32_t code, bool pressed) {
    if (!wl.xkbState) return;
    const GlutKey k = glutKeyOf(wl.xkbState, code);
    if (k.kind == KeyKind::None) return;
    if (k.kind == KeyKind::Character) {
        if (pressed) handleKey(static_cast<unsigned char>(k.code), pointerXInt(), pointerYInt());
    } else if (pressed) {
        handleSpecialKey(k.code, pointerXInt(), pointerYInt());
    } else {
        handleSpecialKeyUp(k.code, pointerXInt(), pointerYInt());
    }
}

void keyEvent(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    // No key reaches the program in the saver. Releases are ignored, so letting go of the key that
    // started it does not end it.
    if (wl.mode == Mode::Saver) {
        if (pressed) saverInput();
        return;
    }
    if (wl.mode != Mode::Window || !wl.started) return;
    deliverKey(code, pressed);
    // XKB key codes are evdev codes plus 8: evdev 30 is looked up as 38. A rate of 0 means no
    // repeat. The latest repeating key replaces one already held.
    if (pressed && wl.keymap && wl.repeatRate > 0 && xkb_keymap_key_repeats(wl.keymap, code + 8)) {
        wl.repeatKey = code;
        wl.repeating = true;
        wl.nextRepeat = nowMillis() + wl.repeatDelay;
    } else if (!pressed && wl.repeating && wl.repeatKey == code) {
        // Only the release of the repeating key stops the repeat; letting go of another one held
        // at the same time does not.
        wl.repeating = false;
    }
}
void modifiersEvent(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                    uint32_t locked, uint32_t group) {
    // The compositor keeps track of the modifiers and sends the whole result, so this is the only
    // place the state changes; key events just read it.
    if (wl.xkbState) xkb_state_update_mask(wl.xkbState, depressed, latched, locked, 0, 0, group);
}
// The rate is in keys a second, the delay in milliseconds before the first repeat.
void repeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    wl.repeatRate = rate;
    wl.repeatDelay = delay;
}
const wl_keyboard_listener keyboardListener = {keymapEvent, keyboardEnter,  keyboardLeave,
                                               keyEvent,    modifiersEvent, repeatInfo};

void repeatKeys() {
    if (!wl.repeating || wl.mode != Mode::Window) return;
    const long now = nowMillis();
    // Catches up after a long frame. At 25 a second the step is 40 ms, so 100 ms past the due time
    // three keys are delivered, for 0, 40 and 80. The time is read once, so the loop ends; the
    // step is at least 1 ms for the same reason.
    while (wl.repeating && now >= wl.nextRepeat) {
        deliverKey(wl.repeatKey, true);
        wl.nextRepeat += std::max(1, 1000 / std::max(1, wl.repeatRate));
    }
}

// ---- Pointer
int scaleOf(wl_surface* s) {
    // Pointer events carry logical units, and this is the factor to pixels. A surface that belongs
    // to no view counts as 1.
    for (auto& v : wl.views)
        if (v->surface == s) return std::max(1, v->scale);
    return 1;
}
void pointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
    wl.pointerSerial = serial;
    // Has to be worked out before pointerSurface is overwritten. The very first enter has no
    // earlier surface and is not counted as a change.
    const bool otherSurface = wl.pointerSurface && wl.pointerSurface != s;
    wl.pointerSurface = s;
    const int scale = scaleOf(s);
    wl.pointerX = wl_fixed_to_double(x) * scale;
    wl.pointerY = wl_fixed_to_double(y) * scale;
    applyCursor();
    if (wl.mode == Mode::Saver) {
        // Onto another output's surface is a motion of its own.
        if (otherSurface) saverInput();
        saverMotion(wl.pointerX, wl.pointerY);
    }
}
// Leaves pointerSurface as it is, so the next pointerEnter can tell whether the pointer came onto
// another surface.
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    const int scale = scaleOf(wl.pointerSurface);
    wl.pointerX = wl_fixed_to_double(x) * scale;
    wl.pointerY = wl_fixed_to_double(y) * scale;
    if (wl.mode == Mode::Saver) {
        saverMotion(wl.pointerX, wl.pointerY);
        return;
    }
    // While locked, relativeMotion does the reporting; passing both on would mix the real position
    // with the virtual one.
    if (wl.mode != Mode::Window || !wl.started || wl.locked) return;
    handleMouseMove(pointerXInt(), pointerYInt());
}
void pointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (wl.mode == Mode::Saver) {
        if (pressed) saverInput();
        return;
    }
    if (wl.mode != Mode::Window || !wl.started) return;
    // Buttons other than these three are dropped.
    int b = -1;
    if (button == BTN_LEFT) b = ButtonLeft;
    if (button == BTN_MIDDLE) b = ButtonMiddle;
    if (button == BTN_RIGHT) b = ButtonRight;
    if (b < 0) return;
    // The real pointer stands still under a lock, so a click is reported where the relative motion
    // has led.
    const int x = wl.locked ? static_cast<int>(wl.virtualX) : pointerXInt();
    const int y = wl.locked ? static_cast<int>(wl.virtualY) : pointerYInt();
    handleMouseButton(b, pressed ? ButtonDown : ButtonUp, x, y);
}
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener pointerListener = {
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120};

void relativeMotion(void*, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t dx,
                    wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
    // Relative events arrive whether or not the pointer is locked; unlocked, pointerMotion already
    // reports the movement.
    if (!wl.locked || wl.mode != Mode::Window || !wl.started) return;
    const int scale = scaleOf(wl.pointerSurface);
    // The sums are kept as fractions and cut only when reported: three steps of 0.4 from 0 report
    // 0, 0 and 1, where cutting each step would lose them all.
    wl.virtualX += wl_fixed_to_double(dx) * scale;
    wl.virtualY += wl_fixed_to_double(dy) * scale;
    handleMouseMove(static_cast<int>(wl.virtualX), static_cast<int>(wl.virtualY));
}
const zwp_relative_pointer_v1_listener relativeListener = {relativeMotion};

void seatCapabilities(void*, wl_seat* seat, uint32_t caps) {
    // Devices come and go (a virtual keyboard lives as long as its program): a lost one is
    // let go, so that the next one is bound afresh.
    if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && wl.keyboard) {
        wl_keyboard_release(wl.keyboard);
        wl.keyboard = nullptr;
        wl.repeating = false;
    }
    if (!(caps & WL_SEAT_CAPABILITY_POINTER) && wl.pointer) {
        // The lock and the relative pointer were made from this pointer, so they go before it.
        unlockPointer();
        if (wl.relativePointer) zwp_relative_pointer_v1_destroy(wl.relativePointer);
        wl.relativePointer = nullptr;
        wl_pointer_release(wl.pointer);
        wl.pointer = nullptr;
        wl.pointerSurface = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !wl.keyboard) {
        wl.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(wl.keyboard, &keyboardListener, nullptr);
    }
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !wl.pointer) {
        wl.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(wl.pointer, &pointerListener, nullptr);
        // The seat's capabilities arrive in the second round trip of connect(), after the globals
        // of the first, so the manager is already known here if the compositor has it, whatever
        // order it listed them in.
        if (wl.relativeManager) {
            wl.relativePointer = zwp_relative_pointer_manager_v1_get_relative_pointer(
                wl.relativeManager, wl.pointer);
            zwp_relative_pointer_v1_add_listener(wl.relativePointer, &relativeListener, nullptr);
        }
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener = {seatCapabilities, seatName};

// A client that does not answer is taken for hung, so this has to be reached regularly; the loop's
// short waits see to that.
void wmPing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener wmBaseListener = {wmPing};

// ---- Registry
void globalAdded(void*, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    // Asking for more than the compositor offers is a protocol error, and a version above 'most'
    // could bring events the listeners here have no entries for.
    const auto bind = [&](const wl_interface* i, uint32_t most) {
        return wl_registry_bind(registry, name, i, std::min(version, most));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        wl.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        wl.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !wl.seat) {
        // Only the first seat is used; the keyboard and pointer fields have room for one.
        wl.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(wl.seat, &seatListener, nullptr);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<Output>();
        o->name = name;
        o->output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
        // The address of the Output, not of the unique_ptr, so moving it into the vector below
        // changes nothing for the listener.
        wl_output_add_listener(o->output, &outputListener, o.get());
        wl.outputs.push_back(std::move(o));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wl.wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wl.wmBase, &wmBaseListener, nullptr);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        // The same minimum that is bound on the next line; makeView needs it to know whether
        // on-demand keyboard focus exists.
        wl.layerShellVersion = std::min(version, 4u);
        wl.layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0) {
        wl.constraints = static_cast<zwp_pointer_constraints_v1*>(
            bind(&zwp_pointer_constraints_v1_interface, 1));
    } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
        wl.relativeManager = static_cast<zwp_relative_pointer_manager_v1*>(
            bind(&zwp_relative_pointer_manager_v1_interface, 1));
    }
}
// Called for any global that goes; a name that matches no output is ignored.
void globalRemoved(void*, wl_registry*, uint32_t name) {
    for (auto it = wl.outputs.begin(); it != wl.outputs.end(); ++it) {
        if ((*it)->name != name) continue;
        Output* gone = it->get();
        // Its view goes first: it names the output.
        for (auto v = wl.views.begin(); v != wl.views.end();) {
            if ((*v)->output == gone) {
                const bool wasPrimary = v == wl.views.begin();
                destroyView(v->get());
                v = wl.views.erase(v);
                // The next view takes over at once if it is ready, because destroyView left no
                // surface current.
                if (wasPrimary && !wl.views.empty() && viewReady(primary()) && wl.started) {
                    makePrimaryCurrent();
                    handleReshape(primary()->bufferWidth, primary()->bufferHeight);
                }
            } else {
                ++v;
            }
        }
        // The release request came with version 3 of wl_output and tells the compositor; below
        // that only the local object can be destroyed.
        if (wl_output_get_version(gone->output) >= 3)
            wl_output_release(gone->output);
        else
            wl_output_destroy(gone->output);
        // Frees the Output, so it has to come after the views that point to it. Returning at once
        // avoids using the erased iterator.
        wl.outputs.erase(it);
        wl.outputsChanged = true;
        return;
    }
}
const wl_registry_listener registryListener = {globalAdded, globalRemoved};

// ---- Events
// Reads and dispatches what the compositor sent, waiting up to timeout ms for it; false when
// the connection is gone.
bool pumpEvents(int timeout) {
    // Reading may be prepared only while the queue is empty, so events already read are dispatched
    // first, until it succeeds.
    while (wl_display_prepare_read(wl.display) != 0)
        if (wl_display_dispatch_pending(wl.display) < 0) return false;
    // EAGAIN means the socket is full and the rest goes out at a later flush; other errors mean
    // the connection is gone.
    if (wl_display_flush(wl.display) < 0 && errno != EAGAIN) {
        // A prepared read has to be either carried out or cancelled, on this path as on those
        // below.
        wl_display_cancel_read(wl.display);
        return false;
    }
    pollfd p{wl_display_get_fd(wl.display), POLLIN, 0};
    // A signal makes poll return -1, which is treated like a timeout: the read is cancelled and
    // the result is still true, so the loop soon sees the stop request.
    const int r = poll(&p, 1, timeout);
    if (r > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(wl.display) < 0) return false;
    } else {
        wl_display_cancel_read(wl.display);
        if (r > 0 && (p.revents & (POLLHUP | POLLERR))) return false;
    }
    return wl_display_dispatch_pending(wl.display) >= 0;
}

// On a failed round trip the display is left open; runWaylandFront disconnects it.
bool connect(const Options& options) {
    wl.display = wl_display_connect(nullptr);
    if (!wl.display) return false;
    (void)options;
    wl.registry = wl_display_get_registry(wl.display);
    wl_registry_add_listener(wl.registry, &registryListener, nullptr);
    // The globals, then what the bound ones send at once (outputs' modes, the seat's abilities).
    if (wl_display_roundtrip(wl.display) < 0 || wl_display_roundtrip(wl.display) < 0) return false;
    return true;
}

bool startEgl() {
    wl.eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, wl.display, nullptr);
    if (wl.eglDisplay == EGL_NO_DISPLAY || !eglInitialize(wl.eglDisplay, nullptr, nullptr))
        return false;
    // Has to come before the context is created, as EGL would otherwise make one for OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_NONE};
    EGLint n = 0;
    // The first call only counts the matching configs, the second fetches them.
    if (!eglChooseConfig(wl.eglDisplay, wanted, nullptr, 0, &n) || n < 1) return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(n));
    eglChooseConfig(wl.eglDisplay, wanted, configs.data(), n, &n);
    // An opaque surface: alpha in the window would let the desktop show through it.
    wl.eglConfig = configs[0];
    // EGL lists deeper colours first and the sizes asked for are minimums, so the exact one is
    // looked for: 8 bits of red and no alpha. The first config stays as the fallback.
    for (EGLConfig c : configs) {
        EGLint alpha = 0, red = 0;
        eglGetConfigAttrib(wl.eglDisplay, c, EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(wl.eglDisplay, c, EGL_RED_SIZE, &red);
        if (alpha == 0 && red == 8) {
            wl.eglConfig = c;
            break;
        }
    }
    // Read back from the config chosen, as the fallback may have more than 8; the program gets it
    // through wlRedBits.
    EGLint red = 8;
    eglGetConfigAttrib(wl.eglDisplay, wl.eglConfig, EGL_RED_SIZE, &red);
    wl.redBits = red;
    // A compatibility context, as the fixed-function drawing needs.
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    wl.eglContext = eglCreateContext(wl.eglDisplay, wl.eglConfig, EGL_NO_CONTEXT, attributes);
    return wl.eglContext != EGL_NO_CONTEXT;
}

// Waits until every view has its first configure and its buffer (at most 'seconds').
bool awaitViews(double seconds) {
    const long until = nowMillis() + static_cast<long>(seconds * 1000);
    while (nowMillis() < until) {
        // An output that finishes describing itself during the wait gets its view here.
        if (wl.outputsChanged) matchOutputsToViews();
        const bool all = !wl.views.empty() && std::all_of(wl.views.begin(), wl.views.end(),
                                                          [](const std::unique_ptr<View>& v) {
                                                              return viewReady(v.get());
                                                          });
        if (all) return true;
        if (!pumpEvents(50)) return false;
    }
    // When the time is up the primary alone is enough to start; the others join in wlSwap once
    // they are ready.
    return viewReady(primary());
}

// Whether the compositor's frame callbacks alone keep the frame cap: they come at most once a
// refresh of the output, and a cap at or above that rate would only add a second wait whose
// phase drifts against theirs, costing a frame now and then.
bool callbacksKeepTheCap() {
    const View* p = primary();
    const Output* shown = p ? p->output : nullptr;
    // The own window is tied to no output, so the one it entered last is looked up.
    for (const auto& o : wl.outputs)
        if (!shown && o->output == wl.shownOn) shown = o.get();
    // Without a known refresh rate the callbacks cannot be judged, and loop() paces the frames
    // itself.
    if (!shown || shown->refresh <= 0) return false;
    // The cap in force, not the options': the automatic scale may have lowered the rate to
    // keep within its CPU budget, and the callbacks alone would then hold the output's rate.
    const int cap = frameCapInForce();
    // One percent is allowed because rates are rarely round: for 59951 mHz the limit is 59351 or
    // so, thus a cap of 60 leaves the pacing to the callbacks and 59 does not. A cap of 0 is none
    // at all.
    return cap == 0 || cap * 1000 >= shown->refresh - shown->refresh / 100;
}

void connectionLost() {
    std::fputs("vellumora: lost the connection to the Wayland compositor\n", stderr);
    wl.gone = true;
    endProgram(EndReason::ConnectionLost);
}

int loop() {
    // Each turn checks for the end, settles the views, then either waits for events or draws one
    // frame. A swapped frame leaves a callback on the primary, so the next turns wait until the
    // compositor answers it.
    for (;;) {
        if (stopRequested()) {
            endProgram(EndReason::StopSignal);
            return 0;
        }
        if (wl.endAsked) {
            endProgram(EndReason::UserExit);
            return 0;
        }
        if (wl.outputsChanged) matchOutputsToViews();
        View* p = primary();
        if (wl.views.empty() && wl.mode != Mode::Window) {
            // Every output went: wait for one to come back.
            if (!pumpEvents(IdleWakeMillis)) connectionLost();
            continue;
        }
        if (!viewReady(p) || p->frame) {
            int wait = IdleWakeMillis;
            // A held key shortens the wait: due in 30 ms it waits 30, overdue it does not wait at
            // all.
            if (wl.repeating)
                wait = static_cast<int>(
                    std::clamp(wl.nextRepeat - nowMillis(), 0L, long{IdleWakeMillis}));
            if (!pumpEvents(wait)) connectionLost();
            repeatKeys();
            continue;
        }
        // A frame is due, so events are only picked up, not waited for; input then reaches the
        // program before it draws.
        if (!pumpEvents(0)) connectionLost();
        repeatKeys();
        // The events just read may have asked for the end; the top of the loop handles that
        // without drawing once more.
        if (stopRequested() || wl.endAsked) continue;
        if (!callbacksKeepTheCap()) paceFrame();
        // Asked anew instead of using p, since the events read above may have destroyed that view.
        if (!viewReady(primary())) continue;
        makePrimaryCurrent();
        handleDisplay();
    }
}
} // namespace

// Runs the whole Wayland session: connects, checks what the compositor offers, starts EGL, makes
// the views, starts the program and stays in loop(). Returns WaylandUnreachable only when the
// connection fails and fallbackToX is set, before the program has started, so the caller can still
// turn to X; other failures return 1.
int runWaylandFront(const Options& options, bool fallbackToX) {
    catchStopSignals();
    // The zero point of nowMillis, so it is taken before anything that measures time.
    clock_gettime(CLOCK_MONOTONIC, &startedAt);
    wl.mode = options.saver ? Mode::Saver : options.wallpaper ? Mode::Wallpaper : Mode::Window;
    if (!connect(options)) {
        // The display can be open even though connect() failed, when a round trip broke off.
        if (wl.display) wl_display_disconnect(wl.display);
        wl.display = nullptr;
        if (fallbackToX) return WaylandUnreachable;
        const char* name = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "vellumora: cannot connect to the Wayland compositor %s\n",
                     name && *name ? name : "wayland-0");
        return 1;
    }
    if (!wl.compositor || (!wl.wmBase && !wl.layerShell)) {
        std::fputs("vellumora: the Wayland compositor offers no way to show a window\n", stderr);
        return 1;
    }
    if (wl.mode == Mode::Wallpaper && !wl.layerShell) {
        std::fputs("vellumora: --wallpaper needs a wlroots-type compositor (one with the layer "
                   "shell); this one has none\n",
                   stderr);
        return 1;
    }
    if (wl.mode != Mode::Window && !wl.wmBase && !wl.layerShell) return 1;
    wl.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Has to come before makeView, which reads the title and the full-screen wish from it, and
    // before the wanted size is taken over below.
    wl.request = loadSettings(options);
    if (wl.mode == Mode::Saver && !wl.layerShell)
        logLine("No layer shell: the saver covers each output with a full-screen window");
    if (!startEgl()) {
        std::fputs("vellumora: EGL cannot draw on this Wayland compositor\n", stderr);
        return 1;
    }
    makeCursor();
    // The own window is made whatever outputs there are; the saver and the wallpaper get a view
    // for each output already described.
    if (wl.mode == Mode::Window) {
        wl.wantedWidth = wl.request.width;
        wl.wantedHeight = wl.request.height;
        makeView(nullptr);
    } else {
        matchOutputsToViews();
    }
    if (!awaitViews(5) || !viewReady(primary())) {
        std::fputs("vellumora: the Wayland compositor did not show the window\n", stderr);
        return 1;
    }
    View* p = primary();
    // The context has to be current before startProgram, and the views' buffers exist only now.
    if (!eglMakeCurrent(wl.eglDisplay, p->eglSurface, p->eglSurface, wl.eglContext)) {
        std::fputs("vellumora: EGL cannot draw on this Wayland compositor\n", stderr);
        return 1;
    }
    // Frames are paced by the compositor's callbacks and the frame cap, never by the swap.
    eglSwapInterval(wl.eglDisplay, 0);
    char line[160];
    std::snprintf(line, sizeof(line), "Wayland: %d surface%s, drawn at %d x %d pixels (scale %d)%s",
                  static_cast<int>(wl.views.size()), wl.views.size() == 1 ? "" : "s",
                  p->bufferWidth, p->bufferHeight, p->scale,
                  wl.views.size() > 1 ? ", shown on every output" : "");
    logLine(line);
    if (startProgram(waylandPlatform, options, p->bufferWidth, p->bufferHeight, 1) != 0) return 1;
    // Set only after startProgram has succeeded: until then the listeners keep input and size
    // changes from a program that is not set up.
    wl.started = true;
    // The saver's grace counts from here, so a slow start does not use it up.
    wl.startMillis = nowMillis();
    return loop();
}
