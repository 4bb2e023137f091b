// The screen splinter: a snapshot of the picture shattered into flying pieces, or skipped
// vertically or horizontally like a television losing its hold.
#pragma once

#include "effects/capture_state.h"

class Texture;
class Screen;
class FrameClock;
class Prefs;

// Which motions a shatter runs; each bit applies once per frame to every piece.
enum SplinterMotion {
    MoveX = 1,
    MoveY = 2,
    MoveZ = 4,
    PushLeft = 8,
    PushRight = 16,
    PushDown = 32,
    PushUp = 64,
    PushBack = 128,
    PushFront = 256,
    SpinX = 512,
    SpinY = 1024,
    SpinZ = 2048,
    Shrink = 4096,
};

class SplinterEffect {
  public:
    static constexpr int MaxGrid = 60;
    static constexpr int Slots = 61;

    virtual ~SplinterEffect() = default;

    // Lays out a new grid over the world rectangle of the given aspect; the motions are
    // chosen afresh only for a shatter (skipPhase 0).
    void start(float aspect, float skipPhase);
    // One frame of the shatter's motion: the shrink, then every piece's motion bits.
    void advanceShatter(float frameDelta);
    // The four corners of piece (i, j) in world units, after its translation and its
    // rotations about x, then y, then z, for the given half size.
    void pieceCorners(int i, int j, float halfWidth, float halfHeight, float out[4][3]) const;
    // Draws every piece as one batch of quads with the current texture.
    void drawShatter() const;

    int columns = 1, rows = 1;
    int motionFlags = 0;
    float pace = 1;
    float shrink = 1;
    float cellWidth = 1, cellHeight = 1;
    float piecePos[Slots][Slots][3] = {};
    float pieceVel[Slots][Slots][3] = {};
    float pieceAngle[Slots][Slots][3] = {};
    float pieceSpin[Slots][Slots][3] = {};
};

extern SplinterEffect splinterEffect;

// One frame of a skip's phase: half a second per pass; at a pass's end the effect either
// ends (skipPhase 0, captureState CaptureIdle) or runs one more pass, even odds.
void advanceSkip(float frameDelta, CaptureState& captureState, float& skipPhase);

// mode 0 starts the effect, mode 1 draws one frame of it.
void runSplinter(int mode, Texture& texture, const Screen& screen, const FrameClock& clock,
                 const Prefs& prefs, CaptureState& captureState, float& skipPhase,
                 float skipDirection);
