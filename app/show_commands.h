// The commands that a key and a dialog item both give, each written once: the trails choice
// with its blend factors, replaying the intro, and resetting the show.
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
