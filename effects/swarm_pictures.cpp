// Taking finished pictures from the loader and uploading them slice by slice.
#include "effects/swarm_pictures.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/folder_scan.h"
#include "text/app_log.h"

namespace {

// Texture sides of any size arrived with OpenGL 2.0 (and an extension before it).
bool glTakesAnySize() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version && version[0] >= '2' && version[0] <= '9') return true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_texture_non_power_of_two");
}

} // namespace

void SwarmPictures::start(const std::string& folder, unsigned seed) {
    if (folder.empty() || loaderStarted) return;
    const std::string unusable = unusablePicturePath(folder);
    if (!unusable.empty()) {
        logLine(unusable.c_str());
        return;
    }
    powerOfTwo = !glTakesAnySize();
    PictureLimits limits;
    limits.powerOfTwo = powerOfTwo;
    loader.start(folder, limits, seed, MaxPictures);
    loaderStarted = true;
    logLine(("Pictures from " + logSafe(folder)).c_str());
}

void SwarmPictures::stop() {
    loader.stop();
}

void SwarmPictures::beginUpload(int slot) {
    targetSlot = slot;
    pendingRow = 0;
    incoming.bind();
    Texture::setFilters(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pending.width, pending.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
}

void SwarmPictures::frame(float seconds, int faintestImage, bool changesAllowed) {
    if (!loaderStarted) return;
    std::string line;
    for (int i = 0; i < LogLinesPerFrame && loader.takeLogLine(line); ++i)
        logLine(line.c_str());

    if (targetSlot < 0) {
        // Every image its own picture first, as fast as they come; then one change at a time.
        int slot = -1;
        if (filled < MaxPictures)
            slot = filled;
        else if (changesAllowed && seconds - lastChange >= ChangeSeconds && faintestImage >= 0)
            slot = faintestImage % MaxPictures;
        if (slot < 0 || !loader.take(pending)) return;
        beginUpload(slot);
    }

    const int rows = std::min(UploadRowsPerFrame, pending.height - pendingRow);
    incoming.bind();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, pendingRow, pending.width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    pending.rgba.data() + static_cast<size_t>(pendingRow) * pending.width * 4);
    pendingRow += rows;
    if (pendingRow < pending.height) return;

    // Whole: the slot takes the new texture and the old one is filled next time.
    std::swap(slots[targetSlot].name, incoming.name);
    if (targetSlot == filled) ++filled;
    targetSlot = -1;
    lastChange = seconds;
    pending = DecodedPicture();
    if (!firstShown) {
        firstShown = true;
        logLine("Pictures: the first one shows");
    }
    if (filled == MaxPictures && targetSlot < 0 && !allShownLogged) {
        allShownLogged = true;
        logLine("Pictures: every image has its own");
    }
}

void SwarmPictures::bindFor(int image) {
    if (filled > 0) slots[(image < 0 ? 0 : image) % filled].bind();
}
