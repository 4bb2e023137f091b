// The overlay pass over the finished scene (lightmap, status line, diagnostics, dialogs,
// basics screen, sliding title) and the texts and layouts of the help and basics screens.
#include "app/dialog_definitions.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "core/setting_limits.h"
#include "textures/lightmap.h"

namespace {

// The diagnostic lines selected by diagnosticLine 1..14: a format and where its value lives.
enum DiagnosticSource { FromFloat, FromChannels, FromCapture };
// A row holds the address of its value, not a copy, so the number shown is the one current when
// the line is drawn. Only FromFloat rows are read through value; the other two sources leave it
// null, and showDiagnosticLine must fetch their number itself.
struct DiagnosticLine {
    const char* format;
    DiagnosticSource source;
    const float* value;
};

// The order is the numbering of the setting: line n is entry n - 1, so 12 shows the playing
// channels. Each format has to suit its source, %d for FromChannels, which is set as an int, and
// %f for the other two.
const DiagnosticLine diagnosticLines[] = {
    {"forwardx %f", FromFloat, &camera.forward[0]},
    {"forwardy %f", FromFloat, &camera.forward[1]},
    {"forwardz %f", FromFloat, &camera.forward[2]},
    {"upx %f", FromFloat, &camera.up[0]},
    {"upy %f", FromFloat, &camera.up[1]},
    {"upz %f", FromFloat, &camera.up[2]},
    {"rightx %f", FromFloat, &camera.right[0]},
    {"righty %f", FromFloat, &camera.right[1]},
    {"rightz %f", FromFloat, &camera.right[2]},
    {"heading %f", FromFloat, &camera.rotation[1]},
    {"pitch %f", FromFloat, &camera.rotation[0]},
    {"# playing channels: %d", FromChannels, nullptr},
    {"farz: %f", FromFloat, &screen.farZ},
    {"capt: %f", FromCapture, nullptr},
};

// The help screen's body, top to bottom.
const char* const helpLines[] = {
    "Special Controls for this (32 bitcolor!!!) simulation:",
    " <PageUp/Down>  Adjust Main Speed",
    "            []  Adjust Size",
    "      shift <>  Adjust Tesselation: # of Images",
    "             i  Images: Cycle Textures",
    "<F1/F2><F3/F4>  Adjust Texture X/Y Magnification",
    "           b/B  BlendFunc0/1: Cycle Blend Modes",
    "    <Home/End>  Adjust Lightmap Noise Level",
    "             x  eXplode Screen Splinter Toggle (try with Hyper<Space>!)",
    "             \\  Replay Intro",
    "Standard Controls in most apps (where applicable):",
    "`/<RightButton> Toggle Current Popup Menu",
    "     <F11/F12>  Adjust Screen Fade Effect (0-1)",
    "  unshifted <>  Adjust Camera Magnification/FOV",
    "    shift   {}  Adjust Closeness-In/Out (Camera Z)",
    "             c  Clock: Toggle Frame-Per-Seconds",
    "             f  FullScreen/Window Toggle",
    "             l  Letterbox: Adjust Size 0-6",
    "             p  Pause: Toggle On/Off",
    "    <ESC> or q  EXIT after fade, hit twice for quick exit",
    "             r  Reset/Randomize all parameters              ",
    "             t  Textures:  Toggle On-Off",
    "       shift U  User mode: Toggle User vs. Computer Control",
    "             v  ViewCam: Cycle Control: Auto/Manual/Hold/Auto-Centered",
    "             w  Wireframe/Points/Polygon Mode Cycle",
    "     shift   !  Save Preferences",
    "     shift   @  Load Preferences",
    "   -------------------------------------------------------- ",
    "   Vellumora: an open-source project",
    "   See README.md for keys, files and settings",
    "   <?> to return",
};
constexpr int HelpLineCount = sizeof(helpLines) / sizeof(helpLines[0]);
static_assert(HelpLineCount == 31, "the help screen has 31 body lines");
// The second section (line 11) starts a little further down.
constexpr int HelpSectionLine = 10;

// The basics screen below its title: colour, offsets from the title's place, text.
struct BasicsLine {
    float red, green, blue;
    // Pixels right of and below the title's place. dy is subtracted when drawing, since y grows
    // upwards.
    int dx, dy;
    const char* text;
};

// Headings are green at 10, entries white at 30. Lines within a section are 16 apart and a new
// heading comes 46 below the last entry, as from 64 to 110.
const BasicsLine basicsLines[] = {
    {0, 1, 0, 10, 48, "Basics:  (32 bit color please!)"},
    {1, 1, 1, 30, 64, "Prismfair - Free Style"},
    {0, 1, 0, 10, 110, "Controls:"},
    {1, 1, 1, 30, 126, "<PageUp/Down> - Adjust Main Speed"},
    {1, 1, 1, 30, 142, "           [] - Adjust Size"},
    {1, 1, 1, 30, 158, "     shift <> - Adjust Tesselation: # of Images"},
    {1, 1, 1, 30, 174, "            i - Image Options: Textures"},
    {1, 1, 1, 30, 190, "            x - eXplode Screen Splinter: Toggle Effect"},
    {1, 1, 1, 30, 206, "            \\ - Replay Intro"},
    {0, 1, 0, 10, 252, "Misc:"},
    {1, 1, 1, 30, 268, "Select Popups or 'P' to pause"},
    {1, 1, 1, 30, 284, "Press '?' for more info on keyboard controls, and read info.txt"},
};

} // namespace

// Ties the table to the setting's upper limit, so that a clamped number can't index past the last
// row. A new row needs the limit raised with it.
static_assert(sizeof(diagnosticLines) / sizeof(diagnosticLines[0]) == limits::diagnosticLine.hi,
              "a read-out for every diagnostic line");

// Writes the selected value into the status label without drawing it. With 0 selected the label is
// left as it was, so another message can stay there.
void showDiagnosticLine() {
    const int n = clampedDiagnosticLine(prefs);
    if (n == 0) return;
    const DiagnosticLine& line = diagnosticLines[n - 1];
    switch (line.source) {
    case FromFloat:
        statusLabel.setTextFloat(line.format, *line.value);
        break;
    case FromChannels:
        statusLabel.setTextInt(line.format, soundSystem.channelsPlaying());
        break;
    case FromCapture:
        // Cast because this row's format is %f, although the state is not a float.
        statusLabel.setTextFloat(line.format, static_cast<float>(captureState));
        break;
    }
}

// Rebuilds the lightmap texture when it is older than the refresh interval, but draws the quad on
// every call. Flags of 0 or less skip both.
void updateLightmap() {
    if (prefs.lightmapFlags <= 0) return;
    if (frameClock.rawSeconds - lastLightmapTime > prefs.lightmapRefresh) {
        lastLightmapTime = frameClock.rawSeconds;
        // Noise is scaled by 40 and vignette size by 100 before truncatedSetting: 0.5 goes in as
        // 20 and 50.
        buildLightmap(lightmapTexture.name, truncatedSetting(prefs.lightmapNoise * 40),
                      truncatedSetting(100 * prefs.vignetteSize), prefs.lightmapFlags);
    }
    // Repeat, position and size are set again on each call, so a changed magnification or window
    // size shows at once, without waiting for a rebuild.
    overlayQuad.texRepeat[0] = prefs.lightmapMagX;
    overlayQuad.texRepeat[1] = prefs.lightmapMagY;
    overlayQuad.position[0] = screen.width / 2.0f;
    overlayQuad.position[1] = screen.height / 2.0f;
    overlayQuad.size[0] = screen.width / 2.0f;
    overlayQuad.size[1] = screen.height / 2.0f;
    overlayQuad.draw();
}

// The lightmap has to come before beginWindowLayer, so that it belongs to the picture and not to
// the window's own layer. CaptureNow gets the lightmap but none of the text or dialogs, which need
// CaptureIdle.
void overlayPass() {
    if (captureState == CaptureIdle || captureState == CaptureNow) updateLightmap();
    // The rest of the frame is text and screens, drawn at the window's own resolution.
    pictureBuffer.beginWindowLayer(screen);
    if (captureState == CaptureIdle) {
        // Set every frame, so a selected line stays up for as long as it is selected.
        showDiagnosticLine();
        // Comes after the diagnostic line and replaces its text, as both use the one status label.
        if (platform.redBits() != 8) statusLabel.setText("Requires 32 bit color desktop!");
        statusLabel.drawIfShown();
        // OpenGL errors share the status line's row, starting at 40 % of the width.
        errorLabel.position[0] = 0.4f * screen.width;
        errorLabel.position[1] = static_cast<float>(screen.height - 20);
        errorLabel.drawIfShown();
        // Dialogs, basics screen and title wait for the intro to end. A dialog that is no longer
        // open is still drawn until its openFraction reaches 0.
        if (introDone) {
            if (dialogsOpen)
                dialogManager.update();
            else if (dialogManager.openFraction != 0)
                dialogManager.draw();
            if (basicsShown) drawBasicsScreen(programName);
            // The title sinks by a fifth of the height each second: at 16 s it is at the top edge,
            // at 20 s a fifth up from the bottom, at 21 s at the bottom edge.
            const float t = frameClock.rawSeconds;
            if (t < 25)
                titleLabel.drawText(programName, 0.5f * screen.width,
                                    screen.height * (1 - (t - 20)) * 0.2f, 40);
        }
    }
    // Done after the dialogs are drawn, and outside the CaptureIdle test, so a request is handled
    // in every capture state.
    if (dialogManager.rebuildRequest == 1)
        buildDialog(dialogManager.dialogId, 0);
    else if (dialogManager.rebuildRequest == 2)
        buildDialog(dialogManager.dialogId, 1);
    soundSystem.updateListener();
}

void drawHelpScreen() {
    // The basics screen draws with the same label, so each screen resets it before setting its own
    // state.
    helpLabel.reset();
    // Every glyph cell opaque: no blending, no alpha test.
    helpLabel.alphaTestOn = 0;
    helpLabel.blendOn = 0;
    const int y0 = static_cast<int>(0.92 * screen.height);
    helpLabel.drawText(programName, 20, static_cast<float>(y0), 15);
    // Whole pixels again after the half: at height 600 the title is at 552 and the first line at
    // 529, which puts the last of the 31 lines at 74.
    float y = static_cast<float>(static_cast<int>(y0 - 22.5));
    for (int i = 0; i < HelpLineCount; ++i) {
        // The extra 5 stays in y, so the whole second section moves down, not just its heading.
        if (i == HelpSectionLine) y -= 5;
        helpLabel.drawText(helpLines[i], 30, y, 8);
        y -= 15;
    }
}

// Draws a waving yellow title, then the still lines of basicsLines placed relative to it. The
// offsets are fixed pixels: at 800 by 600 the title is at 200, 570 and the last line at 230, 286.
void drawBasicsScreen(const char* title) {
    helpLabel.reset();
    helpLabel.setColour(1, 1, 0);
    helpLabel.blendOn = 0;
    helpLabel.alphaTestOn = 1;
    helpLabel.tiltOn = 0;
    helpLabel.waveOn = 1;
    const int x0 = static_cast<int>(0.25 * screen.width);
    const int y0 = static_cast<int>(0.95 * screen.height);
    helpLabel.drawText(title, static_cast<float>(x0), static_cast<float>(y0), 30);
    // Label state carries over from one drawText to the next, so the wave and the alpha test must
    // be off before the small lines are drawn.
    helpLabel.waveOn = 0;
    helpLabel.tiltOn = 0;
    helpLabel.alphaTestOn = 0;
    for (const BasicsLine& line : basicsLines) {
        helpLabel.setColour(line.red, line.green, line.blue);
        helpLabel.drawText(line.text, static_cast<float>(x0 + line.dx),
                           static_cast<float>(y0 - line.dy), 8);
    }
}
