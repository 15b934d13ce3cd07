#pragma once
// Renderers draw a mesh with a list of materials. They share their materials (sharedMaterials)
// until code asks for material()/materials(): the first such call replaces each shared material
// with a copy owned by this renderer, so later writes touch this object only. A property block holds
// per-renderer overrides (colours, floats, pictures) drawn over the materials without copying them.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace engine {

class Camera;
class RenderSystem;

// Components that want a call each time a camera is about to draw their object's renderer
// (once per camera per frame, and for cameras drawn on demand).
class RenderObjectCallbacks {
public:
    virtual ~RenderObjectCallbacks() = default;
    virtual void OnWillRenderObject(Camera& camera) = 0;
};

class Renderer : public Behaviour {
public:
    Renderer() { MarkAsRenderer(); }

    // --- Materials ---
    const std::vector<MaterialPtr>& sharedMaterials() const { return m_materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials) { m_materials = std::move(materials); }
    // The first material (nullptr when there is none).
    Material* sharedMaterial() const { return m_materials.empty() ? nullptr : m_materials.front().get(); }
    void SetSharedMaterial(MaterialPtr material);
    // This renderer's own copy of the first material (made on first call); nullptr when there is none.
    Material* material();
    // This renderer's own copies of every material.
    std::vector<Material*> materials();
    int materialCount() const { return static_cast<int>(m_materials.size()); }

    // --- Per-renderer overrides ---
    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_block = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = m_block; }
    bool HasPropertyBlock() const { return !m_block.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return m_block; }
    // The colour drawn for material slot `index` under `name`: the override if any, else the material's.
    Color ResolveColor(int index, std::string_view name) const;

    // Drawn by some camera in the last rendered frame.
    bool isVisible() const;

    // The mesh drawn (nullptr: nothing).
    virtual const Mesh* drawnMesh() const = 0;
    // World-space box around the drawn mesh.
    Bounds bounds() const;
    Bounds BoundsUnder(const glm::mat4& localToWorld) const;
    // The box of `mesh` carried through `localToWorld` (BoundsUnder with the mesh already at hand).
    static Bounds BoundsOf(const Mesh& mesh, const glm::mat4& localToWorld);

    bool castShadows = true;
    bool receiveShadows = true;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Its drawn mesh was replaced: the camera pass works its box out again.
    void DrawnMeshChanged();
    // The object's components changed since `seenCount` was taken (cheap check for cached lookups).
    bool ComponentsChanged(size_t& seenCount, const Component*& seenLast) const;

private:
    friend void RegisterRenderTypes();
    friend class RenderSystem;
    // The object's RenderObjectCallbacks components (looked up again when its components change).
    const std::vector<Ref<Component>>& RenderHooks();
    std::vector<MaterialPtr> m_materials;
    MaterialPropertyBlock m_block;
    std::vector<Ref<Component>> m_hooks;
    size_t m_hooksSeenCount = SIZE_MAX;
    const Component* m_hooksSeenLast = nullptr;
    // The render system tracking it (or that drew it last) and its culling record there (-1: none).
    RenderSystem* m_system = nullptr;
    int32_t m_cullSlot = -1;
    int64_t m_visibleStamp = -1;   // the frame it was last drawn in, while it has no record
};

class MeshFilter : public Component {
public:
    // The mesh as assigned (shared with every other user until mesh() is called).
    const MeshPtr& sharedMesh() const { return m_mesh; }
    void SetSharedMesh(MeshPtr mesh);
    // This object's own copy of the mesh (made on first call), so edits leave other users alone.
    Mesh* mesh();

protected:
    // The renderers on this object draw another mesh (or none) when a filter comes or goes.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterRenderTypes();
    MeshPtr m_mesh;
};

class MeshRenderer : public Renderer {
public:
    // The mesh of the MeshFilter on the same object.
    const Mesh* drawnMesh() const override;

private:
    mutable Ref<MeshFilter> m_filter;
    mutable size_t m_filterSeenCount = SIZE_MAX;
    mutable const Component* m_filterSeenLast = nullptr;
};

// A renderer with its own mesh field (its bones are the authored rig's business).
class SkinnedMeshRenderer : public Renderer {
public:
    const MeshPtr& sharedMesh() const { return m_mesh; }
    void SetSharedMesh(MeshPtr mesh);
    const Mesh* drawnMesh() const override { return m_mesh.get(); }

private:
    friend void RegisterRenderTypes();
    MeshPtr m_mesh;
};

} // namespace engine
