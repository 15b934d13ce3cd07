/*
 * Lets a test stand in for components of other folders: each fake is a Behaviour that can be
 * attached to a game object and also implements the interfaces the code under test asks for. Tests
 * set the public fields that the getters return and read back the counters and lists that the
 * calls fill. Nothing here changes by itself from frame to frame.
 */
#pragma once
// Stand-ins for the components of folders above the one under test: each answers one seam and
// records what was asked of it.
#include <functional>
#include <string>
#include <vector>

#include "core/core_seams.h"
#include "hud/hud_seams.h"
#include "platform/scene/component.h"
#include "screens/screen_seams.h"
#include "sound/sound_seams.h"

// The time does not run down; it stays at 100 until a test assigns another value.
struct FakeLevelClock : engine::Behaviour, ILevelClock {
    float timeLeft = 100.0f;
    float LevelTimeLeft() const override { return timeLeft; }
};

struct FakeSpawnPoint : engine::Behaviour, IEnemySpawnPoint {
    SpawnPointFlags flags;
    SpawnPointFlags spawnPointFlags() const override { return flags; }
};

struct FakeMapScreen : engine::Behaviour, IMapScreen {
    int radsUpdates = 0;
    int notEnoughRads = 0;
    // Keeps the values in call order, so a test can tell shown-then-hidden from the reverse, which
    // a counter could not.
    std::vector<bool> exclamation;
    std::vector<std::string> infos;
    void UpdateRads() override { ++radsUpdates; }
    void ShowNotEnoughRads() override { ++notEnoughRads; }
    void SetDailyExclamation(bool shown) override { exclamation.push_back(shown); }
    void ShowInfo(const std::string& text) override { infos.push_back(text); }
};

struct FakeIngameUI : engine::Behaviour, IIngameUI {
    int coinUpdates = 0;
    bool lootboxOffer = false;
    void UpdateCoins() override { ++coinUpdates; }
    bool IsLootboxOfferShown() const override { return lootboxOffer; }
};

struct FakeAdEngine : engine::Behaviour, IAdEngineInfo {
    std::string version = "FakeAds_1.0";
    std::string AdEngineVersion() const override { return version; }
};

struct FakeMonsterBody : engine::Behaviour, IMonsterBodyStatus {
    // BodyStatus returns a copy, so a change made here is seen at the next call and not in a
    // status fetched earlier.
    MonsterBodyStatus status;
    MonsterBodyStatus BodyStatus() const override { return status; }
};

// The player's input component as the HUD's buttons drive it.
struct FakeUserControl : engine::Behaviour, IPlayerButtons {
    // The setters write these flags and the getters read them back, so a press lasts until it is
    // released. Rage and fire breath are single clicks and are counted instead.
    bool leftButtonPressed = false;
    bool rightButtonPressed = false;
    int rageClicks = 0;
    int fireBreathClicks = 0;
    void SetLeftButtonPressed(bool pressed) override { leftButtonPressed = pressed; }
    void SetRightButtonPressed(bool pressed) override { rightButtonPressed = pressed; }
    bool LeftButtonPressed() const override { return leftButtonPressed; }
    bool RightButtonPressed() const override { return rightButtonPressed; }
    void RageButtonClick() override { ++rageClicks; }
    void FireBreathButtonClick() override { ++fireBreathClicks; }
};

// The monster selector's seams: the player's body, its controls, its height, re-selection.
struct FakeMonsterSelector : engine::Behaviour,
                             IPlayerMonsterSelector,
                             IPlayerMonsterProvider,
                             IPlayerControlsProvider,
                             IPlayerMonsterLocation {
    // Borrowed pointers: the test keeps the objects alive. Null, the default, stands for having no
    // player body or controls.
    IMonsterBodyStatus* body = nullptr;
    IPlayerButtons* controls = nullptr;
    bool hasHeight = false;
    float height = 0.0f;
    int reselections = 0;
    void UpdateActivePlayer() override { ++reselections; }
    IMonsterBodyStatus* PlayerBody() override { return body; }
    IPlayerButtons* PlayerControls() override { return controls; }
    // Without a height it returns false and leaves out as the caller had it, so callers must check
    // the result before using the value.
    bool PlayerMonsterHeight(float& out) const override {
        if (hasHeight) out = height;
        return hasHeight;
    }
};

struct FakeBossManager : engine::Behaviour, IBossProvider {
    // Null means that no boss is present.
    IMonsterBodyStatus* boss = nullptr;
    IMonsterBodyStatus* Boss() override { return boss; }
};

struct FakePictureSwitcher : engine::Behaviour, IMonsterPictureSwitcher {
    std::function<void()> onShow;
    void ShowMonsterPicture() override {
        // Calling an empty std::function throws, so a test that needs no reaction can leave onShow
        // unset.
        if (onShow) onShow();
    }
};
