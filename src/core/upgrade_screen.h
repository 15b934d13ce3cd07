#pragma once
// The map's upgrade window: one buy button per master upgrade, with title, icon, level and price.
#include <string>
#include <vector>

#include "core/core_links.h"
#include "platform/render/color.h"
#include "core/upgrades.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

class UIBuyUpgradeWidget : public engine::Behaviour {
public:
    // What the button shows; its UI widgets mirror these values.
    bool hasProgressImage = true; // the fill bar is optional
    float progressFill = 0.0f;
    engine::Color progressColor{1.0f};
    bool buyButtonShown = true;
    std::string priceText;
    std::string levelText;
    std::string title;
    Sprite icon;

    bool upgradeComplete = false;
    engine::Ref<engine::Component> uiMapScreen;
    engine::Asset<Upgrade> upgrade;

    void UpdateUI();
    void OnBuyPressed();
};

class UIUpgradeScreen : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> upgradeContainer; // holds the buttons; the first serves as template

    void Show();
    void Hide();
    void UpdateUI();
    void GenerateButtons();
    const std::vector<engine::Ref<UIBuyUpgradeWidget>>& buttons() const { return upgradeButtons; }

protected:
    void Start() override;

private:
    std::vector<engine::Ref<UIBuyUpgradeWidget>> upgradeButtons;
};
