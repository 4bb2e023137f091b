// The program's one random sequence: a 15-bit linear congruential generator.
#pragma once
#include <cstdint>

// Uniform in [0, x).
double random(double x);
void seedRandom(uint32_t seed);
uint32_t randomState();
