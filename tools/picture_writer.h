// Small pictures in every format the swarm reads, written by the decoders' own encoders (or by
// hand where a file has to lie about itself), for the tests, the fuzzer's seeds and the
// benchmarks' photo folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first, 4 bytes a pixel
};

struct Rgba8 {
    uint8_t r, g, b, a;
};

// A w x h picture of four quadrants: top-left, top-right, bottom-left, bottom-right.
RgbaImage quadrantImage(int w, int h, Rgba8 topLeft, Rgba8 topRight, Rgba8 bottomLeft,
                        Rgba8 bottomRight);
// A smooth, photo-like w x h picture (gradients and ripples, no flat areas), different for
// each seed, so that JPEG sizes and decode times are those of real photographs.
RgbaImage photoImage(int w, int h, unsigned seed);

// An Exif block as a JPEG APP1 marker carries it ("Exif\0\0" and a TIFF header), holding only
// the orientation; withHeader false leaves out the first six bytes, as PNG and WebP store it.
std::vector<uint8_t> exifBlock(int orientation, bool bigEndian = false, bool withHeader = true);

// orientation 0 writes no Exif block.
std::vector<uint8_t> encodeJpeg(const RgbaImage& image, int quality = 95, int orientation = 0,
                                bool progressive = false, bool bigEndianExif = false,
                                bool arithmetic = false);
std::vector<uint8_t> encodePng(const RgbaImage& image, bool interlaced = false,
                               int orientation = 0);
// Lossless; with an orientation the file gets the extended layout and an EXIF chunk.
std::vector<uint8_t> encodeWebp(const RgbaImage& image, int orientation = 0);
// Lossy (VP8), with an alpha plane (ALPH, in the extended layout) when withAlpha.
std::vector<uint8_t> encodeWebpLossy(const RgbaImage& image, bool withAlpha);
// At most 256 different colours are kept (others become the nearest of a fixed palette).
std::vector<uint8_t> encodeGif(const RgbaImage& image, bool interlaced = false);
// 32 bits a pixel with its alpha, bottom-up unless topDown.
std::vector<uint8_t> encodeBmp32(const RgbaImage& image, bool topDown = false);

enum class PictureKind { Jpeg, Png, Webp, Gif, Bmp };
// A small, valid-looking file whose header claims w x h pixels it does not hold.
std::vector<uint8_t> hugeByHeader(PictureKind kind, int w, int h);
std::vector<uint8_t> encodeAs(PictureKind kind, const RgbaImage& image);

// Small files that claim pictures within the pixel limit whose decoding would take far more
// working memory than a decode may, as a hostile folder holds them; `tooMuch` false for the
// few look-alikes a decoder can read in a few rows at a time, which must not be refused for
// their size.
struct PictureBomb {
    const char* name;
    std::vector<uint8_t> bytes;
    bool tooMuch;
};
std::vector<PictureBomb> pictureBombs();
const char* extensionOf(PictureKind kind);

// 0 on success.
int writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
