// A decoded WAV file held in one OpenAL buffer, and the decoder that makes one.
#pragma once

struct Sample {
    unsigned buffer = 0; // OpenAL buffer name
    int rate = 0;        // the file's sample rate, the base of frequency changes
    int byName = 0;      // loaded by a play by name: owned by the sound system, freed after playing
};

// Decodes a WAV file (any channel count, mixed down to mono so OpenAL can place it) into a
// new buffer. Returns null and sets error to a sound-error code (9 file not found, 10 unknown
// format, 11 loading error, 12 out of memory) when it cannot.
Sample* decodeSample(const char* fileName, int& error);
// Deletes the buffer and the sample; the caller has detached it from every source.
void destroySample(Sample* sample);
