// The user's own pictures in the swarm: up to 30 GL textures, one for each image, filled from
// the background loader a slice at a time so no frame ever waits or uploads much, and a new
// picture for the faintest image every few seconds once every image has one.
#pragma once

#include <string>

#include "core/setting_limits.h"
#include "textures/picture.h"
#include "textures/picture_loader.h"
#include "textures/texture.h"

class SwarmPictures {
  public:
    static constexpr int MaxPictures = limits::imageCount.hi;
    // A new picture for one image this often once all have one: with 30 images each picture
    // stays about two minutes, and the change falls on an image that can hardly be seen.
    static constexpr float ChangeSeconds = 4.0f;
    // Rows of a picture uploaded in one frame: 64 rows of 512 pixels are 128 KB.
    static constexpr int UploadRowsPerFrame = 64;
    // Loader log lines written in one frame.
    static constexpr int LogLinesPerFrame = 4;

    SwarmPictures() = default;
    ~SwarmPictures() { stop(); }

    // With a GL context current: pictures from `folder` (a folder or one picture file; any
    // other path is one log line and no loader). The sides are powers of two when this GL
    // needs them (before 2.0 without the extension).
    void start(const std::string& folder, unsigned seed);
    // Ends the loader; the textures stay until the objects are destroyed.
    void stop();
    bool started() const { return loader.running() || loaderStarted; }

    // Once a frame, on the frame thread: writes a few of the loader's log lines, uploads at
    // most UploadRowsPerFrame rows, and decides what comes next. `seconds` is wall time;
    // `faintestImage` is the image whose picture may change; changes wait while
    // changesAllowed is false (a paused swarm).
    void frame(float seconds, int faintestImage, bool changesAllowed);

    // True once one picture is whole in its texture.
    bool showing() const { return filled > 0; }
    int pictureCount() const { return filled; }
    // Binds the picture of image i (the pictures are shared out in turn when there are
    // fewer than images).
    void bindFor(int image);

    PictureLoader loader;
    Texture slots[MaxPictures];
    bool powerOfTwo = false;

  private:
    void beginUpload(int slot);

    // The picture being uploaded, into `incoming`, which swaps names with its slot when whole.
    Texture incoming;
    DecodedPicture pending;
    int pendingRow = 0;
    int targetSlot = -1;
    int filled = 0;
    float lastChange = 0;
    bool loaderStarted = false;
    bool firstShown = false;
    bool allShownLogged = false;
};
