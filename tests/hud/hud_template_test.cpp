// The shipped level interface (templates/IngameUI.json with the shipped animators and the shipped
// monsters): what its animated states do on screen, the ability buttons' pictures, the toast, the
// boss bar and where every element stands on screens of other shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../monster/monster_fixture.h"
#include "core/game_manager.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "platform/anim/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"

namespace {

class HudTemplateTest : public MonsterFixture {
protected:
    engine::GameObject* Find(const std::string& path) const {
        engine::Transform* t = hud ? hud->transform().Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    // The lowest and highest value `read` gives over `seconds` of frames, and the last one.
    struct Range {
        float low = 1e9f, high = -1e9f, last = 0.0f;
    };
    Range Watch(float seconds, const std::function<float()>& read) {
        Range r;
        for (float t = 0.0f; t < seconds; t += 0.02f) {
            Frame();
            const float v = read();
            r.low = std::min(r.low, v);
            r.high = std::max(r.high, v);
            r.last = v;
        }
        return r;
    }
};

float Alpha(engine::GameObject* o) {
    if (auto* group = o->GetComponent<engine::CanvasGroup>()) return group->alpha;
    auto* g = o->GetComponent<engine::Graphic>();
    return g ? g->color.a : -1.0f;
}
float ScaleX(engine::GameObject* o) { return o->transform().localScale().x; }

// Each state the code plays by name, played on the shipped HUD: what moves while it plays, and what
// it leaves behind.
struct AnimatedCase {
    const char* animatorPath; // under the HUD's root
    const char* state;
    const char* watchedPath;  // the object whose property moves
    bool alpha;               // alpha, else scale
    float seconds;
    float lowBelow, highAbove; // the value goes below / above these while it plays (NaN: not checked)
    float endNear;             // where it ends
};

TEST_F(HudTemplateTest, AnimatedStatesDoWhatTheirNamesSay) {
    const float no = std::numeric_limits<float>::quiet_NaN();
    const AnimatedCase cases[] = {
        {"SafeArea/LeftButtonGroup/LeftButton", "ControlButton_Hide", "SafeArea/LeftButtonGroup/LeftButton", true, 1.0f, 0.2f, no, 0.12f},
        {"SafeArea/Timer", "Timer_Blink", "SafeArea/Timer/TimerText", true, 1.0f, 0.5f, no, no},
        {"SafeArea/Timer", "Timer_Blink", "SafeArea/Timer/TimerText", false, 1.0f, no, 1.2f, no},
        {"SafeArea/TaskPanel/Counter0", "Blink", "SafeArea/TaskPanel/Counter0", false, 0.8f, no, 1.2f, 1.0f},
        {"SafeArea/RageButton", "RageAdd_Blink", "SafeArea/RageButton", false, 0.8f, no, 1.15f, 1.0f},
        {"SafeArea/TaskPanel/TaskSentence", "TextTaskNew_Show", "SafeArea/TaskPanel/TaskSentence", true, 1.0f, 0.3f, 0.95f, 1.0f},
    };
    for (const AnimatedCase& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " on " + c.watchedPath);
        MakePlayer();
        Frame();
        engine::GameObject* animated = Find(c.animatorPath);
        engine::GameObject* watched = Find(c.watchedPath);
        ASSERT_TRUE(animated && watched);
        // Slots, buttons and the sentence a level does not use (a first play's sentence, the first
        // level's rad slot, the turn buttons of the swipe scheme) are hidden by the level; shown
        // here, they animate as in any other level.
        for (engine::GameObject* o = animated; o && o != hud->gameObject(); o = o->parentObject()) o->SetActive(true);
        Frame();
        engine::Animator* anim = animated->GetComponent<engine::Animator>();
        ASSERT_NE(anim, nullptr);
        anim->Play(c.state, -1, 0.0f);
        const Range r = Watch(c.seconds, [&] { return c.alpha ? Alpha(watched) : ScaleX(watched); });
        if (!std::isnan(c.lowBelow)) {
            EXPECT_LT(r.low, c.lowBelow);
        }
        if (!std::isnan(c.highAbove)) {
            EXPECT_GT(r.high, c.highAbove);
        }
        if (!std::isnan(c.endNear)) {
            EXPECT_NEAR(r.last, c.endNear, 0.02f);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(HudTemplateTest, LeavingTheClocksBlinkPutsTheClockBackAndTheSentencesEventStillAdvances) {
    MakePlayer();
    Frame();
    engine::Animator* timer = Find("SafeArea/Timer")->GetComponent<engine::Animator>();
    engine::GameObject* text = Find("SafeArea/Timer/TimerText");
    timer->Play("Timer_Blink", -1, 0.0f);
    Watch(0.4f, [&] { return Alpha(text); });
    ASSERT_LT(Alpha(text), 0.9f);
    timer->Play("Timer_Idle");
    Frame();
    EXPECT_FLOAT_EQ(Alpha(text), 1.0f);
    EXPECT_FLOAT_EQ(ScaleX(text), 1.0f);

    // The sentence's clip still ends in the event that brings the next sentence.
    const engine::AnimatorController& sentence = Find("SafeArea/TaskPanel/TaskSentence")->GetComponent<engine::Animator>()->runtimeController();
    const engine::AnimatorStateDef& show = sentence.layers[0].states[static_cast<size_t>(sentence.layers[0].FindState("TextTaskNew_Show"))];
    ASSERT_EQ(show.events.size(), 1u);
    EXPECT_EQ(show.events[0].functionName, "TriggerNextTask");
}

TEST_F(HudTemplateTest, TheToastShowsItsPictureOnABackdropAndComesAndGoes) {
    MakePlayer();
    Frame();
    UIToastLabel* toast = hud->windowCollect.get();
    ASSERT_NE(toast, nullptr);
    const struct {
        AbilityType ability;
        engine::Image* shown;
        engine::Image* hidden;
    } cases[] = {{AbilityType::Rage, toast->rageImage.get(), toast->specialAbilityImage.get()},
                 {AbilityType::MeteorShower, toast->specialAbilityImage.get(), toast->rageImage.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.ability));
        ASSERT_TRUE(c.shown && c.hidden);
        toast->ShowToast(c.ability, 2);
        const Range shown = Watch(0.4f, [&] { return Alpha(toast->gameObject()); });
        EXPECT_LT(shown.low, 0.5f) << "it comes in";
        EXPECT_NEAR(shown.last, 1.0f, 0.01f);
        EXPECT_TRUE(c.shown->gameObject()->activeInHierarchy() && c.shown->isActiveAndEnabled()) << "its picture shows";
        EXPECT_FALSE(c.hidden->isActiveAndEnabled());
        const engine::Image* backdrop = toast->gameObject()->GetComponent<engine::Image>();
        ASSERT_NE(backdrop, nullptr) << "the text stands on a backdrop";
        EXPECT_GT(backdrop->color.a, 0.5f);
        EXPECT_LT(backdrop->color.r + backdrop->color.g + backdrop->color.b, 1.0f) << "a dark one, under white text";
        const Range going = Watch(2.0f, [&] { return Alpha(toast->gameObject()); });
        EXPECT_LT(going.last, 0.5f) << "it fades as it leaves";
        Watch(0.3f, [] { return 0.0f; });
        EXPECT_FALSE(toast->gameObject()->activeSelf());
    }
}

TEST_F(HudTemplateTest, AbilityButtonsShowTheCurrentMonstersPictures) {
    MakePlayer(0);
    Frame();
    GameManager* game = GameManager::Instance();
    ASSERT_NE(game, nullptr);
    std::vector<std::string> specials;
    for (int monster = 0; monster < game->MonsterCount(); ++monster) {
        SCOPED_TRACE(monster);
        game->UnlockDefaultMonsters();
        game->ChangeMonster(monster);
        Frame();
        const MonsterSettings* settings = game->GetMonster(monster);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(hud->rageButton->gameObject()->GetComponent<engine::Image>()->sprite, settings->GetSprite(UIPlace::BtnAbility0));
        const std::string special = hud->fireBreathButton->gameObject()->GetComponent<engine::Image>()->sprite;
        EXPECT_EQ(special, settings->GetSprite(UIPlace::BtnAbility1));
        specials.push_back(special);
    }
    std::sort(specials.begin(), specials.end());
    EXPECT_EQ(std::unique(specials.begin(), specials.end()), specials.end()) << "one special picture per monster";
}

// Every HUD element that shows in a level stands inside the screen's safe area, and the boss bar
// clear of the headline and the sentence, on screens from 4:3 to 21:9, square and portrait, with and
// without a notch.
TEST_F(HudTemplateTest, EveryElementStaysInsideTheSafeAreaAtEveryAspect) {
    const struct {
        int width, height;
        engine::Rect safe; // empty: the whole screen
    } screens[] = {{800, 600, {}},     {1024, 1024, {}}, {1280, 720, {}}, {2560, 1080, {}},
                   {2400, 1080, {100, 0, 2200, 1080}}, {1080, 1920, {0, 0, 1080, 1840}}};
    const char* const elements[] = {"SafeArea/Timer", "SafeArea/HpBar", "SafeArea/TextRadiationCounter",
                                    "SafeArea/TextRadiationCounter/Icon", "SafeArea/GameScoreText", "SafeArea/BossHp",
                                    "SafeArea/RageButton", "SafeArea/FireBreathButton", "SafeArea/LeftButtonGroup",
                                    "SafeArea/RightButtonGroup", "LootboxButton", "SafeArea/PauseButton",
                                    "SafeArea/FramerateCounter", "SafeArea/TaskPanel/Counter0", "SafeArea/TaskPanel/Counter4",
                                    "SafeArea/TaskPanel/Headline", "SafeArea/TaskPanel/TaskSentence", "ToastLabel"};
    MakePlayer();
    Frame();
    for (const auto& s : screens) {
        engine::Screen::SetResolution(s.width, s.height);
        if (s.safe.width > 0) engine::Screen::SetSafeArea(s.safe);
        const engine::Rect safe = engine::Screen::safeArea();
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        for (const char* path : elements) {
            SCOPED_TRACE(path);
            engine::GameObject* o = Find(path);
            ASSERT_NE(o, nullptr);
            const engine::Rect r = o->GetComponent<engine::RectTransform>()->screenRect();
            EXPECT_GT(r.width, 0.0f);
            EXPECT_GE(r.xMin(), safe.xMin() - 0.5f);
            EXPECT_LE(r.xMax(), safe.xMax() + 0.5f);
            EXPECT_GE(r.yMin(), safe.yMin() - 0.5f);
            EXPECT_LE(r.yMax(), safe.yMax() + 0.5f);
        }
        const engine::Rect boss = Find("SafeArea/BossHp")->GetComponent<engine::RectTransform>()->screenRect();
        for (const char* text : {"SafeArea/TaskPanel/Headline", "SafeArea/TaskPanel/TaskSentence", "SafeArea/Timer"}) {
            const engine::Rect t = Find(text)->GetComponent<engine::RectTransform>()->screenRect();
            EXPECT_TRUE(t.yMin() >= boss.yMax() || t.yMax() <= boss.yMin()) << "the boss bar covers " << text;
        }
    }
}

// A phone held upright gets the HUD at a readable size (its own reference, not the landscape layout
// shrunk to the screen's width), every window of the level still inside the screen; a landscape
// screen keeps the landscape scale.
TEST_F(HudTemplateTest, APortraitPhoneGetsAReadableHudWithEveryWindowOnScreen) {
    MakePlayer();
    Frame();
    const engine::Canvas* canvas = hud->gameObject()->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    engine::Screen::SetResolution(1280, 720);
    EXPECT_NEAR(canvas->EffectiveScale(), 1280.0f / 1920.0f, 1e-4f);
    const char* const windows[] = {"PauseWindow", "NoVideoWindow", "ShopWindow", "NoCoinsWindow", "WinWindow",
                                   "WatchRewardWindow", "ReviveWindow", "LootboxWindow"};
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{1080, 1920}, std::pair{720, 1280}}) {
        engine::Screen::SetResolution(width, height);
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const float landscapeRule = std::min(width / 1920.0f, height / 1080.0f);
        EXPECT_GE(canvas->EffectiveScale(), 1.4f * landscapeRule);
        for (const char* path : windows) {
            SCOPED_TRACE(path);
            engine::GameObject* o = Find(path);
            ASSERT_NE(o, nullptr);
            const engine::Rect r = o->GetComponent<engine::RectTransform>()->screenRect();
            EXPECT_GE(r.xMin(), -0.5f);
            EXPECT_LE(r.xMax(), width + 0.5f);
            EXPECT_GE(r.yMin(), -0.5f);
            EXPECT_LE(r.yMax(), height + 0.5f);
        }
    }
}

TEST_F(HudTemplateTest, TheBossBarHasAFrameAndTheBossesName) {
    MakePlayer();
    engine::GameObject* bar = Find("SafeArea/BossHp");
    ASSERT_NE(bar, nullptr);
    const engine::Transform* frame = bar->transform().Find("Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->gameObject()->GetComponent<engine::Image>()->sprite.empty());
    ASSERT_NE(hud->bossName.get(), nullptr);
    EXPECT_EQ(hud->bossName->gameObject()->parentObject(), bar);
}

TEST_F(HudTemplateTest, TheDevelopmentBuildsFrameCounterCounts) {
    MakePlayer();
    Frame(40);
    engine::GameObject* counter = hud->fpsCounter.get();
    ASSERT_NE(counter, nullptr);
    if (!counter->activeInHierarchy()) GTEST_SKIP() << "a release build without cheats shows no counter";
    EXPECT_EQ(counter->GetComponent<engine::Text>()->text.rfind("FPS: ", 0), 0u) << counter->GetComponent<engine::Text>()->text;
}

} // namespace
