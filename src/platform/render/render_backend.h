#pragma once
// The drawing device behind the render system. Each frame the system culls the scene per camera and
// hands the backend one CameraView per camera, then EndFrame (where the desktop backend also draws
// the interface). GPU types stay behind this interface; headless runs use the null backend, which
// draws nothing and counts.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/color.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_settings.h"
#include "platform/ui/rect.h"

namespace engine {

class World;
class Camera;
class Renderer;
class Light;
class RenderTexture;
enum class CameraClearFlags;

struct DrawItem {
    const Renderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    glm::mat4 localToWorld{1.0f};
};

struct CameraView {
    const Camera* camera = nullptr;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    RenderTexture* target = nullptr;   // nullptr: the screen
    Rect viewport;                     // pixels of the target
    CameraClearFlags clearFlags{};
    Color background{0.0f};
    const Material* skybox = nullptr;  // the camera's Skybox or the scene's
    bool invertCulling = false;        // mirrored views draw back faces as front faces
    int pixelLightCount = 4;
    const RenderSettings* settings = nullptr;
    std::vector<const Light*> lights;
    std::vector<DrawItem> items;       // visible renderers, in scene order
    size_t boxesTested = 0;            // boxes the culling tested for this view (the grid's cells and records)
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame(World&) {}
    virtual void DrawCamera(const CameraView& view) = 0;
    virtual void EndFrame(World&) {}
    // A picture's device memory is no longer needed.
    virtual void ReleaseTexture(RenderTexture&) {}
};

// Draws nothing; keeps counts and the views of the last frame.
class NullRenderBackend : public RenderBackend {
public:
    struct CameraRecord {
        std::string camera;        // the camera's object name
        std::string target;        // the picture's name, "" for the screen
        int targetWidth = 0, targetHeight = 0;
        int drawn = 0;             // renderers drawn
        size_t boxesTested = 0;    // CameraView::boxesTested
        bool invertCulling = false;
    };
    void BeginFrame(World&) override { lastFrame.clear(); }
    void DrawCamera(const CameraView& view) override;
    void EndFrame(World&) override { ++frames; }

    int frames = 0;
    int cameraDraws = 0;
    int drawCalls = 0;
    std::vector<CameraRecord> lastFrame;   // views drawn since the last BeginFrame
};

} // namespace engine
