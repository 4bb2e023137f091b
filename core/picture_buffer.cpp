// The picture's home: the window or an off-screen buffer, the probe that chooses, the copy to
// the window and the render scale.
#include "core/picture_buffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>

#include "core/screen.h"
#include "core/setting_limits.h"

namespace {
bool framebuffersAvailable() {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (ext && (std::strstr(ext, "GL_ARB_framebuffer_object") ||
                std::strstr(ext, "GL_EXT_framebuffer_object")))
        return true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && version[0] >= '3' && version[0] <= '9';
}

// Frames run with the depth mask, colour mask and scissor as the scene left them; a clear or a
// copy of the whole picture must not depend on them.
struct WholeBufferState {
    WholeBufferState() {
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
    }
    ~WholeBufferState() { glPopAttrib(); }
};

// The picture's side for a window side at a scale: rounded, never below one pixel.
int scaledSide(int side, float scale) {
    const int n = static_cast<int>(std::lround(side * static_cast<double>(scale)));
    return n < 1 ? 1 : n;
}

void blit(unsigned source, unsigned target, int fromW, int fromH, int toW, int toH) {
    WholeBufferState whole;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    const GLenum filter = fromW == toW && fromH == toH ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, fromW, fromH, 0, 0, toW, toH, GL_COLOR_BUFFER_BIT, filter);
}

// A texture of w x h (RGBA8 unless told otherwise) with the given filter, and a framebuffer
// that draws into it, left bound; false when the framebuffer is not complete (both names are
// set for the caller to free either way).
bool makeColourTarget(int w, int h, GLint filter, unsigned& texture, unsigned& framebuffer,
                      GLint internalFormat = GL_RGBA8, GLenum dataFormat = GL_RGBA) {
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, dataFormat, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void clearToBlackWithoutAlpha() {
    WholeBufferState whole;
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}
} // namespace

void PictureBuffer::setRenderScale(float scale) {
    // Not a number counts as 1: the picture as the window shows it.
    if (!(scale == scale)) scale = 1;
    const float lo = static_cast<float>(limits::renderScale.lo);
    const float hi = static_cast<float>(limits::renderScale.hi);
    renderScale = scale < lo ? lo : (scale > hi ? hi : scale);
}

int PictureBuffer::start(int w, int h, bool windowKeepsPicture) {
    setRenderScale(renderScale);
    windowKeeps = windowKeepsPicture;
    intoWindow = windowKeepsPicture && renderScale == 1;
    if (intoWindow) {
        release();
        windowWidth = width = w < 1 ? 1 : w;
        windowHeight = height = h < 1 ? 1 : h;
        clearPending = true;
        return 0;
    }
    return create(w, h);
}

bool PictureBuffer::probeWindow(void (*swap)()) const {
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    GLint alphaBits = 0, viewport[4] = {};
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (alphaBits < 8 || viewport[2] < 1 || viewport[3] < 1) return false;
    // A swap that exchanges the buffers leaves the other buffer's old content behind at least
    // once in two swaps with different marks; one that copies keeps both marks.
    const GLubyte marks[] = {85, 170};
    const GLint spots[][2] = {
        {0, 0}, {viewport[2] / 2, viewport[3] / 2}, {viewport[2] - 1, viewport[3] - 1}};
    bool kept = true;
    for (GLubyte mark : marks) {
        {
            WholeBufferState whole;
            GLfloat previous[4];
            glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
            glClearColor(0, 0, 0, mark / 255.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(previous[0], previous[1], previous[2], previous[3]);
        }
        swap();
        for (const GLint* spot : spots) {
            GLubyte pixel[4] = {};
            glReadPixels(spot[0], spot[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            if (pixel[3] != mark || pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) kept = false;
        }
    }
    return kept;
}

int PictureBuffer::create(int w, int h) {
    // The stretch's window-sized target outlives a new scale; only a new size replaces it.
    releasePicture();
    intoWindow = false;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    windowWidth = w;
    windowHeight = h;
    builtScale = renderScale;
    if (!framebuffersAvailable()) return 1;
    const int pw = scaledSide(w, renderScale), ph = scaledSide(h, renderScale);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (limit > 0 && (pw > limit || ph > limit)) return 1;

    GLint textureLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
    if (textureLimit > 0 && (pw > textureLimit || ph > textureLimit)) return 1;

    // Scaled up, the picture is filtered; at its own size every texel is one pixel.
    const GLint filter = pw == w && ph == h ? GL_NEAREST : GL_LINEAR;
    if (!makeColourTarget(pw, ph, filter, colourTexture, framebuffer)) {
        release();
        return 1;
    }
    width = pw;
    height = ph;

    // A new picture starts black, as a new window does; alpha 0 lets the first images in.
    clearToBlackWithoutAlpha();
    return 0;
}

int PictureBuffer::ensure(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    const bool sameWindow = w == windowWidth && h == windowHeight;
    if (intoWindow) {
        if (!sameWindow) {
            windowWidth = width = w;
            windowHeight = height = h;
            clearPending = true;
            return 0;
        }
        // A scale below 1 set while frames draw into the window moves the picture into the
        // buffer.
        return renderScale < 1 ? carryOver(w, h) : 0;
    }
    if (ready() && sameWindow && builtScale == renderScale) return 0;
    if (ready() && sameWindow) {
        // Another scale for the same window: the picture goes on, scaled, so that the trails
        // and the frame the next capture reads are the ones the viewer saw.
        if (renderScale == 1 && windowKeeps) {
            moveIntoWindow();
            return 0;
        }
        return carryOver(w, h);
    }
    // Once refused at a size, do not ask the driver again every frame.
    if (!ready() && w == refusedWidth && h == refusedHeight) return 1;
    const int result = create(w, h);
    refusedWidth = result ? w : 0;
    refusedHeight = result ? h : 0;
    return result;
}

int PictureBuffer::carryOver(int w, int h) {
    const unsigned oldFramebuffer = framebuffer, oldTexture = colourTexture;
    const unsigned source = intoWindow ? window : framebuffer;
    const int fromW = width, fromH = height;
    // create() must not free the picture it is about to copy.
    framebuffer = colourTexture = 0;
    const int result = create(w, h);
    if (result == 0) blit(source, framebuffer, fromW, fromH, width, height);
    if (oldFramebuffer) glDeleteFramebuffers(1, &oldFramebuffer);
    if (oldTexture) glDeleteTextures(1, &oldTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer ? framebuffer : window);
    return result;
}

void PictureBuffer::moveIntoWindow() {
    blit(framebuffer, window, width, height, windowWidth, windowHeight);
    release();
    intoWindow = true;
    width = windowWidth;
    height = windowHeight;
    builtScale = renderScale;
    clearPending = false;
    glBindFramebuffer(GL_FRAMEBUFFER, window);
}

void PictureBuffer::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer ? framebuffer : window);
    if (clearPending && intoWindow) clearToBlackWithoutAlpha();
    clearPending = false;
}

void PictureBuffer::beginFrame(Screen& screen) {
    ensure(screen.width, screen.height);
    bind();
    windowLayer = false;
    screen.targetWidth = ready() ? width : 0;
    screen.targetHeight = ready() ? height : 0;
}

namespace {
void drawAsQuad(unsigned colourTexture, unsigned target, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // Whatever the frame left set (polygon mode, texture generation, lighting, a 1D texture,
    // the blend) must not reach the copy, and all of it comes back afterwards.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const GLenum matrices[] = {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW};
    for (GLenum m : matrices) {
        glMatrixMode(m);
        glPushMatrix();
        glLoadIdentity();
    }
    const GLenum off[] = {GL_LIGHTING,      GL_BLEND,          GL_ALPHA_TEST,     GL_DEPTH_TEST,
                          GL_FOG,           GL_CULL_FACE,      GL_SCISSOR_TEST,   GL_STENCIL_TEST,
                          GL_TEXTURE_1D,    GL_TEXTURE_GEN_S,  GL_TEXTURE_GEN_T,  GL_TEXTURE_GEN_R,
                          GL_TEXTURE_GEN_Q, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE};
    for (GLenum cap : off)
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, width, height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Pixel centres fall on texel centres: an exact copy.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    for (int i = 2; i >= 0; --i) {
        glMatrixMode(matrices[i]);
        glPopMatrix();
    }
    glPopAttrib();
}
} // namespace

void PictureBuffer::present(unsigned target) {
    if (!ready()) return;
    const bool scaled = width != windowWidth || height != windowHeight;
    if (copies++ == 0)
        drawAsQuad(colourTexture, target, windowWidth, windowHeight);
    else if (!(scaled && stretchOnCpu && stretchInto(target)))
        blit(framebuffer, target, width, height, windowWidth, windowHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

bool PictureBuffer::makeStretchTarget(unsigned target) {
    releaseStretch();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // An unsized format with blue-first data lets the renderer keep the texels as they come,
    // in the window's own order (with alpha or without, as the window has it): the upload and
    // the copy into the window are then plain copies of memory.
    const bool complete =
        makeColourTarget(windowWidth, windowHeight, GL_NEAREST, stretchTexture, stretchFramebuffer,
                         alphaBits > 0 ? GL_RGBA : GL_RGB, GL_BGRA);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (!complete) {
        releaseStretch();
        return false;
    }
    stretchWidth = windowWidth;
    stretchHeight = windowHeight;
    return true;
}

bool PictureBuffer::stretchInto(unsigned target) {
    if ((!stretchFramebuffer || stretchWidth != windowWidth || stretchHeight != windowHeight) &&
        !makeStretchTarget(target)) {
        // Not to be tried again every frame: the renderer's own stretch from here on.
        stretchOnCpu = false;
        return false;
    }
    readBack.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    stretched.resize(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight));

    // Tightly packed rows both ways, whatever the frame left set.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    const GLenum store[] = {GL_PACK_ROW_LENGTH,   GL_PACK_SKIP_ROWS,   GL_PACK_SKIP_PIXELS,
                            GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS};
    for (GLenum name : store)
        glPixelStorei(name, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, readBack.data());
    // Upside down: a window's rows lie top first in memory, so the copy turned over below
    // is, for the renderer, a straight copy of rows.
    stretcher.stretch(readBack.data(), width, height, stretched.data(), windowWidth, windowHeight,
                      true);
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glBindTexture(GL_TEXTURE_2D, stretchTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, windowWidth, windowHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                    stretched.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glPopClientAttrib();

    WholeBufferState whole;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stretchFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, windowWidth, windowHeight, 0, windowHeight, windowWidth, 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return true;
}

void PictureBuffer::releaseStretch() {
    if (stretchFramebuffer) glDeleteFramebuffers(1, &stretchFramebuffer);
    if (stretchTexture) glDeleteTextures(1, &stretchTexture);
    stretchFramebuffer = stretchTexture = 0;
    stretchWidth = stretchHeight = 0;
}

void PictureBuffer::warmUpScaledCopy() {
    if (!ready()) return;
    constexpr int Side = 8;
    unsigned texture = 0, target = 0;
    if (makeColourTarget(Side, Side, GL_LINEAR, texture, target)) {
        // Down into the small buffer as a carry-over scales, up into the window as a copy
        // below scale 1 does; both read what the picture holds, black at start.
        const int fromW = width < 2 * Side ? width : 2 * Side;
        const int fromH = height < 2 * Side ? height : 2 * Side;
        blit(framebuffer, target, fromW, fromH, Side, Side);
        blit(target, window, Side, Side, 2 * Side, 2 * Side);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDeleteFramebuffers(1, &target);
    glDeleteTextures(1, &texture);
}

void PictureBuffer::beginWindowLayer(Screen& screen) {
    if (!ready() || (width == windowWidth && height == windowHeight) || windowLayer) return;
    present(window);
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    windowLayer = true;
    screen.targetWidth = screen.targetHeight = 0;
    screen.applyViewport();
}

void PictureBuffer::fadePicture(Screen& screen, float alpha) {
    if (!windowLayer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    screen.targetWidth = width;
    screen.targetHeight = height;
    screen.applyViewport();
    screen.drawFade(alpha);
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    screen.targetWidth = screen.targetHeight = 0;
    screen.applyViewport();
}

void PictureBuffer::endFrame() {
    if (!windowLayer) present(window);
    windowLayer = false;
}

void PictureBuffer::release() {
    releasePicture();
    releaseStretch();
}

void PictureBuffer::releasePicture() {
    if (framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colourTexture) glDeleteTextures(1, &colourTexture);
    framebuffer = colourTexture = 0;
    width = height = 0;
    windowLayer = false;
}
