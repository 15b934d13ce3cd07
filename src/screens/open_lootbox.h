#pragma once
// The window that opens a lootbox the player picked up: one row per reward kind, amounts drawn from
// the box's ranges each time it is shown. An ordinary box opens after a rewarded video, a collect-only
// box at once; collecting pays the shown rows into the saved state.
//
// It opens in two ways: from the HUD's lootbox button during play (Show: it holds the clock like any
// window) and from the win window's lootbox button (switched on over the level-end window: it takes
// no share of the clock-stop count). Closing is the window base's Hide in both cases, which gives
// back only a share the window took, so the win window stays open with the clock stopped.
//
// The box is shown closed (the chest) until it opens: a collect-only box at once, another after its
// video. Opening is a show on real time: the chest shakes, its lid flies off in a flash, then the
// reward rows pop in one by one and the collect button comes last. The rows hide by their scale
// while the chest is closed; which rows the box holds (their active flag) is decided at opening.
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/base_window.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include <glm/glm.hpp>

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
    engine::Ref<engine::GameObject> chest;      // the closed box, hidden once it has burst open
    engine::Ref<engine::GameObject> chestLid;   // flies up and fades as the box opens
    engine::Ref<engine::GameObject> chestFlash; // the burst of light over the opening box

    static constexpr float kShakeSeconds = 0.7f;
    static constexpr float kBurstSeconds = 0.4f;
    static constexpr float kRowInterval = 0.3f; // between two reward rows popping in
    static constexpr float kRowPop = 0.25f;     // one row's pop from nothing to its size

    enum class OpenStage { Closed, Shaking, Bursting, Showing, Open };
    OpenStage openStage() const { return m_stage; }
    bool IsOpening() const { return m_stage == OpenStage::Shaking || m_stage == OpenStage::Bursting || m_stage == OpenStage::Showing; }
    // Jumps an opening box to its end: chest gone, every row at its size, the collect button.
    void SkipOpening();
    // Reward rows popped in so far.
    int RowsShown() const { return m_rowsShown; }

    // The box to open; set by the lootbox pick-up, emptied once it has been paid.
    std::optional<Lootbox> lootbox;

    // The amount a drawn count gives: rads go up to the next multiple of 50 above it (100 -> 150).
    static int RewardAmount(BonusType type, int drawn);

    void ResetUI();
    void OnClose(); // while the box is opening: skips to its end instead (see SkipOpening)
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

    void BeginOpening();
    void StepOpening(float dt);
    void CloseChest();
    // The rows the box holds, in window order.
    std::vector<engine::GameObject*> HeldRows() const;

    bool displayCollectUI = false;
    OpenStage m_stage = OpenStage::Closed;
    float m_stageTime = 0.0f;
    int m_rowsShown = 0;
    bool m_homesKnown = false;
    glm::vec3 m_chestHome{0.0f};
    glm::vec3 m_lidHome{0.0f};
    uint64_t m_videoToken = 0;
    engine::Connection m_videoClosed;
};
