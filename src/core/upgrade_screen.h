#pragma once
// The map's upgrade window: one buy button per master upgrade, with title, icon, level and price.
#include <optional>
#include <string>
#include <vector>

#include "platform/render/color.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "core/upgrades.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "core/base_window.h"

class UIBuyUpgradeWidget : public engine::Behaviour {
public:
    engine::Ref<engine::Image> progressImage; // fill bar, optional
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Text> levelText;
    bool upgradeComplete = false;
    engine::Ref<engine::Component> uiMapScreen; // the map screen (its IMapScreen refreshes)
    engine::Asset<Upgrade> upgrade;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Image> icon;

    void UpdateUI();
    void OnBuyPressed();

    engine::Button* mainButton() const { return m_mainButton.get(); }

protected:
    void Start() override;

private:
    engine::Ref<engine::Button> m_mainButton; // its own button
    std::optional<engine::Color> m_buyColor;  // the buy button's authored colour, shown while the price can be paid
};

class UIUpgradeScreen : public UIBaseWindow {
public:
    engine::Ref<engine::GameObject> upgradeContainer; // holds the buttons; the first serves as template

    using UIBaseWindow::Show;
    void Show() override; // refreshes, then opens as a window that leaves game time running
    void UpdateUI();
    void GenerateButtons();
    const std::vector<engine::Ref<UIBuyUpgradeWidget>>& buttons() const { return upgradeButtons; }

protected:
    void Start() override;
    // Counted as open, but the map (daily countdown, retention check, banner delay) keeps running;
    // a window opened and closed over it stops the clock only while that window is open.
    bool HoldsClock() const override { return false; }

private:
    std::vector<engine::Ref<UIBuyUpgradeWidget>> upgradeButtons;
};
