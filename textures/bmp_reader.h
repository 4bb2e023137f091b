// Decoding of 24-bit BMP files into tightly packed RGBA or luminance-alpha pixels,
// kept apart from the GL upload so that the pixel rules can be checked without GL.
#pragma once
#include <cstddef>

enum class BmpLayout { Rgba, LuminanceAlpha };

// The largest image the readers take, and the bytes per pixel of each layout.
constexpr int BmpMaxPixels = 65536;
constexpr int bmpBytesPerPixel(BmpLayout layout) {
    return layout == BmpLayout::Rgba ? 4 : 2;
}

// Results: 0 decoded, 1 cannot open, 2 more than BmpMaxPixels pixels,
// 3 not an uncompressed 24-bit file. On any result but 0, out is not written.
// out must hold BmpMaxPixels * bmpBytesPerPixel(layout) bytes.
int decodeBmp(const unsigned char* bytes, size_t size, int alpha, int threshold, BmpLayout layout,
              unsigned char* out, int* width, int* height);
int readBmpFile(const char* path, int alpha, int threshold, BmpLayout layout, unsigned char* out,
                int* width, int* height);

// The alpha rule: negative alpha gives the grey mean; a threshold above all three channels
// gives 0 (colour key); otherwise the low 8 bits of alpha.
int bmpPixelAlpha(int r, int g, int b, int alpha, int threshold);
