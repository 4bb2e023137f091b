// The five picture formats the swarm reads, each decoded from memory straight into a scaler
// (so that no full-size picture is held where the format allows it), with the Exif
// orientation where the format carries one. Results are PictureResult values.
#pragma once

#include <cstddef>

#include "textures/picture.h"
#include "textures/picture_scaler.h"

struct DecodeTarget {
    PictureScaler scaler;
    int orientation = 1;
};

enum class PictureFormat { Unknown, Jpeg, Png, Webp, Gif, Bmp };

// By the first bytes, whatever the file is called.
PictureFormat pictureFormatOf(const unsigned char* bytes, size_t size);

int decodeJpeg(const unsigned char* bytes, size_t size, const PictureLimits& limits,
               DecodeTarget& target);
int decodePng(const unsigned char* bytes, size_t size, const PictureLimits& limits,
              DecodeTarget& target);
int decodeWebp(const unsigned char* bytes, size_t size, const PictureLimits& limits,
               DecodeTarget& target);
// The first frame only.
int decodeGif(const unsigned char* bytes, size_t size, const PictureLimits& limits,
              DecodeTarget& target);
// Uncompressed and bit-field BMPs of 1, 4, 8, 16, 24 and 32 bits, either row order.
int decodeBmpPicture(const unsigned char* bytes, size_t size, const PictureLimits& limits,
                     DecodeTarget& target);
