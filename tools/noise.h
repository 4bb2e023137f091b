// Deterministic random numbers and tileable noise for the painted textures and synthesised sounds.
#pragma once

#include <cstdint>

// A small fixed-seed generator (xorshift32), so every run gives the same numbers.
class Rng {
  public:
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    uint32_t next();
    float uniform();                 // [0, 1)
    float range(float lo, float hi); // [lo, hi)

  private:
    uint32_t state;
};

// Value noise on a lattice that repeats every `period` cells in x and y, so a texture that
// samples one whole period tiles seamlessly.
float periodicNoise(float x, float y, int period, uint32_t seed);

// Sum of octaves of periodicNoise, result roughly in [0, 1]; the period doubles with each octave.
float periodicFbm(float x, float y, int period, int octaves, uint32_t seed);

// Distances to the nearest and second-nearest feature point of a cellular pattern that repeats
// every `period` cells; x and y in cell units.
struct CellDistances {
    float nearest;
    float second;
};
CellDistances periodicCells(float x, float y, int period, uint32_t seed);

float smoothstep(float edge0, float edge1, float x);
float mix(float a, float b, float t);
