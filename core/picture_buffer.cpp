// The off-screen picture buffer: creation, binding and the copy to the window.
#include "core/picture_buffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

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
} // namespace

int PictureBuffer::create(int w, int h) {
    release();
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (!framebuffersAvailable()) return 1;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (limit > 0 && (w > limit || h > limit)) return 1;

    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colourBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        release();
        return 1;
    }
    width = w;
    height = h;

    // A new picture starts black, as a new window does; alpha 0 lets the first images in.
    {
        WholeBufferState whole;
        GLfloat previous[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(previous[0], previous[1], previous[2], previous[3]);
    }
    return 0;
}

int PictureBuffer::ensure(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (ready() && w == width && h == height) return 0;
    // Once refused at a size, do not ask the driver again every frame.
    if (!ready() && w == refusedWidth && h == refusedHeight) return 1;
    const int result = create(w, h);
    refusedWidth = result ? w : 0;
    refusedHeight = result ? h : 0;
    return result;
}

void PictureBuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void PictureBuffer::present(unsigned target) const {
    if (!ready()) return;
    WholeBufferState whole;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void PictureBuffer::release() {
    if (framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colourBuffer) glDeleteRenderbuffers(1, &colourBuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    framebuffer = colourBuffer = depthBuffer = 0;
    width = height = 0;
}
