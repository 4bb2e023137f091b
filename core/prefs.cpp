// The settings record and its 348-byte file, built from one table of members.
#include "core/prefs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/setting_limits.h"
#include "core/whole_file.h"
#include "text/app_log.h"

#define VELLUMORA_CHECK_OFFSET(off, type, name, kind, def)                                         \
    static_assert(offsetof(Prefs, name) == off, "settings member " #name " out of place");
VELLUMORA_PREFS_MEMBERS(VELLUMORA_CHECK_OFFSET)
#undef VELLUMORA_CHECK_OFFSET
static_assert(offsetof(Prefs, reserved220) == 220, "reserved run out of place");
static_assert(offsetof(Prefs, reserved264) == 264, "reserved run out of place");
static_assert(offsetof(Prefs, reserved328) == 328, "reserved run out of place");
static_assert(sizeof(Prefs) == Prefs::FileSize, "the settings record is 348 bytes");

#define VELLUMORA_MEMBER_ROW(off, type, name, kind, def)                                           \
    {off, PrefsType::type, #name, PrefsDefault::kind, def},
const PrefsMember prefsMembers[] = {VELLUMORA_PREFS_MEMBERS(VELLUMORA_MEMBER_ROW)};
#undef VELLUMORA_MEMBER_ROW
const int prefsMemberCount = sizeof(prefsMembers) / sizeof(prefsMembers[0]);

namespace {
// The base name with ".pref". False for an empty base (no settings folder: nothing is read
// or written) and when the name does not fit: a cut name could be some other file.
bool fileName(const char* baseName, char* out, size_t size) {
    if (!baseName || !*baseName) return false;
    const int n = std::snprintf(out, size, "%s%s", baseName, settingsFileSuffix);
    return n > 0 && static_cast<size_t>(n) < size;
}

void writeWord(unsigned char* at, uint32_t w) {
    at[0] = static_cast<unsigned char>(w);
    at[1] = static_cast<unsigned char>(w >> 8);
    at[2] = static_cast<unsigned char>(w >> 16);
    at[3] = static_cast<unsigned char>(w >> 24);
}
} // namespace

std::string settingsFileName(const char* baseName) {
    return std::string(baseName) + settingsFileSuffix;
}

void prefsToBytes(const Prefs& p, unsigned char out[Prefs::FileSize]) {
    uint32_t words[Prefs::WordCount];
    std::memcpy(words, &p, sizeof(words));
    words[0] = Prefs::TableWord;
    for (int i = 0; i < Prefs::WordCount; ++i)
        writeWord(out + 4 * i, words[i]);
}

void prefsFromBytes(Prefs& p, const unsigned char* in, int count) {
    uint32_t words[Prefs::WordCount];
    std::memcpy(words, &p, sizeof(words));
    // Only whole words can be assembled portably; a trailing partial word is kept
    // byte by byte in file order so a short file replaces exactly the bytes it has.
    for (int i = 1; i < Prefs::WordCount; ++i) {
        const int at = 4 * i;
        if (at >= count) break;
        uint32_t w = words[i];
        for (int b = 0; b < 4 && at + b < count; ++b) {
            w &= ~(0xFFu << (8 * b));
            w |= static_cast<uint32_t>(in[at + b]) << (8 * b);
        }
        words[i] = w;
    }
    std::memcpy(&p, words, sizeof(words));
}

int Prefs::load(const char* baseName) {
    char name[4096];
    if (!fileName(baseName, name, sizeof(name))) return 1;
    FILE* f = std::fopen(name, "rb");
    if (!f) return 1;
    unsigned char bytes[FileSize];
    const size_t got = std::fread(bytes, 1, FileSize, f);
    // A name that opens but cannot be read (a folder, a failing disk) is unreadable: the
    // record stays as it was instead of taking a partial or empty read as a file.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return 1;
    prefsFromBytes(*this, bytes, static_cast<int>(got));
    return 0;
}

int Prefs::save(const char* baseName) const {
    char name[4096];
    if (!fileName(baseName, name, sizeof(name))) {
        logLine("Could NOT Save Prefs (no place for the settings file)");
        return 1;
    }
    unsigned char bytes[FileSize];
    prefsToBytes(*this, bytes);
    int error = 0;
    if (writeWholeFile(name, bytes, FileSize, &error) == 0) return 0;
    // The status line says only that it failed; the log keeps why and where.
    logLine(("Could NOT Save Prefs (" + std::string(std::strerror(error)) + "): " + logSafe(name))
                .c_str());
    return 1;
}

int Prefs::removeStaleSaves(const char* baseName) {
    char name[4096];
    if (!fileName(baseName, name, sizeof(name))) return 0;
    return removeStaleTemporaries(name);
}

void Prefs::applyDefaults() {
    for (int i = 0; i < prefsMemberCount; ++i) {
        const PrefsMember& m = prefsMembers[i];
        if (m.kind != PrefsDefault::Value && m.kind != PrefsDefault::ValueStep) continue;
        unsigned char* at = reinterpret_cast<unsigned char*>(this) + m.offset;
        switch (m.type) {
        case PrefsType::i32: {
            const int32_t v = static_cast<int32_t>(m.defaultValue);
            std::memcpy(at, &v, 4);
            break;
        }
        case PrefsType::u32: {
            const uint32_t v = static_cast<uint32_t>(m.defaultValue);
            std::memcpy(at, &v, 4);
            break;
        }
        case PrefsType::f32: {
            const float v = static_cast<float>(m.defaultValue);
            std::memcpy(at, &v, 4);
            break;
        }
        }
    }
}

int Prefs::loadOverDefaults(const char* baseName) {
    applyDefaults();
    return load(baseName);
}

void Prefs::initPref() {
    applyDefaults();
    logLine("Init Pref...");
}

int clampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int clampInt(int v, IntRange r) {
    return clampInt(v, r.lo, r.hi);
}
int clampedBlendSrc(const Prefs& p) {
    return clampInt(p.blendFunc0, limits::blendSource);
}
int clampedBlendDst(const Prefs& p) {
    return clampInt(p.blendFunc1, limits::blendDestination);
}
int clampedImageOption(const Prefs& p) {
    return clampInt(p.imageOption, limits::imageOption);
}
int clampedImageCount(const Prefs& p) {
    return clampInt(p.imageCount, limits::imageCount);
}
int clampedPolygonMode(const Prefs& p) {
    return clampInt(p.polygonMode, limits::polygonMode);
}
int clampedLetterbox(const Prefs& p) {
    return clampInt(p.letterbox, limits::letterbox);
}
int clampedCameraMode(const Prefs& p) {
    const auto last = static_cast<uint32_t>(limits::cameraMode.hi);
    return p.cameraMode > last ? limits::cameraMode.hi : static_cast<int>(p.cameraMode);
}
int clampedDiagnosticLine(const Prefs& p) {
    const IntRange r = limits::diagnosticLine;
    return p.diagnosticLine >= r.lo && p.diagnosticLine <= r.hi ? p.diagnosticLine : r.lo;
}

uint32_t lightmapCombinationBits(const Prefs& p) {
    const uint32_t bits = static_cast<uint32_t>(p.lightmapFlags);
    return p.lightmapFlags < 0 ? 0u - bits : bits;
}

int mendWindowSize(Prefs& p) {
    const auto sane = [](int v) { return v >= SaneWindowMin && v <= SaneWindowMax; };
    if (sane(p.windowWidth) && sane(p.windowHeight)) return 0;
    p.windowWidth = FallbackWindowSize;
    p.windowHeight = FallbackWindowSize;
    return 1;
}
