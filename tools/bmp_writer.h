// Image buffer of the data generator and its writer to uncompressed 24-bit BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Pixels in floating point, 0..1 per channel, row 0 at the top as a painter sees it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Writes a 54-byte header and bottom-up rows of blue, green, red bytes; returns 0 on success,
// 1 when the file cannot be written, 2 when the row length is not a multiple of 4 bytes.
int writeBmp(const std::string& path, const Image& image);
