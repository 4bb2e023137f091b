// The software-renderer table against renderer strings that drivers report: software
// rasterizers in their several spellings, and GPUs whose names carry look-alike words.
#include <gtest/gtest.h>

#include "core/renderer_kind.h"

namespace {
// Pairs renderer strings with the kind expected for each, and one loop passes every pair through
// rendererKind. The null pointer and the printed names of the two kinds are checked apart from the
// table.
struct RendererCase {
    const char* renderer;
    RendererKind kind;
};

// A wrapper's name does not settle the kind: D3D12 over the Basic Render Driver is software, D3D12
// over a GeForce is hardware. Nor does LLVM alone, which appears in llvmpipe rows and in the
// Radeon and SVGA3D rows. Upper-case LLVMPIPE must match like the lower-case spelling.
const RendererCase cases[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", RendererKind::Software},
    {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", RendererKind::Software},
    {"LLVMPIPE (LLVM 11.0.1, 128 bits)", RendererKind::Software},
    {"softpipe", RendererKind::Software},
    {"Gallium 0.4 on softpipe", RendererKind::Software},
    {"Software Rasterizer", RendererKind::Software},
    {"Mesa DRI swrast", RendererKind::Software},
    {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", RendererKind::Software},
    {"zink Vulkan 1.3(Lavapipe (LLVM 15.0.6, 256 bits))", RendererKind::Software},
    {"Google SwiftShader", RendererKind::Software},
    {"Mesa OffScreen", RendererKind::Software},
    {"Mesa X11", RendererKind::Software},
    {"GDI Generic", RendererKind::Software},
    {"D3D12 (Microsoft Basic Render Driver)", RendererKind::Software},
    {"Apple Software Renderer", RendererKind::Software},
    // GPUs: Mesa names its shader compiler, and a virtual GPU's host may too.
    {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
     RendererKind::Hardware},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RendererKind::Hardware},
    {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", RendererKind::Hardware},
    {"SVGA3D; build: RELEASE;  LLVM;", RendererKind::Hardware},
    {"virgl (ANGLE (NVIDIA, Vulkan 1.3))", RendererKind::Hardware},
    {"D3D12 (NVIDIA GeForce RTX 3060)", RendererKind::Hardware},
    {"Apple M1", RendererKind::Hardware},
    {"", RendererKind::Hardware},
};
} // namespace

TEST(RendererKind, TableOfReportedRenderers) {
    for (const RendererCase& c : cases) {
        // Adds the renderer string to a failure's message, since the expectation below shares one
        // source line across all rows.
        SCOPED_TRACE(c.renderer);
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
        EXPECT_EQ(rendererKind(c.renderer), c.kind);
    }
}

TEST(RendererKind, NoRendererStringCountsAsHardware) {
    EXPECT_EQ(rendererKind(nullptr), RendererKind::Hardware);
    // STREQ compares the characters; EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(rendererKindName(RendererKind::Software), "software");
    EXPECT_STREQ(rendererKindName(RendererKind::Hardware), "hardware");
}
