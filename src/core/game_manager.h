#pragma once
// GameManager: the root of the running game, on the game-manager object together with LevelManager,
// PersistentDataManager, UpgradesManager and the sound and ad managers. That object survives scene
// loads; a copy in a later scene finds the live one and destroys itself at creation.
//
// Creation order of the managers on one object does not matter: each checks only its own class-wide
// instance, and the saved state finds its partners on its own object rather than through theirs.
#include <string>
#include <vector>

#include "core/class_instance.h"
#include "core/core_events.h"
#include "core/settings_records.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/handle.h"

// How the game camera draws (applied by the camera when it starts).
enum class RenderToTextureMode { Default = 0, RT_ScreenSize = 1, RT_HalfScreenSize = 2 };
STOMP_ENUM_NAMES(RenderToTextureMode, "Default", "RT_ScreenSize", "RT_HalfScreenSize");

class IIngameUI;

class GameManager : public engine::Behaviour, public ClassInstance<GameManager> {
public:
    static constexpr const char* kInstanceName = "GameManager";
    // The single live game manager (class-wide, per world); none when it is gone.
    static GameManager* gm() { return InstanceOrNull(); }

    bool cheatMode = false;         // developer mode: +100 stars, frame counter, map cheat button
    bool adVideoInProgress = false; // a full-screen advert is shown: timer, input and enemy fire hold
    std::vector<engine::Asset<MonsterSettings>> monsterData; // the roster, indexed by MonsterId
    RenderToTextureMode renderMode = RenderToTextureMode::Default;
    engine::Asset<SaleData> saleData;

    // Raised after the player's monster changed.
    static engine::Event<>& onMonsterChanged() { return CoreEvents::Current().onMonsterChanged; }

    // The live game manager or nullptr (no log line: many callers cope with its absence).
    static GameManager* Instance() { return InstanceOrNull(); }

    // Whether the current level runs without a visible timer.
    bool noTimerMode() const;

    // The roster entry at the saved selectedMonster; nullptr when out of range.
    MonsterSettings* GetPlayerMonster() const;
    MonsterSettings* GetMonster(int index) const;
    int MonsterCount() const { return static_cast<int>(monsterData.size()); }
    Sprite GetSprite(UIPlace place) const;
    // The level's HUD controller (cached); logs "Bad ingame UI" and gives nullptr outside a level.
    IIngameUI* IngameUI();

    void ChangeMonster(int monsterOffset);
    bool TryUnlockMonster(int& monsterOffset);
    void UnlockDefaultMonsters();
    void OnLevelStart();
    void OnLevelEnd();

    // Whether the music was started in this run (per world: a run is one world).
    static bool IsMusicPlaying();

protected:
    void Awake() override;
    void Start() override;

private:
    void SendLevelEvent(const char* name, bool withControls);

    engine::Ref<engine::Component> m_ingameUI;
};
