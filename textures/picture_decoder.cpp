// Choosing the format, scaling and turning upright, and reading the file safely.
#include "textures/picture_decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "text/app_log.h"
#include "textures/picture_formats.h"
#include "textures/picture_orientation.h"

namespace {

// Finds the largest power of two not above v, then doubles it when v lies nearer the next one by
// ratio.
int nearestPowerOfTwo(int v, int most) {
    int p = 1;
    // For 384, p stops at 256; 384/256 = 1.5 exceeds 512/384 = 1.33, so p then doubles to 512.
    while (p * 2 <= v)
        p *= 2;
    // Nearer on a ratio scale: 384 goes to 512, 360 to 256.
    if (p<v&& static_cast<double>(v) / p> static_cast<double>(2 * p) / v) p *= 2;
    // Rounding up can pass the limit, so the cap is applied last.
    return std::min(p, most);
}

// Device and inode identify the file; size and both times reveal one rewritten in place.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

void pictureTargetSize(long long w, long long h, const PictureLimits& limits, int* outW,
                       int* outH) {
    // At least 1, because std::clamp below needs its upper bound not to be under its lower one.
    const int side = std::max(1, limits.maxSide);
    if (w <= 0 || h <= 0) {
        *outW = *outH = 0;
        return;
    }
    // Capped at 1, so small pictures are not enlarged here: 4000 x 3000 with side 512 gives 0.128,
    // hence 512 x 384.
    const double scale = std::min(1.0, static_cast<double>(side) / std::max(w, h));
    // A very thin picture could round to nothing: a side of 2 at 0.128 is 0.256, which the clamp
    // lifts to 1.
    int tw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, side);
    int th = std::clamp(static_cast<int>(std::lround(h * scale)), 1, side);
    // Each side is rounded by itself, so proportions may change: 512 x 384 becomes 512 x 512.
    if (limits.powerOfTwo) {
        tw = nearestPowerOfTwo(tw, side);
        th = nearestPowerOfTwo(th, side);
    }
    *outW = tw;
    *outH = th;
}

int decodePicture(const unsigned char* bytes, size_t size, const PictureLimits& limits,
                  DecodedPicture& out) {
    // Decoders fill this local target, so a failure halfway leaves `out` untouched.
    DecodeTarget target;
    int result = PictureUnknownFormat;
    switch (pictureFormatOf(bytes, size)) {
    case PictureFormat::Jpeg:
        result = decodeJpeg(bytes, size, limits, target);
        break;
    case PictureFormat::Png:
        result = decodePng(bytes, size, limits, target);
        break;
    case PictureFormat::Webp:
        result = decodeWebp(bytes, size, limits, target);
        break;
    case PictureFormat::Gif:
        result = decodeGif(bytes, size, limits, target);
        break;
    case PictureFormat::Bmp:
        result = decodeBmpPicture(bytes, size, limits, target);
        break;
    case PictureFormat::Unknown:
        break;
    }
    if (result != PictureDecoded) return result;
    std::vector<unsigned char> topFirst;
    target.scaler.finish(topFirst);
    // Turning works on the scaled pixels and sets the final width and height itself.
    orientPicture(topFirst, target.scaler.width(), target.scaler.height(), target.orientation,
                  out.rgba, &out.width, &out.height);
    // A reused `out` must not keep an earlier path; loadPictureFile sets its own afterwards.
    out.source.clear();
    return PictureDecoded;
}

PictureFileRead::~PictureFileRead() {
    if (fd >= 0) ::close(fd);
}

int PictureFileRead::open(const std::string& name, long long maxBytes) {
    path = name;
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return PictureUnreadable;
    // Asking the descriptor, not the path, describes the file really opened; this snapshot is the
    // baseline for read() and unchanged().
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return PictureUnreadable;
    // Checked before read(), which sizes its buffer from st_size.
    if (opened.st_size > maxBytes) return PictureFileTooLarge;
    return 0;
}

int PictureFileRead::read(std::vector<unsigned char>& bytes) {
    if (fd < 0) return PictureUnreadable;
    // One byte more than the size found at opening shows a file that grew meanwhile.
    const size_t expected = static_cast<size_t>(opened.st_size);
    bytes.resize(expected + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return PictureUnreadable;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got != expected) return PictureChanged;
    bytes.resize(expected);
    return 0;
}

// Meant to follow read(): the descriptor shows writes to the open file, the path shows a swap.
int PictureFileRead::unchanged() const {
    struct stat now {};
    if (fd < 0 || fstat(fd, &now) != 0 || !sameFile(opened, now)) return PictureChanged;
    // Removed, or replaced by another file under the same name.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !sameFile(opened, named)) return PictureChanged;
    return 0;
}

int loadPictureFile(const std::string& path, const PictureLimits& limits, DecodedPicture& out) {
    PictureFileRead file;
    std::vector<unsigned char> bytes;
    int result = file.open(path, limits.maxFileBytes);
    if (result == 0) result = file.read(bytes);
    // Runs before decoding, so bytes from a file seen to change are not decoded.
    if (result == 0) result = file.unchanged();
    if (result != 0) return result;
    result = decodePicture(bytes.data(), bytes.size(), limits, out);
    if (result == PictureDecoded) out.source = path;
    return result;
}

std::string pictureSkipLine(int result, const std::string& path) {
    const char* why = nullptr;
    switch (result) {
    case PictureUnreadable:
        why = "cannot be read";
        break;
    case PictureTooManyPixels:
        why = "over 50 megapixels";
        break;
    case PictureFileTooLarge:
        why = "file over 50 MB";
        break;
    case PictureDamaged:
        why = "damaged or cut short";
        break;
    case PictureUnknownFormat:
        why = "not a picture";
        break;
    case PictureChanged:
        why = "changed while read";
        break;
    case PictureTooMuchMemory:
        why = "needs too much memory";
        break;
    // Any code without a case ends here too, so a new failure stays unlogged until it gets one.
    default:
        return "";
    }
    return std::string("Picture skipped (") + why + "): " + logSafe(path);
}
