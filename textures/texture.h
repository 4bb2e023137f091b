// A texture object: one GL texture name with the wrap and environment modes applied at bind.
#pragma once
#include <GL/gl.h>

#include <cstdint>

class Texture {
  public:
    Texture() = default;
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void bind();
    void bind1D();
    static void setFilters(int mipmapped);
    static void setFilters1D(int mipmapped);
    // Takes over the other's name and modes; both then draw the same GL texture.
    void copyFrom(const Texture& other);

    // BMP readers: 0 loaded, 1 cannot open, 2 more than 65536 pixels,
    // 3 not an uncompressed 24-bit file.
    int loadBmp(const char* path, int alpha, int threshold, int mipmapped);
    int loadBmpLuminance(const char* path, int alpha, int threshold, int mipmapped);

    // Generators (kind codes as the program requests them).
    void generateRgba128(unsigned kind, int mipmapped, float p, int n);
    void generateLuminance128(unsigned kind, int mipmapped, float p, int n);
    void generateRgba256(unsigned kind, int mipmapped, float p, int n);
    void generate1D(unsigned kind, int mipmapped, float p, int n);

    uint32_t name = 0;
    int32_t wrapMode = GL_REPEAT;
    int32_t envMode = GL_MODULATE;
};

// The texture name the last bind or bind1D handed to glBindTexture (shared by both).
extern uint32_t lastBoundTextureName;

constexpr int ImageTextureSlots = 19;
