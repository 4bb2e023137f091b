// The process's own CPU time and the cores it may run on: what the render scale's controller
// weighs a frame by. A software renderer's rasterizer threads belong to the process, so their
// time is in the reading.
#pragma once

// User plus system CPU seconds of every thread of the process so far.
double processCpuSeconds();

// The cores this process may run on (its affinity mask), at least 1.
int usableCores();
