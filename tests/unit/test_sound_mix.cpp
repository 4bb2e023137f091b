// The sound system against the real OpenAL Soft, its mix written to a wave file and measured:
// set-up, flat and placed plays, the listener on the camera, gating, levels, the music stream.
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "app/dialog_actions.h"
#include "app/dialog_definitions.h"
#include "core/app_context.h"
#include "core/view_cam.h"
#include "sound/sound_system.h"
#include "support/wired_world.h"
#include "test_sound_support.h"
#include "text/app_log.h"

using namespace soundtest;

namespace {
// Takes a double so that measured lengths and levels print directly; a burst count passed to it is
// converted first, so 2 appears in a message as 2.000000.
std::string str(double v) {
    return std::to_string(v);
}

// Writes the camera's vectors directly. The sound system does not learn of the change here:
// updateListener has to run afterwards, and before the next placed play, for the listener to face
// the new way.
void aim(ViewCam& cam, const float pos[3], const float fwd[3], const float up[3]) {
    for (int i = 0; i < 3; ++i) {
        cam.position[i] = pos[i];
        cam.forward[i] = fwd[i];
        cam.up[i] = up[i];
    }
}

// The sound system's per-frame work, twenty frames a second, for that long.
void soundFrames(SoundSystem& sound, double seconds) {
    // Each step updates first and then sleeps, so nothing is updated after the last sleep. The
    // time is made up of whole 0.05 s steps: 0.25 gives five updates and five sleeps. The sleeps
    // are real time, because the mix is written while the sound plays.
    for (double t = 0; t < seconds; t += 0.05) {
        sound.updateListener();
        sleepSeconds(0.05);
    }
}

// An item of the "Sounds" dialog worked as the dialog manager works it.
void soundsDialog(int id, float v) {
    // The dialog is built just when number 8 is not already the current one, so several calls in a
    // row work on the same dialog.
    if (dialogManager.dialogId != 8) buildDialog(8, 1);
    // The item and its value must be in place before dialogAction runs, since the call itself
    // passes neither.
    dialogManager.activatedId = id;
    dialogManager.activatedValue = v;
    dialogAction();
}
} // namespace

TEST(SoundMix, InitSucceedsSilentlyAndFlatAndPlacedPlaysReachTheMix) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            // Declared before the sound system, so it outlives it: locals are destroyed in reverse
            // order. The extra braces end both lives before the checks are returned from the
            // lambda.
            WaveCapture cap;
            // Clears the log before init, so the check for an empty log below sees nothing but
            // what init wrote.
            resetLogForTest();
            c.expect(writeTone(cap.file("tone.wav"), 0.3), "tone written");
            SoundSystem sound;
            const int result = sound.init();
            c.expect(result == 0, "init returns 0, got " + std::to_string(result));
            c.expect(sound.initialised && sound.soundsOn && sound.musicOn, "flags set");
            c.expect(sound.numDrivers >= 1 && sound.driver >= 0, "a driver is chosen");
            c.expect(sound.use3D == 1 && sound.sampleMode == 4096, "3D in use");
            c.expect(cap.log().empty(), "init logs nothing, log: " + cap.log());

            // The field is set by hand after init, which has just turned 3D on, so that the first
            // play takes the flat path. It goes back to 1 before the placed play.
            sound.use3D = 0;
            c.expect(sound.playByName(cap.file("tone.wav").c_str()) == 0, "flat play starts");
            c.expect(sound.lastChannel >= 0, "flat play has a channel");
            c.expect(sound.channelsPlaying() == 1, "one channel playing");
            // The tone lasts 0.3 s, which leaves about 0.2 s of silence before the next play.
            // Without that gap the two sounds would run together and be counted as one.
            sleepSeconds(0.5);
            sound.use3D = 1;
            // This sound system has no context set and its listener is never updated here, so the
            // checks on this play look at whether it is heard and for how long, not at which side
            // it comes from.
            c.expect(sound.play3DByName(cap.file("tone.wav").c_str(), 0, 0, -1) == 0,
                     "placed play starts");
            sleepSeconds(0.5);
            // The mix is read after release, when the sound system has finished with its output.
            sound.release();

            Mix mix;
            c.expect(readMix(cap.wav(), mix), "mix readable");
            c.expect(mix.channels == 2, "stereo mix");
            const auto found = bursts(mix);
            c.expect(found.size() == 2, "two sounds in the mix, found " + str(found.size()));
            // A failed count does not leave the lambda, so the size is tested again before the
            // bursts are indexed.
            if (found.size() == 2) {
                const Burst flat = found[0];
                const double l = mix.rms(0, flat.start, flat.end);
                const double r = mix.rms(1, flat.start, flat.end);
                c.expect(l > soundLevel && r > soundLevel, "flat play in both channels");
                // Pan 127 of 255 is the middle, a hair to the left.
                c.expect(l >= r && l < r * 1.1, "flat play centred: " + str(l) + " " + str(r));
                // The bound is looser than the tone's 0.3 s, as the measured stretch may be
                // somewhat shorter than the file.
                c.expect(found[1].end - found[1].start > 0.2, "placed play lasts");
            }
        }
        return c;
    });
}

// The listener follows the camera: whatever way the camera faces, a sound one unit to its
// right comes out of the right channel, one to its left out of the left.
TEST(SoundMix, SoundsBesideTheCameraComeFromThatSide) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            struct Case {
                float pos[3], fwd[3], up[3], offset[3];
                int louder; // 0 left, 1 right
            };
            // The side follows from forward cross up. Facing +x with y up, the right is (1,0,0) x
            // (0,1,0) = (0,0,1), so the offset +z must be louder on the right. Facing +z, the
            // right is (-1,0,0), so the offset +x lies to the left. The same +x offset is on the
            // right in the first case, which shows that the camera's direction counts and not just
            // the world axes.
            const Case cases[] = {
                {{0, 0, 2}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 1},
                {{0, 0, 2}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, 0},
                {{0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
                {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, 0},
            };
            WaveCapture cap;
            c.expect(writeTone(cap.file("tone.wav"), 0.25), "tone written");
            ViewCam cam;
            AppContext ctx;
            // The camera is the one part this test needs; the other pointers stay null. Through
            // the context the sound system finds the camera whose vectors aim changes.
            ctx.wire(&cam, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            SoundSystem sound;
            sound.context = &ctx;
            c.expect(sound.init() == 0, "init");
            for (const Case& k : cases) {
                aim(cam, k.pos, k.fwd, k.up);
                // Has to come between aim and the play: otherwise the sound would be placed
                // against the previous case's listener.
                sound.updateListener();
                sound.play3DByName(cap.file("tone.wav").c_str(), k.pos[0] + k.offset[0],
                                   k.pos[1] + k.offset[1], k.pos[2] + k.offset[2]);
                // 0.25 s of tone and about 0.15 s of silence, so each case ends up as a burst of
                // its own.
                sleepSeconds(0.4);
            }
            sound.release();

            Mix mix;
            readMix(cap.wav(), mix);
            const auto found = bursts(mix);
            c.expect(found.size() == 4, "four sounds, found " + str(found.size()));
            // Bursts are matched to cases by their order in time. The double bound keeps a wrong
            // count from reading past either list, while the cases that were found are still
            // checked.
            for (size_t i = 0; i < found.size() && i < 4; ++i) {
                const double ch[2] = {mix.rms(0, found[i].start, found[i].end),
                                      mix.rms(1, found[i].start, found[i].end)};
                const int side = cases[i].louder;
                // With side 0 or 1, 1 - side is the opposite channel. Demanding twice the level
                // rules out a sound that is merely a little off centre.
                c.expect(ch[side] > 2 * ch[1 - side], "case " + std::to_string(i) + ": left " +
                                                          str(ch[0]) + " right " + str(ch[1]));
            }
        }
        return c;
    });
}

TEST(SoundMix, SoundsOffRefusesPlaysAndKeepsTheMixSilent) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            writeTone(cap.file("tone.wav"), 0.2);
            SoundSystem sound;
            c.expect(sound.init() == 0, "init");
            // Loaded before the switch goes off, because loading is refused afterwards. It gives
            // playSample a real sample, so its refusal below comes from the switch and not from a
            // null pointer.
            Sample* kept = sound.loadSample(cap.file("tone.wav").c_str());
            c.expect(kept != nullptr, "sample loads while sounds are on");
            sound.soundsOn = 0;
            const std::string tone = cap.file("tone.wav");
            c.expect(sound.playByName(tone.c_str()) == -1, "playByName refused");
            c.expect(sound.play3DByName(tone.c_str(), 1, 0, 0) == -1, "play3DByName refused");
            c.expect(sound.playSample(kept) == -1, "playSample refused");
            c.expect(sound.loadSample(tone.c_str()) == nullptr, "loadSample refused");
            // The plays above were refused with 3D on; this repeats the by-name play on the flat
            // path, which has to honour the switch as well.
            sound.use3D = 0;
            c.expect(sound.playByName(tone.c_str()) == -1, "flat playByName refused");
            c.expect(sound.lastChannel == -1 && sound.channelsPlaying() == 0, "nothing started");
            sound.setVolume(0.25f);
            c.expect(sound.volume == 1.0f, "setVolume leaves the volume alone");
            // Lets the output run for a while with nothing playing, so that the mix has the length
            // the check below asks for.
            sleepSeconds(0.3);
            sound.freeSample(kept);
            sound.release();

            Mix mix;
            // The length is checked along with readability: an empty mix would also measure as
            // silent and prove nothing.
            c.expect(readMix(cap.wav(), mix) && mix.seconds() > 0.2, "mix written");
            c.expect(mix.level(0, mix.seconds()) < silentLevel,
                     "mix silent, level " + str(mix.level(0, mix.seconds())));
        }
        return c;
    });
}

// Every way the user has of silencing the program cuts what is playing: a 0.8 s tone (or the
// endlessly looping song) stopped a quarter of a second in leaves a short stretch in the mix.
TEST(SoundMix, SwitchesAndStopsCutWhatIsPlaying) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            const std::string tone = cap.file("tone.wav");
            c.expect(writeTone(tone, 0.8), "tone written");
            c.expect(writeLoopingXm(cap.file("loop.xm")), "module written");
            wireWorld();
            wireDialogs();
            // The global sound system, not a local one, because the dialog's actions work on that
            // one. The reference only shortens the name.
            SoundSystem& sound = soundSystem;
            c.expect(sound.init() == 0, "init");
            sound.use3D = 0;
            const auto playTone = [&] { sound.playByName(tone.c_str()); };
            const auto nothing = [] {};
            // Each row starts a sound, silences it one way, then undoes the silencing so that the
            // next row can be heard. stopAll changes no setting that needs undoing here, and the
            // music row comes last.
            const struct {
                const char* way;
                std::function<void()> start, stop, after;
            } ways[] = {
                {"Sounds switched off", playTone, [&] { soundsDialog(70, 0); },
                 [&] { soundsDialog(70, 1); }},
                {"stopAll", playTone, [&] { sound.stopAll(); }, nothing},
                {"master volume 0", playTone, [&] { sound.setMasterVolume(0); },
                 [&] { sound.setMasterVolume(1); }},
                {"Music switched off",
                 [&] {
                     // The song is kept in sound.music, the same field that is freed after the
                     // loop. Loading happens when the row runs, so the music cannot sound during
                     // the earlier rows.
                     sound.music = sound.loadSong(cap.file("loop.xm").c_str());
                     sound.playSong(sound.music);
                 },
                 [&] { soundsDialog(702, 0); }, nothing},
            };
            for (const auto& w : ways) {
                w.start();
                soundFrames(sound, 0.25);
                w.stop();
                // Long enough for the tone to have ended by itself.
                soundFrames(sound, 0.6);
                // The switch or volume is restored only after the wait. A tone that had merely
                // been muted would otherwise become audible again and show up as a further burst.
                w.after();
            }
            sound.freeSong(sound.music);
            sound.release();

            Mix mix;
            readMix(cap.wav(), mix);
            const auto found = bursts(mix);
            c.expect(found.size() == 4, "four sounds, found " + str(found.size()));
            // A cut sound should last about 0.25 s. Left alone, the tone would last 0.8 s and the
            // song would go on looping, so 0.6 s separates the two outcomes with room for delays
            // on either side. The row names fit because the bursts come in the order of the rows.
            for (size_t i = 0; i < found.size() && i < 4; ++i)
                c.expect(found[i].end - found[i].start < 0.6,
                         std::string(ways[i].way) + " cuts it short, it lasted " +
                             str(found[i].end - found[i].start));
        }
        return c;
    });
}

// The "Sounds" dialog's two sliders reach what is heard: the volume slider scales every sound
// (at 0.5 it is 127 of 255, half as loud; at 0 nothing is heard), and the music's slider
// scales the song the same way while it plays on; its "Music" switch stops and restarts it.
TEST(SoundMix, TheSoundsDialogsSlidersSetTheLevelsInTheMix) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            const std::string tone = cap.file("tone.wav");
            c.expect(writeTone(tone, 0.3), "tone written");
            c.expect(writeLoopingXm(cap.file("loop.xm")), "module written");
            wireWorld();
            wireDialogs();
            SoundSystem& sound = soundSystem;
            c.expect(sound.init() == 0, "init");
            sound.use3D = 0;
            constexpr int VolumeSlider = 71, MusicSlider = 712, MusicSwitch = 702;
            // The last pass plays at volume 0 and must leave no burst. That is why four bursts are
            // expected from three tones and two stretches of music.
            for (const float v : {1.0f, 0.5f, 0.0f}) {
                soundsDialog(VolumeSlider, v);
                sound.playByName(tone.c_str());
                soundFrames(sound, 0.5);
            }
            // Puts the volume back after the loop, whose last value was 0, so that the music part
            // does not start from a silenced setting.
            soundsDialog(VolumeSlider, 1);
            sound.music = sound.loadSong(cap.file("loop.xm").c_str());
            soundsDialog(MusicSlider, 1);
            sound.playSong(sound.music);
            soundFrames(sound, 0.8);
            // The level changes while the song plays, without stopping it, so the full and the
            // halved part stay within one burst.
            soundsDialog(MusicSlider, 0.5f);
            soundFrames(sound, 0.8);
            // The "Music" switch off, then on again: the song is heard again.
            soundsDialog(MusicSwitch, 0);
            // Half a second of silence, which makes the restarted music a burst separate from the
            // first stretch.
            soundFrames(sound, 0.5);
            soundsDialog(MusicSwitch, 1);
            soundFrames(sound, 0.6);
            sound.stopSong(sound.music);
            sound.freeSong(sound.music);
            sound.release();

            Mix mix;
            readMix(cap.wav(), mix);
            const auto found = bursts(mix);
            c.expect(found.size() == 4, "two tones (none at volume 0), the music, and the music "
                                        "again once switched back on, found " +
                                            str(found.size()));
            if (found.size() == 4) {
                c.expect(found[3].end - found[3].start > 0.4, "the music plays on again");
                // The first and last 0.05 s are left out, so that the sound's edges do not pull
                // the measured level down.
                const double full = mix.level(found[0].start + 0.05, found[0].end - 0.05);
                const double half = mix.level(found[1].start + 0.05, found[1].end - 0.05);
                // 127 / 255 is about 0.498 of the full level, which lies near the middle of the
                // accepted range of 0.4 to 0.6.
                c.expect(half > 0.4 * full && half < 0.6 * full,
                         "volume 0.5 halves the tone: " + str(full) + " then " + str(half));
                const Burst m = found[2];
                // The burst holds about 0.8 s at full volume followed by 0.8 s at half. The first
                // window, 0.2 to 0.7 s after the start, stays within the full part; the second,
                // 0.6 to 0.1 s before the end, within the halved part. Longer windows or shorter
                // waits above would mix the two levels.
                const double musicFull = mix.level(m.start + 0.2, m.start + 0.7);
                const double musicHalf = mix.level(m.end - 0.6, m.end - 0.1);
                c.expect(musicHalf > 0.4 * musicFull && musicHalf < 0.6 * musicFull,
                         "music volume 0.5 halves the music: " + str(musicFull) + " then " +
                             str(musicHalf));
            }
        }
        return c;
    });
}

// The two keys that play a sound of their own: Insert the hit, Delete the cricket, each
// heard in the mix for most of its file's length (a quiet tail aside), which tells the two apart.
TEST(SoundMix, InsertPlaysTheHitAndDeletePlaysTheCricket) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            constexpr int KeyDelete = 127;
            double seconds[2] = {};
            const char* const names[2] = {"hit.wav", "cricket2.wav"};
            for (int k = 0; k < 2; ++k) {
                const std::string from = std::string(VELLUMORA_RUN_DIR) + "/" + names[k];
                // The copies keep their names, since the cricket is loaded by its bare name below.
                // This form of copy_file throws if the source is missing or the target already
                // exists.
                std::filesystem::copy_file(from, cap.file(names[k]));
                Mix data;
                c.expect(readMix(from, data), std::string(names[k]) + " readable");
                // The data holds the values of all channels, so dividing by the channel count
                // gives frames, and by the rate seconds: 88200 values in 2 channels at 44100 Hz
                // are 1 s. A rate of 0 gives length 0 instead of a division by zero.
                seconds[k] = data.rate ? data.data.size() / data.channels / double(data.rate) : 0;
            }
            wireWorld();
            introDone = 1;
            SoundSystem& sound = soundSystem;
            c.expect(sound.init() == 0, "init");
            sound.use3D = 0;
            sound.cricketSample = sound.loadSample("cricket2.wav"); // as start-up loads it
            handleSpecialKey(KeyInsert, 0, 0);
            // The extra 0.4 s must stay above the 0.3 s used for joining bursts below, or the hit
            // and the cricket would be merged into one sound.
            soundFrames(sound, seconds[0] + 0.4);
            handleKey(KeyDelete, 0, 0);
            soundFrames(sound, seconds[1] + 0.4);
            sound.freeSample(sound.cricketSample);
            // Cleared after the free, so that the global sound system does not keep a pointer to a
            // sample that is gone.
            sound.cricketSample = nullptr;
            sound.release();

            Mix mix;
            readMix(cap.wav(), mix);
            // A cricket chirps: its bursts less than 0.3 s apart are one sound.
            std::vector<Burst> sounds;
            // Relies on the bursts being in time order. Bursts at 0.0-0.1 s and 0.25-0.35 s are
            // 0.15 s apart and become one sound of 0.0-0.35 s; a gap of 0.3 s or more begins a new
            // one.
            for (const Burst& b : bursts(mix)) {
                if (!sounds.empty() && b.start - sounds.back().end < 0.3)
                    sounds.back().end = b.end;
                else
                    sounds.push_back(b);
            }
            c.expect(sounds.size() == 2, "two sounds in the mix, found " + str(sounds.size()));
            for (size_t k = 0; k < sounds.size() && k < 2; ++k) {
                const double heard = sounds[k].end - sounds[k].start;
                // For a file of 1 s the heard length must lie between 0.7 s and 1.05 s; the small
                // excess allows for inexact measuring.
                c.expect(heard > 0.7 * seconds[k] && heard < seconds[k] + 0.05,
                         std::string(names[k]) + " lasts " + str(seconds[k]) + " s, heard " +
                             str(heard));
            }
        }
        return c;
    });
}

// Volumes and pans reach the library as 0..255 (value times 255, truncated), positions with
// z negated; a sample played by name goes once it has finished.
TEST(SoundMix, LevelsAndPositionsSentForTheLastChannel) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            writeTone(cap.file("tone.wav"), 0.15);
            SoundSystem sound;
            c.expect(sound.init() == 0, "init");
            sound.use3D = 0;
            c.expect(sound.playByName(cap.file("tone.wav").c_str()) == 0, "flat play");
            // The channel number is kept in a local, so the checks after each setter ask about the
            // same channel.
            const int ch = sound.lastChannel;
            c.expect(ch >= 0, "channel");
            c.expect(sound.channelLevels(ch).pan == 127,
                     "default pan sends 127, sent " + std::to_string(sound.channelLevels(ch).pan));
            c.expect(sound.channelLevels(ch).volume == 255, "volume 1.0 sends 255");
            // 0.999 x 255 = 254.745, which becomes 254 by truncation, where rounding would give
            // 255. The default pan shows the same: 0.5 x 255 = 127.5 is sent as 127.
            sound.setVolume(0.999f);
            c.expect(sound.channelLevels(ch).volume == 254,
                     "0.999 sends 254, sent " + std::to_string(sound.channelLevels(ch).volume));
            c.expect(sound.volume == 0.999f, "volume stored");
            // Converting NaN or a value too large for the integer type is undefined in C++, so
            // both must be dealt with before the conversion: NaN becomes 0 and 1e30 is held at
            // 255.
            sound.setVolume(std::numeric_limits<float>::quiet_NaN());
            c.expect(sound.channelLevels(ch).volume == 0, "NaN sends 0");
            sound.setVolume(1e30f);
            c.expect(sound.channelLevels(ch).volume == 255, "a huge volume sends 255");
            sound.setVolume(0.999f);
            sound.setPan(1.0f);
            // Unlike setVolume, which also stores its value, setPan changes the playing channel
            // alone: the stored pan stays at 0.5.
            c.expect(sound.channelLevels(ch).pan == 255 && sound.pan == 0.5f,
                     "setPan sends 255, stored pan unchanged");
            sound.setFrequency(22050);
            c.expect(sound.channelLevels(ch).frequency == 22050, "frequency sent");
            // The tone was started flat; 3D is turned on here so that a position can be set for
            // its channel.
            sound.use3D = 1;
            sound.setChannelPosition(ch, 1, 2, 3);
            const float* p = sound.channelLevels(ch).position;
            c.expect(p[0] == 1 && p[1] == 2 && p[2] == -3, "(1, 2, 3) sent as (1, 2, -3)");

            // Nothing has slept since the play, so the 0.15 s tone is still running. A wait added
            // above this check would let it finish first.
            c.expect(sound.lastSample != nullptr, "the played sample is kept while it plays");
            sleepSeconds(0.6);
            // A frame's update follows the tone's end before the checks that the channel has
            // finished and its sample is gone.
            sound.updateListener();
            c.expect(sound.channelsPlaying() == 0, "finished");
            c.expect(sound.lastSample == nullptr, "finished by-name sample released");
            sound.release();
        }
        return c;
    });
}

// Ten frames a second is enough to keep the music queue fed: from its first sound to the
// end of the capture the written mix has no silent 10 ms stretch.
TEST(SoundMix, MusicStreamsWithoutGapsAtTenFramesPerSecond) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            c.expect(writeLoopingXm(cap.file("loop.xm")), "module written");
            SoundSystem sound;
            c.expect(sound.init() == 0, "init");
            sound.music = sound.loadSong(cap.file("loop.xm").c_str());
            c.expect(sound.music != nullptr, "module loads");
            sound.setMusicVolume(sound.music, 1.0f);
            sound.playSong(sound.music);
            // Thirty frames of 0.1 s make 3 s. The loop is written out because soundFrames updates
            // twice as often, which would feed the queue more generously than this test means to.
            for (int frame = 0; frame < 30; ++frame) {
                sound.updateListener();
                sleepSeconds(0.1);
            }
            sound.freeSong(sound.music);
            sound.release();

            Mix mix;
            readMix(cap.wav(), mix);
            const auto found = bursts(mix);
            c.expect(!found.empty(), "music in the mix");
            if (!found.empty()) {
                // A gap in the stream would split the music into two or more bursts, so a single
                // burst means that it never ran dry.
                c.expect(found.size() == 1, "one unbroken stretch, found " + str(found.size()));
                // Leaves 0.2 s of the 3 s for the music to start and for measuring.
                c.expect(found[0].end - found[0].start > 2.8,
                         "plays through the 3 s, lasted " + str(found[0].end - found[0].start));
            }
        }
        return c;
    });
}

// The exit fade silences the music and plays later sounds flat; "r" during the fade cancels
// the exit and undoes that: the music starts again, and a cricket beside the camera comes
// from its side again.
TEST(SoundMix, ResetDuringTheExitFadeBringsBackMusicAndPlacedSounds) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            c.expect(writeTone(cap.file("cricket.wav"), 0.3), "cricket written");
            c.expect(writeLoopingXm(cap.file("loop.xm")), "module written");
            wireWorld();
            introDone = 1;
            frameClock.now = 20; // an exit needs a start time other than 0
            const float forward[3] = {0, 0, -1}, up[3] = {0, 1, 0};
            SoundSystem& sound = soundSystem;
            // Connects the global sound system to the global context, so that the listener can
            // follow the camera that is turned further down.
            sound.context = &appContext;
            c.expect(sound.init() == 0, "init");
            sound.use3D = 1; // 3D positioning in use, as on a device that places sounds
            // The music as the swarm's first draw starts it.
            sound.music = sound.loadSong(cap.file("loop.xm").c_str());
            sound.setMusicVolume(sound.music, 1.0f);
            sound.playSong(sound.music);
            // Records the music as already started, since the test did by hand what the first draw
            // would do.
            imageField.musicStarted = 1;
            soundFrames(sound, 0.5);

            handleKey(27, 0, 0); // ESC: the exit fade silences everything
            c.expect(exitStartTime != 0 && sound.use3D == 0, "the exit silenced the sound");
            // The silence here separates the music before the exit from the music after the reset;
            // without it the two would count as one burst.
            soundFrames(sound, 0.5);
            handleKey('r', 0, 0);
            c.expect(exitStartTime == 0, "the reset cancelled the exit");
            c.expect(sound.use3D == 1, "3D positioning back on");
            soundFrames(sound, 0.6);
            // The song is equally able to fill both channels, so it is stopped and given 0.3 s to
            // fall silent. The cricket then stands alone and its left and right levels can be
            // compared.
            sound.stopSong(sound.music);
            soundFrames(sound, 0.3);
            // The reset put the camera at the intro's place; the cricket one unit to its right.
            for (int i = 0; i < 3; ++i) {
                camera.forward[i] = forward[i];
                camera.up[i] = up[i];
            }
            sound.updateListener();
            const float* p = camera.position;
            // The camera faces -z with y up, so its right is +x and adding 1 to x puts the cricket
            // there. The position is read from the camera because the reset chose it.
            sound.play3DByName(cap.file("cricket.wav").c_str(), p[0] + 1, p[1], p[2]);
            soundFrames(sound, 0.5);
            sound.freeSong(sound.music);
            sound.release();

            Mix mix;
            c.expect(readMix(cap.wav(), mix), "mix readable");
            const auto found = bursts(mix);
            c.expect(found.size() == 3, "music, music again, cricket: found " + str(found.size()));
            if (found.size() == 3) {
                const Burst again = found[1], cricket = found[2];
                // The music had about 0.6 s to play after the reset; more than 0.4 s heard shows
                // that it really resumed and was not just a short remnant.
                c.expect(again.end - again.start > 0.4,
                         "the music plays again after the reset for " +
                             str(again.end - again.start) + " s");
                const double l = mix.rms(0, cricket.start, cricket.end);
                const double r = mix.rms(1, cricket.start, cricket.end);
                c.expect(r > 2 * l,
                         "the cricket comes from the right: left " + str(l) + " right " + str(r));
            }
        }
        return c;
    });
}

// The General dialog's Reset cancels an exit fade as "r" does, and brings back what the exit
// silenced: the music starts again and sounds are placed again.
TEST(SoundMix, TheDialogsResetDuringTheExitFadeBringsTheSoundBack) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            c.expect(writeLoopingXm(cap.file("loop.xm")), "module written");
            wireWorld();
            wireDialogs();
            introDone = 1;
            frameClock.now = 20;
            SoundSystem& sound = soundSystem;
            sound.context = &appContext;
            c.expect(sound.init() == 0, "init");
            sound.use3D = 1;
            sound.music = sound.loadSong(cap.file("loop.xm").c_str());
            sound.setMusicVolume(sound.music, 1.0f);
            sound.playSong(sound.music);
            imageField.musicStarted = 1;
            soundFrames(sound, 0.5);

            // Opened before ESC is sent, so the exit is tested with the popup up, which the test
            // with the "r" key does not do.
            openPopup();
            handleKey(27, 0, 0); // ESC with the popup open: the exit fade silences everything
            c.expect(exitStartTime != 0 && sound.use3D == 0, "the exit silenced the sound");
            soundFrames(sound, 0.5);
            buildDialog(5, 1);              // General
            dialogManager.activatedId = 98; // Reset
            // The item is worked by hand as in soundsDialog, but on dialog 5, and here the manager
            // is passed to dialogAction explicitly.
            dialogManager.activatedValue = 0;
            dialogAction(dialogManager);
            c.expect(exitStartTime == 0, "the reset cancelled the exit");
            c.expect(sound.use3D == 1, "3D positioning back on");
            soundFrames(sound, 0.6);
            sound.freeSong(sound.music);
            sound.release();

            Mix mix;
            c.expect(readMix(cap.wav(), mix), "mix readable");
            const auto found = bursts(mix);
            // No placed sound is played in this test: the return of 3D is checked through use3D
            // alone, and the mix has to show just the two stretches of music.
            c.expect(found.size() == 2, "music, then music again: found " + str(found.size()));
            if (found.size() == 2)
                c.expect(found[1].end - found[1].start > 0.4,
                         "the music plays again after the reset for " +
                             str(found[1].end - found[1].start) + " s");
        }
        return c;
    });
}

// With no usable device init fails with the output step's code and message, and every call
// is a no-op, even with the switches turned on afterwards.
TEST(SoundMix, NoUsableDeviceRunsSilently) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            // OpenAL Soft takes its list of backends from this variable, and a name it does not
            // know leaves it none to open. It has to be set before init, and the 1 replaces a
            // value that is already there.
            setenv("ALSOFT_DRIVERS", "nosuchbackend", 1);
            writeTone(cap.file("tone.wav"), 0.1);
            writeLoopingXm(cap.file("loop.xm"));
            resetLogForTest();
            SoundSystem sound;
            c.expect(sound.init() == 2, "init returns 2");
            c.expect(cap.log() == "Snd: cannot set output to DirectSound\n", "log: " + cap.log());
            c.expect(!sound.initialised && !sound.soundsOn && !sound.musicOn, "flags stay 0");
            // With both switches forced on, the refusals below can no longer come from them; they
            // have to come from the failed init.
            sound.soundsOn = 1;
            sound.musicOn = 1;
            const std::string tone = cap.file("tone.wav");
            c.expect(sound.loadSample(tone.c_str()) == nullptr, "loadSample null");
            c.expect(sound.playByName(tone.c_str()) == -1, "playByName -1");
            c.expect(sound.play3DByName(tone.c_str(), 0, 0, 0) == -1, "play3DByName -1");
            c.expect(sound.playSample(nullptr) == -1, "playSample -1");
            c.expect(sound.loadSong(cap.file("loop.xm").c_str()) == nullptr, "loadSong null");
            // These calls return nothing to check. They must simply come back, null arguments
            // included, and the checks after them confirm that no channel was started and no line
            // logged.
            sound.setVolume(0.5f);
            sound.setPan(0.2f);
            sound.setFrequency(1000);
            sound.setChannelPosition(0, 1, 1, 1);
            sound.setMasterVolume(0.5f);
            sound.stopAll();
            sound.updateListener();
            sound.playSong(nullptr);
            sound.stopSong(nullptr);
            sound.setMusicVolume(nullptr, 0.3f);
            sound.freeSong(nullptr);
            sound.freeSample(nullptr);
            c.expect(sound.channelsPlaying() == 0, "nothing plays");
            c.expect(sound.lastChannel == -1 && sound.lastSample == nullptr, "no channel");
            // The log still holds the one line from init, so none of the calls above reported the
            // missing device again.
            c.expect(cap.log() == "Snd: cannot set output to DirectSound\n", "no more log lines");
        }
        return c;
    });
}

// Two listed devices: ALSA's default (its null device, which opens anywhere) and a headset
// after it that cannot be opened. Sound goes to the default, not to the last listed.
TEST(SoundMix, TheDefaultDeviceIsChosenOverALaterOneThatCannotOpen) {
    SOUND_IN_FRESH_PROCESS([] {
        Checks c;
        {
            WaveCapture cap;
            const std::string conf = cap.file("devices.conf");
            // The stream is a temporary, destroyed at the end of this statement. The file is
            // therefore flushed and closed before init has the library read it.
            std::ofstream(conf) << "[general]\ndrivers=alsa\n[alsa]\ndevice=null\n"
                                   "custom-devices=Headset=hw:99,0\n";
            // Both variables must be set before init. The second one picks the ALSA backend, so
            // the device list comes from the file just written; the sound then goes to ALSA, and
            // no mix is measured in this test.
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "alsa", 1);
            resetLogForTest();
            SoundSystem sound;
            const int result = sound.init();
            c.expect(result == 0, "init returns 0, got " + std::to_string(result));
            // A count of 2 shows that the headset was listed too. Without it, choosing device 0
            // would be no choice at all.
            c.expect(sound.numDrivers == 2,
                     "two devices listed, got " + std::to_string(sound.numDrivers));
            c.expect(sound.driver == 0,
                     "the default is chosen, got " + std::to_string(sound.driver));
            c.expect(sound.use3D == 1 && sound.sampleMode == 4096, "3D in use");
            c.expect(cap.log().empty(), "init logs nothing, log: " + cap.log());
            // Asked before release, while the context is still current. Each step passes a null on
            // to the next, so a missing context ends as the name "none" in the message instead of
            // a crash.
            ALCcontext* context = alcGetCurrentContext();
            ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
            const ALCchar* name =
                device ? alcGetString(device, ALC_ALL_DEVICES_SPECIFIER) : nullptr;
            c.expect(name && std::string(name) == "ALSA Default",
                     std::string("plays on the default, got ") + (name ? name : "none"));
            sound.release();
        }
        return c;
    });
}
