/*
 * Turns keys, axes, swipes and on-screen buttons into movement and ability calls on the player's
 * current monster. The target and its components are looked up at start and again whenever the
 * monster changes, and the other methods work through those cached references. Each physics step
 * builds one move vector and hands it to the character, while key presses are read once per frame.
 * Both paths stop while an advert video is in progress.
 */
#include "monster/player_user_control.h"

#include <cmath>

#include "city/destructibles.h"
#include "core/game_manager.h"
#include "core/level_controller.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "monster/monster_selector.h"
#include "monster/player_character_control.h"
#include "monster/player_collider_script.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/screen.h"

namespace {
// On a screen 1920 pixels wide this gives a threshold of 4.8 pixels, and the factor below gives 64
// / 1920, so a 30 pixel swipe turns by 1.0.
constexpr float kSwipeThresholdPerPixel = 0.0025f; // of the screen width, per frame
constexpr float kSwipeTurnWidth = 64.0f;           // turn amount per pixel = this / screen width
} // namespace

// The subscription lives only while the component is enabled, because the callback captures this
// object; OnDisable drops it.
void PlayerUserControl::OnEnable() {
    m_monsterChanged = GameManager::onMonsterChanged().Subscribe([this] { UpdateControlTarget(); });
}

void PlayerUserControl::OnDisable() { m_monsterChanged.Reset(); }

void PlayerUserControl::Start() {
    UpdateControlTarget();
    groundDirection = glm::vec3(1.0f, 0.0f, 1.0f);
    const float width = static_cast<float>(engine::Screen::width());
    m_touchDelta = width * kSwipeThresholdPerPixel;
    m_touchFactor = width > 0.0f ? kSwipeTurnWidth / width : 0.0f;
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    // Swiping is on for control values below ScreenButtons, and also when there is no saved data
    // to ask.
    m_swipeEnabled = !data || data->controls < static_cast<int>(Controls::ScreenButtons);
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    m_currentLighting = level ? level->dayTime : DayNightTime::Day;
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    m_speedFactor = upgrades ? upgrades->GetUpgradeValue(UpgradeType::MonsterSpeed) : 1.0f;
}

// Runs from Start and on every monster change. With no monster all the references end up empty,
// and the methods using them do nothing or fall back to neutral values.
void PlayerUserControl::UpdateControlTarget() {
    m_target = engine::Ref<engine::GameObject>(MonsterSelector::Player());
    engine::GameObject* monster = m_target.get();
    m_Character = engine::Ref<PlayerCharacterControl>(monster ? monster->GetComponent<PlayerCharacterControl>() : nullptr);
    m_ColliderScript = engine::Ref<PlayerColliderScript>(monster ? monster->GetComponent<PlayerColliderScript>() : nullptr);
    // A monster switched in mid-action starts with no stop flags.
    if (PlayerCharacterControl* character = m_Character.get()) character->ResetState();
    boss = engine::Ref<engine::GameObject>(FindBossObject(m_bossSeam));
}

// A missing game manager counts as no advert, so input still works without one.
bool PlayerUserControl::AdvertInProgress() const {
    const GameManager* game = GameManager::Instance();
    return game && game->adVideoInProgress;
}

// Scales the turn input near the boss by the ratio of nearBossTurnSpeed to the body's own turn
// speed: 180 against 90 would give 2. Without a boss or a monster, or at nearBossDistance and
// beyond, it is 1.
float PlayerUserControl::GetBossTurnFactor() const {
    const engine::GameObject* bossObject = boss.get();
    const engine::GameObject* monster = m_target.get();
    const PlayerColliderScript* body = m_ColliderScript.get();
    if (!bossObject || !monster) return 1.0f;
    const glm::vec3 d = monster->transform().position() - bossObject->transform().position();
    // Compares squared lengths, which saves a square root; the distance includes any difference in
    // height.
    if (glm::dot(d, d) >= nearBossDistance * nearBossDistance) return 1.0f;
    // A body that cannot turn keeps the plain amount rather than dividing by zero.
    if (!body || body->turnSpeed <= 0.0f) return 1.0f;
    return nearBossTurnSpeed / body->turnSpeed;
}

void PlayerUserControl::FixedUpdate() {
    // Returns before Move is called, so the character gets no new input while the video runs.
    if (AdvertInProgress()) return;
    PlayerCharacterControl* character = m_Character.get();
    engine::GameObject* monster = m_target.get();
    if (!character || !monster) return;

    float turn = engine::Input::GetAxis("Horizontal");
    // Pulling back counts as no input, so the monster never receives a backward move from here.
    float forward = std::max(engine::Input::GetAxis("Vertical"), 0.0f);
    if (alwaysRun) forward = 1.0f;

    // The touch state belongs to the frame: every physics step of one frame sees the same swipe.
    if (m_swipeEnabled && engine::Input::touchCount() > 0) {
        const engine::Touch touch = engine::Input::GetTouch(0);
        const float dx = touch.deltaPosition.x;
        if (touch.phase == engine::TouchPhase::Moved && std::abs(dx) >= m_touchDelta) {
            // A swipe takes over from held buttons: clearing both flags keeps them from being
            // added to the swipe's turn below, and they stay cleared until something sets them
            // again.
            leftButtonPressed = false;
            rightButtonPressed = false;
            turn = dx * m_touchFactor; // replaces the axis; not limited to -1..1
        }
    }
    // Buttons add to the axis value, so holding both cancels out, and a button plus a full axis
    // the same way gives 2.
    if (leftButtonPressed) turn -= 1.0f;
    if (rightButtonPressed) turn += 1.0f;

    const float factor = GetBossTurnFactor();
    const engine::Transform& t = monster->transform();
    // Multiplying by (1, 0, 1) drops the height part, so a tilted monster still moves along the
    // ground. If it faces straight up or down nothing is left, and the length check avoids
    // normalising a zero vector into NaN.
    const glm::vec3 flat = t.forward() * groundDirection;
    m_CamForward = glm::dot(flat, flat) > 1e-12f ? glm::normalize(flat) : glm::vec3(0.0f);
    // The speed upgrade scales only the forward part and the boss factor only the sideways part.
    // The sum is not normalised, so its length can exceed 1.
    m_Move = m_CamForward * (forward * m_speedFactor) + t.right() * (turn * factor);

    const PlayerColliderScript* body = m_ColliderScript.get();
    character->Move(m_Move, body && body->RageTime() > 0.0f, body ? body->turnSpeed : 0.0f);
}

void PlayerUserControl::Update() {
    // Key presses made during an advert are dropped, not kept for later, since GetKeyDown is true
    // only in the frame of the press.
    if (AdvertInProgress()) return;
    // The two ability keys are every keyboard player's, like the two ability buttons.
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) OnRageButtonClick();
    if (engine::Input::GetKeyDown(engine::KeyCode::E)) OnFireBreathButtonClick();
    const GameManager* game = GameManager::Instance();
    if (!game || !game->cheatMode) return; // developer keys only with cheats on
    DeveloperKeys();
}

void PlayerUserControl::DeveloperKeys() {
    using engine::KeyCode;
    if (engine::Input::GetKeyDown(KeyCode::Q))
        if (PlayerColliderScript* body = m_ColliderScript.get()) body->DoDamage(1000.0f, "Cheat");
    if (engine::Input::GetKeyDown(KeyCode::F)) {
        if (LevelManager* session = LevelManager::Instance()) {
            // Stores the value first so that OnCrashed runs with the new count in place. A type
            // beyond the end of the stats is not stored but is still reported.
            const auto setAndReport = [session](LevelTaskType type, int value) {
                const auto index = static_cast<size_t>(type);
                if (index < session->stats.size()) session->stats[index] = value;
                session->OnCrashed(type);
            };
            setAndReport(LevelTaskType::Radiation, 80);
            setAndReport(LevelTaskType::Cars, 25);
            setAndReport(LevelTaskType::Buildings, 50);
        }
    }
    if (engine::Input::GetKeyDown(KeyCode::M)) {
        if (GameManager* game = GameManager::Instance()) {
            game->UnlockDefaultMonsters();
            const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
            const int count = game->MonsterCount();
            // Steps to the next monster and wraps round: with 4 monsters, index 3 goes to 0. The
            // check on count also keeps the remainder from dividing by zero.
            if (data && count > 0) game->ChangeMonster((data->selectedMonster + 1) % count);
        }
    }
    if (engine::Input::GetKeyDown(KeyCode::L)) {
        // Any lighting other than Day switches to Day, so the key alternates between two states.
        m_currentLighting = m_currentLighting == DayNightTime::Day ? DayNightTime::Night : DayNightTime::Day;
        if (LevelController* level = engine::FindObjectOfType<LevelController>()) level->OnUpdateLighting(m_currentLighting);
        // The city follows the sky: windows and street lights of every building and prop.
        const bool night = m_currentLighting == DayNightTime::Night;
        for (BuildingController* building : engine::FindObjectsOfType<BuildingController>()) building->OnUpdateLighting(night);
        for (UtilityController* prop : engine::FindObjectsOfType<UtilityController>()) prop->OnUpdateLighting(m_currentLighting);
    }
}

// Shared by the on-screen button and the R key; index 0 selects rage and index 1, below, fire
// breath. With no body the press is ignored.
void PlayerUserControl::OnRageButtonClick() {
    if (PlayerColliderScript* body = m_ColliderScript.get()) body->GoSpecialAbility(0);
}

void PlayerUserControl::OnFireBreathButtonClick() {
    if (PlayerColliderScript* body = m_ColliderScript.get()) body->GoSpecialAbility(1);
}
