#include "platform/render/renderer.h"

#include <limits>

#include "platform/scene/game_object.h"

namespace engine {

void Renderer::SetSharedMaterial(MaterialPtr material) {
    if (m_materials.empty()) m_materials.push_back(std::move(material));
    else m_materials.front() = std::move(material);
}

Material* Renderer::material() {
    if (m_materials.empty() || !m_materials.front()) return nullptr;
    MaterialPtr& slot = m_materials.front();
    if (slot->m_instanceOwner != this) {
        auto copy = std::make_shared<Material>(*slot);
        copy->m_instanceOwner = this;
        slot = std::move(copy);
    }
    return slot.get();
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(m_materials.size());
    for (MaterialPtr& slot : m_materials) {
        if (slot && slot->m_instanceOwner != this) {
            auto copy = std::make_shared<Material>(*slot);
            copy->m_instanceOwner = this;
            slot = std::move(copy);
        }
        out.push_back(slot.get());
    }
    return out;
}

Color Renderer::ResolveColor(int index, std::string_view name) const {
    if (m_block.HasColor(name)) return m_block.GetColor(name);
    if (index < 0 || index >= materialCount() || !m_materials[static_cast<size_t>(index)]) return Color(0.0f);
    return m_materials[static_cast<size_t>(index)]->GetColor(name);
}

Bounds Renderer::bounds() const {
    const Mesh* mesh = drawnMesh();
    if (!mesh || !gameObject()) return {};
    const Bounds& local = mesh->bounds();
    const glm::mat4 m = gameObject()->transform().localToWorldMatrix();
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner = local.center + local.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return Bounds::MinMax(lo, hi);
}

Mesh* MeshFilter::mesh() {
    if (!m_mesh) return nullptr;
    if (m_mesh->m_instanceOwner != this) {
        auto copy = std::make_shared<Mesh>(*m_mesh);
        copy->m_instanceOwner = this;
        m_mesh = std::move(copy);
    }
    return m_mesh.get();
}

const Mesh* MeshRenderer::drawnMesh() const {
    const MeshFilter* filter = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
    return filter ? filter->sharedMesh().get() : nullptr;
}

} // namespace engine
