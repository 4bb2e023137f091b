// The platform seam's one rule: a table is whole or refused.
#include "core/platform.h"

bool platformComplete(const Platform& p) {
    return p.elapsedMillis && p.setCursor && p.warpPointer && p.modifiers && p.redBits &&
           p.fullScreen && p.reshapeWindow && p.swapBuffers && p.destroyWindow && p.exitProcess &&
           p.keepsPicture;
}
