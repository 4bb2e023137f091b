#include "core/heap_trim.h"

// Any C library header tells whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool HeapTrim::frame(int nowMillis) {
    bool due = false;
    if (framesToResizeTrim > 0 && --framesToResizeTrim == 0) due = true;
    // GLUT's millisecond count wraps after 24 days; a clock that went back counts as due.
    const long long since = static_cast<long long>(nowMillis) - lastMillis;
    if (since >= IntervalMillis || since < 0) due = true;
    if (!due) return false;
    lastMillis = nowMillis;
    framesToResizeTrim = 0;
    trimHeap();
    ++trims;
    return true;
}

bool trimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}
