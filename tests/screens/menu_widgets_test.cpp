// The small widgets: tabs, the arrow scroller, the sound and render-mode switches, the monster
// picture, the gradient and the safe-area panel.
#include "screens/level_fixture.h"

#include "core/game_manager.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"
#include "screens/menu_widgets.h"

// Exercises each small menu widget alone, on objects built by hand in the fixture's world. A test
// creates the object, adds the widget and the parts it looks for, and usually runs a frame so that
// the widget starts up, then calls its handlers and reads the result. SetUp provides one level and
// the managers, which the sound, render-mode and picture widgets need for the player's data and
// the game manager. The screen size and the clock's speed are shared by the whole process, so a
// test that changes them must not leave them changed.
class MenuWidgetsTest : public LevelFixture {
protected:
    void SetUp() override {
        // The base comes first because it prepares what WriteAsset and MakeManagers use. The level
        // file then has to exist before the managers that list it.
        LevelFixture::SetUp();
        WriteAsset("L0", R"({"scene": "S0", "unlocked": true})");
        MakeManagers({"L0"});
    }
    void TearDown() override {
        // Resolution and safe area are static, so without this the values of the safe-area test
        // would carry over into later tests.
        engine::Screen::Reset();
        LevelFixture::TearDown();
    }
    engine::GameObject* UiObject(engine::GameObject* parent, const std::string& name, glm::vec2 size) {
        engine::GameObject* o = Child(parent, name);
        o->AddComponent<engine::RectTransform>()->sizeDelta = size;
        return o;
    }
};

TEST_F(MenuWidgetsTest, TabsShowExactlyTheActivePanelAndDimTheOtherLabels) {
    engine::GameObject* object = world->CreateGameObject("Tabs");
    auto* tabs = object->AddComponent<UITabSelectorWidget>();
    std::vector<UITabsWidget*> looks;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* tab = Child(object, "Tab" + std::to_string(i));
        // Tabs and panels are matched by their position in the two lists, so both are filled in
        // the same loop.
        tabs->tabs.emplace_back(tab->AddComponent<engine::Toggle>());
        auto* look = tab->AddComponent<UITabsWidget>();
        look->backImg = engine::Ref<engine::Image>(Child(tab, "Back")->AddComponent<engine::Image>());
        looks.push_back(look);
        Child(tab, "Label")->AddComponent<engine::Text>();
        tabs->tabPanels.emplace_back(Child(object, "Panel" + std::to_string(i)));
    }
    Frame();
    // The repeated 2 catches a selector that returns early when the tab is unchanged: panel 1 has
    // just been switched on by hand, and only a full pass switches it off again.
    for (int active : {2, 2, 0}) { // the same tab again re-applies it
        SCOPED_TRACE(active);
        tabs->tabPanels[1]->SetActive(true); // shown behind the selector's back
        tabs->ChangeTab(active);
        for (int i = 0; i < 3; ++i) {
            const bool on = i == active;
            EXPECT_EQ(tabs->tabs[static_cast<size_t>(i)]->isOn(), on);
            EXPECT_EQ(tabs->tabPanels[static_cast<size_t>(i)]->activeSelf(), on);
            const engine::Text* label = tabs->tabs[static_cast<size_t>(i)]->gameObject()->GetComponentInChildren<engine::Text>();
            // Label and background fade in opposite ways: the active tab has a full label and an
            // invisible background, the others a half-transparent label and a full background.
            EXPECT_FLOAT_EQ(label->color.a, on ? 1.0f : 0.5f);
            EXPECT_FLOAT_EQ(looks[static_cast<size_t>(i)]->backImg->color.a, on ? 0.0f : 1.0f);
        }
    }
}

TEST_F(MenuWidgetsTest, ScrollerPagesByPointSixAndStopsAtTheEnds) {
    engine::GameObject* canvas = world->CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* view = UiObject(canvas, "View", {400, 100});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    // Content of 1400 in a view of 400 leaves 1400 - 400 = 1000 units to scroll, so one page of
    // 0.6 moves it by 600.
    engine::GameObject* content = UiObject(view, "Content", {1400, 100});
    auto* rect = content->GetComponent<engine::RectTransform>();
    // Anchored and pivoted at the left edge, the content starts at normalized position 0, from
    // which the steps below are counted.
    rect->anchorMin = rect->anchorMax = {0.0f, 0.5f};
    rect->pivot = {0.0f, 0.5f};
    scroll->content = engine::Ref<engine::RectTransform>(rect);
    auto* scroller = view->AddComponent<ContentScrollerWidget>();
    scroller->scrollRect = engine::Ref<engine::ScrollRect>(scroll);
    Frame();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-4);

    // Under a window the clock is stopped: the view jumps.
    engine::Time::SetTimeScale(0.0f);
    scroll->SetHorizontalNormalizedPosition(0.7f);
    scroller->OnScrollRightPressed();
    // 0.7 + 0.6 = 1.3 is held at 1. The way back goes from 1 - 0.6 = 0.4 to 0.4 - 0.6 = -0.2,
    // which is held at 0.
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 1e-4);
    scroller->OnScrollLeftPressed();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.4f, 1e-4);
    scroller->OnScrollLeftPressed();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-4);

    // With the clock running it glides there in half a second.
    engine::Time::SetTimeScale(1.0f);
    scroller->OnScrollRightPressed();
    // The target is set by the press itself, while the view is still at 0 and follows over the
    // next frames.
    EXPECT_FLOAT_EQ(scroller->targetPosition(), 0.6f);
    Frame(5);
    const float midway = scroll->horizontalNormalizedPosition();
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 0.6f);
    // Half a second on top of the 5 frames covers the whole glide whatever share of it was already
    // done.
    RunFor(0.5);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.6f, 1e-4);
}

TEST_F(MenuWidgetsTest, SoundSwitchSavesTheMuteAndRenderModeWrapsToDefault) {
    engine::GameObject* object = world->CreateGameObject("Sound");
    auto* sound = object->AddComponent<UISoundToggle>();
    sound->soundOn = engine::Ref<engine::GameObject>(Child(object, "On"));
    sound->soundOff = engine::Ref<engine::GameObject>(Child(object, "Off"));
    Frame();
    // The two objects show the opposite of what their names suggest: soundOff is visible while the
    // sound plays and soundOn while it is muted.
    EXPECT_FALSE(sound->soundOn->activeSelf());
    EXPECT_TRUE(sound->soundOff->activeSelf());
    sound->OnToggleSound();
    EXPECT_TRUE(Data().soundMuted);
    EXPECT_TRUE(sound->soundOn->activeSelf());
    EXPECT_FALSE(sound->soundOff->activeSelf());
    SavedState onDisk;
    // Read from the file and not from Data, since the switch has to save at once.
    std::ifstream in(root / "data" / "state.json");
    ASSERT_TRUE(ReadSavedState(std::string(std::istreambuf_iterator<char>(in), {}), onDisk));
    EXPECT_TRUE(onDisk.soundMuted);
    sound->OnToggleSound();
    EXPECT_FALSE(Data().soundMuted);

    engine::GameObject* buttonObject = world->CreateGameObject("RenderMode");
    auto* mode = buttonObject->AddComponent<UIRenderModeButton>();
    engine::Text* label = Child(buttonObject, "Label")->AddComponent<engine::Text>();
    Frame();
    EXPECT_EQ(label->text, "Render mode: Default");
    // Three presses go through the whole cycle and back to the start, so the last one tests the
    // wrap.
    for (const char* expected : {"RT_ScreenSize", "RT_HalfScreenSize", "Default"}) {
        mode->OnClick();
        EXPECT_EQ(label->text, std::string("Render mode: ") + expected);
    }
    // The label is only half of it: the mode itself is kept in the game manager, which has to
    // agree.
    EXPECT_EQ(GameManager::Instance()->renderMode, RenderToTextureMode::Default);
}

TEST_F(MenuWidgetsTest, MonsterPictureFollowsTheSelectedMonster) {
    // The preview is the fourteenth entry, index 13. The widget picks it by position, so the
    // thirteen entries before it must stay in the list.
    WriteAsset("M0", R"({"id": "Raptor", "uiIcons": ["", "", "", "", "", "", "", "", "", "", "", "", "", "raptor_preview"]})");
    WriteAsset("M1", R"({"id": "Gorlax", "uiIcons": ["", "", "", "", "", "", "", "", "", "", "", "", "", "gorlax_preview"]})");
    GameManager::Instance()->monsterData = {engine::Asset<MonsterSettings>("M0"), engine::Asset<MonsterSettings>("M1")};
    Data().selectedMonster = 0;
    engine::GameObject* object = world->CreateGameObject("Preview");
    engine::Image* image = object->AddComponent<engine::Image>();
    auto* changer = object->AddComponent<UIImageChanger>();
    Frame();
    EXPECT_EQ(image->sprite, "raptor_preview");
    Data().selectedMonster = 1;
    // Changing the selection does not redraw the picture by itself here; the widget is told
    // through its interface, and no frame is needed for the new sprite.
    static_cast<IMonsterPictureSwitcher*>(changer)->ShowMonsterPicture();
    EXPECT_EQ(image->sprite, "gorlax_preview");

    engine::LogCapture log;
    world->CreateGameObject("NoImage")->AddComponent<UIImageChanger>();
    // No frame runs before this check, so the missing image has to be reported as soon as the
    // component is added.
    EXPECT_TRUE(log.Contains("No Image found for place IcoMonsterPreview"));
}

TEST_F(MenuWidgetsTest, GradientBlendsAlongItsAxisAndAFlatMeshTakesTheStartColour) {
    auto* gradient = world->CreateGameObject("Gradient")->AddComponent<Gradient2>();
    gradient->StartColor = engine::Colors::red;
    gradient->EndColor = engine::Colors::blue;
    auto vertex = [](float x, float y) {
        engine::UIVertex v;
        v.position = {x, y, 0.0f};
        return v;
    };
    // The corners run from (0, 0) through (10, 0) and (10, 20) to (0, 20), so vertices 0 and 1
    // differ only in x, and 0 and 3 only in y.
    std::vector<engine::UIVertex> quad{vertex(0, 0), vertex(10, 0), vertex(10, 20), vertex(0, 20)};
    gradient->GradientType = Gradient2::Type::Horizontal;
    gradient->ModifyVertices(quad);
    EXPECT_EQ(quad[0].color, engine::Colors::red);
    EXPECT_EQ(quad[1].color, engine::Colors::blue);
    gradient->GradientType = Gradient2::Type::Vertical;
    gradient->Offset = 0.5f; // the top half of the blend is cut away
    // The same vertices are used again, so the colours of the horizontal pass have to be replaced
    // and not mixed in.
    gradient->ModifyVertices(quad);
    EXPECT_EQ(quad[0].color, engine::Colors::blue);
    // Vertically the end colour lies at y = 0 and the start colour at the top. The offset takes
    // 0.5 off the position, so the top vertex gets 20 / 20 - 0.5 = 0.5, halfway from blue to red.
    EXPECT_EQ(quad[3].color, engine::LerpColor(engine::Colors::blue, engine::Colors::red, 0.5f));

    std::vector<engine::UIVertex> flat{vertex(5, 0), vertex(5, 20)};
    for (Gradient2::Type type : {Gradient2::Type::Horizontal, Gradient2::Type::Vertical}) {
        gradient->GradientType = type;
        // Each mesh has no extent along the axis being tested: both x are 5, or both y are 3. A
        // position along the axis would mean dividing by zero, so the colour has to come from a
        // rule of its own. The offset of 0.5 is still set and must not matter.
        std::vector<engine::UIVertex> line = type == Gradient2::Type::Horizontal ? flat
                                                                                  : std::vector{vertex(0, 3), vertex(9, 3)};
        gradient->ModifyVertices(line);
        for (const engine::UIVertex& v : line) EXPECT_EQ(v.color, engine::Colors::red);
    }
}

TEST_F(MenuWidgetsTest, SafeAreaPanelWidensByAQuarterOfTheLeftInset) {
    struct Case {
        engine::Rect safe;
        engine::Rect applied;
    };
    // With a left inset of 100 a quarter is 25: the left edge moves to 100 - 25 = 75 and the width
    // grows by twice that, 1080 + 50 = 1130. The right edge therefore moves out by 25 as well,
    // from 1180 to 1205. The height does not change.
    const Case cases[] = {
        {{0, 0, 1280, 720}, {0, 0, 1280, 720}},       // no notch: the whole safe area
        {{100, 0, 1080, 700}, {75, 0, 1130, 700}},   // a notch on the left
    };
    for (const Case& c : cases) {
        engine::Screen::SetResolution(1280, 720);
        // Set before the panel is created, so the widget finds these values when it starts.
        engine::Screen::SetSafeArea(c.safe);
        engine::GameObject* object = world->CreateGameObject("Panel");
        auto* rect = object->AddComponent<engine::RectTransform>();
        auto* bounds = object->AddComponent<SetCanvasBounds>();
        Frame();
        EXPECT_EQ(bounds->appliedArea(), c.applied);
        // The area in pixels becomes anchors as a share of the screen: 75 / 1280 on the left and
        // 1205 / 1280 on the right in the second case.
        EXPECT_FLOAT_EQ(rect->anchorMin.x, c.applied.x / 1280.0f);
        EXPECT_FLOAT_EQ(rect->anchorMax.x, (c.applied.x + c.applied.width) / 1280.0f);
        EXPECT_FLOAT_EQ(rect->anchorMax.y, c.applied.height / 720.0f);
    }
    engine::LogCapture log;
    // This object has no RectTransform, so there is nothing to fit; the widget has to report that
    // and survive the frame.
    world->CreateGameObject("NoPanel")->AddComponent<SetCanvasBounds>();
    Frame();
    EXPECT_TRUE(log.Contains("No suitable panel for SetCanvasBounds"));
}
