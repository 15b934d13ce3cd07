/*
 * Shows the master upgrades as buy buttons and carries out purchases. At start the screen clones a
 * template button per master upgrade, then a refresh fills the clones from the saved level and
 * rads. A press takes the price from coinCount, lets UpgradesManager raise and save the level, and
 * redraws the pressed widget. Levels are read anew from the saved data each time; a widget keeps
 * only the completion flag and the authored button colour.
 */
#include "core/upgrade_screen.h"

#include <algorithm>

#include "core/core_seams.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/scroll_rect.h"
#include "platform/scene/world.h"

namespace {
// Works byte by byte. The unsigned char parameter is needed because std::toupper is undefined for
// negative values other than EOF, which plain char can produce for non-ASCII text.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The saved level of the upgrade's type as an index into its prices: a negative or unknown level
// reads as 0, a level past the prices as complete.
int PurchasedLevel(const Upgrade& upgrade) {
    const UpgradesManager* manager = UpgradesManager::Instance();
    const int level = manager ? manager->GetUpgradeLevel(upgrade.type) : 0;
    // GetUpgradeLevel answers -1 when there is no saved data or no level for the type. Only the
    // lower end is clamped here; callers compare with PriceCount() before indexing.
    return std::max(level, 0);
}
} // namespace

void UIBuyUpgradeWidget::Start() { m_mainButton = engine::Ref<engine::Button>(gameObject()->GetComponent<engine::Button>()); }

// With prices 100, 250 and 600, level 1 shows price 250, "Level: 1/3" and a bar one third full.
// Level 3 shows a full yellow bar and hides the buy button. The completion flag is only ever set
// here; the screen clears it before a refresh.
void UIBuyUpgradeWidget::UpdateUI() {
    const Upgrade* shown = upgrade.get();
    if (!shown) return;
    const int prices = shown->PriceCount();
    int level = PurchasedLevel(*shown);
    int price = 0;
    if (level < prices) {
        price = shown->prices[static_cast<size_t>(level)];
    } else {
        upgradeComplete = true;
        // A saved level beyond the list, say 7 with 3 prices, is then shown as 3/3.
        level = prices;
    }
    if (engine::Text* text = priceText.get()) text->text = std::to_string(price);
    if (engine::Button* button = buyButton.get()) {
        button->gameObject()->SetActive(!upgradeComplete);
        // Greyed while the rads do not pay for it (a press still says why, with the no-rads window).
        if (engine::Image* look = button->gameObject()->GetComponent<engine::Image>()) {
            // Remembered once, before the first tint; taken again later, it could pick up the grey
            // as the authored colour.
            if (!m_buyColor) m_buyColor = look->color;
            const PersistentDataManager* data = PersistentDataManager::Instance();
            const bool affordable = data && data->coinCount >= price;
            look->color = affordable ? *m_buyColor : engine::Color{0.35f, 0.38f, 0.42f, 1.0f};
        }
    }
    if (engine::Text* text = title.get()) text->text = Upper(shown->title);
    if (engine::Image* image = icon.get(); image && !shown->icon.empty()) image->sprite = shown->icon;
    if (engine::Text* text = levelText.get())
        text->text = "Level: " + std::to_string(level) + "/" + std::to_string(prices);
    if (engine::Image* bar = progressImage.get()) {
        // An upgrade without prices counts as complete, and the test also avoids dividing by zero.
        bar->SetFillAmount(prices > 0 ? static_cast<float>(level) / static_cast<float>(prices) : 1.0f);
        bar->color = upgradeComplete ? engine::Colors::yellow : engine::Colors::white;
    }
}

void UIBuyUpgradeWidget::OnBuyPressed() {
    const Upgrade* shown = upgrade.get();
    if (!shown) return;
    const int level = PurchasedLevel(*shown);
    if (level < shown->PriceCount()) {
        PersistentDataManager* data = PersistentDataManager::Instance();
        const int price = shown->prices[static_cast<size_t>(level)];
        if (!data) return;
        if (data->coinCount < price) {
            if (IMapScreen* map = dynamic_cast<IMapScreen*>(uiMapScreen.get())) map->ShowNotEnoughRads();
        } else if (!UpgradesManager::IsWritable(shown->type)) {
            // Buying could not raise the level: charge nothing.
            engine::Log::Warning("Bad upgrade " + UpgradeTypeText(shown->type));
        } else if (UpgradesManager* manager = UpgradesManager::Instance()) {
            // Widened before negating, so that even the lowest 32-bit price can be negated. The
            // charge must come before SetUpgradeLevel, whose save then stores the new rads and the
            // new level together.
            data->coinCount = SaturatingAdd(data->coinCount, -int64_t{price});
            manager->SetUpgradeLevel(shown->type, level + 1); // saves
        }
    }
    // Runs after a refused press too, so the rads display and this widget match the data whatever
    // the outcome.
    if (IMapScreen* map = dynamic_cast<IMapScreen*>(uiMapScreen.get())) map->UpdateRads();
    UpdateUI();
}

void UIUpgradeScreen::Start() {
    GenerateButtons();
    UpdateUI();
}

void UIUpgradeScreen::GenerateButtons() {
    engine::GameObject* container = upgradeContainer.get();
    if (!container) return;
    engine::GameObject* templateButton = nullptr;
    // The first widget becomes the template and all are hidden, itself included. Cloning waits
    // until this loop has ended, because it adds children to the container being walked.
    for (engine::GameObject* child : container->transform().children()) {
        if (!child->GetComponent<UIBuyUpgradeWidget>()) continue;
        if (!templateButton) templateButton = child;
        child->SetActive(false);
    }
    // Cleared before the early returns, so the list does not keep buttons that were just hidden.
    upgradeButtons.clear();
    if (!templateButton) return;
    const UpgradesManager* manager = UpgradesManager::Instance();
    if (!manager) return;
    for (const engine::Asset<Upgrade>& entry : manager->upgrades) {
        const Upgrade* upgrade = entry.get();
        if (!upgrade || !upgrade->masterUpgrade) continue;
        engine::GameObject* copy = engine::Instantiate(templateButton, container);
        UIBuyUpgradeWidget* widget = copy ? copy->GetComponent<UIBuyUpgradeWidget>() : nullptr;
        if (!widget) continue;
        // Assigned before the copy is activated, so the button does not appear without its
        // upgrade.
        widget->upgrade = entry;
        copy->SetActive(true);
        upgradeButtons.emplace_back(widget);
    }
    if (engine::ScrollRect* scroll = container->GetComponentInParent<engine::ScrollRect>())
        scroll->SetHorizontalNormalizedPosition(0.0f); // the left end
}

void UIUpgradeScreen::UpdateUI() {
    engine::GameObject* container = upgradeContainer.get();
    if (!container) return;
    for (engine::GameObject* child : container->transform().children()) {
        // Skips the hidden template, which has no upgrade of its own to show.
        if (!child->activeSelf()) continue;
        if (UIBuyUpgradeWidget* widget = child->GetComponent<UIBuyUpgradeWidget>()) {
            widget->upgradeComplete = false;
            widget->UpdateUI();
        }
    }
}

void UIUpgradeScreen::Show() {
    // Rads and levels can change while the window is closed, so the buttons are refreshed before
    // it appears.
    UpdateUI();
    UIBaseWindow::Show(); // the clock runs unless another open window holds it
}
