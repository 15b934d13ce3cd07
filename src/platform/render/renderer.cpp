/*
 * Hands out a renderer's materials and a filter's mesh, works out world boxes and keeps the render
 * system informed. Materials and meshes stay shared until a caller asks for its own; the copy then
 * replaces the shared pointer and carries the owner's handle, so later calls reuse it. Enabling
 * and disabling a renderer starts and ends its tracking, and a replaced mesh is reported to the
 * system.
 */
#include "platform/render/renderer.h"

#include <cmath>
#include <limits>

#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"

namespace engine {

void Renderer::SetSharedMaterial(MaterialPtr material) {
    if (m_materials.empty()) m_materials.push_back(std::move(material));
    else m_materials.front() = std::move(material);
}

Material* Renderer::material() {
    if (m_materials.empty() || !m_materials.front()) return nullptr;
    MaterialPtr& slot = m_materials.front();
    // An instance made for another renderer carries that renderer's handle, so it is copied again
    // here instead of being written through.
    if (slot->m_instanceOwner != handle()) {
        auto copy = std::make_shared<Material>(*slot);
        copy->m_instanceOwner = handle();
        slot = std::move(copy);
    }
    return slot.get();
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(m_materials.size());
    for (MaterialPtr& slot : m_materials) {
        if (slot && slot->m_instanceOwner != handle()) {
            auto copy = std::make_shared<Material>(*slot);
            copy->m_instanceOwner = handle();
            slot = std::move(copy);
        }
        // An empty slot is passed on as nullptr, so entry i of the result matches material slot i;
        // the slots keep ownership.
        out.push_back(slot.get());
    }
    return out;
}

Color Renderer::ResolveColor(int index, std::string_view name) const {
    // The override is tested before the index, so it answers even for a slot that does not exist.
    if (m_block.HasColor(name)) return m_block.GetColor(name);
    if (index < 0 || index >= materialCount() || !m_materials[static_cast<size_t>(index)]) return Color(0.0f);
    return m_materials[static_cast<size_t>(index)]->GetColor(name);
}

Bounds Renderer::bounds() const {
    if (!gameObject()) return {};
    return BoundsUnder(gameObject()->transform().localToWorldMatrix());
}

// The box of the mesh's box carried through `m`: centre moved, extents through |rotation x scale|.
Bounds Renderer::BoundsUnder(const glm::mat4& m) const {
    const Mesh* mesh = drawnMesh();
    return mesh ? BoundsOf(*mesh, m) : Bounds{};
}

Bounds Renderer::BoundsOf(const Mesh& mesh, const glm::mat4& m) {
    const Bounds& local = mesh.bounds();
    Bounds out;
    out.center = glm::vec3(m * glm::vec4(local.center, 1.0f));
    // glm indexes by column first. A quarter turn about z takes extents (1, 2, 3) to (2, 1, 3);
    // without the absolute values its -1 entry would make an extent negative.
    for (int row = 0; row < 3; ++row)
        out.extents[row] = std::abs(m[0][row]) * local.extents.x + std::abs(m[1][row]) * local.extents.y + std::abs(m[2][row]) * local.extents.z;
    return out;
}

namespace {
RenderSystem* SystemOf(const Component& c) { return c.gameObject() ? c.gameObject()->world().GetSystem<RenderSystem>() : nullptr; }

void MeshChangedOn(const Component& c) {
    if (RenderSystem* s = SystemOf(c)) s->MeshChanged(*c.gameObject());
}
} // namespace

void MeshFilter::SetSharedMesh(MeshPtr mesh) {
    m_mesh = std::move(mesh);
    MeshChangedOn(*this);
}

Mesh* MeshFilter::mesh() {
    if (!m_mesh) return nullptr;
    if (m_mesh->m_instanceOwner != handle()) {
        auto copy = std::make_shared<Mesh>(*m_mesh);
        copy->m_instanceOwner = handle();
        m_mesh = std::move(copy);
        MeshChangedOn(*this);
    }
    return m_mesh.get();
}

void MeshFilter::OnEnable() { MeshChangedOn(*this); }
void MeshFilter::OnDisable() { MeshChangedOn(*this); }

void SkinnedMeshRenderer::SetSharedMesh(MeshPtr mesh) {
    m_mesh = std::move(mesh);
    DrawnMeshChanged();
}

void Renderer::DrawnMeshChanged() {
    if (m_system) m_system->MeshChanged(this);
}

// Compares the component count and the last pointer, then stores both, so each cached lookup needs
// its own pair or one would hide the change from the other. The SIZE_MAX start makes the first
// call report a change. Needs an attached object.
bool Renderer::ComponentsChanged(size_t& seenCount, const Component*& seenLast) const {
    const auto& components = gameObject()->components();
    const Component* last = components.empty() ? nullptr : components.back().get();
    if (components.size() == seenCount && last == seenLast) return false;
    seenCount = components.size();
    seenLast = last;
    return true;
}

const std::vector<Ref<Component>>& Renderer::RenderHooks() {
    if (ComponentsChanged(m_hooksSeenCount, m_hooksSeenLast)) {
        m_hooks.clear();
        for (const auto& c : gameObject()->components())
            if (dynamic_cast<RenderObjectCallbacks*>(c.get())) m_hooks.emplace_back(c.get());
    }
    return m_hooks;
}

void Renderer::OnEnable() {
    if (RenderSystem* s = SystemOf(*this)) s->Track(this);
}

void Renderer::OnDisable() {
    if (m_system) m_system->Untrack(this);
}

bool Renderer::isVisible() const { return m_system && m_system->WasDrawn(*this); }

const Mesh* MeshRenderer::drawnMesh() const {
    if (!gameObject()) return nullptr;
    // One handle lookup in the common case (the filter found and alive): the camera pass asks every frame.
    const MeshFilter* filter = m_filter.get();
    // With no live filter the search runs again only after the component list changed, so an
    // object without one costs just the comparison per query.
    if (!filter && ComponentsChanged(m_filterSeenCount, m_filterSeenLast)) {
        m_filter = gameObject()->GetComponent<MeshFilter>();
        filter = m_filter.get();
    }
    return filter ? filter->sharedMesh().get() : nullptr;
}

} // namespace engine
