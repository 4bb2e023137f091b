// The commands that a key and a dialog item both give, each written once: the trails choice
// with its blend factors, replaying the intro, resetting the show, and saving and loading the
// settings file.
#pragma once

// A clear every frame draws the swarm additively over black; trails let the picture fade
// and blend against what is left of it.
struct TrailsLook {
    int screenClear;
    int blendSrc; // index into the source factors
    int blendDst; // index into the destination factors
};
TrailsLook trailsLook(bool trails);

// The blend factors that go with the settings' screenClear, set in the settings; a clear every
// frame says so on the status line.
void applyScreenClearBlend();

// The intro again from its first step, with its sound and the music after it.
void replayIntro();

// The default settings and the start values of a run, with the camera restarted; an exit fade
// under way is cancelled, and the sound it silenced comes back. The settings file is untouched.
void resetShow();

// Writes the settings file without this run's command-line look (that is for this run only)
// and says on the status line whether it was saved.
void savePrefsCommand();

// Reads the settings file over the record and says on the status line whether it loaded; a
// loaded record replaces the command line's look. It unpauses, whether or not the file could
// be read. Returns true when it loaded.
bool loadPrefsCommand();

// A pause belongs to the run and the moment that set it: every load of the settings file, at
// start-up or on the user's request, ends unpaused.
void unpauseAfterLoad();
