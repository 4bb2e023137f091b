// The flash count: linear light per pixel, means and turns per cell, rates per field.
#include "support/flash_meter.h"

#include <algorithm>
#include <cmath>

// The cell size is rounded down, so leftover pixels at the right and bottom edges are not
// measured. The picture needs at least Columns by Rows pixels, otherwise a cell has no area and
// the means in frame() divide by zero.
FlashMeter::FlashMeter(int width, int height, int framesPerSecond)
    : width_(width), rate_(framesPerSecond), cellW_(width / Columns), cellH_(height / Rows),
      cellLuminance_(Columns * Rows), cellRed_(Columns * Rows), generalRates_(Columns * Rows),
      redRates_(Columns * Rows), generalTurns_(Columns * Rows), redTurns_(Columns * Rows) {
    // sRGB to linear light, with the constants WCAG 2.x gives for relative luminance.
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        linear_[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
}

// Returns true when a swing of at least step completes and counts. With step 0.1 and general
// false, the values 0.2, 0.35, 0.5, 0.45, 0.3 give false, true, false, false, true: the rise
// counts once, and the fall counts when it is 0.2 below the peak.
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
    // Until the first full swing there is no direction, so the range widens from the first value
    // and even a slow drift adds up. Since high already includes v, v >= high means the swing went
    // up.
    if (direction == 0) {
        low = std::min(low, v);
        high = std::max(high, v);
        if (high - low < step) return false;
        direction = v >= high ? 1 : -1;
        extreme = v;
        return counts(low, high);
    }
    // While rising, a new high just moves the peak. A fall is measured from that peak and not from
    // the previous frame, so a gradual fade is one change and small jitter is none.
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

double FlashMeter::rate(Turns& t, double v, double step, bool general) {
    const int now = figures_.frames;
    if (t.add(v, step, general)) t.at.push_back(now);
    // Entries are added in frame order, so the oldest are at the front. At 30 frames a second and
    // frame 40, those up to 10 are dropped and 11 to 40 remain, exactly one second.
    while (!t.at.empty() && t.at.front() <= now - rate_)
        t.at.pop_front();
    // A flash is a pair of changes.
    return t.at.size() / 2.0;
}

void FlashMeter::fields(const std::vector<double>& cellRates, double& most, int& mostFrame,
                        double& over) {
    double cells[AreaColumns * AreaRows];
    bool anyOver = false;
    for (int row = 0; row + AreaRows <= Rows; ++row)
        for (int col = 0; col + AreaColumns <= Columns; ++col) {
            int n = 0;
            for (int dy = 0; dy < AreaRows; ++dy)
                for (int dx = 0; dx < AreaColumns; ++dx)
                    cells[n++] = cellRates[(row + dy) * Columns + col + dx];
            // The rate a quarter of the field reaches: its fourth fastest cell.
            std::nth_element(cells, cells + AreaCellsFlashing - 1, cells + n,
                             [](double a, double b) { return a > b; });
            // At least AreaCellsFlashing cells of this field flash at this rate or faster, so a
            // few fast cells alone cannot raise the figure.
            const double flashes = cells[AreaCellsFlashing - 1];
            // The strict comparison keeps the first frame that reached the peak when later ones
            // equal it.
            if (flashes > most) {
                most = flashes;
                mostFrame = figures_.frames;
            }
            if (flashes > MostFlashesASecond) anyOver = true;
        }
    // One frame's duration is added however many fields are over, so the total is in seconds: 15
    // such frames at 30 a second add 0.5.
    if (anyOver) over += 1.0 / rate_;
}

// Expects tightly packed RGBA rows of the full width, one call per frame in order, since time is
// counted in frames. The sums start afresh on each call, but the turns carry over.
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
    for (int c = 0; c < Columns * Rows; ++c) {
        cellLuminance_[c] /= perCell;
        cellRed_[c] /= perCell;
        generalRates_[c] = rate(generalTurns_[c], cellLuminance_[c], LuminanceStep, true);
        redRates_[c] = rate(redTurns_[c], cellRed_[c], RedStep, false);
    }
    fields(generalRates_, figures_.mostGeneral, figures_.mostGeneralFrame, figures_.generalOver);
    fields(redRates_, figures_.mostRed, figures_.mostRedFrame, figures_.redOver);
    // Raised last, so the turns and peaks of this call all carry the same frame index, counted
    // from 0.
    ++figures_.frames;
}
