// Offscreen OpenGL for the gl tier: a Mesa compatibility context on EGL's surfaceless
// platform, drawing into a framebuffer object that tests read back with glReadPixels.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

class OffscreenGl {
  public:
    // Makes the shared context current and (re)creates a width x height RGBA8 + depth target.
    static void open(int width, int height);
    static int width();
    static int height();
    static Rgba pixel(int x, int y);
    static std::vector<Rgba> readAll();
    // Puts the fixed-function state back to GL's defaults between tests.
    static void resetState();
};

// A gl-tier fixture: a fresh 256 x 256 target with default GL state for every test.
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        OffscreenGl::open(256, 256);
        OffscreenGl::resetState();
    }
};
