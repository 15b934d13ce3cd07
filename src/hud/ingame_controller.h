#pragma once
// The level's HUD: health, boss health, rads, ability charges, score, frame counter, turn buttons.
// It keeps no books of its own: it redraws from the saved state and the player's monster body
// when whoever changed something asks it to. It is also where other code finds the level's windows
// (UIIngameController::Find(); below the HUD, GameManager::IngameUI()). The player's body, the boss
// and the player's input are asked through the windows' and the HUD's seams (screen_seams.h,
// hud_seams.h).
#include <string>

#include "core/settings_records.h"
#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "core/core_seams.h"
#include "hud/hud_seams.h"
#include "hud/small_widgets.h"
#include "screens/ingame_end.h"
#include "screens/map_windows.h"
#include "screens/open_lootbox.h"
#include "screens/screen_seams.h"
#include "screens/shop_screen.h"
#include "screens/watch_reward.h"

class UIToastLabel;

class UIIngameController : public engine::Behaviour, public IIngameUI, public IRewardWindowHost, public IShopHost {
public:
    // The level's HUD (through the game manager's cached look-up), or nullptr outside a level.
    static UIIngameController* Find();

    static constexpr const char* kButtonHideState = "ControlButton_Hide";

    engine::Ref<engine::Button> rageButton;       // first child holds a Text named "Count"
    engine::Ref<engine::Button> fireBreathButton; // first child holds a Text named "Count"
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::Text> scoreText;          // optional
    engine::Ref<engine::Image> hpBar;             // fill
    engine::Ref<engine::Text> hpText;
    engine::Ref<engine::GameObject> fpsCounter;
    engine::Ref<UIIngameEnd> uiIngameEnd;
    engine::Ref<UIShopScreen> uiShop;             // opened by rage with no charges, on its rage tab
    engine::Ref<UIToastLabel> windowCollect;
    engine::Ref<UIWindowWatchReward> windowWatchAD;
    engine::Ref<UINoVideo> windowNoVideo;
    engine::Ref<UIInfoLabel> windowInfo;
    engine::Ref<UIIngameRevive> uiRevive;
    engine::Ref<UIWindowNoCoins> windowNoCoins;   // opened by a purchase the player cannot pay
    engine::Ref<engine::GameObject> leftButton;   // each inside a parent object
    engine::Ref<engine::GameObject> rightButton;
    engine::Ref<engine::Button> lootboxButton;
    engine::Ref<UIIngameOpenLootbox> lootboxUI;
    engine::Ref<engine::RawImage> rawImage;       // off-screen camera picture
    engine::Ref<engine::Image> bossHpBar;         // fill, inside a parent object
    engine::Ref<engine::Text> bossName;           // optional: the boss's name over its bar

    void RefreshUI();
    // Rads caught at `worldPosition` fly to the rads counter (drawn runs only); the counter takes
    // them as they land. Call after adding them to the saved count, before UpdateCoins().
    void RadsFlyFrom(const glm::vec3& worldPosition, int amount);
    RadsFlight& radsFlight() { return m_radsFlight; }
    void UpdateHP() override;
    void UpdateCoins() override;
    bool IsLootboxOfferShown() const override;
    void UpdateRageButton() override;
    void UpdateSpecialAbilityButton() override;
    // IRewardWindowHost: the windows' ways into the HUD.
    bool ShowNoVideoWindow() override {
        UINoVideo* window = windowNoVideo.get();
        if (window) window->Show();
        return window != nullptr;
    }
    bool IsLevelEndShown() const override {
        const UIIngameEnd* end = uiIngameEnd.get();
        return end && end->IsActive();
    }
    void SetLootboxOfferShown(bool shown) override {
        if (engine::Button* offer = lootboxButton.get()) offer->gameObject()->SetActive(shown);
    }
    // The shop inside the HUD: redraw after a purchase, and the windows it shows.
    void RefreshAfterShop() override { RefreshUI(); }
    UIBaseWindow* NoCoinsWindow() override { return windowNoCoins.get(); }
    IInfoLabel* InfoLabel() override { return windowInfo.get(); }
    void UpdateScore();
    void UpdateUserControl();

    void OnRageButtonClick();
    void OnFireBreathButtonClick();
    void OnLeftButtonDown();
    void OnLeftButtonUp();
    void OnRightButtonDown();
    void OnRightButtonUp();
    void SendButtonsToFade();

    // Fills the fields the editor would from objects named "RageButton", "TextRadiationCounter",
    // "GameScoreText" and "FramerateCounter" (scene tools).
    void Reset();

    bool buttonsFaded() const { return isButtonsPressed; }
    IPlayerButtons* playerControl() const;

    // The health bar's colour at a fill: red at 0 blending to white at 1.
    static engine::Color HpColor(float fill);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override; // steps the rads flying to the counter

private:
    engine::Text* CountText(const engine::Button* button) const;

    bool isButtonsPressed = false;
    engine::Ref<engine::Component> m_playerControl;
    engine::Connection m_monsterConnection;
    RadsFlight m_radsFlight;
    // The boss's name blinks, framed by "!", while the boss winds up a big attack.
    void ShowBossWarning();
    bool m_bossWarningShown = false;
    engine::Color m_bossNameColor{1.0f};
};
