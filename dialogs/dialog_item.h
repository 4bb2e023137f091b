// Dialog items: the base class and its five kinds (slider, switch, button, close box,
// title bar), each reading one frame's input and drawing itself from the controls tiles.
#pragma once

class KeyState;
class MouseState;
class Texture;
class TextLabel;

enum DialogItemKind {
    SliderKind = 0,
    SwitchKind = 1,
    ButtonKind = 2,
    CloseBoxKind = 3,
    TitleBarKind = 4,
    ItemKindCount = 5
};

// What handleInput reports to the manager.
enum ItemInputResult { InputNone = 0, InputActivated = 1, InputTookPress = 2, InputMoveDialog = 3 };

// A rectangle of the controls image in texture coordinates (v = 0 is the bottom row).
struct Tile {
    float uMin, vMin, uMax, vMax;
};

// Each kind's normal tile and its second look (knob, switch on, pressed); the title bar has none.
struct ItemTiles {
    Tile normal;
    Tile second;
};
extern const ItemTiles itemTiles[ItemKindCount];

// The slider's track: the middle strip of its tile, stretched over the box.
constexpr Tile sliderTrackTile = {0.1f, 0.75f, 0.15f, 1.0f};

// One textured quad from (x0, y0) to (x1, y1), solid whatever the polygon mode; restores
// the alpha test, depth writes and texturing it changes.
void drawTileQuad(float x0, float y0, float x1, float y1, const Tile& tile, Texture* texture);

// What every item of the open dialog draws with: the controls image and the caption label,
// handed to the dialog manager at start-up, and the text size of captions and values, which
// each dialog definition sets before adding its items. The manager owns it and hands each
// item its address.
struct DialogLook {
    Texture* controls = nullptr;
    TextLabel* label = nullptr;
    int textSize = 10;
};

class DialogItem {
  public:
    static constexpr int LabelCapacity = 80;

    explicit DialogItem(int kind);
    virtual ~DialogItem() = default;
    DialogItem(const DialogItem&) = delete;
    DialogItem& operator=(const DialogItem&) = delete;

    // a to e: slider value, minimum, maximum, integer flag, linear flag; switch a = value.
    virtual void setup(const char* label, int id, int index, int kind, float x, float y,
                       float width, float height, float a, float b, float c, int d, int e);
    virtual int handleInput(const KeyState& keys, const MouseState& mouse, float originX,
                            float originY, float& outValue, int focused);
    virtual void draw(float originX, float originY, int focused);

    // Bit 0: inside horizontally, bit 1: inside vertically (edges included).
    int hitTest(int mx, int my, int ox, int oy) const;

    char label[LabelCapacity] = {};
    int id = 0;
    int index = 0;
    int kind = 0;
    int state = 0;
    float left = 0, bottom = 0;
    float width = 0, height = 0;
    float right = 0, top = 0;
    Tile tile{};
    Tile secondTile{};
    // Without a look an item draws untextured and without captions.
    const DialogLook* look = nullptr;

  protected:
    // The hit test of this item against the pointer and an origin, both truncated.
    int hitMouse(const MouseState& mouse, float originX, float originY) const;
    void drawCaption(const char* text, float x, float y) const;
    Texture* controls() const { return look ? look->controls : nullptr; }
    float textSize() const { return static_cast<float>(look ? look->textSize : 10); }
};

class SliderItem : public DialogItem {
  public:
    SliderItem() : DialogItem(SliderKind) {}
    void setup(const char* label, int id, int index, int kind, float x, float y, float width,
               float height, float a, float b, float c, int d, int e) override;
    int handleInput(const KeyState& keys, const MouseState& mouse, float originX, float originY,
                    float& outValue, int focused) override;
    void draw(float originX, float originY, int focused) override;

    // The knob's offset from the track's left end, in pixels.
    float knobOffset() const;
    // "%5d" of the truncated value for an integer slider, else "%5.2f".
    void valueText(char* out, int size) const;

    float minValue = 0;
    float maxValue = 1;
    float range = 1;
    float value = 0;
    int integer = 0;
    int linear = 1;
};

class SwitchItem : public DialogItem {
  public:
    SwitchItem() : DialogItem(SwitchKind) {}
    void setup(const char* label, int id, int index, int kind, float x, float y, float width,
               float height, float a, float b, float c, int d, int e) override;
    int handleInput(const KeyState& keys, const MouseState& mouse, float originX, float originY,
                    float& outValue, int focused) override;
    void draw(float originX, float originY, int focused) override;
};

class ButtonItem : public DialogItem {
  public:
    ButtonItem() : DialogItem(ButtonKind) {}
    void setup(const char* label, int id, int index, int kind, float x, float y, float width,
               float height, float a, float b, float c, int d, int e) override;
    int handleInput(const KeyState& keys, const MouseState& mouse, float originX, float originY,
                    float& outValue, int focused) override;
    void draw(float originX, float originY, int focused) override;

  protected:
    explicit ButtonItem(int kind) : DialogItem(kind) {}
};

class CloseBoxItem : public ButtonItem {
  public:
    CloseBoxItem() : ButtonItem(CloseBoxKind) {}
    int handleInput(const KeyState& keys, const MouseState& mouse, float originX, float originY,
                    float& outValue, int focused) override;
};

class TitleBarItem : public DialogItem {
  public:
    TitleBarItem() : DialogItem(TitleBarKind) {}
    int handleInput(const KeyState& keys, const MouseState& mouse, float originX, float originY,
                    float& outValue, int focused) override;
    void draw(float originX, float originY, int focused) override;
};

// A new item of the given kind, or null for an unknown kind or when memory runs out.
DialogItem* createDialogItem(int kind);

// A float truncated toward zero into the int range (not-a-number gives 0).
int truncatedInt(float v);
