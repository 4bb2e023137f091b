// Every sound and music call of the program: one-shot WAV effects, flat or placed in 3D
// around the camera, and one tracker module as background music.
#pragma once

#include <string>

class AppContext;
struct FilePlaces;
struct Sample; // a decoded WAV, owned by the sound system
struct Song;   // a loaded music module, owned by the sound system

class SoundSystem {
  public:
    SoundSystem();
    virtual ~SoundSystem();

    int init();
    void release();

    Sample* loadSample(const char* fileName);
    void freeSample(Sample* sample);
    int playByName(const char* fileName);
    int play3DByName(const char* fileName, float x, float y, float z);
    int playSample(Sample* sample);
    void setVolume(float v);
    void setPan(float p);
    void setFrequency(int hz);
    void setChannelPosition(int channel, float x, float y, float z);
    void setMasterVolume(float v);
    void stopAll();
    // The exit fade's silence: every sound and the music stop, and later sounds play flat.
    void silenceForExit();
    // A reset that cancels the exit: 3D positioning back as it was before the silence.
    void resumeAfterExit();
    int channelsPlaying();
    void updateListener();

    Song* loadSong(const char* fileName);
    void playSong(Song* song);
    void stopSong(Song* song);
    void setMusicVolume(Song* song, float v);
    void freeSong(Song* song);

    static const char* errorText(int code);
    void logLastError();

    // Channels are the sources of one fixed pool.
    static constexpr int channelCount = 32;
    // Driver capability bits as the driver choice reads them.
    enum DriverCaps : unsigned { CapsHardware3D = 1, CapsEax2 = 2 };
    // Step 4 of init: picks `driver` from the capabilities of each driver in order and sets
    // `use3D`, `eax2Found` and `sampleMode` (and the listener distance factor) from them.
    void chooseDriver(const unsigned* caps, int count);

    // What the layer last handed the library for one channel: volume and pan 0..255, the
    // frequency in Hz (0 until set) and the position in the library's axes (z negated).
    struct ChannelLevels {
        int volume = 255;
        int pan = 128;
        int frequency = 0;
        float position[3] = {0, 0, 0};
    };
    const ChannelLevels& channelLevels(int channel) const;

    int numDrivers = 0;
    int driver = -1;
    int output = -1;
    int soundsOn = 0;
    int musicOn = 0;
    int initialised = 0;
    int lastChannel = -1;
    unsigned sampleMode = 8192;
    int use3D = 0;
    int eax2Found = 0;
    float volume = 1.0f;
    float musicVolume = 1.0f;
    float pan = 0.5f;
    float minDistance = 200;
    float maxDistance = 1200;
    float distanceScale = 1000;
    float distanceFactor = 20;
    AppContext* context = nullptr;
    // Where the samples and songs are read from, handed at start-up.
    const FilePlaces* places = nullptr;
    Sample* lastSample = nullptr;
    Song* music = nullptr;
    Sample* cricketSample = nullptr;

  private:
    std::string dataFile(const char* fileName) const;
    struct Output; // the open device, its context and the source pool
    int firstFreeChannel() const;
    void attach(int channel, Sample* sample);
    void detach(int channel);
    void retire(Sample* sample);
    Sample* loadDecoded(const char* fileName);
    Sample* loadByName(const char* fileName);
    void replaceLastSample(Sample* sample);
    bool claimChannel(Sample* sample, int flat);
    int startFlat(Sample* sample);
    int startPositioned(Sample* sample, float x, float y, float z);
    void sendVolume(int channel, int level);
    void sendPan(int channel, int level);
    void sendPosition(int channel, float x, float y, float z);
    void reapFinished();
    const float* cameraPosition() const;

    Output* out_ = nullptr;
    int lastError_ = 0;
    int masterLevel_ = 255;
    float listenerDistanceFactor_ = 1;
    Song* loadedSong_ = nullptr;
    int use3DBeforeExit_ = 0;
    ChannelLevels levels_[channelCount];
};
