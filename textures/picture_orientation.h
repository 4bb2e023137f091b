// The orientation a camera records in a picture's Exif data, and turning the decoded pixels
// upright by it.
#pragma once

#include <cstddef>
#include <vector>

// The Exif orientation 1..8 of an Exif block (starting with "Exif\0\0", or straight at the
// TIFF header as PNG and WebP store it); 1 (upright) when there is none or it is unreadable.
int exifOrientation(const unsigned char* bytes, size_t size);

// Turns top-row-first RGBA pixels of w x h by an Exif orientation and writes them bottom row
// first (as GL takes them); orientations 5 to 8 swap the sides. Unknown values count as 1.
void orientPicture(const std::vector<unsigned char>& topFirst, int w, int h, int orientation,
                   std::vector<unsigned char>& out, int* outW, int* outH);
