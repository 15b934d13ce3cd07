#pragma once
// What the windows (and the HUD above them) ask of the monster and enemy folders, found through the
// current world. Nothing answering means that part is not in this scene (the map, tests).
//
//   asks                      interface               answered by (folder)
//   level-end window, HUD     IBossProvider           the boss manager (enemies)
//   revive window, HUD        IPlayerMonsterProvider  the monster selector (monster)
//   revive, lootbox windows   IMonsterBodyControl     the monster body (monster), cast from PlayerBody()
//   reward windows            IRewardWindowHost       the level's HUD (hud), cast from the game
//                                                     manager's in-level interface
//   map screen, shop          IInfoLabel, INewMonsterMessage, IUpgradeExclamation, IShopHost: HUD widgets
//   HUD                       IMonsterPictureSwitcher the image changer (screens)
#include <string>

// The numbers of a monster body the windows and the HUD show.
struct MonsterBodyStatus {
    float hpAmount = 0.0f;
    float hpMax = 0.0f;
    int score = 0;
    float warning = 0.0f; // a boss winding up a big attack: the share of the wind-up still to come (0: none)
};

class IMonsterBodyStatus {
public:
    virtual ~IMonsterBodyStatus() = default;
    virtual MonsterBodyStatus BodyStatus() const = 0;
};

// The active boss's body; nullptr on levels without a boss.
class IBossProvider {
public:
    virtual ~IBossProvider() = default;
    virtual IMonsterBodyStatus* Boss() = 0;
};

// The player's monster body; nullptr when there is none.
class IPlayerMonsterProvider {
public:
    virtual ~IPlayerMonsterProvider() = default;
    virtual IMonsterBodyStatus* PlayerBody() = 0;
};

// What the revive and lootbox windows do to the player's body: heal it, bring it back, and hit it
// for nothing to let it settle whether the level goes on.
class IMonsterBodyControl {
public:
    virtual ~IMonsterBodyControl() = default;
    virtual void SetHealth(float healthValue, bool updateUI) = 0;
    virtual void DoDamage(float damageValue, const std::string& source) = 0;
};

// The level's HUD as the watch-reward, revive and lootbox windows use it.
class IRewardWindowHost {
public:
    virtual ~IRewardWindowHost() = default;
    virtual void UpdateHP() = 0;
    virtual void UpdateCoins() = 0;
    virtual void UpdateRageButton() = 0;
    virtual void UpdateSpecialAbilityButton() = 0;
    // Opens the no-video notice; false when the level has none.
    virtual bool ShowNoVideoWindow() = 0;
    // Whether the level-end window is open.
    virtual bool IsLevelEndShown() const = 0;
    // Shows or hides the HUD's button that opens a lootbox picked up.
    virtual void SetLootboxOfferShown(bool shown) = 0;
};

// ---- Widgets of the HUD folder that the map screen and the shop drive ----
// The map and the shop hold these as authored references (Ref<Component>) and cast them; the HUD's
// info label, new-monster message, upgrade mark and controller implement them.

// A short message with a close control.
class IInfoLabel {
public:
    virtual ~IInfoLabel() = default;
    virtual void ShowInfo(const std::string& text) = 0;
};

// The map's "new monster" announcement.
class INewMonsterMessage {
public:
    virtual ~INewMonsterMessage() = default;
    virtual void ShowMessage(int monsterOffset) = 0;
};

// A mark shown exactly while some upgrade can be bought.
class IUpgradeExclamation {
public:
    virtual ~IUpgradeExclamation() = default;
    virtual void Refresh() = 0;
};

class UIBaseWindow;

// The level's interface around an in-level shop (the HUD controller), found among the shop's parents.
class IShopHost {
public:
    virtual ~IShopHost() = default;
    virtual void RefreshAfterShop() = 0;      // redraw rads and charges
    virtual UIBaseWindow* NoCoinsWindow() = 0; // nullptr when the level has none
    virtual IInfoLabel* InfoLabel() = 0;       // nullptr when the level has none
};

// Shows the current monster's picture (the image changer; the HUD refreshes those under its
// ability buttons after a monster change).
class IMonsterPictureSwitcher {
public:
    virtual ~IMonsterPictureSwitcher() = default;
    virtual void ShowMonsterPicture() = 0;
};
