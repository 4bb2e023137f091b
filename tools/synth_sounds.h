// The four sound effects, synthesised at 44,100 Hz mono, peaks normalised just below full scale.
#pragma once

#include <vector>

std::vector<float> synthCricket();    // a few chirps, about 1 s
std::vector<float> synthWolf();       // a distant howl, about 3 s
std::vector<float> synthIntroChord(); // a rich chord swelling slowly, about 8 s
std::vector<float> synthHit();        // a short percussive hit
