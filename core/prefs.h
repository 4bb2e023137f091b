// The settings record: 87 little-endian 32-bit words, saved and loaded whole as "<base>.pref".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One row per member: offset, type, name, default kind, default value.
// Default kinds: Value (initPref stores it), Keep (initPref leaves it), Step (the scene
// sequencer owns it), ValueStep (initPref stores it and the sequencer overwrites it).
// Reserved runs are declared separately (they are never written).
#define VELLUMORA_PREFS_MEMBERS(X)                                                                 \
    X(0, u32, tableWord, Keep, 0)                                                                  \
    X(4, i32, screenClear, ValueStep, 0)                                                           \
    X(8, i32, fpsClock, Value, 0)                                                                  \
    X(12, i32, spare12, Value, 0)                                                                  \
    X(16, i32, fullScreen, Keep, 0)                                                                \
    X(20, i32, spotLights, Value, 0)                                                               \
    X(24, i32, paused, Value, 0)                                                                   \
    X(28, i32, textures, Value, 1)                                                                 \
    X(32, i32, userMode, Value, 0)                                                                 \
    X(36, i32, spinHeading, Value, 0)                                                              \
    X(40, i32, spinPitch, Value, 0)                                                                \
    X(44, i32, letterbox, Value, 0)                                                                \
    X(48, i32, lightmapFlags, Step, 0)                                                             \
    X(52, i32, imageCount, Value, 25)                                                              \
    X(56, i32, sceneStyle, Step, 0)                                                                \
    X(60, i32, windowWidth, Keep, 0)                                                               \
    X(64, i32, windowHeight, Keep, 0)                                                              \
    X(68, i32, polygonMode, Value, 0)                                                              \
    X(72, i32, blendFunc0, Step, 0)                                                                \
    X(76, i32, blendFunc1, Step, 0)                                                                \
    X(80, i32, imageOption, Value, 0)                                                              \
    X(84, i32, option, Value, 0)                                                                   \
    X(88, i32, mapMode, Value, 0)                                                                  \
    X(92, i32, diagnosticLine, Value, 0)                                                           \
    X(96, u32, cameraMode, Step, 0)                                                                \
    X(100, f32, colorRed, Value, 0.2f)                                                             \
    X(104, f32, colorGreen, Value, 0.2f)                                                           \
    X(108, f32, colorBlue, Value, 0.2f)                                                            \
    X(112, f32, colorAlpha, Value, 0.5f)                                                           \
    X(116, f32, spare116, Value, 1.0f)                                                             \
    X(120, f32, lightAmbient, Value, 0.4f)                                                         \
    X(124, f32, lightDiffuse, Value, 0.5f)                                                         \
    X(128, f32, lightSpecular, Value, 0.99f)                                                       \
    X(132, f32, lightReflective, Value, 0.99f)                                                     \
    X(136, f32, lightShininess, Value, 10.0f)                                                      \
    X(140, f32, lightCutoff, Value, 180.0f)                                                        \
    X(144, f32, lightExponent, Value, 1.0f)                                                        \
    X(148, f32, fov, Step, 0)                                                                      \
    X(152, f32, rotateSpeed, Value, 1.0f)                                                          \
    X(156, f32, moveSpeed, Value, 1.0f)                                                            \
    X(160, f32, cameraZ, Value, 0.0f)                                                              \
    X(164, f32, objectSize, Value, 1.0f)                                                           \
    X(168, f32, arrowScaleH, Value, 1.0f)                                                          \
    X(172, f32, arrowScaleV, Value, 1.0f)                                                          \
    X(176, f32, mainSpeed, Value, 1.0f)                                                            \
    X(180, f32, lightmapNoise, Step, 0)                                                            \
    X(184, f32, texMagX, Value, 1.0f)                                                              \
    X(188, f32, texMagY, Value, 1.0f)                                                              \
    X(192, f32, spare192, Value, 0.7f)                                                             \
    X(196, f32, spare196, Value, 7.0f)                                                             \
    X(200, f32, vignetteSize, Value, 1.0f)                                                         \
    X(204, f32, fade, Step, 0)                                                                     \
    X(208, f32, lightSpeed, Value, 1.0f)                                                           \
    X(212, f32, mouseSensitivity, Value, 1.0f)                                                     \
    X(216, f32, moveSensitivity, Value, 1.0f)                                                      \
    X(256, f32, colorScale, Keep, 0)                                                               \
    X(260, f32, colorOffset, Keep, 0)                                                              \
    X(296, i32, spare296, Value, 0)                                                                \
    X(300, i32, randomScreenClear, Value, 0)                                                       \
    X(304, i32, randomLightmaps, Value, 1)                                                         \
    X(308, i32, randomSkip, Value, 1)                                                              \
    X(312, i32, randomSplinter, Value, 1)                                                          \
    X(316, i32, splinterAndMain, Value, 1)                                                         \
    X(320, f32, lightmapRefresh, Value, 0.075f)                                                    \
    X(324, f32, lightmapMinInterval, Value, 12.0f)                                                 \
    X(332, f32, lightmapMagX, Step, 0)                                                             \
    X(336, f32, lightmapMagY, Step, 0)                                                             \
    X(340, f32, skipMinInterval, Value, 70.0f)                                                     \
    X(344, f32, splinterMinInterval, Value, 25.0f)

enum class PrefsType { i32, u32, f32 };
enum class PrefsDefault { Value, Keep, Step, ValueStep };

struct PrefsMember {
    int offset;
    PrefsType type;
    const char* name;
    PrefsDefault kind;
    double defaultValue;
};

// The program's name: the window title, the settings file's base name and the titles shown.
constexpr const char* programName = "Vellumora";

// The settings file is the base name with this ending: "Vellumora.pref".
constexpr const char* settingsFileSuffix = ".pref";

class Prefs {
  public:
    static constexpr int WordCount = 87;
    static constexpr int FileSize = WordCount * 4;
    static constexpr uint32_t TableWord = 0x004295C0u;

    // baseName is the file's name without ".pref", in its folder ("" for none: nothing is
    // read or written).
    int load(const char* baseName);
    // 0 when saved; 1 on any failure, with one line in the log saying why.
    int save(const char* baseName) const;
    // The new files of saves that were killed before they finished, left beside the file
    // (see removeStaleTemporaries), removed; returns how many.
    static int removeStaleSaves(const char* baseName);
    // Stores every default and logs "Init Pref..."; the caller re-applies the current scene
    // step (the sequencer is the program's).
    void initPref();
    // The defaults alone: no log line, no scene step.
    void applyDefaults();
    // The start-up load: the defaults first, then the file over them, so that a short file
    // leaves its missing tail at the defaults instead of at zero. Returns load's result.
    int loadOverDefaults(const char* baseName);

    uint32_t tableWord;
    int32_t screenClear;
    int32_t fpsClock;
    int32_t spare12;
    int32_t fullScreen;
    int32_t spotLights;
    int32_t paused;
    int32_t textures;
    int32_t userMode;
    int32_t spinHeading;
    int32_t spinPitch;
    int32_t letterbox;
    int32_t lightmapFlags;
    int32_t imageCount;
    int32_t sceneStyle;
    int32_t windowWidth;
    int32_t windowHeight;
    int32_t polygonMode;
    int32_t blendFunc0;
    int32_t blendFunc1;
    int32_t imageOption;
    int32_t option;
    int32_t mapMode;
    int32_t diagnosticLine;
    uint32_t cameraMode;
    float colorRed;
    float colorGreen;
    float colorBlue;
    float colorAlpha;
    float spare116;
    float lightAmbient;
    float lightDiffuse;
    float lightSpecular;
    float lightReflective;
    float lightShininess;
    float lightCutoff;
    float lightExponent;
    float fov;
    float rotateSpeed;
    float moveSpeed;
    float cameraZ;
    float objectSize;
    float arrowScaleH;
    float arrowScaleV;
    float mainSpeed;
    float lightmapNoise;
    float texMagX;
    float texMagY;
    float spare192;
    float spare196;
    float vignetteSize;
    float fade;
    float lightSpeed;
    float mouseSensitivity;
    float moveSensitivity;
    uint32_t reserved220[9];
    float colorScale;
    float colorOffset;
    uint32_t reserved264[8];
    int32_t spare296;
    int32_t randomScreenClear;
    int32_t randomLightmaps;
    int32_t randomSkip;
    int32_t randomSplinter;
    int32_t splinterAndMain;
    float lightmapRefresh;
    float lightmapMinInterval;
    uint32_t reserved328;
    float lightmapMagX;
    float lightmapMagY;
    float skipMinInterval;
    float splinterMinInterval;
};

// The table of members, in file order (reserved runs excluded).
extern const PrefsMember prefsMembers[];
extern const int prefsMemberCount;

// The file name of the base name's settings ("Vellumora.pref"), without its folder.
std::string settingsFileName(const char* baseName);

// The record as it lies on disk (little-endian) and back.
void prefsToBytes(const Prefs& p, unsigned char out[Prefs::FileSize]);
void prefsFromBytes(Prefs& p, const unsigned char* in, int count);

// Table indices read from the record, clamped into their tables. A settings file is
// loaded without range checks, so every reader goes through these.
// The ranges are those of core/setting_limits.h.
int clampedBlendSrc(const Prefs& p);       // limits::blendSource
int clampedBlendDst(const Prefs& p);       // limits::blendDestination
int clampedImageOption(const Prefs& p);    // limits::imageOption
int clampedImageCount(const Prefs& p);     // limits::imageCount
int clampedPolygonMode(const Prefs& p);    // limits::polygonMode
int clampedLetterbox(const Prefs& p);      // limits::letterbox
int clampedCameraMode(const Prefs& p);     // limits::cameraMode
int clampedDiagnosticLine(const Prefs& p); // limits::diagnosticLine; out of range means none
int clampInt(int v, int lo, int hi);
struct IntRange;
int clampInt(int v, IntRange r);

// The lightmap combination whether the overlay is on or off: "L" switches it off by
// negating lightmapFlags, so the combination is its magnitude.
uint32_t lightmapCombinationBits(const Prefs& p);

// The window size a windowed start may use. A short, empty or hand-edited file can hold 0 or
// an absurd size; such a size becomes the first-run 450 x 450. Returns 1 when it did.
constexpr int SaneWindowMin = 32;
constexpr int SaneWindowMax = 16384;
constexpr int FallbackWindowSize = 450;
int mendWindowSize(Prefs& p);
