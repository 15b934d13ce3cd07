/*
 * Finds the level's HUD and the player's body afresh on each call, keeping no pointer between
 * calls, and shields the global random stream from show sounds.
 */
#include "screens/reward_window_links.h"

#include "core/core_seams.h"
#include "core/game_manager.h"
#include "platform/scene/seam.h"
#include "platform/time/random.h"
#include "sound/sound_manager.h"

namespace {
const engine::Seam<IRewardWindowHost> kHost{"level interface"};
const engine::Seam<IPlayerMonsterProvider> kPlayerMonster{"player's monster"};
} // namespace

IRewardWindowHost* RewardWindowHost() {
    // The game manager's cached look-up first: it is the HUD every other part of the level talks to.
    if (GameManager* game = GameManager::Instance())
        if (auto* host = dynamic_cast<IRewardWindowHost*>(game->IngameUI())) return host;
    // Reached when there is no game manager, or when its in-level interface is not a reward host.
    return kHost.Find();
}

IMonsterBodyStatus* PlayerBodyStatus() {
    IPlayerMonsterProvider* provider = kPlayerMonster.Find();
    return provider ? provider->PlayerBody() : nullptr;
}

// Null covers both a missing body and one without the control interface.
IMonsterBodyControl* PlayerBodyControl() { return dynamic_cast<IMonsterBodyControl*>(PlayerBodyStatus()); }

void PlayShowSound(const std::string& soundName) {
    // A copy, not a reference, so the assignment below can rewind what PlaySound drew.
    const engine::RandomSource before = engine::Random::Global();
    PlaySound(soundName);
    engine::Random::Global() = before;
}
