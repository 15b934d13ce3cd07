#pragma once
// Pictures from the assets as GL textures, by name: assets/textures/<name>.png, else
// assets/sprites/<name>.png. Each name is looked up once; a missing or broken file logs one line and
// reads as 0 (callers draw untextured). Rows are stored bottom-up, so texture coordinate (0, 0) is
// the picture's lower-left corner, as in the engine's meshes and interface vertices.
// Needs the GL context current for every call, including destruction.
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    unsigned Get(std::string_view name);
    // A 1 x 1 white texture (untextured draws sample it).
    unsigned White();

private:
    std::unordered_map<std::string, unsigned> m_textures;
    unsigned m_white = 0;
};

} // namespace engine
