// The data generator's entry point: `vellumora_datagen OUTPUT_FOLDER` writes all seventeen
// files the program reads. Same bytes on every run: fixed seeds, no clock, no locale.
#include "bmp_writer.h"
#include "compose_music.h"
#include "font_atlas.h"
#include "paint_images.h"
#include "synth_sounds.h"
#include "wav_writer.h"
#include "xm_writer.h"

#include <cstdio>
#include <string>

namespace {

// The image is square, and size must be a multiple of 4 or writeBmp refuses it.
struct ImageJob {
    const char* fileName;
    int size;
    void (*paint)(Image&);
};

const ImageJob imageJobs[] = {
    {"controls_128.bmp", 128, paintControls},
    {"sun_128.bmp", 128, paintSun},
    {"refl.bmp", 128, paintReflection},
    {"external.bmp", 256, paintPortrait},
    {"metalplate128.bmp", 128, paintMetalPlate},
    {"brasstarnish128.bmp", 128, paintBrassTarnish},
    {"cloudbw2128.bmp", 128, paintClouds},
    {"lava128.bmp", 128, paintLava},
    {"water128.bmp", 128, paintWater},
    {"nuclear128.bmp", 128, paintNuclear},
    {"bump_128.bmp", 128, paintBump},
};

struct SoundJob {
    const char* fileName;
    std::vector<float> (*synthesise)();
};

const SoundJob soundJobs[] = {
    {"cricket2.wav", synthCricket},
    {"wolf2.wav", synthWolf},
    {"thx2.wav", synthIntroChord},
    {"hit.wav", synthHit},
};

// Turns any nonzero writer result into 1, so that main can add the results up as a count of failed
// files; the path goes to stderr.
int report(const std::string& path, int result) {
    if (result != 0) std::fprintf(stderr, "vellumora_datagen: cannot write %s\n", path.c_str());
    return result != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // A wrong call exits with 2, which sets it apart from the 1 returned when some output failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellumora_datagen OUTPUT_FOLDER\n");
        return 2;
    }
    // The folder must already exist, since writeBmp only opens files and creates no directories.
    const std::string folder = std::string(argv[1]) + "/";
    int failures = 0;

    Image font(256, 256);
    // A font failure is counted but does not stop the run: the atlas is still written, black
    // wherever glyphs are missing, and the exit status reports the failure.
    if (buildFontAtlas(VELLUMORA_FONT_FILE, font) != 0) {
        std::fprintf(stderr, "vellumora_datagen: cannot rasterise %s\n", VELLUMORA_FONT_FILE);
        ++failures;
    }
    failures += report(folder + "font_256.bmp", writeBmp(folder + "font_256.bmp", font));

    // Each picture starts from a new black image, and a failed write does not keep the later files
    // from being made.
    for (const ImageJob& job : imageJobs) {
        Image image(job.size, job.size);
        job.paint(image);
        failures += report(folder + job.fileName, writeBmp(folder + job.fileName, image));
    }
    for (const SoundJob& job : soundJobs)
        failures +=
            report(folder + job.fileName, writeWav(folder + job.fileName, job.synthesise()));

    const std::string music = folder + "ctstoast.xm";
    failures += report(music, writeXm(music, composeMusic()));
    // The count is reduced to 0 or 1, so a script can test for success without knowing how many
    // files failed.
    return failures == 0 ? 0 : 1;
}
