/* A tiny LD_PRELOAD library that counts buffer swaps (GLX and EGL) for whole-program
 * frame-rate figures. Every half second (or every SWAP_COUNTER_INTERVAL_MS) it writes
 * "swaps first_swap_ms" to the file named by SWAP_COUNTER_FILE: the number of swaps so far
 * and the time from process start (this library's constructor) to the first swap.
 * With SWAP_COUNTER_TIMES it also appends every swap's time (ms from process start, one a
 * line) to that file, held in memory between the periodic writes, for frame-interval
 * percentiles. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double start_ms, first_swap_ms = -1, last_write_ms, interval_ms = 500;
static long swaps;
static FILE* times_file;
/* Swap times not yet written; a full buffer is written at once. */
static double pending[4096];
static int pending_count;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

__attribute__((constructor)) static void counter_start(void) {
    start_ms = now_ms();
    const char* interval = getenv("SWAP_COUNTER_INTERVAL_MS");
    if (interval && atof(interval) > 0) interval_ms = atof(interval);
    const char* times = getenv("SWAP_COUNTER_TIMES");
    if (times && *times) times_file = fopen(times, "w");
}

static void write_times(void) {
    if (!times_file) return;
    for (int i = 0; i < pending_count; ++i)
        fprintf(times_file, "%.3f\n", pending[i]);
    pending_count = 0;
    fflush(times_file);
}

static void count_swap(void) {
    const double t = now_ms();
    if (first_swap_ms < 0) first_swap_ms = t - start_ms;
    ++swaps;
    if (times_file) {
        pending[pending_count++] = t - start_ms;
        if (pending_count == (int)(sizeof(pending) / sizeof(pending[0]))) write_times();
    }
    if (t - last_write_ms > interval_ms || swaps == 1) {
        const char* path = getenv("SWAP_COUNTER_FILE");
        last_write_ms = t;
        write_times();
        if (path) {
            /* Written beside and renamed, so a reader never finds the file half written. */
            char tmp[4096];
            snprintf(tmp, sizeof(tmp), "%s.tmp", path);
            FILE* f = fopen(tmp, "w");
            if (f) {
                fprintf(f, "%ld %.1f\n", swaps, first_swap_ms);
                fclose(f);
                rename(tmp, path);
            }
        }
    }
}

void glXSwapBuffers(void* dpy, unsigned long drawable) {
    static void (*real)(void*, unsigned long);
    if (!real) real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    count_swap();
    real(dpy, drawable);
}

unsigned eglSwapBuffers(void* dpy, void* surface) {
    static unsigned (*real)(void*, void*);
    if (!real) real = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
    count_swap();
    return real(dpy, surface);
}
