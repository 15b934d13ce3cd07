/*
 * Holds the editing rules of a mesh's vertex arrays, builds the primitive shapes and loads meshes
 * by name. The array setters keep two promises: an optional array is empty or as long as the
 * positions, and the triangle indices stay below the vertex count. That is why positions go in
 * first, both in Builder::Build and in LoadMeshFile. A library lookup tries the cached meshes,
 * then the primitive names, then a JSON asset, and stores whatever comes out, even an empty mesh.
 * Changes to the arrays raise the mesh's own version and one counter shared by all meshes.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/scene/assets.h"

namespace engine {
namespace {
// Relaxed order is enough because the number is only compared with an earlier reading; it does not
// publish mesh data to other threads.
std::atomic<uint64_t> g_meshEdits{0};
} // namespace

uint64_t Mesh::edits() { return g_meshEdits.load(std::memory_order_relaxed); }

// Call this after the arrays have changed. The version tells which mesh moved, the shared counter
// lets a reader skip looking at the meshes at all while it stands still.
void Mesh::Edited() {
    ++m_version;
    g_meshEdits.fetch_add(1, std::memory_order_relaxed);
}

// The copy starts at version 0 with no owner and does not call Edited(), since no existing mesh
// changed.
Mesh::Mesh(const Mesh& other)
    : m_name(other.m_name), m_vertices(other.m_vertices), m_normals(other.m_normals), m_uv(other.m_uv), m_colors(other.m_colors),
      m_triangles(other.m_triangles), m_bounds(other.m_bounds), m_version(0), m_instanceOwner{} {}

// Leaves m_version and m_instanceOwner out of the copy. Taking the other mesh's version could move
// this one backwards or leave it equal, and a reader comparing versions would then miss the new
// data.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    m_name = other.m_name;
    m_vertices = other.m_vertices;
    m_normals = other.m_normals;
    m_uv = other.m_uv;
    m_colors = other.m_colors;
    m_triangles = other.m_triangles;
    m_bounds = other.m_bounds;
    Edited();
    return *this;
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    m_vertices = std::move(vertices);
    const size_t n = m_vertices.size();
    // Arrays of the same length survive, so moving the points of a mesh keeps its normals,
    // coordinates and colours. The normals are then still those of the old shape until
    // RecalculateNormals() or SetNormals().
    if (m_normals.size() != n) m_normals.clear();
    if (m_uv.size() != n) m_uv.clear();
    if (m_colors.size() != n) m_colors.clear();
    // One index out of range drops the whole list: going from 8 vertices to 4 clears triangles
    // that use vertex 5, while a list using only 0 to 3 stays. With no vertices, a list that has
    // indices is always cleared.
    if (std::any_of(m_triangles.begin(), m_triangles.end(), [&](uint32_t i) { return i >= n; })) m_triangles.clear();
    RecalculateBounds();
    Edited();
}

namespace {
// Shared length check of the optional arrays. An empty array is accepted and removes the data, so
// for 4 vertices both 0 and 4 values pass and 3 are refused. On refusal the target keeps its old
// contents and the caller skips Edited().
template <class T> bool CheckedSet(std::vector<T>& target, std::vector<T>&& values, size_t vertexCount, const std::string& mesh, const char* what) {
    if (!values.empty() && values.size() != vertexCount) {
        Log::Warning(fmt::format("Mesh '{}': {} {} for {} vertices; not set", mesh, values.size(), what, vertexCount));
        return false;
    }
    target = std::move(values);
    return true;
}
} // namespace

bool Mesh::SetNormals(std::vector<glm::vec3> normals) {
    if (!CheckedSet(m_normals, std::move(normals), m_vertices.size(), m_name, "normals")) return false;
    Edited();
    return true;
}
bool Mesh::SetUVs(std::vector<glm::vec2> uv) {
    if (!CheckedSet(m_uv, std::move(uv), m_vertices.size(), m_name, "texture coordinates")) return false;
    Edited();
    return true;
}
bool Mesh::SetColors(std::vector<Color> colors) {
    if (!CheckedSet(m_colors, std::move(colors), m_vertices.size(), m_name, "colours")) return false;
    Edited();
    return true;
}
bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
    const size_t n = m_vertices.size();
    // An empty list passes both tests and removes the triangles. Because bad indices are refused
    // here, RecalculateNormals() can index the vertices without checking again.
    if (triangles.size() % 3 != 0 || std::any_of(triangles.begin(), triangles.end(), [&](uint32_t i) { return i >= n; })) {
        Log::Warning(fmt::format("Mesh '{}': triangle list of {} indices does not fit {} vertices; not set", m_name, triangles.size(), n));
        return false;
    }
    m_triangles = std::move(triangles);
    Edited();
    return true;
}
void Mesh::Clear() {
    m_vertices.clear();
    m_normals.clear();
    m_uv.clear();
    m_colors.clear();
    m_triangles.clear();
    m_bounds = {};
    Edited();
}

// Does not raise the version itself; SetVertices() calls it before Edited(), so the box already
// fits the positions when the version moves.
void Mesh::RecalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = {};
        return;
    }
    // Start from an inside-out box so that the first vertex sets both corners. lowest() is the
    // most negative float, whereas min() would be a tiny positive one and give a wrong upper
    // corner for negative positions. The empty case has returned above, so this inverted box is
    // never stored.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& v : m_vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_bounds = Bounds::MinMax(lo, hi);
}

// Smooth normals: each vertex sums the cross products of the triangles that use it, then the sum
// is scaled to length 1. Vertices at the same place but with different indices are not joined, so
// an edge with doubled vertices stays hard.
void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(m_vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        const uint32_t a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
        // Left unnormalized on purpose: its length is twice the triangle's area, so larger faces
        // weigh more in the sum.
        const glm::vec3 n = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex without triangles, or whose faces cancel out, has length 0; it gets an up
        // vector instead of a division by zero.
        n = len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    m_normals = std::move(normals);
    Edited();
}

// --- Primitives ---
// Front faces wind so that cross(b - a, c - a) points out of the surface (clockwise seen from outside
// in this left-handed, y-up, z-forward space).

namespace {
// Collects the vertices and triangles of one primitive. Add() grows positions, normals and
// coordinates together and returns the new index, which keeps the three arrays equally long.
struct Builder {
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> t;
    uint32_t Add(glm::vec3 p, glm::vec3 normal, glm::vec2 texcoord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(texcoord);
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Fixes the winding from the vertex normals, so callers may give the corners in either order.
    // If the face vector points against the summed normals, two corners are swapped. The normals
    // must therefore point outwards before a triangle is added.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const glm::vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {   // a-b-c-d around the quad
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Moves the arrays out, so a builder serves for one mesh. The positions must be set first
    // because the other setters check against their count; the results are not tested since Add()
    // and its returned indices already meet those checks.
    MeshPtr Build(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUVs(std::move(uv));
        mesh->SetTriangles(std::move(t));
        return mesh;
    }
};

constexpr float kPi = 3.14159265358979f;

// A latitude-longitude sphere of radius r; the upper half moved up by `stretch`, the lower down.
void Sphere(Builder& b, float r, float stretch, int segments, int rings) {
    // Indices below are relative to this, so a sphere can be added after other shapes in the same
    // builder.
    const uint32_t first = static_cast<uint32_t>(b.v.size());
    for (int y = 0; y <= rings; ++y) {
        const float lat = kPi * static_cast<float>(y) / static_cast<float>(rings);   // 0 top .. pi bottom
        // Runs to segments inclusive: the last column repeats the positions of the first with u =
        // 1 instead of 0, so the texture does not run backwards across the seam. With 24 segments
        // and 16 rings that makes 25 x 17 = 425 vertices.
        for (int x = 0; x <= segments; ++x) {
            const float lon = 2.0f * kPi * static_cast<float>(x) / static_cast<float>(segments);
            const glm::vec3 normal(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
            // The normal is left alone, only the position moves. For the capsule, radius 0.5 and
            // stretch 0.5 put the poles at y = 1 and y = -1, and the band between the halves
            // becomes the straight side.
            const float shift = normal.y >= 0.0f ? stretch : -stretch;
            const float u = static_cast<float>(x) / static_cast<float>(segments);
            const float vv = 1.0f - static_cast<float>(y) / static_cast<float>(rings);
            b.Add(normal * r + glm::vec3(0.0f, shift, 0.0f), normal, {u, vv});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < segments; ++x) {
            const uint32_t a = first + static_cast<uint32_t>(y) * row + static_cast<uint32_t>(x);
            const uint32_t c = a + row;
            // In the first and last row one edge of the cell shrinks to the pole, so the triangle
            // on that edge would have no area and is left out.
            if (y != 0) b.Tri(a, a + 1, c + 1);
            if (y != rings - 1) b.Tri(a, c + 1, c);
        }
}
} // namespace

MeshPtr MakePrimitive(PrimitiveType type) {
    Builder b;
    switch (type) {
    case PrimitiveType::Cube: {
        const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Each of the six faces gets its own four vertices, 24 in all, so normals stay flat and
        // every face shows the whole texture. The two faces of an axis share the same u and w; for
        // the negative one cross(u, w) points inwards and Tri() swaps the corners.
        for (int a = 0; a < 3; ++a)
            for (float sign : {1.0f, -1.0f}) {
                const glm::vec3 n = axes[a] * sign;
                const glm::vec3 u = axes[(a + 1) % 3] * 0.5f, w = axes[(a + 2) % 3] * 0.5f;
                const glm::vec3 c = n * 0.5f;
                const uint32_t i0 = b.Add(c - u - w, n, {0, 0}), i1 = b.Add(c + u - w, n, {1, 0});
                const uint32_t i2 = b.Add(c + u + w, n, {1, 1}), i3 = b.Add(c - u + w, n, {0, 1});
                b.Quad(i0, i1, i2, i3);
            }
        return b.Build("Cube");
    }
    case PrimitiveType::Sphere: Sphere(b, 0.5f, 0.0f, 24, 16); return b.Build("Sphere");
    case PrimitiveType::Capsule: Sphere(b, 0.5f, 0.5f, 24, 16); return b.Build("Capsule");
    case PrimitiveType::Cylinder: {
        const int segments = 24;
        // Bottom and top vertices alternate, so step s owns indices 2s and 2s + 1. The step at s =
        // 24 repeats the first position with u = 1 for the texture seam.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / segments;
            const glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
            const float u = static_cast<float>(s) / segments;
            b.Add(n * 0.5f + glm::vec3(0, -1, 0), n, {u, 0});
            b.Add(n * 0.5f + glm::vec3(0, 1, 0), n, {u, 1});
        }
        for (int s = 0; s < segments; ++s) {
            const uint32_t i = static_cast<uint32_t>(s * 2);
            // Bottom, next bottom, next top, top: for s = 0 the corners are 0, 2, 3, 1, which goes
            // around the quad as Quad() requires.
            b.Quad(i, i + 2, i + 3, i + 1);
        }
        // The caps have vertices of their own, because the rim needs vertical normals here and
        // sideways ones on the side wall.
        for (float y : {1.0f, -1.0f}) {
            const glm::vec3 n(0, y, 0);
            const uint32_t center = b.Add({0, y, 0}, n, {0.5f, 0.5f});
            // Read after the centre is added, so it is the index of the first rim vertex.
            const uint32_t ring = static_cast<uint32_t>(b.v.size());
            for (int s = 0; s <= segments; ++s) {
                const float a = 2.0f * kPi * static_cast<float>(s) / segments;
                b.Add({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
            }
            for (int s = 0; s < segments; ++s) b.Tri(center, ring + static_cast<uint32_t>(s), ring + static_cast<uint32_t>(s) + 1);
        }
        return b.Build("Cylinder");
    }
    case PrimitiveType::Plane: {
        const int cells = 10;
        const glm::vec3 n(0, 1, 0);
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                b.Add({static_cast<float>(x) - 5.0f, 0.0f, static_cast<float>(z) - 5.0f}, n,
                      {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                const uint32_t a = static_cast<uint32_t>(z * (cells + 1) + x);
                // A row holds 11 vertices, so the one behind a is a + 11 and its neighbour a + 12.
                // For the first cell the corners are 0, 1, 12, 11.
                b.Quad(a, a + 1, a + cells + 2, a + cells + 1);
            }
        return b.Build("Plane");
    }
    case PrimitiveType::Quad: {
        const glm::vec3 n(0, 0, -1);
        const uint32_t i0 = b.Add({-0.5f, -0.5f, 0}, n, {0, 0}), i1 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
        const uint32_t i2 = b.Add({0.5f, 0.5f, 0}, n, {1, 1}), i3 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
        b.Quad(i0, i1, i2, i3);
        return b.Build("Quad");
    }
    }
    // Reached only for a value outside the enumeration; gives an empty mesh rather than a null
    // pointer.
    return std::make_shared<Mesh>();
}

// --- Loading ---

namespace {
// Reads an array of number arrays. A missing key is fine and leaves `out` as it was; a wrong shape
// returns false, possibly with `out` half filled, so the caller must discard it. Items need N to 4
// numbers. Those beyond the vector's length are ignored, and components not given keep `fill`, so
// a colour of three numbers takes its alpha from white.
template <int N, class V> bool ReadVectors(const nlohmann::ordered_json& doc, const char* key, std::vector<V>& out, V fill) {
    const auto* arr = FindMember(doc, key);
    if (!arr) return true;
    if (!arr->is_array()) return false;
    out.clear();
    out.reserve(arr->size());
    for (const auto& item : *arr) {
        if (!item.is_array() || item.size() < static_cast<size_t>(N) || item.size() > 4) return false;
        V v = fill;
        for (size_t i = 0; i < item.size() && i < static_cast<size_t>(V::length()); ++i)
            if (!AsFloat(item[i], v[static_cast<int>(i)])) return false;
        out.push_back(v);
    }
    return true;
}

// Never returns null: on failure the result is an empty mesh carrying the requested name, which
// the library can cache. The name becomes part of a path, so the caller has to check it first.
MeshPtr LoadMeshFile(const std::string& name) {
    const std::string label = "meshes/" + name + ".json";
    std::string text, error;
    nlohmann::ordered_json doc;
    auto mesh = std::make_shared<Mesh>(name);
    if (ReadWholeFile(Assets::PathOf(label), text, 32 * 1024 * 1024) != ReadFileStatus::Ok) {
        Log::Warning(fmt::format("Mesh '{}' is neither a primitive nor an asset ({}); using an empty mesh", name, label));
        return mesh;
    }
    if (!ParseJson(text, doc, &error, 32 * 1024 * 1024) || !doc.is_object()) {
        Log::Warning(fmt::format("Mesh '{}' ({}): {}; using an empty mesh", name, label, error.empty() ? "not an object" : error));
        return mesh;
    }
    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
    bool ok = ReadVectors<3>(doc, "vertices", vertices, glm::vec3(0.0f)) && ReadVectors<3>(doc, "normals", normals, glm::vec3(0.0f)) &&
              ReadVectors<2>(doc, "uv", uv, glm::vec2(0.0f)) && ReadVectors<3>(doc, "colors", colors, Colors::white);
    if (const auto* tri = FindMember(doc, "triangles"); ok && tri) {
        ok = tri->is_array();
        for (size_t i = 0; ok && i < tri->size(); ++i) {
            int64_t index = 0;
            // The range makes the cast to 32 bits lossless. Whether the vertex exists is left to
            // SetTriangles(), which knows the count.
            ok = AsInt((*tri)[i], 0, UINT32_MAX, index);
            triangles.push_back(static_cast<uint32_t>(index));
        }
    }
    if (!ok) {
        Log::Warning(fmt::format("Mesh '{}' ({}): malformed arrays; using an empty mesh", name, label));
        return mesh;
    }
    mesh->SetVertices(std::move(vertices));
    // The chain stops at the first refusal, so the arrays after it are not set either; the
    // positions stay.
    if (!mesh->SetTriangles(std::move(triangles)) || !mesh->SetNormals(std::move(normals)) || !mesh->SetUVs(std::move(uv)) ||
        !mesh->SetColors(std::move(colors)))
        Log::Warning(fmt::format("Mesh '{}' ({}): array lengths disagree; parts dropped", name, label));
    // Also covers normals that were refused above. It needs the triangles in place, hence last.
    if (mesh->normals().empty()) mesh->RecalculateNormals();
    return mesh;
}
} // namespace

MeshPtr MeshLibrary::Load(std::string_view name) {
    // Compares current names, so a shared mesh renamed with SetName() is found under its new name
    // only. As this comes first, a mesh added as "Cube" takes the place of the primitive.
    for (const MeshPtr& m : m_meshes)
        if (m->name() == name) return m;
    MeshPtr mesh;
    if (auto primitive = EnumFromString<PrimitiveType>(name)) {
        mesh = MakePrimitive(*primitive);
    } else if (!IsSafeRenderAssetName(name)) {
        Log::Warning(fmt::format("Mesh name '{}' is not a plain asset name; using an empty mesh", name));
        mesh = std::make_shared<Mesh>(std::string(name));
    } else {
        mesh = LoadMeshFile(std::string(name));
    }
    // Failures are stored as well, so a bad name is logged and read from disk once, until Clear()
    // or an Add() under that name.
    m_meshes.push_back(mesh);
    return mesh;
}

void MeshLibrary::Add(MeshPtr mesh) {
    if (!mesh) return;
    // Replaces a mesh of the same name for later lookups; whoever holds the old pointer keeps the
    // old mesh alive.
    std::erase_if(m_meshes, [&](const MeshPtr& m) { return m->name() == mesh->name(); });
    m_meshes.push_back(std::move(mesh));
}

MeshPtr Meshes::Load(std::string_view name) { return RenderSystem::Resources().meshes.Load(name); }

} // namespace engine
