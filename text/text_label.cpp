// Text labels: setters, the display timer and the FPS clock.
#include "text/text_label.h"

#include <cstdio>
#include <cstring>

#include "core/frame_clock.h"
#include "core/screen.h"

float TextLabel::clockNow() const {
    return wiring && wiring->clock ? wiring->clock->now : 0.0f;
}

void TextLabel::reset() {
    position[0] = 20;
    position[1] = 20;
    textSize = 10;
    color[0] = color[1] = color[2] = color[3] = 1;
    alphaTestOn = 0;
    blendOn = 0;
    advance = 0.9f;
    brightness = 1.0f;
    alphaRef = 0.1f;
    slant = 3.0f;
    shownUntil = 0;
    showSeconds = 3.0f;
    tiltOn = driftOn = waveOn = 0;
    tiltSpeedX = tiltSpeedY = tiltAmountX = tiltAmountY = 1;
    driftSpeedX = driftSpeedY = driftAmountX = driftAmountY = 1;
    waveSpeedX = waveSpeedY = waveAmountX = waveAmountY = 1;
    waveSpacing = 1;
}

// Every setter truncates to the label's 83 characters.
void TextLabel::setText(const char* s) {
    if (s != text) std::snprintf(text, sizeof(text), "%s", s ? s : "");
    shownUntil = clockNow() + showSeconds;
}

void TextLabel::setTextFloat(const char* format, float value) {
    std::snprintf(text, sizeof(text), format, static_cast<double>(value));
    shownUntil = clockNow() + showSeconds;
}

void TextLabel::setTextInt(const char* format, int value) {
    std::snprintf(text, sizeof(text), format, value);
    shownUntil = clockNow() + showSeconds;
}

void TextLabel::setTextString(const char* format, const char* value) {
    std::snprintf(text, sizeof(text), format, value);
    shownUntil = clockNow() + showSeconds;
}

void TextLabel::drawIfShown() {
    if (shownUntil == 0) return;
    if (clockNow() < shownUntil) {
        // Only a label drawn inside a letterboxed picture area asks for the black clear; the
        // frame draws its own labels after setting the letterbox back to 0, so they never do.
        Screen* screen = wiring ? wiring->screen : nullptr;
        if (screen && screen->letterboxSize != 0) screen->clearCount = 1;
        drawText(text, position[0], position[1], textSize);
    } else {
        shownUntil = 0;
    }
}

void FpsClock::tick() {
    ++framesCounted;
    if (!(clockNow() < nextRefresh)) {
        nextRefresh += 1.0;
        fps = framesCounted;
        framesCounted = 0;
    }
}

void FpsClock::show() {
    setTextInt("FPS: %d", cap > 0 && fps > cap ? cap : fps);
    drawIfShown();
}
