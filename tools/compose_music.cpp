// Instruments are synthesised here (band-limited loops for the tuned ones, one-shots for the
// drums) and the score is written from small tables: chords per bar, melodies per eighth note.
#include "compose_music.h"

#include "noise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double TwoPi = 6.283185307179586;
// Tuned loops hold a period of 128 samples; with a relative note of +24 an XM C-4 then plays
// them at 33,452 Hz, which is 261.3 Hz, so note names keep their usual pitch.
constexpr int Period = 128;
constexpr int8_t Tuning = 24;
constexpr double DrumRate = 33452.0;

// Must equal the number of entries in Channel, because it is the row stride of the pattern cells.
// The three voices of each pad set must stay consecutive: buildPattern reaches them as set + v.
constexpr int Channels = 14;
enum Channel {
    Kick,
    Snare,
    Hat,
    Bass,
    PadA0, // two sets of three pad voices, alternating by bar so chords cross-fade
    PadA1,
    PadA2,
    PadB0,
    PadB1,
    PadB2,
    Arp,
    Lead,
    Echo, // the lead again, three rows later, quieter and panned to the other side
    Spare
};

// Numbers start at 1 because 0 in a pattern cell means no instrument; instruments() stores each
// one at its number minus one.
enum Instrument { BassIns = 1, PadIns, LeadIns, KickIns, SnareIns, HatIns, BellIns };

// Scales the wave so that its loudest sample lands on peak, whatever the voices summed to: a peak
// of 0.9 gives 29490. The wave needs at least one nonzero sample, since the largest is the
// divisor, and peak must not exceed 1 or the 16-bit range overflows.
std::vector<int16_t> toPcm(const std::vector<double>& wave, double peak) {
    double maxAbs = 0.0;
    for (double v : wave)
        maxAbs = std::max(maxAbs, std::fabs(v));
    std::vector<int16_t> out(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(wave[i] / maxAbs * peak * 32767.0));
    return out;
}

// A loop of `cycles` periods made of detuned voices: voice v runs cycles + offsets[v] times
// through the loop, so every voice closes seamlessly. amplitude(k) weights harmonic k.
std::vector<int16_t> additiveLoop(int cycles, const std::vector<int>& offsets, int harmonics,
                                  double (*amplitude)(int), uint32_t seed) {
    const size_t length = static_cast<size_t>(Period) * cycles;
    std::vector<double> wave(length, 0.0);
    Rng rng(seed);
    for (int offset : offsets) {
        // A whole number of turns brings each sine back to its starting phase at the loop end. The
        // detuning step is one turn in cycles, so longer loops allow finer detuning: 257 turns
        // against 256 is about 7 cents.
        const double turns = cycles + offset;
        for (int k = 1; k <= harmonics; ++k) {
            const double a = amplitude(k);
            // Random starting phases keep the harmonics from all peaking together. One value is
            // drawn per voice and harmonic, so changing either count shifts the later phases,
            // while a fixed seed repeats the same wave.
            const double phase = rng.uniform() * TwoPi;
            for (size_t i = 0; i < length; ++i)
                wave[i] +=
                    a * std::sin(TwoPi * turns * k * static_cast<double>(i) / length + phase);
        }
    }
    return toPcm(wave, 0.9);
}

double bassHarmonic(int k) {
    return (k == 1 ? 1.4 : 1.0) / k * std::exp(-k / 7.0);
}
double padHarmonic(int k) {
    return 1.0 / k * std::exp(-k / 9.0);
}
// Even harmonics are cut to a quarter, which gives a hollow tone: k = 2 weighs about 0.09, less
// than the 0.21 of k = 3.
double leadHarmonic(int k) {
    return (k % 2 ? 1.0 : 0.25) / std::pow(k, 1.4);
}

XmSample loopSample(const char* name, std::vector<int16_t> data, uint8_t volume) {
    XmSample s;
    s.name = name;
    s.loop = true;
    s.loopStart = 0;
    // The loop spans the whole sample, and its length must be read before data is moved away on
    // the next line.
    s.loopLength = static_cast<uint32_t>(data.size());
    s.data = std::move(data);
    s.volume = volume;
    s.relativeNote = Tuning;
    return s;
}

// Uses the same tuning as the loops, so a C4 plays the wave at DrumRate, the rate it was computed
// for. That is why buildPattern triggers the drums with C4.
XmSample oneShot(const char* name, const std::vector<double>& wave, uint8_t volume) {
    XmSample s;
    s.name = name;
    s.data = toPcm(wave, 0.95);
    s.volume = volume;
    s.relativeNote = Tuning;
    return s;
}

std::vector<double> kickWave() {
    std::vector<double> w(static_cast<size_t>(DrumRate * 0.4));
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = i / DrumRate;
        // The pitch changes over time, so the phase is summed step by step; multiplying the
        // current frequency by t would bend the sweep. It starts near 155 Hz, is about 85 Hz after
        // 35 ms and settles at 45 Hz.
        phase += (45.0 + 110.0 * std::exp(-t / 0.035)) / DrumRate;
        // tanh rounds the peaks for a fuller sound, and the 1 ms ramp at the start avoids a click.
        w[i] = std::tanh(1.5 * std::sin(TwoPi * phase)) * std::exp(-t / 0.14) *
               std::min(1.0, t / 0.001);
    }
    return w;
}

std::vector<double> snareWave() {
    std::vector<double> w(static_cast<size_t>(DrumRate * 0.3));
    Rng rng(601u);
    double lowState = 0.0, phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = i / DrumRate;
        const double white = rng.range(-1.0f, 1.0f);
        // A one-pole low-pass follows the noise; taking away 60% of it below thins the low end
        // without removing it. The 185 Hz tone dies sooner than the noise, leaving a rattling
        // tail.
        lowState += 0.35 * (white - lowState);
        const double noise = (white - lowState * 0.6) * std::exp(-t / 0.07);
        phase += 185.0 / DrumRate;
        const double tone = std::sin(TwoPi * phase) * std::exp(-t / 0.04);
        w[i] = (noise * 0.7 + tone * 0.6) * std::min(1.0, t / 0.0008);
    }
    return w;
}

std::vector<double> hatWave() {
    std::vector<double> w(static_cast<size_t>(DrumRate * 0.09));
    Rng rng(701u);
    double previous = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = i / DrumRate;
        const double white = rng.range(-1.0f, 1.0f);
        w[i] = (white - previous) * std::exp(-t / 0.022); // a first difference: only the hiss
        previous = white;
    }
    return w;
}

// A soft bell: two-operator FM with an inharmonic modulator whose brightness dies away first.
std::vector<double> bellWave() {
    std::vector<double> w(static_cast<size_t>(DrumRate * 1.4));
    // This is 261.3 Hz, the pitch of the tuned loops at C4, so bell notes agree with the other
    // instruments.
    const double f = 8363.0 * 4.0 / Period;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = i / DrumRate;
        const double index = 2.2 * std::exp(-t / 0.25);
        // The modulator runs at 3.5 times the carrier; the non-integer ratio places the partials
        // off the harmonic series, as in a struck bell.
        const double mod = std::sin(TwoPi * f * 3.5 * t) * index;
        w[i] = std::sin(TwoPi * f * t + mod) * std::exp(-t / 0.45) * std::min(1.0, t / 0.002);
    }
    return w;
}

std::vector<XmInstrument> instruments() {
    std::vector<XmInstrument> list(7);
    XmInstrument& bass = list[BassIns - 1];
    bass.name = "Round bass";
    bass.sample = loopSample("bass", additiveLoop(1, {0}, 30, bassHarmonic, 801u), 52);
    bass.volumeEnvelope = {{{0, 64}, {6, 52}, {40, 40}, {120, 36}}, 3};
    bass.fadeout = 2400;

    XmInstrument& pad = list[PadIns - 1];
    pad.name = "Warm pad";
    // Five voices make 254 to 258 turns in 32768 samples, so their slow beating repeats only about
    // once a second.
    pad.sample = loopSample("pad", additiveLoop(256, {-2, -1, 0, 1, 2}, 20, padHarmonic, 802u), 30);
    // Envelope points are pairs of tick and volume. At six ticks per row the pad takes four rows
    // to swell to 46, which overlaps the release of the previous chord.
    pad.volumeEnvelope = {{{0, 0}, {24, 46}, {60, 56}, {140, 52}}, 3};
    // XM subtracts the fadeout on each tick after a key-off, so this small value lets a released
    // chord linger under the next one.
    pad.fadeout = 500;

    XmInstrument& lead = list[LeadIns - 1];
    lead.name = "Soft lead";
    lead.sample = loopSample("lead", additiveLoop(64, {0, 1}, 14, leadHarmonic, 803u), 40);
    lead.volumeEnvelope = {{{0, 0}, {2, 64}, {14, 48}, {80, 42}}, 3};
    lead.fadeout = 1400;
    lead.vibratoType = 0;
    lead.vibratoSweep = 60;
    lead.vibratoDepth = 5;
    lead.vibratoRate = 12;

    list[KickIns - 1].name = "Kick";
    list[KickIns - 1].sample = oneShot("kick", kickWave(), 60);
    list[SnareIns - 1].name = "Snare";
    list[SnareIns - 1].sample = oneShot("snare", snareWave(), 36);
    list[HatIns - 1].name = "Hat";
    list[HatIns - 1].sample = oneShot("hat", hatWave(), 22);
    list[BellIns - 1].name = "Bell";
    list[BellIns - 1].sample = oneShot("bell", bellWave(), 24);
    return list;
}

// Note names like "A4", "C#5", "G#3" to XM note numbers (1 = C-0).
uint8_t noteNumber(const char* name) {
    // Semitones are counted from C because octave numbers change at C, not at A. Names must be a
    // capital A to G, an optional # and one octave digit; nothing is checked.
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int n = semitones[name[0] - 'A'];
    int i = 1;
    if (name[i] == '#') {
        ++n;
        ++i;
    }
    // "C4" gives 1 + 48 + 0 = 49 and "G#3" gives 1 + 36 + 8 = 45.
    return static_cast<uint8_t>(1 + (name[i] - '0') * 12 + n);
}

// The pads hold the first three tones; the arpeggio runs through all four, an octave higher.
struct Chord {
    const char* root;     // bass note, octave 2
    const char* tones[4]; // pad voices (three) and the top arpeggio note
};

const Chord ChordAm = {"A1", {"A3", "C4", "E4", "A4"}};
const Chord ChordF = {"F1", {"A3", "C4", "E4", "F4"}};
const Chord ChordC = {"C2", {"G3", "C4", "E4", "G4"}};
const Chord ChordG = {"G1", {"G3", "B3", "D4", "G4"}};
const Chord ChordDm = {"D2", {"F3", "A3", "C4", "D4"}};
const Chord ChordAm7 = {"A1", {"G3", "C4", "E4", "A4"}};
const Chord ChordFmaj = {"F1", {"F3", "A3", "E4", "C5"}};
const Chord ChordE = {"E2", {"G#3", "B3", "E4", "B4"}};

// Exactly four chords, one per bar, because buildPattern indexes them by bar.
const Chord* const VerseChords[4] = {&ChordAm, &ChordF, &ChordC, &ChordG};
const Chord* const BridgeChords[4] = {&ChordDm, &ChordAm7, &ChordFmaj, &ChordE};

// Melodies: one token per eighth note (two rows): a note name, "-" to hold, "." to release.
const char* const Melody1 =
    "E5 - - - D5 - C5 D5 E5 - - - A4 - - . G4 - C5 - E5 - G5 - F5 - E5 - D5 - - .";
// Like the other melodies this has 32 tokens, eight per bar, to fill the 64 rows; dropping one
// would shift everything after it.
const char* const Melody2 =
    "A5 - G5 - E5 - - D5 C5 - - - A4 - C5 - E5 - - D5 C5 - G4 - B4 - - - D5 - - .";
const char* const Melody3 =
    "F5 - - E5 D5 - A4 - C5 - - - E5 - - . A5 - G5 - F5 - E5 - G#5 - - - B4 - - .";
const char* const Melody4 =
    "D5 - F5 - A5 - - G5 E5 - - - C5 - - . C5 - D5 - E5 - F5 - E5 - - - - - . .";
const char* const MelodySparse =
    "E5 - - - - - - - C5 - - - - - - . D5 - - - G4 - - - B4 - - - - - - .";

// The snare sounds only when drums is set too, and fill needs both and affects only the last bar.
struct Section {
    const Chord* const* chords;
    const char* melody; // nullptr: none
    bool drums, snare, bass, arp, fill;
    int bassVolume; // 0..64
};

class Score {
  public:
    XmPattern pattern;
    Score() {
        pattern.rows = 64;
        pattern.cells.resize(64 * Channels);
    }
    XmCell& cell(int row, int channel) { return pattern.cells[row * Channels + channel]; }
    // A negative volume leaves the volume column alone, so the sample's own volume applies.
    // Otherwise 0 to 64 is stored as 0x10 to 0x50, the XM set-volume range. A second call on the
    // same cell replaces the note.
    void note(int row, int channel, uint8_t note, uint8_t instrument, int volume = -1) {
        XmCell& c = cell(row, channel);
        c.note = note;
        c.instrument = instrument;
        if (volume >= 0) c.volume = static_cast<uint8_t>(0x10 + std::min(volume, 64));
    }
    // Effect 8 sets the panning, with 0x00 left and 0x80 in the middle. It takes the cell's only
    // effect slot, but leaves note and volume as they are.
    void pan(int row, int channel, uint8_t position) {
        cell(row, channel).effect = 0x08;
        cell(row, channel).parameter = position;
    }
};

void writeMelody(Score& s, const char* melody, int channel, int delay, int volume,
                 uint8_t panning) {
    // strtok writes into the text it splits, so the constant melody is copied first.
    char buffer[256];
    std::strncpy(buffer, melody, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    int eighth = 0;
    for (char* token = std::strtok(buffer, " "); token;
         token = std::strtok(nullptr, " "), ++eighth) {
        // Token 5 with a delay of 3 lands on row 13. With that delay the last token, number 31,
        // would land on row 65, so the loop ends before it.
        const int row = eighth * 2 + delay;
        if (row >= 64) break;
        // An empty cell lets the note ring on; the token still counts as an eighth because the
        // loop header advances the counter.
        if (token[0] == '-') continue;
        if (token[0] == '.')
            s.note(row, channel, XmKeyOff, 0);
        else {
            s.note(row, channel, noteNumber(token), LeadIns, volume);
            s.pan(row, channel, panning);
        }
    }
}

XmPattern buildPattern(const Section& section) {
    Score s;
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& chord = *section.chords[bar];
        const int r = bar * 16;
        // Pads: this bar's set starts its chord, the other set releases into the fadeout.
        const int set = (bar % 2) ? PadB0 : PadA0;
        // Bar 3 ends on the B set and bar 0 starts on the A set, so the alternation also holds
        // across pattern joins.
        const int other = (bar % 2) ? PadA0 : PadB0;
        const uint8_t pans[3] = {0x48, 0x80, 0xb8};
        for (int v = 0; v < 3; ++v) {
            s.note(r, set + v, noteNumber(chord.tones[v]), PadIns);
            s.pan(r, set + v, pans[v]);
            // In bar 0 this releases the chord still held from the last bar of the pattern played
            // before.
            if (bar > 0 || s.cell(r, other + v).note == 0) s.note(r, other + v, XmKeyOff, 0);
        }
        if (section.bass) {
            const uint8_t root = noteNumber(chord.root);
            const int rows[5] = {0, 6, 8, 11, 14};
            // Root, root, octave, fifth, root: for A1, note 22, this gives 22, 22, 34, 29, 22.
            const uint8_t notes[5] = {root, root, static_cast<uint8_t>(root + 12),
                                      static_cast<uint8_t>(root + 7), root};
            // Every second note is 8 softer, so a volume of 50 gives 50, 42, 50, 42, 50. Keep
            // bassVolume at 8 or more when bass is on: note() takes a negative volume as not
            // given.
            for (int i = 0; i < 5; ++i)
                s.note(r + rows[i], Bass, notes[i], BassIns, section.bassVolume - (i % 2) * 8);
        }
        if (section.arp) {
            // Indexes into the chord tones: A minor gives A C E A C E A E, rising twice and then
            // stepping back.
            const int shape[8] = {0, 1, 2, 3, 1, 2, 3, 2};
            for (int e = 0; e < 8; ++e) {
                const uint8_t n = static_cast<uint8_t>(noteNumber(chord.tones[shape[e]]) + 12);
                s.note(r + e * 2, Arp, n, BellIns, e % 2 ? 30 : 40);
                s.pan(r + e * 2, Arp, e % 2 ? 0x60 : 0xa0);
            }
        }
        if (section.drums) {
            for (int k : {0, 8, 10})
                s.note(r + k, Kick, noteNumber("C4"), KickIns, k == 10 ? 44 : 64);
            // Closed on even rows, with the off-beats (2, 6, 10, 14) louder at 40 than the beats
            // at 24.
            for (int h = 0; h < 16; h += 2)
                s.note(r + h, Hat, noteNumber("C4"), HatIns, h % 4 ? 40 : 24);
            s.note(r + 15, Hat, noteNumber("C4"), HatIns, 16);
            if (section.snare) {
                s.note(r + 4, Snare, noteNumber("C4"), SnareIns, 60);
                s.note(r + 12, Snare, noteNumber("C4"), SnareIns, 60);
                // The fill follows the backbeat on row 12 and grows towards the next pattern: 32,
                // 44, 56 on rows 13, 14, 15.
                if (section.fill && bar == 3)
                    for (int f : {13, 14, 15})
                        s.note(r + f, Snare, noteNumber("C4"), SnareIns, 20 + (f - 12) * 12);
            }
        }
    }
    if (section.melody) {
        writeMelody(s, section.melody, Lead, 0, 48, 0x68);
        writeMelody(s, section.melody, Echo, 3, 18, 0xc0);
    }
    // The bass sample loops, so without this key-off the last bass note of the preceding pattern
    // would drone through a section that has no bass.
    if (!section.bass) s.note(0, Bass, XmKeyOff, 0);
    return s.pattern;
}

} // namespace

XmModule composeMusic() {
    XmModule m;
    m.name = "Vellumora: Toast";
    m.channels = Channels;
    // Six ticks of 2.5 / 112 s make a row of about 0.134 s, so four rows are one beat at 112 per
    // minute and a pattern lasts about 8.6 s.
    m.speed = 6;
    m.bpm = 112;
    m.restart = 0;
    m.instruments = instruments();

    const Section sections[] = {
        {VerseChords, nullptr, false, false, false, true, false, 0},      // 0 intro
        {VerseChords, nullptr, true, false, true, true, false, 44},       // 1 groove
        {VerseChords, Melody1, true, true, true, true, false, 50},        // 2 verse
        {VerseChords, Melody2, true, true, true, true, true, 50},         // 3 verse answer
        {BridgeChords, Melody3, true, true, true, false, false, 50},      // 4 bridge
        {BridgeChords, Melody4, true, true, true, true, true, 50},        // 5 bridge answer
        {VerseChords, MelodySparse, false, false, true, true, false, 36}, // 6 breakdown
        {VerseChords, Melody1, true, true, true, true, true, 50},         // 7 last verse
        {BridgeChords, nullptr, false, false, true, true, false, 32},     // 8 outro
    };
    // A section's place in the table becomes its pattern number, so inserting or moving one means
    // renumbering the order below.
    for (const Section& s : sections)
        m.patterns.push_back(buildPattern(s));
    // Patterns 1 to 5 are stored once and played twice, either side of the breakdown; the 14
    // entries last about two minutes.
    m.order = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7, 8};
    return m;
}
