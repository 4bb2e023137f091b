// An original portrait in oils: a young woman with auburn hair in a teal gown before a hazy
// river valley, painted layer by layer from soft-edged shapes.
#include "noise.h"
#include "paint_helpers.h"
#include "paint_images.h"

#include <algorithm>
#include <cmath>

namespace {

// Coverage of a shape from its signed distance (negative inside), with an edge of `soft`.
float cover(float distance, float soft) {
    // Half coverage falls on the outline itself, and the blend is 2 * soft wide.
    return 1.0f - smoothstep(-soft, soft, distance);
}

// Approximate signed distance to an ellipse: zero on the outline, but scaled by the smaller
// radius, so it is too short along the longer axis. With rx = 0.2 and ry = 0.1, a point 0.1 beyond
// the end in x gives (1.5 - 1) * 0.1 = 0.05. Soft edges are therefore wider there.
float ellipse(float u, float v, float cx, float cy, float rx, float ry) {
    const float dx = (u - cx) / rx, dy = (v - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

// Holds the colour of one pixel while layers are blended over it, so the order of layer calls is
// the depth order. The clamp lets callers pass products and offsets of coverages without
// overshooting.
struct Painter {
    float px; // one pixel in u units
    Rgb c;
    void layer(const Rgb& colour, float coverage) {
        c = lerp(c, colour, std::clamp(coverage, 0.0f, 1.0f));
    }
};

Rgb background(float u, float v) {
    // The noise is read at a fixed second coordinate, so the horizon depends on u alone and stays
    // a single line near v = 0.47.
    const float horizon = 0.47f + 0.03f * std::sin(u * 5.0f) +
                          0.02f * (periodicFbm(u * 8.0f, 0.5f, 64, 3, 103u) - 0.5f);
    // A warm sky fading to cool blue, with brushy clouds.
    const float t = std::min(1.0f, v / horizon);
    Rgb sky = lerp(rgb(0.38f, 0.52f, 0.62f), rgb(0.86f, 0.78f, 0.6f), std::pow(t, 1.6f));
    const float cloud = periodicFbm(u * 5.0f, v * 9.0f, 64, 4, 101u);
    sky = lerp(sky, rgb(0.93f, 0.88f, 0.78f), smoothstep(0.55f, 0.75f, cloud) * 0.5f);
    // Sky and land mix only within 0.004 of the horizon; above that band the land is not computed
    // at all.
    const float skyWeight = 1.0f - smoothstep(horizon - 0.004f, horizon + 0.004f, v);
    if (skyWeight >= 1.0f) return sky;
    // Blue-green hills in layers of haze, a winding river catching the light.
    const float hills = periodicFbm(u * 6.0f, v * 3.0f, 64, 4, 102u);
    const float depth = std::clamp((v - horizon) / (1.0f - horizon), 0.0f, 1.0f);
    Rgb land = lerp(rgb(0.5f, 0.6f, 0.6f), rgb(0.26f, 0.34f, 0.24f), std::pow(depth, 0.7f));
    land = scale(land, 0.85f + 0.3f * hills);
    // The river's half width grows from 0.01 at the horizon to 0.06 at the bottom, and its swing
    // from 0.11 to 0.39, which gives the perspective.
    const float riverX = 0.5f + 0.28f * std::sin(v * 14.0f) * (0.4f + depth);
    const float river = cover(std::fabs(u - riverX) - 0.01f - 0.05f * depth, 0.01f);
    return lerp(lerp(land, rgb(0.78f, 0.8f, 0.74f), river * 0.7f), sky, skyWeight);
}

// Hair strands: noise stretched along a direction that sweeps outward from the parting.
float strands(float u, float v, uint32_t seed) {
    // At u = 0.5 the angle is 0 and strands run straight down; at u = 0.7 it is 0.44 radians.
    // Using 90 cells across against 6 along stretches the noise fifteenfold into strands.
    const float angle = (u - 0.5f) * 2.2f;
    const float along = u * std::sin(angle) + v * std::cos(angle);
    const float across = u * std::cos(angle) - v * std::sin(angle);
    return periodicFbm(across * 90.0f, along * 6.0f, 512, 3, seed);
}

Rgb hairColour(float u, float v, float light) {
    const float s = strands(u, v, 111u);
    Rgb base = lerp(rgb(0.3f, 0.13f, 0.06f), rgb(0.72f, 0.36f, 0.15f), s);
    return scale(base, 0.6f + 0.6f * light);
}

} // namespace

// Works out each pixel on its own by blending layers from back to front: valley, back hair, gown,
// skin, features, front hair, then the oil finish. Moving a block changes what hides what. Both u
// and v are scaled by the width, so a less tall image would lose the bottom of the picture rather
// than squash it.
void paintPortrait(Image& image) {
    const float px = 1.0f / image.width;
    // The face and front hair are placed relative to these values, but the gown, neck and lower
    // back hair use fixed coordinates and would not follow a moved head.
    const float headX = 0.5f, headY = 0.4f, headRx = 0.125f, headRy = 0.165f;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float u = (x + 0.5f) * px, v = (y + 0.5f) * px;
            Painter p{px, background(u, v)};

            // Hair behind the head, falling to the shoulders.
            const float backHair =
                std::min(ellipse(u, v, headX, headY - 0.01f, 0.175f, 0.2f),
                         ellipse(u, v, headX, 0.62f, 0.2f, 0.17f + 0.01f * std::sin(u * 60.0f)));
            p.layer(hairColour(u, v, 0.45f - (v - 0.3f) * 0.5f), cover(backHair, 1.5f * px));

            // Gown over the shoulders, with soft folds and a gold-trimmed neckline.
            const float side = std::fabs(u - 0.5f);
            // The line lies at v = 0.69 in the middle and drops to 0.69 + 0.275 + 0.04 = 1.005 at
            // the sides, just below the picture.
            const float shoulderLine =
                0.69f + 1.1f * side * side + 0.04f * smoothstep(0.3f, 0.5f, side);
            const float shoulders = (shoulderLine - v) * 0.5f;
            // Dividing by the height below v = 0.55 makes the folds fan out as they fall. The gown
            // starts at 0.69, so the divisor is at least 0.14 where it shows.
            const float folds = 0.5f + 0.5f * std::sin((u - 0.5f) * 60.0f / (v - 0.55f) * 0.25f +
                                                       std::sin(v * 9.0f) * 2.0f);
            const float shade = 0.7f + 0.25f * folds - 0.25f * std::fabs(u - 0.4f);
            p.layer(scale(rgb(0.12f, 0.38f, 0.42f), shade), cover(shoulders, 1.5f * px));
            const float neckline = ellipse(u, v, 0.5f, 0.7f, 0.12f, 0.09f);
            // Taking the absolute distance and subtracting a half width turns an outline into a
            // band, here 0.012 wide. Lids and brows are drawn the same way.
            const float trim = std::fabs(neckline) - 0.006f;
            p.layer(rgb(0.85f, 0.68f, 0.3f),
                    cover(trim, px) * cover(shoulders + 0.004f, px) * (v > 0.7f ? 1.0f : 0.0f));

            // Neck and the skin of the neckline.
            const float neck = std::max(std::fabs(u - 0.5f) - 0.055f, v < 0.5f ? 0.5f - v : -1.0f);
            const float neckShade = 0.8f - 0.3f * smoothstep(0.02f, 0.055f, std::fabs(u - 0.49f));
            const float skinInNeckline = std::max(neckline, -shoulders - 0.006f);
            const float neckArea = std::min(neck, skinInNeckline);
            const float underChin = smoothstep(0.52f, 0.57f, v) * 0.3f + 0.7f;
            p.layer(scale(rgb(0.9f, 0.7f, 0.56f), neckShade * underChin),
                    cover(std::max(neckArea, shoulders > 0.0f ? 1.0f : -1.0f), 1.2f * px) *
                        (v < 0.78f ? 1.0f : 0.0f));

            // The face: an egg shape lit from the upper left.
            const float taper = 1.0f - 0.18f * smoothstep(headY, headY + headRy, v);
            // The taper narrows the half width from 0.125 at mid face to 0.1025 at the chin, which
            // makes the ellipse an egg.
            const float face = ellipse(u, v, headX, headY, headRx * taper, headRy);
            {
                // Shades the head as if it were a sphere. Outside the unit circle nz is held at 0,
                // so the square root stays defined for pixels the face will not cover. The middle
                // of the face gets 0.8.
                const float nx = (u - headX) / headRx, ny = (v - headY) / headRy;
                const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
                const float light = std::clamp(-0.45f * nx - 0.3f * ny + 0.8f * nz, 0.0f, 1.0f);
                Rgb skin = lerp(rgb(0.55f, 0.36f, 0.3f), rgb(0.97f, 0.8f, 0.67f), light);
                const float blush =
                    cover(ellipse(u, v, headX - 0.065f, headY + 0.05f, 0.035f, 0.025f), 0.03f) +
                    cover(ellipse(u, v, headX + 0.065f, headY + 0.05f, 0.035f, 0.025f), 0.03f);
                skin = lerp(skin, rgb(0.92f, 0.55f, 0.5f), blush * 0.35f);
                p.layer(skin, cover(face, 1.2f * px));
            }

            // Eyes: almond whites, green-brown irises, dark lids; brows above.
            for (int side = -1; side <= 1; side += 2) {
                const float ex = headX + side * 0.048f, ey = headY - 0.005f;
                // The max of two distances is their overlap, the min their union. One ellipse has
                // its top at ey - 0.01, the other its bottom at ey + 0.009, and the overlap is the
                // almond between them.
                const float almond = std::max(ellipse(u, v, ex, ey + 0.012f, 0.03f, 0.022f),
                                              ellipse(u, v, ex, ey - 0.011f, 0.03f, 0.02f));
                p.layer(rgb(0.8f, 0.74f, 0.68f), cover(almond, px));
                // The 0.003 offset is not mirrored by side, so both eyes look the same way. The
                // radius of 0.0135 is taller than the almond, and the max with almond below lets
                // the lids cut the iris.
                const float iris = std::hypot(u - ex - 0.003f, v - ey) - 0.0135f;
                const float irisShade = 0.6f + 0.4f * smoothstep(0.0125f, 0.0f, v - ey + 0.004f);
                p.layer(scale(rgb(0.38f, 0.4f, 0.2f), irisShade),
                        cover(std::max(iris, almond), px));
                p.layer(rgb(0.06f, 0.04f, 0.03f),
                        cover(std::max(std::hypot(u - ex - 0.003f, v - ey) - 0.0055f, almond), px));
                p.layer(rgb(1.0f, 1.0f, 0.95f),
                        cover(std::hypot(u - ex + 0.002f, v - ey + 0.004f) - 0.0025f, px * 0.7f));
                const float lid =
                    std::fabs(ellipse(u, v, ex, ey + 0.012f, 0.031f, 0.023f)) - 0.0028f;
                p.layer(rgb(0.22f, 0.12f, 0.09f), cover(lid, px) * (v < ey - 0.002f ? 1.0f : 0.0f));
                const float lower =
                    std::fabs(ellipse(u, v, ex, ey - 0.011f, 0.03f, 0.02f)) - 0.0012f;
                p.layer(rgb(0.6f, 0.4f, 0.33f), cover(lower, px) * (v > ey + 0.002f ? 0.5f : 0.0f));
                const float fold =
                    std::fabs(ellipse(u, v, ex, ey + 0.02f, 0.034f, 0.036f)) - 0.0015f;
                p.layer(rgb(0.62f, 0.42f, 0.34f),
                        cover(fold, px) * (v < ey - 0.012f ? 0.6f : 0.0f));
                // The band thins from a half width of 0.0035 above the eye to about 0.0006 at its
                // ends. browSpan then drops the rest of the ellipse.
                const float brow =
                    std::fabs(ellipse(u, v, ex + side * 0.004f, ey + 0.035f, 0.045f, 0.068f)) -
                    0.0035f * (1.0f - std::fabs(u - ex) / 0.05f);
                const float browSpan = (v < ey - 0.02f && std::fabs(u - ex) < 0.042f) ? 1.0f : 0.0f;
                p.layer(rgb(0.36f, 0.18f, 0.1f), cover(brow, px) * browSpan * 0.85f);
            }

            // Nose: a shadowed side, a lit bridge and two soft nostrils.
            const float noseSide = std::fabs(u - headX - 0.016f - (v - headY) * 0.1f) - 0.004f;
            const float noseSpan =
                smoothstep(headY + 0.0f, headY + 0.06f, v) * (v < headY + 0.075f ? 1.0f : 0.0f);
            p.layer(rgb(0.62f, 0.42f, 0.34f), cover(noseSide, 2.0f * px) * noseSpan * 0.75f);
            p.layer(
                rgb(0.6f, 0.4f, 0.33f),
                cover(ellipse(u, v, headX + 0.004f, headY + 0.088f, 0.022f, 0.007f), 3.0f * px) *
                    0.6f);
            for (int side = -1; side <= 1; side += 2)
                p.layer(
                    rgb(0.5f, 0.3f, 0.26f),
                    cover(ellipse(u, v, headX + side * 0.012f, headY + 0.08f, 0.008f, 0.004f), px) *
                        0.8f);

            // Lips in a calm, closed smile.
            const float mouthY = headY + 0.113f;
            // As v grows downward, the 0.006 in the middle lowers it, while at the corners, 0.034
            // away, only about 0.001 is left, so they turn up.
            const float smile = 0.006f * std::cos((u - headX) * 40.0f);
            const float upper = ellipse(u, v, headX, mouthY - 0.005f + smile, 0.038f, 0.009f);
            const float lower = ellipse(u, v, headX, mouthY + 0.007f, 0.031f, 0.012f);
            p.layer(rgb(0.72f, 0.36f, 0.34f), cover(upper, px));
            p.layer(rgb(0.8f, 0.45f, 0.42f), cover(lower, px));
            p.layer(rgb(0.4f, 0.18f, 0.16f),
                    cover(std::fabs(v - mouthY - smile * 0.5f) - 0.0018f, px) *
                        cover(std::fabs(u - headX) - 0.034f, px));

            // Front hair: a middle parting, waves framing the forehead and locks at the sides.
            const float crown = ellipse(u, v, headX, headY - 0.035f, 0.15f, 0.17f);
            const float parting = std::fabs(u - headX);
            // The hairline is highest at the parting, v = 0.315, and falls to 0.375 at 0.1 to
            // either side. The max below keeps the part of the crown above it.
            const float hairline = headY - 0.085f + parting * parting * 6.0f;
            const float front = std::max(crown, v - hairline);
            const float lockL = ellipse(u, v, headX - 0.148f, headY + 0.14f, 0.036f, 0.22f);
            const float lockR = ellipse(u, v, headX + 0.148f, headY + 0.14f, 0.036f, 0.22f);
            const float hair = std::min(front, std::min(lockL, lockR));
            const float light =
                0.55f + 0.5f * smoothstep(0.1f, -0.1f, u - headX + (v - headY) * 0.4f);
            p.layer(hairColour(u, v, light), cover(hair, 1.5f * px));

            // Oil finish: canvas weave, faint brush noise and a warm varnish.
            const float weave = 0.5f + 0.25f * std::sin(x * 2.2f) * std::sin(y * 2.2f);
            const float brush = periodicFbm(u * 40.0f, v * 40.0f, 40, 2, 120u) - 0.5f;
            Rgb c = scale(p.c, 0.97f + 0.04f * weave + 0.08f * brush);
            c = lerp(c, rgb(c.r * 1.02f, c.g * 0.97f, c.b * 0.85f), 0.6f);
            // Darkening starts 0.45 from the centre and nears its full 30 percent in the lower
            // corners, about 0.74 away.
            const float vignette =
                1.0f - 0.3f * smoothstep(0.45f, 0.75f, std::hypot(u - 0.5f, v - 0.45f));
            image.at(x, y) = scale(c, vignette);
        }
    }
}
