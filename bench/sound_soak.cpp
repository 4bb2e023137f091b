// Memory soak of the sound system: 10,000 plays by name (and 200 module reloads) on OpenAL
// Soft's silent device, with the process's resident memory before and after.
// Run: build/bench/sound_soak  (exit code 1 when the growth exceeds 2 MB)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sound/sound_system.h"
#include "tests/unit/test_sound_files.h"

namespace {
long residentKb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One "frame" of the program's sound work: plays, then the per-frame update.
int playRound(SoundSystem& sound, const char* file, int plays) {
    int started = 0;
    for (int i = 0; i < plays; ++i) {
        started += sound.playByName(file) == 0;
        sound.updateListener();
    }
    return started;
}
} // namespace

int main() {
    // The silent device mixes in real time like a sound card, with nothing to hear.
    setenv("ALSOFT_DRIVERS", "null", 1);
    char folder[] = "/tmp/vellumora-soak-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    const std::string tone = std::string(folder) + "/tone.wav";
    const std::string module = std::string(folder) + "/loop.xm";
    if (!soundtest::writeTone(tone, 0.02) || !soundtest::writeLoopingXm(module)) return 2;

    SoundSystem sound;
    if (sound.init() != 0) {
        std::fprintf(stderr, "no sound device\n");
        return 2;
    }
    const int total = 10000, perRound = 50;

    // Warm-up, so that the libraries' own first allocations are not counted.
    playRound(sound, tone.c_str(), 200);
    for (int i = 0; i < 5; ++i)
        sound.music = sound.loadSong(module.c_str());
    usleep(50000);
    sound.updateListener();
    const long before = residentKb();

    int started = 0, loads = 0;
    for (int done = 0; done < total; done += perRound) {
        started += playRound(sound, tone.c_str(), perRound);
        // Let the short sounds end now and then, so that channels are also reused.
        usleep(5000);
        if (done % 50 == 0) {
            sound.music = sound.loadSong(module.c_str());
            sound.playSong(sound.music);
            ++loads;
        }
    }
    usleep(50000);
    sound.updateListener();
    const long after = residentKb();

    sound.freeSong(sound.music);
    sound.release();
    unlink(tone.c_str());
    unlink(module.c_str());
    rmdir(folder);

    const long growth = after - before;
    std::printf("plays by name: %d (started %d), module loads: %d\n", total, started, loads);
    std::printf("resident memory: before %ld kB, after %ld kB, growth %ld kB (limit 2048 kB)\n",
                before, after, growth);
    return growth > 2048 ? 1 : 0;
}
