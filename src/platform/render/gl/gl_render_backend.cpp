/*
 * Draws a world's cameras with OpenGL, from one shader source compiled into several program kinds,
 * meshes uploaded on demand and instanced batches. A frame runs BeginFrame, DrawCamera per camera,
 * then EndFrame, which stretches a scaled picture over the screen, calls the overlay and frees
 * meshes long unused. DrawCamera turns draw items into instances, looks and entries, sorts them
 * into runs, uploads one instance buffer and draws opaque batches, blobs, sky, transparent batches
 * and effects in that order. The scratch lists and camera values in Impl are rewritten per camera,
 * so they hold good only until the next DrawCamera.
 */
#include "platform/render/gl/gl_render_backend.h"

// [SECTION] index: shaders, GPU meshes, off-screen targets, material resolution, the camera pass
// (sky, batches, blobs, particles, trails), screenshots.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include "platform/fx/particle_system.h"
#include "platform/fx/trail_renderer.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gl_texture_cache.h"
#include "platform/render/light.h"
#include "platform/render/render_scale.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

// [SECTION] Shaders

// The scene's programs, one per drawing kind, made from one source with a few switches so that no
// pixel pays for a branch it does not take (the software renderer shades every pixel on the CPU).
// Lighting and fog are worked out per vertex, where the low-poly, flat-shaded meshes read the same:
// the fragment stage is one multiply and one add, with a texture fetch and a mirror fetch only in
// the kinds that have them. Fog folds into the vertex colour: (c * t + e) * f + fog * (1 - f) is
// (c * f) * t + (e * f + fog * (1 - f)).
//   LIT       the scene's lights, ambient light and "_LightMapPower" (else unlit)
//   TEXTURED  "_MainTex" sampled (else the colour alone: no fetch of the white picture)
//   REFLECT   a planar mirror's picture, half and half with the surface, in screen space
//   DISC      a soft round spot fading to its rim (blobs, particles) instead of a texture
constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uTexST;
uniform int uFogMode;           // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;        // density, start, end
#ifdef LIT
uniform vec3 uAmbient;
uniform float uLightMapPower;
uniform int uLightCount;
uniform vec4 uLightPos[4];      // w 0: direction the light travels; w 1: position
uniform vec4 uLightColor[4];    // rgb x intensity, a = range
#endif
out vec2 vUv;
out vec4 vColor;                // albedo x light x fog share
out vec3 vAdd;                  // emission x fog share + the fog's own colour
#ifdef REFLECT
out float vReflWeight;
#endif
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vec4 viewPos = uView * world;
    gl_Position = uProj * viewPos;
    vUv = aUv * uTexST.xy + uTexST.zw;
    vec4 color = aColor * iColor;
#ifdef LIT
    vec3 n = normalize(mat3(iModel) * aNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float attenuation = 1.0;
        if (uLightPos[i].w == 0.0) {
            l = -normalize(uLightPos[i].xyz);
        } else {
            vec3 toLight = uLightPos[i].xyz - world.xyz;
            float dist = max(length(toLight), 1e-4);
            l = toLight / dist;
            float k = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
            attenuation = k * k;
        }
        light += uLightColor[i].rgb * max(dot(n, l), 0.0) * attenuation;
    }
    // No baked lightmaps here: "_LightMapPower" adds a warm glow of lit interiors on top.
    color.rgb *= light + vec3(0.42, 0.36, 0.26) * uLightMapPower;
#endif
    float f = 1.0;
    float depth = -viewPos.z;
    if (uFogMode == 1) f = (uFogParams.z - depth) / max(uFogParams.z - uFogParams.y, 1e-4);
    else if (uFogMode == 2) f = exp(-uFogParams.x * depth);
    else if (uFogMode == 3) f = exp(-(uFogParams.x * depth) * (uFogParams.x * depth));
    f = clamp(f, 0.0, 1.0);
#ifdef REFLECT
    color.rgb *= 0.5;
    vReflWeight = 0.5 * f;
#endif
    vColor = vec4(color.rgb * f, color.a);
    vAdd = iEmission.rgb * f + uFogColor * (1.0 - f);
}
)";

// DISC wins over TEXTURED when both are set. Its alpha is full up to a quarter of the radius, one
// half at 0.625 and zero from the rim out, so the quad's corners vanish. vAdd comes after the
// texture, which therefore does not tint emission or fog. gl_FragCoord counts in the target's
// pixels, so uViewport has to be in them too for the mirror lookup to run from 0 to 1 over the
// viewport.
constexpr const char* kSceneFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vAdd;
#ifdef REFLECT
in float vReflWeight;
uniform sampler2D uReflTex;
uniform vec4 uViewport;
#endif
#ifdef TEXTURED
uniform sampler2D uMainTex;
#endif
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#ifdef DISC
    // Faint rims blend to nothing: no discard, the depth buffer is not written here.
    c.a *= 1.0 - smoothstep(0.25, 1.0, length(vUv * 2.0 - 1.0));
#elif defined(TEXTURED)
    c *= texture(uMainTex, vUv);
#endif
    vec3 rgb = c.rgb + vAdd;
#ifdef REFLECT
    rgb += texture(uReflTex, (gl_FragCoord.xy - uViewport.xy) / uViewport.zw).rgb * vReflWeight;
#endif
    fragColor = vec4(rgb, c.a);
}
)";

// A gradient sky behind everything: a grid over the screen at the far plane, its colour worked out
// per vertex (the gradient is smooth, so a 12 x 48 grid reads as a per-pixel one).
constexpr int kSkyColumns = 12, kSkyRows = 48;
// Needs no vertex buffer: the position comes from gl_VertexID, six vertices to a cell. Vertex 79
// is corner 1 of cell 13, which on a 12-wide grid is column 1, row 1, so it stands at grid point
// (2, 1). The view direction is the far point minus the near one, and its height y picks the blend
// from horizon to sky or to ground. Writing z = w = 1 puts the sky at depth 1.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform ivec2 uGrid;
out vec3 vColor;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    ivec2 offsets[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    ivec2 at = ivec2(cell % uGrid.x, cell / uGrid.x) + offsets[corner];
    vec2 p = vec2(at) / vec2(uGrid) * 2.0 - 1.0;
    vec4 nearP = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 farP = uInvViewProj * vec4(p, 1.0, 1.0);
    float y = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w).y;
    vColor = y > 0.0 ? mix(uHorizonColor, uSkyColor, pow(y, 0.6)) : mix(uHorizonColor, uGroundColor, pow(-y, 0.4));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The colour arrives interpolated from the grid's corners; alpha 1 keeps the sky opaque in a
// target's picture as well.
constexpr const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// `prefix` goes before the source: kGlslPrelude and the kind's switches.
GLuint Compile(GLenum kind, const std::string& prefix, const char* source) {
    // The prefix has to be the first string, because the version line must precede any other code
    // and the switches must be defined before the source tests them. The null lengths below tell
    // GL that both strings end in a zero. A failure is logged with GL's own message, and the
    // shader's name is returned all the same.
    const GLuint s = glCreateShader(kind);
    const char* parts[2] = {prefix.c_str(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        Log::Error(fmt::format("GL shader did not compile: {}", log));
    }
    return s;
}

// Both stages get the same prefix, so a switch such as REFLECT adds the output in the vertex stage
// and the matching input in the fragment stage together.
GLuint Link(const char* vertex, const char* fragment, const std::string& prefix = {}) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, prefix, vertex), fs = Compile(GL_FRAGMENT_SHADER, prefix, fragment);
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        Log::Error(fmt::format("GL program did not link: {}", log));
    }
    // The shaders are still attached, so this only marks them: GL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return p;
}

// The scene program's switches, as bits of its index in the backend's table.
enum ProgramKind : unsigned { kLit = 1, kTextured = 2, kReflect = 4, kDisc = 8, kProgramKinds = 16 };

struct SceneProgram {
    // Zero until Use first needs this kind.
    GLuint id = 0;
    // A location stays -1 when the kind's switches leave that uniform out. GL ignores a glUniform
    // call on -1, which lets Use set the full list whatever the kind.
    GLint uView = -1, uProj = -1, uTexST = -1, uMainTex = -1, uReflTex = -1, uViewport = -1, uAmbient = -1, uLightMapPower = -1,
          uLightCount = -1, uLightPos = -1, uLightColor = -1, uFogMode = -1, uFogColor = -1, uFogParams = -1;
    // Zero matches the serial before the first pass, so programs made in the constructor get no
    // camera values until SetCommonUniforms has counted up.
    uint64_t cameraSerial = 0;   // the camera pass whose common values it holds
};

// What every scene program of one camera pass shares, set on each when it is first used in the pass.
struct CameraUniforms {
    // Counted up by SetCommonUniforms; a program whose cameraSerial differs still holds an earlier
    // pass's values.
    uint64_t serial = 0;
    glm::mat4 view{1.0f}, projection{1.0f};
    glm::vec4 viewport{0.0f};
    glm::vec3 ambient{0.0f};
    int fogMode = 0;
    glm::vec3 fogColor{0.0f}, fogParams{0.0f};
    int lightCount = 0;
    // Four of each, matching the array sizes in the vertex shader. A change here needs one there
    // and in the limits of SetCommonUniforms.
    glm::vec4 lightPositions[4]{}, lightColors[4]{};
};

struct Instance {
    // The layout is what SetupInstanceAttributes describes to GL: the matrix at locations 4 to 7,
    // the colour at 8, the emission at 9.
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    glm::vec4 emission{0.0f};
};
// 64 bytes of matrix and 16 each for colour and emission: padding or a new field would change the
// stride the attribute offsets count on.
static_assert(sizeof(Instance) == 96);

// What tells two batches apart besides the mesh.
struct Look {
    // LookFor puts the white picture here when there is no other, and DrawBatches takes that as
    // the sign to use an untextured program.
    GLuint texture = 0;
    glm::vec4 texST{1.0f, 1.0f, 0.0f, 0.0f};
    // Zero means no mirror.
    GLuint reflection = 0;
    float lightMapPower = 0.0f;
    bool transparent = false;
    bool unlit = false;
    // Compared exactly, floats included: two materials share a batch only when each of these
    // values is the same. The tint and the emission are not here because they travel per instance.
    bool operator==(const Look&) const = default;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    // triangleCount holds the length of the mesh's index list, three to a triangle, not the number
    // of triangles. It is used to notice a changed mesh.
    size_t vertexCount = 0, triangleCount = 0;
    glm::vec3 boundsCenter{0.0f}, boundsExtents{0.0f};
    // The frame number of the last MeshFor call, by which EndFrame judges what to free.
    int64_t lastUsed = 0;
};

struct Target {
    // For a RenderTexture, color names a texture, since materials sample it; for the scaled scene
    // it names a renderbuffer. The two need different delete calls.
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, depthBits = 0;
};

struct BatchEntry {
    // Points into the meshes map. Adding to an unordered_map does not move its elements, so it
    // stays good while a camera's list is built; EndFrame erases, after which old entries must not
    // be followed.
    const GpuMesh* mesh = nullptr;
    uint32_t look = 0;        // index into the frame's looks
    uint32_t instance = 0;    // index into the frame's instances
    float depth = 0.0f;       // distance along the view direction
};

// A run of equal (mesh, look) entries, and where it stands along the view direction.
struct BatchRun {
    // Half-open range [first, end) in entries as they stood before OrderRuns rearranged them.
    size_t first = 0, end = 0;
    float nearest = 0.0f, farthest = 0.0f;
    bool transparent = false;
};

// Looks for the words anywhere in the name, with case counting, so "Unlit/Transparent" is
// transparent here and also unlit in LookFor.
bool ShaderIsTransparent(const std::string& shader) {
    for (const char* word : {"Transparent", "Fade", "Particles", "Unlit/Transparent"})
        if (shader.find(word) != std::string::npos) return true;
    return false;
}

} // namespace

// [SECTION] State

struct GlRenderBackend::Impl {
    SceneProgram programs[kProgramKinds];   // made on first use
    CameraUniforms camera;
    GLuint sky = 0;
    GLint uInvViewProj = -1, uSkyColor = -1, uHorizonColor = -1, uGroundColor = -1, uGrid = -1;
    // One buffer shared by batches, blobs and effects, and refilled for each camera.
    // instanceCapacity is its size in bytes, not in instances.
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    // The sky has no vertex attributes, but a core profile still wants a vertex array bound for a
    // draw.
    GLuint emptyVao = 0;
    // Dynamic geometry (particle quads, trail ribbons): positions, uvs and colours per vertex.
    GLuint dynamicVao = 0, dynamicVbo = 0;
    size_t dynamicCapacity = 0;
    // Kept out of the meshes map, so the sweep in EndFrame leaves it alone and the destructor
    // frees it.
    GpuMesh quad;   // unit quad in x-z, centred (blobs)

    GlTextureCache textures;
    // The key is only an address and the mesh is not held by it; MeshFor checks whether the upload
    // still fits what stands there.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<uint64_t, Target> targets;   // by the picture's handle key
    // In force until SetSurfaceSize is called.
    int surfaceWidth = 1280, surfaceHeight = 720;
    int64_t frame = 0;
    // The screen's cameras draw here while the render scale is below 1 (see ScreenFramebuffer).
    float renderScale = 1.0f;
    Target scene;
    // A scale within a thousandth of 1 counts as full size, so that rounding does not bring in an
    // extra target and a stretch.
    bool Scaled() const { return renderScale < 0.999f; }
    GLuint ScreenFramebuffer();

    // Per-frame scratch, capacity kept.
    std::vector<Instance> instances;
    // Refilled for each camera: an index from LookFor means nothing in the next pass.
    std::vector<Look> looks;
    std::vector<BatchEntry> entries;
    // OrderRuns builds the new order here and swaps it with entries, so both keep their memory.
    std::vector<BatchEntry> sortedEntries;
    std::vector<BatchRun> runs;
    std::vector<Instance> blobs;
    struct DynamicVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    std::vector<DynamicVertex> dynamicVertices;
    std::vector<Instance> batchScratch;

    // Particle systems and trails of the world, looked up again when its components change.
    uint64_t seenEnabledVersion = UINT64_MAX;
    // Kept beside the version because two worlds may stand at the same version number.
    uint64_t seenWorld = 0;
    std::vector<Ref<ParticleSystem>> particleSystems;
    std::vector<Ref<TrailRenderer>> trails;
    World* world = nullptr;

    void UploadMesh(GpuMesh& g, const Mesh& mesh);
    GpuMesh* MeshFor(const Mesh& mesh);
    Target* TargetFor(RenderTexture& texture);
    uint32_t LookFor(const Renderer& r, Instance& instance);
    void SetupInstanceAttributes(size_t firstInstance);
    void DrawSky(const CameraView& view, const Material& sky);
    void SetCommonUniforms(const CameraView& view, const glm::vec4& viewport);
    SceneProgram& Use(unsigned kind);
    void DrawBatches(bool transparent, GlFrameStats& stats);
    void OrderRuns();
    void DrawBlobs(GlFrameStats& stats);
    void UploadInstances();
    // Places in the instance buffer of the latest UploadInstances, counted in instances; DrawBlobs
    // and DrawEffects start reading there.
    size_t blobsFirst = 0, identityIndex = 0;
    void DrawEffects(const CameraView& view, GlFrameStats& stats);
    void RefreshEffectLists(World& world);
};

// Interleaves the mesh's separate arrays into one vertex buffer and records the layout in the
// mesh's vertex array. Called again for a changed mesh, it keeps the three GL names and replaces
// their contents.
void GlRenderBackend::Impl::UploadMesh(GpuMesh& g, const Mesh& mesh) {
    struct Vertex {
        glm::vec3 position, normal;
        glm::vec2 uv;
        glm::vec4 color;
    };
    const auto& v = mesh.vertices();
    std::vector<Vertex> data(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        data[i].position = v[i];
        // Normals, uvs and colours may be shorter than the positions. The gaps get an upward
        // normal, uv zero and white, which leaves the instance colour as it is.
        data[i].normal = i < mesh.normals().size() ? mesh.normals()[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        data[i].uv = i < mesh.uv().size() ? mesh.uv()[i] : glm::vec2(0.0f);
        data[i].color = i < mesh.colors().size() ? mesh.colors()[i] : glm::vec4(1.0f);
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    // Bound before the rest, because the attribute pointers and the index buffer are recorded in
    // the vertex array that is bound at the time.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(uint32_t)), mesh.triangles().data(),
                 GL_STATIC_DRAW);
    // Unbound before anything else binds an index buffer, which would otherwise replace this
    // mesh's.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.triangles().size());
    // From here on are the values MeshFor compares. One left out would make it upload the mesh
    // again on each draw.
    g.version = mesh.version();
    g.vertexCount = v.size();
    g.triangleCount = mesh.triangles().size();
    g.boundsCenter = mesh.bounds().center;
    g.boundsExtents = mesh.bounds().extents;
}

// Meshes are known by address; the version, the counts and the bounds tell a changed mesh (or a new
// mesh at a freed one's address) from the one uploaded.
GpuMesh* GlRenderBackend::Impl::MeshFor(const Mesh& mesh) {
    // A mesh without indices gets no entry and no GL objects; DrawCamera skips the item on null.
    if (mesh.triangles().empty()) return nullptr;
    GpuMesh& g = meshes[&mesh];
    if (!g.vao || g.version != mesh.version() || g.vertexCount != mesh.vertices().size() || g.triangleCount != mesh.triangles().size() ||
        g.boundsCenter != mesh.bounds().center || g.boundsExtents != mesh.bounds().extents)
        UploadMesh(g, mesh);
    g.lastUsed = frame;
    return &g;
}

// Gives the GL picture for a texture, making it on first use and again when its size or depth
// changed. A remade target has a new colour id, so callers ask each time instead of keeping one;
// LookFor does so for each camera.
Target* GlRenderBackend::Impl::TargetFor(RenderTexture& texture) {
    Target& t = targets[texture.handle().key()];
    if (t.fbo && t.width == texture.width() && t.height == texture.height() && t.depthBits == texture.depth()) return &t;
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        // A texture asked for with depth 0 has no renderbuffer to free.
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        t = Target{};
    }
    t.width = texture.width();
    t.height = texture.height();
    t.depthBits = texture.depth();
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Set because GL's default minifying filter expects mipmaps, and without them the texture
    // would count as incomplete and sample black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (t.depthBits > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // 16 and 32 have formats of their own, the latter in floating point; any other positive
        // value gets 24 bits.
        const GLenum format = t.depthBits == 16 ? GL_DEPTH_COMPONENT16 : t.depthBits == 32 ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
        glRenderbufferStorage(GL_RENDERBUFFER, format, t.width, t.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Warning(fmt::format("RenderTexture '{}': the GL framebuffer is incomplete; it shows nothing", texture.name()));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return &t;
}

// The framebuffer the screen's cameras draw into: the screen's own at full scale, else the scaled
// scene target (colour and depth), made again when the surface or the scale changed.
GLuint GlRenderBackend::Impl::ScreenFramebuffer() {
    if (!Scaled()) return 0;
    // At 1280 x 720 and a scale of 0.75 this gives 960 x 540. The lower limit of 1 keeps a tiny
    // surface from asking for an empty buffer.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(surfaceWidth) * renderScale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(surfaceHeight) * renderScale)));
    if (scene.fbo && scene.width == w && scene.height == h) return scene.fbo;
    // The names are made once; on a later change of size only their storage is set again below.
    if (!scene.fbo) {
        glGenFramebuffers(1, &scene.fbo);
        glGenRenderbuffers(1, &scene.color);
        glGenRenderbuffers(1, &scene.depth);
    }
    scene.width = w;
    scene.height = h;
    // Renderbuffers will do, since the scene is copied to the screen by a blit and not sampled by
    // a shader.
    glBindRenderbuffer(GL_RENDERBUFFER, scene.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scene.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("Render scale: the GL framebuffer is incomplete; drawing at full resolution");
        // Makes Scaled() false, so EndFrame does not stretch a picture that was not drawn.
        renderScale = 1.0f;
        return 0;
    }
    return scene.fbo;
}

// [SECTION] Material resolution: the renderer's first material, under its property block.

uint32_t GlRenderBackend::Impl::LookFor(const Renderer& r, Instance& instance) {
    // Fills the instance's colour and emission and returns the index of the look holding the rest.
    // Each value is sought in the property block first, then in the material, which may be null,
    // then falls back to a default.
    const Material* material = r.sharedMaterial();
    const MaterialPropertyBlock& block = r.propertyBlock();
    Look look;
    auto color = [&](std::string_view name, bool& found) -> Color {
        // found tells a property that is missing from one that is set to black, which decides
        // whether the next name is tried.
        found = true;
        if (block.HasColor(name)) return block.GetColor(name);
        if (material && material->HasProperty(name)) return material->GetColor(name);
        found = false;
        return Color(0.0f);
    };
    auto number = [&](std::string_view name, float fallback) -> float {
        if (block.HasFloat(name)) return block.GetFloat(name);
        if (material && material->HasProperty(name)) return material->GetFloat(name);
        return fallback;
    };
    bool found = false;
    Color albedo = color("_Color", found);
    if (!found) albedo = color("_MainColor", found);
    if (!found) albedo = Colors::white;
    instance.color = albedo;
    const Color emission = color("_EmissionColor", found);
    // The strength is multiplied in here, so the shader adds the result as it stands. With
    // emission (1, 0.5, 0) and strength 2 the instance carries (2, 1, 0).
    instance.emission = found ? glm::vec4(glm::vec3(emission) * number("_EmissionStrength", 1.0f), 0.0f) : glm::vec4(0.0f);
    look.lightMapPower = number("_LightMapPower", 0.0f);

    auto texture = [&](std::string_view name) -> const MaterialProperty* {
        for (const MaterialProperty& p : block.properties())
            if (p.type == MaterialPropertyType::Texture && p.name == name) return &p;
        if (material)
            for (const MaterialProperty& p : material->properties())
                if (p.type == MaterialPropertyType::Texture && p.name == name) return &p;
        return nullptr;
    };
    if (const MaterialProperty* main = texture("_MainTex")) {
        const MaterialTexture& t = main->texture;
        // A live render texture goes before an asset named in the same property.
        if (RenderTexture* picture = t.renderTexture.get()) look.texture = TargetFor(*picture)->color;
        else if (!t.asset.empty()) look.texture = textures.Get(t.asset);
        look.texST = glm::vec4(t.scale, t.offset);
    }
    if (const MaterialProperty* reflection = texture("_ReflectionTex"))
        if (RenderTexture* picture = reflection->texture.renderTexture.get()) look.reflection = TargetFor(*picture)->color;
    // Also catches a zero from the lines above, so a look never has texture 0.
    if (!look.texture) look.texture = textures.White();
    const std::string& shader = material ? material->shader() : std::string();
    // Decided by the tint's alpha and the shader's name; the texture's own alpha plays no part.
    look.transparent = albedo.a < 0.999f || ShaderIsTransparent(shader);
    // rfind from position 0 can match only at the start, so this asks whether the name begins with
    // "Unlit".
    look.unlit = shader.rfind("Unlit", 0) == 0;

    // Searched in a row, so the cost grows with the number of different looks in a camera's list,
    // not with the number of looks times their repeats in memory.
    for (uint32_t i = 0; i < looks.size(); ++i)
        if (looks[i] == look) return i;
    looks.push_back(look);
    return static_cast<uint32_t>(looks.size() - 1);
}

// [SECTION] The camera pass

void GlRenderBackend::Impl::SetupInstanceAttributes(size_t firstInstance) {
    // Points the bound vertex array's instance attributes at the buffer from firstInstance on. The
    // offset does the work of a base instance, which neither GL 3.3 nor ES 3.0 has in its draw
    // calls. For instance 10 the base is byte 960, the colour is at 1024 and the emission at 1040.
    // The vertex array to be drawn must be bound first.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t base = firstInstance * sizeof(Instance);
    // A mat4 attribute takes four locations, one per column, 16 bytes apart.
    for (int column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(4 + column);
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + sizeof(glm::vec4) * column));
        // Divisor 1 moves on once per instance; at 0 each vertex would read another instance's
        // data.
        glVertexAttribDivisor(4 + column, 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribDivisor(8, 1);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, emission)));
    glVertexAttribDivisor(9, 1);
}

void GlRenderBackend::Impl::DrawSky(const CameraView& view, const Material& material) {
    // The first name the material has wins, so the order of the list is the order of preference.
    auto pick = [&](std::initializer_list<const char*> names, Color fallback) {
        for (const char* n : names)
            if (material.HasProperty(n)) return material.GetColor(n);
        return fallback;
    };
    const Color skyColor = pick({"_SkyTint", "_Tint", "_Color"}, Color(0.35f, 0.55f, 0.85f, 1.0f));
    const Color groundColor = pick({"_GroundColor"}, Color(0.37f, 0.35f, 0.33f, 1.0f));
    // With fog on, the horizon takes the fog's colour, so distant ground fades into the sky
    // without an edge. Otherwise it is the sky colour taken 45 percent of the way to white.
    const Color horizon = view.settings && view.settings->fog ? view.settings->fogColor : LerpColor(skyColor, Colors::white, 0.45f);
    glUseProgram(sky);
    // Undoes projection and view together, which lets the shader turn screen corners back into
    // world directions.
    const glm::mat4 inv = glm::inverse(view.projection * view.view);
    glUniformMatrix4fv(uInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(uSkyColor, 1, glm::value_ptr(glm::vec3(skyColor)));
    glUniform3fv(uHorizonColor, 1, glm::value_ptr(glm::vec3(horizon)));
    glUniform3fv(uGroundColor, 1, glm::value_ptr(glm::vec3(groundColor)));
    glUniform2i(uGrid, kSkyColumns, kSkyRows);
    // Drawn after the opaque pass, on the far plane: only the pixels nothing covers run this shader.
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1, the value the buffer is cleared to; a strict less-than would reject
    // it where nothing was drawn.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // The grid's triangles run counter-clockwise on screen, which counts as a back face under the
    // usual clockwise setting.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    // 12 x 48 cells of six vertices make 3456, with gl_VertexID as the shader's only per-vertex
    // input.
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void GlRenderBackend::Impl::SetCommonUniforms(const CameraView& view, const glm::vec4& viewport) {
    CameraUniforms& c = camera;
    // Marks the values in each program as out of date; Use sends the new ones when the program is
    // next bound. This must therefore run before the pass's first draw.
    ++c.serial;
    c.view = view.view;
    c.projection = view.projection;
    c.viewport = viewport;
    // Stands in when the view brings no settings.
    const RenderSettings defaults;
    const RenderSettings& s = view.settings ? *view.settings : defaults;
    c.ambient = glm::vec3(s.ambientLight) * s.ambientIntensity;
    // The numbers are those the vertex shader tests in uFogMode; any mode other than the two named
    // becomes exponential squared.
    c.fogMode = !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
    c.fogColor = glm::vec3(s.fogColor);
    c.fogParams = glm::vec3(s.fogDensity, s.fogStartDistance, s.fogEndDistance);

    // The first directional light always; further lights up to the pixel light count.
    int count = 0, extra = 0;
    // Limits the extra lights. With a limit of 2 and the order point, sun, point, point, the first
    // two points and the sun are taken and the last point is left out.
    const int limit = std::clamp(view.pixelLightCount, 0, 4);
    bool mainTaken = false;
    for (const Light* l : view.lights) {
        // The arrays here and in the shader hold four lights.
        if (count >= 4) break;
        if (!l || !l->gameObject()) continue;
        const bool directional = l->type == LightType::Directional;
        if (directional && !mainTaken) mainTaken = true;
        else if (extra >= limit) continue;
        else ++extra;
        const Transform& t = l->transform();
        // w tells the shader which kind it has: 0 for a direction, 1 for a position. A direction
        // ignores the range that goes into the colour's alpha below.
        c.lightPositions[count] = directional ? glm::vec4(t.forward(), 0.0f) : glm::vec4(t.position(), 1.0f);
        c.lightColors[count] = glm::vec4(glm::vec3(l->color) * l->intensity, l->range);
        ++count;
    }
    c.lightCount = count;
}

// The program of one drawing kind, bound, with this camera pass's common values.
SceneProgram& GlRenderBackend::Impl::Use(unsigned kind) {
    // kind is a sum of ProgramKind bits and indexes the table directly. The reference stays good
    // for the backend's lifetime, and callers use it to set the values that differ per batch.
    SceneProgram& p = programs[kind % kProgramKinds];
    if (!p.id) {
        // The prelude comes first because it carries the version line; the switches follow as
        // defines. Kind 3, for example, is LIT and TEXTURED.
        std::string prefix = kGlslPrelude;
        if (kind & kLit) prefix += "#define LIT\n";
        if (kind & kTextured) prefix += "#define TEXTURED\n";
        if (kind & kReflect) prefix += "#define REFLECT\n";
        if (kind & kDisc) prefix += "#define DISC\n";
        p.id = Link(kSceneVertex, kSceneFragment, prefix);
        auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
        p.uView = u("uView");
        p.uProj = u("uProj");
        p.uTexST = u("uTexST");
        p.uMainTex = u("uMainTex");
        p.uReflTex = u("uReflTex");
        p.uViewport = u("uViewport");
        p.uAmbient = u("uAmbient");
        p.uLightMapPower = u("uLightMapPower");
        p.uLightCount = u("uLightCount");
        p.uLightPos = u("uLightPos");
        p.uLightColor = u("uLightColor");
        p.uFogMode = u("uFogMode");
        p.uFogColor = u("uFogColor");
        p.uFogParams = u("uFogParams");
    }
    // glUniform acts on the program in use, so this has to precede the values below.
    glUseProgram(p.id);
    if (p.cameraSerial != camera.serial) {
        p.cameraSerial = camera.serial;
        const CameraUniforms& c = camera;
        glUniformMatrix4fv(p.uView, 1, GL_FALSE, glm::value_ptr(c.view));
        glUniformMatrix4fv(p.uProj, 1, GL_FALSE, glm::value_ptr(c.projection));
        glUniform4fv(p.uViewport, 1, glm::value_ptr(c.viewport));
        // Fixed texture units: the main picture on 0, the mirror on 1. DrawBatches binds to the
        // same two.
        glUniform1i(p.uMainTex, 0);
        glUniform1i(p.uReflTex, 1);
        glUniform3fv(p.uAmbient, 1, glm::value_ptr(c.ambient));
        glUniform1i(p.uFogMode, c.fogMode);
        glUniform3fv(p.uFogColor, 1, glm::value_ptr(c.fogColor));
        glUniform3fv(p.uFogParams, 1, glm::value_ptr(c.fogParams));
        glUniform1i(p.uLightCount, c.lightCount);
        // With no lights the arrays are left as they were; the shader's loop stops at the count
        // and does not read them.
        if (c.lightCount > 0) {
            glUniform4fv(p.uLightPos, c.lightCount, glm::value_ptr(c.lightPositions[0]));
            glUniform4fv(p.uLightColor, c.lightCount, glm::value_ptr(c.lightColors[0]));
        }
    }
    return p;
}

// The runs of equal (mesh, look) entries in drawing order: opaque ones nearest first (the depth test
// then rejects hidden pixels before their shading, which the software renderer pays per pixel),
// transparent ones farthest first (blending wants the far ones under the near ones).
void GlRenderBackend::Impl::OrderRuns() {
    // Relies on entries being sorted by mesh and look, so that one scan finds each pair as a
    // single run; in an unsorted list a pair would fall apart into several draws.
    runs.clear();
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        float nearest = entries[i].depth, farthest = entries[i].depth;
        while (j < entries.size() && entries[j].mesh == entries[i].mesh && entries[j].look == entries[i].look) {
            nearest = std::min(nearest, entries[j].depth);
            farthest = std::max(farthest, entries[j].depth);
            ++j;
        }
        runs.push_back({i, j, nearest, farthest, looks[entries[i].look].transparent});
        i = j;
    }
    // Opaque runs go before transparent ones. Of two opaque runs spanning depths 5 to 30 and 8 to
    // 9 the first is drawn first, by its nearest entry; were they transparent it would also be
    // first, by its farthest. Stable, so runs at equal depth keep the order they had.
    std::stable_sort(runs.begin(), runs.end(), [](const BatchRun& a, const BatchRun& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        return a.transparent ? a.farthest > b.farthest : a.nearest < b.nearest;
    });
    sortedEntries.clear();
    // Copies whole runs, so the order inside a run does not change and DrawBatches finds the same
    // runs again.
    for (const BatchRun& r : runs) sortedEntries.insert(sortedEntries.end(), entries.begin() + static_cast<std::ptrdiff_t>(r.first),
                                                        entries.begin() + static_cast<std::ptrdiff_t>(r.end));
    entries.swap(sortedEntries);
}

// Batches are runs of equal (mesh, look) entries; the frame's instance buffer holds their instances
// in entry order, uploaded once per camera (UploadInstances).
void GlRenderBackend::Impl::DrawBatches(bool transparent, GlFrameStats& stats) {
    // Called twice per camera, for the opaque and then the transparent looks. Both calls walk the
    // full list, because i is also the place of the run's first instance in the buffer.
    size_t i = 0;
    while (i < entries.size()) {
        const BatchEntry first = entries[i];
        size_t j = i;
        while (j < entries.size() && entries[j].mesh == first.mesh && entries[j].look == first.look) ++j;
        const Look& look = looks[first.look];
        if (look.transparent == transparent) {
            const bool textured = look.texture != textures.White();
            // A lit, textured surface with a mirror gives 1 + 2 + 4 = 7.
            const unsigned kind = (look.unlit ? 0u : kLit) | (textured ? kTextured : 0u) | (look.reflection ? kReflect : 0u);
            const SceneProgram& program = Use(kind);
            glBindVertexArray(first.mesh->vao);
            // Done on each draw, since a mesh's vertex array keeps the offset of the last run it
            // was drawn with.
            SetupInstanceAttributes(i);
            glUniform4fv(program.uTexST, 1, glm::value_ptr(look.texST));
            // Set for each lit batch: the program keeps its value between draws and would carry
            // one look's glow over to the next.
            if (kind & kLit) glUniform1f(program.uLightMapPower, look.lightMapPower);
            if (look.reflection) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, look.reflection);
                // Back to unit 0, where the other binds in the pass expect to be.
                glActiveTexture(GL_TEXTURE0);
            }
            if (textured) glBindTexture(GL_TEXTURE_2D, look.texture);
            glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
            // One draw call for the run, however many instances it holds.
            ++stats.drawCalls;
            stats.instances += static_cast<int>(j - i);
        }
        i = j;
    }
}

// The sorted renderer instances, then the blobs, then one identity instance for the effects stream.
void GlRenderBackend::Impl::UploadInstances() {
    // With 100 entries and 20 blobs, blobsFirst is 100, identityIndex is 120 and 121 instances,
    // 11616 bytes, go to the buffer. Must run after OrderRuns, whose order it copies.
    batchScratch.clear();
    for (const BatchEntry& e : entries) batchScratch.push_back(instances[e.instance]);
    blobsFirst = batchScratch.size();
    batchScratch.insert(batchScratch.end(), blobs.begin(), blobs.end());
    identityIndex = batchScratch.size();
    // Identity matrix, white and no emission: it leaves the effects' world-space vertices and
    // colours unchanged.
    batchScratch.push_back(Instance{});
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t needed = batchScratch.size() * sizeof(Instance);
    // At least doubles when it grows, so a slowly rising count does not bring a larger buffer each
    // frame.
    if (needed > instanceCapacity) instanceCapacity = std::max(needed, instanceCapacity * 2);
    // Orphaning: the driver need not wait for the previous camera's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(needed), batchScratch.data());
}

void GlRenderBackend::Impl::DrawBlobs(GlFrameStats& stats) {
    // Draws the dark spots under objects as one instanced call, after the opaque surfaces they
    // blend over.
    if (blobs.empty()) return;
    const SceneProgram& program = Use(kDisc);
    glBindVertexArray(quad.vao);
    SetupInstanceAttributes(blobsFirst);
    glUniform4f(program.uTexST, 1.0f, 1.0f, 0.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Tested against depth but not written, so overlapping blobs do not cut into each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the blobs towards the viewer in depth, so they do not flicker against the ground they
    // lie on.
    glPolygonOffset(-1.0f, -4.0f);
    glDrawElementsInstanced(GL_TRIANGLES, quad.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(blobs.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Depth writes and blending are put back here; culling stays off until DrawCamera or DrawSky
    // turns it on.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
}

void GlRenderBackend::Impl::RefreshEffectLists(World& w) {
    // Walking the world's objects is the costly part, so it is skipped while both numbers stand
    // still.
    if (w.serial() == seenWorld && w.enabledVersion() == seenEnabledVersion) return;
    seenWorld = w.serial();
    seenEnabledVersion = w.enabledVersion();
    particleSystems.clear();
    trails.clear();
    for (GameObject* o : w.allObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            // Held as Refs, because a component may go away before the next refresh; DrawEffects
            // checks each again.
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && p->isActiveAndEnabled()) particleSystems.emplace_back(p);
            else if (auto* t = dynamic_cast<TrailRenderer*>(c.get()); t && t->isActiveAndEnabled()) trails.emplace_back(t);
        }
    }
}

// Particles and trails: camera-facing geometry built on the CPU into one stream, drawn unlit and blended.
void GlRenderBackend::Impl::DrawEffects(const CameraView& view, GlFrameStats& stats) {
    dynamicVertices.clear();
    // The columns of the inverse view are the camera's axes and place in the world: 0 is right, 1
    // is up, 3 is the eye.
    const glm::mat4 cameraToWorld = glm::inverse(view.view);
    const glm::vec3 right = glm::normalize(glm::vec3(cameraToWorld[0]));
    const glm::vec3 up = glm::normalize(glm::vec3(cameraToWorld[1]));
    const glm::vec3 eye = glm::vec3(cameraToWorld[3]);
    // Splits a quad with corners a, b, c, d in order round its edge into the triangles a b c and a
    // c d. With v held at 0.5 the disc shader's distance depends on u alone, which turns its round
    // fade into one across a ribbon's width.
    auto quadAt = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 ca, glm::vec4 cb, glm::vec4 cc, glm::vec4 cd, bool disc) {
        // Discs fade towards their rim; ribbons towards their two edges only.
        const float v0 = disc ? 0.0f : 0.5f, v1 = disc ? 1.0f : 0.5f;
        dynamicVertices.push_back({a, {0.0f, v0}, ca});
        dynamicVertices.push_back({b, {1.0f, v0}, cb});
        dynamicVertices.push_back({c, {1.0f, v1}, cc});
        dynamicVertices.push_back({a, {0.0f, v0}, ca});
        dynamicVertices.push_back({c, {1.0f, v1}, cc});
        dynamicVertices.push_back({d, {0.0f, v1}, cd});
    };
    // Without a camera the mask is -1, with each bit set, so no layer is left out.
    const int cameraMask = view.camera ? view.camera->cullingMask : -1;
    auto seen = [&](const Component& c) {
        const int layer = c.gameObject()->layer();
        // The range check comes first because a shift by a negative number or by 32 and more is
        // undefined. Layer 5 tests bit value 32.
        return layer >= 0 && layer < 32 && (static_cast<uint32_t>(cameraMask) & (1u << layer)) != 0;
    };
    for (const Ref<ParticleSystem>& ref : particleSystems) {
        const ParticleSystem* p = ref.get();
        if (!p || !p->isActiveAndEnabled() || !seen(*p)) continue;
        for (const Particle& particle : p->particles()) {
            // Half the size goes each way from the centre, so a particle is size units wide.
            const float h = particle.size * 0.5f;
            const glm::vec3 r = right * h, u = up * h, c = particle.position;
            quadAt(c - r - u, c + r - u, c + r + u, c - r + u, particle.color, particle.color, particle.color, particle.color, true);
            ++stats.particles;
        }
    }
    // Trail points carry game time, so their ages have to be taken from the same clock.
    const double now = world ? world->time().gameTime : 0.0;
    for (const Ref<TrailRenderer>& ref : trails) {
        const TrailRenderer* t = ref.get();
        if (!t || !t->isActiveAndEnabled() || !seen(*t)) continue;
        const auto& points = t->points();
        // The ribbon runs from the oldest point to the object's current position.
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i) {
            const glm::vec3 a = points[i].position;
            // The last point joins to the object itself, whose end has age 0; a trail with one
            // point thus still gives one segment.
            const glm::vec3 b = i + 1 < n ? points[i + 1].position : t->transform().position();
            // Points that almost coincide have no direction, and normalising the difference would
            // divide by nearly zero.
            if (glm::length(b - a) < 1e-5f) continue;
            const double ageA = now - points[i].time, ageB = i + 1 < n ? now - points[i + 1].time : 0.0;
            const glm::vec3 along = glm::normalize(b - a);
            // At right angles to both the ribbon and the line to the eye, so the strip turns its
            // broad side to the camera.
            glm::vec3 side = glm::cross(along, glm::normalize(eye - (a + b) * 0.5f));
            // Looking straight along the ribbon makes the cross product vanish; the camera's right
            // stands in.
            if (glm::length(side) < 1e-5f) side = right;
            side = glm::normalize(side);
            const float life = std::max(t->time, 1e-3f);
            // With t->time 2 and an age of 0.5 the blend is 0.25. LerpColor limits it to 1, so an
            // older point keeps endColor; the floor on life avoids a division by zero.
            const glm::vec4 colA = LerpColor(t->startColor, t->endColor, static_cast<float>(ageA / life));
            const glm::vec4 colB = LerpColor(t->startColor, t->endColor, static_cast<float>(ageB / life));
            const glm::vec3 wa = side * (t->WidthAt(ageA) * 0.5f), wb = side * (t->WidthAt(ageB) * 0.5f);
            // Corners go round the strip, so u runs from 0 on one edge to 1 on the other at both
            // ends.
            quadAt(a - wa, a + wa, b + wb, b - wb, colA, colA, colB, colB, false);
        }
    }
    if (dynamicVertices.empty()) return;
    glBindVertexArray(dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    const size_t bytes = dynamicVertices.size() * sizeof(DynamicVertex);
    // Grows in the manner of the instance buffer, in bytes.
    if (bytes > dynamicCapacity) dynamicCapacity = std::max(bytes, dynamicCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dynamicVertices.data());
    const SceneProgram& program = Use(kDisc);
    // The vertices are already in world space, so this draw reads the identity instance placed at
    // the buffer's end.
    SetupInstanceAttributes(identityIndex);
    glUniform4f(program.uTexST, 1.0f, 1.0f, 0.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Quads and ribbons face the camera with no set winding, so neither side may be dropped.
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, static_cast<GLsizei>(dynamicVertices.size()), 1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
}

// [SECTION] The backend

GlRenderBackend::GlRenderBackend() : m(std::make_unique<Impl>()) {
    // The constructor makes GL objects at once, so a context must be current before it runs.
    m->sky = Link(kSkyVertex, kSkyFragment, kGlslPrelude);
    auto u = [&](const char* name) { return glGetUniformLocation(m->sky, name); };
    m->uInvViewProj = u("uInvViewProj");
    m->uSkyColor = u("uSkyColor");
    m->uHorizonColor = u("uHorizonColor");
    m->uGroundColor = u("uGroundColor");
    m->uGrid = u("uGrid");
    // The kinds every level draws, made now rather than on a frame in play.
    for (unsigned kind : {kLit | kTextured, unsigned(kLit), unsigned(kTextured), 0u, unsigned(kDisc)}) m->Use(kind);
    glGenBuffers(1, &m->instanceBuffer);
    glGenVertexArrays(1, &m->emptyVao);

    glGenVertexArrays(1, &m->dynamicVao);
    glGenBuffers(1, &m->dynamicVbo);
    // The layout is recorded once. DrawEffects later gives the buffer new storage under the same
    // name, which leaves these pointers valid.
    glBindVertexArray(m->dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, m->dynamicVbo);
    using V = Impl::DynamicVertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, position)));
    // The stream has no normals; with the array off, GL feeds the constant set on the next line.
    glDisableVertexAttribArray(1);
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, color)));
    glBindVertexArray(0);

    Mesh quad("BlobQuad");
    // Corners at -1 and 1, so scaling by a radius gives a quad reaching that radius from its
    // centre.
    quad.SetVertices({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
    quad.SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    quad.SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    quad.SetTriangles({0, 2, 1, 0, 3, 2});
    m->UploadMesh(m->quad, quad);
}

GlRenderBackend::~GlRenderBackend() {
    // Deleting needs the context that made these names to be current, so the backend must go
    // before the context does.
    for (auto& [mesh, g] : m->meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    for (auto& [key, t] : m->targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    if (m->scene.fbo) {
        glDeleteFramebuffers(1, &m->scene.fbo);
        // Renderbuffers here, unlike the colour textures of the targets above.
        glDeleteRenderbuffers(1, &m->scene.color);
        glDeleteRenderbuffers(1, &m->scene.depth);
    }
    glDeleteVertexArrays(1, &m->quad.vao);
    glDeleteBuffers(1, &m->quad.vbo);
    glDeleteBuffers(1, &m->quad.ebo);
    glDeleteVertexArrays(1, &m->dynamicVao);
    glDeleteBuffers(1, &m->dynamicVbo);
    glDeleteVertexArrays(1, &m->emptyVao);
    glDeleteBuffers(1, &m->instanceBuffer);
    for (const SceneProgram& p : m->programs)
        if (p.id) glDeleteProgram(p.id);
    glDeleteProgram(m->sky);
}

GlTextureCache& GlRenderBackend::textures() { return m->textures; }

void GlRenderBackend::SetSurfaceSize(int width, int height) {
    // At least 1, as DrawCamera divides by these sizes.
    m->surfaceWidth = std::max(1, width);
    m->surfaceHeight = std::max(1, height);
}

// A NaN would pass through clamp unchanged, hence the finite test; such a value gives full scale.
// ScreenFramebuffer applies the change when it is next called.
void GlRenderBackend::SetRenderScale(float scale) { m->renderScale = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f; }
float GlRenderBackend::renderScale() const { return m->renderScale; }

// Makes the target if there is none yet, so a picture can be shown before a camera has drawn into
// it. Null gives 0.
unsigned GlRenderBackend::TextureOf(RenderTexture* texture) { return texture ? m->TargetFor(*texture)->color : 0; }

void GlRenderBackend::ReleaseTexture(RenderTexture& texture) {
    // find, not [], which would add an empty target for a texture that was never drawn. EndFrame
    // does not sweep targets, so a texture's GPU memory stays until this call or the destructor.
    auto it = m->targets.find(texture.handle().key());
    if (it == m->targets.end()) return;
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteTextures(1, &it->second.color);
    if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
    m->targets.erase(it);
}

void GlRenderBackend::BeginFrame(World& world) {
    // Counted before any drawing, so MeshFor stamps meshes with the current frame.
    ++m->frame;
    m->world = &world;
    // DrawCamera adds to m_current through the frame; EndFrame copies it to m_last, so that one
    // holds whole frames.
    m_current = {};
    m->RefreshEffectLists(world);
    // With no camera drawing to the screen it shows black, not the last frame.
    const GLuint screen = m->ScreenFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    if (screen) glViewport(0, 0, m->scene.width, m->scene.height);
    else glViewport(0, 0, m->surfaceWidth, m->surfaceHeight);
    // A clear obeys the depth mask, so with writes off the depth buffer would keep its old
    // contents.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderBackend::DrawCamera(const CameraView& view) {
    ++m_current.cameras;
    Impl& s = *m;
    // The viewport is in the target's pixels; a scaled screen target has fewer of them.
    float sx = 1.0f, sy = 1.0f;
    if (view.target) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.TargetFor(*view.target)->fbo);
    } else {
        const GLuint screen = s.ScreenFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        if (screen) {
            // Taken from the rounded target size, not from renderScale, so a full-surface viewport
            // fills the target exactly. At 960 of 1280 pixels sx is 0.75, and a viewport starting
            // at 640 starts at 480.
            sx = static_cast<float>(s.scene.width) / static_cast<float>(s.surfaceWidth);
            sy = static_cast<float>(s.scene.height) / static_cast<float>(s.surfaceHeight);
        }
    }
    const GLint x = static_cast<GLint>(std::lround(view.viewport.x * sx)), y = static_cast<GLint>(std::lround(view.viewport.y * sy));
    const GLsizei w = std::max(1, static_cast<int>(std::lround(view.viewport.width * sx)));
    const GLsizei h = std::max(1, static_cast<int>(std::lround(view.viewport.height * sy)));
    glViewport(x, y, w, h);
    // A clear ignores the viewport but obeys the scissor, so this keeps one camera's clear out of
    // another's part of the picture.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    switch (view.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        // The skybox kind clears colour too, which is what shows if the view has no sky material.
        // A target keeps the background's alpha for whoever samples it; the screen is opaque.
        glClearColor(view.background.r, view.background.g, view.background.b, view.target ? view.background.a : 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
    }

    // Instances and looks, then entries sorted so equal (mesh, look) pairs sit together.
    s.instances.clear();
    s.looks.clear();
    s.entries.clear();
    s.blobs.clear();
    for (const DrawItem& item : view.items) {
        if (!item.renderer || !item.mesh) continue;
        // Null for a mesh with nothing to draw.
        GpuMesh* g = s.MeshFor(*item.mesh);
        if (!g) continue;
        Instance instance;
        instance.model = item.localToWorld;
        const uint32_t look = s.LookFor(*item.renderer, instance);
        // The object's origin, taken from the matrix's last column, moved into view space. The
        // camera looks along negative z there, so the sign is turned to make depth grow with
        // distance.
        const float depth = -(view.view * glm::vec4(glm::vec3(item.localToWorld[3]), 1.0f)).z;
        s.entries.push_back({g, look, static_cast<uint32_t>(s.instances.size()), depth});
        s.instances.push_back(instance);
        // Objects that cast shadows get a dark disc under them instead of a shadow map.
        if (item.renderer->castShadows) {
            const Bounds b = item.renderer->BoundsUnder(item.localToWorld);
            const float radius = std::max(b.extents.x, b.extents.z);
            // Flat things (the ground, water) and very large ones (whole blocks) cast no blob.
            if (b.extents.y > 0.05f && radius > 0.0f && radius < 6.0f) {
                Instance blob;
                // At the bottom of the box, not on whatever ground lies below, and raised by 0.02
                // to clear a surface there. A box with centre height 1 and half-height 1 puts it
                // at 0.02.
                const glm::vec3 at(b.center.x, b.center.y - b.extents.y + 0.02f, b.center.z);
                // Reaches a little past the object: a radius of 2 gives a quad of 2.3 each way,
                // whose soft rim shows round the edge.
                blob.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(radius * 1.15f, 1.0f, radius * 1.15f));
                blob.color = glm::vec4(0.0f, 0.0f, 0.0f, 0.45f);
                s.blobs.push_back(blob);
            }
        }
    }
    // Groups equal meshes and looks for OrderRuns. The order of addresses carries no meaning of
    // its own, and the instance number settles ties, so the result does not depend on how
    // std::sort treats equal entries.
    std::sort(s.entries.begin(), s.entries.end(), [](const BatchEntry& a, const BatchEntry& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.look != b.look) return a.look < b.look;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.instance < b.instance;
    });
    s.OrderRuns();

    // After the ordering, because DrawBatches takes an entry's position as its instance's position
    // in the buffer.
    s.UploadInstances();
    // Passes the rounded viewport in target pixels, the units of gl_FragCoord in the mirror
    // lookup.
    s.SetCommonUniforms(view, glm::vec4(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view matrix flips z (the engine is left-handed), so front faces are clockwise on screen;
    // a mirrored view flips them once more.
    glFrontFace(view.invertCulling ? GL_CCW : GL_CW);
    glDisable(GL_BLEND);
    // Opaque surfaces first, as they fill the depth buffer that the blobs, the sky and the blended
    // draws are tested against.
    s.DrawBatches(false, m_current);
    s.DrawBlobs(m_current);
    if (view.clearFlags == CameraClearFlags::Skybox && view.skybox) {
        s.DrawSky(view, *view.skybox);
    }
    // DrawBlobs leaves culling off, and DrawSky, which turns it on again, does not run for each
    // view.
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are hidden by opaque ones but do not hide each other, so they leave the
    // depth alone.
    glDepthMask(GL_FALSE);
    s.DrawBatches(true, m_current);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    s.DrawEffects(view, m_current);

    // Left on, the scissor would clip the next BeginFrame's clear and the stretch in EndFrame to
    // this camera's part.
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderBackend::EndFrame(World& world) {
    if (m->Scaled() && m->scene.fbo) {
        // The scaled picture stretched over the screen; the interface goes over it at full resolution.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m->scene.width, m->scene.height, 0, 0, m->surfaceWidth, m->surfaceHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The overlay draws in surface pixels, whatever viewport the last camera left behind.
    glViewport(0, 0, m->surfaceWidth, m->surfaceHeight);
    if (drawOverlay) drawOverlay(world);
    // Meshes not drawn for a while (their scene is gone) give their GPU memory back.
    if (m->frame % 300 == 0)
        std::erase_if(m->meshes, [&](const auto& entry) {
            const GpuMesh& g = entry.second;
            // Checked each 300 frames, so a mesh goes 300 to 599 frames after its last use: one
            // last drawn in frame 301 survives the check at 600, at 299, and goes at 900. MeshFor
            // uploads it again if it comes back.
            if (m->frame - g.lastUsed < 300) return false;
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
            return true;
        });
    m_last = m_current;
}

// [SECTION] Screenshots

std::vector<unsigned char> ReadFramebufferRgba(int width, int height) {
    // Reads the screen's own framebuffer, not the scaled scene, so it wants to be called after
    // EndFrame and before the buffers are swapped. An empty result means a size below 1.
    if (width < 1 || height < 1) return {};
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up.
    std::vector<unsigned char> line(row);
    // Swaps rows from the outside in. With an odd height the middle row stays: of 5 rows, 0
    // changes with 4 and 1 with 3.
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = pixels.data() + row * static_cast<size_t>(y);
        unsigned char* b = pixels.data() + row * static_cast<size_t>(height - 1 - y);
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;   // the window is opaque
    return pixels;
}

bool WriteFramebufferPng(const std::string& path, int width, int height) {
    const std::vector<unsigned char> pixels = ReadFramebufferRgba(width, height);
    // Encoded in memory, then written the way saves are: a fresh file (a link at the path is
    // replaced, never written through), every write, the flush and the close checked, then a rename.
    std::string png;
    // stb hands over the file in pieces, with the context pointer passed along; a lambda without
    // captures can serve as its plain function pointer.
    auto append = [](void* context, void* data, int size) {
        if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // The test for empty pixels comes first, so a size below 1 counts as a failure and does not
    // reach the encoder. The last argument is the length of a row in bytes.
    const bool encoded = !pixels.empty() && stbi_write_png_to_func(append, &png, width, height, 4, pixels.data(), width * 4) != 0;
    const bool ok = encoded && !png.empty() && WriteFileAtomic(path, png);
    if (!ok) Log::Error(fmt::format("Screenshot: could not write '{}'", path));
    return ok;
}

} // namespace engine
