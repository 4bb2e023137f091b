// Dialog drawing in real GL: the focused item at full brightness and the others at 0.75,
// the slide from the left while opening, solid widgets in line mode, restored state, and the
// texts each kind of item writes beside its box.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog_definitions.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "dialogs/dialog_item.h"
#include "dialogs/dialog_manager.h"
#include "quad_feedback.h"
#include "support/gl_context.h"
#include "support/test_platform.h"
#include "text/text_label.h"

namespace {

constexpr int Size = 512;

class DialogDraw : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        OffscreenGl::open(Size, Size);
        OffscreenGl::resetState();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Size, 0, Size, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();

        resetShellState();
        useTestPlatform();
        prefs = Prefs{};
        prefs.applyDefaults();
        worldSize = 1.96f;
        screen.height = Size; // starting height 358
        frameClock = FrameClock{};
        frameClock.delta = 0;
        dialogInitLogged = 1;

        // A white controls image: the drawn colour is then exactly the current colour.
        lastBoundTextureName = 0;
        glGenTextures(1, &white.name);
        glBindTexture(GL_TEXTURE_2D, white.name);
        const unsigned char texels[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Captions belong to the text tests; here only the widgets' quads are measured.
        dialogManager.look = DialogLook{&white, nullptr, 10};

        DialogManager& m = dialogManager;
        m.reset();
        m.stackDepth = 0;
        m.keys = &keyState;
        m.mouse = &mouseState;
        m.label = &dialogLabel;
        m.clock = &frameClock;
        m.build = buildDialog;
        m.openTarget = 1;
        m.openFraction = 1;
    }

    void TearDown() override {
        dialogManager.reset();
        dialogManager.look = DialogLook{&controlsTexture, &dialogLabel, 10};
        lastBoundTextureName = 0;
    }

    static Rgba centreOf(const DialogItem* item, float originX) {
        return OffscreenGl::pixel(
            static_cast<int>(originX + item->left + item->width / 2),
            static_cast<int>(dialogManager.offsetY + item->bottom + item->height / 2));
    }

    static DialogItem* itemById(int id) {
        for (int i = 0; i < dialogManager.itemCount; ++i)
            if (dialogManager.items[i]->id == id) return dialogManager.items[i];
        return nullptr;
    }

    static int slotFor(int id) { return itemById(id)->index; }

    // Leftmost lit pixel on the row through the item's middle, from x0 on (past the items
    // to its left on the same row), or -1.
    static int leftmostLit(const DialogItem* item, int x0) {
        const int y = static_cast<int>(dialogManager.offsetY + item->bottom + item->height / 2);
        for (int x = x0; x < Size; ++x)
            if (OffscreenGl::pixel(x, y).r > 20) return x;
        return -1;
    }

    Texture white;
};

TEST_F(DialogDraw, FocusedItemAtFullBrightnessOthersAtThreeQuarters) {
    buildDialog(1, 1);
    dialogManager.focus = 2; // "Options..."
    dialogManager.draw();
    for (int id : {0, 93, 3, 1, 2, 300, 99}) {
        const Rgba p = centreOf(itemById(id), 0);
        const int expected = id == 3 ? 255 : 191;
        EXPECT_NEAR(p.r, expected, 1) << id;
        EXPECT_NEAR(p.g, expected, 1) << id;
        EXPECT_NEAR(p.b, expected, 1) << id;
    }
}

TEST_F(DialogDraw, HalfOpacityHalvesBothColours) {
    buildDialog(1, 1);
    dialogManager.offsetX = 200; // keeps the half-slid items on the target
    dialogManager.openFraction = 0.5f;
    dialogManager.focus = 7; // "Quit"
    dialogManager.draw();
    const float origin = dialogManager.drawOriginX();
    EXPECT_NEAR(centreOf(itemById(99), origin).r, 128, 1);
    EXPECT_NEAR(centreOf(itemById(1), origin).r, 96, 1);
    EXPECT_FLOAT_EQ(dialogLabel.brightness, 0.5f);
}

// The close box shares the title bar's row; a search from 150 left of an item's place at
// offset 200 passes the title bar by.
int startX(const DialogItem* item) {
    return static_cast<int>(item->left) + 50;
}

TEST_F(DialogDraw, HalfwayThroughOpeningEveryItemIsSeventyFivePixelsLeft) {
    buildDialog(2, 1);
    dialogManager.offsetX = 200;
    dialogManager.draw();
    int full[8];
    for (int i = 0; i < dialogManager.itemCount; ++i)
        full[i] = leftmostLit(dialogManager.items[i], startX(dialogManager.items[i]));

    glClear(GL_COLOR_BUFFER_BIT);
    dialogManager.openFraction = 0.5f;
    dialogManager.draw();
    for (int i = 0; i < dialogManager.itemCount; ++i) {
        const DialogItem* item = dialogManager.items[i];
        ASSERT_GE(full[i], 0) << i;
        EXPECT_EQ(full[i], static_cast<int>(200 + item->left)) << i;
        EXPECT_EQ(leftmostLit(item, startX(item)), full[i] - 75) << i;
    }
}

TEST_F(DialogDraw, WidgetsStayFilledInLineModeAndStateIsRestored) {
    buildDialog(5, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    dialogManager.focus = slotFor(98);
    dialogManager.draw();
    const Rgba button = centreOf(itemById(98), 0);
    EXPECT_NEAR(button.r, 255, 1);
    // The slider track's middle, away from the knob.
    const auto* letterbox = static_cast<const SliderItem*>(itemById(59));
    const Rgba track = OffscreenGl::pixel(static_cast<int>(letterbox->right - 20),
                                          static_cast<int>(letterbox->bottom + 12));
    EXPECT_NEAR(track.r, 191, 1);

    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
}

TEST_F(DialogDraw, SwitchColoursItselfGreenWhenOnAndRedWhenOff) {
    prefs.paused = 1;
    buildDialog(5, 1);
    dialogManager.focus = slotFor(97);
    dialogManager.draw();
    const Rgba on = centreOf(itemById(97), 0);  // focused: g = 0.99
    const Rgba off = centreOf(itemById(96), 0); // g = 0.66
    EXPECT_NEAR(on.r, 126, 2);
    EXPECT_NEAR(on.g, 252, 2);
    EXPECT_NEAR(off.r, 168, 2);
    EXPECT_NEAR(off.g, 84, 2);
}

TEST_F(DialogDraw, KnobsOfTheFadeSliderAtZeroAndAQuadraticMidValue) {
    prefs.fade = 0;      // below the slider's minimum
    prefs.texMagX = 5;   // a quarter of 0 to 20: the middle of a quadratic track
    screen.height = 700; // starting height 490: the whole dialog lies on the target
    buildDialog(0, 1);
    dialogManager.draw();
    const auto* fade = static_cast<const SliderItem*>(itemById(55));
    const auto* magX = static_cast<const SliderItem*>(itemById(26));
    // The knob is the only part that reaches the box's bottom row.
    auto knobLeft = [](const SliderItem* s) {
        const int y = static_cast<int>(s->bottom + 3);
        for (int x = 0; x < Size; ++x)
            if (OffscreenGl::pixel(x, y).r > 20) return x;
        return -1;
    };
    EXPECT_EQ(knobLeft(fade), static_cast<int>(fade->left - 10));
    EXPECT_EQ(knobLeft(magX), static_cast<int>(magX->left + 70 - 10));
}

// One text an item draws: the string, where its first glyph's centre lies, the size.
struct TextCall {
    std::string text;
    float x, y;
    int size;
};

std::string glyphName(char c, float x, float y, float size) {
    char out[64];
    std::snprintf(out, sizeof out, "'%c' at (%.1f, %.1f) size %.1f", c, x, y, size);
    return out;
}

// The glyphs the calls draw without effects and slant: one a character, 0.9 of the size apart.
std::vector<std::string> glyphsOf(const std::vector<TextCall>& calls) {
    std::vector<std::string> out;
    for (const TextCall& call : calls)
        for (size_t i = 0; i < call.text.size(); ++i)
            out.push_back(glyphName(call.text[i], call.x + i * 0.9f * call.size, call.y,
                                    static_cast<float>(call.size)));
    return out;
}

// The glyph quads among the drawn quads (a font cell is 1/16 by 1/8 of the image; the
// widgets' tiles are larger), named by the character of their cell.
std::vector<std::string> glyphsDrawn(const std::vector<Quad>& quads) {
    std::vector<std::string> out;
    for (const Quad& q : quads) {
        const float du = q[1].s - q[0].s, dv = q[3].t - q[0].t;
        if (std::fabs(du - 0.0625f) > 1e-4f || std::fabs(dv - 0.125f) > 1e-4f) continue;
        out.push_back(
            glyphName(glyphOf(q), (q[0].x + q[1].x) / 2, (q[0].y + q[3].y) / 2, q[1].x - q[0].x));
    }
    return out;
}

struct ItemTextCase {
    const char* name;
    int kind;
    float width, value;
    int integer, textSize;
    std::vector<TextCall> expected;
};

void PrintTo(const ItemTextCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogItemTexts : public DialogDraw, public ::testing::WithParamInterface<ItemTextCase> {};

// Every item's box at (30, 100) in a dialog whose origin is (10, 20): its right edge lies at
// 10 + 30 + width, the texts' line 15 above the box's bottom, at y 135.
TEST_P(DialogItemTexts, CaptionAndValueInTheirPlaces) {
    const ItemTextCase& c = GetParam();
    TextLabel caption;
    caption.slant = 0;
    const DialogLook look{&white, &caption, c.textSize};
    std::unique_ptr<DialogItem> item(createDialogItem(c.kind));
    ASSERT_NE(item, nullptr);
    item->look = &look;
    if (c.kind == SliderKind)
        item->setup("Caption", 7, 0, c.kind, 30, 100, c.width, 24, c.value, c.integer ? 1 : 0,
                    c.integer ? 30.9f : 1, c.integer, 1);
    else
        item->setup("Caption", 7, 0, c.kind, 30, 100, c.width, 30, c.value, 0, 0, 0, 0);
    const std::vector<Quad> quads = captureQuads([&] { item->draw(10, 20, 0); });
    EXPECT_EQ(glyphsDrawn(quads), glyphsOf(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DialogItemTexts,
    ::testing::Values(
        // Slider: caption 75 pixels right of the box at size 10 (150 at 20), then the value
        // 15 right of it.
        ItemTextCase{"FloatSlider",
                     SliderKind,
                     140,
                     0.25f,
                     0,
                     10,
                     {{"Caption", 255, 135, 10}, {" 0.25", 195, 135, 10}}},
        ItemTextCase{"IntegerSlider",
                     SliderKind,
                     140,
                     12.7f,
                     1,
                     10,
                     {{"Caption", 255, 135, 10}, {"   12", 195, 135, 10}}},
        ItemTextCase{"SliderAtTwenty",
                     SliderKind,
                     140,
                     0.5f,
                     0,
                     20,
                     {{"Caption", 330, 135, 20}, {" 0.50", 195, 135, 20}}},
        // Switch: its state 15 right of the box, the caption 70 right at size 10 (120 at 20).
        ItemTextCase{
            "SwitchOn", SwitchKind, 30, 1, 0, 10, {{"On", 85, 135, 10}, {"Caption", 140, 135, 10}}},
        ItemTextCase{"SwitchOff",
                     SwitchKind,
                     30,
                     0,
                     0,
                     10,
                     {{"Off", 85, 135, 10}, {"Caption", 140, 135, 10}}},
        ItemTextCase{"SwitchAtTwenty",
                     SwitchKind,
                     30,
                     1,
                     0,
                     20,
                     {{"On", 85, 135, 20}, {"Caption", 190, 135, 20}}},
        // Button and title bar: the caption 15 right of the box.
        ItemTextCase{"Button", ButtonKind, 30, 0, 0, 20, {{"Caption", 85, 135, 20}}},
        ItemTextCase{"TitleBar", TitleBarKind, 200, 0, 0, 10, {{"Caption", 255, 135, 10}}}),
    [](const ::testing::TestParamInfo<ItemTextCase>& info) { return info.param.name; });

} // namespace
