#include "core/core_scenes.h"

#include "core/level_loader.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

engine::GameObject* CreateGameManagerObject() {
    engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"GameManager"});
    if (!object) engine::Log::Error("GameManager template missing");
    return object;
}

namespace {
// The loading screen's layout, in units of its 1920 x 1080 reference (the whole of it stays on
// screen at any aspect): the picture over the whole screen, the bar and caption along the bottom,
// the player's monster above the bar (the loader moves it up 72 as the bar fills) and the glow the
// loader slides along the bar's 1008 units.
constexpr float kBarWidth = 1040.0f, kBarHeight = 48.0f, kFillWidth = 1008.0f, kFillHeight = 30.0f;

engine::RectTransform* Place(engine::GameObject* o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = anchor;
    rect->sizeDelta = size;
    o->transform().SetLocalPosition({position.x, position.y, 0.0f});
    return rect;
}

engine::Image* Picture(engine::GameObject* parent, const char* name, const std::string& sprite, glm::vec2 anchor, glm::vec2 position,
                       glm::vec2 size) {
    engine::GameObject* o = engine::CreateGameObject(name, parent);
    Place(o, anchor, position, size);
    auto* image = o->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    return image;
}

} // namespace

void BuildLoadingScene() {
    CreateGameManagerObject();
    engine::GameObject* screen = engine::CreateGameObject("LoadingScreen");
    screen->AddComponent<engine::RectTransform>();
    auto* canvas = screen->AddComponent<engine::Canvas>();
    canvas->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1920.0f, 1080.0f};
    canvas->screenMatchMode = engine::CanvasScreenMatchMode::Expand;
    LevelLoader* loader = screen->AddComponent<LevelLoader>();

    engine::GameObject* backdrop = engine::CreateGameObject("Backdrop", screen);
    auto* backRect = backdrop->AddComponent<engine::RectTransform>();
    backRect->anchorMin = {0.0f, 0.0f};
    backRect->anchorMax = {1.0f, 1.0f};
    backRect->sizeDelta = {0.0f, 0.0f};
    auto* back = backdrop->AddComponent<engine::Image>();
    back->color = {0.08f, 0.12f, 0.24f, 1.0f};
    back->raycastTarget = false;
    Picture(backdrop, "Picture", "loading_picture", {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f});

    engine::GameObject* bar = engine::CreateGameObject("ProgressBar", screen);
    Place(bar, {0.5f, 0.0f}, {0.0f, 110.0f}, {kBarWidth, kBarHeight});
    auto* frame = bar->AddComponent<engine::Image>(); // the bar's own picture: its fill is drawn to the value
    frame->sprite = "ui_frame_bar";
    frame->raycastTarget = false;
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->interactable = false;
    engine::Image* fill = Picture(bar, "Fill", "ui_bar_fill", {0.5f, 0.5f}, {0.0f, 0.0f}, {kFillWidth, kFillHeight});
    fill->color = {0.45f, 0.9f, 0.35f, 1.0f};
    slider->fillRect = engine::Ref<engine::RectTransform>(fill->rectTransform());
    engine::Image* glow = Picture(bar, "GorlGlow", "ui_star", {0.5f, 0.5f}, {-kFillWidth * 0.5f, 0.0f}, {76.0f, 76.0f});
    glow->color = {1.0f, 0.9f, 0.4f, 1.0f};
    loader->progressBar = engine::Ref<engine::Slider>(slider);
    loader->gorlGlow = engine::Ref<engine::RectTransform>(glow->rectTransform());

    engine::GameObject* caption = engine::CreateGameObject("Caption", screen);
    Place(caption, {0.5f, 0.0f}, {0.0f, 190.0f}, {900.0f, 80.0f});
    auto* text = caption->AddComponent<engine::Text>();
    text->text = "LOADING...";
    text->fontSize = 56;
    text->fontStyle = engine::FontStyle::Bold;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    loader->loadingText = engine::Ref<engine::Text>(text);

    // The monster rides on a spot above the caption; the loader sets its y within the spot.
    engine::GameObject* spot = engine::CreateGameObject("MonsterSpot", screen);
    Place(spot, {0.5f, 0.0f}, {0.0f, 470.0f}, {320.0f, 320.0f});
    // The loader gives it the player's monster's picture when it starts.
    engine::Image* monster = Picture(spot, "Gorl", "", {0.5f, 0.5f}, {0.0f, -48.0f}, {300.0f, 300.0f});
    monster->preserveAspect = true;
    loader->gorl = engine::Ref<engine::RectTransform>(monster->rectTransform());
}

void RegisterCoreScenes(engine::SceneManager& scenes) {
    scenes.Register("LoadingScene", [](engine::World&) { BuildLoadingScene(); });
}
