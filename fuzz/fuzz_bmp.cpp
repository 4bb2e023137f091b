// Fuzz target: any bytes as a BMP file through both readers' decoding (RGBA and
// luminance-alpha, from memory and from a file), with the alpha arguments taken from the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textures/bmp_reader.h"

namespace {

constexpr unsigned char Canary = 0xA5;
constexpr size_t OutSize = static_cast<size_t>(BmpMaxPixels) * 4;

unsigned char* memoryOut = nullptr;
unsigned char* fileOut = nullptr;
std::string scratchFile;

unsigned char* canaryBlock = nullptr;

// Every byte from `from` on still holds the canary.
bool untouchedFrom(const unsigned char* out, size_t from) {
    return std::memcmp(out + from, canaryBlock, OutSize - from) == 0;
}

void checkLayout(const uint8_t* data, size_t size, int alpha, int threshold, BmpLayout layout,
                 bool viaFile) {
    std::memset(memoryOut, Canary, OutSize);
    int w = -1, h = -1;
    const int result = decodeBmp(data, size, alpha, threshold, layout, memoryOut, &w, &h);
    if (result < 0 || result > 3) __builtin_trap();
    const size_t stride = static_cast<size_t>(bmpBytesPerPixel(layout));
    size_t written = 0;
    if (result == 0) {
        if (w < 0 || h < 0 || static_cast<long>(w) * h > BmpMaxPixels) __builtin_trap();
        written = static_cast<size_t>(w) * static_cast<size_t>(h) * stride;
        // Each pixel's alpha follows the rule from its own colour.
        for (size_t i = 0; i < written; i += stride) {
            const unsigned char* p = memoryOut + i;
            if (layout == BmpLayout::Rgba && p[3] != static_cast<unsigned char>(bmpPixelAlpha(
                                                         p[0], p[1], p[2], alpha, threshold)))
                __builtin_trap();
        }
    } else if (w != -1 || h != -1) {
        __builtin_trap();
    }
    if (!untouchedFrom(memoryOut, written)) __builtin_trap();

    if (!viaFile) return;
    // The file reader must decode exactly what the memory reader does.
    std::memset(fileOut, Canary, OutSize);
    int fw = -1, fh = -1;
    const int fileResult =
        readBmpFile(scratchFile.c_str(), alpha, threshold, layout, fileOut, &fw, &fh);
    if (fileResult != result || fw != w || fh != h) __builtin_trap();
    if (std::memcmp(memoryOut, fileOut, OutSize) != 0) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memoryOut = static_cast<unsigned char*>(std::malloc(OutSize));
    fileOut = static_cast<unsigned char*>(std::malloc(OutSize));
    canaryBlock = static_cast<unsigned char*>(std::malloc(OutSize));
    char pattern[] = "/tmp/vellumora-fuzz-bmp-XXXXXX";
    if (!memoryOut || !fileOut || !canaryBlock || !mkdtemp(pattern)) std::abort();
    std::memset(canaryBlock, Canary, OutSize);
    scratchFile = std::string(pattern) + "/input.bmp";
    static std::string folder = pattern;
    std::atexit([] {
        std::remove(scratchFile.c_str());
        rmdir(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The last two bytes choose the alpha arguments (they are pixel data or slack in a real
    // file); alpha is signed so the grey-mean rule is reached, threshold goes past 255.
    const int alpha = size >= 1 ? static_cast<int8_t>(data[size - 1]) * 3 : 255;
    const int threshold = size >= 2 ? data[size - 2] * 2 - 100 : 0;

    // The file path costs a write; small inputs, where most of the header logic lives, take it.
    bool viaFile = false;
    if (size <= 4096) {
        if (std::FILE* f = std::fopen(scratchFile.c_str(), "wb")) {
            viaFile = std::fwrite(data, 1, size, f) == size;
            viaFile = std::fclose(f) == 0 && viaFile;
        }
    }
    checkLayout(data, size, alpha, threshold, BmpLayout::Rgba, viaFile);
    checkLayout(data, size, alpha, threshold, BmpLayout::LuminanceAlpha, viaFile);
    return 0;
}
