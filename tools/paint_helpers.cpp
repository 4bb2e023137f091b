// Colour arithmetic, ramps and relief lighting for the painters.
#include "paint_helpers.h"

#include <algorithm>
#include <cmath>

// Does the painters' colour arithmetic and turns height fields into shading. HeightField::fill
// samples a function at pixel centres, after which reliefLight reads neighbouring heights through
// at, whose wrapped indices carry the slopes across tile borders. Colour results are left
// unclamped.
Rgb rgb(float r, float g, float b) {
    return Rgb{r, g, b};
}

Rgb lerp(const Rgb& a, const Rgb& b, float t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(const Rgb& c, float k) {
    return Rgb{c.r * k, c.g * k, c.b * k};
}

Rgb add(const Rgb& a, const Rgb& b) {
    return Rgb{a.r + b.r, a.g + b.g, a.b + b.b};
}

Rgb ramp(const std::vector<Rgb>& stops, float t) {
    // Needs at least two stops, since size() - 2 is unsigned. With five stops, t = 1 becomes 4, is
    // held to segment 3 with fraction 1, and so gives the last stop.
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(stops.size() - 1);
    const size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
    return lerp(stops[i], stops[i + 1], t - static_cast<float>(i));
}

float HeightField::at(int x, int y) const {
    x = ((x % width) + width) % width;
    y = ((y % height) + height) % height;
    return h[static_cast<size_t>(y) * width + x];
}

void HeightField::fill(const std::function<float(float u, float v)>& f) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            h[static_cast<size_t>(y) * width + x] =
                f((x + 0.5f) / static_cast<float>(width), (y + 0.5f) / static_cast<float>(height));
}

float reliefLight(const HeightField& field, int x, int y, float strength) {
    const float dx = (field.at(x + 1, y) - field.at(x - 1, y)) * strength;
    const float dy = (field.at(x, y + 1) - field.at(x, y - 1)) * strength;
    // Normal (-dx, -dy, 1) against a light from the upper left (image y grows downward).
    const float nx = -dx, ny = -dy, nz = 1.0f;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float lx = -0.55f, ly = -0.55f, lz = 0.63f;
    // Dividing by lz makes level ground come out as 1.
    return std::max(0.0f, (nx * lx + ny * ly + nz * lz) / len) / lz;
}
