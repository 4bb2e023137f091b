// The procedural pictures as pure pixel fills (no GL), so the formulas can be checked
// byte for byte; the Texture generators upload what these compute.
#pragma once
#include <cstdint>

constexpr int Procedural128 = 128;
constexpr int Procedural256 = 256;

// Stores a channel value the generators' way: truncated toward zero, low 8 bits kept.
// Values outside the int range (or not a number) store 0.
uint8_t storeChannel(float v);

// 128 x 128 RGBA, rows from row 0 upward. Kind 6: soft discs; kind 14: rounded square.
void fillRgba128(unsigned kind, float p, int n, uint8_t* out);
// 128 x 128 luminance-alpha. Kind 0: grainy disc of radius p, grain n.
void fillLuminance128(unsigned kind, float p, int n, uint8_t* out);
// 256 x 256 RGBA. Kind 0: disc with floor noise.
void fillRgba256(unsigned kind, float p, int n, uint8_t* out);
// 128 RGBA texels. Kind 0: hump of half width p, grain n.
void fill1D(unsigned kind, float p, int n, uint8_t* out);
