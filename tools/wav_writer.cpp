// A canonical 44-byte RIFF header followed by little-endian 16-bit samples.
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Builds the whole WAV image in memory, then writes it in one call. Shifting out the lowest byte
// first gives little-endian fields on any host, and the size fields are computed from the sample
// count before any sample is converted.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

int writeWav(const std::string& path, const std::vector<float>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // This size excludes the tag and the size field themselves: 44 - 8 = 36 header bytes plus the
    // data.
    put(out, 36 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put(out, 16, 4);          // format chunk size
    put(out, 1, 2);           // PCM
    put(out, 1, 2);           // mono
    put(out, WavRate, 4);     // frames per second
    put(out, WavRate * 2, 4); // bytes per second
    put(out, 2, 2);           // block align
    put(out, 16, 2);          // bits per sample
    putTag(out, "data");
    put(out, dataBytes, 4);
    for (float s : samples) {
        // Clamping before scaling keeps the result within -32767..32767, so the int16_t cast
        // cannot wrap.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff, 2);
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const size_t written = std::fwrite(out.data(), 1, out.size(), f);
    // Buffered data may reach the disk only on closing, so a failure here counts as a failed
    // write.
    const int closed = std::fclose(f);
    return (written == out.size() && closed == 0) ? 0 : 1;
}
