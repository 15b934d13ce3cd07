/*
 * Covers the loading screen and the lighting a level applies when it starts. The loader tests
 * follow one path: the first frame picks a destination from the saved unlocks, the analytics event
 * and load notice go out, progress moves the bar and pictures, and the scene switch destroys the
 * loader. The lighting test runs a LevelController for a night level, switches it back to day,
 * then starts a second controller that must leave the light alone. Scene switches happen while a
 * frame runs, so tests hold the loader by reference when they step past one.
 */
#include <gtest/gtest.h>

#include "analytics_recorder.h"
#include "core_fixture.h"
#include "platform/scene/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

struct LevelLoaderTest : CoreFixture {
    // Builds a loader with all its display parts attached. It starts working on the next Frame, so
    // tests that call UpdateProgress by hand run no frames.
    LevelLoader* MakeLoader() {
        engine::GameObject* screen = world->CreateGameObject("LoadingScreen");
        LevelLoader* loader = screen->AddComponent<LevelLoader>();
        loader->progressBar = engine::Ref<engine::Slider>(world->CreateGameObject("Bar", screen)->AddComponent<engine::Slider>());
        loader->loadingText = engine::Ref<engine::Text>(world->CreateGameObject("Caption", screen)->AddComponent<engine::Text>());
        loader->gorl = engine::Ref<engine::RectTransform>(world->CreateGameObject("Gorl", screen)->AddComponent<engine::RectTransform>());
        loader->gorlGlow = engine::Ref<engine::RectTransform>(world->CreateGameObject("Glow", screen)->AddComponent<engine::RectTransform>());
        // Nonzero x and z let the progress test see that just y is written.
        loader->gorl->transform().SetLocalPosition({5, 0, 7});
        return loader;
    }
};

TEST_F(LevelLoaderTest, ProgressDrivesBarCaptionAndPictures) {
    LevelLoader* loader = MakeLoader();
    // The bar is progress divided by 0.9 and held within 0 to 1, so 0.45 gives 0.5 and 0.95 stays
    // at 1. The caption changes above 0.9, not at it, and a negative progress counts as zero.
    const struct { float progress, bar; const char* caption; } cases[] = {
        {0.0f, 0.0f, "LOADING..."}, {0.45f, 0.5f, "LOADING..."}, {0.9f, 1.0f, "LOADING..."},
        {0.95f, 1.0f, "STARTING..."}, {1.0f, 1.0f, "STARTING..."}, {-0.2f, 0.0f, "LOADING..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        loader->progress = c.progress;
        loader->UpdateProgress();
        EXPECT_NEAR(loader->barValue(), c.bar, 1e-5);
        EXPECT_NEAR(loader->progressBar->value(), c.bar, 1e-5);
        EXPECT_EQ(loader->loadingText->text, c.caption);
        // The picture rises from -48 to 24; at half a bar it is at 36 - 48 = -12.
        EXPECT_NEAR(loader->gorl->transform().localPosition().y, c.bar * 72 - 48, 1e-3);
        EXPECT_EQ(loader->gorl->transform().localPosition().x, 5); // x and z unchanged
        EXPECT_EQ(loader->gorl->transform().localPosition().z, 7);
        // The glow travels from -504 to 504 and passes 0 at half a bar.
        EXPECT_NEAR(loader->gorlGlow->transform().localPosition().x, c.bar * 1008 - 504, 1e-3);
    }
}

TEST_F(LevelLoaderTest, FirstEntryStartsTheFirstLevelForANewPlayer) {
    AnalyticsRecorder analytics;
    MakeManagers(SimpleContent(2, {{0, 0}}));
    std::string loaded;
    // The target scene is registered with a builder that records its run, so the test can tell
    // that it was really loaded and not just requested.
    world->sceneManager().Register("Scene0", [&](engine::World&) { loaded = "Scene0"; });
    Game().adVideoInProgress = true;
    engine::Time::SetTimeScale(0.0f); // the previous scene left game time stopped
    int bannersHidden = 0;
    const engine::Connection banners = CoreEvents::Current().onLevelLoadStarted.Subscribe([&] { ++bannersHidden; });
    LevelLoader* loader = MakeLoader();
    Frame();
    EXPECT_EQ(LevelLoader::levelToLoad(), "Scene0");
    EXPECT_FALSE(Game().adVideoInProgress);
    EXPECT_EQ(bannersHidden, 1);
    ASSERT_EQ(analytics.events.size(), 1u);
    // Analytics counts levels from 1, so level index 0 is reported as 1; the parameter before it
    // is the mode name.
    EXPECT_EQ(std::get<int64_t>(analytics.events[0].params[1].value), 1);
    EXPECT_EQ(std::get<std::string>(analytics.events[0].params[0].value), "normal");
    const engine::Ref<LevelLoader> ref(loader);
    float lastBar = 0.0f;
    // Loading takes several frames. The loop ends when the loader is destroyed, and the limit of
    // 10 stops it if that does not happen.
    for (int i = 0; i < 10 && ref; ++i) {
        // The bar is read before the frame because that frame may destroy the loader. The last
        // value kept is thus from just before the switch.
        lastBar = ref->barValue();
        Frame();
    }
    EXPECT_EQ(loaded, "Scene0");
    EXPECT_FALSE(ref); // the loading scene is gone
    EXPECT_GT(lastBar, 0.5f);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(world->activeScene().name(), "Scene0");
}

TEST_F(LevelLoaderTest, FirstEntryGoesToTheMapWhenTwoLevelsAreOpen) {
    MakeManagers(SimpleContent(2, {{0, 0}}));
    // A second open level marks a returning player, so no level is chosen and the map is loaded
    // instead.
    Data().levelData[1].unlocked = true;
    MakeLoader();
    Frame();
    EXPECT_TRUE(LevelLoader::levelToLoad().empty());
    EXPECT_EQ(world->sceneManager().pendingScene(), ""); // switched at the frame's flush
    EXPECT_EQ(world->activeScene().name(), "MenuMap");
}

TEST_F(LevelLoaderTest, LightingForDayAndNight) {
    MakeManagers(SimpleContent(1, {{0, 0}}));
    engine::RenderSettings& scene = engine::RenderSettings::Current();
    // The test overwrites shared render settings, so a copy is kept and put back at the end.
    const engine::RenderSettings saved = scene;
    const engine::Color authoredFog{0.7f, 0.8f, 0.9f, 1}, authoredAmbient{0.3f, 0.3f, 0.3f, 1};
    scene.fogColor = authoredFog;
    scene.ambientLight = authoredAmbient;
    engine::Light* light = world->CreateGameObject("Sun")->AddComponent<engine::Light>();
    light->intensity = 0.8f;
    light->color = {0.9f, 0.9f, 0.9f, 1};
    engine::GameObject* cameraObject = world->CreateGameObject("Camera");
    cameraObject->SetTag("MainCamera");
    engine::Camera* camera = cameraObject->AddComponent<engine::Camera>();

    // The time of day is set before the controller exists, since the controller applies it during
    // its first frame.
    Session().GetCurrentLevel()->dayTime = DayNightTime::Night;
    LevelController* controller = world->CreateGameObject("LevelController")->AddComponent<LevelController>();
    Frame();
    EXPECT_EQ(light->intensity, 0.5f);
    EXPECT_EQ(light->color, controller->nightLightColor);
    EXPECT_EQ(scene.fogColor, controller->nightFogColor);
    EXPECT_EQ(scene.ambientLight, controller->nightAmbientColor);
    EXPECT_EQ(camera->backgroundColor, controller->nightFogColor);

    controller->OnUpdateLighting(DayNightTime::Day); // back to the authored day
    // Day light comes from the controller, so intensity is 1 and not the 0.8 set above. Fog and
    // ambient light return to the scene's own values, so the controller must have kept them before
    // night replaced them.
    EXPECT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(light->color, controller->dayLightColor);
    EXPECT_EQ(scene.fogColor, authoredFog);
    EXPECT_EQ(scene.ambientLight, authoredAmbient);
    EXPECT_EQ(camera->backgroundColor, authoredFog);

    // A day level that keeps its authored light only sets the camera background to the authored fog.
    Destroy(controller->gameObject());
    // These values differ from the controller's day light and the black background differs from
    // the fog, so both a wrong change and a missing one would show.
    light->intensity = 0.8f;
    light->color = {0.9f, 0.9f, 0.9f, 1};
    camera->backgroundColor = engine::Colors::black;
    Session().GetCurrentLevel()->dayTime = DayNightTime::Day;
    LevelController* keeper = world->CreateGameObject("Second")->AddComponent<LevelController>();
    // With this off, the controller leaves the light as it is but still matches the camera
    // background to the fog.
    keeper->modifyScene = false;
    Frame();
    EXPECT_EQ(light->intensity, 0.8f);
    EXPECT_EQ(light->color, (engine::Color{0.9f, 0.9f, 0.9f, 1}));
    EXPECT_EQ(scene.fogColor, authoredFog);
    EXPECT_EQ(camera->backgroundColor, authoredFog);
    scene = saved;
}
