// The program's nine dialogs as data: every item with its kind, caption, id, the value it
// shows, its range and its box; buildDialog turns a definition into the manager's items.
#include <cmath>

#include "app/dialog_definitions.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "core/setting_limits.h"
#include "dialogs/dialog_item.h"
#include "dialogs/dialog_manager.h"
#include "text/app_log.h"
#include "text/text_label.h"

// Each definition points to a table of rows, and each row names its item, its place and a small
// function that reads the value to show. Building resets the shared label's look, optionally
// empties the manager, adds the title bar and close box, then walks the rows in table order and
// hands each to addItem. Values are read at build time, so a dialog shows a setting as it stood at
// its last build. What an item does is decided elsewhere: dialogAction matches the pair of dialog
// id and item id, so ids here and in its tables have to agree.
int dialogInitLogged = 0;

namespace {

// The current value an item opens with.
using ValueSource = float (*)();

// One line of a dialog's table. Switches and buttons leave the range and slider flags at 0, as
// those describe sliders.
struct ItemRow {
    int kind;
    const char* label;
    // Needs to be unique only within its dialog, because actions are looked up by dialog and id
    // together: id 1 opens dialog 3 from the main menu but saves the preferences inside dialog 3.
    // The exceptions are 93 and 99, which dialogAction handles before looking at the dialog.
    int id;
    ValueSource shows; // null: the item shows nothing (buttons)
    float minValue, maxValue;
    // Given as Int or Float and Linear or Quad in slider rows. The two are independent: the
    // lightmap noise slider is Int with Quad.
    int integer, linear;
    int worldRange; // the range is given in units of the scene scale (worldSize)
    // Offsets are negative, so rows hang below the starting height: with Y0 at 537, a y of -50
    // puts the box's lower edge at 487.
    int x, y;       // lower left corner of the box: (x, Y0 + y)
};

// The look and spacing shared by a whole dialog, with a pointer to its rows. The rows are static
// arrays in this namespace, so the pointer stays valid for the whole run.
struct DialogDefinition {
    int id;
    const char* title;
    int textSize;
    int menuLook; // wobbling captions with the alpha test
    int sliderAdvance;
    int otherAdvance; // switches and buttons
    const ItemRow* rows;
    int rowCount;
};

constexpr int SliderWidth = 140, SliderHeight = 24;
constexpr int BoxSize = 30;
constexpr int FirstItemX = 30;
// Has to equal the CloseBoxId in dialog_actions.cpp, which keeps its own constant.
constexpr int CloseBoxId = 93;

// Lets integer settings pass through ValueSource, which returns float. The lightmap combination is
// converted before std::fabs takes its size, so even the lowest int, which has no positive
// counterpart, is handled without overflow.
float f(int v) {
    return static_cast<float>(v);
}

// A shared slider range's ends as a row takes them.
constexpr float lo(Range r) {
    return static_cast<float>(r.lo);
}
constexpr float hi(Range r) {
    return static_cast<float>(r.hi);
}
using namespace limits;

// Kinds, shortened for the tables.
constexpr int S = SliderKind, W = SwitchKind, B = ButtonKind;
// Slider flags.
constexpr int Int = 1, Float = 0, Linear = 1, Quad = 0;

// clang-format off
const ItemRow vellumoraRows[] = {
    {S, "PageUp/Dn: Main Speed", 54, [] { return prefs.mainSpeed; }, lo(mainSpeed), hi(mainSpeed), Float, Quad, 0, 30, -50},
    {S, "[] Size: Images", 53, [] { return prefs.objectSize; }, 0.1f, 6, Float, Quad, 0, 30, -72},
    {S, "<> Tesselation: # Images", 50, [] { return f(prefs.imageCount); }, lo(imageCountSlider), hi(imageCountSlider), Int, Linear, 0, 30, -94},
    {S, "Images: Textures", 40, [] { return f(prefs.imageOption); }, lo(imageOptionSlider), hi(imageOptionSlider), Int, Linear, 0, 30, -116},
    {S, "F1/F2 Texture X Magnification", 26, [] { return prefs.texMagX; }, 0, 20, Float, Quad, 0, 30, -138},
    {S, "F3/F4 Texture Y Magnification", 27, [] { return prefs.texMagY; }, 0, 20, Float, Quad, 0, 30, -160},
    {S, "Red", 20, [] { return prefs.colorRed; }, 0, 1, Float, Linear, 0, 30, -197},
    {S, "Green", 21, [] { return prefs.colorGreen; }, 0, 1, Float, Linear, 0, 30, -219},
    {S, "Blue", 22, [] { return prefs.colorBlue; }, 0, 1, Float, Linear, 0, 30, -241},
    {S, "Color Scale", 24, [] { return prefs.colorScale; }, 0.01f, 2, Float, Linear, 0, 30, -268},
    {S, "Color Offset", 25, [] { return prefs.colorOffset; }, 0.01f, 2, Float, Linear, 0, 30, -290},
    {S, "Alpha", 23, [] { return prefs.colorAlpha; }, 0, 1, Float, Linear, 0, 30, -327},
    {S, "BlendFunc0", 31, [] { return f(prefs.blendFunc0); }, lo(blendSourceSlider), hi(blendSourceSlider), Int, Linear, 0, 30, -354},
    {S, "BlendFunc1", 32, [] { return f(prefs.blendFunc1); }, lo(blendDestinationSlider), hi(blendDestinationSlider), Int, Linear, 0, 30, -376},
    {S, "F11/F12 Fade Effect", 55, [] { return prefs.fade; }, 0.01f, 1, Float, Quad, 0, 30, -413},
};

// Options, Save and Load open dialogs 2, 3 and 4 through the subDialogs table in
// dialog_actions.cpp; their ids 3, 1 and 2 are not the numbers of the dialogs they open.
const ItemRow mainMenuRows[] = {
    {B, "Options...", 3, nullptr, 0, 0, 0, 0, 0, 30, -60},
    {W, "Info", 80, [] { return f(basicsShown); }, 0, 0, 0, 0, 0, 30, -115},
    {B, "Save...", 1, nullptr, 0, 0, 0, 0, 0, 30, -170},
    {B, "Load...", 2, nullptr, 0, 0, 0, 0, 0, 30, -210},
    {B, "Replay Intro", 300, nullptr, 0, 0, 0, 0, 0, 30, -250},
    {B, "Quit", 99, nullptr, 0, 0, 0, 0, 0, 30, -305},
};

// Ids 1, 3, 4, 6 and 5 open dialogs 0, 8, 9, 10 and 5 in turn. A new button here needs a matching
// subDialogs row, or activating it does nothing.
const ItemRow optionsRows[] = {
    {B, "This...", 1, nullptr, 0, 0, 0, 0, 0, 30, -60},
    {B, "Sound...", 3, nullptr, 0, 0, 0, 0, 0, 30, -110},
    {B, "FullScreen Lightmaps...", 4, nullptr, 0, 0, 0, 0, 0, 30, -160},
    {B, "Randoms...", 6, nullptr, 0, 0, 0, 0, 0, 30, -210},
    {B, "General...", 5, nullptr, 0, 0, 0, 0, 0, 30, -260},
};

const ItemRow saveRows[] = {{B, "! Save Prefs", 1, nullptr, 0, 0, 0, 0, 0, 30, -60}};
const ItemRow loadRows[] = {{B, "@ Load Prefs", 1, nullptr, 0, 0, 0, 0, 0, 30, -60}};

const ItemRow generalRows[] = {
    {S, ",. Magnification/FOV", 51, [] { return prefs.fov; }, lo(fovSlider), hi(fovSlider), Int, Linear, 0, 30, -50},
    {S, "   CameraX", 5211, [] { return camera.cameraX; }, -2, 2, Float, Linear, 1, 30, -74},
    {S, "   CameraY", 521, [] { return camera.cameraY; }, -2, 2, Float, Linear, 1, 30, -98},
    {S, "{} CameraZ", 52, [] { return prefs.cameraZ; }, -2, 2, Float, Linear, 1, 30, -122},
    {S, "F11/F12 Fade Effect", 55, [] { return prefs.fade; }, 0.01f, 1, Float, Quad, 0, 30, -161},
    {S, "Letterbox", 59, [] { return f(prefs.letterbox); }, lo(letterboxSlider), hi(letterboxSlider), Int, Linear, 0, 30, -185},
    {S, "W PolygonMode", 58, [] { return f(prefs.polygonMode); }, lo(polygonModeSlider), hi(polygonModeSlider), Int, Linear, 0, 30, -209},
    {W, "Screen Clear", 96, [] { return f(prefs.screenClear); }, 0, 0, 0, 0, 0, 70, -248},
    {W, "Pause", 97, [] { return f(prefs.paused); }, 0, 0, 0, 0, 0, 70, -283},
    {B, "Reset/Randomize", 98, nullptr, 0, 0, 0, 0, 0, 70, -318},
};

// These values come from soundSystem rather than prefs.
const ItemRow soundsRows[] = {
    {W, "Sounds", 70, [] { return f(soundSystem.soundsOn); }, 0, 0, 0, 0, 0, 70, -50},
    {S, "SoundVolume", 71, [] { return soundSystem.volume; }, 0, 1, Float, Linear, 0, 30, -85},
    {W, "Music", 702, [] { return f(soundSystem.musicOn); }, 0, 0, 0, 0, 0, 70, -149},
    {S, "MusicVolume", 712, [] { return soundSystem.musicVolume; }, 0, 1, Float, Linear, 0, 30, -184},
};

// A lightmap switch is on while its bit of the combination is set, also while "L" has the
// overlay switched off.
const ItemRow lightmapRows[] = {
    {S, "Home/End:Lightmap Noise Level", 60, [] { return prefs.lightmapNoise; }, 0, 50, Int, Quad, 0, 30, -50},
    {S, "F9/F10 Vignette Size", 73, [] { return prefs.vignetteSize; }, 0, 3, Float, Linear, 0, 30, -80},
    {S, "Lightmap Refresh Interval", 74, [] { return prefs.lightmapRefresh; }, 0, 1, Float, Quad, 0, 30, -110},
    {S, "Texture X Magnification", 30, [] { return prefs.lightmapMagX; }, 0, 20, Float, Quad, 0, 30, -155},
    {S, "Texture Y Magnification", 31, [] { return prefs.lightmapMagY; }, 0, 20, Float, Quad, 0, 30, -185},
    {S, "Lightmaps: None/Vignette/Noise/Grating Combinations", 61, [] { return std::fabs(f(prefs.lightmapFlags)); }, lo(lightmapCombinationSlider), hi(lightmapCombinationSlider), Int, Linear, 0, 30, -235},
    {W, "Film Noise", 21, [] { return f(lightmapCombinationBits(prefs) & 1u); }, 0, 0, 0, 0, 0, 70, -285},
    {W, "TV Line Noise", 22, [] { return f(lightmapCombinationBits(prefs) & 2u); }, 0, 0, 0, 0, 0, 70, -320},
    {W, "Z Pixel Noise", 23, [] { return f(lightmapCombinationBits(prefs) & 4u); }, 0, 0, 0, 0, 0, 70, -355},
    {W, "X Grating", 25, [] { return f(lightmapCombinationBits(prefs) & 16u); }, 0, 0, 0, 0, 0, 70, -390},
    {W, "Y Grating", 26, [] { return f(lightmapCombinationBits(prefs) & 32u); }, 0, 0, 0, 0, 0, 70, -425},
    {W, "Vignette", 24, [] { return f(lightmapCombinationBits(prefs) & 8u); }, 0, 0, 0, 0, 0, 70, -460},
};

// Each interval slider sits under its switch, 40 pixels further left.
const ItemRow randomsRows[] = {
    {W, "User Mode Master Control (User vs. Computer control)", 30, [] { return f(prefs.userMode); }, 0, 0, 0, 0, 0, 110, -70},
    {W, "Screen Splinter Effect", 210, [] { return f(prefs.randomSplinter); }, 0, 0, 0, 0, 0, 110, -130},
    {W, "Show Splinter AND Main Render", 212, [] { return f(prefs.splinterAndMain); }, 0, 0, 0, 0, 0, 110, -175},
    {S, "Minimum Splinter Interval Secs", 211, [] { return prefs.splinterMinInterval; }, 5, 100, Float, Quad, 0, 70, -215},
    {W, "FullScreen LightMaps", 220, [] { return f(prefs.randomLightmaps); }, 0, 0, 0, 0, 0, 110, -279},
    {S, "Minimum LightMap Interval Secs", 221, [] { return prefs.lightmapMinInterval; }, 2, 100, Float, Quad, 0, 70, -319},
    {W, "Horizontal/Vertical Skip", 230, [] { return f(prefs.randomSkip); }, 0, 0, 0, 0, 0, 110, -383},
    {S, "Minimum Skip Interval Secs", 231, [] { return prefs.skipMinInterval; }, 2, 100, Float, Quad, 0, 70, -423},
};

// clang-format on

template <int N> constexpr int count(const ItemRow (&)[N]) {
    // The length is deduced from the array's type, so rows can be added or removed without
    // touching a count, and passing a plain pointer does not compile.
    return N;
}

// Looked up by id and not by position: dialog 8 is the seventh entry. The ids are also those that
// subDialogs opens, so renumbering one means changing both.
const DialogDefinition definitions[] = {
    {0, "Vellumora", 10, 0, -22, -22, vellumoraRows, count(vellumoraRows)},
    {1, "Main Menu", 20, 1, -40, -40, mainMenuRows, count(mainMenuRows)},
    {2, "Options", 20, 1, -50, -50, optionsRows, count(optionsRows)},
    {3, "Save Menu", 20, 1, -60, -60, saveRows, count(saveRows)},
    {4, "Load Menu", 20, 1, -60, -60, loadRows, count(loadRows)},
    {5, "General", 10, 0, -24, -35, generalRows, count(generalRows)},
    {8, "Sounds", 10, 0, -24, -30, soundsRows, count(soundsRows)},
    {9, "Lightmap", 10, 0, -30, -35, lightmapRows, count(lightmapRows)},
    {10, "Randoms", 10, 0, -24, -30, randomsRows, count(randomsRows)},
};

// Returns a pointer into the static table, or null for an unknown id, which the caller has to
// check.
const DialogDefinition* findDefinition(int id) {
    for (const DialogDefinition& d : definitions)
        if (d.id == id) return &d;
    return nullptr;
}

} // namespace

// The product is computed in double and cut towards zero: a height of 768 gives 537.6, hence 537.
int dialogStartY(int windowHeight) {
    return static_cast<int>(windowHeight * 0.7);
}

// Builds into the program's one shared dialogManager.
void buildDialog(int id, int fresh) {
    buildDialog(dialogManager, id, fresh);
}

// With fresh at 0 the manager is not emptied and dialogId stays as it was, so the items added are
// acted on under the dialog that is already current, whatever id is passed.
void buildDialog(DialogManager& m, int id, int fresh) {
    // Actions such as colourScale raise this request after changing values that other sliders
    // show; this build reads them anew, so the request is met.
    m.rebuildRequest = 0;
    if (!dialogInitLogged) {
        logLine("Dialog Init...");
        dialogInitLogged = 1;
    }
    TextLabel* label = m.look.label;
    // The label outlives the dialog, so the look a menu switched on is cleared here before the
    // definition decides; otherwise it would carry over into a plain dialog. The label may be
    // null.
    if (label) label->tiltOn = label->alphaTestOn = 0;
    const int y0 = dialogStartY(screen.height);
    m.layoutX = FirstItemX;
    m.layoutY = y0;
    if (fresh) {
        // The id is stored after the reset, so nothing the reset does to it can last.
        m.reset();
        m.dialogId = id;
    }
    // Ids without a definition (6, 7, anything outside 0 to 10) give an empty dialog.
    const DialogDefinition* def = findDefinition(id);
    // Leaves before the title bar and close box are added, so a fresh build of an unknown id has
    // no items at all.
    if (!def) return;

    m.look.textSize = def->textSize;
    m.lineAdvance = def->otherAdvance;
    // The title bar and close box are added with this size; the loop then sets its own for each
    // row.
    m.itemWidth = m.itemHeight = BoxSize;
    if (def->menuLook && label) label->tiltOn = label->alphaTestOn = 1;
    m.addItem(TitleBarKind, def->title, 0, 0, 0, 0, 0, 0);
    // Carries the one id that closes whichever dialog is current. The title bar's id 0 matches no
    // action.
    m.addItem(CloseBoxKind, "", CloseBoxId, 0, 0, 0, 0, 0);

    for (int i = 0; i < def->rowCount; ++i) {
        const ItemRow& row = def->rows[i];
        const bool slider = row.kind == SliderKind;
        m.itemWidth = slider ? SliderWidth : BoxSize;
        m.itemHeight = slider ? SliderHeight : BoxSize;
        // Spacing is chosen per row by kind, but row positions do not add up from it, since the
        // cursor is set from the table each time round.
        m.lineAdvance = slider ? def->sliderAdvance : def->otherAdvance;
        // The cursor moves to the row's box; the gaps between groups are in the table.
        m.layoutX = row.x;
        m.layoutY = y0 + row.y;
        // Only the range is scaled, not the value: were worldSize 10, a camera slider would run
        // from -20 to 20 and show the camera's coordinate as stored.
        const float scale = row.worldRange ? worldSize : 1.0f;
        const float value = row.shows ? row.shows() : 0.0f;
        m.addItem(row.kind, row.label, row.id, value, row.minValue * scale, row.maxValue * scale,
                  row.integer, row.linear);
    }
}
