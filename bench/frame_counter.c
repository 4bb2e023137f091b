/* A preloaded frame recorder for whole-program figures: every buffer swap writes one line
 * "<interval us> <glReadPixels calls> <glVertex3fv calls>" for the frame it ends, to the
 * file named by FRAME_LOG. A capture frame reads pixels; a 60 x 60 shatter frame sends
 * 14,400 glVertex3fv. Built and used by bench/frame_costs.sh. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* logFile;
static char logBuffer[1 << 16];
static long long lastSwap;
static long readCalls, vertexCalls;

static long long microseconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static void* next(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

void glXSwapBuffers(Display* d, GLXDrawable w) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))next("glXSwapBuffers");
    real(d, w);
    const long long now = microseconds();
    if (!logFile) {
        const char* path = getenv("FRAME_LOG");
        logFile = fopen(path ? path : "frames.log", "w");
        if (logFile) setvbuf(logFile, logBuffer, _IOFBF, sizeof logBuffer);
    }
    if (logFile && lastSwap)
        fprintf(logFile, "%lld %ld %ld\n", now - lastSwap, readCalls, vertexCalls);
    if (logFile && now / 1000000 != lastSwap / 1000000) fflush(logFile);
    lastSwap = now;
    readCalls = vertexCalls = 0;
}

__attribute__((destructor)) static void flushLog(void) {
    if (logFile) fflush(logFile);
}

void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p) {
    static void (*real)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    if (!real)
        real =
            (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))next("glReadPixels");
    ++readCalls;
    real(x, y, w, h, f, t, p);
}

void glVertex3fv(const GLfloat* v) {
    static void (*real)(const GLfloat*);
    if (!real) real = (void (*)(const GLfloat*))next("glVertex3fv");
    ++vertexCalls;
    real(v);
}
