// Small colour and relief helpers shared by the painters.
#pragma once

#include "bmp_writer.h"

#include <functional>
#include <vector>

constexpr float Pi = 3.14159265358979f;

Rgb rgb(float r, float g, float b);
Rgb lerp(const Rgb& a, const Rgb& b, float t);
Rgb scale(const Rgb& c, float k);
Rgb add(const Rgb& a, const Rgb& b);

// Piecewise-linear colour ramp through evenly spaced stops, t in [0, 1].
Rgb ramp(const std::vector<Rgb>& stops, float t);

// A height field sampled per pixel, with wrap-around neighbours so lighting tiles too.
struct HeightField {
    int width, height;
    std::vector<float> h;
    HeightField(int w, int hgt) : width(w), height(hgt), h(static_cast<size_t>(w) * hgt) {}
    float at(int x, int y) const;
    void fill(const std::function<float(float u, float v)>& f);
};

// Lambert light from the upper left on the relief (strength scales the slopes); result ~[0, 1.3].
float reliefLight(const HeightField& field, int x, int y, float strength);
