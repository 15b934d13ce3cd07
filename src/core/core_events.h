#pragma once
// The game core's notifications, one set per world. Folders above the core subscribe (usually while
// enabled); the core raises them without knowing who listens.
//
//   event                 raised by                               heard by
//   onMonsterChanged      GameManager::ChangeMonster              input, camera, boss AI, weapons, HUD
//   onLevelStatsChanged   LevelManager::OnCrashed                 task texts
//   onApplySoundSetting   GameManager's first frame               sound manager (saved mute flag)
//   onPlayMusic           GameManager's first frame, once a run   sound manager
//   onLevelLoadStarted    the loader starting a scene load        ad manager (hides the banner)
//   onPlaySound           the window base's click                 sound manager (a sound by id)
//   onReport              game manager's level reports            analytics hub
//   onRemoteConfigRequested the saved state's creation, once a run  remote configuration (fetches)
#include <string>
#include <vector>

#include "core/settings_records.h"
#include "platform/scene/event.h"
#include "platform/scene/world.h"
#include "platform/services/analytics_service.h"
#include "platform/services/remote_config_service.h"

struct CoreEvents {
    engine::Event<> onMonsterChanged;
    engine::Event<const std::vector<int>&, LevelTaskType> onLevelStatsChanged;
    engine::Event<> onApplySoundSetting;
    engine::Event<const std::string&> onPlayMusic;
    engine::Event<const std::string&> onPlaySound;
    engine::Event<> onLevelLoadStarted;
    engine::Event<const std::string&, const engine::AnalyticsParams&> onReport;
    engine::Event<const engine::RemoteConfigUserAttributes&, const engine::RemoteConfigAppAttributes&> onRemoteConfigRequested;

    // The current world's events (with no world: a throwaway set nobody hears).
    static CoreEvents& Current() { return engine::CurrentContext<CoreEvents>(); }
};
