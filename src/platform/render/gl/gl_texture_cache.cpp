#include "platform/render/gl/gl_texture_cache.h"

#include "platform/render/gl/gl_api.h"
#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/render/png_image.h"
#include "platform/render/material.h"
#include "platform/scene/assets.h"

namespace engine {
namespace {
// Expects tightly packed rows of four bytes per pixel. The active unit's 2D binding is 0 on
// return, so a caller must rebind what it had there.
unsigned Upload(int width, int height, const unsigned char* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level per pixel, filtered within it: half the fetches of blending two levels, which the
    // software renderer pays per pixel; the pictures are small and flat, so no seam shows.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}
} // namespace

GlTextureCache::~GlTextureCache() {
    // An id of 0 is a remembered failure and owns no texture.
    for (auto& [name, id] : m_textures)
        if (id) glDeleteTextures(1, &id);
    if (m_white) glDeleteTextures(1, &m_white);
}

unsigned GlTextureCache::White() {
    if (!m_white) {
        const unsigned char white[4] = {255, 255, 255, 255};
        m_white = Upload(1, 1, white);
    }
    return m_white;
}

unsigned GlTextureCache::Get(std::string_view name) {
    if (name.empty()) return 0;
    if (auto it = m_textures.find(std::string(name)); it != m_textures.end()) return it->second;
    unsigned id = 0;
    if (!IsSafeRenderAssetName(name)) {
        Log::Warning(fmt::format("Texture '{}': not a plain asset name; drawn untextured", name));
    } else {
        for (const char* folder : {"textures/", "sprites/"}) {
            const std::string relative = std::string(folder) + std::string(name) + ".png";
            PngImage picture;
            std::string error;
            if (!LoadPngFile(Assets::PathOf(relative), picture, /*flipRows=*/true, &error)) {
                // One line for a picture that is there but refused (over the pixel budget, broken).
                if (error != "missing") Log::Warning(fmt::format("Texture '{}': {} refused: {}", name, relative, error));
                continue;
            }
            id = Upload(picture.width, picture.height, picture.rgba.data());
            break;
        }
        if (!id) Log::Warning(fmt::format("Texture '{}': no readable textures/{}.png or sprites/{}.png; drawn untextured", name, name, name));
    }
    m_textures.emplace(std::string(name), id);
    return id;
}

} // namespace engine
