// A user's picture as the swarm draws it: decoded, turned upright, scaled down and packed as
// RGBA rows (bottom row first, as GL takes them), with the limits every decode runs under.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, R G B A; row 0 is the bottom of the picture.
    std::vector<unsigned char> rgba;
    // The file it came from ("" when decoded from memory).
    std::string source;
};

struct PictureLimits {
    // Pictures with more pixels than this are skipped once their header is read.
    long long maxPixels = 50000000;
    // Files longer than this are skipped before they are read.
    long long maxFileBytes = 50000000;
    // The largest texture side the swarm needs.
    int maxSide = 512;
    // Texture sides rounded to powers of two, for a GL that needs them.
    bool powerOfTwo = false;
    // What one decode may allocate on top of the file's bytes, the result and the scaler's
    // sums: the decoder's own memory (a JPEG's coefficients, a lossless WebP or an alpha
    // plane, a GIF's indices, a whole interlaced PNG), the rows passed on and the scaler's
    // tables, each worked out from the header before anything is allocated.
    size_t workingBytes = size_t(96) << 20;
    // Set by the owner to abandon a decode in progress (checked once a row).
    const std::atomic<bool>* cancel = nullptr;
};

// Results of a decode or a file load; 0 is the only success.
enum PictureResult {
    PictureDecoded = 0,
    PictureUnreadable = 1,    // cannot be opened, or not a regular file
    PictureTooManyPixels = 2, // over limits.maxPixels
    PictureFileTooLarge = 3,  // over limits.maxFileBytes
    PictureDamaged = 4,       // the decoder refused it or it ends early
    PictureUnknownFormat = 5, // none of the formats the swarm reads
    PictureChanged = 6,       // changed, replaced or removed while it was read
    PictureTooMuchMemory = 7, // the decode would need more than limits.workingBytes
    PictureCancelled = 8,     // limits.cancel was set during the decode
};

// The size a picture of w x h pixels is scaled to: within maxSide x maxSide with its shape
// kept (never enlarged), then each side rounded to the nearest power of two when asked.
void pictureTargetSize(long long w, long long h, const PictureLimits& limits, int* outW, int* outH);
