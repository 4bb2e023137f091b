// The process's CPU reading counts every thread's time (a software renderer's rasterizer
// threads are the process's), and the usable cores follow the affinity mask.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <thread>

#include "core/process_cpu.h"

namespace {
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Works until this thread itself has used the given CPU seconds.
void burn(double seconds) {
    const double start = threadCpuSeconds();
    volatile double x = 1;
    while (threadCpuSeconds() - start < seconds)
        for (int i = 0; i < 10000; ++i)
            x = x * 1.0000001 + 1e-9;
}
} // namespace

TEST(ProcessCpu, CountsTheTimeOfEveryThread) {
    const double before = processCpuSeconds();
    std::thread a(burn, 0.15), b(burn, 0.15);
    a.join();
    b.join();
    const double used = processCpuSeconds() - before;
    // Two other threads' 0.3 s, none of it this thread's.
    EXPECT_GE(used, 0.29);
    EXPECT_LT(used, 1.0);
}

TEST(ProcessCpu, UsableCoresFollowTheAffinityMask) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    const int cores = usableCores();
    EXPECT_EQ(cores, CPU_COUNT(&all));
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(usableCores(), 1);
    sched_setaffinity(0, sizeof(all), &all);
    EXPECT_EQ(usableCores(), cores);
}
