// The capture of the last picture into the splinter texture: texel (i, j) is the picture's
// pixel (trunc(i * w / 256), trunc(j * h / 256)). Only the 256 rows that are sampled are
// read, one at a time into a fixed row buffer, and the texture is written in one upload.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "app/shell.h"
#include "app/singletons.h"

namespace {
constexpr int Side = 256;
// Wider than any framebuffer this GL hands out; wider windows are sampled over this span.
constexpr int MaxRowPixels = 16384;
uint32_t rowPixels[MaxRowPixels];
uint32_t texels[Side * Side];

struct PixelStore {
    GLenum name;
    GLint saved;
    GLint wanted;
};
} // namespace

void captureToSplinter() {
    if (splinterTexture.name == 0) return;
    // The picture's own pixels: fewer than the window's at a render scale below 1.
    const int pictureW = screen.targetWidth > 0 ? screen.targetWidth : screen.width;
    const int w = pictureW < MaxRowPixels ? pictureW : MaxRowPixels;
    const int h = screen.targetHeight > 0 ? screen.targetHeight : screen.height;
    if (w < 1 || h < 1) return;

    GLint packBuffer = 0, unpackBuffer = 0, bound = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    PixelStore store[] = {
        {GL_PACK_ALIGNMENT, 0, 4},   {GL_PACK_ROW_LENGTH, 0, 0},    {GL_PACK_SKIP_ROWS, 0, 0},
        {GL_PACK_SKIP_PIXELS, 0, 0}, {GL_UNPACK_ALIGNMENT, 0, 4},   {GL_UNPACK_ROW_LENGTH, 0, 0},
        {GL_UNPACK_SKIP_ROWS, 0, 0}, {GL_UNPACK_SKIP_PIXELS, 0, 0},
    };
    for (PixelStore& s : store) {
        glGetIntegerv(s.name, &s.saved);
        glPixelStorei(s.name, s.wanted);
    }
    if (packBuffer) glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (unpackBuffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);

    // The same source columns serve every row; the widest one needed bounds each read.
    const int readWidth = static_cast<int>(static_cast<int64_t>(Side - 1) * w / Side) + 1;
    for (int j = 0; j < Side; ++j) {
        const int y = static_cast<int>(static_cast<int64_t>(j) * h / Side);
        glReadPixels(0, y, readWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE, rowPixels);
        uint32_t* out = texels + j * Side;
        for (int i = 0; i < Side; ++i)
            out[i] = rowPixels[static_cast<int64_t>(i) * w / Side];
    }
    // Bound directly: the texture record's last-bound name must stay as it was.
    glBindTexture(GL_TEXTURE_2D, splinterTexture.name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));

    if (packBuffer) glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    if (unpackBuffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    for (const PixelStore& s : store)
        glPixelStorei(s.name, s.saved);
}
