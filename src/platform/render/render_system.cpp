#include "platform/render/render_system.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/ui/screen.h"

namespace engine {
namespace {
constexpr int kMaxNestedCameras = 8;

struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Intersects(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            const glm::vec3 n(p);
            const glm::vec3 corner = b.center + glm::vec3(n.x >= 0 ? b.extents.x : -b.extents.x, n.y >= 0 ? b.extents.y : -b.extents.y,
                                                          n.z >= 0 ? b.extents.z : -b.extents.z);
            if (glm::dot(n, corner) + p.w < 0.0f) return false;
        }
        return true;
    }
};

bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) & (1u << layer)) != 0; }
} // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {}

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Find() {
    World* w = World::Current();
    return w ? w->GetSystem<RenderSystem>() : nullptr;
}

RenderResources& RenderSystem::Resources() {
    if (RenderSystem* s = Find()) return s->m_resources;
    static RenderResources runWide;
    return runWide;
}

void RenderSystem::Render(World& world) {
    ++m_frames;
    std::vector<Renderer*> renderers;
    for (GameObject* o : world.allObjects()) o->GetComponents(renderers);
    for (Renderer* r : renderers) r->m_visible = false;

    m_backend->BeginFrame(world);
    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    std::vector<Ref<Camera>> order(cameras.begin(), cameras.end());
    for (const Ref<Camera>& ref : order)
        if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) RenderCamera(*c);
    m_backend->EndFrame(world);
}

void RenderSystem::RenderCamera(Camera& camera) {
    if (m_depth >= kMaxNestedCameras) {
        Log::Warning("RenderSystem: cameras drawn from inside camera draws nest too deep; skipped");
        return;
    }
    World* world = World::Current();
    if (!world || !camera.gameObject()) return;
    ++m_depth;
    Camera* previous = m_current;
    m_current = &camera;

    CameraView v;
    v.camera = &camera;
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.projectionMatrix();
    v.target = camera.targetTexture.get();
    if (v.target && !v.target->IsCreated()) v.target->Create();
    const float w = static_cast<float>(v.target ? v.target->width() : Screen::width());
    const float h = static_cast<float>(v.target ? v.target->height() : Screen::height());
    v.viewport = Rect{camera.rect.x * w, camera.rect.y * h, camera.rect.width * w, camera.rect.height * h};
    v.clearFlags = camera.clearFlags;
    v.background = camera.backgroundColor;
    const Skybox* sky = camera.gameObject()->GetComponent<Skybox>();
    v.skybox = sky && sky->isActiveAndEnabled() && sky->material ? sky->material.get() : m_resources.settings.skybox.get();
    v.invertCulling = invertCulling;
    v.pixelLightCount = m_resources.quality.pixelLightCount;
    v.settings = &m_resources.settings;
    for (const Light* l : world->FindObjectsOfType<Light>())
        if (l->isActiveAndEnabled()) v.lights.push_back(l);

    // Gather first: the callbacks below may create objects (a mirror makes its camera).
    const Frustum frustum(v.projection * v.view);
    std::vector<Ref<Renderer>> visible;
    for (GameObject* o : world->allObjects()) {
        if (!o->activeInHierarchy() || !InMask(camera.cullingMask, o->layer())) continue;
        std::vector<Renderer*> list;
        o->GetComponents(list);
        for (Renderer* r : list)
            if (r->isActiveAndEnabled() && r->drawnMesh() && frustum.Intersects(r->bounds())) visible.emplace_back(r);
    }
    for (const Ref<Renderer>& ref : visible) {
        Renderer* r = ref.get();
        if (!r) continue;
        GameObject* o = r->gameObject();
        std::vector<Ref<Component>> hooks;
        for (const auto& c : o->components())
            if (dynamic_cast<RenderObjectCallbacks*>(c.get()) && c->isActiveAndEnabled()) hooks.emplace_back(c.get());
        for (const Ref<Component>& hook : hooks)
            if (Component* c = hook.get(); c && c->isActiveAndEnabled()) dynamic_cast<RenderObjectCallbacks*>(c)->OnWillRenderObject(camera);
        r = ref.get();
        if (!r || !r->isActiveAndEnabled() || !r->drawnMesh()) continue;
        r->m_visible = true;
        v.items.push_back(DrawItem{r, r->drawnMesh(), o->transform().localToWorldMatrix()});
    }
    m_backend->DrawCamera(v);

    m_current = previous;
    --m_depth;
}

void NullRenderBackend::DrawCamera(const CameraView& view) {
    ++cameraDraws;
    drawCalls += static_cast<int>(view.items.size());
    CameraRecord r;
    r.camera = view.camera && view.camera->gameObject() ? view.camera->gameObject()->name() : "";
    if (view.target) {
        r.target = view.target->name();
        r.targetWidth = view.target->width();
        r.targetHeight = view.target->height();
    }
    r.drawn = static_cast<int>(view.items.size());
    r.invertCulling = view.invertCulling;
    lastFrame.push_back(std::move(r));
}

RenderSettings& RenderSettings::Current() { return RenderSystem::Resources().settings; }
QualitySettings& QualitySettings::Current() { return RenderSystem::Resources().quality; }

void Graphics::SetInvertCulling(bool invert) {
    if (RenderSystem* s = RenderSystem::Find()) s->invertCulling = invert;
}
bool Graphics::invertCulling() {
    RenderSystem* s = RenderSystem::Find();
    return s && s->invertCulling;
}

} // namespace engine
