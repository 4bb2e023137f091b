// The sun sprite, the sphere-map environment and the seven tiling material textures.
#include "noise.h"
#include "paint_helpers.h"
#include "paint_images.h"

#include <algorithm>
#include <cmath>

namespace {

// Calls paint(u, v) for every pixel centre, u and v in [0, 1), v growing downward.
template <typename F> void paintEach(Image& image, F paint) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.at(x, y) = paint((x + 0.5f) / static_cast<float>(image.width),
                                   (y + 0.5f) / static_cast<float>(image.height));
}

// Shortest distance from p to the segment a-b on the unit torus, so strokes tile.
float torusSegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    // Tests the nine copies of p shifted by -1, 0 or 1 tile. With p at 0.02 and a stroke running
    // from 0.98 to 1.3, the copy at 1.02 finds it. This suffices while strokes reach less than a
    // tile past the border; a and b must differ, or the division is by zero.
    float best = 1e9f;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const float qx = px + ox, qy = py + oy;
            const float vx = bx - ax, vy = by - ay;
            const float t =
                std::clamp(((qx - ax) * vx + (qy - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
            best = std::min(best, std::hypot(qx - ax - t * vx, qy - ay - t * vy));
        }
    }
    return best;
}

} // namespace

void paintSun(Image& image) {
    const std::vector<Rgb> glow = {rgb(0, 0, 0), rgb(0.35f, 0.04f, 0.0f), rgb(0.85f, 0.3f, 0.02f),
                                   rgb(1.0f, 0.62f, 0.1f), rgb(1.0f, 0.9f, 0.45f)};
    paintEach(image, [&](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2.0f; // 1 at the inscribed circle
        // One turn maps to 0..1, and the noise below takes 24 cells per turn with period 24, so
        // the rays join without a seam where atan2 jumps.
        const float angle = std::atan2(dy, dx) / (2.0f * Pi) + 0.5f;
        const float rays = periodicFbm(angle * 24.0f, r * 3.0f, 24, 3, 11u);
        // Full strength up to r = 0.36, then a decay whose rate drops from 5.5 to 2.5 as the noise
        // rises from 0 to 1, which draws the long rays.
        const float corona = std::exp(-std::max(0.0f, r - 0.36f) * (5.5f - 3.0f * rays));
        // Reaches zero at the inscribed circle, so no glow is cut off by the sprite's square
        // border.
        const float fadeOut = 1.0f - smoothstep(0.78f, 1.0f, r);
        Rgb c = ramp(glow, corona * 0.92f * fadeOut);
        if (r < 0.4f) {
            // The disc: white-hot centre, darker limb, faint granulation.
            const float limb = std::sqrt(std::max(0.0f, 1.0f - (r / 0.4f) * (r / 0.4f)));
            const float grain = periodicFbm(u * 16.0f, v * 16.0f, 16, 3, 12u);
            const Rgb disc = lerp(rgb(1.0f, 0.55f, 0.08f), rgb(1.0f, 0.98f, 0.85f),
                                  std::pow(limb, 0.7f) * (0.8f + 0.3f * grain));
            // The disc blends in between r = 0.4 and 0.37, hiding the step where this branch
            // begins.
            c = lerp(c, disc, smoothstep(0.4f, 0.37f, r));
        }
        return c;
    });
}

void paintReflection(Image& image) {
    paintEach(image, [&](float u, float v) {
        // Sphere-map texel to reflected direction; the image's top is +y, the sky.
        const float nx = u * 2.0f - 1.0f, ny = 1.0f - v * 2.0f;
        // Outside the disc no reflection ever looks: a plain tone keeps the mipmaps calm.
        if (nx * nx + ny * ny > 1.0f) return rgb(0.45f, 0.42f, 0.4f);
        const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
        // Mirrors the view axis (0, 0, 1) about the normal. The centre looks straight back, a
        // normal of (0, 0.707, 0.707) looks straight up at (0, 1, 0), and the rim looks directly
        // away.
        const float rx = 2.0f * nz * nx, ry = 2.0f * nz * ny, rz = 2.0f * nz * nz - 1.0f;
        Rgb c;
        if (ry >= 0.0f) {
            // The offset of 8 moves the coordinates from -3..3 to 5..11, well inside one period of
            // 64, so no repeat shows.
            const float cloud = periodicFbm(rx * 3.0f + 8.0f, rz * 3.0f + 8.0f, 64, 4, 21u);
            c = lerp(rgb(0.95f, 0.93f, 0.88f), rgb(0.12f, 0.3f, 0.75f), std::pow(ry, 0.45f));
            c = lerp(c, rgb(0.95f, 0.95f, 1.0f), smoothstep(0.55f, 0.75f, cloud) * 0.6f);
        } else {
            const float t = std::pow(-ry, 0.6f);
            c = lerp(rgb(0.5f, 0.42f, 0.34f), rgb(0.08f, 0.06f, 0.05f), t);
            // A floor of tiles receding to the horizon.
            const float fx = rx / (-ry + 0.05f), fz = rz / (-ry + 0.05f);
            // floor keeps tiles equal across zero, where a plain cast would merge -0.3 and 0.3
            // into one double-width tile. The 0.05 above keeps the division finite at the horizon.
            const bool check = (static_cast<int>(std::floor(fx * 1.5f)) +
                                static_cast<int>(std::floor(fz * 1.5f))) &
                               1;
            // Tiles far off shrink below a texel: fade them out there rather than alias.
            c = scale(c, check ? 1.0f : 1.0f - 0.25f * smoothstep(0.08f, 0.35f, -ry));
        }
        // Two soft studio lights and a hot sun give the lines their glints.
        const float lights[3][4] = {
            {0.55f, 0.6f, 0.58f, 1.4f}, {-0.7f, 0.35f, 0.62f, 1.0f}, {0.1f, 0.9f, -0.42f, 1.2f}};
        // Each row is a direction of roughly unit length and a strength. The power of 60 keeps the
        // spots tight: 10 degrees off axis about 40 percent remains.
        for (const auto& l : lights) {
            const float d = rx * l[0] + ry * l[1] + rz * l[2];
            const float spot = std::pow(std::max(0.0f, d), 60.0f) * l[3];
            c = add(c, rgb(spot, spot, spot * 0.9f));
        }
        return c;
    });
}

void paintMetalPlate(Image& image) {
    HeightField relief(image.width, image.height);
    relief.fill([](float u, float v) {
        // Diamond tread: lozenges in a checkerboard of alternating diagonals, 8 per side.
        const float cells = 8.0f;
        const float cu = u * cells, cv = v * cells;
        const int iu = static_cast<int>(cu), iv = static_cast<int>(cv);
        const float lx = cu - iu - 0.5f, ly = cv - iv - 0.5f;
        // Neighbouring cells lean opposite ways. The cell count must stay even, so that cell 7 and
        // the next tile's cell 0 also differ.
        const float s = ((iu + iv) & 1) ? 1.0f : -1.0f;
        const float a = (lx + s * ly) * 0.7071f, b = (lx - s * ly) * 0.7071f;
        // An ellipse with half axes of 0.36 and 0.085 cells along the rotated axes; 1 - e then
        // gives a rounded lozenge, cut to flat plate outside.
        const float e = (a * a) / (0.36f * 0.36f) + (b * b) / (0.085f * 0.085f);
        return std::max(0.0f, 1.0f - e) * 0.35f;
    });
    Rng rng(31u);
    float phase[48];
    for (float& p : phase)
        p = rng.range(0.0f, 2.0f * Pi);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float u = (x + 0.5f) / image.width, v = (y + 0.5f) / image.height;
            // Sums whole-numbered waves, 17 to 64 per tile, so the brushing meets at the top and
            // bottom borders. It depends on v alone, which makes the streaks horizontal.
            float brushed = 0.0f;
            for (int k = 0; k < 48; ++k)
                brushed += std::sin(2.0f * Pi * (k + 17) * v + phase[k]) / (k + 17.0f);
            const float smudge = periodicFbm(u * 4.0f, v * 4.0f, 4, 4, 32u);
            const float light = reliefLight(relief, x, y, 14.0f);
            const float base = 0.55f + brushed * 0.35f + (smudge - 0.5f) * 0.18f;
            // On flat plate light is 1 and the gloss term adds only 0.075; at 1.3 the eighth power
            // is about 8.2 and it adds about 0.61, so edges facing the light flash.
            const float lum = base * (0.55f + 0.45f * light) + 0.25f * std::pow(light, 8.0f) * 0.3f;
            image.at(x, y) = rgb(lum * 0.96f, lum * 0.98f, lum * 1.03f);
        }
    }
}

void paintBrassTarnish(Image& image) {
    struct Scratch {
        float ax, ay, bx, by;
    };
    // The fixed seed and the order of draws determine the scratches; an extra draw inside the loop
    // would change those that follow.
    Rng rng(41u);
    std::vector<Scratch> scratches;
    for (int i = 0; i < 14; ++i) {
        const float ax = rng.uniform(), ay = rng.uniform();
        const float angle = rng.range(-0.5f, 0.5f) + 0.3f, len = rng.range(0.15f, 0.45f);
        // The end may lie outside the tile, which torusSegmentDistance handles by wrapping the
        // pixel instead.
        scratches.push_back({ax, ay, ax + std::cos(angle) * len, ay + std::sin(angle) * len});
    }
    paintEach(image, [&](float u, float v) {
        // Each noise multiplies u and v by exactly its period, which is what makes the texture
        // tile. Change the two numbers together.
        const float grain = periodicFbm(u * 8.0f, v * 8.0f, 8, 5, 42u);
        const float patch = periodicFbm(u * 3.0f, v * 3.0f, 3, 5, 43u);
        const float spots = periodicFbm(u * 12.0f, v * 12.0f, 12, 3, 44u);
        Rgb c = lerp(rgb(0.62f, 0.45f, 0.16f), rgb(0.95f, 0.78f, 0.38f), grain);
        // Dark brown tarnish in broad patches, verdigris in the worst of them.
        const float tarnish = smoothstep(0.45f, 0.7f, patch);
        c = lerp(c, rgb(0.36f, 0.24f, 0.1f), tarnish * 0.85f);
        const float green = smoothstep(0.6f, 0.75f, patch) * smoothstep(0.45f, 0.65f, spots);
        c = lerp(c, rgb(0.32f, 0.55f, 0.42f), green * 0.8f);
        // Takes the strongest scratch rather than a sum, so crossings do not grow brighter. Over
        // full tarnish its weight falls from 0.7 to 0.28.
        float scratch = 0.0f;
        for (const Scratch& s : scratches)
            scratch = std::max(
                scratch, 1.0f - smoothstep(0.0f, 0.006f,
                                           torusSegmentDistance(u, v, s.ax, s.ay, s.bx, s.by)));
        return lerp(c, rgb(1.0f, 0.9f, 0.6f), scratch * 0.7f * (1.0f - tarnish * 0.6f));
    });
}

void paintClouds(Image& image) {
    paintEach(image, [&](float u, float v) {
        // The warp repeats with the tile itself, so crossing a border still shifts the warped
        // lookup by exactly 4 cells, one period, and the clouds meet.
        const float warpX = periodicFbm(u * 4.0f, v * 4.0f, 4, 3, 51u) - 0.5f;
        const float warpY = periodicFbm(u * 4.0f + 7.0f, v * 4.0f, 4, 3, 52u) - 0.5f;
        const float f = periodicFbm(u * 4.0f + warpX * 1.2f, v * 4.0f + warpY * 1.2f, 4, 6, 53u);
        const float density = smoothstep(0.42f, 0.72f, f);
        // Tops lit, bellies greyer: shade by the density a little further up.
        const float above =
            periodicFbm(u * 4.0f + warpX * 1.2f, v * 4.0f + warpY * 1.2f - 0.08f, 4, 6, 53u);
        // A positive difference means thinner cloud above, so this is a top and gets up to 1;
        // bellies drop to 0.75. Both samples must share warp, period and seed for the comparison
        // to hold.
        const float lit = 0.75f + 0.25f * smoothstep(-0.1f, 0.1f, f - above);
        const float l = density * lit;
        return rgb(l, l, l);
    });
}

void paintLava(Image& image) {
    const std::vector<Rgb> heat = {rgb(0.03f, 0.01f, 0.01f), rgb(0.3f, 0.03f, 0.0f),
                                   rgb(0.8f, 0.18f, 0.0f), rgb(1.0f, 0.55f, 0.05f),
                                   rgb(1.0f, 0.9f, 0.5f)};
    paintEach(image, [&](float u, float v) {
        const float wx = periodicFbm(u * 3.0f, v * 3.0f, 3, 4, 61u) - 0.5f;
        const float wy = periodicFbm(u * 3.0f + 5.0f, v * 3.0f, 3, 4, 62u) - 0.5f;
        const CellDistances cells =
            periodicCells(u * 5.0f + wx * 1.4f, v * 5.0f + wy * 1.4f, 5, 63u);
        // The two distances are equal on the border between cells, so their difference is 0 there
        // and the crack is brightest, fading out at 0.22.
        const float crack = 1.0f - smoothstep(0.0f, 0.22f, cells.second - cells.nearest);
        const float crust = periodicFbm(u * 10.0f, v * 10.0f, 10, 4, 64u);
        const float pool = smoothstep(0.55f, 0.8f, periodicFbm(u * 2.0f, v * 2.0f, 2, 4, 65u));
        float t = std::max(crack, pool * 0.85f) + crust * 0.25f;
        // The floor of 0.18 lands 72 percent of the way from the first heat stop to the second.
        // Values above 1 from the line before are clamped by ramp.
        t = std::max(t, 0.18f + 0.22f * crust); // even the crust glows a little
        return ramp(heat, t);
    });
}

void paintWater(Image& image) {
    paintEach(image, [&](float u, float v) {
        float caustic = 0.0f;
        for (int layer = 0; layer < 2; ++layer) {
            // Layers use seeds 71 to 73 and 81 to 83, and periods 4 and 6, so their nets of light
            // do not coincide.
            const uint32_t seed = 71u + layer * 10u;
            const float wx = periodicFbm(u * 3.0f, v * 3.0f, 3, 3, seed) - 0.5f;
            const float wy = periodicFbm(u * 3.0f + 4.0f, v * 3.0f, 3, 3, seed + 1) - 0.5f;
            const int period = 4 + layer * 2;
            const CellDistances c =
                periodicCells(u * period + wx * 1.5f, v * period + wy * 1.5f, period, seed + 2);
            caustic += std::pow(1.0f - smoothstep(0.0f, 0.16f, c.second - c.nearest), 2.0f) *
                       (layer ? 0.55f : 0.8f);
        }
        const float depth = periodicFbm(u * 2.0f, v * 2.0f, 2, 4, 79u);
        Rgb c = lerp(rgb(0.02f, 0.18f, 0.38f), rgb(0.05f, 0.42f, 0.62f), depth);
        // Overlapping lines can sum to 0.8 + 0.55 = 1.35; the min stops lerp from running past the
        // highlight colour.
        return lerp(c, rgb(0.75f, 0.97f, 1.0f), std::min(1.0f, caustic));
    });
}

void paintNuclear(Image& image) {
    paintEach(image, [&](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        // A radioactive green haze behind the sign, tiling at the edges.
        const float haze = periodicFbm(u * 6.0f, v * 6.0f, 6, 4, 81u);
        Rgb c = scale(rgb(0.2f, 0.85f, 0.15f), 0.08f + 0.3f * haze * haze);
        // Full strength up to r = 0.42, then a quick decay. The smoothstep below masks the inside,
        // leaving a halo around the sign.
        const float glow = std::exp(-std::max(0.0f, r - 0.42f) * 18.0f) * 0.8f;
        c = add(c, scale(rgb(0.45f, 1.0f, 0.2f), glow * smoothstep(0.41f, 0.43f, r)));
        if (r < 0.43f) {
            // Trefoil: a hub and three 60-degree blades, one pointing down.
            const float angle = std::atan2(dy, dx) * 180.0f / Pi; // image y grows downward
            // Adding 360 keeps the argument of fmod positive, and the 30 centres each blade in its
            // 60 degrees. Straight down is 90, giving 390 mod 120 = 30, the middle of a blade.
            const float a = std::fmod(angle - 90.0f + 360.0f + 30.0f, 120.0f);
            const bool blade = a < 60.0f && r > 0.1f && r < 0.33f;
            const bool hub = r < 0.065f;
            const bool rim = r > 0.395f;
            const float wear = periodicFbm(u * 16.0f, v * 16.0f, 16, 3, 82u);
            const Rgb yellow = lerp(rgb(0.95f, 0.72f, 0.05f), rgb(1.0f, 0.9f, 0.25f), wear);
            c = (blade || hub || rim) ? rgb(0.06f, 0.05f, 0.02f) : yellow;
        }
        return c;
    });
}

void paintBump(Image& image) {
    HeightField relief(image.width, image.height);
    relief.fill([](float u, float v) {
        const CellDistances c = periodicCells(u * 6.0f, v * 6.0f, 6, 91u);
        // The dome reaches zero about 0.62 cells from its feature point; the square root below
        // makes it steep at the foot and round on top.
        const float dome = std::max(0.0f, 1.0f - c.nearest * c.nearest * 2.6f);
        const float fine = periodicFbm(u * 16.0f, v * 16.0f, 16, 3, 92u);
        return std::sqrt(dome) * 0.7f + fine * 0.08f;
    });
    // Lighting reads neighbouring heights, so the whole field has to be filled before this loop
    // starts.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float light = reliefLight(relief, x, y, 9.0f);
            // Flat ground gives 0.12 + 0.55 = 0.67, and the height term lifts the tops a little
            // further.
            const float l = 0.12f + 0.55f * light + 0.2f * relief.at(x, y);
            image.at(x, y) = rgb(l, l, l);
        }
    }
}
