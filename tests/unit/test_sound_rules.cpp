// The sound system's rules that need no device: the error texts and the driver choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_system.h"

TEST(SoundRules, ErrorTextsByCode) {
    const struct {
        int code;
        const char* text;
    } table[] = {
        {0, "No errors"},
        {1, "Cannot call this command after init.  Call release first."},
        {2, "This command failed because init was not called"},
        {3, "Error initializing output device."},
        {4, "The output device is already in use and cannot be reused."},
        {5, "Playing the sound failed."},
        {6, "Soundcard does not support the features needed for this soundsystem (16bit stereo "
            "output)"},
        {7, "Error setting cooperative level for hardware."},
        {8, "Error creating hardware sound buffer."},
        {9, "File not found"},
        {10, "Unknown file format"},
        {11, "Error loading file"},
        {12, "Not enough memory "},
        {13, "The version number of this file format is not supported"},
        {14, "An invalid parameter was passed to this function"},
        {15, "Tried to use an EAX command on a non EAX enabled channel or output."},
        {16, "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output."},
        {17, "Failed to allocate a new channel"},
        {18, "Recording not supported on this device"},
        {19, "Required Mediaplayer codec is not installed"},
        {20, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const auto& row : table)
        EXPECT_STREQ(SoundSystem::errorText(row.code), row.text) << "code " << row.code;
}

// The last driver with EAX2 wins, else the last with hardware 3D; hardware alone never
// replaces an EAX2 choice; with neither the driver stays -1 and samples stay 2D.
TEST(SoundRules, DriverChoice) {
    constexpr unsigned H = SoundSystem::CapsHardware3D, E = SoundSystem::CapsEax2;
    const struct {
        std::vector<unsigned> caps;
        int driver, use3D, eax2Found;
        unsigned sampleMode;
    } table[] = {
        {{}, -1, 0, 0, 8192},           {{0, 0}, -1, 0, 0, 8192},   {{H}, 0, 1, 0, 4096},
        {{H, 0, H}, 2, 1, 0, 4096},     {{E, H}, 0, 1, 1, 4096},    {{H, E}, 1, 1, 1, 4096},
        {{E, E | H, H}, 1, 1, 1, 4096}, {{0, H, 0}, 1, 1, 0, 4096},
    };
    for (const auto& row : table) {
        SoundSystem sound;
        sound.chooseDriver(row.caps.data(), static_cast<int>(row.caps.size()));
        const std::string where = "caps count " + std::to_string(row.caps.size()) + " first " +
                                  std::to_string(row.caps.empty() ? 0 : row.caps[0]);
        EXPECT_EQ(sound.driver, row.driver) << where;
        EXPECT_EQ(sound.use3D, row.use3D) << where;
        EXPECT_EQ(sound.eax2Found, row.eax2Found) << where;
        EXPECT_EQ(sound.sampleMode, row.sampleMode) << where;
    }
}

// A system that was never set up (no device) stays silent and keeps its settings as they are.
TEST(SoundRules, WithoutADeviceEffectCallsChangeNothing) {
    SoundSystem sound;
    sound.setVolume(0.25f);
    EXPECT_EQ(sound.volume, 1.0f);
    EXPECT_EQ(sound.playByName("tone.wav"), -1);
    EXPECT_EQ(sound.play3DByName("tone.wav", 1, 0, 0), -1);
    EXPECT_EQ(sound.loadSample("tone.wav"), nullptr);
    EXPECT_EQ(sound.lastChannel, -1);
}
