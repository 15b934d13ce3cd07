/*
 * Drives the interface system through whole scenes: clicks by path, clicks on an object, raw
 * pointer calls and scripted touches. The tests then look at what listeners counted, where
 * rectangles landed and which vertices were built. Most scenes come from the helpers Canvas, Panel
 * and ButtonAt, and one is parsed from JSON to cover bindings by name. Each test makes its own
 * World, and the pixel positions outside the layout test assume a 1280 by 720 screen, whose centre
 * is (640, 360).
 */
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"
#include "ui_test_util.h"

using namespace engine;
using uitest::ButtonAt;
using uitest::Panel;

namespace {
struct ClickCase {
    const char* label;
    // Builds around the button under test (Canvas/Window/OkButton); the button is the last child.
    std::function<void(GameObject* canvas, GameObject* window, Button* ok)> setup;
    // Clicks the button must receive from one ClickPath call; 0 means the press was blocked or
    // went elsewhere.
    int expectedClicks;
};
} // namespace

TEST(UIClicks, InteractableCoveringAndCanvasGroupsDecide) {
    const ClickCase cases[] = {
        {"plain button", [](GameObject*, GameObject*, Button*) {}, 1},
        {"not interactable", [](GameObject*, GameObject*, Button* ok) { ok->interactable = false; }, 0},
        {"disabled button component: the press goes to the window, which has no handler",
         [](GameObject*, GameObject*, Button* ok) { ok->SetEnabled(false); }, 0},
        {"window group not interactable",
         [](GameObject*, GameObject* window, Button*) { window->AddComponent<CanvasGroup>()->interactable = false; }, 0},
        {"covered by a blocking overlay",
         [](GameObject* canvas, GameObject*, Button*) { Panel(canvas, "Overlay", {1280, 720})->AddComponent<CanvasGroup>(); }, 0},
        {"covered by an overlay that lets clicks through",
         [](GameObject* canvas, GameObject*, Button*) {
             // The overlay is added after the window and so lies over it; with blocksRaycasts off
             // the press passes through to the button.
             Panel(canvas, "Overlay", {1280, 720})->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         1},
        {"overlay on a canvas sorted below",
         [](GameObject*, GameObject*, Button*) {
             // The setup signature passes no world, so the row fetches the one the loop has just
             // made.
             World& w = *World::Current();
             GameObject* back = uitest::Canvas(w, "Back");
             back->GetComponent<Canvas>()->sortingOrder = -1;
             // This overlay covers the screen and was created last, yet sorting order -1 puts its
             // whole canvas beneath the button's.
             Panel(back, "Overlay", {1280, 720});
         },
         1},
        {"hidden", [](GameObject*, GameObject*, Button* ok) { ok->gameObject()->SetActive(false); }, 0},
        {"canvas disabled", [](GameObject* canvas, GameObject*, Button*) { canvas->GetComponent<Canvas>()->SetEnabled(false); }, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new world for each row keeps one row's overlays and disabled parts out of the next.
        World world;
        UISystem& ui = world.AddSystem<UISystem>();
        GameObject* canvas = uitest::Canvas(world);
        GameObject* window = Panel(canvas, "Window", {600, 400});
        int below = 0, clicks = 0;
        ButtonAt(window, "Behind", &below);   // same place, drawn first: only reachable through OkButton
        Button* ok = ButtonAt(window, "OkButton", &clicks);
        c.setup(canvas, window, ok);
        // The path picks the button, but the click still goes through hit testing, which is why a
        // covering overlay can take it.
        ui.ClickPath("Canvas/Window/OkButton");
        EXPECT_EQ(clicks, c.expectedClicks);
        // Checked for the rows that expect 0 as well: a click OkButton refuses must not fall
        // through to the button behind it.
        EXPECT_EQ(below, 0);
    }
}

namespace {
class ShopCounter : public Behaviour {
public:
    int bought = 0;
    // Starts at -1 so that a call carrying index 0 could be told from no call.
    int lastIndex = -1;
    void OnBuyPressed() { ++bought; }
    void ChangeTab(int index) { lastIndex = index; }
};
} // namespace

TEST(UIBindings, SceneFileBindingsRunNamedOperations) {
    RegisterUiTypes();
    // The scene below names this type and its operations as strings, so registration has to come
    // before it is built.
    RegisterComponent<ShopCounter>("ShopCounter").Operation("OnBuyPressed", &ShopCounter::OnBuyPressed).Operation("ChangeTab", &ShopCounter::ChangeTab);
    World world;
    UISystem& ui = world.AddSystem<UISystem>();
    // Targets are ids of objects or components: 1 is the Shop object and 2 its ShopCounter, and
    // both lead to operations on that component. The third binding hides the button's own window,
    // and the fourth names an operation that does not exist, so the list tests both a side effect
    // and a failure in one click.
    const auto doc = nlohmann::ordered_json::parse(R"({"format_version": 1, "objects": [
      {"id": 1, "name": "Shop", "components": [{"type": "ShopCounter", "id": 2}]},
      {"id": 10, "name": "Canvas", "components": [{"type": "RectTransform", "id": 11}, {"type": "Canvas", "id": 12}],
       "children": [
        {"id": 20, "name": "Window", "components": [{"type": "RectTransform", "id": 21, "fields": {"sizeDelta": [600, 400]}}],
         "children": [
          {"id": 30, "name": "OkButton", "position": [100, 0, 0], "components": [
            {"type": "RectTransform", "id": 31, "fields": {"sizeDelta": [200, 80]}},
            {"type": "Image", "id": 32},
            {"type": "Button", "id": 33, "fields": {"onClick": [
               {"target": 1, "call": "OnBuyPressed"},
               {"target": 2, "call": "ChangeTab", "intArgument": 3},
               {"target": 20, "call": "SetActive", "intArgument": 0},
               {"target": 1, "call": "NoSuchThing"}]}}]}]}]}]})");
    ASSERT_TRUE(BuildFromDocument(world, doc, "shop test", nullptr));
    auto* shop = FindGameObject("Shop")->GetComponent<ShopCounter>();

    GameObject* ok = FindObjectByPath(world, "Canvas/Window/OkButton");
    ASSERT_TRUE(ok);
    // The button's "position" in the scene is the same offset that RectTransform reports as its
    // anchored position.
    EXPECT_EQ(ok->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(100, 0));
    LogCapture cap;
    // ClickPath returns the object that took the click, or null when nothing did.
    EXPECT_EQ(ui.ClickPath("Canvas/Window/OkButton"), ok);
    EXPECT_EQ(shop->bought, 1);
    EXPECT_EQ(shop->lastIndex, 3);
    EXPECT_FALSE(FindObjectByPath(world, "Canvas/Window")->activeSelf());
    // The message appears even though the binding before it hid the window, so hiding the button's
    // parent does not cut the list short.
    EXPECT_TRUE(cap.Contains("UI binding: no component of 'Shop' has an operation 'NoSuchThing'"));

    EXPECT_EQ(ui.ClickPath("Canvas/Window/OkButton"), nullptr);   // its window is hidden now
    EXPECT_EQ(shop->bought, 1);
    EXPECT_EQ(ui.ClickPath("Canvas/Nope"), nullptr);
    EXPECT_TRUE(cap.Contains("UI click: nothing at 'Canvas/Nope'"));

    // The canvas is saved after the click, to show that bindings read from the scene are written
    // back with their operation name and argument.
    const std::string saved = SaveObjectsText({FindGameObject("Canvas")});
    EXPECT_NE(saved.find(R"("call": "ChangeTab",)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("intArgument": 3)"), std::string::npos) << saved;
}

namespace {
// Three toggles share one group, and real state changes are counted per toggle. The listeners
// capture this, so the fixture must stay where it was built.
struct TabsFixture {
    World world;
    // Declared after world because its initialiser uses it; members are initialised in declaration
    // order.
    UISystem& ui = world.AddSystem<UISystem>();
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> tabs;
    std::vector<int> changes{0, 0, 0};
    explicit TabsFixture(bool allowSwitchOff) {
        GameObject* canvas = uitest::Canvas(world);
        group = canvas->AddComponent<ToggleGroup>();
        group->allowSwitchOff = allowSwitchOff;
        for (int i = 0; i < 3; ++i) {
            // The centres lie at -200, 0 and 200 and the tabs are 100 wide, so a click on one
            // cannot hit another.
            Toggle* t = Panel(canvas, ("Tab" + std::to_string(i)).c_str(), {100, 50}, {-200.0f + 200.0f * i, 0})->AddComponent<Toggle>();
            t->group = group;   // toggles start on, as authored by default
            // Listeners are attached before the first tick, so the changes the group makes while
            // settling are counted too.
            t->onValueChanged.AddListener([this, i](bool) { ++changes[static_cast<size_t>(i)]; });
            tabs.push_back(t);
        }
        world.Tick(0.02);   // the group settles on its first frame
    }
    std::vector<bool> on() const { return {tabs[0]->isOn(), tabs[1]->isOn(), tabs[2]->isOn()}; }
};
} // namespace

TEST(UIToggles, GroupKeepsExactlyOneOn) {
    TabsFixture f(false);
    EXPECT_EQ(f.on(), (std::vector<bool>{true, false, false}));
    f.ui.Click(f.tabs[2]->gameObject());
    EXPECT_EQ(f.on(), (std::vector<bool>{false, false, true}));
    f.ui.Click(f.tabs[2]->gameObject());   // pressing the one that is on keeps it on
    EXPECT_EQ(f.on(), (std::vector<bool>{false, false, true}));
    // The group refuses to let its last active toggle go off, so the call leaves the state as it
    // was.
    f.tabs[2]->SetIsOn(false);             // so does switching it off in code
    EXPECT_TRUE(f.tabs[2]->isOn());
    // The tab selector's way: every toggle off, then the active one on.
    for (Toggle* t : f.tabs) t->SetIsOn(false);
    // In the loop above, tabs 0 and 1 were already off and tab 2 was held on by the group, so
    // nothing changed until this call turns 1 on and 2 off.
    f.tabs[1]->SetIsOn(true);
    EXPECT_EQ(f.on(), (std::vector<bool>{false, true, false}));
    // Traced by step: settling gives {0, 1, 1}, the click on tab 2 turns it on and tab 0 off for
    // {1, 1, 2}, and switching to tab 1 gives {1, 2, 3}.
    EXPECT_EQ(f.changes, (std::vector<int>{1, 2, 3}));   // real changes only (the first frame turned 1 and 2 off)

    f.tabs[0]->interactable = false;
    f.ui.Click(f.tabs[0]->gameObject());
    EXPECT_EQ(f.on(), (std::vector<bool>{false, true, false}));
}

TEST(UIToggles, GroupThatAllowsSwitchingOff) {
    TabsFixture f(true);
    EXPECT_EQ(f.on(), (std::vector<bool>{true, true, true}));   // left as authored
    // Switching off affects the clicked toggle alone; the other two stay on.
    f.ui.Click(f.tabs[0]->gameObject());
    EXPECT_EQ(f.on(), (std::vector<bool>{false, true, true}));
    // Switching on is what enforces the group: tab 0 goes on and both others go off.
    f.ui.Click(f.tabs[0]->gameObject());
    EXPECT_EQ(f.on(), (std::vector<bool>{true, false, false}));
    f.ui.Click(f.tabs[0]->gameObject());
    EXPECT_EQ(f.on(), (std::vector<bool>{false, false, false}));
}

TEST(UIPointer, HoldButtonThroughTouchesAlwaysGetsItsRelease) {
    World world;
    // The input system owns the scripted backend, so the typed pointer is fetched back from it and
    // is valid while the world lives.
    auto* script = world.AddSystem<InputSystem>(std::make_unique<ScriptedInput>()).backendAs<ScriptedInput>();
    world.AddSystem<UISystem>();
    GameObject* canvas = uitest::Canvas(world);
    // The offset is taken from the screen centre: 640 - 400 = 240 and 360 - 200 = 160.
    Button* left = ButtonAt(canvas, "LeftButton", nullptr, {-400, -200});   // centre at (240, 160)
    auto* hold = left->gameObject()->AddComponent<PointerEvents>();
    int downs = 0, ups = 0;
    hold->onPointerDown.AddListener([&] { ++downs; });
    hold->onPointerUp.AddListener([&] { ++ups; });

    // Next moves the script on by one frame, so the press, the move and the release are delivered
    // by three separate ticks.
    script->TouchDown(0, {240, 160}).Next().TouchMove(0, {260, 150}).Next().TouchUp(0);
    world.Tick(0.02);
    EXPECT_EQ(downs, 1);
    left->interactable = false;   // e.g. during an ability: the held press still gets its release
    world.Tick(0.02);
    // The release arrives in this third tick, two frames after the button stopped being
    // interactable.
    world.Tick(0.02);
    EXPECT_EQ(ups, 1);

    script->Tap(1, {240, 160});
    // Two ticks give the tap time to deliver both its press and its release.
    world.Tick(0.02);
    world.Tick(0.02);
    EXPECT_EQ(downs, 1);   // not interactable: no press, so no release either
    EXPECT_EQ(ups, 1);
}

TEST(UILayout, AnchorsPivotScaleAndTheSharedOffset) {
    World world;
    Screen::SetResolution(2560, 1440);
    GameObject* canvasObject = uitest::Canvas(world);
    auto* canvas = canvasObject->GetComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    // 2560 / 1280 and 1440 / 720 are both 2, so the result does not depend on how width and height
    // are weighed.
    EXPECT_FLOAT_EQ(canvas->EffectiveScale(), 2.0f);

    GameObject* corner = Panel(canvasObject, "Corner", {100, 50});
    auto* rt = corner->GetComponent<RectTransform>();
    // Anchors and pivot all sit in the top right corner, so the offset runs from the parent's
    // corner to the panel's own corner.
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->SetAnchoredPosition({-10, -10});
    // In pixels the offset is -20 and the size 200 by 100, so the right edge is 2560 - 20 = 2540
    // and the left 2340; likewise the top is 1420 and the bottom 1320.
    EXPECT_EQ(rt->screenRect(), (Rect{2340, 1320, 200, 100}));
    EXPECT_EQ(corner->transform().localPosition(), glm::vec3(-10, -10, 0));   // one offset, two names
    corner->transform().SetLocalPosition({-20, -10, 0});
    // Moving the transform is seen through the RectTransform as well, so neither side may keep a
    // stale copy of the offset.
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(-20, -10));

    // A scaled parent scales its children around its pivot.
    GameObject* bar = Panel(canvasObject, "Bar", {400, 100});
    bar->transform().SetLocalScale({0.5f, 0.5f, 1});
    GameObject* fill = Panel(bar, "Fill", {0, 0});
    auto* frt = fill->GetComponent<RectTransform>();
    frt->anchorMin = {0, 0};
    frt->anchorMax = {1, 1};
    // With stretched anchors the offsets are insets from the parent's edges: 10 units on each
    // side.
    frt->SetOffsetMin({10, 10});
    frt->SetOffsetMax({-10, -10});
    // The bar is 400 by 100 units, and its scale of 0.5 times the canvas scale of 2 makes that 400
    // by 100 pixels around (1280, 720), starting at (1080, 670). An inset of 10 pixels then gives
    // (1090, 680) and a size of 380 by 80.
    EXPECT_EQ(frt->screenRect(), (Rect{1090, 680, 380, 80}));

    // A panel fitted to the safe area by its anchors covers exactly the safe area.
    Screen::SetSafeArea({88, 0, 2384, 1376});
    const Rect safe = Screen::safeArea();
    GameObject* panel = Panel(canvasObject, "SafePanel", {0, 0});
    auto* prt = panel->GetComponent<RectTransform>();
    // Anchors are fractions of the parent: 88 / 2560 = 0.034375 on the left and 2472 / 2560 =
    // 0.965625 on the right. The panel's size of zero adds nothing to the area they span.
    prt->anchorMin = {safe.x / 2560.0f, safe.y / 1440.0f};
    prt->anchorMax = {(safe.x + safe.width) / 2560.0f, (safe.y + safe.height) / 1440.0f};
    const Rect r = prt->screenRect();
    // Dividing and multiplying back can round, so these edges are compared with a tolerance.
    EXPECT_NEAR(r.x, safe.x, 1e-3f);
    EXPECT_NEAR(r.width, safe.width, 1e-3f);
    EXPECT_NEAR(r.yMax(), safe.yMax(), 1e-3f);
}

TEST(UIScroll, NormalisedPositionAndDraggingThroughAButton) {
    World world;
    UISystem& ui = world.AddSystem<UISystem>();
    GameObject* canvas = uitest::Canvas(world);
    GameObject* view = Panel(canvas, "Scroll View", {400, 200});
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = world.CreateGameObject("Content", view);
    auto* crt = content->AddComponent<RectTransform>();
    // Anchored and pivoted at the left edge, so an x offset of 0 lines the content up with the
    // start of the view.
    crt->anchorMin = crt->anchorMax = {0, 0.5f};
    crt->pivot = {0, 0.5f};
    crt->sizeDelta = {1000, 200};
    auto* layout = content->AddComponent<LayoutGroup>();
    layout->spacing = 20;
    layout->paddingLeft = layout->paddingRight = 10;
    layout->fitContent = true;
    int clicks = 0;
    for (int i = 0; i < 5; ++i) ButtonAt(content, ("Item" + std::to_string(i)).c_str(), &clicks);
    scroll->content = crt;
    // Layout is needed now, without a frame having run, because the sizes and positions below are
    // read at once.
    Canvas::ForceUpdateCanvases();
    // 10 + 1000 + 80 + 10 = 1100, which replaces the width of 1000 set by hand.
    EXPECT_EQ(crt->sizeDelta.x, 10 + 5 * 200 + 4 * 20 + 10);   // fitted to its children
    // The view is 400 wide around x = 640, so it starts at 440; then come the padding of 10 and
    // one item with its gap, 200 + 20.
    EXPECT_EQ(content->transform().Find("Item1")->gameObject()->GetComponent<RectTransform>()->screenRect().x, 440 + 10 + 220);

    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
    scroll->SetHorizontalNormalizedPosition(1.0f);
    // The content is 1100 wide in a view of 400, so it can travel 700; position 1 uses all of that
    // and brings the right edges together.
    EXPECT_NEAR(crt->screenRect().xMax(), view->GetComponent<RectTransform>()->screenRect().xMax(), 1e-3f);
    scroll->SetHorizontalNormalizedPosition(1.3f);   // clamped
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 1e-5f);
    // 0.4 of 700 moves the content left by 280, to x = 160. Item2 then spans 610 to 810, which is
    // why the press at 700 lands on it.
    scroll->SetHorizontalNormalizedPosition(0.4f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.4f, 1e-5f);

    // A press on an item that turns into a drag scrolls the view and clicks nothing.
    const glm::vec2 start(700, 400);   // on Item2
    const float before = crt->anchoredPosition().x;
    ui.PointerDown(7, start);
    ui.PointerMove(7, start + glm::vec2(-5, 0));    // below the drag threshold
    ui.PointerMove(7, start + glm::vec2(-60, 0));
    ui.PointerUp(7, start + glm::vec2(-60, 0));
    EXPECT_EQ(clicks, 0);
    // The 5 pixels below the threshold are not made up later: the content follows the pointer from
    // 695 to 640, which is 55.
    EXPECT_NEAR(crt->anchoredPosition().x, before - 55.0f, 1e-3f);
    ui.PointerDown(8, start);
    ui.PointerUp(8, start);
    // The same item does count a click when the pointer goes down and up in place, so the drag is
    // what cancelled the earlier one.
    EXPECT_EQ(clicks, 1);
}

TEST(UIText, RichTextRuns) {
    World world;
    GameObject* canvas = uitest::Canvas(world);
    auto* text = canvas->AddComponent<Text>();
    // Half alpha makes it visible whether a colour tag replaces the whole colour or keeps the
    // alpha.
    text->color = WithAlpha(Colors::white, 0.5f);
    text->text = "Gives <color=green>+25</color> <b>rage</b> <color=nope>x";
    const std::vector<TextRun> runs = text->runs();
    // The single space between the two closed tags is a run of its own, which makes five.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "Gives ");
    EXPECT_EQ(runs[1].text, "+25");
    EXPECT_EQ(runs[1].color, (Color{0, 128 / 255.0f, 0, 0.5f}));   // markup green, the text's alpha
    EXPECT_EQ(runs[2].color, WithAlpha(Colors::white, 0.5f));
    EXPECT_EQ(runs[3].text, "rage");
    EXPECT_TRUE(runs[3].bold);
    EXPECT_EQ(runs[4].text, " <color=nope>x");                       // not a colour: stays as text
    EXPECT_EQ(text->plainText(), "Gives +25 rage <color=nope>x");
    // With markup turned off, the source string comes back as a single run, tags included.
    text->richText = false;
    ASSERT_EQ(text->runs().size(), 1u);
    EXPECT_EQ(text->runs()[0].text, text->text);
}

namespace {
// A horizontal two-colour gradient over the vertex list, as interface effects do.
class TestGradient : public Behaviour, public MeshModifier {
public:
    void ModifyMesh(VertexHelper& vh) override {
        std::vector<UIVertex> stream;
        // The stream lists three vertices per triangle, so shared corners appear more than once
        // and can be recoloured without looking at indices.
        vh.GetUIVertexStream(stream);
        float lo = 1e9f, hi = -1e9f;
        for (const UIVertex& v : stream) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
        // The fraction runs from 0 at the leftmost vertex to 1 at the rightmost, so the full
        // colour range spans whatever width was built, here the filled part of the bar.
        for (UIVertex& v : stream) v.color = LerpColor(Colors::white, Colors::black, (v.position.x - lo) / (hi - lo));
        // The old vertices must go before the stream is added back, or the mesh would hold both
        // versions.
        vh.Clear();
        vh.AddUIVertexTriangleStream(stream);
    }
};
} // namespace

TEST(UIMesh, FillCutsTheQuadAndModifiersRewriteIt) {
    World world;
    GameObject* canvas = uitest::Canvas(world);
    GameObject* bar = Panel(canvas, "HpBar", {200, 20});
    auto* image = bar->GetComponent<Image>();
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    image->SetFillAmount(1.5f);
    // Fill amounts above 1 are clamped when set.
    EXPECT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(0.25f);
    VertexHelper vh;
    image->BuildMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 4);
    // Positions are relative to the pivot in the centre: a width of 200 runs from -100 to 100, and
    // a quarter of it is 50, which ends at -50.
    EXPECT_EQ(vh.GetVertex(0).position.x, -100.0f);
    EXPECT_EQ(vh.GetVertex(2).position.x, -50.0f);   // a quarter of the width, from the left
    // The texture is cut along with the quad, so the picture is cropped and not squeezed.
    EXPECT_EQ(vh.GetVertex(2).uv.x, 0.25f);

    auto* gradient = bar->AddComponent<TestGradient>();
    image->BuildMesh(vh);
    // Two triangles give 6 indices; reusing vh did not add to the earlier mesh, since BuildMesh
    // starts it afresh.
    ASSERT_EQ(vh.currentIndexCount(), 6);
    EXPECT_EQ(vh.GetVertex(0).color, Colors::white);
    EXPECT_EQ(vh.GetVertex(2).color, Colors::black);
    // A disabled modifier is skipped on the next build, and the image's own colour returns.
    gradient->SetEnabled(false);
    image->BuildMesh(vh);
    EXPECT_EQ(vh.GetVertex(2).color, Colors::white);
}
