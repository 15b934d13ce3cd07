#pragma once
// The reward windows in a test level: the managers with a recording ad SDK, a monster roster of one
// fire-breathing record, a stand-in HUD and player's body answering the windows' seams, and the
// watch-reward, revive and lootbox windows built in code the way the level interface lays them out.
#include <algorithm>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "platform/io/files.h"
#include "screens/level_fixture.h"
#include "screens/open_lootbox.h"
#include "screens/watch_reward.h"

// The HUD as the windows see it: counts what they ask of it.
struct FakeRewardHost : engine::Behaviour, IIngameUI, IRewardWindowHost {
    int hpUpdates = 0, coinUpdates = 0, rageUpdates = 0, specialUpdates = 0, noVideoShown = 0;
    bool levelEndShown = false;
    bool offerShown = false;
    void UpdateHP() override { ++hpUpdates; }
    void UpdateCoins() override { ++coinUpdates; }
    void UpdateRageButton() override { ++rageUpdates; }
    void UpdateSpecialAbilityButton() override { ++specialUpdates; }
    bool ShowNoVideoWindow() override { ++noVideoShown; return true; }
    bool IsLevelEndShown() const override { return levelEndShown; }
    void SetLootboxOfferShown(bool shown) override { offerShown = shown; }
    bool IsLootboxOfferShown() const override { return offerShown; }
};

// The player's body: its health and every hit it took, by source.
struct FakeRevivableBody : engine::Behaviour, IMonsterBodyStatus, IMonsterBodyControl {
    MonsterBodyStatus status{0.0f, 100.0f, 0};
    std::vector<std::string> hits;
    MonsterBodyStatus BodyStatus() const override { return status; }
    void SetHealth(float value, bool) override { status.hpAmount = std::clamp(value, 0.0f, status.hpMax); }
    void DoDamage(float damage, const std::string& source) override {
        hits.push_back(source);
        status.hpAmount = std::max(status.hpAmount - damage, 0.0f);
    }
};

class RewardFixture : public LevelFixture {
public:
    FakeRewardHost* host = nullptr;
    FakeRevivableBody* body = nullptr;

    // Managers, the roster, the stand-ins, and the ad SDK set up (rewarded video loaded or not).
    void MakeLevel(bool videoLoaded = true) {
        WriteAsset("monsters/Breather", R"({"abilities": ["Rage", "FireBreath"]})");
        engine::GameObject* managers = MakeManagers({});
        managers->GetComponent<GameManager>()->monsterData = {engine::Asset<MonsterSettings>("monsters/Breather"),
                                                              engine::Asset<MonsterSettings>("monsters/Breather")};
        Data().selectedMonster = 1;
        host = world->CreateGameObject("HUD")->AddComponent<FakeRewardHost>();
        engine::GameObject* selector = world->CreateGameObject("MonsterSelector");
        body = selector->AddComponent<FakeRevivableBody>();
        selector->AddComponent<FakeMonsterSelector>()->body = body;
        sdk->rewardedLoaded = videoLoaded;
        RunFor(1.1); // the ad SDK starts one second in
    }

    // The video the SDK is showing ends: watched (finished, then closed) or closed early.
    void EndVideo(bool watched, bool closedFirst = false) {
        if (watched && !closedFirst) sdk->rewardedListener->onRewardedVideoFinished(1.0, "reward");
        sdk->rewardedListener->onRewardedVideoClosed(watched);
        if (watched && closedFirst) sdk->rewardedListener->onRewardedVideoFinished(1.0, "reward");
        Frame();
    }

    struct Panels {
        engine::GameObject* ask = nullptr;
        engine::GameObject* cont = nullptr;
    };
    template <class W> W* MakeWindow(const std::string& name, Panels& panels) {
        engine::CreationBatch batch(*world);
        engine::GameObject* object = world->CreateGameObject(name);
        W* window = object->AddComponent<W>();
        panels.ask = Child(object, "AskPanel");
        panels.cont = Child(object, "ContinuePanel");
        window->askUI = engine::Ref<engine::GameObject>(panels.ask);
        window->continueUI = engine::Ref<engine::GameObject>(panels.cont);
        object->SetActive(false);
        return window;
    }
    engine::Button* MakeButton(engine::GameObject* parent, const std::string& name) {
        return Child(parent, name)->AddComponent<engine::Button>();
    }
    engine::Text* MakeText(engine::GameObject* parent, const std::string& name) {
        return Child(parent, name)->AddComponent<engine::Text>();
    }
    bool Sent(const std::string& event) const {
        return std::any_of(analytics->events.begin(), analytics->events.end(),
                           [&](const std::string& e) { return e.starts_with("custom " + event + " "); });
    }
};
