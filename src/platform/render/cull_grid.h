#pragma once
// Where the camera pass looks for what a view may see: the culling records' world boxes kept in a
// loose uniform grid over the ground (x-z). A box sits in the one cell that holds its centre; each
// cell keeps a box around all of its members (grown as they come or move, worked out again after one
// left), so a view tests a cell's box first and its members only when that box is in view. Boxes
// wider than a cell (the ground, the water, whole blocks) sit in a list of their own that every view
// tests member by member. The grid knows records by their slot in the render system's array.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/bounds.h"

namespace engine {

// The six planes (inward normals, xyz . p + w >= 0 inside) of a view-projection matrix.
struct FrustumPlanes {
    glm::vec4 planes[6];
    explicit FrustumPlanes(const glm::mat4& viewProjection);
    // Whether the box may be in view (a box outside one plane is not).
    bool Intersects(const Bounds& b) const;
    // Whether the whole box is inside every plane.
    bool Contains(const Bounds& b) const;
};

class CullGrid {
public:
    static constexpr float kCellSize = 16.0f;

    // Slot `slot` now has box `box`: put in its cell, or moved there from the one it was in.
    void Place(uint32_t slot, const Bounds& box);
    // Slot `slot` draws nothing (no mesh, or it left): taken out of its cell, if it was in one.
    void Remove(uint32_t slot);
    // The record in `from` moved to `to` (the render system closed a gap); `to` was not placed.
    void Renumber(uint32_t from, uint32_t to);
    // Slots from `count` on are gone (after Remove and Renumber have moved the kept ones).
    void Truncate(size_t count);
    void Clear();
    bool placed(uint32_t slot) const { return slot < m_entries.size() && m_entries[slot].cell >= 0; }

    // Calls visit(slot, inside) for every placed slot in a cell whose box the view may see, or in the
    // list of wide boxes. `inside`: the whole cell is in view, so the slot's box is too; otherwise
    // the caller tests the slot's own box. Counts the boxes the view is tested against (a cell's,
    // and each slot's that is not inside) in lastTested().
    template <class Visit> void Query(const FrustumPlanes& view, Visit&& visit) {
        m_tested = 0;
        for (size_t c = 0; c < m_cells.size(); ++c) {
            Cell& cell = m_cells[c];
            if (cell.slots.empty()) continue;
            bool inside = false;
            if (c != kWideCell) {
                if (cell.stale) Rebox(cell);
                ++m_tested;
                if (!view.Intersects(cell.box)) continue;
                inside = view.Contains(cell.box);
            }
            if (!inside) m_tested += cell.slots.size();
            for (uint32_t slot : cell.slots) visit(slot, inside);
        }
    }
    // Boxes tested by the last Query.
    size_t lastTested() const { return m_tested; }

private:
    static constexpr size_t kWideCell = 0;
    struct Cell {
        std::vector<uint32_t> slots;
        Bounds box;          // around every member's box (looser after a member moved within)
        bool stale = false;  // a member left: box to be worked out again
    };
    struct Entry {
        int32_t cell = -1;       // -1: not placed
        uint32_t indexInCell = 0;
        Bounds box;
    };
    int32_t CellFor(const Bounds& box);
    void Leave(Entry& entry);
    void Rebox(Cell& cell);
    std::vector<Cell> m_cells = std::vector<Cell>(1);   // [kWideCell]: the wide boxes
    std::unordered_map<uint64_t, int32_t> m_cellIndex;  // grid coordinates -> cell
    std::vector<Entry> m_entries;                        // per slot
    size_t m_tested = 0;
};

} // namespace engine
