#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "fixtures_dir.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_system.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/screen.h"

using namespace engine;

namespace {
// The world is a member, so gtest's new fixture object per test gives each one an empty scene. It
// owns the render system; render is only a borrowed pointer.
struct RenderTest : ::testing::Test {
    World world;
    RenderSystem* render = nullptr;
    void SetUp() override {
        render = &world.AddSystem<RenderSystem>();
        Assets::SetDir(std::string(STOMP_TEST_FIXTURES) + "/render/fixtures/assets");
    }
    void TearDown() override { Assets::SetDir(STOMP_ASSETS_DIR); }

    // Mesh and material are set as shared, loaded by name. Two boxes with the same material name
    // therefore hold the same objects, which the copy tests compare by address.
    MeshRenderer* Box(const char* name, const char* material, glm::vec3 at = glm::vec3(0.0f)) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<MeshFilter>()->SetSharedMesh(Meshes::Load("Cube"));
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Materials::Load(material));
        return r;
    }
    Camera* MainCamera(glm::vec3 at) {
        GameObject* o = world.CreateGameObject("Main Camera");
        // Camera::main() finds the camera by this tag; the mirror camera made by hand further down
        // has none.
        o->SetTag("MainCamera");
        o->transform().SetPosition(at);
        return o->AddComponent<Camera>();
    }
};

// Counts the camera draws that reach its object, as a mirror would.
class DrawWatcher : public Behaviour, public RenderObjectCallbacks {
public:
    int calls = 0;
    void OnWillRenderObject(Camera&) override { ++calls; }
};
} // namespace

TEST_F(RenderTest, MaterialsLoadWithTheirPropertyKinds) {
    MaterialPtr m = Materials::Load("Building");
    EXPECT_EQ(m->shader(), "City/Building");
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color(0, 0, 0, 1));
    EXPECT_EQ(m->GetFloat("_LightMapPower"), 1.0f);
    EXPECT_EQ(m->mainTextureOffset(), glm::vec2(0, 0.5f));
    EXPECT_EQ(m->mainTextureScale(), glm::vec2(2, 1));
    EXPECT_EQ(m->GetTexture("_MainTex")->asset, "facade");
    EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(m->HasProperty("_ReflectionTex"));
    EXPECT_TRUE(Materials::Load("Mirror")->HasProperty("_ReflectionTex"));
    // Compares the pointers, not the contents: a second load must return the same object.
    EXPECT_EQ(Materials::Load("Building"), m);   // shared by name

    LogCapture cap;
    // A missing material still yields a usable object, so callers get a white surface and a log
    // line instead of null.
    MaterialPtr missing = Materials::Load("Nowhere");
    EXPECT_TRUE(cap.Contains("Material 'Nowhere' not found (materials/Nowhere.json); using a plain white material"));
    EXPECT_EQ(missing->color(), Colors::white);
    Materials::Load("../../etc/passwd");
    EXPECT_TRUE(cap.ContainsSubstring("not a plain asset name"));
}

TEST_F(RenderTest, MaterialCopiesAndOverridesDoNotLeakBetweenObjects) {
    MeshRenderer* a = Box("a", "Building");
    MeshRenderer* b = Box("b", "Building");
    MaterialPtr shared = Materials::Load("Building");

    // The first call to material() gives the renderer its own copy and later calls return that
    // copy, so the edit stays off the shared one.
    a->material()->SetColor("_EmissionColor", Colors::red * 2.0f);
    EXPECT_EQ(a->material(), a->sharedMaterial());      // the copy now is a's material
    EXPECT_NE(a->sharedMaterial(), shared.get());
    EXPECT_EQ(b->sharedMaterial(), shared.get());
    EXPECT_EQ(shared->GetColor("_EmissionColor"), Color(0, 0, 0, 1));
    EXPECT_EQ(b->material()->GetColor("_EmissionColor"), Color(0, 0, 0, 1));   // b's own copy starts from the shared one
    // Scaling a colour scales its alpha too: red (1, 0, 0, 1) * 2 is (2, 0, 0, 2).
    EXPECT_EQ(a->material()->GetColor("_EmissionColor"), Color(2, 0, 0, 2));

    // materials() hands out the renderer's own copies just as material() does, so neither the
    // shared material nor a's copy may see this value.
    for (Material* m : b->materials()) m->SetFloat("_EmissionStrength", 1.0f);
    EXPECT_EQ(shared->GetFloat("_EmissionStrength"), 0.0f);
    EXPECT_EQ(a->material()->GetFloat("_EmissionStrength"), 0.0f);

    // Property blocks: drawn over the material, the material untouched.
    MeshRenderer* car = Box("car", "Building");
    MaterialPropertyBlock block;
    block.SetColor("_Color", Colors::blue);
    block.SetColor("_MainColor", Colors::blue);
    car->SetPropertyBlock(block);
    // The lookup for material slot 0 takes the property block first. b has no block, so below it
    // falls through to its material's white.
    EXPECT_EQ(car->ResolveColor(0, "_Color"), Colors::blue);
    EXPECT_EQ(car->sharedMaterial(), shared.get());
    EXPECT_EQ(shared->color(), Colors::white);
    EXPECT_EQ(b->ResolveColor(0, "_Color"), Colors::white);
}

TEST_F(RenderTest, MeshCopyKeepsTheSharedMeshIntact) {
    MeshRenderer* container = Box("container", "Building");
    MeshFilter* filter = container->gameObject()->GetComponent<MeshFilter>();
    MeshPtr shared = filter->sharedMesh();
    // mesh() copies on first use, as material() does, and puts the copy in the filter. The shared
    // pointer taken just before is what the copy is compared with.
    Mesh* own = filter->mesh();
    ASSERT_NE(own, shared.get());
    EXPECT_EQ(filter->mesh(), own);   // made once
    std::vector<glm::vec2> uv = own->uv();
    for (glm::vec2& t : uv) t.y += 0.5f;
    EXPECT_TRUE(own->SetUVs(uv));
    EXPECT_EQ(own->uv()[0].y, shared->uv()[0].y + 0.5f);
    EXPECT_EQ(Meshes::Load("Cube"), shared);

    LogCapture cap;
    // A colour list must have one entry per vertex. The cube has 24, four for each of six faces,
    // so 3 are refused with a log line and a false result.
    EXPECT_FALSE(own->SetColors(std::vector<Color>(3, Colors::red)));
    EXPECT_TRUE(cap.ContainsSubstring("3 colours for 24 vertices"));
    EXPECT_TRUE(own->SetColors(std::vector<Color>(24, Colors::red)));
}

TEST(Primitives, FacesWindOutward) {
    for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                               PrimitiveType::Plane, PrimitiveType::Quad}) {
        SCOPED_TRACE(std::string(EnumToString(type)));
        MeshPtr m = MakePrimitive(type);
        // Without triangles the loop below would not run and the shape would pass unchecked.
        ASSERT_GT(m->triangles().size(), 0u);
        ASSERT_EQ(m->normals().size(), m->vertices().size());
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        int inward = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            // The cross product of two edges gives the side from which the triangle winds
            // counter-clockwise. It is held against the sum of the three vertex normals because on
            // a round shape no single one is the face's own. A negative dot product means the
            // triangle faces inward; one without area gives 0 and is not counted.
            const glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            if (glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) < 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    EXPECT_EQ(MakePrimitive(PrimitiveType::Cube)->bounds().size(), glm::vec3(1.0f));
    EXPECT_EQ(MakePrimitive(PrimitiveType::Cylinder)->bounds().size(), glm::vec3(1.0f, 2.0f, 1.0f));
}

TEST_F(RenderTest, CamerasMarkWhatTheySeeAndCallTheHooks) {
    Camera* cam = MainCamera({0, 0, -10});   // looking along +z
    MeshRenderer* ahead = Box("ahead", "Building", {0, 0, 0});
    MeshRenderer* behind = Box("behind", "Building", {0, 0, -20});
    MeshRenderer* hiddenLayer = Box("hidden layer", "Building", {1, 0, 0});
    hiddenLayer->gameObject()->SetLayer(4);
    // Clears bit 4 only, so the camera sees each layer but the hidden box's. That box stands in
    // view, which leaves the mask as the one reason not to draw it.
    cam->cullingMask = ~(1 << 4);
    auto* watcher = ahead->gameObject()->AddComponent<DrawWatcher>();
    auto* behindWatcher = behind->gameObject()->AddComponent<DrawWatcher>();

    EXPECT_EQ(Camera::main(), cam);
    EXPECT_FALSE(ahead->isVisible());   // nothing drawn yet
    world.Tick(0.02);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(hiddenLayer->isVisible());
    EXPECT_EQ(watcher->calls, 1);
    EXPECT_EQ(behindWatcher->calls, 0);
    auto* null = render->backendAs<NullRenderBackend>();
    ASSERT_EQ(null->lastFrame.size(), 1u);
    // Only the box ahead is drawn: one of the others is behind the camera and one is masked out.
    EXPECT_EQ(null->lastFrame[0].drawn, 1);

    // A disabled camera draws only on demand, into its picture.
    GameObject* extra = world.CreateGameObject("Mirror Refl Camera");
    extra->transform().SetPosition({0, 0, -10});
    auto* refl = extra->AddComponent<Camera>();
    refl->SetEnabled(false);
    RenderTexture* picture = RenderTexture::New({.width = 256, .height = 256, .depthBits = 16, .name = "__MirrorReflection1"});
    refl->targetTexture = picture;
    world.Tick(0.02);
    // The disabled camera adds no entry of its own, though its picture is already attached.
    EXPECT_EQ(null->lastFrame.size(), 1u);
    refl->Render();
    // Render() draws at once and appends to the current frame's record, after the main camera's
    // entry.
    ASSERT_EQ(null->lastFrame.size(), 2u);
    EXPECT_EQ(null->lastFrame[1].target, "__MirrorReflection1");
    // One call from the first tick, one from the second and one from Render(): the hook runs per
    // camera draw, not per frame.
    EXPECT_EQ(watcher->calls, 3);
    EXPECT_TRUE(picture->IsCreated());

    cam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    world.Tick(0.02);
    // With no camera drawing, visibility must fall back to false and not keep the last answer.
    EXPECT_FALSE(ahead->isVisible());
}

// Camera::main answers at once after each change that decides it, asked in between so a kept answer
// would show: the first camera (in creation order) of an active object tagged "MainCamera" that is
// enabled.
TEST_F(RenderTest, TheMainCameraFollowsTagsEnablingAndActivation) {
    Camera* first = MainCamera({0, 0, -10});
    Camera* second = MainCamera({0, 0, -20});
    GameObject* untagged = world.CreateGameObject("Other Camera");
    Camera* other = untagged->AddComponent<Camera>();
    const struct {
        const char* step;
        std::function<void()> change;
        Camera* main;
    } steps[] = {
        {"both tagged", [] {}, first},
        {"first disabled", [&] { first->SetEnabled(false); }, second},
        {"first enabled again", [&] { first->SetEnabled(true); }, first},
        {"first untagged", [&] { first->gameObject()->SetTag("Untagged"); }, second},
        {"other tagged", [&] { untagged->SetTag("MainCamera"); }, second},
        {"second hidden", [&] { second->gameObject()->SetActive(false); }, other},
        {"first tagged again", [&] { first->gameObject()->SetTag("MainCamera"); }, first},
        {"first removed", [&] { world.Destroy(first->gameObject()); world.Tick(0.02); }, other},
        {"second shown", [&] { second->gameObject()->SetActive(true); }, second},
        {"none tagged", [&] { second->gameObject()->SetTag("Untagged"); untagged->SetTag("Untagged"); }, nullptr},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(Camera::main(), step.main) << step.step;
    }
    Camera* made = MainCamera({0, 0, 0});
    EXPECT_EQ(Camera::main(), made) << "a camera made later";
}

// A world that draws nothing: no render hook runs and nothing reaches the backend, yet isVisible
// answers as the full pass would, for a renderer asking for the first time and at every frame after.
TEST_F(RenderTest, TheVisibilityOnlyPassKeepsIsVisibleAndDrawsNothing) {
    render->SetCameraPass(CameraPass::VisibilityOnly);
    Camera* cam = MainCamera({0, 0, -10});   // looking along +z
    MeshRenderer* ahead = Box("ahead", "Building", {0, 0, 0});
    MeshRenderer* behind = Box("behind", "Building", {0, 0, -20});
    MeshRenderer* hiddenLayer = Box("hidden layer", "Building", {1, 0, 0});
    hiddenLayer->gameObject()->SetLayer(4);
    cam->cullingMask = ~(1 << 4);
    auto* watcher = ahead->gameObject()->AddComponent<DrawWatcher>();
    world.Tick(0.02);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(hiddenLayer->isVisible());
    behind->gameObject()->transform().SetPosition({0, 0, 5});
    ahead->gameObject()->transform().SetPosition({0, 0, -30});
    world.Tick(0.02);
    EXPECT_FALSE(ahead->isVisible());
    EXPECT_TRUE(behind->isVisible());
    cam->gameObject()->SetActive(false);
    world.Tick(0.02);
    EXPECT_FALSE(behind->isVisible());
    EXPECT_EQ(watcher->calls, 0);
    EXPECT_EQ(render->backendAs<NullRenderBackend>()->cameraDraws, 0);

    // A camera drawn on demand still gets what it sees.
    GameObject* extra = world.CreateGameObject("On demand");
    extra->transform().SetPosition({0, 0, -10});
    auto* onDemand = extra->AddComponent<Camera>();
    onDemand->SetEnabled(false);
    onDemand->Render();
    const auto* null = render->backendAs<NullRenderBackend>();
    ASSERT_EQ(null->cameraDraws, 1);
    EXPECT_EQ(null->lastFrame.back().drawn, 2);   // behind (now ahead of it) and the one on layer 4
}

// The camera pass keeps each renderer's box between frames: every change that moves what is drawn
// must reach it (the object's or a parent's pose, its layer, its mesh replaced or edited, the
// renderer or its filter coming and going), and a settled scene is seen the same frame after frame.
// The same holds for the pass of a world that draws nothing.
class RenderPassTest : public RenderTest, public ::testing::WithParamInterface<CameraPass> {};
TEST_P(RenderPassTest, CullingFollowsEveryChangeOfWhatIsDrawn) {
    render->SetCameraPass(GetParam());
    MainCamera({0, 0, -10});   // looking along +z
    GameObject* parent = world.CreateGameObject("parent");
    MeshRenderer* box = Box("box", "Building", {0, 0, 0});
    box->gameObject()->transform().SetParent(&parent->transform());
    auto tick = [&] {
        world.Tick(0.02);
        return box->isVisible();
    };
    EXPECT_TRUE(tick());
    EXPECT_TRUE(tick());

    parent->transform().SetPosition({0, 0, -40});   // the parent carries it behind the camera
    EXPECT_FALSE(tick());
    parent->transform().SetPosition({0, 0, 0});
    EXPECT_TRUE(tick());

    box->gameObject()->SetLayer(4);
    Camera::main()->cullingMask = ~(1 << 4);
    EXPECT_FALSE(tick());
    Camera::main()->cullingMask = ~0;
    EXPECT_TRUE(tick());

    // Off to the side, then a mesh wide enough to reach into view: replaced, then edited in place.
    box->gameObject()->transform().SetLocalPosition({30, 0, 0});
    EXPECT_FALSE(tick());
    MeshPtr wide = std::make_shared<Mesh>(*Meshes::Load("Cube"));
    MeshFilter* filter = box->gameObject()->GetComponent<MeshFilter>();
    std::vector<glm::vec3> vertices = wide->vertices();
    for (glm::vec3& v : vertices) v.x *= 80.0f;
    wide->SetVertices(vertices);
    filter->SetSharedMesh(wide);
    EXPECT_TRUE(tick());
    for (glm::vec3& v : vertices) v.x /= 80.0f;
    filter->mesh()->SetVertices(vertices);
    EXPECT_FALSE(tick());
    filter->SetSharedMesh(wide);
    EXPECT_TRUE(tick());

    box->SetEnabled(false);
    EXPECT_FALSE(tick());
    box->SetEnabled(true);
    EXPECT_TRUE(tick());
    parent->SetActive(false);
    EXPECT_FALSE(tick());
    parent->SetActive(true);
    EXPECT_TRUE(tick());

    // Without its filter it draws nothing; with a new one it draws again.
    world.Destroy(filter);
    world.Tick(0.02);   // removed at the frame's end
    EXPECT_FALSE(tick());
    box->gameObject()->AddComponent<MeshFilter>()->SetSharedMesh(wide);
    EXPECT_TRUE(tick());

    // Destroyed while listed: the pass goes on with the others.
    MeshRenderer* other = Box("other", "Building", {0, 0, 2});
    EXPECT_TRUE(tick());
    world.Destroy(box->gameObject());
    world.Tick(0.02);
    world.Tick(0.02);
    EXPECT_TRUE(other->isVisible());
    if (GetParam() == CameraPass::Full) {
        EXPECT_EQ(render->backendAs<NullRenderBackend>()->lastFrame[0].drawn, 1);
    }
}
INSTANTIATE_TEST_SUITE_P(RenderTest, RenderPassTest, ::testing::Values(CameraPass::Full, CameraPass::VisibilityOnly),
                         [](const ::testing::TestParamInfo<CameraPass>& info) {
                             return std::string(info.param == CameraPass::Full ? "Full" : "VisibilityOnly");
                         });

TEST_F(RenderTest, TemporaryPicturesComeBackToThePool) {
    Screen::SetResolution(1081, 1921);
    // Integer halves of odd sizes round down: 1081 / 2 = 540 and 1921 / 2 = 960. The later
    // requests must use exactly these numbers to match the pooled picture.
    RenderTexture* half = RenderTexture::GetTemporary(Screen::width() / 2, Screen::height() / 2, 24);
    EXPECT_EQ(half->width(), 540);
    EXPECT_EQ(half->height(), 960);
    EXPECT_EQ(half->depth(), 24);
    Ref<RenderTexture> held(half);
    RenderTexture* other = RenderTexture::GetTemporary(540, 960, 24);
    EXPECT_NE(other, half);   // in use: not handed out twice
    RenderTexture::ReleaseTemporary(half);
    // A released picture of the same size and depth is handed out again instead of a new one being
    // made.
    EXPECT_EQ(RenderTexture::GetTemporary(540, 960, 24), half);
    RenderTexture::ReleaseTemporary(half);
    RenderTexture::ReleaseTemporary(other);
    // Both pictures are released before this call, since it frees only those not in use. `held`
    // can then show that the picture is really gone.
    render->resources().renderTextures.ReleaseUnusedTemporaries();
    EXPECT_FALSE(held);   // freed: the handle reads empty

    LogCapture cap;
    // Unusable values are corrected and each is logged: a width of 0 becomes 1 and a depth of 20
    // bits becomes 16, which makes the two lines counted below.
    RenderTexture* bad = RenderTexture::New({.width = 0, .height = 64, .depthBits = 20});
    EXPECT_EQ(bad->width(), 1);
    EXPECT_EQ(bad->depth(), 16);
    EXPECT_EQ(cap.lines().size(), 2u);
}

TEST_F(RenderTest, ObliqueProjectionPutsTheNearPlaneOnTheClipPlane) {
    Camera* cam = MainCamera({0, 0, 0});
    // The plane z = 5 in front of the camera, in camera space (the camera looks down -z there).
    const glm::vec4 plane(0, 0, 1, 5);   // n.p + d = 0 for p.z = -5
    const glm::mat4 p = cam->CalculateObliqueMatrix(plane);
    // Two of the points lie off the axis, to show that the whole plane lands on the near plane and
    // not just its middle.
    for (glm::vec3 onPlane : {glm::vec3(0, 0, -5), glm::vec3(1, 2, -5), glm::vec3(-3, 1, -5)}) {
        const glm::vec4 clip = p * glm::vec4(onPlane, 1.0f);
        // In OpenGL's clip range the near plane is at z / w = -1.
        EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-4f);
    }
    const glm::vec3 screen = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(screen.x, 640.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 360.0f, 1e-3f);
    // The third component is the distance in front of the camera in world units, not a 0 to 1
    // depth.
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    // The way back: the screen's centre gives a ray along world +z, even though camera space looks
    // down -z.
    const CameraRay ray = cam->ScreenPointToRay({640, 360});
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
}

namespace {
// A draw hook that throws away the picture the camera is drawing into (a mirror resizing its picture).
class PictureDropper : public Behaviour, public RenderObjectCallbacks {
public:
    void OnWillRenderObject(Camera& camera) override { RenderTexture::Destroy(camera.targetTexture.get()); }
};
} // namespace

TEST_F(RenderTest, AHookThatDestroysTheCamerasPictureLeavesTheDrawWithoutIt) {
    Camera* cam = MainCamera({0, 0, -10});
    cam->targetTexture = RenderTexture::New({.width = 64, .height = 64, .name = "Doomed"});
    // The box stands in view at the origin, so its hook runs in the middle of the camera's draw,
    // after the camera was given its target.
    Box("ahead", "Building")->gameObject()->AddComponent<PictureDropper>();
    world.Tick(0.02);
    auto* null = render->backendAs<NullRenderBackend>();
    // The draw is still recorded once: losing the picture does not cancel it. The backend must
    // therefore be given the target as it stands after the hooks, not a pointer taken before them.
    ASSERT_EQ(null->lastFrame.size(), 1u);
    EXPECT_EQ(null->lastFrame[0].target, "");
    EXPECT_FALSE(cam->targetTexture);
}
