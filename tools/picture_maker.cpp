// Writes picture folders: the picture fuzzer's seed corpus, or photo-sized JPEGs for the
// benchmarks.
//   vellumora_picture_maker corpus DIR
//   vellumora_picture_maker bombs DIR   (the memory bombs: the memory fuzzer's seeds, and the
//                                        folder the memory benchmark shows)
//   vellumora_picture_maker photos DIR COUNT WIDTH HEIGHT [FIRST]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/picture_writer.h"

namespace {

int corpus(const std::string& dir) {
    const RgbaImage small = quadrantImage(6, 4, {255, 0, 0, 255}, {0, 255, 0, 255},
                                          {0, 0, 255, 128}, {255, 255, 255, 0});
    struct Seed {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Seed seeds[] = {
        {"plain.jpg", encodeJpeg(small)},
        {"rotated6.jpg", encodeJpeg(small, 90, 6)},
        {"progressive_be8.jpg", encodeJpeg(small, 80, 8, true, true)},
        {"plain.png", encodePng(small)},
        {"interlaced_exif3.png", encodePng(small, true, 3)},
        {"lossless.webp", encodeWebp(small)},
        {"exif5.webp", encodeWebp(small, 5)},
        {"plain.gif", encodeGif(small)},
        {"interlaced.gif", encodeGif(quadrantImage(5, 9, {1, 2, 3, 255}, {4, 5, 6, 255},
                                                   {7, 8, 9, 255}, {10, 11, 12, 255}),
                                     true)},
        {"bottom_up.bmp", encodeBmp32(small)},
        {"top_down.bmp", encodeBmp32(small, true)},
        {"huge.png", hugeByHeader(PictureKind::Png, 20000, 20000)},
        {"huge.gif", hugeByHeader(PictureKind::Gif, 9000, 9000)},
    };
    for (const Seed& s : seeds)
        if (writeBytes(dir + "/" + s.name, s.bytes) != 0) return 1;
    return 0;
}

int bombs(const std::string& dir) {
    for (const PictureBomb& b : pictureBombs())
        if (writeBytes(dir + "/" + b.name, b.bytes) != 0) return 1;
    return 0;
}

int photos(const std::string& dir, int count, int w, int h, int first) {
    for (int i = first; i < first + count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "/photo_%03d.jpg", i);
        // Cameras write quality 90 or so, with the orientation of how the camera was held.
        const int orientation = i % 4 == 3 ? 6 : 1;
        if (writeBytes(dir + name, encodeJpeg(photoImage(w, h, static_cast<unsigned>(i)), 90,
                                              orientation)) != 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "corpus" && argc == 3) return corpus(argv[2]);
    if (what == "bombs" && argc == 3) return bombs(argv[2]);
    if (what == "photos" && (argc == 6 || argc == 7))
        return photos(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                      argc == 7 ? std::atoi(argv[6]) : 0);
    std::fprintf(stderr,
                 "usage: %s corpus DIR | bombs DIR | photos DIR COUNT WIDTH HEIGHT [FIRST]\n",
                 argv[0]);
    return 2;
}
