// The flash count: linear light per pixel, means per cell and area, turns per area.
#include "support/flash_meter.h"

#include <algorithm>
#include <cmath>

FlashMeter::FlashMeter(int width, int height, int framesPerSecond)
    : width_(width), height_(height), rate_(framesPerSecond), cellW_(width / Columns),
      cellH_(height / Rows), cellLuminance_(Columns * Rows), cellRed_(Columns * Rows) {
    const int areas = (Columns - AreaColumns + 1) * (Rows - AreaRows + 1);
    luminance_.resize(areas);
    red_.resize(areas);
    generalTurns_.resize(areas);
    redTurns_.resize(areas);
    // sRGB to linear light, with the constants WCAG 2.x gives for relative luminance.
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        linear_[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
}

bool FlashMeter::Turns::add(double v, double step, bool general) {
    if (!started) {
        started = true;
        low = high = extreme = v;
        return false;
    }
    // The darker of the two states of a general change must be below DarkerBelow.
    const auto counts = [&](double a, double b) {
        return !general || std::min(a, b) < DarkerBelow;
    };
    if (direction == 0) {
        low = std::min(low, v);
        high = std::max(high, v);
        if (high - low < step) return false;
        direction = v >= high ? 1 : -1;
        extreme = v;
        return counts(low, high);
    }
    if (direction > 0) {
        if (v > extreme) {
            extreme = v;
            return false;
        }
        if (extreme - v < step) return false;
        const double from = extreme;
        direction = -1;
        extreme = v;
        return counts(from, v);
    }
    if (v < extreme) {
        extreme = v;
        return false;
    }
    if (v - extreme < step) return false;
    const double from = extreme;
    direction = 1;
    extreme = v;
    return counts(from, v);
}

void FlashMeter::count(Turns& t, double v, double step, bool general, double& most, int& mostFrame,
                       double& over) {
    const int now = figures_.frames;
    if (t.add(v, step, general)) t.at.push_back(now);
    while (!t.at.empty() && t.at.front() <= now - rate_)
        t.at.pop_front();
    // A flash is a pair of changes.
    const double flashes = t.at.size() / 2.0;
    if (flashes > most) {
        most = flashes;
        mostFrame = now;
    }
    if (flashes > MostFlashesASecond) over = 1;
}

void FlashMeter::frame(const uint8_t* rgba) {
    std::fill(cellLuminance_.begin(), cellLuminance_.end(), 0.0);
    std::fill(cellRed_.begin(), cellRed_.end(), 0.0);
    for (int y = 0; y < cellH_ * Rows; ++y) {
        const uint8_t* p = rgba + static_cast<size_t>(y) * width_ * 4;
        double* lum = &cellLuminance_[(y / cellH_) * Columns];
        double* red = &cellRed_[(y / cellH_) * Columns];
        for (int x = 0; x < cellW_ * Columns; ++x, p += 4) {
            const double r = linear_[p[0]], g = linear_[p[1]], b = linear_[p[2]];
            const int cell = x / cellW_;
            lum[cell] += 0.2126 * r + 0.7152 * g + 0.0722 * b;
            // Saturated red: red at least four fifths of the light.
            if (r > 0 && r >= 4 * (g + b)) red[cell] += (r - g - b) * 320;
        }
    }
    const double perCell = static_cast<double>(cellW_) * cellH_;
    const double perArea = AreaColumns * AreaRows * perCell;
    double generalOver = 0, redOver = 0;
    int area = 0;
    for (int row = 0; row + AreaRows <= Rows; ++row)
        for (int col = 0; col + AreaColumns <= Columns; ++col, ++area) {
            double l = 0, rd = 0;
            for (int dy = 0; dy < AreaRows; ++dy)
                for (int dx = 0; dx < AreaColumns; ++dx) {
                    l += cellLuminance_[(row + dy) * Columns + col + dx];
                    rd += cellRed_[(row + dy) * Columns + col + dx];
                }
            luminance_[area] = l / perArea;
            red_[area] = rd / perArea;
            count(generalTurns_[area], luminance_[area], LuminanceStep, true, figures_.mostGeneral,
                  figures_.mostGeneralFrame, generalOver);
            count(redTurns_[area], red_[area], RedStep, false, figures_.mostRed,
                  figures_.mostRedFrame, redOver);
        }
    figures_.generalOver += generalOver / rate_;
    figures_.redOver += redOver / rate_;
    ++figures_.frames;
}
