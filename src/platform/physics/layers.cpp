/*
 * Keeps the layer names in one array and the collision matrix as one 32-bit row per layer, where
 * bit b of row a says that a and b touch. SetCollides writes both rows, so Collides needs to read
 * only one. Out-of-range lookups give an empty name or no collision; out-of-range changes are
 * logged and dropped.
 */
#include "platform/physics/layers.h"

#include <fmt/format.h>

#include "platform/log/log.h"

namespace engine {
namespace {
bool InRange(int layer) { return layer >= 0 && layer < kLayerCount; }
// LayerToName returns a reference, so its empty answer must be an object that outlives the call.
const std::string kNoName;
} // namespace

LayerTable::LayerTable() {
    m_names[0] = "Default";
    m_names[1] = "TransparentFX";
    m_names[2] = "Ignore Raycast";
    m_names[4] = "Water";
    m_names[5] = "UI";
    m_matrix.fill(LayerMasks::All);
}

const std::string& LayerTable::LayerToName(int layer) const { return InRange(layer) ? m_names[layer] : kNoName; }

int LayerTable::NameToLayer(std::string_view name) const {
    // Without this, "" would match the first unnamed layer, which is 3 in a new table.
    if (name.empty()) return -1;
    // If two layers share a name, the lower index wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (m_names[i] == name) return i;
    return -1;
}

void LayerTable::SetLayerName(int layer, std::string name) {
    if (!InRange(layer)) {
        Log::Warning(fmt::format("Physics: layer {} does not exist (0..31); name \"{}\" ignored", layer, name));
        return;
    }
    m_names[layer] = std::move(name);
}

uint32_t LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
    // {"Water", "UI"} with the default names gives bits 4 and 5, so 48.
    uint32_t mask = 0;
    for (std::string_view n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= LayerMasks::Of(layer);
    return mask;
}

bool LayerTable::Collides(int a, int b) const {
    return InRange(a) && InRange(b) && (m_matrix[a] & LayerMasks::Of(b)) != 0;
}

void LayerTable::SetCollides(int a, int b, bool collides) {
    if (!InRange(a) || !InRange(b)) {
        Log::Warning(fmt::format("Physics: layer pair {} / {} does not exist (0..31)", a, b));
        return;
    }
    if (collides) {
        m_matrix[a] |= LayerMasks::Of(b);
        m_matrix[b] |= LayerMasks::Of(a);
    } else {
        // Clearing 4 with 5 takes bit 5 from row 4 and bit 4 from row 5.
        m_matrix[a] &= ~LayerMasks::Of(b);
        m_matrix[b] &= ~LayerMasks::Of(a);
    }
}

uint32_t LayerTable::CollisionMask(int layer) const { return InRange(layer) ? m_matrix[layer] : 0u; }

} // namespace engine
