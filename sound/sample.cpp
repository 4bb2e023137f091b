// WAV decoding with libsndfile into mono 16-bit OpenAL buffers.
#include "sound/sample.h"

#include <AL/al.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <vector>

namespace {
// Longer files than this are refused rather than decoded into a huge buffer.
constexpr sf_count_t maxFrames = 48000 * 600;
} // namespace

// On success the caller owns the result and error keeps its old value. The buffer calls below need
// a current OpenAL context.
Sample* decodeSample(const char* fileName, int& error) {
    if (!fileName) {
        error = 14;
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(fileName, SFM_READ, &info);
    if (!file) {
        struct stat st;
        // A file that exists but that libsndfile cannot open gives 10; one that stat cannot reach
        // gives 9.
        error = stat(fileName, &st) == 0 ? 10 : 9;
        return nullptr;
    }
    // These bounds come before the allocation and the division by the channel count, both of which
    // rely on them.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1 || info.frames > maxFrames) {
        sf_close(file);
        error = info.frames > maxFrames ? 12 : 11;
        return nullptr;
    }
    std::vector<short> frames(static_cast<size_t>(info.frames) * info.channels);
    // The read may deliver fewer frames than the header promised; the mono copy is sized by what
    // arrived, so a short file still plays.
    const sf_count_t got = sf_readf_short(file, frames.data(), info.frames);
    sf_close(file);
    if (got < 1) {
        error = 11;
        return nullptr;
    }
    std::vector<short> mono(static_cast<size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        // Summing in int keeps loud channels from overflowing a short: 30000 and 20000 add to
        // 50000, then average to 25000.
        int sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += frames[static_cast<size_t>(i) * info.channels + c];
        mono[static_cast<size_t>(i)] = static_cast<short>(sum / info.channels);
    }

    // Clears any older error, so the checks below report only these calls.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        error = 12;
        return nullptr;
    }
    alBufferData(buffer, AL_FORMAT_MONO16, mono.data(),
                 static_cast<ALsizei>(mono.size() * sizeof(short)), info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        error = 12;
        return nullptr;
    }
    Sample* sample = new Sample;
    sample->buffer = buffer;
    sample->rate = info.samplerate;
    return sample;
}

void destroySample(Sample* sample) {
    if (!sample) return;
    alDeleteBuffers(1, &sample->buffer);
    delete sample;
}
