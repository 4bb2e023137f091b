// The commands that a key and a dialog item both give.
#include "app/show_commands.h"

#include "app/shell.h"
#include "app/singletons.h"
#include "core/prefs_overrides.h"
#include "effects/blend_modes.h"

TrailsLook trailsLook(bool trails) {
    if (trails) return {0, SourceOneMinusDstAlpha, DestinationOne};
    return {1, SourceOneMinusSrcAlpha, DestinationOne};
}

void applyScreenClearBlend() {
    const TrailsLook look = trailsLook(prefs.screenClear == 0);
    prefs.blendFunc0 = look.blendSrc;
    prefs.blendFunc1 = look.blendDst;
    if (prefs.screenClear) statusLabel.setText("Set blend to GL_ONE_MINUS_SRC_ALPHA,GL_ONE");
}

void replayIntro() {
    stepIndex = -1;
    introSoundStarted = 0;
    imageField.musicStarted = 0;
    soundSystem.stopAll();
    soundSystem.stopSong(soundSystem.music);
    sceneSequencer(FlagAdvance);
}

void resetShow() {
    const bool cancelsExit = exitStartTime != 0;
    prefs.initPref();
    sceneSequencer(FlagApply);
    initVars();
    if (cancelsExit) {
        // The exit silenced everything and placed later sounds flat: undo that, and once the
        // swarm has started the music, start it again.
        soundSystem.resumeAfterExit();
        if (imageField.musicStarted) soundSystem.playSong(soundSystem.music);
    }
}

void savePrefsCommand() {
    const bool saved = saveSettingsFile(prefsOverrides.toSave(prefs)) == 0;
    statusLabel.setText(saved ? "Saved Prefs" : "Could NOT Save Prefs");
}

bool loadPrefsCommand() {
    const bool loaded = prefs.load(settingsBaseName().c_str()) == 0;
    statusLabel.setText(loaded ? "Loaded Prefs" : "Could NOT Load Prefs");
    if (loaded) prefsOverrides.clear();
    unpauseAfterLoad();
    return loaded;
}

void unpauseAfterLoad() {
    prefs.paused = 0;
}
