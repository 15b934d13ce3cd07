/*
 * Lists, for the reflection layer, which members of the render components are stored and under
 * which keys. The keys are separate strings, so a C++ member can be renamed without changing them.
 * Material and mesh fields go through the codecs in render_codecs.h, which therefore has to be
 * included here.
 */
#include "platform/render/render_types.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_codecs.h"
#include "platform/render/renderer.h"

namespace engine {

void RegisterRenderTypes() {
    // Rect is a plain record and not a component; it is described here because Camera has a field
    // of that type.
    RegisterRecord<Rect>("Rect").Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height);
    RegisterComponent<MeshFilter>("MeshFilter").Field("mesh", &MeshFilter::m_mesh);
    RegisterComponent<MeshRenderer>("MeshRenderer")
        .Field("materials", &MeshRenderer::m_materials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
    // Carries its own mesh field, whereas MeshRenderer lists none and the mesh is stored with
    // MeshFilter.
    RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Field("mesh", &SkinnedMeshRenderer::m_mesh)
        .Field("materials", &SkinnedMeshRenderer::m_materials)
        .Field("castShadows", &SkinnedMeshRenderer::castShadows)
        .Field("receiveShadows", &SkinnedMeshRenderer::receiveShadows);
    RegisterComponent<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows)
        .Field("cullingMask", &Light::cullingMask);
    // The camera's targetTexture is not listed, so this table does not store it.
    RegisterComponent<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Field("rect", &Camera::rect);
    RegisterComponent<Skybox>("Skybox").Field("material", &Skybox::material);
}

} // namespace engine
