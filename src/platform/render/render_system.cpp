/*
 * Draws a world's enabled cameras, or in a VisibilityOnly pass only works out which asking
 * renderers are in view. Track gives a renderer a culling record; Untrack, MeshChanged and object
 * moves just mark records, and SyncRecords with RefreshQueued or RefreshIfStale applies the marks
 * before the next cull. Render sorts the cameras and RenderCamera culls for each, runs the render
 * hooks and hands a CameraView to the backend. One slot number indexes m_records and m_matrices
 * and names the box in the grid, so the three must change together. SyncRecords closes up slots,
 * so a slot does not stay valid across a hook.
 */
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
// A render hook may draw another camera, whose hooks may draw again, so two mirrors facing each
// other could recurse without end. Eight levels draw; a ninth is skipped with a warning.
constexpr int kMaxNestedCameras = 8;

// Mask 5 (bits 0 and 2) accepts layers 0 and 2. The range test comes first because shifting by a
// negative count or by 32 and more is undefined.
bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) & (1u << layer)) != 0; }
} // namespace

// m_backend is never null after this, here or in SetBackend, which is why the passes call it
// without a check.
RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {}

RenderSystem::~RenderSystem() {
    // Renderers that outlive this system (it is removed before its world's objects) forget it.
    for (const CullRecord& record : m_records)
        if (auto* r = static_cast<Renderer*>(HandleTable::Resolve(record.handle)); r && r->m_system == this) {
            // Only renderers still pointing at this system are reset; one that has since moved to
            // another system keeps its link there.
            r->m_system = nullptr;
            r->m_cullSlot = -1;
        }
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // The old backend is destroyed here, so a reference taken from backend() earlier no longer
    // holds.
    m_backend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

// Compares the renderer's last visible frame with the current count: a stamp of 12 answers true
// while m_frames is 12 and false once Render moves it to 13, unless that pass stamps it again.
bool RenderSystem::WasDrawn(const Renderer& r) {
    if (m_pass == CameraPass::VisibilityOnly && r.m_system == this && r.m_cullSlot >= 0) {
        const size_t slot = static_cast<size_t>(r.m_cullSlot);
        // The first question enrols the renderer for all later passes and tests it at once, so the
        // answer does not lag a frame. The flag keeps later questions from listing it twice.
        if (!m_records[slot].visibilityRead) {
            m_records[slot].visibilityRead = true;
            m_visibilityReaders.push_back(r.handle());
            if (m_records[slot].live && InRecordedView(slot)) m_records[slot].visibleStamp = m_frames;
        }
    }
    // The record holds the stamp while there is one; SyncRecords copies it back to the renderer
    // when it drops the record.
    const int64_t stamp = r.m_cullSlot >= 0 ? m_records[static_cast<size_t>(r.m_cullSlot)].visibleStamp : r.m_visibleStamp;
    return stamp == m_frames;
}

void RenderSystem::MarkVisible(Renderer* r) {
    if (r->m_system == this && r->m_cullSlot >= 0) m_records[static_cast<size_t>(r->m_cullSlot)].visibleStamp = m_frames;
    else {
        // With no record here the stamp goes on the renderer itself, and m_system tells Track that
        // the stamp counts this system's frames.
        r->m_system = this;
        r->m_visibleStamp = m_frames;
    }
}

RenderSystem* RenderSystem::Find() {
    World* w = World::Current();
    return w ? w->GetSystem<RenderSystem>() : nullptr;
}

RenderResources& RenderSystem::Resources() { return CurrentContext<RenderResources>(); }

void RenderSystem::Track(Renderer* r) {
    if (!r) return;
    if (r->m_system && r->m_system != this) r->m_system->Untrack(r);
    if (r->m_system == this && r->m_cullSlot >= 0) {
        // Disabled and enabled again before the next pass: it keeps its place, as it never left.
        CullRecord& record = m_records[static_cast<size_t>(r->m_cullSlot)];
        if (!record.live) {
            record.live = true;
            --m_droppedRecords;
            MarkDirty(static_cast<size_t>(r->m_cullSlot));
        }
        return;
    }
    CullRecord record;
    record.renderer = r;
    record.handle = r->handle();
    record.transform = &r->gameObject()->transform();
    // A renderer dropped and enabled again within a frame keeps its visible mark. A stamp from
    // another system counts different frames, so it starts at -1, which matches no frame.
    record.visibleStamp = r->m_system == this ? r->m_visibleStamp : -1;
    record.watching = m_pass == CameraPass::Full;
    if (record.watching) r->gameObject()->transform().Watch(MoveChannel::Render);
    r->m_system = this;
    r->m_cullSlot = static_cast<int32_t>(m_records.size());
    m_records.push_back(record);
    // A placeholder that keeps m_matrices as long as m_records; Refresh fills in the real matrix
    // before the record is culled.
    m_matrices.emplace_back(1.0f);
    MarkDirty(m_records.size() - 1);
}

// Outside the full pass the flag is enough, since RefreshIfStale reads it. The full pass works
// from the queue instead, and `queued` keeps a slot from entering it twice.
void RenderSystem::MarkDirty(size_t slot) {
    CullRecord& record = m_records[slot];
    record.dirty = true;
    if (m_pass != CameraPass::Full || record.queued) return;
    record.queued = true;
    m_refreshQueue.push_back(static_cast<uint32_t>(slot));
}

void RenderSystem::Untrack(Renderer* r) {
    if (!r || r->m_system != this || r->m_cullSlot < 0) return;
    CullRecord& record = m_records[static_cast<size_t>(r->m_cullSlot)];
    if (!record.live) return;
    // The record stays in its slot until SyncRecords, so disabling a renderer in the middle of a
    // draw moves no other record. The count tells SyncRecords whether there is anything to close
    // up.
    record.live = false;
    ++m_droppedRecords;
}

void RenderSystem::MeshChanged(Renderer* r) {
    if (r && r->m_system == this && r->m_cullSlot >= 0) MarkDirty(static_cast<size_t>(r->m_cullSlot));
}

void RenderSystem::MeshChanged(GameObject& object) {
    for (const auto& c : object.components())
        if (c->isRenderer()) MeshChanged(static_cast<Renderer*>(c.get()));
}

void RenderSystem::SyncRecords(World& world) {
    // Moves are taken before the slots close up, because MeshChanged queues the present slot
    // numbers and the loop below then renumbers them.
    Transform::TakeMoved(world, m_movedScratch, MoveChannel::Render);
    for (GameObject* o : m_movedScratch) MeshChanged(*o);
    if (m_droppedRecords == 0) return;
    // Slots close up: the grid and the refresh queue follow the records to their new places.
    size_t kept = 0;
    // The queue holds old slot numbers, so it is rebuilt from the records' `queued` flags as they
    // reach their new places.
    m_refreshQueue.clear();
    for (size_t i = 0; i < m_records.size(); ++i) {
        CullRecord& record = m_records[i];
        if (!record.live) {
            // The box leaves the grid before a later record can be renumbered into this slot.
            m_grid.Remove(static_cast<uint32_t>(i));
            // The renderer may be gone already (destroyed after its disable call): look it up.
            if (auto* r = static_cast<Renderer*>(HandleTable::Resolve(record.handle))) {
                r->m_cullSlot = -1;
                r->m_visibleStamp = record.visibleStamp;
                if (record.watching) r->gameObject()->transform().Unwatch(MoveChannel::Render);
            }
            continue;
        }
        // With A, B, C, D and B dropped, A stays at 0, C goes from 2 to 1 and D from 3 to 2.
        // `kept` never passes `i`, so a copy cannot overwrite a record not yet visited, and
        // tracking order survives.
        if (kept != i) {
            record.renderer->m_cullSlot = static_cast<int32_t>(kept);
            m_grid.Renumber(static_cast<uint32_t>(i), static_cast<uint32_t>(kept));
            m_records[kept] = record;
            m_matrices[kept] = m_matrices[i];
        }
        if (m_records[kept].queued) m_refreshQueue.push_back(static_cast<uint32_t>(kept));
        ++kept;
    }
    m_records.resize(kept);
    m_matrices.resize(kept);
    m_grid.Truncate(kept);
    m_droppedRecords = 0;
}

void RenderSystem::Refresh(size_t slot) {
    CullRecord& record = m_records[slot];
    Renderer* r = record.renderer;
    record.dirty = false;
    record.transformVersion = record.transform->version();
    record.layer = r->gameObject()->layer();
    record.mesh = r->drawnMesh();
    // Without a mesh the bounds and matrix keep their old values, so callers must check
    // record.mesh before using them.
    if (!record.mesh) return;
    record.meshVersion = record.mesh->version();
    m_matrices[slot] = record.transform->localToWorldMatrix();
    record.bounds = Renderer::BoundsOf(*record.mesh, m_matrices[slot]);
}
// Needs SyncRecords just before it: the loop reads each queued record's renderer and transform
// without asking whether it is live.
void RenderSystem::RefreshQueued() {
    // Meshes are edited while levels are built, not in play: the scan runs only after an edit.
    if (Mesh::edits() != m_seenMeshEdits) {
        m_seenMeshEdits = Mesh::edits();
        for (size_t i = 0; i < m_records.size(); ++i)
            if (const CullRecord& record = m_records[i]; record.live && record.mesh && record.mesh->version() != record.meshVersion) MarkDirty(i);
    }
    for (uint32_t slot : m_refreshQueue) {
        CullRecord& record = m_records[slot];
        record.queued = false;
        Refresh(slot);
        // A record that draws nothing has no box in the grid, so a query does not return it and
        // RenderCamera needs no mesh check on that path.
        if (record.mesh) m_grid.Place(slot, record.bounds);
        else m_grid.Remove(slot);
    }
    m_refreshQueue.clear();
}

void RenderSystem::Track(Camera* c) { m_cameras.Add(c); }
void RenderSystem::Track(Light* l) { m_lights.Add(l); }

// Runs once, to pick up components enabled before this system could hear of them. A renderer
// already tracked keeps its slot, since Track returns early for it.
void RenderSystem::SweepScene(World& world) {
    m_swept = true;
    for (GameObject* o : world.allObjects()) {
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<Renderer*>(c.get())) Track(r);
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
        // std::sort does not keep equal elements in order, so the id settles ties: depths 1, 0, 1
        // with ids 7, 9, 3 draw as 9, 3, 7.
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return cameras;
}

void RenderSystem::Render(World& world) {
    // Raising the count first makes every earlier visible stamp out of date at once, with no walk
    // over the renderers to clear marks.
    ++m_frames;
    // Visible marks last one frame (a renderer's stamp is this frame's number or it is not visible).
    if (!m_swept) SweepScene(world);
    if (m_pass == CameraPass::VisibilityOnly) {
        RecordViews(world);
        return;
    }

    m_backend->BeginFrame(world);
    // Drawing one camera can run hooks that destroy or disable a later one, so the list holds Refs
    // and each is checked again just before its turn.
    std::vector<Ref<Camera>> order;
    for (Camera* c : CamerasInDrawOrder()) order.emplace_back(c);
    for (const Ref<Camera>& ref : order)
        if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) RenderCamera(*c);
    m_backend->EndFrame(world);
}

void RenderSystem::RecordViews(World& world) {
    m_views.clear();
    for (Camera* c : CamerasInDrawOrder()) {
        if (!c->gameObject()) continue;
        m_views.push_back({FrustumPlanes(c->projectionMatrix() * c->worldToCameraMatrix()), c->cullingMask});
    }
    // Boxes are only marked for a new look here; only the readers' are worked out.
    SyncRecords(world);
    // The reader list is compacted in place: renderers that are gone or untracked fall out, and
    // one that is enabled again is listed anew when next asked about.
    size_t kept = 0;
    for (const Handle& handle : m_visibilityReaders) {
        auto* r = static_cast<Renderer*>(HandleTable::Resolve(handle));
        if (!r || r->m_system != this || r->m_cullSlot < 0) continue;   // gone, or no longer tracked
        const size_t slot = static_cast<size_t>(r->m_cullSlot);
        CullRecord& record = m_records[slot];
        if (record.readAtPass == m_frames) continue;   // listed twice (its record was made again)
        record.readAtPass = m_frames;
        // A record made again starts with this flag off; setting it here stops the next WasDrawn
        // from adding a second entry.
        record.visibilityRead = true;
        if (InRecordedView(slot)) record.visibleStamp = m_frames;
        m_visibilityReaders[kept++] = handle;
    }
    m_visibilityReaders.resize(kept);
}

void RenderSystem::SetCameraPass(CameraPass pass) {
    if (pass == m_pass) return;
    // Set before the loop, because MarkDirty reads m_pass to decide whether to queue a record.
    m_pass = pass;
    // The full pass learns of moves from the move list, the other from versions: a record switched
    // over is worked out afresh. Only the full pass keeps the grid.
    m_grid.Clear();
    m_refreshQueue.clear();
    for (size_t i = 0; i < m_records.size(); ++i) {
        CullRecord& record = m_records[i];
        // Must be cleared along with the queue; a flag left on would make MarkDirty skip the
        // record, and its box would not return to the grid.
        record.queued = false;
        // A dropped record keeps its `watching` flag as it is, so SyncRecords can still undo the
        // watch when it removes the record.
        if (!record.live) continue;
        if (record.watching != (pass == CameraPass::Full)) {
            record.watching = pass == CameraPass::Full;
            if (record.watching) record.transform->Watch(MoveChannel::Render);
            else record.transform->Unwatch(MoveChannel::Render);
        }
        MarkDirty(i);
    }
}

void RenderSystem::RefreshIfStale(size_t slot) {
    const CullRecord& record = m_records[slot];
    if (record.dirty || record.transform->version() != record.transformVersion ||
        (record.mesh && record.mesh->version() != record.meshVersion))
        Refresh(slot);
}

// One accepting view is enough. The views are those of the last RecordViews, so before the first
// such pass nothing is in view.
bool RenderSystem::InRecordedView(size_t slot) {
    RefreshIfStale(slot);
    const CullRecord& record = m_records[slot];
    if (!record.mesh) return false;
    for (const CullView& view : m_views)
        if (InMask(view.cullingMask, record.layer) && view.frustum.Intersects(record.bounds)) return true;
    return false;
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
    // Restored at the end, so after a nested draw currentCamera() names the outer camera again.
    Camera* previous = m_current;
    m_current = &camera;

    RenderResources& resources = camera.gameObject()->world().Context<RenderResources>();
    CameraView v;
    v.camera = &camera;
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.projectionMatrix();
    v.clearFlags = camera.clearFlags;
    v.background = camera.backgroundColor;
    // Copied before any hook runs, so a mirror hook that flips the switch for its own camera does
    // not change this view.
    v.invertCulling = invertCulling;
    v.pixelLightCount = resources.quality.pixelLightCount;
    v.settings = &resources.settings;
    for (const Light* l : m_lights.Live()) v.lights.push_back(l);

    // Gather first: the callbacks below may create objects (a mirror makes its camera).
    const FrustumPlanes frustum(v.projection * v.view);
    // The outermost pass reuses the scratch list; a nested one (a camera drawn by a hook) has its own.
    std::vector<Candidate> nestedVisible;
    // A nested pass must not clear the list the outer one is still walking, which is why only
    // depth 1 uses the shared list.
    std::vector<Candidate>& visible = m_depth == 1 ? m_visibleScratch : nestedVisible;
    SyncRecords(camera.gameObject()->world());
    visible.clear();
    auto consider = [&](uint32_t slot, bool inside) {
        const CullRecord& record = m_records[slot];
        // `inside` lets a candidate skip its own box test; the layer mask still applies to it.
        if (InMask(camera.cullingMask, record.layer) && (inside || frustum.Intersects(record.bounds)))
            visible.push_back({record.renderer, record.handle, record.mesh, slot});
    };
    if (m_pass == CameraPass::Full) {
        RefreshQueued();
        m_grid.Query(frustum, consider);
        v.boxesTested = m_grid.lastTested();
    } else {
        // A camera drawn on demand in a world that keeps no grid: every record, brought up to date.
        for (size_t i = 0; i < m_records.size(); ++i)
            if (RefreshIfStale(i); m_records[i].mesh) consider(static_cast<uint32_t>(i), false);
        v.boxesTested = m_records.size();
    }
    // The grid gives them by place; they are drawn (and their hooks run) in the order they were tracked.
    std::sort(visible.begin(), visible.end(), [](const Candidate& a, const Candidate& b) { return a.slot < b.slot; });
    const uint64_t enabledVersion = camera.gameObject()->world().enabledVersion();
    v.items.reserve(visible.size());
    // Until the first hook runs nothing else has run since the gathering, so its pointers and record
    // slots hold; after one, every renderer is looked up again (a hook may remove or change any of
    // them, or draw a camera that moves the records) and the matrices are the ones taken before it.
    bool hooksRan = false;
    std::vector<glm::mat4> gathered;   // from the first hook on: the remaining candidates' matrices
    size_t gatheredFrom = 0;
    for (size_t index = 0; index < visible.size(); ++index) {
        const Candidate& candidate = visible[index];
        Renderer* r = candidate.renderer;
        const Mesh* mesh = candidate.mesh;
        if (hooksRan) {
            r = static_cast<Renderer*>(HandleTable::Resolve(candidate.handle));
            mesh = r && r->isActiveAndEnabled() ? r->drawnMesh() : nullptr;
            if (!mesh) continue;
        }
        CullRecord* record = hooksRan ? nullptr : &m_records[candidate.slot];
        // The quick path: a renderer found to have no hooks is not asked again until some
        // component in the world is enabled, which changes enabledVersion.
        if (record && !record->hasHooks && record->hooksCheckedAt == enabledVersion) {
            record->visibleStamp = m_frames;
            v.items.push_back(DrawItem{r, mesh, m_matrices[candidate.slot]});
            continue;
        }
        const std::vector<Ref<Component>>& hooks = r->RenderHooks();
        if (record) {
            record->hasHooks = !hooks.empty();
            record->hooksCheckedAt = enabledVersion;
        }
        // `gathered` starts at the candidate whose hook ran first: with gatheredFrom 3, candidate
        // 5 takes gathered[2].
        const glm::mat4 localToWorld = hooksRan ? gathered[index - gatheredFrom] : m_matrices[candidate.slot];
        if (!hooks.empty()) {
            const Handle self = r->handle();
            for (const Ref<Component>& hook : hooks)
                if (Component* c = hook.get(); c && c->isActiveAndEnabled()) {
                    // The matrices are copied before the first hook is called, since afterwards
                    // the slots in `visible` may name other records.
                    if (!hooksRan) {
                        gatheredFrom = index;
                        for (size_t k = index; k < visible.size(); ++k) gathered.push_back(m_matrices[visible[k].slot]);
                        hooksRan = true;
                    }
                    dynamic_cast<RenderObjectCallbacks*>(c)->OnWillRenderObject(camera);
                }
            if (hooksRan) {
                // The hook may have destroyed or disabled its own renderer or changed its mesh, so
                // it is looked up by handle and left out if nothing remains to draw.
                r = static_cast<Renderer*>(HandleTable::Resolve(self));
                mesh = r && r->isActiveAndEnabled() ? r->drawnMesh() : nullptr;
                if (!mesh) continue;
            }
        }
        MarkVisible(r);
        v.items.push_back(DrawItem{r, mesh, localToWorld});
    }
    // Read after the hooks: one may have destroyed or replaced the picture (a mirror resizing it) or the sky.
    v.target = camera.targetTexture.get();
    if (v.target && !v.target->IsCreated()) v.target->Create();
    const float w = static_cast<float>(v.target ? v.target->width() : Screen::width());
    const float h = static_cast<float>(v.target ? v.target->height() : Screen::height());
    // The camera's rect is in shares of the target: x 0.5, y 0, width 0.5, height 1 on 1280x720
    // gives the right half, 640x720 pixels starting at x 640.
    v.viewport = Rect{camera.rect.x * w, camera.rect.y * h, camera.rect.width * w, camera.rect.height * h};
    const Skybox* sky = camera.gameObject()->GetComponent<Skybox>();
    // The camera's own Skybox wins only while it is enabled and has a material; otherwise the
    // scene's sky is used, which may be null for none.
    v.skybox = sky && sky->isActiveAndEnabled() && sky->material ? sky->material.get() : resources.settings.skybox.get();
    m_backend->DrawCamera(v);

    m_current = previous;
    --m_depth;
}

void NullRenderBackend::DrawCamera(const CameraView& view) {
    // cameraDraws and drawCalls add up over the backend's whole life, while lastFrame is emptied
    // by BeginFrame.
    ++cameraDraws;
    drawCalls += static_cast<int>(view.items.size());
    CameraRecord r;
    r.camera = view.camera && view.camera->gameObject() ? view.camera->gameObject()->name() : "";
    // For the screen the name stays empty and the size 0 by 0.
    if (view.target) {
        r.target = view.target->name();
        r.targetWidth = view.target->width();
        r.targetHeight = view.target->height();
    }
    r.drawn = static_cast<int>(view.items.size());
    r.boxesTested = view.boxesTested;
    r.invertCulling = view.invertCulling;
    lastFrame.push_back(std::move(r));
}

void Light::OnEnable() {
    // With no current world or render system the light is not listed now; SweepScene finds it if a
    // system makes its first pass later.
    if (RenderSystem* s = RenderSystem::Find()) s->Track(this);
}

RenderSettings& RenderSettings::Current() { return RenderSystem::Resources().settings; }
QualitySettings& QualitySettings::Current() { return RenderSystem::Resources().quality; }

void Graphics::SetInvertCulling(bool invert) {
    // Without a render system the request is dropped. The switch stays as set until changed, so a
    // caller drawing a reflection has to put it back.
    if (RenderSystem* s = RenderSystem::Find()) s->invertCulling = invert;
}
bool Graphics::invertCulling() {
    RenderSystem* s = RenderSystem::Find();
    return s && s->invertCulling;
}

} // namespace engine
