#pragma once
// Registers the render component types (MeshFilter, MeshRenderer, SkinnedMeshRenderer, Light,
// Camera, Skybox) with the type registry.
namespace engine {
void RegisterRenderTypes();
}
