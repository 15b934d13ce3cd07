#pragma once
// Small interface widgets of the map and the level: tabs, the arrow scroller, the picture of the
// selected monster, the sound switch, the render-mode switch, a colour gradient over a graphic and
// a panel fitted to the screen's safe area.
#include <string>
#include <vector>

#include "core/game_enums.h"
#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "screens/screen_seams.h"

// Tabs: one toggle and one panel per tab; exactly the active tab's toggle is on and its panel shown.
// The toggles' own change events should call ChangeTab(i): the selector switches them without
// notifying, so it never re-enters itself.
class UITabSelectorWidget : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> tabPanels;
    std::vector<engine::Ref<engine::Toggle>> tabs;

    void ChangeTab(int index); // set activeTab and apply
    void DoChangeTab();        // apply activeTab
    void RefreshTab();

    int activeTab = 0; // other windows set it and call DoChangeTab()

protected:
    void Start() override;
};

// The look of one tab: its background fades out and its label brightens while its toggle is on.
class UITabsWidget : public engine::Behaviour {
public:
    engine::Ref<engine::Image> backImg;

    void RefreshTab();

protected:
    void Awake() override { RefreshTab(); }
};

// Left and right arrows that page a horizontal scroll view by 0.6 of its range.
class ContentScrollerWidget : public engine::Behaviour {
public:
    static constexpr float kStep = 0.6f;
    static constexpr float kSeconds = 0.5f;

    engine::Ref<engine::GameObject> gridScrollRight;
    engine::Ref<engine::GameObject> gridScrollLeft;
    engine::Ref<engine::ScrollRect> scrollRect;

    void OnScrollRightPressed() { ScrollBy(kStep); }
    void OnScrollLeftPressed() { ScrollBy(-kStep); }
    // Where the last press sends the view (0 start, 1 end).
    float targetPosition() const { return m_target; }

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    void ScrollBy(float step);
    engine::TweenId m_tween;
    float m_target = 0.0f;
};

// Shows one picture of the player's current monster on the image of its object.
class UIImageChanger : public engine::Behaviour, public IMonsterPictureSwitcher {
public:
    UIPlace place = UIPlace::IcoMonsterPreview;

    void UpdateSprite();
    void ShowMonsterPicture() override { UpdateSprite(); }

protected:
    void Awake() override;
    void OnEnable() override { UpdateSprite(); }
    void Start() override { UpdateSprite(); }

private:
    engine::Ref<engine::Image> image;
};

// The sound switch: soundOn shows while sound is muted (the control that turns it on), soundOff
// while it plays.
class UISoundToggle : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> soundOn;
    engine::Ref<engine::GameObject> soundOff;

    void UpdateSoundButton();
    void OnToggleSound();

protected:
    void Start() override { UpdateSoundButton(); }
};

// Cycles the game camera's drawing mode; the label names the mode.
class UIRenderModeButton : public engine::Behaviour {
public:
    void UpdateText();
    void OnClick();

protected:
    void Start() override;

private:
    engine::Ref<engine::Text> text;
};

// Colours the vertices of the graphic on its object along x (Horizontal: StartColor to EndColor
// from left to right) or y (Vertical: EndColor at the bottom to StartColor at the top). A graphic
// with no extent along that axis gets StartColor everywhere.
class Gradient2 : public engine::Behaviour, public engine::MeshModifier {
public:
    enum class Type { Vertical = 0, Horizontal = 1 };
    Type GradientType = Type::Vertical;
    float Offset = 0.0f; // shifts the blend; the editor shows it as a slider
    engine::Color StartColor = engine::Colors::white;
    engine::Color EndColor = engine::Colors::black;

    void ModifyMesh(engine::VertexHelper& vh) override;
    void ModifyVertices(std::vector<engine::UIVertex>& vertexList) const;
};

// Fits the panel on its object to the screen's safe area, widened by a quarter of the left inset on
// both sides, once when it starts.
class SetCanvasBounds : public engine::Behaviour {
public:
    void ApplySafeArea(const engine::Rect& area);
    const engine::Rect& appliedArea() const { return lastSafeArea; }

protected:
    void Start() override;

private:
    engine::Ref<engine::RectTransform> panel;
    engine::Rect lastSafeArea{};
};

// Scales a window (its object, around its pivot) down so that it fits inside its parent's rectangle
// with `margin` (a share of the parent's size) on each side; never up. For windows of a fixed size
// on a canvas they may outgrow (a portrait phone, a 21:9 screen). Follows the parent's size.
class UIFitInParent : public engine::Behaviour {
public:
    float margin = 0.02f;

protected:
    void Awake() override { Fit(); }
    void Update() override { Fit(); }

private:
    void Fit();
    glm::vec2 m_fittedTo{-1.0f};
};

STOMP_ENUM_NAMES(Gradient2::Type, "Vertical", "Horizontal");
