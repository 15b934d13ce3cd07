// The GL backend and the interface drawer, read back pixel by pixel. Runs under SDL's offscreen
// driver when there is no display.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/app/desktop_session.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_render_backend.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_network.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

using namespace engine;

namespace {
// The window size in pixels, shared by the readback, the index arithmetic in At and the sample
// points. The centre is column 160, row 120. The interface checks also count on one canvas unit
// being one window pixel, so a change of size moves what the tests with fixed offsets, such as 62
// columns from the centre, look at.
constexpr int kWidth = 320, kHeight = 240;

// Channels run from 0 to 255, so a colour component c given to a material or camera is expected
// near c * 255. Alpha is dropped.
struct Rgb {
    int r, g, b;
};

// One window serves the whole suite, while each test gets a new world with its own render system
// and interface. A test builds its scene, calls Frame to draw it and copy the picture into
// `pixels`, then samples that copy with At. A later Frame replaces the copy, so values needed
// across frames have to be taken out first.
class GlBackendTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Without a window `session` stays null, which
    // SetUp turns into a failure.
    static void SetUpTestSuite() { session = DesktopSession::Open({.width = kWidth, .height = kHeight, .vsync = false, .resizable = false}); }
    // Closes the window after the suite's last test, so the advert test further down opens its own
    // session without this one alive.
    static void TearDownTestSuite() { session.reset(); }

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use `world`
        // and `backend` unchecked.
        ASSERT_TRUE(session) << "no GL window (offscreen driver missing?)";
        world = std::make_unique<World>();
        session->InstallDevices(*world);
        world->AddSystem<UISystem>().readInput = false;
        // A borrowed pointer into this test's world, fetched again for each test. The render
        // system is not added here, so it has to be in the world by the time this line runs, after
        // InstallDevices.
        backend = world->GetSystem<RenderSystem>()->backendAs<GlRenderBackend>();
    }
    void TearDown() override {
        // The world goes while the window is still open, because the session outlives each test.
        world.reset();
        Screen::Reset();
    }

    // The default background has blue 0.3, and 0.3 * 255 = 76.5, which is the 77 that several
    // tests look for where nothing covers the background.
    Camera* AddCamera(glm::vec3 at, glm::vec3 lookAt, Color background = Color(0.1f, 0.1f, 0.3f, 1.0f)) {
        GameObject* o = world->CreateGameObject("Main Camera");
        o->SetTag("MainCamera");
        o->transform().SetPosition(at);
        o->transform().LookAt(lookAt);
        Camera* c = o->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = background;
        return c;
    }
    void AddSun() {
        GameObject* o = world->CreateGameObject("Sun");
        o->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
        o->AddComponent<Light>();
    }
    MeshRenderer* AddShape(PrimitiveType type, glm::vec3 at, const MaterialPtr& material, glm::vec3 scale = glm::vec3(1.0f)) {
        GameObject* o = world->CreateGameObject("Shape");
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->SetSharedMesh(MakePrimitive(type));
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(material);
        return r;
    }
    static MaterialPtr Colored(Color c) {
        auto m = std::make_shared<Material>("Test");
        m->SetColor(c);
        return m;
    }
    // Draws one frame and reads it back.
    void Frame() {
        // The tick draws the frame as well as advancing the world, so the readback has to come
        // after it.
        world->Tick(1.0 / 60.0);
        pixels = ReadFramebufferRgba(kWidth, kHeight);
    }
    // y from the top, as in the picture.
    Rgb At(int x, int y) const {
        // Four bytes per pixel, rows stored from the top: At(5, 5) starts at (5 * 320 + 5) * 4 =
        // 6420. x must lie in 0 to 319 and y in 0 to 239.
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    static inline std::unique_ptr<DesktopSession> session;
    std::unique_ptr<World> world;
    GlRenderBackend* backend = nullptr;
    std::vector<unsigned char> pixels;
};

TEST_F(GlBackendTest, LitMaterialsPropertyBlocksEmissionAndFog) {
    AddCamera({0, 1, -6}, {0, 0, 0});
    AddSun();
    const MaterialPtr red = Colored({0.9f, 0.1f, 0.1f, 1.0f});
    AddShape(PrimitiveType::Cube, {-1.8f, 0, 0}, red);
    MeshRenderer* overridden = AddShape(PrimitiveType::Cube, {0, 0, 0}, red);
    // The block belongs to one renderer. Left and middle cube share the `red` material, so a green
    // middle beside a red left shows that the override stays with its renderer.
    MaterialPropertyBlock block;
    block.SetColor("_Color", {0.1f, 0.9f, 0.1f, 1.0f});
    overridden->SetPropertyBlock(block);
    auto glowing = Colored({0.1f, 0.1f, 0.1f, 1.0f});
    glowing->SetColor("_EmissionColor", {0.0f, 0.0f, 1.0f, 1.0f});
    glowing->SetFloat("_EmissionStrength", 0.8f);
    AddShape(PrimitiveType::Sphere, {1.8f, 0, 0}, glowing);
    Frame();

    // The cubes stand 1.8 units aside, about 6.08 from the camera. With a vertical field of view
    // of 60 degrees that is 120 / tan(30°) * 1.8 / 6.08, about 61.5 columns, hence the 62.
    const Rgb background = At(5, 5), left = At(kWidth / 2 - 62, kHeight / 2), middle = At(kWidth / 2, kHeight / 2 + 5),
              right = At(kWidth / 2 + 62, kHeight / 2);
    EXPECT_NEAR(background.b, 77, 2);
    // Lighting scales the material's colour, so the check compares channels instead of expecting
    // an exact value; unlit, the ratio of red to green would be 9 to 1.
    EXPECT_GT(left.r, 2 * left.g) << "the shared red material";
    EXPECT_GT(middle.g, 2 * middle.r) << "the property block's green, over the same material";
    EXPECT_EQ(red->color(), Color(0.9f, 0.1f, 0.1f, 1.0f)) << "the shared material is untouched";
    // Emission alone gives 1.0 * 0.8 * 255 = 204, so the limit of 180 holds whatever the sun adds.
    EXPECT_GT(right.b, 180) << "emission x strength lights the sphere blue";

    // Dense fog: the same cubes fade into the fog colour.
    RenderSettings& fog = RenderSettings::Current();
    fog.fog = true;
    fog.fogColor = {0.8f, 0.8f, 0.8f, 1.0f};
    fog.fogMode = FogMode::ExponentialSquared;
    // At about 6 units the squared exponential leaves exp(-36) of the cube's own colour,
    // practically nothing, so the pixel should be the fog colour: 0.8 * 255 = 204.
    fog.fogDensity = 1.0f;
    Frame();
    const Rgb fogged = At(kWidth / 2 - 62, kHeight / 2);
    EXPECT_NEAR(fogged.r, 204, 6);
    EXPECT_NEAR(fogged.g, 204, 6);
}

TEST_F(GlBackendTest, ManyRenderersOfOneLookAreOneInstancedDraw) {
    AddCamera({0, 30, -30}, {0, 0, 0});
    AddSun();
    const MaterialPtr grey = Colored({0.6f, 0.6f, 0.6f, 1.0f});
    // All the blocks share this one mesh and one material, which is what lets them be drawn as a
    // single batch.
    const MeshPtr cube = MakePrimitive(PrimitiveType::Cube);
    for (int i = 0; i < 400; ++i) {
        GameObject* o = world->CreateGameObject("Block");
        // A 20 by 20 grid with x and z from -10 to 9: block 0 stands at (-10, -10), block 399 at
        // (9, 9). The camera has to see all of them for the instance count to be exactly 400.
        o->transform().SetPosition({static_cast<float>(i % 20 - 10), 0.0f, static_cast<float>(i / 20 - 10)});
        o->AddComponent<MeshFilter>()->SetSharedMesh(cube);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(grey);
    }
    Frame();
    const GlFrameStats& stats = backend->lastFrame();
    EXPECT_EQ(stats.instances, 400);
    EXPECT_LE(stats.drawCalls, 2) << "one batch, plus the blob shadows";
}

TEST_F(GlBackendTest, MirroredViewsFlipWhichFacesAreDrawn) {
    // A quad faces -z (towards the camera); a view mirrored in x shows it only with culling inverted.
    Camera* camera = AddCamera({0, 0, -3}, {0, 0, 0});
    // Unlit, so the pixel's brightness depends only on whether the face is drawn; the scene has no
    // light.
    auto yellow = std::make_shared<Material>("Yellow", "Unlit/Color");
    yellow->SetColor({1.0f, 1.0f, 0.0f, 1.0f});
    AddShape(PrimitiveType::Quad, {0, 0, 0}, yellow, glm::vec3(2.0f));
    Frame();
    EXPECT_GT(At(kWidth / 2, kHeight / 2).g, 100) << "seen from the front";

    // Scaling on the left of the view matrix mirrors x in camera space, which reverses the winding
    // of every triangle on screen. The quad is centred, so it still covers the sampled pixel.
    camera->SetWorldToCameraMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * camera->worldToCameraMatrix());
    Frame();
    // With the quad culled the background shows, whose green is 0.1 * 255, about 26.
    EXPECT_LT(At(kWidth / 2, kHeight / 2).g, 40) << "mirrored without inverted culling: the back face is culled";
    Graphics::SetInvertCulling(true);
    Frame();
    // This switch is static and not part of the test's world, so it is turned back right after the
    // draw, before anything else can render with it.
    Graphics::SetInvertCulling(false);
    EXPECT_GT(At(kWidth / 2, kHeight / 2).g, 100) << "mirrored with inverted culling";
}

TEST_F(GlBackendTest, OffscreenCameraShowsThroughRawImage) {
    // The world camera draws a green cube into a picture; the screen camera sees only blue.
    Camera* offscreen = AddCamera({0, 0, -3}, {0, 0, 0});
    RenderTexture* picture = RenderTexture::New({.width = 160, .height = 120, .depthBits = 24, .name = "Picture"});
    offscreen->targetTexture = Ref<RenderTexture>(picture);
    auto unlitGreen = std::make_shared<Material>("Green", "Unlit/Color");
    unlitGreen->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    AddShape(PrimitiveType::Cube, {0, 0, 0}, unlitGreen);
    // It stands at z 50 and looks towards z 100, away from the cube, so green can reach the window
    // only through the raw image.
    Camera* screen = AddCamera({0, 0, 50}, {0, 0, 100}, {0.0f, 0.0f, 1.0f, 1.0f});
    screen->depth = 1.0f;
    GameObject* canvas = world->CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* shown = world->CreateGameObject("Shown", canvas);
    // Centred, 160 by 120 covers columns 80 to 239 and rows 60 to 179, which leaves the sample at
    // (10, 10) outside it.
    shown->AddComponent<RectTransform>()->sizeDelta = {160.0f, 120.0f};
    shown->AddComponent<RawImage>()->texture = Ref<RenderTexture>(picture);
    Frame();
    const Rgb centre = At(kWidth / 2, kHeight / 2), outside = At(10, 10);
    EXPECT_GT(centre.g, 200);
    EXPECT_LT(centre.b, 60);
    EXPECT_GT(outside.b, 200) << "around the raw image the screen camera's blue";
}

TEST_F(GlBackendTest, InterfaceTextFillsGroupsAndButtonLooks) {
    GameObject* canvas = world->CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    // `position` is the offset from the canvas centre, y up, and `size` the full width and height.
    auto add = [&](const char* name, glm::vec2 position, glm::vec2 size) {
        GameObject* o = world->CreateGameObject(name, canvas);
        o->transform().SetLocalPosition({position, 0.0f});
        o->AddComponent<RectTransform>()->sizeDelta = size;
        return o;
    };
    // A quarter radial fill of a white square.
    Image* fill = add("Fill", {-100, 50}, {80, 80})->AddComponent<Image>();
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Radial360;
    // A quarter is 90 degrees of sweep, from straight down round to straight left.
    fill->SetFillAmount(0.25f);
    // Two buttons, one disabled.
    GameObject* enabled = add("Enabled", {0, 50}, {60, 40});
    enabled->AddComponent<Image>()->color = {0.2f, 0.5f, 0.9f, 1.0f};
    enabled->AddComponent<Button>();
    GameObject* disabled = add("Disabled", {80, 50}, {60, 40});
    disabled->AddComponent<Image>()->color = {0.2f, 0.5f, 0.9f, 1.0f};
    disabled->AddComponent<Button>()->interactable = false;
    // A faded group hides its image.
    GameObject* faded = add("Faded", {-100, -60}, {60, 40});
    // White on a bare background, so any trace of the image left by the group would show.
    faded->AddComponent<Image>()->color = Colors::white;
    faded->AddComponent<CanvasGroup>()->alpha = 0.0f;
    // Rich text: a red run and a white run, large enough to hit.
    Text* text = add("Text", {60, -60}, {200, 60})->AddComponent<Text>();
    text->fontSize = 40;
    text->text = "<color=red>RRR</color>WWW";
    text->alignment = TextAnchor::MiddleLeft;
    Frame();

    // Canvas pixels: x right of centre, y up from centre; the picture's y runs down.
    auto ui = [&](float x, float y) { return At(kWidth / 2 + static_cast<int>(x), kHeight / 2 - static_cast<int>(y)); };
    // `ui` turns (-100, 50) into column 60, row 70. Samples 20 off that centre lie well inside the
    // 80 by 80 square, one in each quarter.
    EXPECT_GT(ui(-100 - 20, 50 - 20).r, 200) << "from the bottom, clockwise: the lower left quarter is filled";
    // The test adds no camera, so whatever the interface leaves bare reads near black.
    for (glm::vec2 empty : {glm::vec2(20, 20), glm::vec2(-20, 20), glm::vec2(20, -20)}) EXPECT_LT(ui(-100 + empty.x, 50 + empty.y).r, 30);
    const Rgb on = ui(0, 50), off = ui(80, 50);
    EXPECT_GT(on.b, 200);
    EXPECT_LT(off.b, on.b - 40) << "a disabled button is darker";
    EXPECT_LT(ui(-100, -60).r, 30) << "a group at alpha 0 hides its image";
    int red = 0, white = 0;
    // Counting pixels over the middle strip of the text box avoids depending on the exact shape or
    // place of a letter. Blended pixels at letter edges may fall into neither count.
    for (int x = -40; x < 160; ++x)
        for (int y = -75; y < -45; ++y) {
            const Rgb p = ui(static_cast<float>(x), static_cast<float>(y));
            if (p.r > 180 && p.g < 80) ++red;
            if (p.r > 180 && p.g > 180 && p.b > 180) ++white;
        }
    EXPECT_GT(red, 40) << "the colour run";
    EXPECT_GT(white, 40) << "the plain run";
}

// At half the render scale the 3D picture is drawn small and stretched over the whole window, its
// things where they stand at full scale; the interface over it stays sharp to the pixel.
TEST_F(GlBackendTest, ARenderScaleStretchesThePictureAndKeepsTheInterfaceSharp) {
    AddCamera({0, 0, -3}, {0, 0, 0}, Color(0.1f, 0.1f, 0.3f, 1.0f));
    auto yellow = std::make_shared<Material>("Yellow", "Unlit/Color");
    yellow->SetColor({1.0f, 1.0f, 0.0f, 1.0f});
    // The quad spans x from -5 to 0, so its right edge falls on the middle of the window.
    AddShape(PrimitiveType::Quad, {-2.5f, 0, 0}, yellow, glm::vec3(5.0f));   // the left half of the view, and more
    GameObject* canvas = world->CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* line = world->CreateGameObject("Line", canvas);
    // Half a pixel off, so that the one-pixel line covers exactly 40 to 41 right of centre.
    // Centred on a whole number it would straddle two columns.
    line->transform().SetLocalPosition({40.5f, 0.0f, 0.0f});
    line->AddComponent<RectTransform>()->sizeDelta = {1.0f, 100.0f};
    line->AddComponent<Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
    // The first column from the left that is not yellow: the quad's edge.
    auto edge = [&] {
        // Row 60 lies above the red line, which reaches only 50 rows either side of row 120.
        // Yellow has no blue and the background about 77, so 40 separates them.
        for (int x = 0; x < kWidth; ++x)
            if (At(x, kHeight / 4).b > 40) return x;
        return -1;
    };
    Frame();
    const int fullEdge = edge();
    int lineColumn = -1;
    // The line is located at full scale and the same column is checked again at half scale. Low
    // green keeps the yellow quad, which is also strong in red, from matching.
    for (int x = 0; x < kWidth; ++x)
        if (At(x, kHeight / 2).r > 200 && At(x, kHeight / 2).g < 40) lineColumn = x;
    ASSERT_GT(lineColumn, kWidth / 2);

    backend->SetRenderScale(0.5f);
    Frame();
    EXPECT_EQ(backend->renderScale(), 0.5f);
    // At half scale one drawn pixel covers two window pixels, so the edge may shift by up to two
    // columns.
    EXPECT_NEAR(edge(), fullEdge, 2) << "the picture fills the window as at full scale";
    // The corners on the right are covered only if the 160 by 120 picture is stretched over the
    // full window.
    const Rgb corner = At(kWidth - 3, 3), bottom = At(kWidth - 3, kHeight - 3);
    EXPECT_NEAR(corner.b, 77, 3) << "the top right is the camera's background";
    EXPECT_NEAR(bottom.b, 77, 3);
    const Rgb on = At(lineColumn, kHeight / 2), left = At(lineColumn - 1, kHeight / 2), right = At(lineColumn + 1, kHeight / 2);
    EXPECT_GT(on.r, 240) << "the interface's one-pixel line, whole";
    EXPECT_LT(on.b, 10);
    EXPECT_NEAR(left.b, 77, 3) << "and nothing of it beside";
    EXPECT_NEAR(right.b, 77, 3);
    backend->SetRenderScale(1.0f);
}

TEST(WindowSize, ParsesWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"1280x720", true, 1280, 720}, {"1x1", true, 1, 1}, {"0x720", false, 0, 0}, {"1280x", false, 0, 0},
                 {"1280*720", false, 0, 0}, {"99999x10", false, 0, 0}, {"12x34x5", false, 0, 0}, {"-5x10", false, 0, 0}};
    // Both sides must be at least 1, an oversized number such as 99999 is refused, and nothing may
    // follow the height, as "12x34x5" shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok);
        // The outputs are compared only after a successful parse; what they hold after a refusal
        // is not checked.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

} // namespace

namespace {
// The advert panel covers the window while a show runs; its close button ends the show early.
TEST(AdvertPanel, CoversTheWindowAndItsCloseButtonClosesTheShow) {
    auto session = DesktopSession::Open({.width = kWidth, .height = kHeight, .vsync = false, .resizable = false});
    ASSERT_TRUE(session);
    // A show of 60 seconds that does not close when played cannot end by itself during the test,
    // so its disappearance has to come from the click.
    LocalAdNetwork network({.loadDelay = std::chrono::milliseconds(0), .showDuration = std::chrono::milliseconds(60000), .closeWhenPlayed = false});
    network.Initialize("test-key", AdType::RewardedVideo, true);
    // Even with no load delay the advert may not be ready at once, so this polls for up to 200 * 5
    // ms, one second.
    for (int i = 0; i < 200 && !network.IsLoaded(AdType::RewardedVideo); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(network.Show(AdType::RewardedVideo, "level_end_x2"));
    {
        // The inner scope ends the world before the network and the session, both of which it
        // uses.
        World world;
        session->InstallDevices(world);
        // Unlike in the fixture, the interface keeps its input reading at the default here.
        world.AddSystem<UISystem>();
        session->AttachInput(world);
        session->SetAdNetwork(&network);
        const std::string path = ::testing::TempDir() + "advert.png";
        const DesktopRunResult r = session->Run(world, {.frames = 2, .fixedFrameTime = 1.0 / 60.0, .screenshot = path});
        ASSERT_TRUE(r.screenshotWritten);
        // The show has to survive the two frames before the click, or its absence afterwards would
        // prove nothing.
        EXPECT_TRUE(network.CurrentShow().has_value());

        // A left click on the close button (top right, in window points).
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.x = kWidth - 20;
        click.button.y = 20;
        // SDL copies the event into its queue, where it waits until the next Run picks it up. The
        // press alone closes the show; no release is sent.
        SDL_PushEvent(&click);
        session->Run(world, {.frames = 1, .fixedFrameTime = 1.0 / 60.0, .screenshot = ""});
        EXPECT_FALSE(network.CurrentShow().has_value()) << "closed early";
    }
}
} // namespace
