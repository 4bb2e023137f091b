// WAV output: 16-bit PCM, mono, 44,100 Hz (mono so the program can place sounds in 3D).
#pragma once

#include <string>
#include <vector>

constexpr int WavRate = 44100;

// Samples in [-1, 1] (clipped); returns 0 on success, 1 when the file cannot be written.
int writeWav(const std::string& path, const std::vector<float>& samples);
