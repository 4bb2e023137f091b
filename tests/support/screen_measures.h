// Measures of the program's pictures that survive noise: where the intro puts its frame and
// logo, how much of a region changed, how much of a picture is coloured.
#pragma once

#include <cstdint>

#include "support/program_run.h"

// A region as fractions of the picture, from the top-left.
struct Box {
    double x0, y0, x1, y1;
};
// The intro's glow frame lies outside the inner box and its logo inside the centre box,
// however it rocks.
constexpr Box FrameInside{0.1875, 0.21, 0.8125, 0.79};
constexpr Box Centre{0.25, 0.3, 0.75, 0.7};

// The frame is drawn in pure blue; the logo's mirror texture makes it bright in every channel.
bool frameBlue(const uint8_t* c);
bool logoBright(const uint8_t* c);

// Fraction of the pixels inside (or outside) the box, below the status strip, that pass.
double boxFraction(const Picture& p, const Box& b, bool in, bool (*test)(const uint8_t*));
// Fraction of the pixels inside (or outside) the box that differ between two pictures.
double boxChanged(const Picture& a, const Picture& b, const Box& box, bool in);

// The intro's thresholds: some frame outside the inner box, no blue in the middle, some logo.
constexpr double IntroFrameAtLeast = 0.01, IntroBlueInMiddleBelow = 0.002, IntroLogoAtLeast = 0.01;
bool introShown(const Picture& p);

// Fraction of pixels whose channels differ by more than the margin (not grey or black).
double colouredFraction(const Picture& p, int margin);
