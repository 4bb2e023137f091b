// The off-screen picture: every frame draws into one RGBA8 framebuffer object that
// keeps its pixels from frame to frame (trails, the capture) and carries the destination
// alpha the swarm's blending reads; the window only ever receives a copy of it. No draw
// tests depth, so it has no depth buffer.
#pragma once

class PictureBuffer {
  public:
    // Does no GL work: the buffer is made once a context exists.
    virtual ~PictureBuffer() = default;

    // (Re)creates the buffer at w x h, cleared to black with alpha 0. Returns 0 on success,
    // 1 when framebuffer objects are missing or incomplete (frames then draw to the window).
    int create(int w, int h);
    // Recreates the buffer only when its size differs.
    int ensure(int w, int h);
    // Makes the buffer the target (and source) of drawing; the window when there is none.
    void bind() const;
    // Copies the picture into the colour buffer of the given framebuffer (0: the window's
    // back buffer) and makes the picture current again. A framebuffer blit is the cheapest
    // copy frame after frame, but a software renderer builds its blit machinery on first use,
    // tens of milliseconds; so the very first copy is drawn as a textured quad (the colour
    // lives in a texture for this) and the blit's set-up falls on the second frame, which is
    // still black at start-up.
    void present(unsigned target);
    // How many copies went out; the first is the quad.
    int copies = 0;
    // Frees the GL objects; needs the context that made them.
    void release();

    bool ready() const { return framebuffer != 0; }

    unsigned framebuffer = 0;
    unsigned colourTexture = 0;
    int width = 0;
    int height = 0;
    int refusedWidth = 0;
    int refusedHeight = 0;
};
