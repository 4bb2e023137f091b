// A gl-tier fixture for the shell: the offscreen target plus the singletons a frame reads,
// put back to a known state (test platform clock, defaults, a 256 x 256 screen).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/shell.h"
#include "app/singletons.h"
#include "support/gl_context.h"
#include "support/test_platform.h"
#include "support/wired_world.h"
#include "text/app_log.h"

class ShellGlTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        useTestPlatform();
        resetShellState();
        prefs = Prefs{};
        prefs.applyDefaults();
        prefs.screenClear = 0;
        prefs.fade = 0;
        prefs.fov = 90;
        screen = Screen{};
        screen.width = OffscreenGl::width();
        screen.height = OffscreenGl::height();
        screen.prefs = &prefs;
        screen.camera = &camera;
        camera.fov = 90;
        frameClock = FrameClock{};
        wireContext();
    }
    void TearDown() override {
        leaveTempFolder();
        pictureBuffer.release();
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }
    // Shows the picture in the test's own target and reads one pixel there.
    Rgba shown(int x, int y) {
        pictureBuffer.present(static_cast<unsigned>(target));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        const Rgba p = OffscreenGl::pixel(x, y);
        pictureBuffer.bind();
        return p;
    }
    // Runs the body in a fresh folder, so that the log lands there; the folder goes when the
    // body leaves it, or at the end of the test.
    std::string enterTempFolder() {
        char tmpl[] = "/tmp/vellumora-gl-XXXXXX";
        if (!mkdtemp(tmpl)) return "";
        tempFolder = tmpl;
        if (!getcwd(previousFolder, sizeof(previousFolder))) previousFolder[0] = 0;
        if (chdir(tempFolder.c_str()) != 0) return "";
        resetLogForTest();
        return tempFolder;
    }
    void leaveTempFolder() {
        if (tempFolder.empty()) return;
        if (previousFolder[0] && chdir(previousFolder) != 0) previousFolder[0] = 0;
        resetLogForTest();
        std::error_code ignored;
        std::filesystem::remove_all(tempFolder, ignored);
        tempFolder.clear();
    }
    static void drawRect(float x0, float y0, float x1, float y1, float r, float g, float b,
                         float a = 1) {
        glColor4f(r, g, b, a);
        glRectf(x0, y0, x1, y1);
    }

    GLint target = 0;
    char previousFolder[4096] = {};
    std::string tempFolder;
};
