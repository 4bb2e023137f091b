// Measures of the program's pictures for the end-to-end tests.
#include "support/screen_measures.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Right and bottom edges are exclusive: at a width of 1280, FrameInside spans x 240 to 1039
// (0.1875 * 1280 = 240, 0.8125 * 1280 = 1040).
bool inside(const Picture& p, const Box& b, int x, int y) {
    return x >= b.x0 * p.width && x < b.x1 * p.width && y >= b.y0 * p.height && y < b.y1 * p.height;
}
} // namespace

bool frameBlue(const uint8_t* c) {
    return c[2] > 100 && c[0] < 60 && c[1] < 60;
}

bool logoBright(const uint8_t* c) {
    return c[0] > 110 && c[1] > 110 && c[2] > 110;
}

// The divisor counts only pixels on the chosen side of the box, so the result is a share of that
// region; with no such pixel it is 0.
double boxFraction(const Picture& p, const Box& b, bool in, bool (*test)(const uint8_t*)) {
    long hits = 0, n = 0;
    for (int y = StatusStrip; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (inside(p, b, x, y) != in) continue;
            ++n;
            if (test(p.at(x, y))) ++hits;
        }
    }
    return n ? static_cast<double>(hits) / n : 0;
}

// Both pictures must have the same size: the loops follow a, and at() checks no bounds. A pixel
// counts once, however many of its channels differ by more than 24.
double boxChanged(const Picture& a, const Picture& b, const Box& box, bool in) {
    long changed = 0, n = 0;
    for (int y = StatusStrip; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (inside(a, box, x, y) != in) continue;
            ++n;
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > 24) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return n ? static_cast<double>(changed) / n : 0;
}

bool introShown(const Picture& p) {
    return !p.empty() && boxFraction(p, FrameInside, false, frameBlue) > IntroFrameAtLeast &&
           boxFraction(p, Centre, true, frameBlue) < IntroBlueInMiddleBelow &&
           boxFraction(p, Centre, true, logoBright) > IntroLogoAtLeast;
}

// Unlike the box measures this includes the status strip. A pixel of 200, 180, 190 has a spread of
// 20, so a margin of 24 leaves it out.
double colouredFraction(const Picture& p, int margin) {
    long coloured = 0;
    const long n = static_cast<long>(p.width) * p.height;
    for (long i = 0; i < n; ++i) {
        const uint8_t* c = &p.rgb[i * 3];
        const int hi = std::max({c[0], c[1], c[2]});
        const int lo = std::min({c[0], c[1], c[2]});
        if (hi - lo > margin) ++coloured;
    }
    return n ? static_cast<double>(coloured) / n : 0;
}
