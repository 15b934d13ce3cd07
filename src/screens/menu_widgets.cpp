/*
 * Runs the small widgets on the map and level screens, which share no state with one another. Each
 * keeps its own references and copies some source of truth onto the interface: the tab toggles,
 * the saved mute flag, the game's render mode or the parent's size. Press handlers change that
 * source first and redraw from it afterwards, so the refresh methods can also be called alone. The
 * references are resolved in Awake or Start, and most refreshes leave the picture as it is when an
 * object is absent.
 */
#include "screens/menu_widgets.h"

#include <algorithm>
#include <limits>

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"
#include "sound/sound_manager.h"

namespace {
// The search includes inactive children, so a label inside a hidden tab is found too.
engine::Text* LabelOf(const engine::GameObject* object) {
    return object ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
}
void SetAlpha(engine::Graphic* graphic, float alpha) {
    if (graphic) graphic->color.a = alpha;
}
} // namespace

// ---- UITabSelectorWidget ----

void UITabSelectorWidget::Start() { DoChangeTab(); }

// An index outside the tabs is stored all the same; DoChangeTab then logs it and leaves no tab on.
void UITabSelectorWidget::ChangeTab(int index) {
    activeTab = index;
    DoChangeTab();
}

void UITabSelectorWidget::DoChangeTab() {
    // All toggles go off before one goes on, so two are never left on together. Both writes skip
    // the change event, which would otherwise call back into ChangeTab.
    for (const auto& ref : tabs)
        if (engine::Toggle* toggle = ref.get()) toggle->SetIsOnWithoutNotify(false);
    if (activeTab >= 0 && activeTab < static_cast<int>(tabs.size())) {
        if (engine::Toggle* toggle = tabs[static_cast<size_t>(activeTab)].get()) toggle->SetIsOnWithoutNotify(true);
    } else {
        engine::Log::Warning("No tab " + std::to_string(activeTab));
    }
    // Runs for a bad index too: with all toggles off, the panels are hidden rather than left on
    // the previous tab.
    RefreshTab();
}

void UITabSelectorWidget::RefreshTab() {
    for (size_t i = 0; i < tabs.size(); ++i) {
        engine::Toggle* toggle = tabs[i].get();
        // A missing toggle leaves the panel at the same index untouched, because panels are
        // matched to toggles by position.
        if (!toggle) continue;
        // Reads the toggle, not activeTab, so this method only shows a state that DoChangeTab or a
        // press has already set.
        const bool on = toggle->isOn();
        SetAlpha(LabelOf(toggle->gameObject()), on ? 1.0f : 0.5f);
        if (UITabsWidget* look = toggle->gameObject()->GetComponent<UITabsWidget>()) look->RefreshTab();
        if (i < tabPanels.size()) engine::SetActiveIfPresent(tabPanels[i].get(), on);
    }
}

// ---- UITabsWidget ----

void UITabsWidget::RefreshTab() {
    const engine::Toggle* toggle = gameObject()->GetComponent<engine::Toggle>();
    // An object without a toggle gets the look of an inactive tab.
    const bool on = toggle && toggle->isOn();
    // The back's own tint (the look of an inactive tab) shows while the tab is off and clears while it
    // is on; a white back would leave an inactive tab a white box under its white label.
    if (engine::Image* back = backImg.get()) back->color = engine::WithAlpha(back->color, on ? 0.0f : 1.0f);
    SetAlpha(LabelOf(gameObject()), on ? 1.0f : 0.5f);
}

// ---- ContentScrollerWidget ----

void ContentScrollerWidget::Awake() {
    if (!scrollRect) scrollRect = engine::Ref<engine::ScrollRect>(gameObject()->GetComponent<engine::ScrollRect>());
}

void ContentScrollerWidget::Start() {
    // A new scroller starts at the left end, with the reported target matching the view.
    m_target = 0.0f;
    if (engine::ScrollRect* scroll = scrollRect.get()) scroll->SetHorizontalNormalizedPosition(0.0f);
}

void ContentScrollerWidget::OnDisable() { engine::Tween::Kill(m_tween); }

void ContentScrollerWidget::ScrollBy(float step) {
    engine::ScrollRect* scroll = scrollRect.get();
    if (!scroll) return;
    engine::Tween::Kill(m_tween);
    // Starts from where the view is now, not from the last target, so a press during a running
    // scroll adds its step to the position reached so far. From 0, a right press goes to 0.6 and,
    // once there, another is clamped to 1; a left press from that end goes to 0.4.
    const float from = scroll->horizontalNormalizedPosition();
    m_target = std::clamp(from + step, 0.0f, 1.0f);
    // Under an open window the clock is stopped and a game-time tween would never move.
    if (engine::Time::timeScale() < 1.0f) {
        scroll->SetHorizontalNormalizedPosition(m_target);
        return;
    }
    // The callback holds the handle and resolves it at each step, so it does nothing once the
    // scroll view is gone.
    const engine::Ref<engine::ScrollRect> target = scrollRect;
    m_tween = engine::Tween::Value(
        scroll->gameObject()->handle(), from, m_target, kSeconds,
        [target](float value) {
            if (engine::ScrollRect* s = target.get()) s->SetHorizontalNormalizedPosition(value);
        },
        engine::Ease::OutCubic);
}

// ---- UIImageChanger ----

void UIImageChanger::Awake() {
    image = engine::Ref<engine::Image>(gameObject()->GetComponent<engine::Image>());
    if (!image) engine::Log::Warning("No Image found for place " + std::string(engine::EnumToString(place)));
}

void UIImageChanger::UpdateSprite() {
    const GameManager* game = GameManager::Instance();
    engine::Image* picture = image.get();
    if (game && picture) picture->sprite = game->GetSprite(place);
}

// ---- UISoundToggle ----

void UISoundToggle::UpdateSoundButton() {
    // Without saved data the sound counts as playing.
    const PersistentDataManager* data = PersistentDataManager::Instance();
    const bool muted = data && data->soundMuted;
    engine::SetActiveIfPresent(soundOn.get(), muted);
    engine::SetActiveIfPresent(soundOff.get(), !muted);
}

void UISoundToggle::OnToggleSound() {
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->soundMuted = !data->soundMuted;
        data->Save();
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->ToggleMute();
    // Comes last because the button is drawn from the saved flag flipped above.
    UpdateSoundButton();
}

// ---- UIRenderModeButton ----

void UIRenderModeButton::Start() {
    text = engine::Ref<engine::Text>(gameObject()->GetComponentInChildren<engine::Text>(true));
    UpdateText();
}

void UIRenderModeButton::UpdateText() {
    const GameManager* game = GameManager::Instance();
    engine::Text* label = text.get();
    if (!game || !label) return;
    label->text = "Render mode: " + std::string(engine::EnumToString(game->renderMode));
}

void UIRenderModeButton::OnClick() {
    GameManager* game = GameManager::Instance();
    if (!game) return;
    const int count = static_cast<int>(engine::EnumCount<RenderToTextureMode>());
    // The remainder wraps the last mode back to the first: with three modes, 0, 1, 2 and then 0
    // again. This relies on the modes being numbered from 0 without gaps.
    game->renderMode = static_cast<RenderToTextureMode>((static_cast<int>(game->renderMode) + 1) % count);
    UpdateText();
}

// ---- Gradient2 ----

void Gradient2::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    std::vector<engine::UIVertex> list;
    vh.GetUIVertexStream(list);
    ModifyVertices(list);
    // The helper still holds the original vertices; it is emptied so that the recoloured ones
    // replace them instead of being added.
    vh.Clear();
    vh.AddUIVertexTriangleStream(list);
}

void Gradient2::ModifyVertices(std::vector<engine::UIVertex>& vertexList) const {
    if (!isActiveAndEnabled() || vertexList.empty()) return;
    const int axis = GradientType == Type::Horizontal ? 0 : 1;
    // Both limits start at the opposite extremes, so the first vertex sets both.
    float smallest = std::numeric_limits<float>::max();
    float largest = std::numeric_limits<float>::lowest();
    for (const engine::UIVertex& v : vertexList) {
        smallest = std::min(smallest, v.position[axis]);
        largest = std::max(largest, v.position[axis]);
    }
    const float extent = largest - smallest;
    for (engine::UIVertex& v : vertexList) {
        // No extent: nothing to spread a blend over, every vertex starts the gradient.
        if (extent <= 0.0f) {
            v.color = StartColor;
            continue;
        }
        // Turns the position into a share of the extent, then shifts it. For vertices from 0 to
        // 200 with an Offset of 0.25, one at 100 gets 0.5 - 0.25 = 0.25.
        const float t = (v.position[axis] - smallest) / extent - Offset;
        // The vertex colour is replaced, not multiplied, so the graphic's own tint and alpha are
        // lost under the gradient. The vertical blend swaps its ends because y grows upwards and
        // StartColor belongs at the top.
        v.color = GradientType == Type::Horizontal ? engine::LerpColor(StartColor, EndColor, t)
                                                   : engine::LerpColor(EndColor, StartColor, t);
    }
}

// ---- SetCanvasBounds ----

void SetCanvasBounds::Start() {
    panel = engine::Ref<engine::RectTransform>(gameObject()->GetComponent<engine::RectTransform>());
    if (!panel) {
        engine::Log::Info("No suitable panel for SetCanvasBounds");
        return;
    }
    const engine::Rect safe = engine::Screen::safeArea();
    // For a safe area from x 100 to 2300 the margin is 25, which gives 75 to 2325; the vertical
    // limits stay as they are.
    const float margin = 0.25f * safe.xMin();
    const engine::Rect widened = engine::Rect::MinMax({safe.xMin() - margin, safe.yMin()}, {safe.xMax() + margin, safe.yMax()});
    if (!(widened == lastSafeArea)) ApplySafeArea(widened);
}

void SetCanvasBounds::ApplySafeArea(const engine::Rect& area) {
    engine::RectTransform* rect = panel.get();
    if (!rect) return;
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    // Anchors are shares of the parent, so pixels are divided by the screen size: 75 on a screen
    // 2400 wide becomes 0.03125.
    rect->anchorMin = {area.x / width, area.y / height};
    rect->anchorMax = {(area.x + area.width) / width, (area.y + area.height) / height};
    lastSafeArea = area;
}

// ---- UIFitInParent ----

void UIFitInParent::Fit() {
    const engine::RectTransform* own = gameObject()->GetComponent<engine::RectTransform>();
    const engine::GameObject* parent = gameObject()->parentObject();
    const engine::RectTransform* area = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    if (!own || !area) return;
    const glm::vec2 room = area->rect().size();
    // Only a change of the parent's size leads to a new fit; a window that changes its own size
    // keeps its scale until then. The starting value of -1 matches no real size, so the first call
    // goes through.
    if (room == m_fittedTo) return;
    m_fittedTo = room;
    const glm::vec2 size = own->rect().size();
    // The margin is taken from both sides. With 0.02 the share is 0.96, so a 1200 by 400 window in
    // a 1000 by 500 parent gets the smaller of 960 / 1200 = 0.8 and the cap of 1.
    const float share = std::clamp(1.0f - 2.0f * margin, 0.1f, 1.0f);
    float scale = 1.0f;
    if (size.x > 0.0f) scale = std::min(scale, share * room.x / size.x);
    if (size.y > 0.0f) scale = std::min(scale, share * room.y / size.y);
    // Keeps the window visible when the parent has no size yet, as the scale would otherwise be 0.
    scale = std::max(scale, 0.1f);
    const glm::vec3 old = transform().localScale();
    transform().SetLocalScale({scale, scale, old.z});
}
