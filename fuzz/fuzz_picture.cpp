// Fuzz target: any bytes as a user's picture, through the decoders, the scaler and the
// orientation, from memory and (for small inputs) from a file, which must agree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "textures/picture_decoder.h"

namespace {

std::string scratchFile;

void check(const DecodedPicture& p, const PictureLimits& limits) {
    if (p.width < 1 || p.height < 1 || p.width > limits.maxSide || p.height > limits.maxSide)
        __builtin_trap();
    if (p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) __builtin_trap();
    if (limits.powerOfTwo && ((p.width & (p.width - 1)) || (p.height & (p.height - 1))))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vellumora-fuzz-picture-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    scratchFile = std::string(pattern) + "/input.picture";
    static std::string folder = pattern;
    std::atexit([] {
        std::remove(scratchFile.c_str());
        rmdir(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The real limits, but fewer pixels, so that tiny inputs that claim a large picture
    // (which decode for real) keep the fuzzer fast; the last byte picks the target's shape.
    PictureLimits limits;
    limits.maxPixels = 4000000;
    limits.workingBytes = size_t(32) << 20;
    if (size > 0) {
        limits.powerOfTwo = data[size - 1] & 1;
        limits.maxSide = 16 << ((data[size - 1] >> 1) & 3);
    }
    DecodedPicture fromMemory;
    const int result = decodePicture(data, size, limits, fromMemory);
    if (result < PictureDecoded || result > PictureTooMuchMemory) __builtin_trap();
    if (result == PictureDecoded) check(fromMemory, limits);

    if (size > 4096) return 0;
    if (std::FILE* f = std::fopen(scratchFile.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, f) == size;
        if (std::fclose(f) != 0 || !written) return 0;
        DecodedPicture fromFile;
        const int fileResult = loadPictureFile(scratchFile, limits, fromFile);
        if (fileResult != result) __builtin_trap();
        if (result == PictureDecoded &&
            (fromFile.width != fromMemory.width || fromFile.height != fromMemory.height ||
             fromFile.rgba != fromMemory.rgba || fromFile.source != scratchFile))
            __builtin_trap();
    }
    return 0;
}
