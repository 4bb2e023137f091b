// The window's picture area: letterbox, viewport, projections, clears and the fade rectangle.
#pragma once

class Prefs;
class ViewCam;

// The smallest field of view, in degrees, that the scene perspective is given.
constexpr float MinPerspectiveFov = 1.0f;

class Screen {
  public:
    virtual ~Screen() = default;

    // n outside 0..6 is taken as the nearest end, so the picture area never turns over.
    void setLetterbox(int n);
    void applyViewport() const;
    // glViewport of a rectangle given in window pixels, on the target being drawn into.
    void viewport(int x, int y, int w, int h) const;
    // Target pixels per window pixel, vertically (1 unless the picture is drawn scaled).
    float pixelScale() const {
        return targetHeight > 0 && height > 0 ? static_cast<float>(targetHeight) / height : 1.0f;
    }
    void setOrtho() const;
    void setPerspective(float aspect) const;
    // Width over height; a window folded to no height counts as one pixel high.
    float aspect() const {
        return static_cast<float>(width) / static_cast<float>(height > 0 ? height : 1);
    }
    void drawFade(float alpha) const;
    void drawBars() const;
    void clear() const;
    void setClearColor(float r, float g, float b);
    // One frame's turn of the clear request: true when this frame must start black
    // (clearCount 1 or 2); the count then moves on and is idle again after the second.
    bool takeClearRequest();

    int width = 100;
    int height = 100;
    int viewBottom = 0;
    int viewTop = 100;
    int viewHeight = 100;
    float letterboxSize = 0;
    float clearCount = 0;
    float nearZ = 0.01f;
    float farZ = 7.0f;
    float clearColor[3] = {0, 0, 0};
    float barColor[3] = {0, 0, 0};
    // The size in pixels of the target being drawn into when it is not the window's (the
    // picture at a render scale below 1); 0 for the window's own. Everything that draws in
    // window pixels, through the viewport, then lands scaled on it.
    int targetWidth = 0;
    int targetHeight = 0;
    Prefs* prefs = nullptr;
    ViewCam* camera = nullptr;
};
