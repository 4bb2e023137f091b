// BMP readers: header checks, row order and padding, the alpha rules, and the upload.
#include "textures/bmp_reader.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdio>

#include "textures/texture.h"

namespace {

constexpr long HeaderBytes = 54;

// Bytes in file order from a position; a byte past the end reads as 255, so a short file
// yields white, opaque pixels instead of reading outside anything. The decoder is a template
// over its input, so the byte loop calls no function per byte.
class MemoryInput {
  public:
    MemoryInput(const unsigned char* bytes, size_t size)
        : bytes_(bytes), size_(static_cast<long>(size)) {}
    long size() const { return size_; }
    void seek(long pos) { pos_ = pos; }
    int next() {
        const long p = pos_++;
        return p >= 0 && p < size_ ? bytes_[p] : 255;
    }

  private:
    const unsigned char* bytes_;
    long size_;
    long pos_ = 0;
};

// Reads the file in blocks: one getc a byte cost more than all the decoding.
class FileInput {
  public:
    explicit FileInput(std::FILE* f) : f_(f) {
        if (std::fseek(f_, 0, SEEK_END) == 0) size_ = std::ftell(f_);
        if (size_ < 0) size_ = 0;
        std::rewind(f_);
    }
    long size() const { return size_; }
    void seek(long pos) {
        if (pos > size_) pos = size_;
        std::fseek(f_, pos, SEEK_SET);
        at_ = filled_ = 0;
    }
    int next() {
        if (at_ == filled_) {
            filled_ = std::fread(block_, 1, sizeof block_, f_);
            at_ = 0;
            if (filled_ == 0) return 255;
        }
        return block_[at_++];
    }

  private:
    std::FILE* f_;
    long size_ = 0;
    unsigned char block_[16384];
    size_t at_ = 0, filled_ = 0;
};

template <class Input> uint32_t readLittle(Input& in, long pos, int count) {
    in.seek(pos);
    uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v |= static_cast<uint32_t>(in.next()) << (8 * i);
    return v;
}

template <class Input>
int decode(Input& in, int alpha, int threshold, BmpLayout layout, unsigned char* out, int* width,
           int* height) {
    // Only the low 16 bits of width and height count.
    const int w = static_cast<int>(readLittle(in, 18, 2));
    const int h = static_cast<int>(readLittle(in, 22, 2));
    if (static_cast<long>(w) * h > BmpMaxPixels) return 2;

    // Users put their own pictures here: refuse what would otherwise decode as noise.
    const uint32_t infoSize = readLittle(in, 14, 4);
    const uint32_t bitCount = readLittle(in, 28, 2);
    const uint32_t compression = readLittle(in, 30, 4);
    if (infoSize < 40 || bitCount != 24 || compression != 0) return 3;

    uint32_t offset = readLittle(in, 10, 4);
    if (offset < HeaderBytes || offset >= static_cast<uint32_t>(in.size())) offset = HeaderBytes;
    in.seek(static_cast<long>(offset));

    const int padding = (4 - (3 * w) % 4) % 4;
    const int stride = bmpBytesPerPixel(layout);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int b = in.next();
            const int g = in.next();
            const int r = in.next();
            const int a = bmpPixelAlpha(r, g, b, alpha, threshold);
            unsigned char* p = out + (static_cast<size_t>(y) * w + x) * stride;
            if (layout == BmpLayout::Rgba) {
                p[0] = static_cast<unsigned char>(r);
                p[1] = static_cast<unsigned char>(g);
                p[2] = static_cast<unsigned char>(b);
                p[3] = static_cast<unsigned char>(a);
            } else {
                p[0] = static_cast<unsigned char>(r);
                p[1] = static_cast<unsigned char>(a);
            }
        }
        for (int i = 0; i < padding; ++i)
            in.next();
    }
    *width = w;
    *height = h;
    return 0;
}

// One buffer for both readers, sized for the largest image in four bytes a pixel; static
// because it is far too big for the stack and loading happens once, on one thread.
unsigned char pixelBuffer[BmpMaxPixels * 4];

int upload(Texture& texture, const char* path, int alpha, int threshold, int mipmapped,
           BmpLayout layout, GLenum format) {
    int w = 0, h = 0;
    const int result = readBmpFile(path, alpha, threshold, layout, pixelBuffer, &w, &h);
    if (result != 0) return result;
    texture.bind();
    Texture::setFilters(mipmapped);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE,
                 pixelBuffer);
    if (mipmapped) gluBuild2DMipmaps(GL_TEXTURE_2D, 4, w, h, format, GL_UNSIGNED_BYTE, pixelBuffer);
    return 0;
}

} // namespace

int bmpPixelAlpha(int r, int g, int b, int alpha, int threshold) {
    if (alpha < 0) return (r + g + b) / 3;
    if (threshold > r && threshold > g && threshold > b) return 0;
    return alpha & 0xFF;
}

int decodeBmp(const unsigned char* bytes, size_t size, int alpha, int threshold, BmpLayout layout,
              unsigned char* out, int* width, int* height) {
    MemoryInput in(bytes, size);
    return decode(in, alpha, threshold, layout, out, width, height);
}

int readBmpFile(const char* path, int alpha, int threshold, BmpLayout layout, unsigned char* out,
                int* width, int* height) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 1;
    FileInput in(f);
    const int result = decode(in, alpha, threshold, layout, out, width, height);
    std::fclose(f);
    return result;
}

int Texture::loadBmp(const char* path, int alpha, int threshold, int mipmapped) {
    return upload(*this, path, alpha, threshold, mipmapped, BmpLayout::Rgba, GL_RGBA);
}

int Texture::loadBmpLuminance(const char* path, int alpha, int threshold, int mipmapped) {
    return upload(*this, path, alpha, threshold, mipmapped, BmpLayout::LuminanceAlpha,
                  GL_LUMINANCE_ALPHA);
}
