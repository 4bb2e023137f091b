// Lattice hashing, value noise and cellular noise, all periodic and seed-driven.
#include "noise.h"

#include <algorithm>
#include <cmath>

// A 32-bit xorshift step. The state must never be zero, because zero maps to itself and the
// sequence would stay there.
uint32_t Rng::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Keeps the top 24 bits, which a float holds exactly, so the result can reach 0 but not 1.
float Rng::uniform() {
    return static_cast<float>(next() >> 8) / 16777216.0f;
}

float Rng::range(float lo, float hi) {
    return lo + (hi - lo) * uniform();
}

namespace {

// Holds no state: a lattice point gets the same value in whatever order points are visited. The
// unsigned casts make negative coordinates and overflow wrap predictably.
uint32_t hash3(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x27d4eb2du;
    h ^= static_cast<uint32_t>(x) * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float hashUnit(int x, int y, uint32_t seed) {
    return static_cast<float>(hash3(x, y, seed) >> 8) / 16777216.0f;
}

// % keeps the sign of the dividend, so negatives are lifted: with period 8, -1 becomes 7. The
// period must be positive.
int wrap(int v, int period) {
    const int m = v % period;
    return m < 0 ? m + period : m;
}

// The slope is zero at 0 and 1, so neighbouring lattice cells join without a visible crease.
float fade(float t) {
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

// The edges must differ, but may be given in descending order for a falling ramp.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

float periodicNoise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = fade(x - fx);
    const float ty = fade(y - fy);
    // With period 8, x = 7.5 blends columns 7 and 0, so the right edge meets the left.
    const int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    const int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    const float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    const float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

float periodicFbm(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * periodicNoise(x, y, period, seed + static_cast<uint32_t>(o) * 7919u);
        norm += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        // The period doubles along with the coordinates, so every octave still tiles over the same
        // area.
        period *= 2;
        amplitude *= 0.5f;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the result within 0 to 1; at
    // least one octave is needed.
    return sum / norm;
}

CellDistances periodicCells(float x, float y, int period, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    float best = 1e9f, second = 1e9f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const int wx = wrap(cx, period), wy = wrap(cy, period);
            // The jitter comes from the wrapped cell but the position from the unwrapped one: with
            // period 8, cell -1 borrows the point of cell 7 yet stays next to cell 0, so distances
            // hold across the seam.
            const float px = cx + hashUnit(wx, wy, seed);
            const float py = cy + hashUnit(wx, wy, seed ^ 0x5bd1e995u);
            const float d = std::hypot(px - x, py - y);
            if (d < best) {
                // The old nearest becomes the second nearest, so it must be saved before best is
                // overwritten.
                second = best;
                best = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
    return {best, second};
}
