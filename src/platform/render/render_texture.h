#pragma once
// Off-screen pictures a camera draws into and a raw image or material shows. Each is an engine Object,
// so holders keep a Ref<RenderTexture> that reads empty once the picture is destroyed. Pictures belong
// to the world's render store (run-wide without a render system); temporary ones come from a pool and
// go back to it.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/object.h"

namespace engine {

struct RenderTextureDesc {
    int width = 256;
    int height = 256;
    int depthBits = 24;     // 0, 16, 24 or 32
    std::string name{};
    bool powerOfTwo = false;
    bool dontSave = false;  // never written with a scene
};

class RenderTexture final : public Object {
public:
    // A new picture (sizes limited to 1..16384, depth to 0/16/24/32; fixed values are logged).
    static RenderTexture* New(const RenderTextureDesc& desc);
    // Releases and removes a picture made by New (temporaries go back with ReleaseTemporary).
    static void Destroy(RenderTexture* texture);
    // A free pooled picture of that size and depth, or a new one.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0);
    static void ReleaseTemporary(RenderTexture* texture);

    int width() const { return m_desc.width; }
    int height() const { return m_desc.height; }
    int depth() const { return m_desc.depthBits; }
    const std::string& name() const { return m_desc.name; }
    void SetName(std::string name) { m_desc.name = std::move(name); }
    bool isPowerOfTwo() const { return m_desc.powerOfTwo; }
    bool dontSave() const { return m_desc.dontSave; }
    bool isTemporary() const { return m_temporary; }

    // Device memory: made on Create (or on first use by a camera), freed by Release. Headless: a flag.
    bool Create();
    void Release();
    bool IsCreated() const { return m_created; }

    explicit RenderTexture(const RenderTextureDesc& desc);

private:
    friend class RenderTextureStore;
    RenderTextureDesc m_desc;
    bool m_created = false;
    bool m_temporary = false;
    bool m_inUse = false;   // temporaries: handed out
};

class RenderTextureStore {
public:
    ~RenderTextureStore();
    RenderTexture* New(const RenderTextureDesc& desc);
    void Destroy(RenderTexture* texture);
    RenderTexture* GetTemporary(int width, int height, int depthBits);
    void ReleaseTemporary(RenderTexture* texture);
    // Frees pooled temporaries nobody holds.
    void ReleaseUnusedTemporaries();
    size_t count() const { return m_textures.size(); }
    size_t temporariesInUse() const;

private:
    std::vector<std::unique_ptr<RenderTexture>> m_textures;
};

} // namespace engine
