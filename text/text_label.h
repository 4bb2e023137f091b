// A line of bitmap-font text with a style and a display timer; the status line,
// the titles, the screens and the dialogs all draw through it.
#pragma once

#include "core/scene_object.h"

class Texture;
class FrameClock;
class OscillatorBank;
class Screen;

// What every label draws with: the font, the clock of its timer and waves, the bank of its
// tilt, drift and wave, the screen whose letterbox a shown label asks to clear. Start-up hands
// each label the program's one.
struct TextWiring {
    Texture* font = nullptr;
    FrameClock* clock = nullptr;
    OscillatorBank* bank = nullptr;
    Screen* screen = nullptr;
};

class TextLabel : public SceneObject {
  public:
    static constexpr int TextCapacity = 84; // 83 characters and a terminator

    TextLabel() {
        textSize = 10;
        reset();
    }

    void reset();
    void setText(const char* s);
    void setTextFloat(const char* format, float value);
    void setTextInt(const char* format, int value);
    void setTextString(const char* format, const char* value);
    void setColour(float r, float g, float b) {
        color[0] = r;
        color[1] = g;
        color[2] = b;
    }
    void drawIfShown();
    void drawText(const char* s, float x, float y, float size);

    float textSize = 10;
    int alphaTestOn = 0;
    int blendOn = 0;
    float advance = 0.9f;
    float brightness = 1.0f;
    // alphaRef is the base's member (default 0.1).
    float slant = 3.0f;
    float shownUntil = 0;
    float showSeconds = 3.0f;
    int tiltOn = 0, driftOn = 0, waveOn = 0;
    float tiltSpeedX = 1, tiltSpeedY = 1, tiltAmountX = 1, tiltAmountY = 1;
    float driftSpeedX = 1, driftSpeedY = 1, driftAmountX = 1, driftAmountY = 1;
    float waveSpeedX = 1, waveSpeedY = 1, waveAmountX = 1, waveAmountY = 1;
    float waveSpacing = 1;
    char text[TextCapacity] = {};
    // Without it a label draws untextured, still, and with its clock at 0.
    const TextWiring* wiring = nullptr;

  protected:
    float clockNow() const;
};

// One character's cell in the 16 x 8 font image: texture coordinates of its bottom-left
// (s0, t0) and top-right (s1, t1) corners. Cells 128 and up lie below t = 0 and show,
// through the font's repeat wrap, the glyphs of cells 0 to 127.
struct GlyphCell {
    float s0, t0, s1, t1;
};
GlyphCell glyphCell(unsigned char byte);

class FpsClock : public TextLabel {
  public:
    void tick();
    void show();
    void draw() override { show(); }

    double nextRefresh = 0;
    int framesCounted = 0;
    // The frames begun in the last whole second of the show's clock.
    int fps = 0;
    // The run's frame cap (0 for none). The count can pass it though the frames never do: a
    // frame due just before a second's edge that runs late is counted in the next second, and
    // the intro's step back of the clock makes one count span more than a second. The clock
    // then shows the cap.
    int cap = 0;
};
