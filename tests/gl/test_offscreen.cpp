// The offscreen context draws with real GL and reads back the pixels it drew.
#include "support/gl_context.h"

TEST_F(GlTest, ClearAndRectangleReadBack) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 256, 0, 256, -1, 1);
    glColor3f(1, 0, 0);
    glRectf(10, 10, 20, 20);
    const Rgba inside = OffscreenGl::pixel(15, 15);
    const Rgba outside = OffscreenGl::pixel(100, 100);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.b, 0);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.b, 255);
}
