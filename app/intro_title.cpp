// The intro title: a rocking, sphere-mapped line logo inside a glowing blue frame, with a
// sound that swells and wanders in 3D.
#include "app/intro_title.h"

#include <GL/gl.h>

#include <cmath>

#include "app/shell.h"
#include "app/singletons.h"
#include "effects/blend_modes.h"

// The word "LVX" (lux, light, in classical capitals): six strokes that float between the
// frame lines, so no letter leans on a frame line to be read.
const LogoSegment logoSegments[LogoSegmentCount] = {
    {0.0f, 0.0f, 2.03f, 0.0f},    // lower frame line
    {0.12f, 0.68f, 0.12f, 0.12f}, // L, stem
    {0.12f, 0.12f, 0.5f, 0.12f},  // L, foot
    {0.74f, 0.68f, 1.0f, 0.12f},  // V, left
    {1.0f, 0.12f, 1.26f, 0.68f},  // V, right
    {1.5f, 0.68f, 1.92f, 0.12f},  // X, falling
    {1.5f, 0.12f, 1.92f, 0.68f},  // X, rising
    {0.0f, 0.8f, 2.03f, 0.8f},    // upper frame line
};

void glowFrameVertices(float x1, float y1, float x2, float y2, float w,
                       GlowVertex out[GlowFrameVertexCount]) {
    const float h = w / 2;
    const GlowVertex v[GlowFrameVertexCount] = {
        // bottom bar
        {x1 + h, y1, 0},
        {x2 - h, y1, 0},
        {x2 - h, y1 + w, 1},
        {x1 + h, y1 + w, 1},
        // right bar
        {x2 - w, y1 + h, 1},
        {x2, y1 + h, 0},
        {x2, y2 - h, 0},
        {x2 - w, y2 - h, 1},
        // top bar
        {x1 + h, y2 - w, 1},
        {x2 - h, y2 - w, 1},
        {x2 - h, y2, 0},
        {x1 + h, y2, 0},
        // left bar
        {x1, y1 + h, 0},
        {x1 + w, y1 + h, 1},
        {x1 + w, y2 - h, 1},
        {x1, y2 - h, 0},
    };
    for (int i = 0; i < GlowFrameVertexCount; ++i)
        out[i] = v[i];
}

float introSwell(const OscillatorBank& bank) {
    return (1 - std::fabs(bank.value(1, 300, 2, -1))) * 0.25f + 0.75f;
}

SoundPlace introSoundPlace(const OscillatorBank& bank, float lightmapNoise) {
    const float o1 = bank.value(1, 300, 1, -0.5f);
    const float o2 = bank.value(2, 150, 1, -0.5f);
    return {-o2, o1, lightmapNoise * 5 - 5 + 0.5f};
}

void drawGlowFrame(float x1, float y1, float x2, float y2, float w) {
    GlowVertex v[GlowFrameVertexCount];
    glowFrameVertices(x1, y1, x2, y2, w, v);
    glBegin(GL_QUADS);
    for (const GlowVertex& g : v) {
        glTexCoord1f(g.t);
        glVertex2f(g.x, g.y);
    }
    glEnd();
}

void setTexGen(int on) {
    if (on) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_Q);
    }
}

void introTitle() {
    if (introSoundStarted == 0) {
        soundSystem.play3DByName("thx2.wav", 0, 0, -1);
        introChannel = soundSystem.lastChannel;
        soundSystem.setFrequency(44000);
        introSoundStarted = 1;
    }
    // The sound wanders around the listener and swells slowly.
    const SoundPlace place = introSoundPlace(sceneBank, prefs.lightmapNoise);
    soundSystem.setChannelPosition(introChannel, place.x, place.y, place.z);
    soundSystem.setVolume(introSwell(sceneBank));

    glEnable(GL_BLEND);
    setBlend(1, 3);
    glColor4f(0, 0, 1, 1);
    glEnable(GL_TEXTURE_1D);
    gradientTexture1D.bind1D();
    drawGlowFrame(-0.85f, -0.48f, 0.85f, 0.48f, 0.03f);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_1D);

    glColor3f(1, 1, 1);
    // Eight window pixels wide whatever the picture's scale.
    glLineWidth(8 * screen.pixelScale());
    reflectionTexture.bind();
    glEnable(GL_TEXTURE_2D);
    setTexGen(1);
    glPushMatrix();
    glRotatef(sceneBank.value(2, 150, 12, -6), 0, 1, 0);
    glRotatef(sceneBank.value(1, 300, 8, -8), 1, 0, 0);
    glBegin(GL_LINES);
    for (const LogoSegment& s : logoSegments) {
        glVertex2f(logoX(s.x1), logoY(s.y1));
        glVertex2f(logoX(s.x2), logoY(s.y2));
    }
    glEnd();
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    setTexGen(0);
}
