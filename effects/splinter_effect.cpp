// The screen splinter: grid layout, piece motion, the skip's phase and the drawing.
#include "effects/splinter_effect.h"

#include <GL/gl.h>

#include <cmath>

#include "core/frame_clock.h"
#include "core/random.h"
#include "core/screen.h"
#include "textures/texture.h"

// Runs one effect in two forms, chosen each frame by skipPhase: 0 moves and draws the grid of
// pieces, any other value draws the whole texture as one sliding quad. runSplinter is the entry
// point; its mode 0 call fills the shared splinterEffect through start, and later calls advance
// that state by the clock's delta before drawing it. A skip keeps its progress in the caller's
// skipPhase, which advanceSkip moves and finally resets to 0 along with captureState.
SplinterEffect splinterEffect;

namespace {
constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

float frand(double x) {
    return static_cast<float>(random(x));
}
// The cast drops the fraction: a draw of 57.9 gives 59, which stays within MaxGrid and so within
// the piece arrays.
int gridSide() {
    return static_cast<int>(random(58) + 2);
}

float driftSpeed() {
    // The sine's angle is drawn before the speed it scales.
    const float s = std::sin(frand(2 * 3.14159265358979));
    // The sine supplies the sign and falls near -1 or 1 more often than near 0, so few pieces
    // hardly drift.
    return (frand(0.5) + 0.5f) * s;
}
} // namespace

void SplinterEffect::start(float aspect, float skipPhase) {
    const float r = frand(1);
    pace = frand(1) + 0.5f;
    shrink = 1;
    if (r < 0.3f) {
        columns = rows = 1;
    } else if (r < 0.5f) {
        columns = rows = MaxGrid;
    } else if (r < 0.75f) {
        columns = rows = gridSide();
    } else {
        columns = gridSide();
        rows = gridSide();
    }
    cellWidth = aspect / columns;
    cellHeight = 1.0f / rows;
    const float r2 = frand(1);
    if (skipPhase == 0) {
        if (r2 < 0.5f) {
            // 8191 is all thirteen motion bits set, and the added 1 keeps the mask from being 0.
            // Opposite pushes may both be set and cancel out; a push without its axis's move bit
            // changes a velocity that moves nothing.
            motionFlags = static_cast<int>(random(8191) + 1);
        } else {
            // This mix takes exactly one push per axis, so none cancel, and leaves out Shrink, so
            // the pieces keep their size.
            motionFlags = MoveX | MoveY | MoveZ | SpinX | SpinY | SpinZ;
            motionFlags |= static_cast<int>(random(2)) == 1 ? PushRight : PushLeft;
            motionFlags |= static_cast<int>(random(2)) == 1 ? PushUp : PushDown;
            motionFlags |= static_cast<int>(random(2)) == 1 ? PushFront : PushBack;
        }
    }
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            float* p = piecePos[i][j];
            // Piece centres lie symmetrically about the origin: with aspect 1.5 and 3 columns the
            // cells are 0.5 wide and the centres fall at -0.5, 0 and 0.5.
            p[0] = i * cellWidth + cellWidth / 2 - aspect / 2;
            p[1] = j * cellHeight + cellHeight / 2 - 0.5f;
            p[2] = 0;
            float* v = pieceVel[i][j];
            v[0] = driftSpeed() * 0.2f;
            v[1] = driftSpeed() * 0.2f;
            v[2] = driftSpeed() * 0.1f;
            float* s = pieceSpin[i][j];
            for (int k = 0; k < 3; ++k) {
                pieceAngle[i][j][k] = 0;
                s[k] = frand(200) - 100;
            }
        }
    }
}

void SplinterEffect::advanceShatter(float frameDelta) {
    const int f = motionFlags;
    if (f & Shrink) {
        // Uses frameDelta without pace, so shrinking from 1 to 0 takes four seconds at any pace.
        // Below 0 the half sizes would turn negative and the pieces would grow again, turned half
        // round.
        shrink -= frameDelta * 0.25f;
        if (shrink < 0) shrink = 0;
    }
    const float dt = pace * frameDelta;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            float* p = piecePos[i][j];
            float* v = pieceVel[i][j];
            float* a = pieceAngle[i][j];
            const float* s = pieceSpin[i][j];
            // Positions move before the pushes change the velocities, so a push shows from the
            // next frame on.
            if (f & MoveX) p[0] += dt * v[0];
            if (f & MoveY) p[1] += dt * v[1];
            if (f & MoveZ) p[2] += dt * v[2];
            if (f & PushLeft) v[0] -= dt;
            if (f & PushRight) v[0] += dt;
            if (f & PushDown) v[1] -= dt;
            if (f & PushUp) v[1] += dt;
            if (f & PushBack) v[2] -= dt * 0.5f;
            if (f & PushFront) v[2] += dt * 0.5f;
            if (f & SpinX) a[0] += dt * s[0];
            if (f & SpinY) a[1] += dt * s[1];
            if (f & SpinZ) a[2] += dt * s[2];
        }
    }
}

void SplinterEffect::pieceCorners(int i, int j, float hw, float hh, float out[4][3]) const {
    // The piece's matrix is translate * Rx * Ry * Rz; its corners lie in its own z = 0
    // plane, so only the images of the x and y axes are needed.
    const float* a = pieceAngle[i][j];
    const float cx = std::cos(a[0] * DegreesToRadians), sx = std::sin(a[0] * DegreesToRadians);
    const float cy = std::cos(a[1] * DegreesToRadians), sy = std::sin(a[1] * DegreesToRadians);
    const float cz = std::cos(a[2] * DegreesToRadians), sz = std::sin(a[2] * DegreesToRadians);
    // Rz maps x to (cz, sz, 0) and y to (-sz, cz, 0); then Ry, then Rx.
    const float ex[3] = {cy * cz, sx * sy * cz + cx * sz, -cx * sy * cz + sx * sz};
    const float ey[3] = {-cy * sz, -sx * sy * sz + cx * cz, cx * sy * sz + sx * cz};
    const float* p = piecePos[i][j];
    // Counter-clockwise from the lower left; drawShatter pairs its texture corners with this
    // order. With a z angle of 90 and the others 0, corner 0 lands at p + (hh, -hw, 0).
    static constexpr float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int c = 0; c < 4; ++c) {
        const float u = signs[c][0] * hw, w = signs[c][1] * hh;
        for (int k = 0; k < 3; ++k)
            out[c][k] = p[k] + u * ex[k] + w * ey[k];
    }
}

void SplinterEffect::drawShatter() const {
    // Only the geometry shrinks; each piece keeps its full share of the texture, scaled down.
    const float hw = cellWidth / 2 * shrink, hh = cellHeight / 2 * shrink;
    const float du = 1.0f / columns, dv = 1.0f / rows;
    float corners[4][3];
    glBegin(GL_QUADS);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            pieceCorners(i, j, hw, hh, corners);
            const float u0 = static_cast<float>(i) / columns, v0 = static_cast<float>(j) / rows;
            glTexCoord2f(u0, v0);
            glVertex3fv(corners[0]);
            glTexCoord2f(u0 + du, v0);
            glVertex3fv(corners[1]);
            glTexCoord2f(u0 + du, v0 + dv);
            glVertex3fv(corners[2]);
            glTexCoord2f(u0, v0 + dv);
            glVertex3fv(corners[3]);
        }
    }
    glEnd();
}

void advanceSkip(float frameDelta, CaptureState& captureState, float& skipPhase) {
    // Read before the phase moves, because the step can cross 1: 0.99 + 0.03 = 1.02 ends a
    // vertical pass and must not count as a horizontal one.
    const bool vertical = skipPhase < 1;
    skipPhase += 2 * frameDelta;
    if (skipPhase < (vertical ? 1.0f : 2.0f)) return;
    if (random(1) < 0.5) {
        skipPhase = 0;
        captureState = CaptureIdle;
    } else {
        // Restarts just past the boundary, since 0 would select the shatter and exactly 1 would
        // draw with the vertical coordinates.
        skipPhase = vertical ? 0.01f : 1.01f;
    }
}

void runSplinter(int mode, Texture& texture, const Screen& screen, const FrameClock& clock,
                 const Prefs&, CaptureState& captureState, float& skipPhase, float skipDirection) {
    const float aspect = screen.aspect();
    if (mode == 0) {
        splinterEffect.start(aspect, skipPhase);
        return;
    }
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    texture.bind();
    if (skipPhase != 0) {
        advanceSkip(clock.delta, captureState, skipPhase);
        const float shift = skipDirection * skipPhase;
        // Texture coordinates per corner (0, 0), (aspect, 0), (aspect, 1), (0, 1).
        const float h[4][2] = {{shift, 0}, {1 + shift, 0}, {1 + shift, 1}, {shift, 1}};
        const float v[4][2] = {{0, shift}, {1, shift}, {1, 1 + shift}, {0, 1 + shift}};
        // A skip that has just ended has phase 0 here, so its last frame shows the picture
        // unshifted.
        const float(*tc)[2] = skipPhase > 1 ? h : v;
        const float corner[4][2] = {{0, 0}, {aspect, 0}, {aspect, 1}, {0, 1}};
        glPushMatrix();
        glTranslatef(-aspect / 2, -0.5f, 0);
        glBegin(GL_QUADS);
        for (int c = 0; c < 4; ++c) {
            glTexCoord2f(tc[c][0], tc[c][1]);
            glVertex2f(corner[c][0], corner[c][1]);
        }
        glEnd();
        glPopMatrix();
    } else {
        splinterEffect.advanceShatter(clock.delta);
        splinterEffect.drawShatter();
    }
    // Both variants leave texturing off, as they found it.
    glDisable(GL_TEXTURE_2D);
}
