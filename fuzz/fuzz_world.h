// Shared set-up of the fuzz targets that run shell code: a scratch working folder, quiet
// standard output, and the singletons put back and wired as start-up leaves them (no GL).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/random.h"
#include "dialogs/dialog_item.h"
#include "dialogs/dialog_manager.h"
#include "support/test_platform.h"
#include "support/wired_world.h"
#include "text/app_log.h"

// Once per process: the settings file and app.log land in a folder of their own, and the
// log's copy on standard output does not drown the fuzzer's report.
// Corpus and artifact paths given to these targets must therefore be absolute.
inline char scratchFolder[64];

inline void enterScratchFolder(const char* name) {
    std::snprintf(scratchFolder, sizeof(scratchFolder), "/tmp/vellumora-fuzz-%s-XXXXXX", name);
    if (!mkdtemp(scratchFolder) || chdir(scratchFolder) != 0) std::abort();
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    // A run that ends normally leaves nothing behind; a crash keeps the folder to look at.
    std::atexit([] {
        std::remove("Vellumora.pref");
        std::remove("app.log");
        rmdir(scratchFolder);
    });
}

// Before every input: a fresh run's state, the sound system silent and without a device.
inline void wireFuzzWorld() {
    // A settings file saved by an earlier input must not change what a later one does.
    std::remove("Vellumora.pref");
    resetLogForTest();
    wireWorld();
    introDone = 1;
    frameClock.now = frameClock.rawSeconds = 30.0f;
    screen = Screen{};
    screen.width = 800;
    screen.height = 600;
    screen.prefs = &prefs;
    screen.camera = &camera;
    soundSystem.soundsOn = soundSystem.musicOn = 0;
    imageField.initBanks();
    imageField.lastTextureChange = 0;

    wireDialogs();
}

// Reads the input front to back; past its end every read gives 0.
class FuzzInput {
  public:
    FuzzInput(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return pos_ < size_; }
    int byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int signedByte() { return static_cast<signed char>(byte()); }

  private:
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
};
