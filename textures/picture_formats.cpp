// Format glue over libjpeg-turbo, libpng, libwebp and giflib, and a small reader for BMP.
// Every decoder checks the picture's size against the limits before it allocates pixels,
// treats a file that ends early as damaged, and passes rows to the scaler as they come.
#include "textures/picture_formats.h"

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "textures/picture_orientation.h"

namespace {

bool cancelled(const PictureLimits& limits) {
    return limits.cancel && limits.cancel->load(std::memory_order_relaxed);
}

bool tooManyPixels(long long w, long long h, const PictureLimits& limits) {
    return w * h > limits.maxPixels;
}

// Whether a decode fits its working memory, decided from the header before anything is
// allocated: `decoderBytes` is what the format's decoder and the rows passed on will take for
// a picture the scaler gets as w x h, to which the scaler's tables are added.
bool fitsWorkingMemory(double decoderBytes, long long w, long long h, const PictureLimits& limits) {
    int outW = 0, outH = 0;
    pictureTargetSize(w, h, limits, &outW, &outH);
    return decoderBytes + PictureScaler::tableBytes(w, h, outW, outH) <=
           static_cast<double>(limits.workingBytes);
}

// ---- JPEG -------------------------------------------------------------------------------

// A progressive file can hold any number of scans, each a pass over the whole picture;
// real photographs have about ten.
constexpr int JpegMaxScans = 400;

struct JpegRun {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump;
    const PictureLimits* limits = nullptr;
    int failure = PictureDamaged;
    std::vector<unsigned char> row;
};

JpegRun* runOf(j_common_ptr c) {
    return static_cast<JpegRun*>(c->client_data);
}

[[noreturn]] void jpegFail(j_common_ptr c) {
    JpegRun* run = runOf(c);
    const int code = c->err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        run->failure = PictureTooMuchMemory;
    std::longjmp(run->jump, 1);
}

void jpegMessage(j_common_ptr c, int level) {
    // Running out of data is only a warning to the library, which then pads with grey; a
    // picture that ends early is damaged here. Other warnings and traces stay silent.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) std::longjmp(runOf(c)->jump, 1);
}

void jpegProgress(j_common_ptr c) {
    JpegRun* run = runOf(c);
    if (cancelled(*run->limits)) {
        run->failure = PictureCancelled;
        std::longjmp(run->jump, 1);
    }
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > JpegMaxScans)
        std::longjmp(run->jump, 1);
}

// What libjpeg-turbo will hold for this file: a file of several scans (progressive, or the
// components in scans of their own, with either coding) keeps every DCT coefficient of the
// picture until its last scan, 128 bytes a block of 8 x 8 samples; any file keeps a row of
// blocks and a few rows of samples (with context rows above and below) per component; then
// the rows passed on.
double jpegWorkingBytes(jpeg_decompress_struct& info) {
    const bool wholePicture = jpeg_has_multiple_scans(&info);
    double bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const auto padded = [](double blocks, int factor) {
            return factor > 0 ? std::ceil(blocks / factor) * factor : blocks;
        };
        const double wide = padded(comp.width_in_blocks, comp.h_samp_factor);
        const double high = padded(comp.height_in_blocks, comp.v_samp_factor);
        if (wholePicture) bytes += wide * high * 128;
        bytes += wide * comp.v_samp_factor * 128 + wide * 8 * comp.v_samp_factor * 8 * 3;
    }
    return bytes + static_cast<double>(info.image_width) * 4 * 3;
}

// The largest DCT scaling (1/8, 1/4, 1/2) that leaves the target size, or within 5 % of it:
// the decoder then never builds the full-size picture, and a 4000 x 3000 photo comes out of
// it at 500 x 375 for a 512 x 384 target (a slight enlargement costs nothing one can see,
// a decode at 1/4 takes three times as long).
int jpegScaleDenominator(long long w, long long h, int outW, int outH) {
    for (int d : {8, 4, 2})
        if ((w + d - 1) / d * 20 >= outW * 19LL && (h + d - 1) / d * 20 >= outH * 19LL) return d;
    return 1;
}

int runJpeg(JpegRun& run, const unsigned char* bytes, size_t size, DecodeTarget& target) {
    jpeg_decompress_struct& info = run.info;
    const PictureLimits& limits = *run.limits;
    info.err = jpeg_std_error(&run.errors);
    run.errors.error_exit = jpegFail;
    run.errors.emit_message = jpegMessage;
    info.client_data = &run;
    if (setjmp(run.jump)) {
        jpeg_destroy_decompress(&info);
        return run.failure;
    }
    jpeg_create_decompress(&info);
    info.client_data = &run;
    run.progress.progress_monitor = jpegProgress;
    info.progress = &run.progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) std::longjmp(run.jump, 1);

    const long long w = info.image_width, h = info.image_height;
    if (tooManyPixels(w, h, limits)) {
        jpeg_destroy_decompress(&info);
        return PictureTooManyPixels;
    }
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            target.orientation = exifOrientation(m->data, m->data_length);
            break;
        }
    int outW = 0, outH = 0;
    pictureTargetSize(w, h, limits, &outW, &outH);
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(jpegScaleDenominator(w, h, outW, outH));
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&info);
    if (!fitsWorkingMemory(jpegWorkingBytes(info), info.output_width, info.output_height, limits)) {
        jpeg_destroy_decompress(&info);
        return PictureTooMuchMemory;
    }
    // The library's own bound as well, on what the estimate may have missed.
    info.mem->max_memory_to_use = static_cast<long>(limits.workingBytes);
    jpeg_start_decompress(&info);

    if (!target.scaler.start(static_cast<int>(info.output_width),
                             static_cast<int>(info.output_height), outW, outH))
        std::longjmp(run.jump, 1);
    run.row.resize(static_cast<size_t>(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        if (cancelled(limits)) {
            run.failure = PictureCancelled;
            std::longjmp(run.jump, 1);
        }
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rowPointer = run.row.data();
        if (jpeg_read_scanlines(&info, &rowPointer, 1) != 1) std::longjmp(run.jump, 1);
        if (cmyk) {
            // Adobe's CMYK files, the usual kind, store the inks inverted.
            for (size_t i = 0; i < run.row.size(); i += 4) {
                unsigned char* p = &run.row[i];
                const int k = p[3];
                p[0] = static_cast<unsigned char>(p[0] * k / 255);
                p[1] = static_cast<unsigned char>(p[1] * k / 255);
                p[2] = static_cast<unsigned char>(p[2] * k / 255);
                p[3] = 255;
            }
        }
        target.scaler.addRow(y, run.row.data());
    }
    jpeg_destroy_decompress(&info);
    return PictureDecoded;
}

// ---- PNG --------------------------------------------------------------------------------

struct PngRun {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int failure = PictureDamaged;
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rowPointers;
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    PngRun* run = static_cast<PngRun*>(png_get_io_ptr(png));
    if (run->size - run->at < n) png_error(png, "ends early");
    std::memcpy(out, run->bytes + run->at, n);
    run->at += n;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

int runPng(PngRun& run, const PictureLimits& limits, DecodeTarget& target) {
    run.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, pngFail, pngWarning);
    if (!run.png) return PictureTooMuchMemory;
    run.info = png_create_info_struct(run.png);
    if (!run.info) {
        png_destroy_read_struct(&run.png, nullptr, nullptr);
        return PictureTooMuchMemory;
    }
    if (setjmp(png_jmpbuf(run.png))) {
        png_destroy_read_struct(&run.png, &run.info, nullptr);
        return run.failure;
    }
    png_set_read_fn(run.png, &run, pngRead);
    // Text, profile and other side chunks are capped well below the working memory.
    png_set_chunk_malloc_max(run.png, 8u << 20);
    png_set_chunk_cache_max(run.png, 1000);
    png_read_info(run.png, run.info);

    const long long w = png_get_image_width(run.png, run.info);
    const long long h = png_get_image_height(run.png, run.info);
    if (tooManyPixels(w, h, limits)) {
        run.failure = PictureTooManyPixels;
        png_longjmp(run.png, 1);
    }
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(run.png, run.info, &exifSize, &exif) && exif && exifSize)
        target.orientation = exifOrientation(exif, exifSize);

    // libpng reads into two rows of its own as wide as the widest pixel its transforms pass
    // through (8 bytes for 16-bit RGBA); an interlaced picture is only whole after its last
    // pass, so it is kept whole here, 4 bytes a pixel, else one row.
    const bool interlaced = png_get_interlace_type(run.png, run.info) != PNG_INTERLACE_NONE;
    const double widest = png_get_bit_depth(run.png, run.info) > 8 ? 8 : 4;
    const double pngBytes =
        2 * (w * widest + 64) + (interlaced ? static_cast<double>(w) * h * 4 + h * 8.0 : w * 4.0);
    if (!fitsWorkingMemory(pngBytes, w, h, limits)) {
        run.failure = PictureTooMuchMemory;
        png_longjmp(run.png, 1);
    }
    png_set_expand(run.png);
    png_set_strip_16(run.png);
    png_set_gray_to_rgb(run.png);
    png_set_add_alpha(run.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(run.png);
    png_read_update_info(run.png, run.info);
    if (png_get_rowbytes(run.png, run.info) != static_cast<size_t>(w) * 4) png_longjmp(run.png, 1);

    int outW = 0, outH = 0;
    pictureTargetSize(w, h, limits, &outW, &outH);
    if (!target.scaler.start(static_cast<int>(w), static_cast<int>(h), outW, outH))
        png_longjmp(run.png, 1);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (passes > 1) {
        run.pixels.resize(rowBytes * static_cast<size_t>(h));
        run.rowPointers.resize(static_cast<size_t>(h));
        for (long long y = 0; y < h; ++y)
            run.rowPointers[static_cast<size_t>(y)] =
                &run.pixels[static_cast<size_t>(y) * rowBytes];
        png_read_image(run.png, run.rowPointers.data());
        for (long long y = 0; y < h; ++y)
            target.scaler.addRow(static_cast<int>(y), run.rowPointers[static_cast<size_t>(y)]);
    } else {
        run.pixels.resize(rowBytes);
        for (long long y = 0; y < h; ++y) {
            if (cancelled(limits)) {
                run.failure = PictureCancelled;
                png_longjmp(run.png, 1);
            }
            png_read_row(run.png, run.pixels.data(), nullptr);
            target.scaler.addRow(static_cast<int>(y), run.pixels.data());
        }
    }
    png_destroy_read_struct(&run.png, &run.info, nullptr);
    return PictureDecoded;
}

// ---- WebP -------------------------------------------------------------------------------

// What libwebp will hold for a frame of w x h on a canvas of `canvasArea` pixels: a lossless
// bitstream is decoded whole, 4 bytes a pixel (plus 32 rows of cache); a lossy one a few
// macroblock rows at a time, but its alpha plane whole (a byte a pixel, and 4 more while a
// compressed plane is decoded). The canvas counts in place of the frame where it is larger:
// an animation is composed on the whole canvas. Then the output: the target size where the
// decoder scales, else the whole frame in RGBA.
double webpWorkingBytes(const WebPBitstreamFeatures& frame, long long w, long long h,
                        double canvasArea, bool decoderScales, int outW, int outH) {
    const double area = std::max(static_cast<double>(w) * h, canvasArea);
    double bytes = 0;
    if (frame.format == 2)
        bytes = area * 4 + w * 4.0 * 32;
    else
        bytes = w * 64.0 + (frame.has_alpha ? area * 5 : 0);
    bytes += decoderScales ? outW * 4.0 * outH + outW * 4.0 * 4 : static_cast<double>(w) * h * 4;
    return bytes;
}

// ---- GIF --------------------------------------------------------------------------------

struct GifInput {
    const unsigned char* bytes;
    size_t size;
    size_t at;
};

int gifRead(GifFileType* gif, GifByteType* out, int n) {
    GifInput* in = static_cast<GifInput*>(gif->UserData);
    if (n < 0) return 0;
    const size_t take = std::min(static_cast<size_t>(n), in->size - in->at);
    std::memcpy(out, in->bytes + in->at, take);
    in->at += take;
    return static_cast<int>(take);
}

int gifFirstFrame(GifFileType* gif, const PictureLimits& limits, DecodeTarget& target) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return PictureDamaged;
        if (type == TERMINATE_RECORD_TYPE) return PictureDamaged;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return PictureDamaged;
            GraphicsControlBlock control;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4 &&
                DGifExtensionToGCB(4, block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return PictureDamaged;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return PictureDamaged;
        const long long w = gif->Image.Width, h = gif->Image.Height;
        if (w <= 0 || h <= 0) return PictureDamaged;
        if (tooManyPixels(w, h, limits)) return PictureTooManyPixels;
        const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        if (!map || !map->Colors) return PictureDamaged;
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        // The frame's colour indices, a byte a pixel, and a row of RGBA.
        if (!fitsWorkingMemory(static_cast<double>(count) + w * 4.0, w, h, limits))
            return PictureTooMuchMemory;
        // The colour indices of the whole frame: interlaced rows come in four passes.
        std::vector<GifPixelType> indices(count);
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        const int passes = gif->Image.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = gif->Image.Interlace ? starts[pass] : 0;
            const int step = gif->Image.Interlace ? steps[pass] : 1;
            for (long long y = start; y < h; y += step) {
                if (cancelled(limits)) return PictureCancelled;
                if (DGifGetLine(gif, &indices[static_cast<size_t>(y * w)], static_cast<int>(w)) !=
                    GIF_OK)
                    return PictureDamaged;
            }
        }
        int outW = 0, outH = 0;
        pictureTargetSize(w, h, limits, &outW, &outH);
        if (!target.scaler.start(static_cast<int>(w), static_cast<int>(h), outW, outH))
            return PictureDamaged;
        std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
        for (long long y = 0; y < h; ++y) {
            for (long long x = 0; x < w; ++x) {
                const int index = indices[static_cast<size_t>(y * w + x)];
                unsigned char* p = &row[static_cast<size_t>(x) * 4];
                if (index == transparent || index >= map->ColorCount) {
                    p[0] = p[1] = p[2] = p[3] = 0;
                } else {
                    const GifColorType& c = map->Colors[index];
                    p[0] = c.Red;
                    p[1] = c.Green;
                    p[2] = c.Blue;
                    p[3] = 255;
                }
            }
            target.scaler.addRow(static_cast<int>(y), row.data());
        }
        return PictureDecoded;
    }
}

// ---- BMP --------------------------------------------------------------------------------

uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// One channel of a bit-field pixel, widened to 8 bits.
struct BitField {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t top = 0;
    explicit BitField(uint32_t m = 0) : mask(m) {
        if (!mask) return;
        while (!((mask >> shift) & 1u))
            ++shift;
        top = mask >> shift;
    }
    int channel(uint32_t pixel, int missing) const {
        if (!mask) return missing;
        const uint64_t v = (pixel & mask) >> shift;
        return static_cast<int>(top ? v * 255 / top : 0);
    }
};

} // namespace

PictureFormat pictureFormatOf(const unsigned char* bytes, size_t size) {
    if (!bytes) return PictureFormat::Unknown;
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureFormat::Jpeg;
    if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return PictureFormat::Png;
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0)
        return PictureFormat::Webp;
    if (size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0))
        return PictureFormat::Gif;
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

int decodeJpeg(const unsigned char* bytes, size_t size, const PictureLimits& limits,
               DecodeTarget& target) {
    JpegRun run;
    run.limits = &limits;
    return runJpeg(run, bytes, size, target);
}

int decodePng(const unsigned char* bytes, size_t size, const PictureLimits& limits,
              DecodeTarget& target) {
    PngRun run;
    run.bytes = bytes;
    run.size = size;
    return runPng(run, limits, target);
}

int decodeWebp(const unsigned char* bytes, size_t size, const PictureLimits& limits,
               DecodeTarget& target) {
    // The size first, from the extended header or the bitstream's own, before the demuxer
    // checks the file's layout.
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes, size, &features) != VP8_STATUS_OK) return PictureDamaged;
    if (tooManyPixels(features.width, features.height, limits)) return PictureTooManyPixels;
    const WebPData data = {bytes, size};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux) return PictureDamaged;
    const long long canvasW = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    const long long canvasH = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    if (tooManyPixels(canvasW, canvasH, limits)) {
        WebPDemuxDelete(demux);
        return PictureTooManyPixels;
    }
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        target.orientation = exifOrientation(chunk.chunk.bytes, chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    const bool animated = (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux, 1, &frame)) {
        WebPDemuxDelete(demux);
        return PictureDamaged;
    }
    int result = PictureDamaged;
    WebPDecoderConfig config;
    const long long w = frame.width, h = frame.height;
    if (w > 0 && h > 0 && !tooManyPixels(w, h, limits) && WebPInitDecoderConfig(&config) &&
        WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &config.input) ==
            VP8_STATUS_OK) {
        int outW = 0, outH = 0;
        pictureTargetSize(w, h, limits, &outW, &outH);
        // Large pictures are scaled by the decoder's own area-averaging rescaler; small ones
        // (where the target may round above a side) come whole and go through ours.
        const bool decoderScales = w * h > (1 << 20);
        const double canvasArea = animated ? static_cast<double>(canvasW) * canvasH : 0;
        if (!fitsWorkingMemory(
                webpWorkingBytes(config.input, w, h, canvasArea, decoderScales, outW, outH),
                decoderScales ? outW : w, decoderScales ? outH : h, limits)) {
            WebPDemuxReleaseIterator(&frame);
            WebPDemuxDelete(demux);
            return PictureTooMuchMemory;
        }
        int decodedW = static_cast<int>(w), decodedH = static_cast<int>(h);
        if (decoderScales) {
            config.options.use_scaling = 1;
            config.options.scaled_width = decodedW = outW;
            config.options.scaled_height = decodedH = outH;
        }
        config.output.colorspace = MODE_RGBA;
        if (WebPDecode(frame.fragment.bytes, frame.fragment.size, &config) == VP8_STATUS_OK &&
            target.scaler.start(decodedW, decodedH, outW, outH)) {
            const WebPRGBABuffer& rgba = config.output.u.RGBA;
            for (int y = 0; y < decodedH; ++y)
                target.scaler.addRow(y, rgba.rgba + static_cast<size_t>(y) * rgba.stride);
            result = PictureDecoded;
        }
        WebPFreeDecBuffer(&config.output);
    } else if (w > 0 && h > 0 && tooManyPixels(w, h, limits)) {
        result = PictureTooManyPixels;
    }
    WebPDemuxReleaseIterator(&frame);
    WebPDemuxDelete(demux);
    return result;
}

int decodeGif(const unsigned char* bytes, size_t size, const PictureLimits& limits,
              DecodeTarget& target) {
    GifInput in = {bytes, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, gifRead, &error);
    if (!gif) return PictureDamaged;
    const int result = gifFirstFrame(gif, limits, target);
    DGifCloseFile(gif, &error);
    return result;
}

namespace {

// What a BMP file's headers say about its pixels.
struct BmpHeader {
    uint32_t dataStart = 0;
    uint32_t headerSize = 0;
    long long width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = 0, colours = 0;
    bool fields = false; // the pixels are bit fields (16 or 32 bits)
};

// The file header and the picture header of either form: PictureDecoded, or why not.
int readBmpHeader(const unsigned char* bytes, size_t size, const PictureLimits& limits,
                  BmpHeader& b) {
    if (size < 26 || bytes[0] != 'B' || bytes[1] != 'M') return PictureDamaged;
    b.dataStart = le32(bytes + 10);
    b.headerSize = le32(bytes + 14);
    if (b.headerSize != 12 && (b.headerSize < 40 || b.headerSize > 1024)) return PictureDamaged;
    if (14 + static_cast<size_t>(b.headerSize) > size) return PictureDamaged;
    const unsigned char* h = bytes + 14;
    if (b.headerSize == 12) {
        b.width = le16(h + 4);
        b.height = le16(h + 6);
        b.bits = le16(h + 10);
    } else {
        b.width = static_cast<int32_t>(le32(h + 4));
        b.height = static_cast<int32_t>(le32(h + 8));
        b.bits = le16(h + 14);
        b.compression = le32(h + 16);
        b.colours = le32(h + 32);
    }
    b.topDown = b.height < 0;
    if (b.topDown) b.height = -b.height;
    if (b.width <= 0 || b.height <= 0) return PictureDamaged;
    if (tooManyPixels(b.width, b.height, limits)) return PictureTooManyPixels;
    b.fields = b.compression == 3 || b.compression == 6;
    if (b.compression != 0 && !b.fields) return PictureDamaged;
    const int bits = b.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return PictureDamaged;
    if (b.fields && bits != 16 && bits != 32) return PictureDamaged;
    // The pixels are the file's own bytes: one row of RGBA is all the reader adds, though a
    // file of one very long row makes that row (and the scaler's tables) large.
    if (!fitsWorkingMemory(b.width * 4.0, b.width, b.height, limits)) return PictureTooMuchMemory;
    return PictureDecoded;
}

// The channels of a bit-field pixel.
struct BmpFields {
    BitField red, green, blue, alpha;
};

// Bit fields sit in the newer headers, or right after the classic one; 16-bit pixels without
// them are 5-5-5. False when the file ends before them.
bool readBmpFields(const unsigned char* bytes, size_t size, const BmpHeader& b, BmpFields& f) {
    if (b.fields) {
        const size_t at = b.headerSize >= 52 ? 14 + 40 : 14 + b.headerSize;
        if (at + 12 > size) return false;
        f.red = BitField(le32(bytes + at));
        f.green = BitField(le32(bytes + at + 4));
        f.blue = BitField(le32(bytes + at + 8));
        if (b.headerSize >= 56 || b.compression == 6) {
            if (at + 16 > size) return false;
            f.alpha = BitField(le32(bytes + at + 12));
        }
    } else if (b.bits == 16) {
        f.red = BitField(0x7C00);
        f.green = BitField(0x03E0);
        f.blue = BitField(0x001F);
    }
    return true;
}

// The palette as 256 RGBA entries: 4 bytes an entry in the file (3 in the oldest header),
// fewer entries than the depth allows when the header says so; indices past it are black.
// Empty for pixels of more than 8 bits.
std::vector<unsigned char> readBmpPalette(const unsigned char* bytes, size_t size,
                                          const BmpHeader& b) {
    std::vector<unsigned char> palette;
    if (b.bits > 8) return palette;
    const size_t entryBytes = b.headerSize == 12 ? 3 : 4;
    size_t entries = b.colours && b.colours < (1u << b.bits) ? b.colours : (1u << b.bits);
    const size_t at = 14 + b.headerSize;
    const size_t room =
        b.dataStart > at ? (std::min<size_t>(b.dataStart, size) - at) / entryBytes : 0;
    entries = std::min(entries, room);
    palette.assign(256 * 4, 0);
    for (size_t i = 0; i < entries; ++i) {
        const unsigned char* e = bytes + at + i * entryBytes;
        palette[i * 4] = e[2];
        palette[i * 4 + 1] = e[1];
        palette[i * 4 + 2] = e[0];
        palette[i * 4 + 3] = 255;
    }
    for (size_t i = entries; i < 256; ++i)
        palette[i * 4 + 3] = 255;
    return palette;
}

// One row of the file's pixels as RGBA.
void readBmpRow(const unsigned char* src, const BmpHeader& b, const BmpFields& f,
                const std::vector<unsigned char>& palette, bool plainAlpha, unsigned char* row) {
    const int bits = b.bits;
    for (long long x = 0; x < b.width; ++x) {
        unsigned char* p = row + static_cast<size_t>(x) * 4;
        if (bits <= 8) {
            const size_t bit = static_cast<size_t>(x) * bits;
            const int index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            std::memcpy(p, &palette[static_cast<size_t>(index) * 4], 4);
        } else if (bits == 24 || (bits == 32 && !b.fields)) {
            const unsigned char* s = src + static_cast<size_t>(x) * (bits / 8);
            p[0] = s[2];
            p[1] = s[1];
            p[2] = s[0];
            p[3] = bits == 32 && plainAlpha ? s[3] : 255;
        } else {
            const uint32_t v = bits == 16 ? le16(src + x * 2) : le32(src + x * 4);
            p[0] = static_cast<unsigned char>(f.red.channel(v, 0));
            p[1] = static_cast<unsigned char>(f.green.channel(v, 0));
            p[2] = static_cast<unsigned char>(f.blue.channel(v, 0));
            p[3] = static_cast<unsigned char>(f.alpha.channel(v, 255));
        }
    }
}

} // namespace

int decodeBmpPicture(const unsigned char* bytes, size_t size, const PictureLimits& limits,
                     DecodeTarget& target) {
    BmpHeader b;
    const int header = readBmpHeader(bytes, size, limits, b);
    if (header != PictureDecoded) return header;
    BmpFields fields;
    if (!readBmpFields(bytes, size, b, fields)) return PictureDamaged;
    const std::vector<unsigned char> palette = readBmpPalette(bytes, size, b);

    const size_t rowBytes = ((static_cast<size_t>(b.width) * b.bits + 31) / 32) * 4;
    if (b.dataStart > size || (size - b.dataStart) / rowBytes < static_cast<size_t>(b.height))
        return PictureDamaged;
    const unsigned char* pixels = bytes + b.dataStart;

    // An uncompressed 32-bit file's fourth byte is usually unused and 0: only when some pixel
    // sets it is it taken as alpha.
    bool plainAlpha = false;
    if (b.bits == 32 && !b.fields) {
        for (size_t i = 3; i < rowBytes * static_cast<size_t>(b.height) && !plainAlpha; i += 4)
            plainAlpha = pixels[i] != 0;
    }

    int outW = 0, outH = 0;
    pictureTargetSize(b.width, b.height, limits, &outW, &outH);
    if (!target.scaler.start(static_cast<int>(b.width), static_cast<int>(b.height), outW, outH))
        return PictureDamaged;
    std::vector<unsigned char> row(static_cast<size_t>(b.width) * 4);
    for (long long r = 0; r < b.height; ++r) {
        if (cancelled(limits)) return PictureCancelled;
        readBmpRow(pixels + static_cast<size_t>(r) * rowBytes, b, fields, palette, plainAlpha,
                   row.data());
        const long long y = b.topDown ? r : b.height - 1 - r;
        target.scaler.addRow(static_cast<int>(y), row.data());
    }
    return PictureDecoded;
}
