#pragma once
// The desktop's drawing device: OpenGL 3.3 core (through libepoxy) behind the RenderBackend
// interface. It draws what the render system hands it and knows nothing of the game:
//   - meshes uploaded once per mesh version and drawn instanced, one draw per (mesh, material
//     look) batch, opaque first, then transparent;
//   - materials: "_Color" (or "_MainColor"), "_MainTex" with its offset and scale, "_EmissionColor"
//     x "_EmissionStrength", "_LightMapPower" (the glow of
//     baked interior light added to what a surface receives: 0 or missing, none), and
//     "_ReflectionTex" (a planar mirror's picture, sampled in screen space); a renderer's property
//     block overrides any of them;
//   - the scene's directional and point lights (up to the quality setting's pixel light count; the
//     first directional light always), ambient light and fog, worked out per vertex: the meshes are
//     low-poly and flat-shaded, and the software renderer pays for every instruction per pixel;
//   - one GL program per drawing kind (lit or unlit, textured or not, mirrored, soft disc), so a
//     pixel runs only what its kind needs;
//   - particles as soft camera-facing discs, trails as ribbons, a soft blob shadow under each
//     shadow-casting renderer that stands on its own (not under flat or very large ones);
//   - off-screen pictures (a camera's targetTexture) as framebuffers a raw image or material can show;
//   - a render scale: the screen's cameras drawn smaller and stretched, the interface drawn sharp over them.
// GL objects are created once and reused; per-frame work fills buffers that keep their capacity.
// Every call needs the GL context that was current when the backend was made.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/render_backend.h"

namespace engine {

class GlTextureCache;

struct GlFrameStats {
    int cameras = 0;
    int drawCalls = 0;    // GL draw calls of the 3D pass
    int instances = 0;    // renderers drawn
    int particles = 0;
};

class GlRenderBackend : public RenderBackend {
public:
    GlRenderBackend();
    ~GlRenderBackend() override;

    void BeginFrame(World& world) override;
    void DrawCamera(const CameraView& view) override;
    void EndFrame(World& world) override;
    void ReleaseTexture(RenderTexture& texture) override;

    // The size of the window's drawing surface in pixels (the screen's framebuffer).
    void SetSurfaceSize(int width, int height);
    // The share of the surface's width and height the cameras drawing to the screen draw at (0.5 to
    // 1, from the next frame on). Below 1 they draw into a smaller target that is stretched over the
    // surface before the overlay, which is drawn at the surface's own resolution.
    void SetRenderScale(float scale);
    float renderScale() const;
    // Drawn at the end of each frame over the 3D pass, on the screen (the interface).
    std::function<void(World&)> drawOverlay;

    // The colour texture of an off-screen picture, made on first call; 0 for nullptr.
    unsigned TextureOf(RenderTexture* texture);
    GlTextureCache& textures();
    const GlFrameStats& lastFrame() const { return m_last; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    GlFrameStats m_current, m_last;
};

// The screen's framebuffer as drawn so far this frame: RGBA8, rows top-down, alpha 255.
std::vector<unsigned char> ReadFramebufferRgba(int width, int height);
// ReadFramebufferRgba written as a PNG. False (logged) on failure.
bool WriteFramebufferPng(const std::string& path, int width, int height);

} // namespace engine
