// Hand-built BMP files for the reader tests: any size, bit depth, compression, header
// size, pixel offset and truncation, written to a scratch folder when a path is needed.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Bgr {
    uint8_t b, g, r;
};

struct BmpShape {
    int width = 1;
    int height = 1;
    int bitCount = 24;
    int compression = 0;
    int infoSize = 40;     // 40 for the classic header, 124 for the newest one
    int gap = 0;           // extra bytes between the headers and the pixels
    bool padRows = true;   // rows padded to a multiple of 4 bytes as the format demands
    long truncateTo = -1;  // keep only this many bytes of the file
    long offsetField = -1; // value written to bytes 10..13; -1: where the pixels really start
};

// pixels[y * width + x], file row order (y = 0 is the first row in the file).
inline std::vector<uint8_t> makeBmp(const BmpShape& s, const std::vector<Bgr>& pixels) {
    const int rowBytes = 3 * s.width;
    const int padding = s.padRows ? (4 - rowBytes % 4) % 4 : 0;
    // A header shorter than the classic one still gets room for every field written below.
    const uint32_t dataStart = std::max<uint32_t>(14 + s.infoSize + s.gap, 54);
    std::vector<uint8_t> f(dataStart, 0);
    auto put = [&f](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(10, s.offsetField >= 0 ? static_cast<uint32_t>(s.offsetField) : dataStart, 4);
    put(14, s.infoSize, 4);
    put(18, static_cast<uint32_t>(s.width), 4);
    put(22, static_cast<uint32_t>(s.height), 4);
    put(26, 1, 2);
    put(28, s.bitCount, 2);
    put(30, s.compression, 4);
    const size_t limit = s.truncateTo >= 0 ? static_cast<size_t>(s.truncateTo) : SIZE_MAX;
    for (int y = 0; y < s.height && f.size() < limit; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const size_t i = static_cast<size_t>(y) * s.width + x;
            const Bgr p = i < pixels.size() ? pixels[i] : Bgr{0, 0, 0};
            f.push_back(p.b);
            f.push_back(p.g);
            f.push_back(p.r);
        }
        for (int i = 0; i < padding; ++i)
            f.push_back(0xAB);
    }
    put(2, static_cast<uint32_t>(f.size()), 4);
    if (f.size() > limit) f.resize(limit);
    return f;
}

// A scratch folder removed with its files when the object goes.
class ScratchFolder {
  public:
    ScratchFolder() {
        char tmpl[] = "/tmp/vellumora-bmp-XXXXXX";
        const char* made = mkdtemp(tmpl);
        path_ = made ? made : "/tmp";
    }
    ~ScratchFolder() {
        for (const std::string& f : files_)
            std::remove(f.c_str());
        rmdir(path_.c_str());
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string full = path_ + "/" + name;
        if (std::FILE* f = std::fopen(full.c_str(), "wb")) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        files_.push_back(full);
        return full;
    }
    std::string missing() const { return path_ + "/no-such-file.bmp"; }

  private:
    std::string path_;
    std::vector<std::string> files_;
};
