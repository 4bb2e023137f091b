// A small writer of Extended Module (XM) files: header, packed patterns, instruments with one
// 16-bit sample each.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct XmSample {
    std::string name;
    std::vector<int16_t> data;
    bool loop = false;
    uint32_t loopStart = 0;  // in samples
    uint32_t loopLength = 0; // in samples
    uint8_t volume = 64;     // 0..64
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points; // (tick, value 0..64), at most 12
    int sustainPoint = -1;                             // -1: none
};

struct XmInstrument {
    std::string name;
    XmSample sample;
    XmEnvelope volumeEnvelope; // empty: off, and a key-off cuts the note
    uint16_t fadeout = 0;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

// One cell of a pattern. note: 0 none, 1..96 (1 = C-0), 97 key off; instrument 0 none.
struct XmCell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

constexpr uint8_t XmKeyOff = 97;

struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells; // rows x channels, row-major
};

struct XmModule {
    std::string name;
    int channels = 8;
    int speed = 6; // ticks per row
    int bpm = 125;
    int restart = 0;
    std::vector<uint8_t> order;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Serialises the module to bytes (linear frequency table, version 1.04 layout).
std::vector<uint8_t> encodeXm(const XmModule& module);

// Returns 0 on success, 1 when the file cannot be written.
int writeXm(const std::string& path, const XmModule& module);
