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

RenderResources& RenderSystem::Resources() { return CurrentContext<RenderResources>(); }

void RenderSystem::Track(Renderer* r) { m_renderers.Add(r); }
void RenderSystem::Track(Camera* c) { m_cameras.Add(c); }
void RenderSystem::Track(Light* l) { m_lights.Add(l); }

void RenderSystem::SweepScene(World& world) {
    m_swept = true;
    for (GameObject* o : world.allObjects()) {
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<Renderer*>(c.get())) m_renderers.Add(r);
            else if (auto* cam = dynamic_cast<Camera*>(c.get())) m_cameras.Add(cam);
            else if (auto* l = dynamic_cast<Light*>(c.get())) m_lights.Add(l);
        }
    }
}

std::vector<Camera*> RenderSystem::CamerasInDrawOrder() {
    if (!m_swept)
        if (World* w = World::Current()) SweepScene(*w);
    std::vector<Camera*> cameras = m_cameras.Live();
    std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return cameras;
}

void RenderSystem::Render(World& world) {
    ++m_frames;
    if (!m_swept) SweepScene(world);
    // Visible marks last one frame: only what some camera draws this frame stays visible.
    for (const Ref<Renderer>& ref : m_visibleLastFrame)
        if (Renderer* r = ref.get()) r->m_visible = false;
    m_visibleLastFrame.clear();

    m_backend->BeginFrame(world);
    std::vector<Ref<Camera>> order;
    for (Camera* c : CamerasInDrawOrder()) order.emplace_back(c);
    for (const Ref<Camera>& ref : order)
        if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) RenderCamera(*c);
    m_backend->EndFrame(world);
}

void RenderSystem::RenderCamera(Camera& camera) {
    if (m_depth >= kMaxNestedCameras) {
        Log::Warning("RenderSystem: cameras drawn from inside camera draws nest too deep; skipped");
        return;
    }
    if (!m_swept)
        if (World* w = World::Current()) SweepScene(*w);
    if (!camera.gameObject()) return;
    ++m_depth;
    Camera* previous = m_current;
    m_current = &camera;

    RenderResources& resources = camera.gameObject()->world().Context<RenderResources>();
    CameraView v;
    v.camera = &camera;
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.projectionMatrix();
    v.clearFlags = camera.clearFlags;
    v.background = camera.backgroundColor;
    v.invertCulling = invertCulling;
    v.pixelLightCount = resources.quality.pixelLightCount;
    v.settings = &resources.settings;
    for (const Light* l : m_lights.Live()) v.lights.push_back(l);

    // Gather first: the callbacks below may create objects (a mirror makes its camera).
    const Frustum frustum(v.projection * v.view);
    // The outermost pass reuses the scratch lists; a nested one (a camera drawn by a hook) has its own.
    std::vector<Renderer*> nestedLive;
    std::vector<Candidate> nestedVisible;
    std::vector<Renderer*>& live = m_depth == 1 ? m_liveScratch : nestedLive;
    std::vector<Candidate>& visible = m_depth == 1 ? m_visibleScratch : nestedVisible;
    m_renderers.LiveInto(live);
    visible.clear();
    for (Renderer* r : live) {
        if (!InMask(camera.cullingMask, r->gameObject()->layer())) continue;
        const Mesh* mesh = r->drawnMesh();
        if (!mesh) continue;
        const glm::mat4& m = r->gameObject()->transform().localToWorldMatrix();
        if (frustum.Intersects(Renderer::BoundsOf(*mesh, m))) visible.push_back({r, r->handle(), mesh, m});
    }
    v.items.reserve(visible.size());
    // Until the first hook runs nothing else has run since the gathering, so its pointers hold;
    // after one, every renderer is looked up again (a hook may remove or change any of them).
    bool hooksRan = false;
    for (const Candidate& candidate : visible) {
        Renderer* r = candidate.renderer;
        const Mesh* mesh = candidate.mesh;
        if (hooksRan) {
            r = static_cast<Renderer*>(HandleTable::Resolve(candidate.handle));
            mesh = r && r->isActiveAndEnabled() ? r->drawnMesh() : nullptr;
            if (!mesh) continue;
        }
        const std::vector<Ref<Component>>& hooks = r->RenderHooks();
        if (!hooks.empty()) {
            const Handle self = r->handle();
            for (const Ref<Component>& hook : hooks)
                if (Component* c = hook.get(); c && c->isActiveAndEnabled()) {
                    hooksRan = true;
                    dynamic_cast<RenderObjectCallbacks*>(c)->OnWillRenderObject(camera);
                }
            if (hooksRan) {
                r = static_cast<Renderer*>(HandleTable::Resolve(self));
                mesh = r && r->isActiveAndEnabled() ? r->drawnMesh() : nullptr;
                if (!mesh) continue;
            }
        }
        if (!r->m_visible) m_visibleLastFrame.emplace_back(r);
        r->m_visible = true;
        v.items.push_back(DrawItem{r, mesh, candidate.localToWorld});
    }
    // Read after the hooks: one may have destroyed or replaced the picture (a mirror resizing it) or the sky.
    v.target = camera.targetTexture.get();
    if (v.target && !v.target->IsCreated()) v.target->Create();
    const float w = static_cast<float>(v.target ? v.target->width() : Screen::width());
    const float h = static_cast<float>(v.target ? v.target->height() : Screen::height());
    v.viewport = Rect{camera.rect.x * w, camera.rect.y * h, camera.rect.width * w, camera.rect.height * h};
    const Skybox* sky = camera.gameObject()->GetComponent<Skybox>();
    v.skybox = sky && sky->isActiveAndEnabled() && sky->material ? sky->material.get() : resources.settings.skybox.get();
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

void Light::OnEnable() {
    if (RenderSystem* s = RenderSystem::Find()) s->Track(this);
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
