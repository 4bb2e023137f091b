// Where the picture lives between frames. Every frame draws on what the last one left (trails,
// the capture) and the swarm's blending reads destination alpha, so the picture needs a home
// that keeps its pixels and has alpha planes: the window itself where it is certain to keep
// its back buffer through a swap and has alpha, otherwise an RGBA8 framebuffer object copied
// into the window once a frame. At a render scale below 1 the picture is drawn at that share
// of the window's size and shown scaled up, and the text on top of it is drawn at the
// window's own resolution. No draw tests depth, so there is no depth buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/picture_stretch.h"

class Screen;

class PictureBuffer {
  public:
    // Does no GL work: the buffer is made once a context exists.
    virtual ~PictureBuffer() = default;

    // The share of the window's width and height the picture is drawn at: limits::renderScale
    // (values outside are taken as the nearest end), 1 by default. Set before start(); a later
    // change applies from the next frame, with the picture so far carried over, scaled (and back
    // into the window at scale 1 where the window keeps its picture).
    void setRenderScale(float scale);
    float renderScale = 1;

    // Start-up, once the window exists at w x h. windowKeepsPicture: the window has 8 alpha
    // bits and its back buffer survives the swap (probeWindow); at scale 1 frames then draw
    // straight into it. Otherwise the picture buffer is made. Returns 0, or 1 when no
    // framebuffer objects can be had (frames then draw into the window as it is).
    int start(int w, int h, bool windowKeepsPicture);
    // Whether the window has 8 alpha bits and keeps what was drawn into its back buffer
    // through a swap: two marks, each drawn and swapped and read back. Shows two black frames.
    bool probeWindow(void (*swap)()) const;

    // (Re)creates the buffer for a w x h window (the picture at the render scale of it), cleared
    // to black with alpha 0. Returns 0 on success, 1 when framebuffer objects are missing or
    // incomplete (frames then draw to the window).
    int create(int w, int h);
    // Recreates the buffer only when the window's size or the render scale changed: a new size
    // starts black with alpha 0 (in the window too), a new scale keeps the picture.
    int ensure(int w, int h);
    // Makes the picture the target (and source) of drawing: the buffer, or the window.
    void bind();
    // Start of a frame: the picture made current at the window's size w x h, and the screen
    // told how many pixels it has (viewports map window pixels onto them).
    void beginFrame(Screen& screen);
    // From here on the frame draws at the window's own resolution: below scale 1 the picture
    // is shown in the window, scaled up with linear filtering, and the window stays the
    // target; at scale 1 nothing changes.
    void beginWindowLayer(Screen& screen);
    // A fade over the finished frame: below scale 1, after darkening the window, the picture
    // is darkened the same way, so that the next frame's trails start from what was seen.
    void fadePicture(Screen& screen, float alpha);
    // End of a frame: the picture into the window where it is not there already.
    void endFrame();
    // Copies the picture into the colour buffer of the given framebuffer (0: the window's
    // back buffer), scaled up to the window's size below scale 1, and makes the picture
    // current again. A framebuffer blit is the cheapest copy frame after frame, but a software
    // renderer builds its blit machinery on first use, tens of milliseconds; so the very first
    // copy is drawn as a textured quad (the colour lives in a texture for this) and the blit's
    // set-up falls on the second frame, which is still black at start-up.
    void present(unsigned target);
    // Before the first frame, when the scale may change during the run: a scaled copy with
    // linear filtering from the picture into a small buffer and from there into a corner of
    // the window, so that a software renderer builds what the copies at another scale need
    // now, not in the frame of the first change. Leaves the picture as it was and the picture
    // current; the window's corner is drawn over by the first frame's copy.
    void warmUpScaledCopy();
    // How many copies went out; the first is the quad.
    int copies = 0;
    // On a software renderer the copy scaled up into the window is made on the CPU (read back
    // at the picture's size, stretched, handed over as one unscaled copy): its own linear
    // stretch costs several times more per window pixel. Set before the frames start.
    bool stretchOnCpu = false;
    // Frees the GL objects; needs the context that made them.
    void release();

    bool ready() const { return framebuffer != 0; }
    // True when frames draw straight into the window.
    bool drawsIntoWindow() const { return intoWindow; }

    // The framebuffer that stands for the window: 0, or a test's own target.
    unsigned window = 0;
    unsigned framebuffer = 0;
    unsigned colourTexture = 0;
    // The picture's size in pixels, and the window's it is shown in.
    int width = 0;
    int height = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int refusedWidth = 0;
    int refusedHeight = 0;

  private:
    // The picture at the render scale in a new buffer, from the buffer or the window it was in.
    int carryOver(int w, int h);
    // The picture back into the window, which keeps it from here on.
    void moveIntoWindow();
    // The copy below scale 1 stretched on the CPU into `target`; false when the window-sized
    // texture it goes through cannot be had (the renderer's own stretch then does it).
    bool stretchInto(unsigned target);
    bool makeStretchTarget(unsigned target);
    // Frees the picture's own buffer, not the stretch's.
    void releasePicture();
    void releaseStretch();

    PictureStretch stretcher;
    std::vector<uint32_t> readBack, stretched;
    unsigned stretchTexture = 0, stretchFramebuffer = 0;
    int stretchWidth = 0, stretchHeight = 0;

    bool intoWindow = false;
    bool windowKeeps = false;
    bool clearPending = false;
    bool windowLayer = false;
    float builtScale = 1;
};
