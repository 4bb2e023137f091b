// getrusage covers every thread of the process, the rasterizer's included.
#include "core/process_cpu.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

// Asks the operating system for the process's CPU time and usable cores, falling back to 0 seconds
// when the reading fails and to 1 core when neither core count is available.
double processCpuSeconds() {
    rusage use{};
    if (getrusage(RUSAGE_SELF, &use) != 0) return 0;
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    // Reached, for example, when the kernel's CPU mask is larger than cpu_set_t.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
