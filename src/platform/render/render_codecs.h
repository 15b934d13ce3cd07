/*
 * Converts material and mesh pointers to JSON and back. An empty pointer is written as null and a
 * set one as its name; reading hands the name to the shared library, and any JSON kind other than
 * null or a string is refused before the field is touched.
 */
#pragma once
// Scene-file forms of render fields: shared materials and meshes by name ("Water", "Cube").
// Include in registration .cpp files next to reflect.h.
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/reflect.h"

namespace engine {

template <> struct Codec<MaterialPtr> {
    static void Write(const MaterialPtr& v, Json& out, WriteContext&) { out = v ? Json(v->name()) : Json(nullptr); }
    static bool Read(const Json& in, MaterialPtr& v, ReadContext&) {
        if (in.is_null()) { v.reset(); return true; }
        if (!in.is_string()) return false;
        v = Materials::Load(in.get<std::string>());
        return true;
    }
    // Compares what identifies the asset in a scene, not the objects: two separate materials that
    // share a name count as equal.
    static bool Equal(const MaterialPtr& a, const MaterialPtr& b) { return (a ? a->name() : "") == (b ? b->name() : ""); }
};

template <> struct Codec<MeshPtr> {
    static void Write(const MeshPtr& v, Json& out, WriteContext&) { out = v ? Json(v->name()) : Json(nullptr); }
    static bool Read(const Json& in, MeshPtr& v, ReadContext&) {
        if (in.is_null()) { v.reset(); return true; }
        if (!in.is_string()) return false;
        v = Meshes::Load(in.get<std::string>());
        return true;
    }
    static bool Equal(const MeshPtr& a, const MeshPtr& b) { return (a ? a->name() : "") == (b ? b->name() : ""); }
};

} // namespace engine
