// Uncompressed 24-bit BMP output: the only image format the program reads.
#include "bmp_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// BMP fields are little-endian, so the low byte goes first whatever the host's byte order; bits
// above the sixteenth are dropped.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}

// Clamping comes before scaling so that an overbright value stays 255 instead of wrapping in the
// cast. 0.5 gives 127.5, which rounds to 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

int writeBmp(const std::string& path, const Image& image) {
    const uint32_t rowBytes = static_cast<uint32_t>(image.width) * 3;
    // BMP rows must fill whole 4-byte units and no padding is written below, so the width must be
    // a multiple of 4: 128 gives 384 bytes and passes, 2 gives 6 and is refused before any file is
    // opened.
    if (rowBytes % 4 != 0) return 2;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);

    std::vector<uint8_t> out;
    out.reserve(54 + dataBytes);
    out.push_back('B');
    out.push_back('M');
    putU32(out, 54 + dataBytes); // file size
    putU32(out, 0);              // reserved
    putU32(out, 54);             // pixel data offset
    putU32(out, 40);             // info header size
    putU32(out, static_cast<uint32_t>(image.width));
    putU32(out, static_cast<uint32_t>(image.height)); // positive: bottom-up rows
    putU16(out, 1);                                   // planes
    putU16(out, 24);                                  // bits per pixel
    putU32(out, 0);                                   // no compression
    putU32(out, dataBytes);
    putU32(out, 2835); // 72 dpi
    putU32(out, 2835);
    putU32(out, 0);
    putU32(out, 0);

    // Image keeps its top row first while the file wants the bottom row first, hence the
    // countdown.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& p = image.at(x, y);
            out.push_back(toByte(p.b));
            out.push_back(toByte(p.g));
            out.push_back(toByte(p.r));
        }
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const size_t written = std::fwrite(out.data(), 1, out.size(), f);
    // Closing flushes buffered bytes, so a full disk may show up only here; both results must be
    // good.
    const int closed = std::fclose(f);
    return (written == out.size() && closed == 0) ? 0 : 1;
}
