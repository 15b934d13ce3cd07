#pragma once
// The map's windows: the play window (the four modes of a level and the hard-mode locks), the
// locked-level window (what opens a level, and buying it with rads) and the no-rads window.
#include <array>

#include "core/base_window.h"
#include "core/game_enums.h"
#include "core/saved_state.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"

class UIMapScreen;
class UIShopScreen;

class UIWindowNoCoins : public UIBaseWindow {
public:
    engine::Ref<UIShopScreen> windowShop;
    // Closes this window and opens the shop on its second tab.
    void OpenShop();
};

class UIWindowPlay : public UIBaseWindow {
public:
    engine::Ref<UIMapScreen> mapscreen;
    engine::Ref<UIWindowNoCoins> windowNoCoins;
    engine::Ref<engine::GameObject> hardmode1Locker; // while shown, hard 1 cannot start
    engine::Ref<engine::GameObject> hardmode2Locker;
    engine::Ref<engine::GameObject> hardmode1Text;
    engine::Ref<engine::GameObject> hardmode2Text;
    std::array<engine::Ref<engine::GameObject>, 4> starsTier1;
    std::array<engine::Ref<engine::GameObject>, 4> starsTier2;
    std::array<engine::Ref<engine::GameObject>, 4> starsTier3;
    engine::Ref<engine::GameObject> starsHM1;
    engine::Ref<engine::GameObject> starsHM2;
    // Over the free-play button while the level's free play is not bought: the button that buys it,
    // with its price. Free play starts only once bought.
    engine::Ref<engine::GameObject> freeplayLocker;
    engine::Ref<engine::Text> freeplayPriceText;

    void Init(int iD, bool bossMode);
    void UpdateLockers(bool bossMode);
    void UpdateStars(bool bossMode);
    void LevelStart();
    void LevelStartFree();
    void LevelStartHard1();
    void LevelStartHard2();
    // Buys free play of the level, once: a bought level's free play costs nothing more.
    void UnlockPressed();
    void UpdateFreeplay();

    int levelId() const { return Id; }

private:
    void StartInMode(LevelModeEnum mode);
    bool FreeplayBought() const;

    int Id = 0;
    PersistentLevelData levelData; // the saved record as it was when the window opened
};

class UIWindowLocked : public UIBaseWindow {
public:
    engine::Ref<UIMapScreen> mapscreen;
    engine::Ref<UIWindowNoCoins> windowNoCoins;
    engine::Ref<engine::Text> levelUnlockButtonText;
    engine::Ref<engine::Text> unlockText;

    void Init(int iD);
    void UpdateLocker();
    void UnlockPressed();

    int levelId() const { return Id; }

private:
    int Id = 0;
};
