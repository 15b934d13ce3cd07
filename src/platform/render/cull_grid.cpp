/*
 * Tests boxes against a view's six clip planes and files slots under ground cells, so that a query
 * can drop or accept a cell as a whole. An entry and its cell point at each other: entry.cell and
 * entry.indexInCell name the place in cell.slots that holds the slot, and Place, Leave and
 * Renumber change both sides together. Cell boxes grow at once but shrink late: Leave marks the
 * cell stale, and Rebox works the box out when a query next needs it.
 */
#include "platform/render/cull_grid.h"

#include <cmath>

namespace engine {
namespace {
Bounds Union(const Bounds& a, const Bounds& b) { return Bounds::MinMax(glm::min(a.min(), b.min()), glm::max(a.max(), b.max())); }

// Beyond this a centre is no place on any level: such a box goes with the wide ones.
constexpr float kFarthestCentre = 1.0e6f;
} // namespace

// A point is inside when -w <= x, y, z <= w in clip space, so each plane is the last row plus or
// minus another. The planes are not normalised: good for sign tests, not for distances.
FrustumPlanes::FrustumPlanes(const glm::mat4& m) {
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
}

bool FrustumPlanes::Intersects(const Bounds& b) const {
    for (const glm::vec4& p : planes) {
        const glm::vec3 n(p);
        // The corner farthest along the inward normal: if even this one is behind the plane, the
        // whole box is.
        const glm::vec3 corner = b.center + glm::vec3(n.x >= 0 ? b.extents.x : -b.extents.x, n.y >= 0 ? b.extents.y : -b.extents.y,
                                                      n.z >= 0 ? b.extents.z : -b.extents.z);
        if (glm::dot(n, corner) + p.w < 0.0f) return false;
    }
    return true;
}

bool FrustumPlanes::Contains(const Bounds& b) const {
    for (const glm::vec4& p : planes) {
        const glm::vec3 n(p);
        // The opposite corner, the deepest against the normal: with this one in front, the rest of
        // the box is too.
        const glm::vec3 corner = b.center - glm::vec3(n.x >= 0 ? b.extents.x : -b.extents.x, n.y >= 0 ? b.extents.y : -b.extents.y,
                                                      n.z >= 0 ? b.extents.z : -b.extents.z);
        if (glm::dot(n, corner) + p.w < 0.0f) return false;
    }
    return true;
}

int32_t CullGrid::CellFor(const Bounds& box) {
    const glm::vec3& c = box.center;
    const bool usable = std::isfinite(c.x) && std::isfinite(c.z) && std::isfinite(box.extents.x) && std::isfinite(box.extents.z) &&
                        std::abs(c.x) < kFarthestCentre && std::abs(c.z) < kFarthestCentre;
    if (!usable || box.extents.x > kCellSize || box.extents.z > kCellSize) return static_cast<int32_t>(kWideCell);
    // Floor keeps negative coordinates apart: x = 20 gives 1 and x = -5 gives -1, where a plain
    // cast would fold -5 and 5 into cell 0.
    const auto ix = static_cast<int32_t>(std::floor(c.x / kCellSize)), iz = static_cast<int32_t>(std::floor(c.z / kCellSize));
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) | static_cast<uint32_t>(iz);
    auto [it, added] = m_cellIndex.try_emplace(key, static_cast<int32_t>(m_cells.size()));
    if (added) m_cells.emplace_back();
    return it->second;
}

void CullGrid::Leave(Entry& entry) {
    Cell& cell = m_cells[static_cast<size_t>(entry.cell)];
    const uint32_t last = cell.slots.back();
    // The last slot fills the hole, so its own indexInCell has to follow.
    cell.slots[entry.indexInCell] = last;
    m_entries[last].indexInCell = entry.indexInCell;
    cell.slots.pop_back();
    cell.stale = true;
    entry.cell = -1;
}

void CullGrid::Rebox(Cell& cell) {
    cell.stale = false;
    if (cell.slots.empty()) return;
    cell.box = m_entries[cell.slots.front()].box;
    for (uint32_t slot : cell.slots) cell.box = Union(cell.box, m_entries[slot].box);
}

void CullGrid::Place(uint32_t slot, const Bounds& box) {
    if (slot >= m_entries.size()) m_entries.resize(slot + 1);
    const int32_t target = CellFor(box);
    Entry& entry = m_entries[slot];
    if (entry.cell >= 0 && entry.cell != target) Leave(entry);
    entry.box = box;
    // Taken after CellFor, which may grow m_cells and move the cells.
    Cell& cell = m_cells[static_cast<size_t>(target)];
    if (entry.cell < 0) {
        entry.cell = target;
        entry.indexInCell = static_cast<uint32_t>(cell.slots.size());
        cell.slots.push_back(slot);
        if (cell.slots.size() == 1 && !cell.stale) {
            cell.box = box;
            return;
        }
    }
    if (!cell.stale) cell.box = Union(cell.box, box);
}

void CullGrid::Remove(uint32_t slot) {
    if (placed(slot)) Leave(m_entries[slot]);
}

// The cell's box stays as it is, since the same box goes on under another number.
void CullGrid::Renumber(uint32_t from, uint32_t to) {
    if (!placed(from)) {
        if (to < m_entries.size()) m_entries[to].cell = -1;
        return;
    }
    Entry moved = m_entries[from];
    m_entries[from].cell = -1;
    m_cells[static_cast<size_t>(moved.cell)].slots[moved.indexInCell] = to;
    m_entries[to] = moved;
}

void CullGrid::Truncate(size_t count) {
    if (count < m_entries.size()) m_entries.resize(count);
}

void CullGrid::Clear() {
    m_cells.assign(1, Cell{});
    m_cellIndex.clear();
    m_entries.clear();
}

} // namespace engine
