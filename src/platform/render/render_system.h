#pragma once
// The world's rendering: the shared resources (materials, meshes, off-screen pictures, the scene's
// fog/ambient/sky settings, quality switches) and, in the frame's Render step, the camera pass:
// enabled cameras in depth order, each culled against its frustum and culling mask, visible
// renderers marked (Renderer::isVisible) and their OnWillRenderObject calls made, then handed to
// the backend. The scene never calls the backend; the backend only reads what it is handed.
#include <memory>

#include "platform/render/component_list.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_texture.h"
#include "platform/scene/world.h"

namespace engine {

class Camera;
class Light;
class Renderer;

struct RenderResources {
    MaterialLibrary materials;
    MeshLibrary meshes;
    RenderTextureStore renderTextures;
    RenderSettings settings;
    QualitySettings quality;
};

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);   // nullptr: NullRenderBackend
    ~RenderSystem() override;

    void Render(World& world) override;
    // Draws one camera now (Camera::Render); also used for cameras that are disabled.
    void RenderCamera(Camera& camera);

    RenderBackend& backend() { return *m_backend; }
    template <class T> T* backendAs() { return dynamic_cast<T*>(m_backend.get()); }
    // The world's resources (the same as Resources() while this world is current).
    RenderResources& resources() { return Resources(); }
    Camera* currentCamera() const { return m_current; }

    // Mirrored views (set while drawing a reflection).
    bool invertCulling = false;
    int64_t framesRendered() const { return m_frames; }

    static RenderSystem* Find();
    // The current world's resources (World::Context), with or without a render system. With no world,
    // a fresh default set per call.
    static RenderResources& Resources();

    // Enabled renderers, cameras and lights (they add themselves when enabled).
    void Track(Renderer* r);
    void Track(Camera* c);
    void Track(Light* l);
    // Enabled cameras on active objects, by depth, then creation order.
    std::vector<Camera*> CamerasInDrawOrder();

private:
    void SweepScene(World& world);
    ComponentList<Renderer> m_renderers;
    ComponentList<Camera> m_cameras;
    ComponentList<Light> m_lights;
    std::vector<Ref<Renderer>> m_visibleLastFrame;
    // Scratch of the camera pass, kept so a frame allocates nothing once warmed up (a camera drawn
    // from inside a draw uses its own).
    struct Candidate {
        Renderer* renderer;
        Handle handle;
        const Mesh* mesh;
        glm::mat4 localToWorld;
    };
    std::vector<Renderer*> m_liveScratch;
    std::vector<Candidate> m_visibleScratch;
    bool m_swept = false;
    std::unique_ptr<RenderBackend> m_backend;
    Camera* m_current = nullptr;
    int64_t m_frames = 0;
    int m_depth = 0;   // nested RenderCamera calls
};

namespace Graphics {
void SetInvertCulling(bool invert);
bool invertCulling();
} // namespace Graphics

} // namespace engine
