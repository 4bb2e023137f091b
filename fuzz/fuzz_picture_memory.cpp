// Fuzz target: whole picture files through the decoders under the real limits (50 megapixels,
// 96 MB of working memory). scripts/fuzz runs it with -malloc_limit_mb and -rss_limit_mb just
// above that bound, so any allocation or resident growth past it is a crash the fuzzer keeps;
// its seeds are the memory bombs of every format.
#include <cstddef>
#include <cstdint>

#include "textures/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PictureLimits limits; // as the program decodes a user's pictures
    DecodedPicture picture;
    const int result = decodePicture(data, size, limits, picture);
    if (result < PictureDecoded || result > PictureTooMuchMemory) __builtin_trap();
    if (result == PictureDecoded &&
        (picture.width < 1 || picture.height < 1 || picture.width > limits.maxSide ||
         picture.height > limits.maxSide ||
         picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4))
        __builtin_trap();
    return 0;
}
