// Texture object: bind with the last-bound shortcut, filters, copy and release.
#include "textures/texture.h"

uint32_t lastBoundTextureName = 0;

Texture::~Texture() {
    // Copies share a name, so a name may be deleted twice at exit; GL ignores the second.
    if (name == 0) return;
    glDeleteTextures(1, &name);
    // GL may hand the freed name out again; the shortcut must not take it for bound.
    if (name == lastBoundTextureName) lastBoundTextureName = 0;
}

void Texture::bind() {
    if (name == 0) glGenTextures(1, &name);
    if (name == lastBoundTextureName) return;
    lastBoundTextureName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    if (wrapMode != 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    }
    if (envMode != 0) glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<float>(envMode));
}

void Texture::bind1D() {
    if (name == 0) glGenTextures(1, &name);
    if (name == lastBoundTextureName) return;
    lastBoundTextureName = name;
    glBindTexture(GL_TEXTURE_1D, name);
    if (wrapMode != 0) {
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, wrapMode);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, wrapMode);
    }
    if (envMode != 0) glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<float>(envMode));
}

void Texture::setFilters(int mipmapped) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR);
}

void Texture::setFilters1D(int mipmapped) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR);
}

void Texture::copyFrom(const Texture& other) {
    name = other.name;
    wrapMode = other.wrapMode;
    envMode = other.envMode;
}
