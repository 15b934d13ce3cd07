#pragma once
// The shop window, on the map and inside a level: rads buy rage charges in three packs. It learns
// where it lives when first shown (the level's interface among its parents, else the map screen) and
// takes that place's no-rads window and info label. Every purchase closes the shop first, so the
// no-rads window or the info label shows without the shop behind it. On the map the advert banner
// hides while the shop is open.
#include "core/base_window.h"
#include "platform/scene/event.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"

class IInfoLabel;
class IShopHost;
class UIMapScreen;
class UITabSelectorWidget;

class UIShopScreen : public UIBaseWindow {
public:
    engine::Ref<UITabSelectorWidget> tabSelector; // tab 0: the rage packs
    engine::Ref<engine::Text> coinsText;          // optional

    // Called after every refresh (the map refreshes its rads display).
    engine::Event<> onShopOperation;

    using UIBaseWindow::Show;
    void Show() override;
    virtual void UpdateUI();

    void BuyRage(int coinCost, int rageCount);
    void Buy5Rage() { BuyRage(1000, 5); }
    void Buy20Rage() { BuyRage(3900, 20); }
    void Buy50Rage() { BuyRage(8000, 50); }
    void Cheat5000Rads();

    bool onMap() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void FindSurroundings();
    IShopHost* ingameHost() const;
    IInfoLabel* infoLabel() const;

    engine::Ref<UIBaseWindow> windowNoCoins;
    engine::Ref<engine::Component> windowInfo; // an IInfoLabel
    engine::Ref<engine::Component> ingameUI;   // an IShopHost
    engine::Ref<UIMapScreen> menuUI;
    bool m_searched = false;
    bool m_noParentLogged = false;
};
