// The settings record and its 348-byte file: layout, defaults, load/save results, short
// files, and the clamps every reader of a table index goes through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/file_paths.h"
#include "core/prefs.h"

namespace {
std::string tempFolder() {
    char tmpl[] = "/tmp/vellumora-prefs-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::vector<unsigned char> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return out;
}

void writeBytes(const std::string& path, const unsigned char* bytes, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes, 1, n, f);
    std::fclose(f);
}

uint32_t wordAt(const unsigned char* b, int offset) {
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
           static_cast<uint32_t>(b[offset + 3]) << 24;
}

float floatAt(const unsigned char* b, int offset) {
    const uint32_t w = wordAt(b, offset);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// A record whose every byte differs from its neighbours, so a moved byte shows.
Prefs patterned(unsigned char seed) {
    Prefs p;
    unsigned char* b = reinterpret_cast<unsigned char*>(&p);
    for (int i = 0; i < Prefs::FileSize; ++i)
        b[i] = static_cast<unsigned char>(seed + i * 7);
    return p;
}

class PrefsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = tempFolder();
        base = folder + "/Vellumora";
        path = base + ".pref";
    }
    std::string folder, base, path;

    // The names in the folder, to see that a save leaves no other file behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        return out;
    }
};

// A file size limit below the record's 348 bytes for this process, the way a full disk
// fails a write: with the signal ignored the write returns an error. Lifted on destruction.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};
} // namespace

TEST_F(PrefsFile, SaveThenLoadGivesTheSameRecord) {
    Prefs saved = patterned(3);
    saved.tableWord = Prefs::TableWord; // the one word a save writes its own way
    ASSERT_EQ(saved.save(base.c_str()), 0);
    Prefs loaded = patterned(200);
    loaded.tableWord = Prefs::TableWord;
    ASSERT_EQ(loaded.load(base.c_str()), 0);
    EXPECT_EQ(std::memcmp(&saved, &loaded, sizeof(Prefs)), 0);
}

TEST_F(PrefsFile, FileIs348LittleEndianBytesStartingWithTheTableWord) {
    Prefs p{};
    p.applyDefaults();
    p.imageCount = 0x01020304;
    p.colorRed = 0.2f;
    ASSERT_EQ(p.save(base.c_str()), 0);
    const std::vector<unsigned char> b = fileBytes(path);
    ASSERT_EQ(b.size(), 348u);
    EXPECT_EQ(b[0], 0xC0);
    EXPECT_EQ(b[1], 0x95);
    EXPECT_EQ(b[2], 0x42);
    EXPECT_EQ(b[3], 0x00);
    // imageCount at 52, lowest byte first.
    EXPECT_EQ(b[52], 0x04);
    EXPECT_EQ(b[53], 0x03);
    EXPECT_EQ(b[54], 0x02);
    EXPECT_EQ(b[55], 0x01);
    // 0.2f is 0x3E4CCCCD.
    EXPECT_EQ(wordAt(b.data(), 100), 0x3E4CCCCDu);
}

TEST(PrefsTable, MembersAndReservedRunsCoverEveryWordOnce) {
    std::vector<int> uses(Prefs::WordCount, 0);
    for (int i = 0; i < prefsMemberCount; ++i) {
        const int off = prefsMembers[i].offset;
        ASSERT_EQ(off % 4, 0) << prefsMembers[i].name;
        ASSERT_LT(off, Prefs::FileSize) << prefsMembers[i].name;
        if (i > 0) {
            EXPECT_GT(off, prefsMembers[i - 1].offset) << prefsMembers[i].name;
        }
        ++uses[off / 4];
    }
    for (int w = 220 / 4; w < 220 / 4 + 9; ++w)
        ++uses[w];
    for (int w = 264 / 4; w < 264 / 4 + 8; ++w)
        ++uses[w];
    ++uses[328 / 4];
    for (int w = 0; w < Prefs::WordCount; ++w)
        EXPECT_EQ(uses[w], 1) << "word at " << 4 * w;
}

// Every row of the table: a stored default lands at its offset; a member the defaults leave
// alone (kept, or the scene sequencer's) keeps whatever it held.
TEST(PrefsTable, EveryDefaultSitsAtItsOffset) {
    Prefs p = patterned(11);
    const Prefs before = p;
    p.applyDefaults();
    unsigned char bytes[Prefs::FileSize];
    unsigned char old[Prefs::FileSize];
    std::memcpy(bytes, &p, sizeof(bytes));
    std::memcpy(old, &before, sizeof(old));
    for (int i = 0; i < prefsMemberCount; ++i) {
        const PrefsMember& m = prefsMembers[i];
        const bool stored = m.kind == PrefsDefault::Value || m.kind == PrefsDefault::ValueStep;
        if (!stored) {
            EXPECT_EQ(wordAt(bytes, m.offset), wordAt(old, m.offset)) << m.name;
        } else if (m.type == PrefsType::f32) {
            EXPECT_EQ(floatAt(bytes, m.offset), static_cast<float>(m.defaultValue)) << m.name;
        } else {
            EXPECT_EQ(static_cast<int32_t>(wordAt(bytes, m.offset)),
                      static_cast<int32_t>(m.defaultValue))
                << m.name;
        }
    }
    // Reserved runs are never written.
    for (int off : {220, 252, 264, 292, 328})
        EXPECT_EQ(wordAt(bytes, off), wordAt(old, off));
}

// A few defaults read straight from the record's documented table, independent of the
// program's own table, so a slip in that table shows.
TEST(PrefsTable, KnownDefaultsByOffset) {
    struct Known {
        int offset;
        bool isFloat;
        double value;
    };
    const Known known[] = {
        {28, false, 1},     {52, false, 25},   {100, true, 0.2}, {112, true, 0.5},
        {116, true, 1.0},   {128, true, 0.99}, {136, true, 10},  {140, true, 180},
        {192, true, 0.7},   {196, true, 7.0},  {304, false, 1},  {316, false, 1},
        {320, true, 0.075}, {324, true, 12},   {340, true, 70},  {344, true, 25},
    };
    Prefs p{};
    p.applyDefaults();
    unsigned char b[Prefs::FileSize];
    std::memcpy(b, &p, sizeof(b));
    for (const Known& k : known) {
        if (k.isFloat)
            EXPECT_EQ(floatAt(b, k.offset), static_cast<float>(k.value)) << "offset " << k.offset;
        else
            EXPECT_EQ(static_cast<int32_t>(wordAt(b, k.offset)), static_cast<int32_t>(k.value))
                << "offset " << k.offset;
    }
}

// A file of n bytes replaces exactly the bytes it has (never the leading word) and counts
// as loaded.
TEST_F(PrefsFile, ShortFileReplacesOnlyTheBytesItHas) {
    const Prefs source = patterned(90);
    unsigned char fileImage[Prefs::FileSize];
    prefsToBytes(source, fileImage);
    for (int n : {0, 3, 4, 7, 100, 101, 347}) {
        SCOPED_TRACE(n);
        writeBytes(path, fileImage, static_cast<size_t>(n));
        Prefs p = patterned(1);
        const Prefs before = p;
        ASSERT_EQ(p.load(base.c_str()), 0);
        const unsigned char* now = reinterpret_cast<const unsigned char*>(&p);
        const unsigned char* was = reinterpret_cast<const unsigned char*>(&before);
        for (int i = 0; i < Prefs::FileSize; ++i) {
            const unsigned char expected = (i >= 4 && i < n) ? fileImage[i] : was[i];
            ASSERT_EQ(now[i], expected) << "byte " << i;
        }
    }
}

// At start-up the missing tail of a short file keeps the defaults, not zero.
TEST_F(PrefsFile, StartUpLoadFillsWhatAShortFileLacksWithDefaults) {
    Prefs source{};
    source.imageCount = 12;
    source.letterbox = 3;
    unsigned char fileImage[Prefs::FileSize];
    prefsToBytes(source, fileImage);
    writeBytes(path, fileImage, 100);
    Prefs p{};
    ASSERT_EQ(p.loadOverDefaults(base.c_str()), 0);
    EXPECT_EQ(p.imageCount, 12);
    EXPECT_EQ(p.letterbox, 3);
    EXPECT_EQ(p.textures, 0); // below 100: the file's value
    EXPECT_FLOAT_EQ(p.colorRed, 0.2f);
    EXPECT_FLOAT_EQ(p.colorAlpha, 0.5f);
    EXPECT_FLOAT_EQ(p.objectSize, 1.0f);
    EXPECT_FLOAT_EQ(p.mainSpeed, 1.0f);
    EXPECT_FLOAT_EQ(p.splinterMinInterval, 25.0f);
    // Missing file: the defaults stay and the result says so.
    Prefs q{};
    EXPECT_EQ(q.loadOverDefaults((folder + "/none").c_str()), 1);
    EXPECT_EQ(q.imageCount, 25);
}

TEST_F(PrefsFile, LongerFileReadsOnlyTheRecord) {
    std::vector<unsigned char> big(400, 0x5A);
    writeBytes(path, big.data(), big.size());
    Prefs p = patterned(1);
    ASSERT_EQ(p.load(base.c_str()), 0);
    EXPECT_EQ(wordAt(reinterpret_cast<unsigned char*>(&p), 344), 0x5A5A5A5Au);
}

TEST_F(PrefsFile, MissingFileReturnsOneAndLeavesTheRecord) {
    Prefs p = patterned(5);
    const Prefs before = p;
    EXPECT_EQ(p.load(base.c_str()), 1);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof(Prefs)), 0);
}

// A name that opens but cannot be read (here a folder) is not a settings file.
TEST_F(PrefsFile, UnreadableFileReturnsOneAndLeavesTheRecord) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    Prefs p = patterned(5);
    const Prefs before = p;
    EXPECT_EQ(p.load(base.c_str()), 1);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof(Prefs)), 0);
}

TEST_F(PrefsFile, UnwritableFileReturnsOne) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    Prefs p{};
    EXPECT_EQ(p.save(base.c_str()), 1);
    const std::string noFolder = folder + "/missing/Vellumora";
    EXPECT_EQ(p.save(noFolder.c_str()), 1);
}

// Only a plain file is replaced: a pipe (or a device) under the name is refused and stays.
TEST_F(PrefsFile, ASpecialFileAtTheNameIsRefusedAndStays) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(patterned(6).save(base.c_str()), 1);
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});
}

// A save that cannot be completed keeps the file it would have replaced, byte for byte, and
// leaves no partial file beside it; the next save that can be completed replaces it.
TEST_F(PrefsFile, AFailedSaveKeepsTheOldFile) {
    Prefs old = patterned(11);
    old.tableWord = Prefs::TableWord;
    ASSERT_EQ(old.save(base.c_str()), 0);
    const std::vector<unsigned char> before = fileBytes(path);
    ASSERT_EQ(before.size(), static_cast<size_t>(Prefs::FileSize));
    const Prefs changed = patterned(90);
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(changed.save(base.c_str()), 1);
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});

    EXPECT_EQ(changed.save(base.c_str()), 0);
    EXPECT_NE(fileBytes(path), before);
    EXPECT_EQ(fileBytes(path).size(), static_cast<size_t>(Prefs::FileSize));
    EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});
}

// A failed save is one line in the log, with the reason in the system's words and the file.
TEST_F(PrefsFile, AFailedSaveIsOneLogLineWithItsReason) {
    ASSERT_EQ(patterned(12).save(base.c_str()), 0);
    testing::internal::CaptureStdout();
    int result = 0;
    {
        FileSizeLimit limit(340); // below the record, above the one line
        ASSERT_TRUE(limit.active());
        result = patterned(13).save(base.c_str());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "Could NOT Save Prefs (File too large): " + path + "\n");
}

// Only the program's own leftovers go: the file's name, a dot and six letters or digits, a
// plain file over a minute old that no save holds. Anything else stays.
TEST_F(PrefsFile, StaleTemporariesOfKilledSavesAreRemovedAtStart) {
    ASSERT_EQ(patterned(14).save(base.c_str()), 0);
    const auto make = [this](const std::string& name, bool old) {
        const std::string p = folder + "/" + name;
        writeBytes(p, reinterpret_cast<const unsigned char*>("partial"), 7);
        if (old) {
            const timespec times[2] = {{std::time(nullptr) - 120, 0},
                                       {std::time(nullptr) - 120, 0}};
            utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
    };
    make("Vellumora.pref.aB3xY9", true);  // a killed save's: removed
    make("Vellumora.pref.Q1w2E3", true);  // removed
    make("Vellumora.pref.nEw123", false); // too new: a save may be writing it
    make("Vellumora.pref.held12", true);  // locked below, as a running save holds it
    make("Vellumora.pref.abc12", true);   // five characters
    make("Vellumora.pref.abc-12", true);  // not mkstemp's letters
    make("Vellumora.pref.abc1234", true); // seven
    make("Vellumora.prefs.abc123", true); // another name
    make("Other.pref.abc123", true);
    make("Vellumora.pref.bak", true);
    ASSERT_EQ(mkdir((folder + "/Vellumora.pref.dir123").c_str(), 0755), 0);
    ASSERT_EQ(symlink((folder + "/Other.pref.abc123").c_str(),
                      (folder + "/Vellumora.pref.lnk123").c_str()),
              0);
    const int held = open((folder + "/Vellumora.pref.held12").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(Prefs::removeStaleSaves(base.c_str()), 2);
    std::vector<std::string> left = names();
    std::sort(left.begin(), left.end());
    const std::vector<std::string> kept = {
        "Other.pref.abc123",     "Vellumora.pref",         "Vellumora.pref.abc-12",
        "Vellumora.pref.abc12",  "Vellumora.pref.abc1234", "Vellumora.pref.bak",
        "Vellumora.pref.dir123", "Vellumora.pref.held12",  "Vellumora.pref.lnk123",
        "Vellumora.pref.nEw123", "Vellumora.prefs.abc123"};
    EXPECT_EQ(left, kept);
    // A hosted run leaves the folder alone.
    make("Vellumora.pref.zZ9zZ9", true);
    const FilePlaces saved = filePlaces;
    filePlaces = FilePlaces{};
    filePlaces.configDir = folder;
    filePlaces.settingsWritable = false;
    const int hosted = removeStaleSettingsSaves();
    filePlaces.settingsWritable = true;
    const int own = removeStaleSettingsSaves();
    filePlaces = saved;
    EXPECT_EQ(hosted, 0);
    EXPECT_EQ(own, 1);
    close(held);
}

// A settings file linked from elsewhere is replaced where it lies; the link stays a link.
TEST_F(PrefsFile, ALinkedFileIsReplacedWhereItLies) {
    const std::string elsewhereBase = tempFolder() + "/kept";
    const std::string elsewhere = elsewhereBase + ".pref";
    Prefs old = patterned(4);
    old.tableWord = Prefs::TableWord;
    ASSERT_EQ(old.save(elsewhereBase.c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
    Prefs saved = patterned(77);
    saved.tableWord = Prefs::TableWord;
    ASSERT_EQ(saved.save(base.c_str()), 0);
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    Prefs loaded{};
    loaded.tableWord = Prefs::TableWord;
    ASSERT_EQ(loaded.load(elsewhereBase.c_str()), 0);
    EXPECT_EQ(std::memcmp(&saved, &loaded, sizeof(Prefs)), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});
}

// What a save leaves besides the record's bytes: a new file has the mode any new file gets
// under the process's umask, a replaced file keeps its mode and its owner, and no temporary
// file stays behind, beside the name or, through a link, beside the file it leads to.
class Umask {
  public:
    explicit Umask(mode_t mask) : previous_(umask(mask)) {}
    ~Umask() { umask(previous_); }

  private:
    mode_t previous_;
};

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

TEST_F(PrefsFile, ANewFileGetsTheModeTheUmaskGives) {
    const Prefs p = patterned(9);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        Umask m(mask);
        std::remove(path.c_str());
        ASSERT_EQ(p.save(base.c_str()), 0);
        EXPECT_EQ(modeOf(path), 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});
    }
}

TEST_F(PrefsFile, AReplacedFileKeepsItsModeAndOwner) {
    Umask m(022);
    ASSERT_EQ(patterned(1).save(base.c_str()), 0);
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        const Prefs next = patterned(static_cast<unsigned char>(mode));
        ASSERT_EQ(next.save(base.c_str()), 0);
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(fileBytes(path)[5], reinterpret_cast<const unsigned char*>(&next)[5]);
    }
    // Only root can give a file to another user: a settings file of user nobody that root
    // saves stays nobody's.
    if (geteuid() != 0) GTEST_SKIP() << "the owner can only be kept as root";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(patterned(33).save(base.c_str()), 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(PrefsFile, ALinkIntoAnotherFolderLeavesNoTemporaryOnEitherSide) {
    const std::string target = tempFolder();
    ASSERT_EQ(patterned(2).save((target + "/kept").c_str()), 0);
    // A relative link, as a user makes one by hand.
    const std::string relative = "../" + std::filesystem::path(target).filename().string();
    ASSERT_EQ(symlink((relative + "/kept.pref").c_str(), path.c_str()), 0);
    const auto namesIn = [](const std::string& dir) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        return out;
    };
    const Prefs saved = patterned(61);
    ASSERT_EQ(saved.save(base.c_str()), 0);
    EXPECT_EQ(fileBytes(target + "/kept.pref")[7],
              reinterpret_cast<const unsigned char*>(&saved)[7]);
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"kept.pref"});
    EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});
    // A save that fails there keeps the target's bytes and leaves nothing behind either.
    const std::vector<unsigned char> before = fileBytes(target + "/kept.pref");
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(patterned(99).save(base.c_str()), 1);
    }
    EXPECT_EQ(fileBytes(target + "/kept.pref"), before);
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"kept.pref"});
    EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});
    std::filesystem::remove_all(target);
}

// A hosted run reads the settings but never writes them, whatever asks for the save; the
// program's own window saves to the same file.
TEST_F(PrefsFile, AHostedRunLeavesTheFileAsItIs) {
    ASSERT_EQ(patterned(8).save(base.c_str()), 0);
    const std::vector<unsigned char> before = fileBytes(path);
    const FilePlaces saved = filePlaces;
    filePlaces = FilePlaces{};
    filePlaces.configDir = folder;
    EXPECT_EQ(settingsBaseName(), base);
    filePlaces.settingsWritable = false;
    const int hosted = saveSettingsFile(patterned(80));
    const std::vector<unsigned char> afterHosted = fileBytes(path);
    filePlaces.settingsWritable = true;
    const int own = saveSettingsFile(patterned(80));
    filePlaces = saved;
    EXPECT_EQ(hosted, 1);
    EXPECT_EQ(afterHosted, before);
    EXPECT_EQ(own, 0);
    EXPECT_NE(fileBytes(path), before);
    EXPECT_EQ(names(), std::vector<std::string>{"Vellumora.pref"});
}

TEST(PrefsFull, SaveToAFullDiskReturnsOne) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // "/dev/full" followed by ".pref" does not exist; link a name to the device instead.
    const std::string folder = tempFolder();
    const std::string base = folder + "/Full";
    ASSERT_EQ(symlink("/dev/full", (base + ".pref").c_str()), 0);
    Prefs p{};
    EXPECT_EQ(p.save(base.c_str()), 1);
}

TEST(PrefsClamp, EveryTableIndexStaysInItsTable) {
    struct Case {
        const char* name;
        int (*clamp)(const Prefs&);
        int32_t Prefs::*member;
        int lo, hi;
    };
    const Case cases[] = {
        {"blendFunc0", clampedBlendSrc, &Prefs::blendFunc0, 0, 8},
        {"blendFunc1", clampedBlendDst, &Prefs::blendFunc1, 0, 7},
        {"imageOption", clampedImageOption, &Prefs::imageOption, 0, 10},
        {"imageCount", clampedImageCount, &Prefs::imageCount, 1, 30},
        {"polygonMode", clampedPolygonMode, &Prefs::polygonMode, 0, 2},
        {"letterbox", clampedLetterbox, &Prefs::letterbox, 0, 6},
    };
    const int32_t probes[] = {INT32_MIN, -1, 0, 1, 5, 7, 8, 9, 30, 31, 1000, INT32_MAX};
    for (const Case& c : cases) {
        for (int32_t v : probes) {
            Prefs p{};
            p.*c.member = v;
            const int got = c.clamp(p);
            EXPECT_GE(got, c.lo) << c.name << " " << v;
            EXPECT_LE(got, c.hi) << c.name << " " << v;
            if (v >= c.lo && v <= c.hi) {
                EXPECT_EQ(got, v) << c.name;
            }
            // Outside, the nearest end.
            if (v < c.lo) {
                EXPECT_EQ(got, c.lo) << c.name << " " << v;
            }
            if (v > c.hi) {
                EXPECT_EQ(got, c.hi) << c.name << " " << v;
            }
        }
    }
    Prefs p{};
    for (uint32_t v : {0u, 3u, 4u, 0xFFFFFFFFu}) {
        p.cameraMode = v;
        EXPECT_LE(clampedCameraMode(p), 3);
        EXPECT_GE(clampedCameraMode(p), 0);
    }
    p.cameraMode = 2;
    EXPECT_EQ(clampedCameraMode(p), 2);
    p.cameraMode = 3;
    EXPECT_EQ(clampedCameraMode(p), 3);
    p.cameraMode = 4;
    EXPECT_EQ(clampedCameraMode(p), 3);
    // An out-of-range diagnostic line shows none.
    for (int v : {-1, 15, 1000}) {
        p.diagnosticLine = v;
        EXPECT_EQ(clampedDiagnosticLine(p), 0) << v;
    }
    p.diagnosticLine = 14;
    EXPECT_EQ(clampedDiagnosticLine(p), 14);
}

TEST(PrefsWindowSize, ZeroOrAbsurdSizesFallBackTo450) {
    struct Case {
        int w, h;
        int mended;
        int outW, outH;
    };
    const Case cases[] = {
        {800, 600, 0, 800, 600},
        {32, 32, 0, 32, 32},
        {16384, 16384, 0, 16384, 16384},
        {0, 0, 1, 450, 450},
        {800, 0, 1, 450, 450},
        {-5, 600, 1, 450, 450},
        {31, 600, 1, 450, 450},
        {800, 16385, 1, 450, 450},
        {INT32_MAX, INT32_MIN, 1, 450, 450},
        // The other side of each end.
        {600, 31, 1, 450, 450},
        {16385, 800, 1, 450, 450},
        {32, 16384, 0, 32, 16384},
        {16384, 32, 0, 16384, 32},
    };
    for (const Case& c : cases) {
        Prefs p{};
        p.windowWidth = c.w;
        p.windowHeight = c.h;
        EXPECT_EQ(mendWindowSize(p), c.mended) << c.w << "x" << c.h;
        EXPECT_EQ(p.windowWidth, c.outW);
        EXPECT_EQ(p.windowHeight, c.outH);
    }
}
