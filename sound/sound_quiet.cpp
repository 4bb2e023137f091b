// Keeps the sound libraries from writing to standard error.
#include "sound/sound_quiet.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {
// ALSA's error handler: file, line, function, error number, then a printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void quietSoundLibraries() {
    // OpenAL Soft reads its log level once, when it first starts; 0 logs nothing.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL Soft loads ALSA itself when it tries it: the handler set on the same library
    // (loaded here first and kept) silences ALSA's messages. Without ALSA there is nothing
    // to silence.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaError);
}
