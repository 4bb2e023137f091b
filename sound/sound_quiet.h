// Keeps the sound libraries from writing to standard error: OpenAL Soft's own messages and
// those ALSA prints when it finds no sound card.
#pragma once

// Call before the first sound call. A level the user has set in ALSOFT_LOGLEVEL is kept.
void quietSoundLibraries();
