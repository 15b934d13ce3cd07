#pragma once
// MonsterSelector: the one place every other part asks for the player's monster. Its object holds
// one monster object per roster entry as children, in roster order (child k is MonsterId k), and the
// player-input component. It shows the saved selection, hides the others, and answers the seams of
// the folders below (re-selection for the game manager, the monster's height for footsteps, the
// player's body for the windows and the HUD, the input component for the HUD's buttons).
//
// MonsterProximitySensor: twice a second, tells each car under its object to stop when the monster is
// ahead of it or to flee when the monster is behind it, near a point just ahead of the monster.
#include <vector>

#include <glm/glm.hpp>

#include "core/class_instance.h"
#include "core/core_seams.h"
#include "hud/hud_seams.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "screens/screen_seams.h"
#include "sound/sound_seams.h"

class PlayerColliderScript;
class PlayerUserControl;

class MonsterSelector : public engine::Behaviour,
                        public IPlayerMonsterSelector,
                        public IPlayerMonsterLocation,
                        public IPlayerMonsterProvider,
                        public IPlayerControlsProvider,
                        public ClassInstance<MonsterSelector> {
public:
    // --- Class-wide, on the current world's selector (InstanceOrNull: the first one made) ---
    static constexpr const char* kInstanceName = "MonsterSelector";
    // The player's monster root. None, with the warning "Player is not alive", without a selector or
    // while the selector's object is hidden. Selects first when nothing was selected yet.
    static engine::GameObject* Player();
    // The player's monster body / the input component; none without a selector.
    static PlayerColliderScript* GetColliderScript();
    static PlayerUserControl* GetUserControl();

    // IPlayerMonsterSelector: re-select after the saved selectedMonster changed.
    void UpdateActivePlayer() override;
    // IPlayerMonsterLocation
    bool PlayerMonsterHeight(float& height) const override;
    // IPlayerMonsterProvider
    IMonsterBodyStatus* PlayerBody() override;
    // IPlayerControlsProvider
    IPlayerButtons* PlayerControls() override;

    bool hasSelected() const { return m_selected; }

protected:
    // Creation: becomes the class-wide selector of its world unless one lives already.
    void Awake() override;
    // First frame: selects when nobody asked before, so a level always shows a monster.
    void Start() override;

private:
    void EnsureSelected();
    void UpdateActivePlayerInternal();

    engine::Ref<engine::GameObject> player;
    engine::Ref<PlayerColliderScript> playerColliderScript;
    engine::Ref<PlayerUserControl> playerUserControl;
    bool m_selected = false;
};

// The root object of the active boss's body, or nullptr on levels without a boss. `seam` is the
// asker's own look-up of the boss manager (it caches per world).
engine::GameObject* FindBossObject(engine::Seam<IBossProvider>& seam);

class IProximityCar;

class MonsterProximitySensor : public engine::Behaviour {
public:
    static constexpr float senceMonsterThreshold = 0.5f; // seconds between checks

    float radius = 2.0f;
    float offset = 1.0f;
    float sector = 0.0f; // cosine of the half-angle of the cone ahead of (and behind) a car
    bool showInEditor = true;

    const glm::vec3& center() const { return m_center; }
    // The check itself (tests call it directly; Update runs it every senceMonsterThreshold seconds).
    void CheckCars();

protected:
    // First frame: collects the cars under this object once (cars added later are not seen).
    void Start() override;
    void Update() override;

private:
    glm::vec3 m_center{0.0f};
    float timeSinceLastCheck = 0.0f;
    std::vector<engine::Ref<engine::Component>> cars;
};
