// Offscreen OpenGL for the gl tier (EGL surfaceless Mesa + framebuffer object).
#include "support/gl_context.h"

#include "textures/texture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>

namespace {
// Keeps one EGL display, one GL context and one framebuffer for the whole process in file-level
// variables, which the static OffscreenGl methods share. OffscreenGl::open has to come first: it
// makes the context on the first call, then builds or reuses the framebuffer and records its size.
// The read functions take pixels from whatever framebuffer is bound, so they count on open having
// bound this one. A setup step that fails aborts the process instead of returning an error.
EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;
GLuint fbo = 0, colorRb = 0, depthRb = 0;
int targetW = 0, targetH = 0;

void fail(const char* what) {
    std::fprintf(stderr, "offscreen GL: %s failed (0x%x)\n", what, eglGetError());
    std::abort();
}

// The context handle doubles as the "already done" mark, so the work happens once per process. The
// context stays current on the thread that made the first call.
void ensureContext() {
    if (context != EGL_NO_CONTEXT) return;
    // An extension function has to be looked up at run time.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) fail("eglGetPlatformDisplayEXT lookup");
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) fail("eglGetPlatformDisplayEXT");
    if (!eglInitialize(display, nullptr, nullptr)) fail("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_API)) fail("eglBindAPI");
    const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                              EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (!eglChooseConfig(display, attribs, &config, 1, &n) || n < 1) {
        // The pbuffer bit is only a first wish: no EGL surface is made here, so a config that can
        // render desktop GL will do.
        const EGLint any[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        if (!eglChooseConfig(display, any, &config, 1, &n) || n < 1) fail("eglChooseConfig");
    }
    // resetState uses fixed-function calls such as glMatrixMode and glColor4f, which a core
    // profile does not have.
    const EGLint ctxAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, ctxAttribs);
    if (context == EGL_NO_CONTEXT) fail("eglCreateContext");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) fail("eglMakeCurrent");
}
} // namespace

void OffscreenGl::open(int width, int height) {
    ensureContext();
    // A target of the same size is reused with its old contents; clearing it is left to
    // resetState. Setting fbo to 0 makes the next block build a new one.
    if (fbo && (width != targetW || height != targetH)) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colorRb);
        glDeleteRenderbuffers(1, &depthRb);
        fbo = 0;
    }
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glGenRenderbuffers(1, &depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            fail("framebuffer");
        targetW = width;
        targetH = height;
    }
    // Done on every call, since a test may have bound another framebuffer or changed the viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
}

int OffscreenGl::width() {
    return targetW;
}
int OffscreenGl::height() {
    return targetH;
}

// GL counts y from the bottom row, so y = 0 is the lowest line of the picture.
Rgba OffscreenGl::pixel(int x, int y) {
    Rgba p{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

// Rows come bottom up without padding: in a target 256 wide, pixel (3, 2) is element 2 * 256 + 3 =
// 515.
std::vector<Rgba> OffscreenGl::readAll() {
    std::vector<Rgba> out(static_cast<size_t>(targetW) * targetH);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, targetW, targetH, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

void OffscreenGl::resetState() {
    // Drains errors left by an earlier test, so that the next check does not report them as its
    // own.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLenum caps[] = {GL_BLEND,      GL_ALPHA_TEST,    GL_DEPTH_TEST,     GL_TEXTURE_1D,
                           GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,  GL_TEXTURE_GEN_Q,
                           GL_LIGHTING,   GL_CULL_FACE,     GL_COLOR_MATERIAL, GL_LIGHT0};
    for (GLenum c : caps)
        glDisable(c);
    // glClear obeys the depth mask, so this must come before the clear at the end or old depth
    // values would stay.
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glAlphaFunc(GL_ALWAYS, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_1D, 0);
    // Goes with the two unbinds above: FontProbe::drawn compares this value with its own texture
    // name.
    lastBoundTextureName = 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
