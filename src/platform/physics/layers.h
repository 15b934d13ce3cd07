#pragma once
// Layers: 32 named layers (a GameObject's layer() is its index) and the collision matrix that says
// which layers touch. Every Bullet object gets group = its layer's bit and mask = its layer's row of
// the matrix, so Bullet never falls back to its default filter groups.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kLayerCount = 32;

// Bit masks of layers, as ray casts and overlaps take them.
namespace LayerMasks {
inline constexpr uint32_t All = 0xffffffffu;
inline constexpr uint32_t IgnoreRaycast = 1u << 2;
// What ray casts test when the caller gives no mask: every layer but "Ignore Raycast".
inline constexpr uint32_t DefaultRaycast = All & ~IgnoreRaycast;
inline constexpr uint32_t Of(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }
} // namespace LayerMasks

class LayerTable {
public:
    // Names "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5; the rest unnamed.
    // Every pair of layers collides.
    LayerTable();

    const std::string& LayerToName(int layer) const;       // "" for unnamed or out of range
    int NameToLayer(std::string_view name) const;           // -1 when no layer has that name
    // Out-of-range layers are refused with a warning; "" clears a name.
    void SetLayerName(int layer, std::string name);
    // Mask of the named layers; unknown names are skipped.
    uint32_t GetMask(std::initializer_list<std::string_view> names) const;

    bool Collides(int a, int b) const;
    // Symmetric: a with b and b with a.
    void SetCollides(int a, int b, bool collides);
    // The row of the matrix: the layers `layer` touches.
    uint32_t CollisionMask(int layer) const;

private:
    std::array<std::string, kLayerCount> m_names;
    std::array<uint32_t, kLayerCount> m_matrix;
};

} // namespace engine
