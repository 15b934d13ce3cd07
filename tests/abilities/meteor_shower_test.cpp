#include <gtest/gtest.h>

#include "abilities/chain_shot.h"
#include "abilities/meteor_shower.h"
#include "ability_fixture.h"
#include "platform/fx/particle_system.h"
#include "platform/log/log.h"

namespace {
class MeteorShowerTest : public AbilityFixture {
protected:
    // An emitter at `position` shooting its particles straight ahead (+z) along one line.
    ParticleCollisionInstance* MakeEmitter(const glm::vec3& position, engine::GameObject* parent = nullptr) {
        engine::GameObject* object = world->CreateGameObject("Emitter");
        if (parent) object->transform().SetParent(&parent->transform(), false);
        object->transform().SetPosition(position);
        object->SetActive(false);
        auto* particles = object->AddComponent<engine::ParticleSystem>();
        particles->playOnAwake = false;
        particles->looping = false;
        particles->rateOverTime = 0.0f;
        particles->startSpeed = 20.0f;
        particles->spreadAngle = 0.0f;
        particles->collisionEnabled = true;
        particles->bursts = {engine::ParticleBurst{.time = 0.0f, .count = 30}};
        auto* emitter = object->AddComponent<ParticleCollisionInstance>();
        object->SetActive(true);
        return emitter;
    }
    MeteorShower* MakeDropper(int poolSize) {
        engine::GameObject* object = world->CreateGameObject("Dropper");
        object->transform().SetPosition({0, 10, 0});
        auto* dropper = object->AddComponent<MeteorShower>();
        for (int i = 0; i < poolSize; ++i) {
            engine::GameObject* meteor = world->CreateGameObject("Meteor");
            meteor->transform().SetParent(&object->transform(), false);
            meteor->AddComponent<Meteor>();
        }
        return dropper;
    }
};
} // namespace

// Every contact event of a hit makes every impact template once; the bombs among them carry the
// rain's damage and belong to the monster that cast it. The emitter goes after a hit only when asked.
TEST_F(MeteorShowerTest, EachHitMakesEveryImpactPerEventAndArmsTheBombs) {
    MakePlayer();
    PlayerColliderScript* boss = MakeBoss("Kong", {0, 0, 30});
    TestBuilding* building = MakeSolidBuilding("Target", {10, 1, 5}, 100.0f, {2, 2, 2});
    ParticleCollisionInstance* emitter = MakeEmitter({10, 1, 0}, boss->gameObject());
    emitter->EffectsOnCollision = {engine::TemplateRef{"MeteorImpact"}, engine::TemplateRef{"LaserExplosion"}};
    emitter->DestroyTimeDelay = 1.0f;
    Frame();
    emitter->StartMeteorRain(3, 7.5f);
    for (int i = 0; i < 30 && CountActive("MeteorImpact") == 0; ++i) Frame();
    EXPECT_EQ(CountActive("MeteorImpact"), 3);
    EXPECT_EQ(CountActive("LaserExplosion"), 3);
    for (Bomb* bomb : engine::FindObjectsOfType<Bomb>()) {
        EXPECT_FLOAT_EQ(bomb->damage, 7.5f);
        EXPECT_TRUE(bomb->areWeFromBoss);
        EXPECT_EQ(bomb->transform().parent(), &emitter->transform()); // attached: not in world space
    }
    const engine::Ref<ParticleCollisionInstance> alive(emitter);
    RunFor(1.1);
    EXPECT_EQ(CountActive("LaserExplosion"), 0);
    EXPECT_TRUE(alive);
    RunFor(0.5);
    EXPECT_FALSE(alive); // DestroyMainEffect: gone half a second after its impacts
    EXPECT_FALSE(building->hits.empty());
}

// The monsters' own rain keeps its emitter, so every cast rains, and puts the ability slot away (and
// the look's dropper in it) once its meteors are down; a count of 0 rains nothing.
TEST_F(MeteorShowerTest, TheMonstersRainPutsItsSlotAwayWhenOverAndACountOfZeroRainsNothing) {
    PlayerColliderScript* body = MakePlayer(1); // Gorlax
    body->specialAbility->SetActive(true);
    auto* emitter = body->specialAbility->GetComponent<ParticleCollisionInstance>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_FALSE(emitter->DestroyMainEffect);
    MakeGround();
    Frame();
    emitter->StartMeteorRain(0, 5.0f);
    RunFor(4.0);
    EXPECT_EQ(CountActive("MeteorImpact"), 0);
    EXPECT_EQ(body->specialAbility->GetComponent<engine::ParticleSystem>()->particleCount(), 0);
    EXPECT_FALSE(body->specialAbility->activeSelf()); // an empty rain is over at once
    body->specialAbility->SetActive(true); // the next cast shows the slot again
    Frame();
    emitter->StartMeteorRain(4, 5.0f);
    int impacts = 0;
    float shownFor = 0.0f;
    for (int i = 0; i < 250; ++i) {
        Frame();
        impacts = std::max(impacts, CountActive("MeteorImpact"));
        if (body->specialAbility->activeSelf()) shownFor += 0.02f;
    }
    EXPECT_EQ(impacts, 4);
    // Shown while its meteors fall (their lifetime at most), then hidden; still there for the next cast.
    EXPECT_GT(shownFor, 0.5f);
    EXPECT_LE(shownFor, body->specialAbility->GetComponent<engine::ParticleSystem>()->startLifetime + 0.1f);
    ASSERT_TRUE(body->specialAbility);
    EXPECT_FALSE(body->specialAbility->activeSelf());
}

// Drops follow the game time in whole meteors (the rest is dropped); a dry pool logs once per showing.
TEST_F(MeteorShowerTest, TheDropperKeepsItsRateAndLogsADryPoolOncePerShowing) {
    MakeLevel();
    MeteorShower* dropper = MakeDropper(3);
    dropper->spawnRate = 2.0f;
    Frame();
    ASSERT_EQ(dropper->meteors().size(), 3u);
    EXPECT_EQ(CountActive("Meteor"), 0);
    world->Tick(1.3);
    EXPECT_EQ(CountActive("Meteor"), 2);
    world->Tick(0.4);
    EXPECT_EQ(CountActive("Meteor"), 2);
    world->Tick(0.11);
    EXPECT_EQ(CountActive("Meteor"), 3);

    engine::LogCapture log;
    auto dryLines = [&] {
        int n = 0;
        for (const auto& line : log.lines()) n += line.text == "No more meteors to spawn";
        return n;
    };
    world->Tick(2.0); // four drops due, none to drop
    Frame(30);
    EXPECT_EQ(dryLines(), 1);
    dropper->gameObject()->SetActive(false);
    dropper->gameObject()->SetActive(true);
    world->Tick(1.0);
    EXPECT_EQ(dryLines(), 2);
}

// A meteor knocks a building with a hit of 1, passes a monster harmlessly, and ends at the ground
// line even when it touched nothing; every end makes its impact effect.
TEST_F(MeteorShowerTest, AMeteorHitsBuildingsNeverMonstersAndEndsAtTheGroundLine) {
    PlayerColliderScript* body = MakePlayer(0);
    const float health = body->hpAmount;
    TestBuilding* building = MakeSolidBuilding("House", {10, 1, 0}, 5.0f, {2, 2, 2});
    struct Case { const char* name; glm::vec3 start; };
    for (const Case c : {Case{"building", {10, 4, 0}}, Case{"monster", {0, 4, 0}}, Case{"nothing", {-10, 4, 0}}}) {
        SCOPED_TRACE(c.name);
        engine::GameObject* object = world->CreateGameObject("Meteor");
        object->transform().SetPosition(c.start);
        object->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        auto* meteor = object->AddComponent<Meteor>();
        meteor->speed = 6.0f;
        meteor->hitFX = engine::TemplateRef{"LaserExplosion"};
        int effects = 0;
        for (int i = 0; i < 100 && object->activeSelf(); ++i) {
            Frame();
            effects = CountActive("LaserExplosion");
        }
        EXPECT_FALSE(object->activeSelf());
        EXPECT_EQ(effects, 1);
        RunFor(2.1);
    }
    EXPECT_EQ(building->hits, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(body->hpAmount, health);
}
