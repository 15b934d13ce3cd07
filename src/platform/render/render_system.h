#pragma once
// The world's rendering: the shared resources (materials, meshes, off-screen pictures, the scene's
// fog/ambient/sky settings, quality switches) and, in the frame's Render step, the camera pass:
// enabled cameras in depth order, each culled against its frustum and culling mask (through a grid
// of the renderers' boxes: a settled city costs a test per cell in view, not per renderer), visible
// renderers marked (Renderer::isVisible) and their OnWillRenderObject calls made, then handed to
// the backend. The scene never calls the backend; the backend only reads what it is handed.
// A world that draws nothing (a headless run) sets the pass to VisibilityOnly: no culling of every
// renderer, no render hooks (so no mirror camera), no backend calls; Renderer::isVisible still answers
// "inside the view and culling mask of a camera drawn in the last frame" for the renderers that ask.
#include <memory>

#include "platform/render/component_list.h"
#include "platform/render/cull_grid.h"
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
class Transform;
class GameObject;

struct RenderResources {
    MaterialLibrary materials;
    MeshLibrary meshes;
    RenderTextureStore renderTextures;
    RenderSettings settings;
    QualitySettings quality;
};

// What the frame's Render step does.
enum class CameraPass : uint8_t {
    Full,             // cull, run the render hooks, hand every camera to the backend
    VisibilityOnly,   // only keep Renderer::isVisible true for the renderers that read it
};

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);   // nullptr: NullRenderBackend
    ~RenderSystem() override;

    void Render(World& world) override;
    // Draws one camera now (Camera::Render); also used for cameras that are disabled.
    void RenderCamera(Camera& camera);

    RenderBackend& backend() { return *m_backend; }
    // Another device from the next frame on (nullptr: NullRenderBackend).
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    template <class T> T* backendAs() { return dynamic_cast<T*>(m_backend.get()); }
    // The world's resources (the same as Resources() while this world is current).
    RenderResources& resources() { return Resources(); }
    Camera* currentCamera() const { return m_current; }

    void SetCameraPass(CameraPass pass);
    CameraPass cameraPass() const { return m_pass; }

    // Mirrored views (set while drawing a reflection).
    bool invertCulling = false;
    int64_t framesRendered() const { return m_frames; }
    // Whether `r` was drawn in the frame being rendered or the last one rendered.
    // In a VisibilityOnly pass: whether it lies in the view of a camera of the last frame (a renderer
    // asking for the first time is tested against those views at once; from then on at every pass).
    bool WasDrawn(const Renderer& r);

    static RenderSystem* Find();
    // The current world's resources (World::Context), with or without a render system. With no world,
    // a fresh default set per call.
    static RenderResources& Resources();

    // Enabled renderers, cameras and lights (they add themselves when enabled).
    void Track(Renderer* r);
    // A renderer stopped being active and enabled: it leaves the camera pass at the next one.
    void Untrack(Renderer* r);
    // The drawn mesh of `r` (or of the renderers on `object`) may have been replaced: its culling
    // record is worked out again before the next cull.
    void MeshChanged(Renderer* r);
    void MeshChanged(GameObject& object);
    void Track(Camera* c);
    void Track(Light* l);
    // Enabled cameras on active objects, by depth, then creation order.
    std::vector<Camera*> CamerasInDrawOrder();

private:
    void SweepScene(World& world);
    // Brings the culling records up to date: drops the renderers disabled since the last pass and
    // marks those whose object moved (or changed layer) for a new box.
    void SyncRecords(World& world);
    // The culling facts of one tracked renderer, kept between frames so that culling a settled city
    // is a scan over one compact array. A record is worked out again only when its object's pose or
    // layer changed (the transform's render move list), its mesh was replaced (MeshChanged) or the
    // mesh's contents changed (its version), and is dropped at the next pass after the renderer was
    // disabled. Records keep the order renderers were tracked in, as the draw lists do.
    struct CullRecord {
        Bounds bounds;                  // world box of the drawn mesh
        int layer = 0;
        bool dirty = true;              // bounds, layer and mesh must be worked out again
        bool live = true;               // false: disabled, dropped at the next pass
        bool hasHooks = true;           // render hooks found at hooksCheckedAt
        bool visibilityRead = false;    // in m_visibilityReaders (its isVisible was asked)
        bool queued = false;            // in m_refreshQueue (the full pass)
        int64_t readAtPass = -1;        // the VisibilityOnly pass that last tested it
        // Watched on the transform's render move list (the full pass); without it (VisibilityOnly)
        // a stale box is told by the transform's version.
        bool watching = false;
        uint32_t transformVersion = 0;
        const Mesh* mesh = nullptr;     // nullptr: draws nothing
        uint64_t meshVersion = 0;
        // The world's enabled-components version when the object was found to have no render
        // hooks: while it stands, no component anywhere was enabled, so there are still none.
        uint64_t hooksCheckedAt = UINT64_MAX;
        int64_t visibleStamp = -1;      // the frame it was last drawn in (Renderer::isVisible)
        Renderer* renderer = nullptr;   // only read while live
        Transform* transform = nullptr;
        Handle handle;
    };
    void Refresh(size_t slot);
    // Outside the full pass: worked out again when it is marked, or its pose or mesh moved on.
    void RefreshIfStale(size_t slot);
    // The record's box must be worked out again; the full pass does it (and moves it in the grid)
    // before its next cull.
    void MarkDirty(size_t slot);
    // The full pass: the queued records (and those whose mesh was edited) worked out again and put
    // in the grid.
    void RefreshQueued();
    void MarkVisible(Renderer* r);
    // The VisibilityOnly pass: the views of the cameras drawn this frame, and the renderers that have
    // asked for their visibility, tested against them.
    void RecordViews(World& world);
    bool InRecordedView(size_t slot);
    struct CullView {
        FrustumPlanes frustum;
        int cullingMask;
    };
    std::vector<CullView> m_views;
    std::vector<Handle> m_visibilityReaders;
    std::vector<CullRecord> m_records;
    std::vector<glm::mat4> m_matrices;   // per record: the world matrix its bounds were made with
    size_t m_droppedRecords = 0;
    // The full pass: the records' boxes by place, the records to be worked out again, and the count
    // of mesh edits seen (an edit anywhere makes it look for edited meshes among the records).
    CullGrid m_grid;
    std::vector<uint32_t> m_refreshQueue;
    uint64_t m_seenMeshEdits = 0;
    std::vector<GameObject*> m_movedScratch;
    ComponentList<Camera> m_cameras;
    ComponentList<Light> m_lights;
    // Scratch of the camera pass, kept so a frame allocates nothing once warmed up (a camera drawn
    // from inside a draw uses its own).
    struct Candidate {
        Renderer* renderer;
        Handle handle;
        const Mesh* mesh;
        uint32_t slot;   // its culling record (valid until a render hook has run)
    };
    std::vector<Candidate> m_visibleScratch;
    bool m_swept = false;
    std::unique_ptr<RenderBackend> m_backend;
    CameraPass m_pass = CameraPass::Full;
    Camera* m_current = nullptr;
    int64_t m_frames = 0;
    int m_depth = 0;   // nested RenderCamera calls
};

namespace Graphics {
void SetInvertCulling(bool invert);
bool invertCulling();
} // namespace Graphics

} // namespace engine
