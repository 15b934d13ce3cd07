#pragma once
// The window that opens a lootbox the player picked up: one row per reward kind, amounts drawn from
// the box's ranges each time it is shown. An ordinary box opens after a rewarded video, a collect-only
// box at once; collecting pays the shown rows into the saved state.
//
// It opens in two ways: from the HUD's lootbox button during play (Show: it holds the clock like any
// window) and from the win window's lootbox button (switched on over the level-end window: it takes
// no share of the clock-stop count). Closing is the window base's Hide in both cases, which gives
// back only a share the window took, so the win window stays open with the clock stopped.
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/base_window.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"
#include "screens/loot_records.h"

struct RewardedVideoRequest;

class UIIngameOpenLootbox : public UIBaseWindow {
public:
    static constexpr const char* kPlacement = "lootbox";
    static constexpr int kRadiationStep = 50; // rads come in steps of 50, rounded up past the draw

    // One reward row.
    struct LootboxUIEntity {
        BonusType bonusType = BonusType::Radiation;
        engine::Ref<engine::GameObject> ui; // the row; shown exactly when the box holds this kind
        int count = 0;                      // the amount drawn for this opening
        std::optional<LootboxItem> item;    // the box's entry for this kind, if any
        engine::Ref<engine::Text> text;     // the amount label: the first text inside `ui`

        void ResolveText();
        // count = c; the label reads c, or "{c}-{maxCount}" when maxCount is a real upper end.
        void SetCount(int c, int maxCount);
    };

    engine::Ref<engine::GameObject> askUI;
    engine::Ref<engine::GameObject> continueUI;   // kept hidden by this window
    engine::Ref<engine::GameObject> askWatchUI;   // offers a video to open the box
    engine::Ref<engine::GameObject> askCollectUI; // the collect button
    std::vector<LootboxUIEntity> rewardUI;

    // The box to open; set by the lootbox pick-up, emptied once it has been paid.
    std::optional<Lootbox> lootbox;

    // The amount a drawn count gives: rads go up to the next multiple of 50 above it (100 -> 150).
    static int RewardAmount(BonusType type, int drawn);

    void ResetUI();
    void OnClose();
    void OnCollect();
    void OnRewardedClick();
    void OnRewardedVideoClosed(bool isFinished);
    void ApplyRewards();
    void UpdateUI();

    bool displayCollect() const { return displayCollectUI; }
    bool shouldHideRequested() const { return shouldHide; }

protected:
    // Enabled (every opening): listens to the closed notice, resets the panels, draws the amounts.
    void OnEnable() override;
    void OnDisable() override;
    // Every frame, also while the clock is stopped: closes when asked, swaps to the collect panel.
    void Update() override;

    bool shouldHide = false;

private:
    // Whether a row of this kind can be paid now (a heart needs the monster alive in play).
    static bool CanPay(BonusType type);

    bool displayCollectUI = false;
    uint64_t m_videoToken = 0;
    engine::Connection m_videoClosed;
};
