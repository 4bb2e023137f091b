// The sound system over OpenAL Soft: set-up and driver choice, one-shot effects from a fixed
// pool of sources, the listener on the camera, and the music stream.
#include "sound/sound_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/app_context.h"
#include "core/file_paths.h"
#include "core/view_cam.h"
#include "sound/sample.h"
#include "sound/song.h"
#include "text/app_log.h"

// The open device, its context and the source pool. It releases what it holds, in the
// reverse order of opening, so a set-up that stops half way and the release at the end free
// the same things the same way.
struct SoundSystem::Output {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool sourcesMade = false;
    ALuint sources[channelCount] = {};
    Sample* attached[channelCount] = {};
    int flat[channelCount] = {};
    int rate = 44000;

    // Makes the context current and the pool's sources in it: 0, or the library's error code.
    int startChannels() {
        alGetError();
        if (!alcMakeContextCurrent(context)) return 3;
        alGenSources(channelCount, sources);
        if (alGetError() != AL_NO_ERROR) return 17;
        sourcesMade = true;
        return 0;
    }

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (sourcesMade) alDeleteSources(channelCount, sources);
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

namespace {
// The oldest library version whose calls the layer relies on.
constexpr int requiredMajor = 1, requiredMinor = 1;
// `output` once the output step has found the system's default device.
constexpr int outputDefaultDevice = 2;
// The mixing rate the program asks for.
constexpr int mixRate = 44000;

// Library error texts by error code.
const char* const errorTexts[] = {
    "No errors",
    "Cannot call this command after init.  Call release first.",
    "This command failed because init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};
constexpr int errorCount = sizeof errorTexts / sizeof errorTexts[0];

// 0..1 to the library's 0..255: the value times 255, truncated toward zero.
int level(float v) {
    // A setting loaded from a file may hold NaN or a huge value; both must stay in range
    // without an out-of-range float to int conversion.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<int>(v * 255);
}

// The library's axes have z pointing into the screen (left-handed), so the layer hands it
// every position and direction with z negated. OpenAL's axes are right-handed like the
// camera's: its calls take the library's coordinates back with z negated once more.
void toOpenAl(const float lib[3], float out[3]) {
    out[0] = lib[0];
    out[1] = lib[1];
    out[2] = -lib[2];
}

// Names of the output devices, one after another, each ending in a zero byte.
const ALCchar* deviceList() {
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        return alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    return alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
}

const ALCchar* deviceName(const ALCchar* list, int index) {
    for (int i = 0; list && *list; ++i, list += std::strlen(list) + 1)
        if (i == index) return list;
    return nullptr;
}

// Index in the list of the system's default output device; the first listed when the
// default's name is not among them (OpenAL Soft lists its default first).
int defaultDeviceIndex(const ALCchar* list) {
    const ALCchar* name = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")
                              ? alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER)
                              : alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    for (int i = 0; name && list && *list; ++i, list += std::strlen(list) + 1)
        if (std::strcmp(list, name) == 0) return i;
    return 0;
}

int countDevices(const ALCchar* list) {
    int n = 0;
    while (list && *list) {
        ++n;
        list += std::strlen(list) + 1;
    }
    return n;
}

// Where sounds "at the camera" go when there is no camera to ask.
constexpr float origin[3] = {0, 0, 0};

float length(const float v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
} // namespace

SoundSystem::SoundSystem() {
    distanceFactor = 1 / (50 / distanceScale);
}

SoundSystem::~SoundSystem() {
    if (out_) release();
}

int SoundSystem::init() {
    if (out_) return 0;

    // 1. Version.
    ALCint major = 0, minor = 0;
    alcGetIntegerv(nullptr, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(nullptr, ALC_MINOR_VERSION, 1, &minor);
    if (major * 100 + minor < requiredMajor * 100 + requiredMinor) {
        char message[100];
        std::snprintf(message, sizeof message,
                      "Incorrect/outdated library version, should be OpenAL %.02f\n",
                      requiredMajor + requiredMinor / 10.0);
        logLine(message);
        return 1;
    }

    // 2. Output: the system's default device must open.
    if (ALCdevice* probe = alcOpenDevice(nullptr)) {
        output = outputDefaultDevice;
        alcCloseDevice(probe);
    }
    if (output != outputDefaultDevice) {
        logLine("Snd: cannot set output to DirectSound");
        return 2;
    }

    // 3. Drivers: the devices OpenAL enumerates.
    const ALCchar* devices = deviceList();
    numDrivers = countDevices(devices);
    if (numDrivers == 0) {
        logLine("Snd: no sound drivers");
        return 3;
    }

    // 4. Driver choice. OpenAL places sources in 3D on every device and no device offers
    // EAX2, but only the system's default is the device the user chose for sound: it alone
    // qualifies, rather than whichever device happens to be listed last.
    std::vector<unsigned> caps(static_cast<size_t>(numDrivers), 0u);
    caps[static_cast<size_t>(defaultDeviceIndex(devices))] = CapsHardware3D;
    chooseDriver(caps.data(), numDrivers);

    // 5. Driver: open the chosen device (the default one for driver -1). A chosen device that
    // cannot be opened gives way to the default, which step 2 found working.
    std::unique_ptr<Output> out(new Output);
    out->device = alcOpenDevice(driver >= 0 ? deviceName(devices, driver) : nullptr);
    if (!out->device && driver >= 0) {
        driver = -1;
        out->device = alcOpenDevice(nullptr);
    }
    if (!out->device) {
        logLine("Snd: Cannot set driver");
        return 4;
    }

    // 6. Mixer: a context at the program's mixing rate with room for the pool and the music.
    const ALCint attributes[] = {
        ALC_FREQUENCY, mixRate, ALC_MONO_SOURCES, channelCount, ALC_STEREO_SOURCES, 1, 0};
    out->context = alcCreateContext(out->device, attributes);
    if (!out->context) {
        logLine("Snd: Cannot set mixer");
        return 5;
    }

    // 7. Make it current with the 32 channels.
    lastError_ = out->startChannels();
    if (lastError_ != 0) {
        out.reset();
        logLine("Snd: bad initilization:");
        logLastError();
        return 6;
    }
    alcGetIntegerv(out->device, ALC_FREQUENCY, 1, &out->rate);
    // Inverse distance, clamped: full level up to the reference distance, then falling off
    // as reference / distance until the maximum distance, beyond which it stays.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    out_ = out.release();

    // 8. Success.
    initialised = 1;
    soundsOn = 1;
    musicOn = 1;
    return 0;
}

void SoundSystem::chooseDriver(const unsigned* caps, int count) {
    for (int i = 0; i < count; ++i) {
        if (caps[i] & CapsHardware3D) {
            if (!eax2Found) driver = i;
            use3D = 1;
        }
        if (caps[i] & CapsEax2) {
            driver = i;
            eax2Found = 1;
            use3D = 1;
        }
        if (use3D) {
            sampleMode = 4096;
            listenerDistanceFactor_ = distanceFactor;
        }
    }
}

void SoundSystem::release() {
    if (!out_) return;
    for (int ch = 0; ch < channelCount; ++ch) {
        alSourceStop(out_->sources[ch]);
        detach(ch);
    }
    if (lastSample) freeSample(lastSample);
    if (loadedSong_) freeSong(loadedSong_);
    delete out_;
    out_ = nullptr;
    initialised = 0;
    lastChannel = -1;
}

// Samples

// A data file's name in the data folder; without places, the name as given.
std::string SoundSystem::dataFile(const char* fileName) const {
    return places ? dataPath(*places, fileName) : std::string(fileName);
}

Sample* SoundSystem::loadSample(const char* fileName) {
    if (!soundsOn) return nullptr;
    return loadDecoded(fileName);
}

Sample* SoundSystem::loadDecoded(const char* fileName) {
    if (!out_) {
        lastError_ = 2;
        return nullptr;
    }
    return fileName ? decodeSample(dataFile(fileName).c_str(), lastError_)
                    : decodeSample(nullptr, lastError_);
}

void SoundSystem::freeSample(Sample* sample) {
    if (!sample) return;
    if (sample == lastSample) lastSample = nullptr;
    if (!out_) {
        delete sample;
        return;
    }
    for (int ch = 0; ch < channelCount; ++ch) {
        if (out_->attached[ch] != sample) continue;
        alSourceStop(out_->sources[ch]);
        alSourcei(out_->sources[ch], AL_BUFFER, 0);
        out_->attached[ch] = nullptr;
    }
    destroySample(sample);
}

Sample* SoundSystem::loadByName(const char* fileName) {
    Sample* sample = loadDecoded(fileName);
    if (sample) sample->byName = 1;
    return sample;
}

// A sample played by name belongs to the sound system: it goes as soon as no source holds
// it, so that a run of days does not collect every sound it ever played.
void SoundSystem::retire(Sample* sample) {
    if (!sample || !sample->byName) return;
    for (int ch = 0; ch < channelCount; ++ch)
        if (out_->attached[ch] == sample) return;
    if (sample == lastSample) lastSample = nullptr;
    destroySample(sample);
}

void SoundSystem::replaceLastSample(Sample* sample) {
    Sample* old = lastSample;
    lastSample = sample;
    if (old && old != sample) retire(old);
}

void SoundSystem::attach(int channel, Sample* sample) {
    detach(channel);
    out_->attached[channel] = sample;
    alSourcei(out_->sources[channel], AL_BUFFER, static_cast<ALint>(sample->buffer));
}

void SoundSystem::detach(int channel) {
    Sample* old = out_->attached[channel];
    if (!old) return;
    alSourcei(out_->sources[channel], AL_BUFFER, 0);
    out_->attached[channel] = nullptr;
    retire(old);
}

void SoundSystem::reapFinished() {
    for (int ch = 0; ch < channelCount; ++ch) {
        Sample* s = out_->attached[ch];
        if (!s || !s->byName) continue;
        ALint state = 0;
        alGetSourcei(out_->sources[ch], AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) detach(ch);
    }
}

int SoundSystem::firstFreeChannel() const {
    for (int ch = 0; ch < channelCount; ++ch) {
        ALint state = 0;
        alGetSourcei(out_->sources[ch], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) return ch;
    }
    return -1;
}

// Playing

const float* SoundSystem::cameraPosition() const {
    const ViewCam* camera = context ? context->camera() : nullptr;
    return camera ? camera->position : origin;
}

int SoundSystem::playByName(const char* fileName) {
    if (!soundsOn) return -1;
    // The inner play's result is passed on, so that a failed play is not reported as started.
    if (use3D) {
        const float* p = cameraPosition();
        return play3DByName(fileName, p[0], p[1], p[2]);
    }
    replaceLastSample(loadByName(fileName));
    if (!lastSample) return -1;
    return startFlat(lastSample);
}

int SoundSystem::play3DByName(const char* fileName, float x, float y, float z) {
    if (!soundsOn) return -1;
    if (!use3D) return playByName(fileName);
    replaceLastSample(loadByName(fileName));
    if (!lastSample) return -1;
    return startPositioned(lastSample, x, y, z);
}

int SoundSystem::playSample(Sample* sample) {
    if (!soundsOn || !sample || !out_) return -1;
    if (use3D) {
        const float* p = cameraPosition();
        return startPositioned(sample, p[0], p[1], p[2]);
    }
    return startFlat(sample);
}

// Takes the first free source for the sample; it becomes the last channel.
bool SoundSystem::claimChannel(Sample* sample, int flat) {
    lastChannel = firstFreeChannel();
    if (lastChannel < 0) {
        lastError_ = 17;
        return false;
    }
    attach(lastChannel, sample);
    levels_[lastChannel] = ChannelLevels{};
    out_->flat[lastChannel] = flat;
    return true;
}

int SoundSystem::startFlat(Sample* sample) {
    if (!claimChannel(sample, 1)) return -1;
    const ALuint source = out_->sources[lastChannel];
    // A flat sound rides with the listener and keeps its level whatever the distance.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    alSourcef(source, AL_PITCH, 1);
    sendPan(lastChannel, level(pan));
    setVolume(volume);
    alSourcePlay(source);
    return 0;
}

int SoundSystem::startPositioned(Sample* sample, float x, float y, float z) {
    if (!claimChannel(sample, 0)) return -1;
    const ALuint source = out_->sources[lastChannel];
    // The minimum and maximum distances are in library units; the listener's distance factor
    // counts world units per library unit. With the defaults the reference distance is 10
    // world units, so everything in the 2-unit world plays at full level, placed by direction.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1);
    alSourcef(source, AL_REFERENCE_DISTANCE, minDistance / listenerDistanceFactor_);
    alSourcef(source, AL_MAX_DISTANCE, maxDistance / listenerDistanceFactor_);
    alSourcef(source, AL_PITCH, 1);
    sendVolume(lastChannel, levels_[lastChannel].volume);
    sendPosition(lastChannel, x, y, z);
    alSourcePlay(source);
    return 0;
}

// Levels and positions

void SoundSystem::sendVolume(int channel, int lvl) {
    levels_[channel].volume = lvl;
    alSourcef(out_->sources[channel], AL_GAIN, (lvl / 255.0f) * (masterLevel_ / 255.0f));
}

void SoundSystem::sendPan(int channel, int lvl) {
    levels_[channel].pan = lvl;
    if (!out_->flat[channel]) return;
    // Pan 0..255 sweeps a half circle in front of the listener, hard left to hard right.
    const float angle = (lvl / 255.0f - 0.5f) * 3.14159265f;
    alSource3f(out_->sources[channel], AL_POSITION, std::sin(angle), 0, -std::cos(angle));
}

void SoundSystem::sendPosition(int channel, float x, float y, float z) {
    float* lib = levels_[channel].position;
    lib[0] = x;
    lib[1] = y;
    lib[2] = -z;
    float al[3];
    toOpenAl(lib, al);
    alSource3f(out_->sources[channel], AL_POSITION, al[0], al[1], al[2]);
}

void SoundSystem::setVolume(float v) {
    // Like every effect call it does nothing while sounds are off or there is no device, so
    // the intro's swell cannot leave the "SoundVolume" slider at some stray level.
    if (!soundsOn || !out_) return;
    volume = v;
    if (lastChannel >= 0) sendVolume(lastChannel, level(v));
}

void SoundSystem::setPan(float p) {
    if (soundsOn && out_ && lastChannel >= 0) sendPan(lastChannel, level(p));
}

void SoundSystem::setFrequency(int hz) {
    if (!soundsOn || !out_ || lastChannel < 0) return;
    levels_[lastChannel].frequency = hz;
    const Sample* s = out_->attached[lastChannel];
    if (s && s->rate > 0 && hz > 0)
        alSourcef(out_->sources[lastChannel], AL_PITCH, static_cast<float>(hz) / s->rate);
}

void SoundSystem::setChannelPosition(int channel, float x, float y, float z) {
    if (use3D && out_ && channel >= 0 && channel < channelCount) sendPosition(channel, x, y, z);
}

void SoundSystem::setMasterVolume(float v) {
    if (!soundsOn || !out_) return;
    masterLevel_ = level(v);
    for (int ch = 0; ch < channelCount; ++ch)
        sendVolume(ch, levels_[ch].volume);
}

void SoundSystem::stopAll() {
    if (!soundsOn || !out_) return;
    for (int ch = 0; ch < channelCount; ++ch) {
        alSourceStop(out_->sources[ch]);
        if (out_->attached[ch] && out_->attached[ch]->byName) detach(ch);
    }
}

void SoundSystem::silenceForExit() {
    stopAll();
    stopSong(music);
    // Every key of the fade comes here; only the first finds the positioning still on.
    if (use3D) use3DBeforeExit_ = use3D;
    use3D = 0;
}

void SoundSystem::resumeAfterExit() {
    if (use3DBeforeExit_) use3D = use3DBeforeExit_;
    use3DBeforeExit_ = 0;
}

int SoundSystem::channelsPlaying() {
    if (!out_) return 0;
    int n = 0;
    for (ALuint source : out_->sources) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        n += state == AL_PLAYING;
    }
    return n;
}

// Every frame: samples that finished playing go, the music queue is topped up, and (in 3D)
// the listener moves to the camera.
void SoundSystem::updateListener() {
    if (!out_) return;
    reapFinished();
    if (loadedSong_) songTopUp(loadedSong_);
    const ViewCam* camera = context ? context->camera() : nullptr;
    if (!use3D || !camera) return;
    const float* p = camera->position;
    const float position[3] = {p[0], p[1], -p[2]};
    const float forward[3] = {camera->forward[0], camera->forward[1], -camera->forward[2]};
    const float up[3] = {camera->up[0], camera->up[1], -camera->up[2]};
    float al[3];
    toOpenAl(position, al);
    alListener3f(AL_POSITION, al[0], al[1], al[2]);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    // Before the camera has read its first matrix its axes are zero: keep the old ones.
    if (length(forward) < 1e-6f || length(up) < 1e-6f) return;
    float orientation[6];
    toOpenAl(forward, orientation);
    toOpenAl(up, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
}

const SoundSystem::ChannelLevels& SoundSystem::channelLevels(int channel) const {
    return levels_[channel < 0 ? 0 : channel >= channelCount ? channelCount - 1 : channel];
}

// Music

Song* SoundSystem::loadSong(const char* fileName) {
    // One module at a time: loading again (a replayed intro) frees the one loaded before.
    if (loadedSong_) freeSong(loadedSong_);
    if (!musicOn) return nullptr;
    if (!out_) {
        lastError_ = 2;
        return nullptr;
    }
    loadedSong_ = fileName ? openSong(dataFile(fileName).c_str(), out_->rate, lastError_)
                           : openSong(nullptr, out_->rate, lastError_);
    return loadedSong_;
}

void SoundSystem::playSong(Song* song) {
    if (song && musicOn && out_) songPlay(song);
}

void SoundSystem::stopSong(Song* song) {
    if (song && out_) songStop(song);
}

void SoundSystem::setMusicVolume(Song* song, float v) {
    musicVolume = v;
    if (song && out_) songSetGain(song, level(v) / 255.0f);
}

void SoundSystem::freeSong(Song* song) {
    if (!song || !out_) return;
    if (song == loadedSong_) loadedSong_ = nullptr;
    if (song == music) music = nullptr;
    closeSong(song);
}

// Errors

const char* SoundSystem::errorText(int code) {
    return code >= 0 && code < errorCount ? errorTexts[code] : "Unknown error";
}

void SoundSystem::logLastError() {
    logLine(errorText(lastError_));
}
