#pragma once
// Meshes: vertex positions with optional normals, texture coordinates and colours per vertex, and a
// triangle index list. Built-in primitives (Cube, Sphere, Cylinder, Plane, Capsule, Quad) or assets
// from assets/meshes/<name>.json:
//   {"vertices": [[x, y, z], ...], "normals": [...], "uv": [[u, v], ...], "colors": [[r, g, b, a], ...],
//    "triangles": [0, 1, 2, ...]}
// Reads return the arrays; writes replace a whole array (as game code edits texture coordinates or
// colours: read, change, store back) and are refused (logged) when their length does not match.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/color.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/bounds.h"
#include "platform/scene/handle.h"

namespace engine {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };


class Mesh {
public:
    explicit Mesh(std::string name = "Mesh") : m_name(std::move(name)) {}
    Mesh(const Mesh& other);   // a copy is never an instance of anything
    Mesh& operator=(const Mesh& other);   // takes the data; stays whoever's copy it was

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    const std::vector<glm::vec3>& vertices() const { return m_vertices; }
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    const std::vector<glm::vec2>& uv() const { return m_uv; }
    const std::vector<Color>& colors() const { return m_colors; }
    const std::vector<uint32_t>& triangles() const { return m_triangles; }
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }

    // New positions; other arrays of another length are dropped (as a new vertex set makes them stale).
    void SetVertices(std::vector<glm::vec3> vertices);
    bool SetNormals(std::vector<glm::vec3> normals);
    bool SetUVs(std::vector<glm::vec2> uv);
    bool SetColors(std::vector<Color> colors);
    // Count a multiple of 3 and every index below the vertex count.
    bool SetTriangles(std::vector<uint32_t> triangles);
    void Clear();

    const Bounds& bounds() const { return m_bounds; }
    void RecalculateBounds();
    void RecalculateNormals();
    uint64_t version() const { return m_version; }
    // Edits of any mesh so far (a copy made is not one): while it stands, no mesh's version moved.
    static uint64_t edits();

    // A handle, not an address: a later component at the same address is not the owner.
    Handle instanceOwner() const { return m_instanceOwner; }

private:
    friend class MeshFilter;
    void Edited();
    std::string m_name;
    std::vector<glm::vec3> m_vertices, m_normals;
    std::vector<glm::vec2> m_uv;
    std::vector<Color> m_colors;
    std::vector<uint32_t> m_triangles;
    Bounds m_bounds;
    uint64_t m_version = 0;
    Handle m_instanceOwner{};
};
using MeshPtr = std::shared_ptr<Mesh>;

// A fresh primitive mesh (unit sized like the familiar editors': cube 1, sphere diameter 1,
// cylinder and capsule height 2, plane 10 x 10 facing up, quad 1 x 1 facing -z).
MeshPtr MakePrimitive(PrimitiveType type);

// Meshes by name: primitives ("Cube", ...) and assets. Shared: every user of a name gets the same mesh.
class MeshLibrary {
public:
    // A missing or broken asset logs a line and gives an empty mesh of that name.
    MeshPtr Load(std::string_view name);
    void Add(MeshPtr mesh);
    void Clear() { m_meshes.clear(); }

private:
    std::vector<MeshPtr> m_meshes;
};

namespace Meshes {
MeshPtr Load(std::string_view name);   // the current world's render resources
} // namespace Meshes

} // namespace engine

STOMP_ENUM_NAMES(engine::PrimitiveType, "Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad");
