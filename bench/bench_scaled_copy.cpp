// The copy of the picture into the window below scale 1, the renderer's own stretch against
// the one made on the CPU, and each step of the latter: the picture read back at its size, the
// stretch, the window-sized upload and the unscaled copy into the window. Offscreen (EGL),
// into a blue-first target of the window's size (the X window's byte order); CPU ms a copy
// (this process's, all threads) and wall ms, medians of 40 copies, at each size and scale.
//     LP_NUM_THREADS=4 build/bench/bench_scaled_copy
#include <GL/gl.h>
#include <GL/glext.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/picture_stretch.h"
#include "support/gl_context.h"

namespace {
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A texture of w x h with a framebuffer drawing into it; blue-first data when `bgra`.
GLuint target(int w, int h, bool bgra, GLuint& texture, GLenum internal = GL_RGBA8) {
    std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(i * 2654435761u);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return fb;
}

struct Times {
    double cpu, wall;
};

Times measure(const std::function<void()>& step) {
    std::vector<double> cpu, wall;
    for (int i = 0; i < 40; ++i) {
        glFinish();
        const double c0 = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        glFinish();
        cpu.push_back(cpuMs() - c0);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}
} // namespace

int main() {
    OffscreenGl::open(16, 16);
    const int sizes[][2] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    const float scales[] = {0.35f, 0.7f};
    std::printf("%-10s %-5s %-28s %8s %8s\n", "window", "scale", "copy", "CPU ms", "wall ms");
    for (const auto& size : sizes) {
        const int W = size[0], H = size[1];
        GLuint windowTexture = 0, uploadTexture = 0;
        const GLuint window = target(W, H, true, windowTexture, getenv("BX_RGB") ? GL_RGB8 : GL_RGBA8);
        const GLuint upload = target(W, H, true, uploadTexture);
        for (float scale : scales) {
            const int w = static_cast<int>(W * scale + 0.5f),
                      h = static_cast<int>(H * scale + 0.5f);
            GLuint pictureTexture = 0;
            const GLuint picture = target(w, h, false, pictureTexture);
            std::vector<uint32_t> small(static_cast<size_t>(w) * h),
                large(static_cast<size_t>(W) * H);
            PictureStretch stretch;
            auto blit = [](GLuint from, GLuint to, int fw, int fh, int tw, int th) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
                glBlitFramebuffer(0, 0, fw, fh, 0, 0, tw, th, GL_COLOR_BUFFER_BIT,
                                  fw == tw && fh == th ? GL_NEAREST : GL_LINEAR);
            };
            auto read = [&] {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, picture);
                glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, small.data());
            };
            auto give = [&] {
                glBindTexture(GL_TEXTURE_2D, uploadTexture);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE,
                                large.data());
            };
            const struct {
                const char* name;
                std::function<void()> step;
            } steps[] = {
                {"renderer's linear stretch", [&] { blit(picture, window, w, h, W, H); }},
                {"on the CPU, all steps",
                 [&] {
                     read();
                     stretch.stretch(small.data(), w, h, large.data(), W, H);
                     give();
                     blit(upload, window, W, H, W, H);
                 }},
                {"  read back", read},
                {"  stretch", [&] { stretch.stretch(small.data(), w, h, large.data(), W, H); }},
                {"  upload", give},
                {"  unscaled copy", [&] { blit(upload, window, W, H, W, H); }},
            };
            for (const auto& s : steps) {
                const Times t = measure(s.step);
                std::printf("%4dx%-5d %-5.2f %-28s %8.2f %8.2f\n", W, H, scale, s.name, t.cpu,
                            t.wall);
            }
            glDeleteFramebuffers(1, &picture);
            glDeleteTextures(1, &pictureTexture);
        }
        glDeleteFramebuffers(1, &window);
        glDeleteFramebuffers(1, &upload);
        glDeleteTextures(1, &windowTexture);
        glDeleteTextures(1, &uploadTexture);
    }
    return 0;
}
