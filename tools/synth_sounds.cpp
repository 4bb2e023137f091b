// Sound effect synthesis: additive and filtered oscillators, shaped envelopes and a small
// room reverb, all from fixed seeds.
#include "synth_sounds.h"

#include "noise.h"
#include "wav_writer.h"

#include <algorithm>
#include <cmath>

namespace {

// Each synth function renders one sound into a mono float buffer at WavRate, summing oscillators
// or filtered noise under time envelopes. Oscillators advance a phase counted in cycles by
// frequency / Rate, so pitch can glide without jumps in the waveform. Finishing steps run in a set
// order: reverb where used, then softEnds, then normalise last, because the earlier steps change
// the peak. The functions share no state; each owns an Rng with a fixed seed, so adding or
// reordering its draws changes the sound.
constexpr float Pi = 3.14159265359f;
constexpr float TwoPi = 2.0f * Pi;
constexpr float Rate = static_cast<float>(WavRate);

size_t frames(float seconds) {
    return static_cast<size_t>(seconds * Rate);
}

void normalise(std::vector<float>& s, float peak) {
    float maxAbs = 0.0f;
    for (float v : s)
        maxAbs = std::max(maxAbs, std::fabs(v));
    // A silent buffer is left alone, which avoids dividing by zero. With a largest magnitude of
    // 2.0 and peak 0.85, every sample is scaled by 0.425.
    if (maxAbs > 0.0f)
        for (float& v : s)
            v *= peak / maxAbs;
}

// Short fades at both ends so no sound starts or stops with a click.
void softEnds(std::vector<float>& s, float seconds) {
    // Capping the fade at half the buffer keeps the two ramps from overlapping. An empty buffer
    // gives n = 0, so the division below is never reached.
    const size_t n = std::min(frames(seconds), s.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// Resonant two-pole band-pass (constant peak gain), for noise colouring.
class BandPass {
  public:
    // Only the coefficients change here; the sample history survives, so synthWolf can retune the
    // filter on every sample without restarting it.
    void set(float centre, float q) {
        const float w = TwoPi * centre / Rate;
        const float alpha = std::sin(w) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        b0 = alpha / a0;
        a1 = -2.0f * std::cos(w) / a0;
        a2 = (1.0f - alpha) / a0;
    }
    float process(float x) {
        // The x1 term is absent because its coefficient is zero in this band-pass, and the x2
        // coefficient is -b0. x1 is kept only to become x2 on the next call.
        const float y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

  private:
    float b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Chamberlin state-variable low-pass with a cutoff that may change every sample.
class LowPass {
  public:
    float process(float x, float cutoff, float damping) {
        // The cap at Rate / 6 (7350 Hz) limits f to 2 * sin(30 degrees) = 1, since this filter
        // form turns unstable at high cutoffs.
        const float f = 2.0f * std::sin(Pi * std::min(cutoff, Rate / 6.0f) / Rate);
        low += f * band;
        // Uses the low value just updated, while band is still the previous one; changing this
        // order changes the filter's response and stability.
        const float high = x - low - damping * band;
        band += f * high;
        return low;
    }

  private:
    float low = 0, band = 0;
};

// A Schroeder room: four damped combs in parallel, two all-passes in series.
std::vector<float> reverb(const std::vector<float>& dry, float wet, float feedback) {
    // Delays are in samples, so 1557 is about 35 ms. Their unequal lengths keep the echoes from
    // piling up on the same instants.
    const size_t combDelays[4] = {1557, 1617, 1491, 1422};
    const size_t allDelays[2] = {225, 556};
    // The result is as long as the input, so the tail is cut at the end; callers leave quiet room
    // there for it to decay.
    std::vector<float> out(dry.size());
    std::vector<std::vector<float>> comb;
    for (size_t d : combDelays)
        comb.emplace_back(d, 0.0f);
    std::vector<std::vector<float>> all;
    for (size_t d : allDelays)
        all.emplace_back(d, 0.0f);
    size_t combPos[4] = {0, 0, 0, 0}, allPos[2] = {0, 0};
    float damp[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < dry.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c) {
            float& cell = comb[c][combPos[c]];
            // A one-pole low-pass inside the loop makes treble die faster than bass. Its gain at
            // DC is 0.7 / (1 - 0.3) = 1, so feedback must stay below 1 for the echoes to decay.
            damp[c] = cell * 0.7f + damp[c] * 0.3f;
            sum += cell;
            cell = dry[i] + damp[c] * feedback;
            combPos[c] = (combPos[c] + 1) % comb[c].size();
        }
        float y = sum * 0.25f;
        for (int a = 0; a < 2; ++a) {
            float& cell = all[a][allPos[a]];
            // This out is a local sample that hides the output vector until the loop body ends. It
            // must be taken before cell is overwritten, as it needs the delayed value.
            const float out = cell - 0.5f * y;
            cell = y + 0.5f * cell;
            y = out;
            allPos[a] = (allPos[a] + 1) % all[a].size();
        }
        out[i] = dry[i] * (1.0f - wet) + y * wet;
    }
    return out;
}

// Band-limited sawtooth step correction (polyBLEP) for a phase in [0, 1).
float polyBlep(float t, float dt) {
    // Rounds the saw's jump over one sample on each side of the wrap. At t = 0 the result is -1,
    // so the caller's 2t - 1 - result gives 0 instead of -1. The two ranges stay apart only while
    // dt is below 0.5.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

} // namespace

std::vector<float> synthCricket() {
    std::vector<float> s(frames(1.0f), 0.0f);
    Rng rng(201u);
    const float chirpStarts[3] = {0.04f, 0.36f, 0.68f};
    double phase = 0.0;
    for (float start : chirpStarts) {
        const int pulses = 4;
        for (int p = 0; p < pulses; ++p) {
            // Pulses start 26 ms apart and last 16 ms, leaving 10 ms gaps. The last one ends near
            // 0.774 s, so the reverb has the rest of the second to ring.
            const float t0 = start + p * 0.026f;
            const float length = 0.016f;
            const float level = (p == 0 ? 0.7f : 1.0f) * rng.range(0.85f, 1.0f);
            for (size_t i = frames(t0); i < frames(t0 + length) && i < s.size(); ++i) {
                const float t = (static_cast<float>(i) / Rate - t0) / length;
                const float env = std::pow(std::sin(Pi * t), 2.0f);
                const float freq = 4750.0f - 180.0f * t; // each pulse slurs down a little
                phase += freq / Rate;
                const float tone = std::sin(TwoPi * static_cast<float>(phase)) +
                                   0.12f * std::sin(2.0f * TwoPi * static_cast<float>(phase));
                s[i] += tone * env * level;
            }
        }
    }
    s = reverb(s, 0.18f, 0.6f);
    softEnds(s, 0.005f);
    normalise(s, 0.85f);
    return s;
}

std::vector<float> synthWolf() {
    const float length = 3.0f;
    std::vector<float> s(frames(length), 0.0f);
    Rng rng(301u);
    BandPass breath;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        // Pitch: a scooping rise, a long held note with a slow vibrato, a falling tail.
        float f0 = 380.0f + 250.0f * smoothstep(0.0f, 0.55f, t) +
                   30.0f * smoothstep(0.6f, 2.0f, t) - 230.0f * smoothstep(2.0f, 2.85f, t);
        // Vibrato at 5.2 Hz fades in between 0.5 and 1 s, up to 1.2% either way: about 8 Hz around
        // the 660 Hz top of the held note.
        f0 *= 1.0f + 0.012f * std::sin(TwoPi * 5.2f * t) * smoothstep(0.5f, 1.0f, t);
        phase += f0 / Rate;
        const float env = smoothstep(0.0f, 0.3f, t) * (1.0f - smoothstep(2.2f, 2.95f, t));
        // Harmonics under a vowel-like formant that opens from "oo" to "ow" and back.
        const float formant =
            650.0f + 550.0f * smoothstep(0.2f, 0.9f, t) - 350.0f * smoothstep(2.0f, 2.8f, t);
        float voice = 0.0f;
        for (int k = 1; k <= 14; ++k) {
            const float fk = f0 * k;
            // Guards against aliasing. At the present peak pitch of about 668 Hz the 14th harmonic
            // is near 9350 Hz, so the limit matters only if the pitch is raised.
            if (fk > 12000.0f) break;
            const float d = (fk - formant) / 500.0f;
            // Harmonics at the formant get a weight of 1.2, those 500 Hz away about 0.57, and
            // distant ones keep the 0.2 floor.
            const float amp =
                (1.0f / std::pow(static_cast<float>(k), 1.9f)) * (0.2f + std::exp(-d * d));
            voice += amp * std::sin(TwoPi * static_cast<float>(phase * k));
        }
        breath.set(f0 * 2.0f, 4.0f);
        const float air = breath.process(rng.range(-1.0f, 1.0f)) * 0.5f;
        s[i] = (voice + air) * env;
    }
    s = reverb(s, 0.35f, 0.78f);
    softEnds(s, 0.01f);
    normalise(s, 0.85f);
    return s;
}

std::vector<float> synthIntroChord() {
    const float length = 8.0f;
    std::vector<float> s(frames(length), 0.0f);
    // D major spread over five octaves, with an added ninth for colour.
    const float notes[] = {73.42f,  110.0f, 146.83f, 220.0f,  293.66f,
                           369.99f, 440.0f, 587.33f, 659.26f, 880.0f};
    Rng rng(401u);
    for (float note : notes) {
        for (int voice = 0; voice < 3; ++voice) {
            // Up to 7 cents either way, so at 440 Hz a voice lies within about 1.8 Hz of the note
            // and the three beat slowly together.
            const float detune = std::pow(2.0f, rng.range(-7.0f, 7.0f) / 1200.0f);
            const float glide = rng.range(-25.0f, -10.0f); // cents below pitch at the start
            float phase = rng.uniform();
            const float level = (note < 120.0f ? 1.0f : 0.7f) / 3.0f;
            LowPass filter;
            for (size_t i = 0; i < s.size(); ++i) {
                const float t = static_cast<float>(i) / Rate;
                const float cents = glide * (1.0f - smoothstep(0.0f, 3.5f, t));
                const float freq = note * detune * std::pow(2.0f, cents / 1200.0f);
                const float dt = freq / Rate;
                phase += dt;
                // One subtraction is enough because dt is only about 0.02 at 880 Hz. polyBlep
                // relies on the phase staying below 1.
                if (phase >= 1.0f) phase -= 1.0f;
                const float saw = 2.0f * phase - 1.0f - polyBlep(phase, dt);
                // The tone brightens as it swells.
                const float cutoff = 250.0f + 5500.0f * std::pow(smoothstep(0.0f, 6.5f, t), 1.5f);
                s[i] += filter.process(saw, cutoff, 0.9f) * level;
            }
        }
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        const float swell = std::pow(smoothstep(0.0f, 6.2f, t), 1.6f);
        const float release = 1.0f - smoothstep(6.6f, 7.95f, t);
        s[i] *= (0.02f + 0.98f * swell) * release;
    }
    s = reverb(s, 0.3f, 0.8f);
    // The reverb still rings after the release above has reached zero at 7.95 s, so the tail needs
    // its own fade to the buffer's end.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= 1.0f - smoothstep(7.7f, 8.0f, static_cast<float>(i) / Rate);
    softEnds(s, 0.01f);
    normalise(s, 0.89f);
    return s;
}

std::vector<float> synthHit() {
    std::vector<float> s(frames(0.45f), 0.0f);
    Rng rng(501u);
    BandPass crack;
    crack.set(2200.0f, 1.2f);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        // A thump that drops in pitch, a cracking noise burst and a click on the attack.
        const float freq = 55.0f + 150.0f * std::exp(-t / 0.03f);
        phase += freq / Rate;
        const float body = std::sin(TwoPi * static_cast<float>(phase)) * std::exp(-t / 0.12f);
        const float noise = crack.process(rng.range(-1.0f, 1.0f)) * std::exp(-t / 0.025f) * 1.6f;
        const float click = t < 0.002f ? (1.0f - t / 0.002f) * 0.8f : 0.0f;
        // tanh rounds off the loud attack, where body, noise and click overlap, instead of
        // clipping it hard.
        s[i] = std::tanh((body + noise + click) * 1.6f);
    }
    // About 22 samples, far shorter than in the other sounds, so the 2 ms click survives.
    softEnds(s, 0.0005f);
    normalise(s, 0.89f);
    return s;
}
