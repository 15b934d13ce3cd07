/*
 * Keeps the off-screen pictures of the current world and lends out temporary ones by size and
 * depth. The static RenderTexture calls forward to the world's store, which owns the pictures;
 * callers get plain pointers. Here Create only sets a flag, while Release clears it and tells the
 * backend.
 */
#include "platform/render/render_texture.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/render/render_system.h"

namespace engine {
namespace {
constexpr int kMaxSize = 16384;

// Limits bad values instead of failing: 0 x 20000 becomes 1 x 16384. Depth is rounded down to the
// nearest allowed value, so 20 bits become 16 and 40 become 32.
RenderTextureDesc Checked(RenderTextureDesc d) {
    if (d.width < 1 || d.height < 1 || d.width > kMaxSize || d.height > kMaxSize) {
        Log::Warning(fmt::format("RenderTexture '{}': size {} x {} outside 1..{}; limited", d.name, d.width, d.height, kMaxSize));
        d.width = std::clamp(d.width, 1, kMaxSize);
        d.height = std::clamp(d.height, 1, kMaxSize);
    }
    if (d.depthBits != 0 && d.depthBits != 16 && d.depthBits != 24 && d.depthBits != 32) {
        const int fixed = d.depthBits < 16 ? 0 : d.depthBits < 24 ? 16 : d.depthBits < 32 ? 24 : 32;
        Log::Warning(fmt::format("RenderTexture '{}': depth {} bits is not 0/16/24/32; using {}", d.name, d.depthBits, fixed));
        d.depthBits = fixed;
    }
    return d;
}

// Looked up on each call, so a picture has to be destroyed while its own world is current; another
// world's store does not find it and ignores the call.
RenderTextureStore& Store() { return RenderSystem::Resources().renderTextures; }
} // namespace

RenderTexture::RenderTexture(const RenderTextureDesc& desc) : m_desc(Checked(desc)) {}

bool RenderTexture::Create() {
    m_created = true;
    return true;
}

// A second call does nothing, so the backend hears of each Create at most once.
void RenderTexture::Release() {
    if (!m_created) return;
    m_created = false;
    if (RenderSystem* s = RenderSystem::Find()) s->backend().ReleaseTexture(*this);
}

RenderTexture* RenderTexture::New(const RenderTextureDesc& desc) { return Store().New(desc); }
void RenderTexture::Destroy(RenderTexture* texture) { Store().Destroy(texture); }
RenderTexture* RenderTexture::GetTemporary(int w, int h, int depthBits) { return Store().GetTemporary(w, h, depthBits); }
void RenderTexture::ReleaseTemporary(RenderTexture* texture) { Store().ReleaseTemporary(texture); }

RenderTextureStore::~RenderTextureStore() = default;

RenderTexture* RenderTextureStore::New(const RenderTextureDesc& desc) {
    m_textures.push_back(std::make_unique<RenderTexture>(desc));
    return m_textures.back().get();
}

void RenderTextureStore::Destroy(RenderTexture* texture) {
    if (!texture) return;
    auto it = std::find_if(m_textures.begin(), m_textures.end(), [&](const auto& t) { return t.get() == texture; });
    if (it == m_textures.end()) return;
    if (texture->m_temporary) {
        Log::Warning(fmt::format("RenderTexture '{}' is temporary: give it back with ReleaseTemporary", texture->name()));
        return;
    }
    // Must come before the erase, because the backend is handed a reference to the picture.
    texture->Release();
    m_textures.erase(it);
}

RenderTexture* RenderTextureStore::GetTemporary(int width, int height, int depthBits) {
    RenderTextureDesc desc{.width = width, .height = height, .depthBits = depthBits, .name = "TempBuffer", .dontSave = true};
    // Checked before the search, so that a request 20000 wide matches a pooled picture of 16384.
    // Compared unchecked, it would match none and add a new one each time.
    desc = Checked(desc);
    for (auto& t : m_textures) {
        if (t->m_temporary && !t->m_inUse && t->width() == desc.width && t->height() == desc.height && t->depth() == desc.depthBits) {
            t->m_inUse = true;
            return t.get();
        }
    }
    RenderTexture* t = New(desc);
    t->m_temporary = true;
    t->m_inUse = true;
    t->Create();
    return t;
}

// Only marks the picture as free. It keeps its device memory for the next GetTemporary of the same
// size and depth, until ReleaseUnusedTemporaries removes it.
void RenderTextureStore::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    for (auto& t : m_textures) {
        if (t.get() != texture) continue;
        if (!t->m_temporary) {
            Log::Warning(fmt::format("RenderTexture '{}' is not temporary: destroy it with Destroy", t->name()));
            return;
        }
        t->m_inUse = false;
        return;
    }
}

void RenderTextureStore::ReleaseUnusedTemporaries() {
    std::erase_if(m_textures, [](const auto& t) {
        if (!t->m_temporary || t->m_inUse) return false;
        t->Release();
        return true;
    });
}

size_t RenderTextureStore::temporariesInUse() const {
    return static_cast<size_t>(std::count_if(m_textures.begin(), m_textures.end(), [](const auto& t) { return t->m_temporary && t->m_inUse; }));
}

} // namespace engine
