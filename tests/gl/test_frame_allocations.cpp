// No heap allocation while frames run: global operator new is counted, but only between
// startCounting and stopCounting, so the rest of this test binary is not affected.
// Allocations made inside the GL driver (Mesa compiles state into code as it meets it) are
// the driver's own and are not counted.
#include <GL/gl.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "support/gl_context.h"
#include "support/wired_world.h"

namespace {
bool counting = false;
long allocations = 0;

bool calledFromGlDriver() {
    void* frames[48];
    const int n = backtrace(frames, 48);
    for (int i = 1; i < n; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        const char* f = info.dli_fname;
        if (std::strstr(f, "_dri.so") || std::strstr(f, "libLLVM") || std::strstr(f, "libGL") ||
            std::strstr(f, "libEGL") || std::strstr(f, "libglapi") || std::strstr(f, "libgallium"))
            return true;
    }
    return false;
}

void count() {
    if (!counting) return;
    counting = false; // backtrace may allocate on first use
    if (!calledFromGlDriver()) ++allocations;
    counting = true;
}

void* countedAllocation(std::size_t size) {
    count();
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void startCounting() {
    allocations = 0;
    counting = true;
}
long stopCounting() {
    counting = false;
    return allocations;
}
} // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace fs = std::filesystem;

TEST(AllocationCounter, CountsOnlyWhileOn) {
    int* outside = new int(1);
    startCounting();
    int* inside = new int(2);
    const long counted = stopCounting();
    delete inside;
    delete outside;
    EXPECT_EQ(counted, 1);
}

namespace {
// 400 frames, 16 s of the test clock: the intro, its shatter at 8 s and the main step from
// 10 s; then hold (2), orbit, wander and manual flight with thrust and brake, each for a
// stretch of frames, with camera-mode keys, arrows and mouse between frames.
void runFrames() {
    for (int frame = 0; frame < 400; ++frame) {
        testPlatform.millis += 40;
        if (frame == 260 || frame == 290 || frame == 320) handleKey('v', 0, 0);
        if (frame == 330) {
            handleSpecialKey(KeyUp, 0, 0);
            handleMouseButton(ButtonLeft, ButtonDown, 200, 200);
        }
        if (frame == 360) {
            handleSpecialKeyUp(KeyUp, 0, 0);
            handleMouseButton(ButtonLeft, ButtonUp, 200, 200);
            handleMouseButton(ButtonMiddle, ButtonDown, 210, 190);
        }
        if (frame > 330 && frame % 5 == 0) handleMouseMove(220 + frame % 7, 230);
        runFrame();
    }
}
} // namespace

// A few hundred frames of the whole pipeline through the intro, its shatter and into the
// main step, with camera-mode keys, arrows and mouse between frames, allocate nothing.
TEST_F(GlTest, FramesRunWithoutHeapAllocation) {
    char pattern[] = "/tmp/vellumora_frames_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(pattern);

    // The same frames once uncounted first: the driver compiles code for every state it
    // meets for the first time, and each of its allocations would cost a backtrace while
    // counting (minutes on a cold shader cache). The counted run starts afresh.
    startProgram(256, 256);
    runFrames();
    startProgram(256, 256);
    startCounting();
    runFrames();
    const long counted = stopCounting();

    fs::current_path(previous);
    fs::remove_all(pattern);
    EXPECT_EQ(counted, 0);
}
