// Sound files made on the spot for the sound tests and the soak benchmark: a sine tone and
// a tiny looping XM module.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

// A mono 16-bit sine tone.
inline bool writeTone(const std::string& path, double seconds, double hz = 440, int rate = 44100,
                      double amplitude = 0.5) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<short> pcm(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate));
    const bool ok = sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
                    static_cast<sf_count_t>(pcm.size());
    sf_close(f);
    return ok;
}

// A one-pattern, one-instrument XM whose note holds a looped square wave for ever: whenever the
// module plays, every part of its output is loud.
inline bool writeLoopingXm(const std::string& path) {
    std::vector<uint8_t> b;
    auto put = [&](const void* p, size_t n) {
        const uint8_t* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    };
    auto u8 = [&](int v) { b.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](int v) { u8(v & 0xff), u8((v >> 8) & 0xff); };
    auto u32 = [&](uint32_t v) {
        u16(static_cast<int>(v & 0xffff)), u16(static_cast<int>(v >> 16));
    };
    auto text = [&](const char* s, size_t n) {
        std::string t(s);
        t.resize(n, '\0');
        put(t.data(), n);
    };

    text("Extended Module: ", 17);
    text("loop test", 20);
    u8(0x1a);
    text("test", 20);
    u16(0x0104);
    u32(276); // header size, counted from this field
    u16(1);   // song length
    u16(0);   // restart position
    u16(2);   // channels
    u16(1);   // patterns
    u16(1);   // instruments
    u16(1);   // linear frequencies
    u16(6);   // tempo
    u16(125); // BPM
    for (int i = 0; i < 256; ++i)
        u8(0);

    // Pattern 0: 16 rows; row 0, channel 0 plays C-4 with instrument 1, the rest is empty.
    std::vector<uint8_t> cells;
    for (int row = 0; row < 16; ++row)
        for (int ch = 0; ch < 2; ++ch) {
            if (row == 0 && ch == 0) {
                cells.push_back(0x80 | 0x01 | 0x02);
                cells.push_back(49);
                cells.push_back(1);
            } else {
                cells.push_back(0x80);
            }
        }
    u32(9);
    u8(0);
    u16(16);
    u16(static_cast<int>(cells.size()));
    put(cells.data(), cells.size());

    // Instrument 1 with one sample; sample headers follow at instrument start + 263.
    const size_t instrumentStart = b.size();
    u32(263);
    text("square", 22);
    u8(0);
    u16(1);
    u32(40);
    b.resize(instrumentStart + 263, 0);

    // Sample: 8-bit square wave of period 32, looped forward over its whole length.
    const int length = 256;
    u32(length);
    u32(0);
    u32(length);
    u8(64);  // volume
    u8(0);   // finetune
    u8(1);   // forward loop, 8-bit
    u8(128); // panning
    u8(0);   // relative note
    u8(0);   // reserved
    text("square", 22);
    int8_t previous = 0;
    for (int i = 0; i < length; ++i) {
        const int8_t value = (i % 32) < 16 ? 96 : -96;
        u8(static_cast<uint8_t>(static_cast<int8_t>(value - previous)));
        previous = value;
    }

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

} // namespace soundtest
