#pragma once
// The map (scene "MenuMap"): a scrolling row of level buttons, the player's rads and stars, and the
// entries to the play, shop, monster, upgrade and daily-reward windows. A level is open exactly when
// the player's total of stars reaches its star cost; its hard modes open once every star of the mode
// below is earned and the total reaches the star cost of the third (hard 1) or fourth (hard 2) level.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/core_seams.h"
#include "core/settings_records.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

class UIBaseWindow;
class UIImageChanger;
class UIMonstrumScreen;
class UIShopScreen;
class UIWindowLocked;
class UIWindowNoCoins;
class UIWindowPlay;
class UILevelButtonWidget;

class UIMapScreen : public engine::Behaviour, public IMapScreen {
public:
    engine::Ref<engine::Text> gameCashText;
    engine::Ref<engine::Text> starsText;
    engine::Ref<UIWindowPlay> windowPlay;
    engine::Ref<UIWindowLocked> windowLocked;
    engine::Ref<UIWindowNoCoins> windowNoCoins;
    engine::Ref<UIShopScreen> windowShop;
    engine::Ref<engine::Component> windowInfo; // an IInfoLabel
    engine::Ref<UIMonstrumScreen> windowMonstrum;
    engine::Ref<engine::GameObject> cheatButton; // the cheat panel: shown only in cheat mode
    engine::Ref<engine::GameObject> upgradeButton;
    engine::Ref<engine::GameObject> dailyExclamation;
    engine::Ref<engine::Component> uiMessage;                // an INewMonsterMessage
    engine::Ref<engine::Component> upgradeExclamation;       // an IUpgradeExclamation
    engine::Ref<engine::Component> upgradeExclamationInShop; // an IUpgradeExclamation
    engine::Ref<engine::GameObject> levelButtonsRoot; // the buttons' container inside the scroll view
    engine::Ref<UIImageChanger> currentMonsterPreview;
    // Asks before ResetProgress(); without it the reset control does nothing.
    engine::Ref<UIBaseWindow> windowResetConfirm;

    int totalStars = 0; // refreshed by UpdateUI()

    void UpdateUI();
    void UpdateCash();
    // Refreshes every card, then marks the current level (the furthest one open and shown) and the
    // path up to it.
    void UpdateLevelButtons();
    // The level the player's monster stands on (-1 when no card is open).
    int currentMapLevel() const { return m_currentMapLevel; }
    void GenerateLevelButtons();
    void CenterCurrentLevel();
    void ShowWindowLocked();
    // Opens the confirmation; its "yes" control calls ResetProgress().
    void AskResetProgress();
    // Forgets every saved thing (the file and what is in memory) and starts over as on a first run.
    void ResetProgress();

    const std::vector<engine::Ref<UILevelButtonWidget>>& buttons() const { return levelButtons; }

    // Real seconds after the map starts before the daily reward opens itself (after the new-monster
    // check at 0.3 s, so a message that comes goes first).
    static constexpr float kDailyOfferDelay = 0.5f;
    // Opens the calendar by itself on the first map visit of a local day (once a run per day) when its
    // reward is ready and nothing else is open; true when it opened.
    bool OfferDailyReward();

    // IMapScreen
    void UpdateRads() override { UpdateCash(); }
    void ShowNotEnoughRads() override;
    void SetDailyExclamation(bool shown) override;
    void ShowInfo(const std::string& text) override;

protected:
    void Start() override;

private:
    engine::Sequence MonsterUnlock();
    engine::Sequence DailyRewardOffer();

    std::vector<engine::Ref<UILevelButtonWidget>> levelButtons;
    int m_currentMapLevel = -1;
    engine::Connection m_shopOperation;
};

class UILevelButtonWidget : public engine::Behaviour {
public:
    engine::Ref<engine::Text> textId;
    engine::Ref<engine::GameObject> imgLock;
    engine::Ref<engine::GameObject> starsNormal;
    std::array<engine::Ref<engine::GameObject>, 4> starsTier1; // star slots of normal
    std::array<engine::Ref<engine::GameObject>, 4> starsTier2; // ... hard1
    std::array<engine::Ref<engine::GameObject>, 4> starsTier3; // ... hard2
    engine::Ref<engine::GameObject> starsHM1;
    engine::Ref<engine::GameObject> starsHM2;
    engine::Ref<engine::Text> starsEarnedText;
    engine::Ref<engine::Text> starsNeededText;
    engine::Ref<engine::GameObject> exclamationIcon;
    engine::Ref<engine::Image> levelImage;
    engine::Ref<engine::GameObject> bossIcon; // optional
    // The player's monster standing on the card: shown on the current level only (optional).
    engine::Ref<engine::GameObject> currentMarker;
    // The path on to the next card: its images are lit while the next level is open (optional).
    engine::Ref<engine::GameObject> pathToNext;
    engine::Color pathOpenColor{1.0f, 0.82f, 0.15f, 1.0f};
    engine::Color pathClosedColor{0.35f, 0.38f, 0.42f, 0.8f};

    // Set by the map when it makes the button.
    engine::Asset<Level> level;
    int levelId = 0;
    engine::Ref<UIMapScreen> mapUI;

    void UpdateUI();
    // Locked as the last UpdateUI() found it.
    bool isLocked() const { return m_locked; }
    // Where the card stands on the map's way: `current` puts the player's monster on it, `pathOpen`
    // lights the path on to the next card (after the last level it leads to the "coming soon" card,
    // closed).
    void ShowOnMap(bool current, bool pathOpen);
    void OnClick();
    // The lock's own control: explains what opens the level and offers to buy it.
    void OnLockedClick();

protected:
    // The monster on the current level bobs gently where it stands.
    void Update() override;

private:
    engine::Ref<engine::Button> btn;
    bool m_locked = true;
    std::optional<glm::vec3> m_markerRest;   // the marker's authored place
};

class UIComingSoonButtonWidget : public engine::Behaviour {
public:
    engine::Ref<UIBaseWindow> windowComingSoon;
    void OnClick();
};

// The star cost of the level at `index` of the list; false (logged) when the list has no such level:
// the hard-mode rules read the third and fourth levels, and are skipped on a shorter list.
bool HardModeStarCost(int index, int& cost);

// Moves a scroll view's content so the button at `index` sits at the view's reference point;
// indices below 2 scroll to the start. Used by the level row and the monster list.
void CenterButtonInScroll(engine::GameObject* container, const std::vector<engine::GameObject*>& buttons, int index);
