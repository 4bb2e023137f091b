// Exif orientation through libexif, and the eight ways of turning pixels upright.
#include "textures/picture_orientation.h"

#include <libexif/exif-data.h>

#include <cstring>

int exifOrientation(const unsigned char* bytes, size_t size) {
    // Eight bytes is more than the six-byte comparison below reads. The upper limit keeps the
    // size, even with six header bytes added, well within the unsigned int that libexif takes.
    if (!bytes || size < 8 || size > 0xFFFFFFu) return 1;
    // libexif wants the "Exif\0\0" header that JPEG's marker carries; PNG and WebP store the
    // TIFF block without it.
    static const unsigned char header[6] = {'E', 'x', 'i', 'f', 0, 0};
    // Declared outside the branch because bytes may point into it until the load below has
    // finished.
    std::vector<unsigned char> withHeader;
    if (std::memcmp(bytes, header, 6) != 0) {
        withHeader.assign(header, header + 6);
        withHeader.insert(withHeader.end(), bytes, bytes + size);
        bytes = withHeader.data();
        size = withHeader.size();
    }
    ExifData* data = exif_data_new();
    if (!data) return 1;
    // Read only: no repairs or additions to the block.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, bytes, static_cast<unsigned int>(size));
    int orientation = 1;
    // The first directory describes the main picture; a thumbnail has its own. The entry is null
    // when the tag is absent, and the result then stays 1.
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data &&
        entry->size >= 2) {
        // The block states its own byte order: the bytes 00 06 mean 6 in a big-endian block but
        // 1536 in a little-endian one, which the range check would turn into 1.
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8) orientation = value;
    }
    // Frees the entry too, so the value has to be copied out before this.
    exif_data_unref(data);
    return orientation;
}

// Walks the upright picture and fetches the stored pixel for each place, so every output pixel is
// written once. The input must hold w * h * 4 bytes and must not be the same vector as out, which
// is resized and overwritten while the input is still being read.
void orientPicture(const std::vector<unsigned char>& topFirst, int w, int h, int orientation,
                   std::vector<unsigned char>& out, int* outW, int* outH) {
    if (orientation < 1 || orientation > 8) orientation = 1;
    const bool swapSides = orientation >= 5;
    const int ow = swapSides ? h : w;
    const int oh = swapSides ? w : h;
    out.resize(static_cast<size_t>(ow) * oh * 4);
    for (int dy = 0; dy < oh; ++dy) {
        // Upright row dy (0 at the top) is stored as row oh - 1 - dy, bottom first.
        unsigned char* row = &out[static_cast<size_t>(oh - 1 - dy) * ow * 4];
        for (int dx = 0; dx < ow; ++dx) {
            int sx = dx, sy = dy;
            switch (orientation) {
            case 2:
                sx = w - 1 - dx;
                break;
            case 3:
                sx = w - 1 - dx;
                sy = h - 1 - dy;
                break;
            case 4:
                sy = h - 1 - dy;
                break;
            case 5:
                sx = dy;
                sy = dx;
                break;
            // A quarter turn clockwise. For a stored 4 x 3 picture the result is 3 x 4, and its
            // top left pixel (dx 0, dy 0) comes from sx 0, sy 2, the stored bottom left.
            case 6:
                sx = dy;
                sy = h - 1 - dx;
                break;
            case 7:
                sx = w - 1 - dy;
                sy = h - 1 - dx;
                break;
            case 8:
                sx = w - 1 - dy;
                sy = dx;
                break;
            default:
                break;
            }
            std::memcpy(row + static_cast<size_t>(dx) * 4,
                        &topFirst[(static_cast<size_t>(sy) * w + sx) * 4], 4);
        }
    }
    *outW = ow;
    *outH = oh;
}
