// When the heap is trimmed (every 30 s, and a few frames after a resize), and that a trim
// really gives freed pages back to the system.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/heap_trim.h"

namespace {
// One frame: the clock reading, whether the window was resized just before it, and whether
// that frame must trim.
struct Step {
    int millis;
    bool resized;
    bool trims;
};

struct ScheduleCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const ScheduleCase& c, std::ostream* os) {
    *os << c.name;
}

class TrimSchedule : public ::testing::TestWithParam<ScheduleCase> {};

// Resident anonymous memory of this process in kB, or -1 where /proc does not tell. Unused
// under AddressSanitizer, where the trim test is skipped.
[[maybe_unused]] long residentAnonymousKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> value;
            return value;
        }
        status.ignore(INT_MAX, '\n');
    }
    return -1;
}
} // namespace

TEST_P(TrimSchedule, TrimsOnTheFramesItShould) {
    HeapTrim trim;
    int frame = 0;
    for (const Step& s : GetParam().steps) {
        if (s.resized) trim.resized();
        EXPECT_EQ(trim.frame(s.millis), s.trims) << "frame " << frame << " at " << s.millis;
        ++frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimSchedule,
    ::testing::Values(
        ScheduleCase{"EveryThirtySeconds",
                     {{16, false, false},
                      {29999, false, false},
                      {30000, false, true},
                      {30016, false, false},
                      {59999, false, false},
                      {60000, false, true}}},
        // The third frame after a resize trims, and the thirty seconds count from there.
        ScheduleCase{"ThreeFramesAfterAResize",
                     {{1000, true, false},
                      {1016, false, false},
                      {1032, false, true},
                      {1048, false, false},
                      {30000, false, false},
                      {31032, false, true}}},
        // A second resize before the first one's trim waits its own three frames.
        ScheduleCase{
            "AResizeDuringTheWaitStartsItAgain",
            {{1000, true, false}, {1016, true, false}, {1032, false, false}, {1048, false, true}}},
        // GLUT's count wraps after 24 days: a clock that went back trims and starts again.
        ScheduleCase{"AClockThatWentBack",
                     {{INT_MAX - 10, false, true},
                      {INT_MAX, false, false},
                      {INT_MIN, false, true},
                      {INT_MIN + 29999, false, false},
                      {INT_MIN + 30000, false, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrimHeap, GivesFreedPagesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps its own heap, which the C library cannot trim";
#else
    ASSERT_GE(residentAnonymousKb(), 0) << "no RssAnon in /proc/self/status";
    // 48 MB in blocks small enough to come from the heap, touched so that they are resident,
    // then all freed but the last, which keeps the heap's top from shrinking by itself.
    std::vector<char*> blocks(48 * 1024);
    for (char*& b : blocks) {
        b = static_cast<char*>(std::malloc(1000));
        ASSERT_NE(b, nullptr);
        for (int i = 0; i < 1000; i += 64)
            b[i] = 1;
    }
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        std::free(blocks[i]);
    const long before = residentAnonymousKb();
    EXPECT_TRUE(trimHeap());
    const long after = residentAnonymousKb();
    std::free(blocks.back());
    EXPECT_GT(before - after, 24 * 1024) << "before " << before << " kB, after " << after << " kB";
#endif
}
