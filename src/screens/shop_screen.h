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
    // The second tab: a revive, and charges of the current monster's special ability.
    static constexpr int kRevivePrice = 600;
    static constexpr int kAbilityChargesPrice = 900, kAbilityCharges = 3;
    void BuyRevive();
    void BuyAbilityCharges();
    void Cheat5000Rads();

    bool onMap() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Closes the shop; with the rads, takes them, runs `add` on the saved state, saves and says
    // "Added +<what>"; without, opens the no-rads window.
    template <class Add> void Purchase(int coinCost, const std::string& what, Add add);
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
