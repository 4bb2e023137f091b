// What a GL state the renderer has not met before costs in resident memory. llvmpipe compiles
// a fragment-shader variant for every blend-factor pair (and every other state it folds into
// its shaders) the first time it draws with it, and keeps it. The swarm draws with the
// program's own factor tables, so a long run that wanders through them grows by this much per
// pair it reaches for the first time, and by nothing the second time round.
// Run: build/bench/shader_variant_memory
#include <GL/gl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/blend_modes.h"
#include "effects/tess_quad.h"
#include "support/gl_context.h"

namespace {
long residentAnonymousKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "RssAnon:" && status >> value) return value;
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

// Anonymous executable mappings: where the compiled variants' code lives.
int codeMappings() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int n = 0;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        if (perms == "r-xp" && path.empty()) ++n;
    }
    return n;
}

// A textured, blended window-full, drawn with the swarm's own quad.
void drawEveryPair() {
    const TessQuad quad;
    const float c0[3] = {-1, -1, 0}, c1[3] = {1, -1, 0}, c2[3] = {1, 1, 0}, c3[3] = {-1, 1, 0};
    for (int s = 0; s < SourceFactorCount; ++s) {
        for (int d = 0; d < DestinationFactorCount; ++d) {
            setBlend(s, d);
            quad.drawQuad(c0, c1, c2, c3);
            glFinish();
        }
    }
}

void report(const char* what, long kb, int mappings) {
    std::printf("%-28s %+7ld kB resident, %+4d code mappings\n", what, kb, mappings);
}
} // namespace

int main() {
    OffscreenGl::open(1280, 720);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char texel[4] = {200, 150, 100, 180};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);

    const long r0 = residentAnonymousKb();
    const int m0 = codeMappings();
    drawEveryPair();
    const long r1 = residentAnonymousKb();
    const int m1 = codeMappings();
    drawEveryPair();
    const long r2 = residentAnonymousKb();
    const int m2 = codeMappings();

    const int pairs = SourceFactorCount * DestinationFactorCount;
    std::printf("%d blend-factor pairs, each drawn once and then again:\n", pairs);
    report("first time round", r1 - r0, m1 - m0);
    report("second time round", r2 - r1, m2 - m1);
    if (m1 > m0)
        std::printf("%.1f kB per compiled variant\n", static_cast<double>(r1 - r0) / (m1 - m0));
    return 0;
}
