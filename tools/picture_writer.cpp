// Encoders for the test pictures: libjpeg-turbo, libpng, libwebp and giflib write the real
// files; the lying headers and the Exif blocks are put together byte by byte.
#include "tools/picture_writer.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Builds picture files in memory as byte vectors, then saves them with stdio. The small put and
// append helpers add bytes to a growing vector in a chosen byte order; chunk helpers frame those
// bytes for PNG and WebP, and callbacks let libpng and giflib write into the same kind of vector.
// One group of functions encodes an RgbaImage as a real file. Another takes a small encoded file,
// or headers built by hand, and writes different dimensions into it, so the patch offsets depend
// on each format's exact layout. The bomb list at the end is put together from both groups.
void put16(std::vector<uint8_t>& v, unsigned x, bool big = false) {
    if (big) {
        v.push_back(static_cast<uint8_t>(x >> 8));
        v.push_back(static_cast<uint8_t>(x));
    } else {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
}
// Splits the value into two halves and orders them to match put16, so 0x01020304 becomes 04 03 02
// 01 by default and 01 02 03 04 when big is set.
void put32(std::vector<uint8_t>& v, uint32_t x, bool big = false) {
    if (big) {
        put16(v, x >> 16, true);
        put16(v, x & 0xFFFF, true);
    } else {
        put16(v, x & 0xFFFF);
        put16(v, x >> 16);
    }
}
void put32be(std::vector<uint8_t>& v, uint32_t x) {
    put32(v, x, true);
}
// Little-endian, as WebP stores canvas and frame sizes; bits above the 24th are dropped. For
// example 7070 (0x1B9E) is written as 9E 1B 00.
void put24(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x >> 16));
}
// The length is passed explicitly, so literals with embedded zero bytes go in whole and without
// their terminator. A length of zero adds nothing, which is what an empty chunk needs. The source
// must not lie inside v, since the insert may move v's storage.
void append(std::vector<uint8_t>& v, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    v.insert(v.end(), p, p + n);
}

// Layout is length, type, data, CRC. The length counts the data alone, while the CRC covers the
// type and the data.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, static_cast<uint32_t>(data.size()));
    // Kept as an index, not a pointer, because the appends below may reallocate the vector.
    const size_t start = out.size();
    append(out, type, 4);
    append(out, data.data(), data.size());
    put32be(out, static_cast<uint32_t>(crc32(0, out.data() + start, out.size() - start)));
}

// The io pointer is the output vector that encodePng registered with png_set_write_fn.
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    append(*out, data, n);
}
// There is nothing to flush in a vector, but the function has to exist: given a null flush
// callback, libpng falls back to its own, which takes the io pointer for a FILE.
void pngFlush(png_structp) {}

// giflib compares the returned count with the one it asked for, so returning n reports success.
int gifWrite(GifFileType* gif, const GifByteType* data, int n) {
    append(*static_cast<std::vector<uint8_t>*>(gif->UserData), data, static_cast<size_t>(n));
    return n;
}

} // namespace

// With odd sizes the middle column and row belong to the right and bottom quadrants: 5 x 9 gives 2
// columns left and 3 right, 4 rows on top and 5 below. A 1 x 1 picture is entirely the
// bottom-right colour.
RgbaImage quadrantImage(int w, int h, Rgba8 tl, Rgba8 tr, Rgba8 bl, Rgba8 br) {
    // The cast comes first so that the whole product is computed in size_t and not in int.
    RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const Rgba8 c = bottom ? (right ? br : bl) : (right ? tr : tl);
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return image;
}

// The result depends only on the size and the seed, so a photo can be made again exactly.
RgbaImage photoImage(int w, int h, unsigned seed) {
    RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    // The seed picks the wave frequencies and the phase through different remainders: seed 8 gives
    // a = 4, b = 13 and c = 0.8.
    const float a = 3.0f + seed % 7, b = 5.0f + seed % 11, c = 0.1f * (seed % 13);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Fractions of the picture in the range 0 up to but not including 1, so the broad
            // waves stretch with the size while the grain stays tied to single pixels.
            const float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Fine texture on top of broad shapes, as in foliage or fabric.
            const float grain =
                static_cast<float>((x * 7919u + y * 104729u + seed * 31u) % 61) - 30;
            // The wave spans 27 to 227 and the grain adds -30 to 30, so the sum can reach -3 or
            // 257. The clamp has to come before the cast, because converting an out-of-range float
            // to uint8_t is undefined.
            p[0] = static_cast<uint8_t>(
                std::clamp(127 + 100 * std::sin(a * u + c) + grain, 0.f, 255.f));
            p[1] = static_cast<uint8_t>(
                std::clamp(127 + 100 * std::sin(b * v * u + 2 * c) + grain, 0.f, 255.f));
            p[2] = static_cast<uint8_t>(
                std::clamp(127 + 100 * std::cos(a * v - b * u) + grain, 0.f, 255.f));
            p[3] = 255;
        }
    return image;
}

// The TIFF part is 26 bytes, or 32 with the prefix. Offsets inside it count from the byte-order
// mark, not from the prefix, so the directory offset of 8 holds in both forms.
std::vector<uint8_t> exifBlock(int orientation, bool big, bool withHeader) {
    std::vector<uint8_t> v;
    if (withHeader) append(v, "Exif\0\0", 6);
    append(v, big ? "MM" : "II", 2);
    put16(v, 42, big);
    put32(v, 8, big); // first directory right after the header
    put16(v, 1, big); // one entry
    put16(v, 0x0112, big);
    put16(v, 3, big); // SHORT
    put32(v, 1, big);
    // A SHORT fills only the first half of the four-byte value field, whatever the byte order, so
    // the value goes first and the zero padding after it. Orientation 6 becomes 06 00 00 00 or,
    // big-endian, 00 06 00 00.
    put16(v, static_cast<unsigned>(orientation), big);
    put16(v, 0, big);
    put32(v, 0, big); // no next directory
    return v;
}

// JPEG has no alpha, so the fourth byte of each pixel is ignored. The standard error handler used
// here ends the process on a fatal libjpeg error, so no failure value is returned.
std::vector<uint8_t> encodeJpeg(const RgbaImage& image, int quality, int orientation,
                                bool progressive, bool bigEndianExif, bool arithmetic) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null and zero makes the library allocate the memory and grow it as needed; the
    // caller then owns it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    // Needs the input colour space set above, and resets the other parameters, so quality,
    // progression and arithmetic coding have to be chosen after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    if (orientation) {
        const std::vector<uint8_t> exif = exifBlock(orientation, bigEndianExif);
        // Extra markers are accepted only between jpeg_start_compress and the first scanline,
        // which puts the Exif block ahead of the image data.
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    // The library advances next_scanline with each row written, and that is what ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            &image.rgba[static_cast<size_t>(info.next_scanline) * image.width * 4]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and sets the final buffer and size, so neither may be read
    // before this call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    // Destroying the compressor does not release the destination buffer, which came from malloc,
    // so it is freed here after the copy.
    std::free(buffer);
    return out;
}

std::vector<uint8_t> encodePng(const RgbaImage& image, bool interlaced, int orientation) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back to this point, and the caller then gets an
    // empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<uint8_t> exif;
    if (orientation) {
        exif = exifBlock(orientation, false, false);
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
    }
    // These pointers lead into the image itself, so both the image and this table must stay in
    // place until png_write_png has returned.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(&image.rgba[static_cast<size_t>(y) * image.width * 4]);
    png_set_rows(png, info, rows.data());
    // Writes the header, the rows and the end in one call, so everything has to be set on info
    // before it. The rows are given in normal order even for Adam7; the library splits them into
    // passes.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Lossless for visible pixels; libwebp's simple call may change the colour beneath fully
// transparent ones. If encoding fails the size is 0 and the result is an empty vector.
std::vector<uint8_t> encodeWebp(const RgbaImage& image, int orientation) {
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(image.rgba.data(), image.width, image.height,
                                               image.width * 4, &encoded);
    std::vector<uint8_t> simple(encoded, encoded + size);
    WebPFree(encoded);
    // The first 12 bytes are "RIFF", the size and "WEBP". They are dropped below and written
    // afresh, since the file grows.
    if (!orientation || simple.size() < 12) return simple;
    // The extended layout: a VP8X chunk announcing the EXIF chunk, the image, then EXIF.
    std::vector<uint8_t> body;
    append(body, "WEBP", 4);
    append(body, "VP8X", 4);
    // The VP8X payload is 10 bytes: one of flags, three reserved, then three each for width - 1
    // and height - 1.
    put32(body, 10);
    body.push_back(0x08 | 0x10); // EXIF and alpha
    put24(body, 0);
    put24(body, static_cast<uint32_t>(image.width - 1));
    put24(body, static_cast<uint32_t>(image.height - 1));
    body.insert(body.end(), simple.begin() + 12, simple.end());
    const std::vector<uint8_t> exif = exifBlock(orientation, false, false);
    append(body, "EXIF", 4);
    put32(body, static_cast<uint32_t>(exif.size()));
    body.insert(body.end(), exif.begin(), exif.end());
    // RIFF chunks start on even offsets. The pad byte is not counted in the chunk's own size but
    // does count in the file's.
    if (exif.size() % 2) body.push_back(0);
    std::vector<uint8_t> out;
    append(out, "RIFF", 4);
    // The RIFF size leaves out the tag and the size field, 8 bytes, and covers everything from
    // "WEBP" on, which is just what body holds.
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// libwebp stores an alpha plane only when some pixel is not opaque, so withAlpha has an effect
// only for a picture with transparency.
std::vector<uint8_t> encodeWebpLossy(const RgbaImage& image, bool withAlpha) {
    uint8_t* encoded = nullptr;
    size_t size = 0;
    if (withAlpha) {
        size = WebPEncodeRGBA(image.rgba.data(), image.width, image.height, image.width * 4, 80,
                              &encoded);
    } else {
        // Alpha is stripped by copying the first three bytes of every four, hence the stride of
        // three bytes a pixel in the call below.
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            rgb.insert(rgb.end(), image.rgba.begin() + i, image.rgba.begin() + i + 3);
        size = WebPEncodeRGB(rgb.data(), image.width, image.height, image.width * 3, 80, &encoded);
    }
    std::vector<uint8_t> out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

// Colours enter the table in order of first appearance and each pixel stores its index there.
// Alpha is ignored, so transparent pixels keep their plain colour.
std::vector<uint8_t> encodeGif(const RgbaImage& image, bool interlaced) {
    std::map<uint32_t, int> index;
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> pixels(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        uint8_t r = p[0], g = p[1], b = p[2];
        // Once the table is full, a colour not in it is cut down to its top 3, 3 and 2 bits, so
        // (200, 100, 250) becomes (192, 96, 192). If that colour is in the table too, its index is
        // used; otherwise the pixel takes index 0.
        if (colours.size() >= 256 && !index.count((r << 16) | (g << 8) | b)) {
            r &= 0xE0;
            g &= 0xE0;
            b &= 0xC0;
        }
        const uint32_t key = (r << 16) | (g << 8) | b;
        auto found = index.find(key);
        if (found == index.end()) {
            if (colours.size() >= 256) {
                pixels[i] = 0;
                continue;
            }
            found = index.emplace(key, static_cast<int>(colours.size())).first;
            colours.push_back({r, g, b});
        }
        pixels[i] = static_cast<GifPixelType>(found->second);
    }
    // giflib makes colour maps only in powers of two, and n & (n - 1) is zero just for those. Five
    // colours are padded to eight; a full table of 256 passes as it is. Padding at the end leaves
    // the indexes valid.
    while (colours.size() < 2 || (colours.size() & (colours.size() - 1)))
        colours.push_back({0, 0, 0});
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    // The version goes out with the screen descriptor, so it has to be set before that is written.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, image.width, image.height, interlaced, nullptr);
    // giflib stores lines in the order they are handed over, so the interlacing is done here. For
    // 9 rows the passes write 0 and 8, then 4, then 2 and 6, then 1, 3, 5 and 7.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? starts[pass] : 0; y < image.height;
             y += interlaced ? steps[pass] : 1)
            EGifPutLine(gif, &pixels[static_cast<size_t>(y) * image.width], image.width);
    // Closing writes the trailer through gifWrite, so out is complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// At four bytes a pixel each row is already a multiple of four long, so no row padding is needed.
std::vector<uint8_t> encodeBmp32(const RgbaImage& image, bool topDown) {
    std::vector<uint8_t> out;
    const uint32_t pixelBytes = static_cast<uint32_t>(image.width) * image.height * 4;
    append(out, "BM", 2);
    put32(out, 14 + 40 + pixelBytes);
    put32(out, 0);
    put32(out, 14 + 40);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(image.width));
    // A negative height marks the rows as running from the top: -4 is stored as 0xFFFFFFFC.
    put32(out, static_cast<uint32_t>(topDown ? -image.height : image.height));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // uncompressed
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int r = 0; r < image.height; ++r) {
        // File row r holds the picture's last row first unless topDown, in step with the sign of
        // the height above.
        const int y = topDown ? r : image.height - 1 - r;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            const uint8_t bgra[4] = {p[2], p[1], p[0], p[3]};
            append(out, bgra, 4);
        }
    }
    return out;
}

// The dimensions are stored as each format's fields allow: 16 bits a side for JPEG and GIF, 14 in
// the WebP bitstream, 32 for PNG and BMP. Larger values are cut off, not rejected.
std::vector<uint8_t> hugeByHeader(PictureKind kind, int w, int h) {
    std::vector<uint8_t> out;
    switch (kind) {
    case PictureKind::Jpeg: {
        // A real small file with its frame header's size fields rewritten.
        out = encodeJpeg(quadrantImage(16, 16, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                       {255, 255, 255, 255}));
        // Starts after the two-byte start marker. In a frame header the marker is followed by two
        // bytes of length and one of precision, so height sits at i + 5 and width at i + 7, both
        // big-endian.
        for (size_t i = 2; i + 8 < out.size(); ++i)
            if (out[i] == 0xFF && (out[i + 1] == 0xC0 || out[i + 1] == 0xC2)) {
                out[i + 5] = static_cast<uint8_t>(h >> 8);
                out[i + 6] = static_cast<uint8_t>(h);
                out[i + 7] = static_cast<uint8_t>(w >> 8);
                out[i + 8] = static_cast<uint8_t>(w);
                break;
            }
        break;
    }
    case PictureKind::Png: {
        append(out, "\x89PNG\r\n\x1a\n", 8);
        std::vector<uint8_t> header;
        put32be(header, static_cast<uint32_t>(w));
        put32be(header, static_cast<uint32_t>(h));
        const uint8_t rest[5] = {8, 6, 0, 0, 0};
        append(header, rest, 5);
        pngChunk(out, "IHDR", header);
        pngChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        pngChunk(out, "IEND", {});
        break;
    }
    case PictureKind::Webp: {
        // Should the encoder return something other than a simple lossless file, the break below
        // leaves the result empty.
        std::vector<uint8_t> small = encodeWebp(quadrantImage(
            4, 4, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}));
        // The lossless bitstream's own header (after "VP8L", its size and the signature
        // byte) holds 14 bits each of width - 1 and height - 1; the extended header agrees.
        if (small.size() < 25 || std::memcmp(&small[12], "VP8L", 4) != 0) break;
        // Offset 21 is 12 bytes of RIFF header, 8 of chunk header and 1 of signature. The four
        // bytes are read as one little-endian number because the height straddles byte boundaries.
        uint32_t bits = small[21] | (small[22] << 8) | (small[23] << 16) |
                        (static_cast<uint32_t>(small[24]) << 24);
        // The mask keeps the top four bits, the alpha flag and the version, and replaces the 28
        // bits of size below them.
        bits = (bits & 0xF0000000u) | (static_cast<uint32_t>(w - 1) & 0x3FFF) |
               ((static_cast<uint32_t>(h - 1) & 0x3FFF) << 14);
        for (int i = 0; i < 4; ++i)
            small[21 + i] = static_cast<uint8_t>(bits >> (8 * i));
        std::vector<uint8_t> body;
        append(body, "WEBP", 4);
        append(body, "VP8X", 4);
        put32(body, 10);
        body.push_back(0x10);
        put24(body, 0);
        put24(body, static_cast<uint32_t>(w - 1));
        put24(body, static_cast<uint32_t>(h - 1));
        body.insert(body.end(), small.begin() + 12, small.end());
        append(out, "RIFF", 4);
        put32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        break;
    }
    case PictureKind::Gif: {
        append(out, "GIF89a", 6);
        put16(out, static_cast<unsigned>(w));
        put16(out, static_cast<unsigned>(h));
        const uint8_t screen[3] = {0x80, 0, 0}; // a global table of two colours
        append(out, screen, 3);
        const uint8_t palette[6] = {0, 0, 0, 255, 255, 255};
        append(out, palette, 6);
        out.push_back(0x2C);
        put16(out, 0);
        put16(out, 0);
        // The image descriptor repeats the size from the screen descriptor, so the single frame
        // claims to cover the whole screen.
        put16(out, static_cast<unsigned>(w));
        put16(out, static_cast<unsigned>(h));
        const uint8_t data[7] = {0, 2, 2, 0x4C, 0x01, 0, 0x3B};
        append(out, data, 7);
        break;
    }
    case PictureKind::Bmp: {
        RgbaImage one{1, 1, {255, 0, 0, 255}};
        out = encodeBmp32(one);
        // Width is at offset 18, after the 14-byte file header and the 4-byte header size, and
        // height follows at 22. The size fields elsewhere still describe the one real pixel.
        for (int i = 0; i < 4; ++i) {
            out[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i));
            out[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(h) >> (8 * i));
        }
        break;
    }
    }
    return out;
}

namespace {

// Built on first use and then shared by reference. The half-transparent quadrant makes libwebp
// store alpha for it.
const RgbaImage& bombTile() {
    static const RgbaImage tile = quadrantImage(16, 16, {255, 0, 0, 255}, {0, 255, 0, 255},
                                                {0, 0, 255, 128}, {255, 255, 255, 255});
    return tile;
}

// A JPEG's frame header (any SOF marker) made to claim w x h.
std::vector<uint8_t> jpegClaiming(std::vector<uint8_t> file, int w, int h) {
    for (size_t i = 2; i + 8 < file.size(); ++i) {
        const uint8_t m = file[i + 1];
        // C4, C8 and CC lie in the same range but are not frame headers: they are the Huffman
        // tables, a reserved code and the arithmetic conditioning. Patching one of those would
        // damage the file and leave the size unchanged. Arithmetic files use frame markers beyond
        // C0 and C2, hence the wide range.
        if (file[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            file[i + 5] = static_cast<uint8_t>(h >> 8);
            file[i + 6] = static_cast<uint8_t>(h);
            file[i + 7] = static_cast<uint8_t>(w >> 8);
            file[i + 8] = static_cast<uint8_t>(w);
            break;
        }
    }
    return file;
}

// A PNG header of w x h RGBA at the given depth, with a few bytes of image data.
std::vector<uint8_t> pngClaiming(int w, int h, int depth, bool interlaced) {
    std::vector<uint8_t> out;
    append(out, "\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> header;
    put32be(header, static_cast<uint32_t>(w));
    put32be(header, static_cast<uint32_t>(h));
    const uint8_t rest[5] = {static_cast<uint8_t>(depth), 6, 0, 0,
                             static_cast<uint8_t>(interlaced ? 1 : 0)};
    append(header, rest, 5);
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    pngChunk(out, "IEND", {});
    return out;
}

// Writes the unpadded size, then one zero byte after odd data so that the next chunk starts on an
// even offset.
void riffChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    append(out, type, 4);
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
}

// Expects chunks already framed and padded by riffChunk. The 4 added to the size is for the "WEBP"
// tag.
std::vector<uint8_t> riffWebp(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out;
    append(out, "RIFF", 4);
    put32(out, static_cast<uint32_t>(chunks.size() + 4));
    append(out, "WEBP", 4);
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// Returns only the 10-byte payload, so it can be framed by riffChunk or copied over an existing
// header. Sizes are stored less one, so both must be at least 1.
std::vector<uint8_t> vp8x(uint8_t flags, int canvasW, int canvasH) {
    std::vector<uint8_t> data;
    data.push_back(flags);
    put24(data, 0);
    put24(data, static_cast<uint32_t>(canvasW - 1));
    put24(data, static_cast<uint32_t>(canvasH - 1));
    return data;
}

// The chunks after "WEBP" of a simple-layout file.
std::vector<uint8_t> chunksOf(const std::vector<uint8_t>& simple) {
    // The input must hold at least the 12 bytes skipped here; an empty result from a failed encode
    // would not do.
    return std::vector<uint8_t>(simple.begin() + 12, simple.end());
}

// A lossless bitstream chunk ("VP8L", its size, then the data) claiming w x h.
std::vector<uint8_t> losslessChunkClaiming(int w, int h) {
    std::vector<uint8_t> chunk = chunksOf(encodeWebp(bombTile()));
    // After the chunk header and the signature byte: 14 bits each of width - 1, height - 1.
    uint32_t bits =
        chunk[9] | (chunk[10] << 8) | (chunk[11] << 16) | (static_cast<uint32_t>(chunk[12]) << 24);
    // Same size patch as in hugeByHeader, at offset 9 because the chunk starts 12 bytes later in
    // the file. The pixel data still belongs to the 16 x 16 tile.
    bits = (bits & 0xF0000000u) | (static_cast<uint32_t>(w - 1) & 0x3FFF) |
           ((static_cast<uint32_t>(h - 1) & 0x3FFF) << 14);
    for (int i = 0; i < 4; ++i)
        chunk[9 + i] = static_cast<uint8_t>(bits >> (8 * i));
    return chunk;
}

// Bits packed the lossless bitstream's way, least significant first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    // Bits filled in the last byte, 0 to 7; 0 means the next bit opens a new byte.
    int used = 0;
    // Values run on across byte boundaries. After the 8-bit 0x2F, a 14-bit 7070 (0x1B9E) fills one
    // byte with 9E and puts 1B in the low six bits of the next, leaving two bits there for the
    // following value.
    void put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(1 << used);
            used = (used + 1) % 8;
        }
    }
};

// A true lossless bitstream chunk of w x h in one colour, a few dozen bytes long: no
// transform, no colour cache, and five prefix codes of one symbol each, so that every pixel
// takes no bits at all and the whole picture decodes for real.
std::vector<uint8_t> flatLosslessChunk(int w, int h) {
    // The header takes 40 bits, the three flags 3 and the five codes 11 each, 98 in all. That is
    // 13 bytes, whatever the dimensions, and 22 with the chunk header and the pad byte.
    BitWriter bits;
    bits.put(0x2F, 8);
    bits.put(static_cast<uint32_t>(w - 1), 14);
    bits.put(static_cast<uint32_t>(h - 1), 14);
    bits.put(1, 1); // alpha used
    bits.put(0, 3); // version
    bits.put(0, 1); // no transform
    bits.put(0, 1); // no colour cache
    bits.put(0, 1); // one set of prefix codes
    // Green, red, blue, alpha, distance: each a simple code of one eight-bit symbol.
    for (uint32_t symbol : {200u, 40u, 90u, 255u, 0u}) {
        // The three flag bits say simple code, one symbol, and symbol given in eight bits; the
        // symbol itself follows.
        bits.put(1, 1);
        bits.put(0, 1);
        bits.put(1, 1);
        bits.put(symbol, 8);
    }
    std::vector<uint8_t> chunk;
    riffChunk(chunk, "VP8L", bits.bytes);
    return chunk;
}

// An animation on a canvas of canvasW x canvasH whose first and only frame is the given
// bitstream chunk of frameW x frameH.
std::vector<uint8_t> animatedWebp(int canvasW, int canvasH, int frameW, int frameH,
                                  const std::vector<uint8_t>& frameChunk) {
    std::vector<uint8_t> chunks;
    // The flags announce animation and alpha. VP8X has to be the first chunk, ahead of ANIM and
    // the frame.
    riffChunk(chunks, "VP8X", vp8x(0x02 | 0x10, canvasW, canvasH));
    std::vector<uint8_t> anim;
    put32(anim, 0); // background
    put16(anim, 0); // loop for ever
    riffChunk(chunks, "ANIM", anim);
    // The frame header is 16 bytes: x, y, width - 1, height - 1 and duration at three bytes each,
    // then a flag byte. The bitstream chunk follows inside the same ANMF chunk, with its own
    // header.
    std::vector<uint8_t> frame;
    put24(frame, 0);
    put24(frame, 0);
    put24(frame, static_cast<uint32_t>(frameW - 1));
    put24(frame, static_cast<uint32_t>(frameH - 1));
    put24(frame, 100); // duration, ms
    frame.push_back(0);
    frame.insert(frame.end(), frameChunk.begin(), frameChunk.end());
    riffChunk(chunks, "ANMF", frame);
    return riffWebp(chunks);
}

// A lossy file (simple layout, or extended with its alpha chunk) claiming w x h: the key
// frame's header holds 14 bits each of width and height after its start code.
std::vector<uint8_t> lossyClaiming(int w, int h, bool withAlpha) {
    std::vector<uint8_t> file = encodeWebpLossy(bombTile(), withAlpha);
    // Looks for the three-byte start code and patches the two little-endian sizes behind it; 7000
    // (0x1B58) becomes 58 1B. The 0x3F mask also clears the two scaling bits above each size.
    for (size_t i = 12; i + 7 < file.size(); ++i)
        if (file[i] == 0x9D && file[i + 1] == 0x01 && file[i + 2] == 0x2A) {
            file[i + 3] = static_cast<uint8_t>(w);
            file[i + 4] = static_cast<uint8_t>((w >> 8) & 0x3F);
            file[i + 5] = static_cast<uint8_t>(h);
            file[i + 6] = static_cast<uint8_t>((h >> 8) & 0x3F);
            break;
        }
    // In the extended layout the canvas must agree with the key frame. Its payload starts at
    // offset 20, and the original flag byte there is passed back in so that the alpha flag
    // survives.
    if (file.size() > 30 && std::memcmp(&file[12], "VP8X", 4) == 0) {
        const std::vector<uint8_t> canvas = vp8x(file[20], w, h);
        std::copy(canvas.begin(), canvas.end(), file.begin() + 20);
    }
    return file;
}

// A real 1-bit BMP of w x 1, its pixels all there (w / 8 bytes).
std::vector<uint8_t> oneRowBmp(int w) {
    // Rows are padded to whole 32-bit words: 33 pixels take 8 bytes, and 8,000,000 take exactly
    // 1,000,000.
    const uint32_t rowBytes = (static_cast<uint32_t>(w) + 31) / 32 * 4;
    std::vector<uint8_t> out;
    append(out, "BM", 2);
    put32(out, 14 + 40 + 8 + rowBytes);
    put32(out, 0);
    put32(out, 14 + 40 + 8);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(w));
    put32(out, 1);
    put16(out, 1);
    put16(out, 1);
    for (int i = 0; i < 6; ++i)
        put32(out, i == 4 ? 2 : 0); // compression, size, resolutions, 2 colours, important
    const uint8_t palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    append(out, palette, 8);
    // 0x55 is alternating bits, so the pixels switch between the two palette colours.
    out.resize(out.size() + rowBytes, 0x55);
    return out;
}

} // namespace

// Builds the whole list anew on each call, running the encoders every time, so a caller that needs
// it twice should keep it. Names are string literals and stay valid after the list is gone.
std::vector<PictureBomb> pictureBombs() {
    const int side = 7071; // 49,999,041 pixels: just within the pixel limit
    // Pairs differ in one property to separate the costly case from its look-alike: interlaced
    // against plain PNG, progressive against sequential JPEG, lossy WebP with alpha against
    // without. The 7000-sided entries claim 49,000,000 pixels; the 16-bit PNG of 5200 a side would
    // fill 216,320,000 bytes, at 8 bytes a pixel.
    return {
        {"webp_lossless_7071.webp", riffWebp(flatLosslessChunk(side, side)), true},
        {"webp_lossless_claiming_7071.webp", hugeByHeader(PictureKind::Webp, side, side), true},
        {"webp_animated_frame_7071.webp",
         animatedWebp(side, side, side, side, flatLosslessChunk(side, side)), true},
        {"webp_animated_claiming_7071.webp",
         animatedWebp(side, side, side, side, losslessChunkClaiming(side, side)), true},
        {"webp_animated_canvas_7071.webp",
         animatedWebp(side, side, 16, 16, chunksOf(encodeWebp(bombTile()))), true},
        {"webp_lossy_alpha_7000.webp", lossyClaiming(7000, 7000, true), true},
        {"webp_lossy_7000.webp", lossyClaiming(7000, 7000, false), false},
        {"jpeg_progressive_7000.jpg", jpegClaiming(encodeJpeg(bombTile(), 90, 0, true), 7000, 7000),
         true},
        {"jpeg_arithmetic_progressive_7000.jpg",
         jpegClaiming(encodeJpeg(bombTile(), 90, 0, true, false, true), 7000, 7000), true},
        {"jpeg_arithmetic_7000.jpg",
         jpegClaiming(encodeJpeg(bombTile(), 90, 0, false, false, true), 7000, 7000), false},
        {"jpeg_baseline_7000.jpg", jpegClaiming(encodeJpeg(bombTile()), 7000, 7000), false},
        {"png_interlaced_7000.png", pngClaiming(7000, 7000, 8, true), true},
        {"png16_interlaced_5200.png", pngClaiming(5200, 5200, 16, true), true},
        {"png16_wide_1000000x40.png", pngClaiming(1000000, 40, 16, false), false},
        {"png_7000.png", pngClaiming(7000, 7000, 8, false), false},
        {"gif_frame_7000.gif", hugeByHeader(PictureKind::Gif, 7000, 7000), false},
        {"bmp_one_row_8000000.bmp", oneRowBmp(8000000), true},
    };
}

// Uses each encoder's default options, so nothing is interlaced or progressive and no Exif block
// is written. WebP is the lossless kind.
std::vector<uint8_t> encodeAs(PictureKind kind, const RgbaImage& image) {
    switch (kind) {
    case PictureKind::Jpeg:
        return encodeJpeg(image);
    case PictureKind::Png:
        return encodePng(image);
    case PictureKind::Webp:
        return encodeWebp(image);
    case PictureKind::Gif:
        return encodeGif(image);
    case PictureKind::Bmp:
        return encodeBmp32(image);
    }
    // Reached only by a value outside the enum; the switch returns for each named kind.
    return {};
}

// The dot is included, so the result can be appended straight to a base name.
const char* extensionOf(PictureKind kind) {
    switch (kind) {
    case PictureKind::Jpeg:
        return ".jpg";
    case PictureKind::Png:
        return ".png";
    case PictureKind::Webp:
        return ".webp";
    case PictureKind::Gif:
        return ".gif";
    case PictureKind::Bmp:
        return ".bmp";
    }
    return "";
}

// Replaces an existing file and does not create missing folders. An empty vector gives an empty
// file and counts as success.
int writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
