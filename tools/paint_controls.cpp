// The dialog widget tiles: a 4 x 4 grid of 32 x 32 tiles, bevelled so they read at 30 pixels.
// Tile places (column, row from the top of the image): slider track (0, 0), slider knob (1, 0),
// switch off (2, 0), switch on (3, 0), button (0, 1), button pressed (1, 1), title bar (2, 1),
// close box (0, 2), close box pressed (1, 2). Everything else stays black, that is transparent.
#include "noise.h"
#include "paint_helpers.h"
#include "paint_images.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Tile = 32;

// Signed distance to a rounded rectangle centred on (cx, cy).
float roundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x - cx) - halfW + radius;
    const float qy = std::fabs(y - cy) - halfH + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

struct Box {
    float cx, cy, halfW, halfH, radius;
    float distance(float x, float y) const {
        return roundedBox(x, y, cx, cy, halfW, halfH, radius);
    }
};

// Brightness of a bevelled box at (x, y): raised boxes are lit on the upper left edges and
// shaded on the lower right, sunken ones the other way round; negative outside the box.
float bevel(const Box& box, float x, float y, float width, bool raised, float face) {
    const float d = box.distance(x, y);
    if (d > 0.0f) return -1.0f;
    const float gx = box.distance(x + 0.5f, y) - box.distance(x - 0.5f, y);
    const float gy = box.distance(x, y + 0.5f) - box.distance(x, y - 0.5f);
    const float facing = std::clamp(-(gx + gy) * 0.7071f, -1.0f, 1.0f); // +1: edge faces up-left
    const float edge = 1.0f - smoothstep(0.0f, width, -d);
    const float tilt = (raised ? facing : -facing) * edge;
    const float outline = d > -1.0f ? 0.55f : 1.0f; // a darker rim keeps the shape crisp
    return std::clamp((face + tilt * 0.38f) * outline, 0.1f, 1.0f);
}

void putTile(Image& image, int column, int row, float x, float y, float lum) {
    if (lum < 0.0f) return;
    Rgb& p = image.at(column * Tile + static_cast<int>(x), row * Tile + static_cast<int>(y));
    p = rgb(lum, lum, lum);
}

template <typename F> void paintTile(Image& image, int column, int row, F shade) {
    for (int y = 0; y < Tile; ++y)
        for (int x = 0; x < Tile; ++x)
            putTile(image, column, row, x, y, shade(x + 0.5f, y + 0.5f));
}

float faceGradient(float y, float top, float bottom) {
    return mix(0.78f, 0.56f, std::clamp((y - top) / (bottom - top), 0.0f, 1.0f));
}

// Distance to a stroke from (ax, ay) to (bx, by).
float segment(float x, float y, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * vx, y - ay - t * vy);
}

float sliderTrack(float, float y) {
    // Uniform across x, since the program stretches a thin vertical strip of it along the track.
    const float d = std::fabs(y - 16.0f);
    if (d > 7.0f) return -1.0f;
    if (d > 5.0f) return (y < 16.0f) ? 0.2f : 0.85f; // shadowed upper lip, lit lower lip
    return 0.3f + 0.08f * (y - 11.0f) / 10.0f;
}

float sliderKnob(float x, float y) {
    const Box body{16, 16, 14, 15, 5};
    float l = bevel(body, x, y, 4.0f, true, faceGradient(y, 2, 30));
    if (l < 0.0f) return l;
    // Three grip ridges down the middle.
    for (float gx : {10.5f, 16.0f, 21.5f})
        if (std::fabs(x - gx) < 1.2f && std::fabs(y - 16.0f) < 8.0f) l = (x < gx) ? 0.35f : 0.95f;
    return l;
}

float switchTile(float x, float y, bool on) {
    const Box frame{16, 16, 15, 13, 6};
    const Box slot{16, 16, 11, 7, 5};
    const Box thumb{on ? 21.0f : 11.0f, 16, 6, 6, 4};
    if (thumb.distance(x, y) <= 0.0f) return bevel(thumb, x, y, 2.5f, true, 0.85f);
    if (slot.distance(x, y) <= 0.0f) {
        // The lit half of an "on" switch glows; an "off" slot stays dim.
        const float base = on ? 0.75f : 0.3f;
        return bevel(slot, x, y, 2.0f, false, base);
    }
    return bevel(frame, x, y, 3.0f, true, faceGradient(y, 3, 29));
}

float button(float x, float y, bool pressed) {
    const Box body{16, 16, 15, 14, 6};
    const float face = pressed ? faceGradient(32 - y, 2, 30) * 0.8f : faceGradient(y, 2, 30);
    float l = bevel(body, x, y, 4.0f, !pressed, face);
    if (l < 0.0f) return l;
    // A small light in the middle, lit when pressed.
    const float o = pressed ? 1.0f : 0.0f;
    const float dot = std::hypot(x - 16.0f - o, y - 16.0f - o);
    if (dot < 4.0f)
        l = pressed ? 1.0f : 0.45f;
    else if (dot < 5.0f)
        l = 0.25f;
    return l;
}

float titleBar(float, float y) {
    const Box body{16, 16, 40, 13, 4}; // wider than the tile: the bar stretches without ends
    float l = bevel(body, 16.0f, y, 4.0f, true, faceGradient(y, 3, 29));
    if (l < 0.0f) return l;
    // Horizontal grip grooves.
    for (float gy : {11.0f, 16.0f, 21.0f}) {
        if (std::fabs(y - gy) < 0.6f) l = 0.32f;
        if (std::fabs(y - gy - 1.0f) < 0.6f) l = 0.95f;
    }
    return l;
}

float closeBox(float x, float y, bool pressed) {
    const Box body{16, 16, 14, 14, 4};
    const float face = pressed ? 0.5f : faceGradient(y, 2, 30);
    float l = bevel(body, x, y, 4.0f, !pressed, face);
    if (l < 0.0f) return l;
    const float o = pressed ? 1.0f : 0.0f;
    const float cross = std::min(segment(x, y, 9 + o, 9 + o, 23 + o, 23 + o),
                                 segment(x, y, 23 + o, 9 + o, 9 + o, 23 + o));
    if (cross < 2.2f) l = mix(pressed ? 1.0f : 0.18f, l, smoothstep(1.4f, 2.2f, cross));
    return l;
}

} // namespace

void paintControls(Image& image) {
    for (Rgb& p : image.pixels)
        p = rgb(0, 0, 0);
    paintTile(image, 0, 0, sliderTrack);
    paintTile(image, 1, 0, sliderKnob);
    paintTile(image, 2, 0, [](float x, float y) { return switchTile(x, y, false); });
    paintTile(image, 3, 0, [](float x, float y) { return switchTile(x, y, true); });
    paintTile(image, 0, 1, [](float x, float y) { return button(x, y, false); });
    paintTile(image, 1, 1, [](float x, float y) { return button(x, y, true); });
    paintTile(image, 2, 1, titleBar);
    paintTile(image, 0, 2, [](float x, float y) { return closeBox(x, y, false); });
    paintTile(image, 1, 2, [](float x, float y) { return closeBox(x, y, true); });
}
