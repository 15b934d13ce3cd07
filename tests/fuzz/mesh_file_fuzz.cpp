// Mesh files: whatever meshes/<name>.json holds, the loader gives a mesh (empty when refused) whose
// triangles index its own vertices and whose other arrays match the vertex count, the same each time.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/render/mesh.h"
#include "platform/scene/assets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Assets::SetDir(fuzz::ScratchAssets());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteAsset("meshes/FuzzMesh.json", data, size);
    engine::MeshLibrary first, second;
    const engine::MeshPtr mesh = first.Load("FuzzMesh");
    fuzz::Check(mesh != nullptr && mesh->name() == "FuzzMesh", "no mesh of that name");
    const size_t vertices = mesh->vertices().size();
    fuzz::Check(mesh->triangles().size() % 3 == 0, "a triangle list that is not whole triangles");
    for (uint32_t index : mesh->triangles()) fuzz::Check(index < vertices, "a triangle names a vertex the mesh lacks");
    fuzz::Check(mesh->normals().empty() || mesh->normals().size() == vertices, "normals of another count");
    fuzz::Check(mesh->uv().empty() || mesh->uv().size() == vertices, "uvs of another count");
    fuzz::Check(mesh->colors().empty() || mesh->colors().size() == vertices, "colours of another count");
    const engine::MeshPtr again = second.Load("FuzzMesh");
    fuzz::Check(again->vertices() == mesh->vertices() && again->triangles() == mesh->triangles(),
                "a mesh file reads differently twice");
    return 0;
}
