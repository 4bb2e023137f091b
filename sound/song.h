// A tracker module decoded with libopenmpt and streamed into one OpenAL source through a
// short queue of buffers that the frame loop tops up.
#pragma once

#include <cstdint>

struct openmpt_module;

struct Song {
    // Six buffers of 4096 frames hold about 0.55 s at 44 kHz: a frame gap of 100 ms (or a
    // stall of several hundred) is bridged by what is already queued.
    static constexpr int bufferCount = 6;
    static constexpr int bufferFrames = 4096;

    openmpt_module* module = nullptr;
    unsigned source = 0;
    unsigned buffers[bufferCount] = {};
    int rate = 44100;
    int playing = 0;
    int16_t pcm[bufferFrames * 2] = {};
};

// Reads and decodes the module file, with its own source and buffers; it repeats for ever.
// Null with error set (9 file not found, 10 unknown format, 12 out of memory) when it cannot.
Song* openSong(const char* fileName, int rate, int& error);
// Starts from the beginning with a full queue; nothing when it already plays.
void songPlay(Song* song);
void songStop(Song* song);
// Refills the buffers the source has finished and restarts a source that ran dry.
void songTopUp(Song* song);
void songSetGain(Song* song, float gain);
void closeSong(Song* song);
