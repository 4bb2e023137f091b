// The program's one random sequence: a 15-bit linear congruential generator.
#include "core/random.h"

namespace {
uint32_t state = 0;
}

void seedRandom(uint32_t seed) {
    state = seed;
}
uint32_t randomState() {
    return state;
}

double random(double x) {
    state = state * 214013u + 2531011u;
    const uint32_t r = (state >> 16) & 0x7FFFu;
    return r / 32768.0 * x;
}
