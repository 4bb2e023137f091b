// The program's wiring: the registry and the pointers handed to the objects below app/.
#include "app/wiring.h"

#include "app/dialog_actions.h"
#include "app/dialog_definitions.h"
#include "app/shell.h"
#include "app/singletons.h"

namespace {
// Both wireProgram and the check in the links table walk this list. A label left out of it gets no
// text wiring, and missingLink does not report it.
TextLabel* const wiredLabels[] = {&statusLabel, &titleLabel, &helpLabel,
                                  &dialogLabel, &errorLabel, &fpsClock};

// The lambdas capture nothing, so they convert to plain function pointers and read the globals
// afresh at each check.
struct Link {
    const char* name;
    bool (*made)();
};

// Every link wireProgram makes, by name.
const Link links[] = {
    {"the registry", [] { return context == &appContext; }},
    {"the registry's slots",
     [] {
         return appContext.camera() && appContext.sceneBank() && appContext.keys() &&
                appContext.mouse() && appContext.prefs() && appContext.sound() &&
                appContext.screen() && appContext.label() && appContext.clock();
     }},
    {"the clock's platform", [] { return frameClock.windowSystem == &platform; }},
    {"the keys' platform", [] { return keyState.windowSystem == &platform; }},
    {"the mouse's platform", [] { return mouseState.windowSystem == &platform; }},
    {"the mouse's popup flag", [] { return mouseState.dialogsOpen == &dialogsOpen; }},
    {"the camera's links",
     [] {
         // Apart from the platform, these are tested only for being set: a pointer to the wrong
         // object of the right type would pass.
         return camera.prefs && camera.clock && camera.mouse && camera.keys && camera.wanderBank &&
                camera.orbitBank && camera.status && camera.introDone && camera.dialogsOpen &&
                camera.windowSystem == &platform;
     }},
    {"the screen's links", [] { return screen.prefs && screen.camera; }},
    {"the sound system's registry", [] { return soundSystem.context == &appContext; }},
    {"the sound system's data folder", [] { return soundSystem.places == &filePlaces; }},
    {"the dialog manager's links",
     [] {
         const DialogManager& m = dialogManager;
         return m.keys && m.mouse && m.label && m.clock && m.build && m.act && m.look.controls &&
                m.look.label;
     }},
    {"the text wiring",
     [] { return textWiring.font && textWiring.clock && textWiring.bank && textWiring.screen; }},
    {"a label's text wiring",
     [] {
         for (const TextLabel* label : wiredLabels)
             if (label->wiring != &textWiring) return false;
         return true;
     }},
};
} // namespace

// Stores addresses and calls nothing through them, so the platform table may be filled afterwards.
// A link added here needs its own test in the links table, or missingLink cannot notice its loss.
void wireProgram() {
    appContext.wire(&camera, &sceneBank, &keyState, &mouseState, &prefs, &soundSystem, &screen,
                    &helpLabel, &frameClock);
    // Must come before the sound system's link below, which copies this pointer's value.
    context = &appContext;

    frameClock.windowSystem = &platform;
    keyState.windowSystem = &platform;
    mouseState.windowSystem = &platform;
    // The mouse and the camera get the address of the same flag, so both see later changes, such
    // as initVars setting it back to 0.
    mouseState.dialogsOpen = &dialogsOpen;

    camera.prefs = &prefs;
    camera.clock = &frameClock;
    camera.mouse = &mouseState;
    camera.keys = &keyState;
    camera.wanderBank = &wanderBank;
    camera.orbitBank = &orbitBank;
    camera.status = &statusLabel;
    camera.introDone = &introDone;
    camera.dialogsOpen = &dialogsOpen;
    camera.windowSystem = &platform;

    screen.prefs = &prefs;
    screen.camera = &camera;
    soundSystem.context = context;
    soundSystem.places = &filePlaces;

    dialogManager.keys = &keyState;
    dialogManager.mouse = &mouseState;
    dialogManager.label = &dialogLabel;
    dialogManager.clock = &frameClock;
    // These two are functions of the app layer: through them the dialog manager reaches upwards
    // without including its headers.
    dialogManager.build = buildDialog;
    dialogManager.act = dialogAction;
    dialogManager.look.controls = &controlsTexture;
    dialogManager.look.label = &dialogLabel;

    textWiring.font = &fontTexture;
    textWiring.clock = &frameClock;
    textWiring.bank = &textBank;
    textWiring.screen = &screen;
    for (TextLabel* label : wiredLabels)
        label->wiring = &textWiring;
}

// Goes through the table in order and stops at the first failure. With screen.camera null and all
// earlier links made, it returns "the screen's links". The name is a string literal, so the caller
// does not free it.
const char* missingLink() {
    for (const Link& link : links)
        if (!link.made()) return link.name;
    return nullptr;
}
