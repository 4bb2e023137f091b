// Module streaming: libopenmpt renders stereo 16-bit frames into a queue of OpenAL buffers.
#include "sound/song.h"

#include <AL/al.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <vector>

namespace {
// Renders the next block into the buffer; false at the end of the module.
bool fill(Song* song, ALuint buffer) {
    // Returns the frames actually rendered, which can be fewer than asked for; each call continues
    // where the last one ended.
    const size_t frames = openmpt_module_read_interleaved_stereo(song->module, song->rate,
                                                                 Song::bufferFrames, song->pcm);
    if (frames == 0) return false;
    // A stereo 16-bit frame takes 4 bytes, so a full block is 4096 * 4 = 16384 bytes. OpenAL
    // copies the data, which lets one pcm array serve every buffer.
    alBufferData(buffer, AL_FORMAT_STEREO16, song->pcm, static_cast<ALsizei>(frames * 4),
                 song->rate);
    return alGetError() == AL_NO_ERROR;
}

// A buffer that could not be filled stays off the queue until songPlay offers all of them again.
void queueFresh(Song* song, ALuint buffer) {
    if (fill(song, buffer)) alSourceQueueBuffers(song->source, 1, &buffer);
}
} // namespace

Song* openSong(const char* fileName, int rate, int& error) {
    FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) {
        error = 9;
        return nullptr;
    }
    std::vector<char> bytes;
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);

    // libopenmpt keeps what it needs from the bytes, so the vector may go when this function
    // returns.
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, nullptr, nullptr, nullptr);
    if (!module) {
        error = 10;
        return nullptr;
    }
    // -1 repeats without end, so a looping module does not run out of frames in fill.
    openmpt_module_set_repeat_count(module, -1);

    alGetError();
    Song* song = new Song;
    song->module = module;
    song->rate = rate;
    alGenSources(1, &song->source);
    if (alGetError() != AL_NO_ERROR) {
        openmpt_module_destroy(module);
        delete song;
        error = 12;
        return nullptr;
    }
    alGenBuffers(Song::bufferCount, song->buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &song->source);
        openmpt_module_destroy(module);
        delete song;
        error = 12;
        return nullptr;
    }
    // The music sits on the listener whatever the camera does.
    alSourcei(song->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(song->source, AL_POSITION, 0, 0, 0);
    alSourcef(song->source, AL_ROLLOFF_FACTOR, 0);
    return song;
}

void songPlay(Song* song) {
    if (song->playing) return;
    openmpt_module_set_position_seconds(song->module, 0);
    // Every buffer must be off the queue here, since OpenAL refuses new data for a queued one;
    // songStop sees to that.
    for (ALuint buffer : song->buffers)
        queueFresh(song, buffer);
    alSourcePlay(song->source);
    song->playing = 1;
}

void songStop(Song* song) {
    alSourceStop(song->source);
    // Detaches the whole queue at once, which OpenAL allows only on a source that is not playing,
    // hence the stop first.
    alSourcei(song->source, AL_BUFFER, 0);
    song->playing = 0;
}

void songTopUp(Song* song) {
    if (!song->playing) return;
    ALint processed = 0;
    alGetSourcei(song->source, AL_BUFFERS_PROCESSED, &processed);
    // Buffers come back in the order they were queued, so refilling them one by one keeps the
    // music in sequence.
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(song->source, 1, &buffer);
        queueFresh(song, buffer);
    }
    ALint state = 0, queued = 0;
    alGetSourcei(song->source, AL_SOURCE_STATE, &state);
    alGetSourcei(song->source, AL_BUFFERS_QUEUED, &queued);
    // A source that used up its queue stops by itself, and queueing more does not restart it. The
    // finished blocks are already unqueued, so playback resumes with new ones.
    if (state != AL_PLAYING && queued > 0) alSourcePlay(song->source);
}

void songSetGain(Song* song, float gain) {
    alSourcef(song->source, AL_GAIN, gain);
}

void closeSong(Song* song) {
    if (!song) return;
    // Stopping empties the queue; OpenAL will not delete buffers still attached to a source.
    songStop(song);
    alDeleteSources(1, &song->source);
    alDeleteBuffers(Song::bufferCount, song->buffers);
    openmpt_module_destroy(song->module);
    delete song;
}
