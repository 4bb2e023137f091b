// Shared set-up of the dialog tests: the globals put back, the manager wired to the key and
// mouse state, a fresh working folder (for app.log and the settings file), and frame helpers.
#pragma once

#include "app/dialog_actions.h"
#include "support/wired_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell.h"
#include "app/singletons.h"
#include "dialogs/dialog_item.h"
#include "dialogs/dialog_manager.h"
#include "support/test_platform.h"
#include "text/app_log.h"

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vellumora-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        previousFolder = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        resetLogForTest();

        resetShellState();
        useTestPlatform();
        prefs = Prefs{};
        prefs.applyDefaults();
        worldSize = 1.96f;
        screen.width = 800;
        screen.height = 600;
        frameClock = FrameClock{};
        keyState = KeyState{};
        mouseState.position[0] = mouseState.position[1] = 0;
        for (int& b : mouseState.buttons)
            b = ButtonIsUp;
        camera.cameraX = camera.cameraY = 0;
        soundSystem.soundsOn = soundSystem.musicOn = 0;
        statusLabel.text[0] = '\0';
        wireContext();

        wireDialogs();
    }

    void TearDown() override {
        dialogManager.reset();
        ASSERT_EQ(chdir(previousFolder.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // ---- One frame of input as the items see it.
    static void pointer(float x, float y) {
        mouseState.position[0] = x;
        mouseState.position[1] = y;
    }
    static void press() { mouseState.onButton(ButtonLeft, ButtonDown); }
    static void release() { mouseState.onButton(ButtonLeft, ButtonUp); }
    static void special(int code) { keyState.specialKey = code; }
    static void character(int ch) { keyState.key = ch; }
    // The manager's interactive pass without its drawing: focus keys, input, action.
    static void interactiveFrame() {
        dialogManager.moveFocus();
        dialogManager.routeInput();
        if (dialogManager.activatedId >= 0) dialogAction();
        endFrame();
    }
    // Input only: the activation stays readable and no action runs.
    static void inputFrame() {
        dialogManager.moveFocus();
        dialogManager.routeInput();
        endFrame();
    }
    static void endFrame() {
        mouseState.endFrame();
        keyState.key = keyState.specialKey = 0;
    }

    static DialogItem* itemById(int id) {
        for (int i = 0; i < dialogManager.itemCount; ++i)
            if (dialogManager.items[i]->id == id) return dialogManager.items[i];
        return nullptr;
    }
    static int slotOf(int id) {
        const DialogItem* item = itemById(id);
        return item ? item->index : -1;
    }
    // Centre of an item's box with the dialog's current offset.
    static void pointAt(const DialogItem* item) {
        pointer(dialogManager.offsetX + item->left + item->width / 2,
                dialogManager.offsetY + item->bottom + item->height / 2);
    }

    static long readFileSize(const char* name) {
        std::error_code error;
        const auto size = std::filesystem::file_size(name, error);
        return error ? -1 : static_cast<long>(size);
    }

    int countLogLines(const std::string& line) const {
        std::ifstream in("app.log");
        std::string s;
        int n = 0;
        while (std::getline(in, s))
            if (s == line) ++n;
        return n;
    }

    std::string folder;
    std::string previousFolder;
};
