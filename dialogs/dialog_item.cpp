// Dialog items: set-up, per-frame input, drawing from the controls tiles, and the hit test.
#include "dialogs/dialog_item.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/input_state.h"
#include "text/text_label.h"
#include "textures/texture.h"

// Normal tile and second look per kind, in kind order.
const ItemTiles itemTiles[ItemKindCount] = {
    {{0.0f, 0.75f, 0.25f, 1.0f}, {0.25f, 0.75f, 0.5f, 1.0f}},  // slider, knob
    {{0.5f, 0.75f, 0.75f, 1.0f}, {0.75f, 0.75f, 1.0f, 1.0f}},  // switch off, on
    {{0.0f, 0.5f, 0.25f, 0.75f}, {0.25f, 0.5f, 0.5f, 0.75f}},  // button, pressed
    {{0.0f, 0.25f, 0.25f, 0.5f}, {0.25f, 0.25f, 0.5f, 0.5f}},  // close box, pressed
    {{0.5f, 0.5f, 0.75f, 0.75f}, {0.5f, 0.5f, 0.75f, 0.75f}}}; // title bar, no second look

namespace {
constexpr int EnterKey = 13;

int leftButton(const MouseState& mouse) {
    return mouse.buttons[ButtonLeft];
}

// Enter, Left or Right: the keys that work a focused switch or button.
int isPressKey(const KeyState& keys) {
    return keys.key == EnterKey || keys.specialKey == KeyLeft || keys.specialKey == KeyRight;
}

int anyKey(const KeyState& keys) {
    return keys.key != 0 || keys.specialKey != 0;
}
} // namespace

int truncatedInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v < -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

void drawTileQuad(float x0, float y0, float x1, float y1, const Tile& tile, Texture* texture) {
    glAlphaFunc(GL_GREATER, 0.05f);
    glEnable(GL_ALPHA_TEST);
    glDepthMask(GL_FALSE);
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        texture->bind();
    }
    // Widgets stay solid while the scene is drawn as lines or points.
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glTexCoord2f(tile.uMin, tile.vMin);
    glVertex2f(x0, y0);
    glTexCoord2f(tile.uMax, tile.vMin);
    glVertex2f(x1, y0);
    glTexCoord2f(tile.uMax, tile.vMax);
    glVertex2f(x1, y1);
    glTexCoord2f(tile.uMin, tile.vMax);
    glVertex2f(x0, y1);
    glEnd();
    glPopAttrib();
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glDepthMask(GL_TRUE);
    if (texture) glDisable(GL_TEXTURE_2D);
}

DialogItem* createDialogItem(int kind) {
    switch (kind) {
    case SliderKind:
        return new (std::nothrow) SliderItem;
    case SwitchKind:
        return new (std::nothrow) SwitchItem;
    case ButtonKind:
        return new (std::nothrow) ButtonItem;
    case CloseBoxKind:
        return new (std::nothrow) CloseBoxItem;
    case TitleBarKind:
        return new (std::nothrow) TitleBarItem;
    default:
        return nullptr;
    }
}

// ---- Base

DialogItem::DialogItem(int k) : kind(k) {
    tile = itemTiles[k].normal;
    secondTile = itemTiles[k].second;
}

void DialogItem::setup(const char* text, int newId, int newIndex, int newKind, float x, float y,
                       float w, float h, float, float, float, int, int) {
    std::snprintf(label, sizeof(label), "%s", text ? text : "");
    id = newId;
    index = newIndex;
    kind = newKind;
    left = x;
    bottom = y;
    width = w;
    height = h;
    right = x + w;
    top = y + h;
}

int DialogItem::handleInput(const KeyState&, const MouseState&, float, float, float&, int) {
    return InputNone;
}

void DialogItem::draw(float, float, int) {}

int DialogItem::hitTest(int mx, int my, int ox, int oy) const {
    const float x = static_cast<float>(mx), y = static_cast<float>(my);
    const float fx = static_cast<float>(ox), fy = static_cast<float>(oy);
    int bits = 0;
    if (fx + left <= x && x <= fx + right) bits |= 1;
    if (fy + bottom <= y && y <= fy + top) bits |= 2;
    return bits;
}

int DialogItem::hitMouse(const MouseState& mouse, float originX, float originY) const {
    return hitTest(truncatedInt(mouse.position[0]), truncatedInt(mouse.position[1]),
                   truncatedInt(originX), truncatedInt(originY));
}

void DialogItem::drawCaption(const char* text, float x, float y) const {
    if (look && look->label) look->label->drawText(text, x, y, static_cast<float>(look->textSize));
}

// ---- Slider

void SliderItem::setup(const char* text, int newId, int newIndex, int newKind, float x, float y,
                       float w, float h, float a, float b, float c, int d, int e) {
    DialogItem::setup(text, newId, newIndex, newKind, x, y, w, h, a, b, c, d, e);
    value = a;
    minValue = b;
    maxValue = c;
    range = c - b;
    integer = d;
    linear = e;
}

// Left button | pointer                      | result
// just pressed| inside the box               | value from the pointer, activated
// held        | within the track's x span,   | value from the pointer, activated
//             | focused (any height)         |
// otherwise, focused: Left / Right steps by 1 (integer) or 1% of the range, clamped: activated
int SliderItem::handleInput(const KeyState& keys, const MouseState& mouse, float originX,
                            float originY, float& outValue, int focused) {
    const int button = leftButton(mouse);
    const int hit = hitMouse(mouse, originX, originY);
    if ((button == ButtonJustPressed && hit == 3) ||
        (button == ButtonHeld && (hit & 1) && focused)) {
        const float t = (mouse.position[0] - originX - left) / width;
        value = linear ? minValue + range * t : minValue + range * t * t;
        outValue = value;
        return InputActivated;
    }
    if (keys.specialKey != 0 && focused) {
        const float step = integer ? 1.0f : range * 0.01f;
        if (keys.specialKey == KeyLeft) {
            value -= step;
            if (value < minValue) value = minValue;
            outValue = value;
            return InputActivated;
        }
        if (keys.specialKey == KeyRight) {
            value += step;
            if (value > maxValue) value = maxValue;
            outValue = value;
            return InputActivated;
        }
    }
    return InputNone;
}

float SliderItem::knobOffset() const {
    float f = range != 0 ? (value - minValue) / range : 0.0f;
    // Below its minimum a quadratic slider has no root: its knob rests at the left end.
    if (!linear) f = f > 0 ? std::sqrt(f) : 0.0f;
    return f * width;
}

void SliderItem::valueText(char* out, int size) const {
    if (integer)
        std::snprintf(out, static_cast<size_t>(size), "%5d", truncatedInt(value));
    else
        std::snprintf(out, static_cast<size_t>(size), "%5.2f", static_cast<double>(value));
}

void SliderItem::draw(float ox, float oy, int) {
    const float k = knobOffset();
    drawTileQuad(ox + left, oy + bottom + 6, ox + right, oy + top - 6, sliderTrackTile, controls());
    drawTileQuad(ox + left + k - 10, oy + bottom, ox + left + k + 10, oy + top, secondTile,
                 controls());
    char text[32];
    valueText(text, sizeof(text));
    drawCaption(label, ox + right + textSize() * 150.0f / 20.0f, oy + bottom + 15);
    drawCaption(text, ox + right + 15, oy + bottom + 15);
}

// ---- Switch

void SwitchItem::setup(const char* text, int newId, int newIndex, int newKind, float x, float y,
                       float w, float h, float a, float b, float c, int d, int e) {
    DialogItem::setup(text, newId, newIndex, newKind, x, y, w, h, a, b, c, d, e);
    state = truncatedInt(a);
}

// Left button just pressed inside the box: toggle, activated (value 1 or 0).
// Otherwise, focused: Enter, Left or Right toggles, activated. Up, Down, Tab: ignored.
int SwitchItem::handleInput(const KeyState& keys, const MouseState& mouse, float originX,
                            float originY, float& outValue, int focused) {
    if (leftButton(mouse) == ButtonJustPressed && hitMouse(mouse, originX, originY) == 3) {
        state = state == 0 ? 1 : 0;
        outValue = static_cast<float>(state);
        return InputActivated;
    }
    if (anyKey(keys) && focused && isPressKey(keys)) {
        state = state == 0 ? 1 : 0;
        outValue = static_cast<float>(state);
        return InputActivated;
    }
    return InputNone;
}

void SwitchItem::draw(float ox, float oy, int focused) {
    const float g = 0.66f + 0.33f * static_cast<float>(focused != 0);
    const float b = look && look->label ? look->label->brightness : 1.0f;
    drawCaption(state ? "On" : "Off", ox + right + 15, oy + bottom + 15);
    if (state)
        glColor3f(0.5f * g * b, g * b, 0.5f * g * b);
    else
        glColor3f(g * b, 0.5f * g * b, 0.5f * g * b);
    drawTileQuad(ox + left, oy + bottom, ox + right, oy + top, state ? secondTile : tile,
                 controls());
    drawCaption(label, ox + right + textSize() * 150.0f / 30.0f + 20, oy + bottom + 15);
}

// ---- Button

void ButtonItem::setup(const char* text, int newId, int newIndex, int newKind, float x, float y,
                       float w, float h, float a, float b, float c, int d, int e) {
    DialogItem::setup(text, newId, newIndex, newKind, x, y, w, h, a, b, c, d, e);
    state = 0;
}

// Left button  | pointer  | focused | effect
// just pressed | inside   | any     | drawn pressed, takes the press (focus)
// just pressed | outside  | yes     | pressed look cleared
// held         | in / out | yes     | pressed look follows the pointer
// just released| inside   | yes     | drawn pressed, activated
// then, focused: Enter, Left or Right activates without changing the look.
int ButtonItem::handleInput(const KeyState& keys, const MouseState& mouse, float originX,
                            float originY, float& outValue, int focused) {
    (void)outValue;
    const int button = leftButton(mouse);
    const int hit = hitMouse(mouse, originX, originY);
    if (button == ButtonJustPressed && hit == 3) {
        state = 1;
        return InputTookPress;
    }
    if (button == ButtonJustPressed || button == ButtonHeld) {
        if (focused) state = hit == 3 ? 1 : 0;
    } else if (button == ButtonJustReleased && hit == 3 && focused) {
        state = 1;
        return InputActivated;
    }
    if (anyKey(keys) && focused && isPressKey(keys)) return InputActivated;
    return InputNone;
}

void ButtonItem::draw(float ox, float oy, int) {
    drawTileQuad(ox + left, oy + bottom, ox + right, oy + top, state ? secondTile : tile,
                 controls());
    drawCaption(label, ox + right + 15, oy + bottom + 15);
}

// ---- Close box

// Left button  | pointer  | focused | effect
// just pressed | anywhere | any     | drawn pressed, takes the press (a later item may take it)
// held         | in / out | any     | pressed look follows the pointer
// just released| inside   | yes     | activated
// then, focused: Enter, Left or Right activates.
int CloseBoxItem::handleInput(const KeyState& keys, const MouseState& mouse, float originX,
                              float originY, float&, int focused) {
    const int button = leftButton(mouse);
    if (button == ButtonJustPressed) {
        state = 1;
        return InputTookPress;
    }
    const int hit = hitMouse(mouse, originX, originY);
    if (button == ButtonHeld) {
        state = hit == 3 ? 1 : 0;
    } else if (button == ButtonJustReleased && hit == 3 && focused) {
        state = 1;
        return InputActivated;
    }
    if (anyKey(keys) && focused && isPressKey(keys)) return InputActivated;
    return InputNone;
}

// ---- Title bar

// Left button  | condition            | effect
// just pressed | inside the box       | drag begins, move the dialog
// held         | focused and dragging | move the dialog
// just released| focused              | drag ends, move the dialog (records where it ended)
// otherwise, focused: Left, Right, Page Up, Page Down nudge the dialog.
int TitleBarItem::handleInput(const KeyState& keys, const MouseState& mouse, float originX,
                              float originY, float&, int focused) {
    const int button = leftButton(mouse);
    if (button == ButtonJustPressed && hitMouse(mouse, originX, originY) == 3) {
        state = 1;
        return InputMoveDialog;
    }
    if (button == ButtonHeld && focused && state) return InputMoveDialog;
    if (button == ButtonJustReleased && focused) {
        state = 0;
        return InputMoveDialog;
    }
    const int k = keys.specialKey;
    if (k != 0 && focused && (k == KeyLeft || k == KeyRight || k == KeyPageUp || k == KeyPageDown))
        return InputMoveDialog;
    return InputNone;
}

void TitleBarItem::draw(float ox, float oy, int) {
    drawTileQuad(ox + left, oy + bottom, ox + right, oy + top, tile, controls());
    drawCaption(label, ox + right + 15, oy + bottom + 15);
}
