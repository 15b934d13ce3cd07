/*
 * Breaks buildings and street props and closes the boss arena. A building loses hit points and
 * breaks stage by stage as they fall to its triggers; a prop breaks whole on one contact. Both
 * swap a whole mesh for loose pieces, push those, report to the level session and ask the bonus
 * spawner for a drop. Loose pieces share one cap in the physics world, so room is made before new
 * ones are switched on. The arena trigger keeps a list of the monsters inside and closes once the
 * player is among them and the boss task allows it.
 */
#include "city/destructibles.h"

#include <algorithm>

#include "city/ai_driver.h"
#include "city/city_events.h"
#include "city/city_seams.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/scene/seam.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "sound/sound_manager.h"

namespace {
engine::Seam<IBonusDropper> bonusDropper{"bonus spawner"};

DayNightTime CurrentDayTime() {
    LevelManager* session = LevelManager::Instance();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    return level ? level->dayTime : DayNightTime::Day;
}

// The drop point of a destroyed object: its box's centre raised to just above its own origin, or
// its position.
glm::vec3 DropPoint(engine::GameObject& object) {
    const engine::Transform& t = object.transform();
    if (auto* box = object.GetComponent<engine::BoxCollider>()) {
        // The box's height is not used: with the object at (10, 0, 4), no rotation and a box
        // centre of (0, 3, 1), the drop is at (10, 0.5, 5).
        glm::vec3 p = t.position() + t.rotation() * box->center();
        p.y = t.position().y + 0.5f;
        return p;
    }
    return t.position();
}

// The bonus spawner, kept per world. A found spawner is used while it stays active and enabled, so
// the many enable changes of breaking pieces cause no new search; while none answers, the world is
// searched again at most twice a second.
struct BonusDropperLookup {
    engine::Ref<engine::Component> found;
    bool searched = false;
    float lastSearch = 0.0f;
};

IBonusDropper* FindBonusDropper() {
    BonusDropperLookup& lookup = engine::CurrentContext<BonusDropperLookup>();
    if (engine::Component* c = lookup.found.get(); c && c->isActiveAndEnabled()) return dynamic_cast<IBonusDropper*>(c);
    // Unscaled time keeps the half second real while the game is slowed or paused. The wait
    // applies after a search that found nothing; a known spawner that was switched off leads to a
    // new search at once.
    const float now = engine::Time::unscaledTime();
    if (lookup.searched && !lookup.found && now - lookup.lastSearch < 0.5f) return nullptr;
    lookup.searched = true;
    lookup.lastSearch = now;
    IBonusDropper* dropper = bonusDropper.Require();
    lookup.found = dropper ? dynamic_cast<engine::Component*>(dropper) : nullptr;
    return dropper;
}

void AskForBonuses(LevelTaskType type, const glm::vec3& at) {
    if (IBonusDropper* dropper = FindBonusDropper()) dropper->SpawnAllBonuses(type, at);
}

// Loose pieces about to join: the oldest live ones make room so the cap holds.
void MakeRoomForLoosePieces(const std::vector<engine::Rigidbody*>& pieces) {
    engine::PhysicsWorld* physics = engine::Physics::world();
    if (!physics || pieces.empty()) return;
    const int count = static_cast<int>(pieces.size());
    if (physics->CanSpawnLooseBodies(count)) return;
    // With a cap of 100, 95 loose and 10 joining, the 5 oldest go.
    const int excess = physics->looseBodyCount() + count - physics->maxLooseBodies();
    if (excess > 0) physics->RetireOldestLooseBodies(excess);
}

std::vector<engine::Rigidbody*> BodiesUnder(engine::GameObject& root) {
    std::vector<engine::Rigidbody*> bodies = root.GetComponentsInChildren<engine::Rigidbody>(true);
    for (engine::Rigidbody* body : bodies) body->SetLoosePiece(true);
    return bodies;
}
} // namespace

// A body made of several colliders is reported as the object that carries its rigidbody, so a hit
// on a limb still leads to the monster's tag and component.
engine::GameObject* ContactObject(engine::Collider* collider) {
    if (!collider) return nullptr;
    if (engine::Rigidbody* body = collider->attachedRigidbody()) return body->gameObject();
    return collider->gameObject();
}

// --- BuildingController ---

void BuildingController::Start() {
    if (SoundManager* sound = SoundManager::Instance()) soundManager = sound;
    myCollider = gameObject()->GetComponent<engine::Collider>();
    for (BuildingStruct& stage : buildingParts) {
        engine::SetActiveIfPresent(stage.brokenMesh.get(), false);
        engine::SetActiveIfPresent(stage.buildingFX.get(), false);
    }
    m_stageBroken.assign(buildingParts.size(), false);
    m_torqueVector = glm::vec3(0.0f);
    OnUpdateLighting(CurrentDayTime() == DayNightTime::Night);
}

void BuildingController::HandleUpdate(float hitAmount, const glm::vec3& gVector) {
    // A building that is down stays down: no second count, drop, sound or push.
    if (!IsAlive()) return;
    hitPoints -= hitAmount;
    if (SoundManager* sound = soundManager.get()) sound->PlayAudioOnHit(LevelTaskType::Buildings);
    OnUpdateLighting(false);
    // True just for the hit that brings the building down, as the check at the top turns later
    // ones away; the count and the drop therefore happen once.
    if (!IsAlive()) {
        if (LevelManager* session = LevelManager::Instance()) session->OnCrashed(objectType);
        if (engine::Collider* own = myCollider.get()) own->SetEnabled(false);
        SpawnBonuses();
    }
    glm::vec3 push = gVector;
    // The fixed height keeps the vector from being zero before it is normalised: no direction
    // gives (0, 250, 0), and (1, 0, 0) gives about (112, 224, 0).
    push.y = 2.0f;
    push = glm::normalize(push) * 250.0f;
    // Start sizes the marks; this covers a hit before Start or a changed list, and keeps the marks
    // already made.
    if (m_stageBroken.size() != buildingParts.size()) m_stageBroken.resize(buildingParts.size(), false);
    for (size_t i = 0; i < buildingParts.size(); ++i) {
        // A stage goes once hit points are at or below its trigger. One hard hit can take several:
        // with triggers 6 and 3, a drop from 7 to 2 breaks both.
        if (m_stageBroken[i] || buildingParts[i].hpTrigger < hitPoints) continue;
        m_stageBroken[i] = true; // a stage breaks once; later hits leave its pieces alone
        BreakStage(buildingParts[i], push);
    }
}

void BuildingController::BreakStage(BuildingStruct& stage, const glm::vec3& push) {
    if (engine::GameObject* fx = stage.buildingFX.get()) {
        fx->SetActive(true);
        engine::Destroy(fx, 8.0f);
    }
    if (engine::GameObject* mesh = stage.buildingMesh.get()) {
        const glm::vec3 size = mesh->transform().lossyScale();
        // Raised while the mesh is still there to give its position. IsAlive already reflects this
        // hit, so the last argument is true for the stages that fall with the final blow.
        CityEvents::Current().onCollapse.Raise(mesh->transform().position(), std::max({size.x, size.y, size.z}),
                                               !IsAlive());
        mesh->SetActive(false);
        engine::Destroy(mesh, 3.0f);
    }
    engine::GameObject* broken = stage.brokenMesh.get();
    if (!broken) return;
    const std::vector<engine::Rigidbody*> pieces = BodiesUnder(*broken);
    // Room is made before the pieces are switched on, and they are pushed afterwards. The push is
    // the same for the whole stage; a random torque makes each piece tumble its own way.
    MakeRoomForLoosePieces(pieces);
    broken->SetActive(true);
    for (engine::Rigidbody* piece : pieces) {
        piece->AddForce(push);
        m_torqueVector = glm::vec3(static_cast<float>(engine::Random::Range(-200, 200)),
                                   static_cast<float>(engine::Random::Range(-200, 200)),
                                   static_cast<float>(engine::Random::Range(-200, 200)));
        piece->AddTorque(m_torqueVector);
    }
}

bool BuildingController::IsLowBuilding() const {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    return IsLowBuilding(data ? static_cast<MonsterId>(data->selectedMonster) : MonsterId::Gorlax);
}

// A Raptor goes by hit points alone. For the others a one-stage building is low from the start,
// and one with more stages becomes low when hit points reach the second stage's trigger: at a
// trigger of 3, 3 is low and 3.5 is not. Without stages the answer is false.
bool BuildingController::IsLowBuilding(MonsterId attacker) const {
    if (attacker == MonsterId::Raptor) return hitPoints <= 0.5f;
    if (buildingParts.size() == 1) return true;
    return buildingParts.size() >= 2 && hitPoints <= buildingParts[1].hpTrigger;
}

void BuildingController::OnUpdateLighting(bool isLightsOn) {
    const float strength = isLightsOn ? 1.0f : 0.0f;
    for (BuildingStruct& stage : buildingParts) {
        engine::GameObject* mesh = stage.buildingMesh.get();
        engine::Renderer* renderer = mesh ? mesh->GetComponent<engine::Renderer>() : nullptr;
        if (!renderer) continue;
        for (engine::Material* material : renderer->materials()) {
            material->SetFloat("_EmissionStrength", strength);
            material->SetFloat("_LightMapPower", strength);
        }
    }
    engine::SetActiveIfPresent(lights.get(), isLightsOn);
}

void BuildingController::SpawnBonuses() { AskForBonuses(LevelTaskType::Buildings, DropPoint(*gameObject())); }

// --- UtilityController ---

void UtilityController::Start() {
    if (SoundManager* sound = SoundManager::Instance()) soundManager = sound;
    myCollider = gameObject()->GetComponent<engine::Collider>();
    brokenPieces.clear();
    if (engine::GameObject* broken = brokenMesh.get())
        for (engine::Rigidbody* piece : broken->GetComponentsInChildren<engine::Rigidbody>(true)) {
            piece->SetLoosePiece(true);
            brokenPieces.emplace_back(piece);
        }
    if (!gameObject()->CompareTag("Utility")) gameObject()->SetTag("Utility");
    m_started = true;
    isAlive = true;
    UpdateState();
}

// Derives what is shown and what can be hit from isAlive, so that flag must be set before the
// call.
void UtilityController::UpdateState() {
    if (engine::Collider* own = myCollider.get()) own->SetEnabled(isAlive);
    engine::SetActiveIfPresent(buildingMesh.get(), isAlive);
    engine::SetActiveIfPresent(brokenMesh.get(), !isAlive);
    engine::SetActiveIfPresent(buildingFX.get(), !isAlive);
    OnUpdateLighting(CurrentDayTime());
}

void UtilityController::OnUpdateLighting(DayNightTime mode) {
    // A broken prop stays dark even when night falls later.
    engine::SetActiveIfPresent(lights.get(), mode == DayNightTime::Night && isAlive);
}

void UtilityController::HandleUpdate(const glm::vec3& gVector) {
    // Before its first frame the prop has no pieces or collider yet; once broken it stays broken.
    if (!m_started || !isAlive) return;
    if (SoundManager* sound = soundManager.get()) sound->PlayAudioOnHit(objectType);
    std::vector<engine::Rigidbody*> pieces;
    for (const auto& piece : brokenPieces)
        if (engine::Rigidbody* body = piece.get()) pieces.push_back(body);
    MakeRoomForLoosePieces(pieces);
    // Cleared first, so a further contact is turned away at the top; UpdateState then switches the
    // broken mesh on, ahead of the push.
    isAlive = false;
    UpdateState();
    // Each piece draws its own strength: a facing of (0, 0, 1) at 80 gives (0, 80, 80).
    for (engine::Rigidbody* piece : pieces)
        piece->AddForce(glm::vec3(gVector.x, 1.0f, gVector.z) * engine::Random::Range(50.0f, 100.0f));
    if (LevelManager* session = countsForTasks ? LevelManager::Instance() : nullptr) session->OnCrashed(objectType);
    SpawnBonuses();
    if (auto* driver = gameObject()->GetComponentInParent<AIDriver>()) driver->SetEnabled(false);
    if (isDisappearing) engine::Destroy(gameObject(), killTimer);
}

void UtilityController::OnCollided(engine::GameObject* other) {
    // The pieces fly the way the monster faces, not along the line of contact. Triggers and
    // collisions both end here, and isAlive makes a second report harmless.
    if (other && other->CompareTag("Gorlax")) HandleUpdate(other->transform().forward());
}

void UtilityController::OnTriggerEnter(engine::Collider* other) { OnCollided(ContactObject(other)); }

void UtilityController::OnCollisionEnter(const engine::Collision& collision) {
    OnCollided(collision.rigidbody ? collision.rigidbody->gameObject() : collision.gameObject);
}

void UtilityController::SpawnBonuses() { AskForBonuses(objectType, DropPoint(*gameObject())); }

// --- BrickColliderScript ---

void BrickColliderScript::OnCollisionEnter(const engine::Collision& collision) {
    if (m_isDestroying || !collision.gameObject || !collision.gameObject->CompareTag("Terrain")) return;
    // The flag keeps further bounces from asking again and also ends the ageing in Update.
    m_isDestroying = true;
    engine::Destroy(gameObject(), 2.0f);
}

void BrickColliderScript::Update() {
    if (m_isDestroying) return;
    m_age += engine::Time::deltaTime();
    if (m_age > maxLifetime || transform().position().y < killHeight) {
        m_isDestroying = true;
        engine::Destroy(gameObject());
    }
}

// --- ArenaWallsTrigger ---

void ArenaWallsTrigger::DoTrigger() {
    for (const auto& object : toEnable) engine::SetActiveIfPresent(object.get(), true);
    for (const auto& object : toDisable) engine::SetActiveIfPresent(object.get(), false);
}

namespace {
ICityMonster* MonsterOf(engine::GameObject* object) {
    return object && object->CompareTag("Gorlax") ? object->GetComponent<ICityMonster>() : nullptr;
}
} // namespace

void ArenaWallsTrigger::BringInOthers(const engine::GameObject& player) {
    const glm::vec3 centre = transform().position();
    // Points from the player through the centre, so the others land on the far side: with the
    // centre at (0, 0, 0), the player at (-4, 0, 0) and a distance of 6, they stand at x 6. A
    // player right at the centre gives no direction, hence the fixed fallback.
    glm::vec3 away = centre - player.transform().position();
    away.y = 0.0f;
    away = glm::dot(away, away) > 1e-6f ? glm::normalize(away) : glm::vec3(0.0f, 0.0f, 1.0f);
    for (engine::GameObject* monster : gameObject()->world().FindGameObjectsWithTag("Gorlax")) {
        if (monster == &player || !monster->activeInHierarchy() || !MonsterOf(monster)) continue;
        const bool inside = std::any_of(m_inside.begin(), m_inside.end(),
                                        [monster](const engine::Ref<engine::GameObject>& in) { return in.get() == monster; });
        if (inside) continue;
        glm::vec3 spot = centre + away * bringInDistance;
        spot.y = monster->transform().position().y;
        monster->transform().SetPosition(spot);
        monster->transform().LookAt({player.transform().position().x, spot.y, player.transform().position().z});
        // Listed at once, without waiting for the trigger event; OnTriggerEnter removes the old
        // entry before adding, so no double remains.
        m_inside.emplace_back(monster);
    }
}

void ArenaWallsTrigger::TryToClose() {
    const LevelManager* session = LevelManager::InstanceOrNull();
    // Without a level session the arena closes as soon as the player is inside.
    if (session && !session->IsLevelTasksDone(LevelTaskType::Boss)) return;
    for (const auto& ref : m_inside) {
        engine::GameObject* object = ref.get();
        ICityMonster* monster = MonsterOf(object);
        if (!monster || !object->activeInHierarchy() || !monster->IsHumanPlayer()) continue;
        m_closed = true;
        // The others are placed inside before the walls change, so they are not shut out.
        BringInOthers(*object);
        DoTrigger();
        return;
    }
}

// The tasks may be done while the player stands in the arena already.
void ArenaWallsTrigger::Update() {
    if (!m_closed && !m_inside.empty()) TryToClose();
}

void ArenaWallsTrigger::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* object = ContactObject(other);
    ICityMonster* monster = MonsterOf(object);
    if (!monster) return;
    // Drops dead references and an earlier entry of the same monster, which may enter with more
    // than one collider.
    std::erase_if(m_inside, [object](const engine::Ref<engine::GameObject>& in) { return !in.get() || in.get() == object; });
    m_inside.emplace_back(object);
    // A player who comes back to a closed arena has the walls switched again, without the others
    // being moved.
    if (monster->IsHumanPlayer() && m_closed) DoTrigger();
    else TryToClose();
}

void ArenaWallsTrigger::OnTriggerExit(engine::Collider* other) {
    engine::GameObject* object = ContactObject(other);
    if (!MonsterOf(object)) return;
    std::erase_if(m_inside, [object](const engine::Ref<engine::GameObject>& in) { return !in.get() || in.get() == object; });
}
