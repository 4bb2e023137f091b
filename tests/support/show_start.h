// The whole program's start-up in the gl tier, with its real data files: a folder of links to
// the run folder's images, sounds and music (start-up reads them by relative name and writes
// its log there), and start-up run in it for a w x h screen, as the display would open it.
#pragma once

#include <filesystem>

#include "support/wired_world.h"
#include "text/app_log.h"

// The folder, made once per process; the caller removes it when it wants to.
inline std::filesystem::path linkedDataFolder() {
    namespace fs = std::filesystem;
    static fs::path folder;
    if (!folder.empty() && fs::exists(folder)) return folder;
    char pattern[] = "/tmp/vellumora_data_XXXXXX";
    if (!mkdtemp(pattern)) return folder = fs::path();
    folder = pattern;
    for (const auto& entry : fs::directory_iterator(VELLUMORA_RUN_DIR))
        if (entry.path().filename() != "vellumora")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    return folder;
}

// Fresh singletons, then start-up in the data folder; the working folder is put back.
inline void startUpWithData(int w, int h) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    fs::current_path(linkedDataFolder());
    wireDialogs();
    screen = Screen{};
    startProgram(w, h);
    fs::current_path(previous);
}
