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

    GLint textureLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
    if (textureLimit > 0 && (w > textureLimit || h > textureLimit)) return 1;

    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGenTextures(1, &colourTexture);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture, 0);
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
        glClear(GL_COLOR_BUFFER_BIT);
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

namespace {
void blit(unsigned source, unsigned target, int width, int height) {
    WholeBufferState whole;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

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
    if (copies++ == 0)
        drawAsQuad(colourTexture, target, width, height);
    else
        blit(framebuffer, target, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void PictureBuffer::release() {
    if (framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colourTexture) glDeleteTextures(1, &colourTexture);
    framebuffer = colourTexture = 0;
    width = height = 0;
}
