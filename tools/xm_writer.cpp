// XM layout details worth knowing: the header size at offset 60 counts from itself (276); a
// pattern header is 9 bytes including its own length; an empty packed cell is the byte 0x80;
// the instrument header size (263) includes its own field and the sample headers follow at
// instrument start + that size; a sample header is 40 bytes; sample data is delta-encoded and
// lengths and loop points are in bytes.
#include "xm_writer.h"

#include <algorithm>
#include <cstdio>

namespace {

class Bytes {
  public:
    std::vector<uint8_t> data;
    void u8(uint32_t v) { data.push_back(static_cast<uint8_t>(v & 0xff)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i)
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }
    size_t size() const { return data.size(); }
};

constexpr uint32_t HeaderSize = 276;
constexpr uint32_t PatternHeaderSize = 9;
constexpr uint32_t InstrumentHeaderSize = 263;
constexpr uint32_t SampleHeaderSize = 40;

void writePattern(Bytes& out, const XmPattern& pattern) {
    Bytes packed;
    for (const XmCell& c : pattern.cells) {
        uint8_t mask = 0x80;
        if (c.note) mask |= 0x01;
        if (c.instrument) mask |= 0x02;
        if (c.volume) mask |= 0x04;
        if (c.effect) mask |= 0x08;
        if (c.parameter) mask |= 0x10;
        packed.u8(mask);
        if (c.note) packed.u8(c.note);
        if (c.instrument) packed.u8(c.instrument);
        if (c.volume) packed.u8(c.volume);
        if (c.effect) packed.u8(c.effect);
        if (c.parameter) packed.u8(c.parameter);
    }
    out.u32(PatternHeaderSize);
    out.u8(0); // packing type
    out.u16(static_cast<uint32_t>(pattern.rows));
    out.u16(static_cast<uint32_t>(packed.size()));
    out.data.insert(out.data.end(), packed.data.begin(), packed.data.end());
}

void writeInstrument(Bytes& out, const XmInstrument& ins) {
    const size_t start = out.size();
    out.u32(InstrumentHeaderSize);
    out.text(ins.name, 22);
    out.u8(0);  // type
    out.u16(1); // one sample
    out.u32(SampleHeaderSize);
    out.zeros(96); // every note plays sample 0
    const auto& points = ins.volumeEnvelope.points;
    for (size_t i = 0; i < 12; ++i) {
        out.u16(i < points.size() ? points[i].first : 0);
        out.u16(i < points.size() ? points[i].second : 0);
    }
    out.zeros(48); // no panning envelope
    out.u8(static_cast<uint32_t>(std::min<size_t>(points.size(), 12)));
    out.u8(0);
    const int sustain = ins.volumeEnvelope.sustainPoint;
    out.u8(sustain >= 0 ? static_cast<uint32_t>(sustain) : 0);
    out.u8(0);    // volume loop start
    out.u8(0);    // volume loop end
    out.zeros(3); // panning sustain and loop
    uint8_t volumeType = 0;
    if (!points.empty()) volumeType |= 1;
    if (!points.empty() && sustain >= 0) volumeType |= 2;
    out.u8(volumeType);
    out.u8(0); // panning type
    out.u8(ins.vibratoType);
    out.u8(ins.vibratoSweep);
    out.u8(ins.vibratoDepth);
    out.u8(ins.vibratoRate);
    out.u16(ins.fadeout);
    out.zeros(InstrumentHeaderSize - (out.size() - start)); // reserved up to the stated size

    const XmSample& s = ins.sample;
    out.u32(static_cast<uint32_t>(s.data.size() * 2));
    out.u32(s.loop ? s.loopStart * 2 : 0);
    out.u32(s.loop ? s.loopLength * 2 : 0);
    out.u8(s.volume);
    out.u8(static_cast<uint8_t>(s.finetune));
    out.u8((s.loop ? 0x01 : 0x00) | 0x10); // forward loop, 16-bit data
    out.u8(s.panning);
    out.u8(static_cast<uint8_t>(s.relativeNote));
    out.u8(0);
    out.text(s.name, 22);

    int16_t previous = 0;
    for (int16_t v : s.data) {
        out.u16(static_cast<uint16_t>(static_cast<int16_t>(v - previous)));
        previous = v;
    }
}

} // namespace

std::vector<uint8_t> encodeXm(const XmModule& module) {
    Bytes out;
    out.text("Extended Module: ", 17);
    out.text(module.name, 20);
    out.u8(0x1a);
    out.text("vellumora datagen", 20);
    out.u16(0x0104);
    out.u32(HeaderSize);
    out.u16(static_cast<uint32_t>(module.order.size()));
    out.u16(static_cast<uint32_t>(module.restart));
    out.u16(static_cast<uint32_t>(module.channels));
    out.u16(static_cast<uint32_t>(module.patterns.size()));
    out.u16(static_cast<uint32_t>(module.instruments.size()));
    out.u16(1); // linear frequency table
    out.u16(static_cast<uint32_t>(module.speed));
    out.u16(static_cast<uint32_t>(module.bpm));
    for (size_t i = 0; i < 256; ++i)
        out.u8(i < module.order.size() ? module.order[i] : 0);
    for (const XmPattern& p : module.patterns)
        writePattern(out, p);
    for (const XmInstrument& ins : module.instruments)
        writeInstrument(out, ins);
    return out.data;
}

int writeXm(const std::string& path, const XmModule& module) {
    const std::vector<uint8_t> bytes = encodeXm(module);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int closed = std::fclose(f);
    return (written == bytes.size() && closed == 0) ? 0 : 1;
}
