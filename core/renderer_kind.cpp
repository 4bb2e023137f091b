// The table of software renderers and its case-blind match.
#include "core/renderer_kind.h"

#include <cctype>
#include <cstddef>

namespace {
// A part of GL_RENDERER that only software rasterizers report. Mesa's renderers on a GPU name
// the GPU and often "LLVM" (the shader compiler), so "llvm" alone must not count.
const char* const softwareRenderers[] = {
    "llvmpipe",            // Mesa's LLVM rasterizer, also under zink as "zink (llvmpipe ...)"
    "softpipe",            // Mesa's reference rasterizer
    "swrast",              // Mesa's classic software driver
    "software rasterizer", // the same, as older Mesa names it
    "lavapipe",            // Mesa's Vulkan rasterizer, under zink
    "swiftshader",         // a Vulkan and GLES rasterizer
    "mesa offscreen",      // Mesa's off-screen library
    "mesa x11",            // Mesa's Xlib driver
    "gdi generic",         // the operating system's own OpenGL 1.1 in a virtual machine
    "basic render driver", // a display adapter without a GPU, seen through D3D12
    "apple software renderer",
};

bool containsIgnoringCase(const char* text, const char* part) {
    if (!text) return false;
    for (const char* start = text; *start; ++start) {
        std::size_t i = 0;
        while (part[i] && start[i] &&
               std::tolower(static_cast<unsigned char>(start[i])) ==
                   std::tolower(static_cast<unsigned char>(part[i])))
            ++i;
        if (!part[i]) return true;
    }
    return false;
}
} // namespace

RendererKind rendererKind(const char* renderer) {
    for (const char* name : softwareRenderers)
        if (containsIgnoringCase(renderer, name)) return RendererKind::Software;
    return RendererKind::Hardware;
}

const char* rendererKindName(RendererKind kind) {
    return kind == RendererKind::Software ? "software" : "hardware";
}
