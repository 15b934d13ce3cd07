/*
 * Checks the game camera's effects, zoom, follow and off-screen picture, the glow of a raging
 * monster's skin, and the choice of controls with its on-screen hint. The tests build a level from
 * the shared fixture, change a body, the saved data or the screen, run some frames and read the
 * result from the component or the HUD. Order matters throughout: the monster is made before the
 * camera, and settings such as the render mode or the saved scheme are written before the object
 * that uses them is created. Loops over cases rebuild the level, because that choice is made once
 * for each new object.
 */
#include <gtest/gtest.h>

#include "abilities/ability_glow.h"
#include "hud/controls_ui.h"
#include "monster/player_rage_emission.h"
#include "monster_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_system.h"

namespace {
class CameraTest : public MonsterFixture {
protected:
    // Null until MakeCamera runs. After a rebuild of the level it still points at the previous
    // camera, so MakeCamera has to be called again before it is used.
    CameraController* camera = nullptr;
    // Call it after MakePlayer, so that there is a monster to follow. The frame at the end lets
    // the camera start before a test reads it.
    void MakeCamera() {
        engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"GameCamera"});
        camera = object->GetComponent<CameraController>();
        Frame();
    }
};
class RageGlowTest : public MonsterFixture {};
class ControlsUiTest : public MonsterFixture {};
} // namespace

TEST_F(CameraTest, EffectsWithoutACameraDoNothingAndASecondShakeRestartsIt) {
    CameraController::TriggerEffect(CameraEffect::Shake); // no camera yet
    MakePlayer();
    MakeCamera();
    EXPECT_EQ(camera->target(), engine::FindObjectOfType<PlayerColliderScript>()->gameObject());
    CameraController::TriggerEffect(CameraEffect::Shake);
    RunFor(0.3);
    CameraController::TriggerEffect(CameraEffect::Shake);
    // The second shake began 0.3 s after the first. At 0.46 s into it the shake still runs and at
    // 0.52 s it is over, so one lasts about half a second. Ignoring the second trigger would have
    // ended it 0.2 s in, and adding the two up would have carried it to about 0.7 s.
    RunFor(0.46);
    EXPECT_GT(camera->shakeDuration(), 0.0f);
    RunFor(0.06);
    EXPECT_LE(camera->shakeDuration(), 0.0f);
    CameraController::TriggerEffect(CameraEffect::Duck);
    // Read before any frame has run, so this is the full depth of the duck; 0.12 s later it has
    // gone back to exactly 0.
    EXPECT_FLOAT_EQ(camera->duckAmount(), 0.1f);
    RunFor(0.12);
    EXPECT_EQ(camera->duckAmount(), 0.0f);
}

TEST_F(CameraTest, BossZoomGrowsWithTheSquaredDistance) {
    MakePlayer();
    MakeCamera();
    EXPECT_FLOAT_EQ(camera->GetBossZoom(), 1.0f); // no boss
    PlayerColliderScript* boss = MakeBoss("RedDragon", {0, 0, 2});
    Frame();
    camera->ResetCameraTarget();
    // In units of the camera's mean distance; the zoom in shares of the way to its most.
    struct Case { float distance; float share; };
    // The share is the squared distance less 1, held between 0 and 1: 0.5 gives -0.75 and so 0,
    // the root of 1.5 gives 0.5, the root of 2 gives 1, and 5 gives 24 and so 1.
    for (const Case c : {Case{0.5f, 0.0f}, Case{1.0f, 0.0f}, Case{std::sqrt(1.5f), 0.5f}, Case{std::sqrt(2.0f), 1.0f},
                         Case{5.0f, 1.0f}}) {
        SCOPED_TRACE(c.distance);
        // No frame runs after the move: GetBossZoom works from the positions as they are when it
        // is called.
        boss->transform().SetPosition(camera->target()->transform().position() +
                                      glm::vec3(0, 0, c.distance * camera->bossMeanDistance));
        EXPECT_NEAR(camera->GetBossZoom(), 1.0f + c.share * (camera->maxBossZoom - 1.0f), 1e-4f);
    }
}

TEST_F(CameraTest, TheStartSmoothingBlendsAndALargeStepSnapsToTheHeading) {
    MakePlayer();
    MakeCamera();
    // Start speed 2 blending to 5 over 2 seconds (the monster record's camera numbers).
    RunFor(1.0);
    // Halfway through the two seconds: 2 + (5 - 2) x 0.5 = 3.5. The tolerance covers the frame
    // already spent in MakeCamera.
    EXPECT_NEAR(camera->cameraSpeed(), 3.5f, 0.05f);
    RunFor(1.2);
    // 2.2 s have passed, more than the blend lasts, so the speed must stop at 5 and not run on.
    EXPECT_FLOAT_EQ(camera->cameraSpeed(), 5.0f);
    // A frame long enough that speed x frame time passes 1: the camera's heading is the monster's.
    engine::Transform& monster = camera->target()->transform();
    monster.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // 5 x 0.25 = 1.25, which is more than the whole way. The step has to be held at 1, or the
    // camera would swing past the monster's heading.
    world->Tick(0.25);
    // The camera looks down, so its height part is dropped and the rest is brought back to length
    // 1. The dot product with the monster's forward is then 1 only when the headings agree.
    const glm::vec3 flat = glm::normalize(glm::vec3(camera->transform().forward().x, 0, camera->transform().forward().z));
    EXPECT_NEAR(glm::dot(flat, monster.forward()), 1.0f, 1e-3f);
}

TEST_F(CameraTest, TheFollowKeepsTheAuthoredDistanceAndHeightWhileLookingDown) {
    MakePlayer();
    MakeCamera();
    RunFor(20.0); // long enough for a downward look fed back into the heading to climb to the top
    const MonsterSettings* record = GameManager::Instance()->GetPlayerMonster();
    ASSERT_NE(record, nullptr);
    const CameraSettings& framing = record->cameraSettings;
    const glm::vec3 monster = camera->target()->transform().position();
    const glm::vec3 offset = camera->transform().position() - monster;
    EXPECT_NEAR(offset.y, framing.elevation, 1e-3f);
    // Distance is measured along the ground, apart from the height. With an elevation of 3 and a
    // distance of 4, the straight line to the monster would be 5.
    EXPECT_NEAR(glm::length(glm::vec2(offset.x, offset.z)), framing.distance, 1e-3f);
    // For a direction of length 1, -0.05 is a tilt of about 3 degrees below the horizon.
    EXPECT_LT(camera->transform().forward().y, -0.05f); // still looking down at the monster
}

TEST_F(CameraTest, RenderModesMakeTheOffScreenPictureOnlyWithARawImage) {
    engine::Screen::SetResolution(1081, 1921);
    struct Case { RenderToTextureMode mode; bool rawImage; int width, height; };
    // The odd screen size shows the rounding: halves of 1081 and 1921 are 540.5 and 960.5, and
    // both are cut down. A size of 0 stands for no picture.
    for (const Case c : {Case{RenderToTextureMode::RT_HalfScreenSize, true, 540, 960},
                         Case{RenderToTextureMode::RT_ScreenSize, true, 1081, 1921},
                         Case{RenderToTextureMode::Default, true, 0, 0},
                         Case{RenderToTextureMode::RT_HalfScreenSize, false, 0, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TearDown();
        SetUp();
        engine::Screen::SetResolution(1081, 1921);
        MakePlayer();
        // Has to come before MakeCamera, since the camera decides on its picture as it starts.
        GameManager::Instance()->renderMode = c.mode;
        // Taken before the HUD's reference may be cleared below, and used again in the last check
        // of the case.
        engine::RawImage* image = hud->rawImage.get();
        if (!c.rawImage) hud->rawImage.reset();
        MakeCamera();
        engine::RenderTexture* picture = camera->outputPicture();
        EXPECT_EQ(picture != nullptr, c.width > 0);
        if (picture) {
            EXPECT_EQ(picture->width(), c.width);
            EXPECT_EQ(picture->height(), c.height);
            EXPECT_EQ(picture->depth(), 24);
            // The camera must draw into the very picture it hands out, or the raw image would show
            // something else.
            EXPECT_EQ(camera->gameObject()->GetComponent<engine::Camera>()->targetTexture.get(), picture);
        }
        if (c.rawImage) {
            // The raw image is on exactly when there is a picture to show; in the default mode it
            // is off.
            EXPECT_EQ(image->gameObject()->activeSelf(), picture != nullptr);
        }
    }
}

TEST_F(RageGlowTest, GlowRampsOverThePreIgnitionFollowsTheRageAndHoldsDuringFireBreath) {
    PlayerColliderScript* body = MakePlayer(0); // a fire breather: its skin glow is the ability glow's...
    if (auto* abilityGlow = body->gameObject()->GetComponent<AbilityEmission>()) abilityGlow->SetEnabled(false); // ...off here
    // The model's skin (the first skinned mesh below the body), given a known authored emission.
    auto* skin = body->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    ASSERT_NE(skin, nullptr);
    auto material = std::make_shared<engine::Material>("Skin");
    // Red is 1, so the red channel read below is the glow's strength itself, with no authored
    // factor to divide out.
    material->SetColor("_EmissionColor", engine::Color(1.0f, 0.5f, 0.25f, 1.0f));
    skin->SetSharedMaterial(material);
    body->gameObject()->AddComponent<PlayerRageEmission>();
    Frame();
    auto emission = [&] { return skin->material()->GetColor("_EmissionColor").r; };
    EXPECT_EQ(emission(), 0.0f); // no rage: black from the first step

    body->SetRageTime(6.0f);
    Frame(5); // the first step of the rage: one tenth of the way up the ramp
    // The body has already counted down a tenth of a second, which is added back to get the rage
    // at its start, about 6. The ramp then gives 0.05 + 5.95 x 0.1 = 0.645 before the conversion
    // to gamma.
    const float rage = body->RageTime() + 0.1f;
    EXPECT_NEAR(emission(), LinearToGammaSpace(0.05f + (rage - 0.05f) * 0.1f), 0.02f);
    // Less than half of the full glow, which rules out a jump straight to the end of the ramp.
    EXPECT_LT(emission(), LinearToGammaSpace(rage) / 2.0f);
    RunFor(1.1); // past the ramp: the full rage value, then the seconds left
    EXPECT_NEAR(emission(), LinearToGammaSpace(body->RageTime()), 0.05f);
    RunFor(2.0);
    EXPECT_NEAR(emission(), LinearToGammaSpace(body->RageTime()), 0.05f);
    body->SetFirebreathTime(2.0f);
    // Half a second later the fire breath of 2 s is still going. Rage was cut to 1 in between,
    // which would have dimmed the skin, so an exactly equal value shows that the glow was held.
    const float held = emission();
    body->SetRageTime(1.0f);
    RunFor(0.5);
    EXPECT_EQ(emission(), held);
}

TEST_F(ControlsUiTest, TheSavedSchemeIsShownAndOnlyValidChoicesAreSaved) {
    MakeLevel();
    engine::GameObject* object = world->CreateGameObject("Controls");
    auto* controls = object->AddComponent<UIChangeControls>();
    engine::Button* buttons[3];
    for (int i = 0; i < 3; ++i) buttons[i] = world->CreateGameObject("B" + std::to_string(i), object)->AddComponent<engine::Button>();
    controls->swipeBtn = engine::Ref<engine::Button>(buttons[0]);
    controls->screenBtn = engine::Ref<engine::Button>(buttons[1]);
    controls->bothBtn = engine::Ref<engine::Button>(buttons[2]);
    // Saved values and places in the array differ by one: 1 is the swipe button at buttons[0] and
    // 2 the screen button at buttons[1].
    Data().controls = 1;
    Frame();
    // The scheme in use cannot be pressed again and is drawn a tenth larger; the others stay
    // pressable at normal size.
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_EQ(buttons[0]->transform().localScale(), glm::vec3(1.1f, 1.1f, 1.0f));
    EXPECT_TRUE(buttons[1]->interactable && buttons[2]->interactable);
    EXPECT_EQ(buttons[2]->transform().localScale(), glm::vec3(1.0f));

    // 3 is one past the highest value accepted below, and -1 lies under zero. Both must leave the
    // saved choice as it was.
    for (const int bad : {3, -1}) {
        engine::LogCapture log;
        controls->OnSelect(bad);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back().text, "Wrong controls option");
        EXPECT_EQ(Data().controls, 1);
    }
    controls->OnSelect(2);
    EXPECT_EQ(Data().controls, 2);
    // No frame runs after OnSelect, so the selection itself updates the buttons.
    EXPECT_FALSE(buttons[1]->interactable);
    EXPECT_TRUE(buttons[0]->interactable);
    SavedState saved;
    // Read back from disk, which shows that the choice was written to the file at once and not
    // only kept in memory.
    ASSERT_EQ(LoadStateFile(dataDir.string(), saved).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(saved.controls, 2);
}

TEST_F(ControlsUiTest, TheHintHidesOnASlideNotOnAStillTouchAndNeverShowsWithAStar) {
    MakePlayer();
    engine::GameObject* hint = engine::Instantiate(engine::TemplateRef{"ControlsTutor"}); // as every level holds it
    ASSERT_NE(hint, nullptr);
    Frame();
    ASSERT_TRUE(hint->activeSelf()); // a first play
    // Two steps of zero movement: the finger is down but has not slid, which must not count as
    // steering.
    input->Swipe(0, {300, 300}, {{0, 0}, {0, 0}}); // a touch that does not move
    Frame(4);
    EXPECT_TRUE(hint->activeSelf());
    input->Swipe(0, {300, 300}, {{20, 0}});
    Frame(3);
    EXPECT_FALSE(hint->activeSelf());

    TearDown();
    SetUp();
    MakePlayer();
    Data().levelData.resize(1);
    // The star is in the saved data before the hint is created, as the hint's start is what is
    // being tested here.
    Data().levelData[0].starsEarned[0] = true;
    engine::GameObject* again = engine::Instantiate(engine::TemplateRef{"ControlsTutor"});
    Frame();
    EXPECT_FALSE(again->activeSelf());
}

// The hint lies under the level's interface: its windows (the level end, the pause) cover it.
TEST_F(ControlsUiTest, TheHintIsDrawnUnderTheLevelsWindows) {
    MakePlayer();
    engine::GameObject* hint = engine::Instantiate(engine::TemplateRef{"ControlsTutor"});
    Frame();
    ASSERT_TRUE(hint->activeInHierarchy());
    engine::Transform* pauseWindow = hud->transform().Find("PauseWindow");
    ASSERT_NE(pauseWindow, nullptr);
    engine::GameObject* pause = pauseWindow->gameObject();
    // A closed window draws nothing, so it has to be opened to have a place in the list.
    pause->SetActive(true);
    // The list runs from back to front: what comes later covers what came before.
    const std::vector<engine::Graphic*> drawn = world->GetSystem<engine::UISystem>()->DrawList();
    // Gives the place of the first graphic that is the root or lies anywhere below it, found by
    // walking up the parents, or -1 when none is drawn.
    auto firstOf = [&](engine::GameObject* root) {
        for (size_t i = 0; i < drawn.size(); ++i)
            for (const engine::GameObject* o = drawn[i]->gameObject(); o; o = o->parentObject())
                if (o == root) return static_cast<long>(i);
        return -1L;
    };
    const long hintAt = firstOf(hint), pauseAt = firstOf(pause);
    // Needed before the comparison: a hint that is not drawn at all would give -1 and pass as
    // lying underneath.
    ASSERT_GE(hintAt, 0);
    ASSERT_GE(pauseAt, 0);
    EXPECT_LT(hintAt, pauseAt);
}

// The shipped hint shows what steers in the saved scheme: drag where swipes steer, the turn buttons
// (and marks over them) where they show, the keys always; its words and marks are on screen.
TEST_F(ControlsUiTest, TheHintShowsHowTheChosenSchemeSteers) {
    const struct {
        Controls scheme;
        bool drag, buttons;
    } cases[] = {{Controls::Both, true, true}, {Controls::Swipe, true, false}, {Controls::ScreenButtons, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.scheme));
        MakePlayer();
        // Saved before the hint is created, so that the hint starts with this scheme.
        Data().controls = static_cast<int>(c.scheme);
        engine::GameObject* hint = engine::Instantiate(engine::TemplateRef{"ControlsTutor"});
        ASSERT_NE(hint, nullptr);
        Frame();
        ASSERT_TRUE(hint->activeInHierarchy());
        auto shown = [&](const char* name) {
            // The name is a path from the hint's root. Checking the whole hierarchy also counts a
            // part as hidden when one of its parents is switched off.
            engine::Transform* t = hint->transform().Find(name);
            return t && t->gameObject()->activeInHierarchy();
        };
        EXPECT_EQ(shown("SafeArea/Panel/SwipeHint"), c.drag);
        EXPECT_TRUE(shown("SafeArea/Panel/KeysHint"));
        EXPECT_EQ(shown("SafeArea/Panel/ButtonsHint"), c.buttons);
        EXPECT_EQ(shown("SafeArea/ButtonMarks"), c.buttons);
        std::vector<engine::Text*> texts;
        // False leaves out inactive texts, so only words the player can see in this scheme are
        // measured.
        hint->GetComponentsInChildren(texts, false);
        ASSERT_FALSE(texts.empty());
        for (engine::Text* text : texts) {
            const engine::Rect r = text->rectTransform()->screenRect();
            EXPECT_FALSE(text->text.empty());
            EXPECT_GE(r.xMin(), 0.0f);
            EXPECT_LE(r.xMax(), static_cast<float>(engine::Screen::width()));
            EXPECT_GE(r.yMin(), 0.0f);
            EXPECT_LE(r.yMax(), static_cast<float>(engine::Screen::height()));
        }
        // Rebuilding at the end of each round lets the first case use the fixture's own level, and
        // leaves a level standing for the fixture's final teardown.
        TearDown();
        SetUp();
    }
}
