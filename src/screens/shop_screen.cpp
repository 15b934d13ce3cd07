/*
 * Sells rage, revives and ability charges for coins held in the saved state. Enabling the shop
 * looks up its surroundings and refreshes the coin text. The buy methods all go through Purchase,
 * which closes the shop, checks the balance, applies the goods, saves and refreshes. UpdateUI is
 * the shared last step and passes the change on to the level's host and the onShopOperation
 * subscribers.
 */
#include "screens/shop_screen.h"

#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "screens/menu_widgets.h"
#include "screens/screen_seams.h"
#include "services/ad_manager.h"

#include <cstdint>

// Out of line: the map screen is only declared in the header, which the HUD includes.
bool UIShopScreen::onMap() const { return static_cast<bool>(menuUI); }

IShopHost* UIShopScreen::ingameHost() const { return dynamic_cast<IShopHost*>(ingameUI.get()); }
IInfoLabel* UIShopScreen::infoLabel() const { return dynamic_cast<IInfoLabel*>(windowInfo.get()); }

void UIShopScreen::FindSurroundings() {
    // A repeat call returns early only while a window from an earlier search is held; after a
    // fruitless search the next call looks again.
    if (m_searched && (windowNoCoins || windowInfo)) return;
    m_searched = true;
    IShopHost* host = nullptr;
    // Climbs from the shop's own object through its parents, so the nearest host wins. The break
    // leaves only the component loop; the `!host` test ends the climb.
    for (const engine::GameObject* o = gameObject(); o && !host; o = o->parentObject())
        for (const auto& component : o->components())
            if ((host = dynamic_cast<IShopHost*>(component.get()))) break;
    ingameUI = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(host));
    // Looked up even when a host was found, so the banner code has to test menuUI together with
    // !ingameUI.
    menuUI = engine::Ref<UIMapScreen>(engine::FindObjectOfType<UIMapScreen>(true));
    if (host) {
        windowNoCoins = engine::Ref<UIBaseWindow>(host->NoCoinsWindow());
        windowInfo = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(host->InfoLabel()));
    } else if (UIMapScreen* map = menuUI.get()) {
        windowNoCoins = engine::Ref<UIBaseWindow>(map->windowNoCoins.get());
        windowInfo = map->windowInfo;
    } else if (!m_noParentLogged) {
        // The search can repeat, so the flag keeps the warning to one per shop.
        m_noParentLogged = true;
        engine::Log::Warning("No parent UI");
    }
}

void UIShopScreen::OnEnable() {
    FindSurroundings();
    UpdateUI();
    if (menuUI && !ingameUI)
        if (AdManager* ads = AdManager::InstanceOrNull()) ads->HideBanner();
}

void UIShopScreen::OnDisable() {
    if (menuUI && !ingameUI)
        if (AdManager* ads = AdManager::InstanceOrNull()) ads->ShowBanner();
}

void UIShopScreen::Show() { UIBaseWindow::Show(); }

void UIShopScreen::UpdateUI() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (engine::Text* text = coinsText.get()) text->text = std::to_string(data ? data->coinCount : 0);
    if (IShopHost* host = ingameHost()) host->RefreshAfterShop();
    onShopOperation.Raise();
}

template <class Add> void UIShopScreen::Purchase(int coinCost, const std::string& what, Add add) {
    FindSurroundings();
    Hide();
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    // A balance equal to the price is enough: 1000 coins buy the 1000-coin pack and leave 0.
    if (data->coinCount < coinCost) {
        if (UIBaseWindow* window = windowNoCoins.get()) window->Show();
        return;
    }
    // The price is widened to 64 bits before the minus sign, so negating it cannot overflow int.
    // Coins and goods both change before the one Save.
    data->coinCount = SaturatingAdd(data->coinCount, -int64_t{coinCost});
    add(*data);
    data->Save();
    if (IInfoLabel* label = infoLabel()) label->ShowInfo("Added +" + what);
    UpdateUI();
}

void UIShopScreen::BuyRage(int coinCost, int rageCount) {
    Purchase(coinCost, std::to_string(rageCount) + " rage",
             [&](PersistentDataManager& data) { data.rageCount = SaturatingAdd(data.rageCount, rageCount); });
}

void UIShopScreen::BuyRevive() {
    Purchase(kRevivePrice, "1 revive", [](PersistentDataManager& data) { data.reviveCount = SaturatingAdd(data.reviveCount, 1); });
}

void UIShopScreen::BuyAbilityCharges() {
    Purchase(kAbilityChargesPrice, std::to_string(kAbilityCharges) + " special ability", [](PersistentDataManager& data) {
        data.SetSpecialAbilityCount(SaturatingAdd(data.SpecialAbilityCount(), kAbilityCharges));
    });
}

void UIShopScreen::Cheat5000Rads() {
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->coinCount = SaturatingAdd(data->coinCount, 5000);
        data->Save();
    }
    UpdateUI();
}
