// The project's one way in for a user's picture: bytes or a file in, a scaled, upright RGBA
// DecodedPicture out, under PictureLimits. Safe for any input; used off the frame thread.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

#include "textures/picture.h"

// Decodes JPEG, PNG, WebP (first frame), GIF (first frame) or BMP, told apart by their first
// bytes. Returns a PictureResult; on any result but PictureDecoded, `out` is left as it was.
int decodePicture(const unsigned char* bytes, size_t size, const PictureLimits& limits,
                  DecodedPicture& out);

// Reading a file whole while making sure it is one file from start to end: opened (never
// blocking, so a pipe or device under a picture's name cannot hang the reader), read, and
// checked again, each step on its own so the checks can be tried between them.
class PictureFileRead {
  public:
    ~PictureFileRead();
    // PictureUnreadable, PictureFileTooLarge or 0.
    int open(const std::string& path, long long maxBytes);
    // 0, PictureUnreadable on a read error, PictureChanged when the file grew or shrank.
    int read(std::vector<unsigned char>& bytes);
    // 0 when the path still names the same file with the same size and times as when it was
    // opened, else PictureChanged.
    int unchanged() const;

  private:
    int fd = -1;
    std::string path;
    struct stat opened {};
};

// A file through PictureFileRead and decodePicture; out.source is set to the path.
int loadPictureFile(const std::string& path, const PictureLimits& limits, DecodedPicture& out);

// The one log line of a picture that was skipped ("" for PictureDecoded and PictureCancelled).
std::string pictureSkipLine(int result, const std::string& path);
