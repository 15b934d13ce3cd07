// Buildings crumbling in stages, props breaking once, loose pieces clearing away, arena walls.
#include "city/city_fixture.h"

#include "platform/scene/game_object.h"

namespace {

// Drives city objects through a fixture-built game and checks what a hit leaves behind: which
// meshes show, what is counted, dropped and played, and when objects vanish. A test builds its
// objects, runs Frame so that they start, hits them through HandleUpdate or by moving a monster
// into them, then runs more frames for physics and timed removal. Frame advances one 0.02 s
// physics step, so frame counts stand for times. The stat counters, the recorded bonus drops and
// the sound plays are shared by all objects in a test, which is why repeated hits are checked
// against them.
class DestructiblesTest : public CityFixture {};

TEST_F(DestructiblesTest, StagedCrumbleCountsAndDropsOnceForAllLaterHits) {
    MakeCityGame();
    CityTestBuilding b = MakeBuilding({0.5f, 0.0f});
    Frame();
    EXPECT_FALSE(b.broken[0]->activeSelf());
    EXPECT_FALSE(b.fx[1]->activeSelf());

    // The numbers given to MakeBuilding are the stage thresholds. This hit of 0.6 reaches the 0.5
    // stage but not the 0.0 one; the second brings the damage to 1.2 and finishes the building.
    // Only the last stage counts and drops, while the crash sound plays for each stage.
    b.controller->HandleUpdate(0.6f, glm::vec3(1, 0, 0));
    EXPECT_TRUE(b.controller->IsAlive());
    EXPECT_TRUE(b.broken[0]->activeSelf());
    EXPECT_FALSE(b.meshes[0]->activeSelf());
    EXPECT_TRUE(b.fx[0]->activeSelf());
    EXPECT_FALSE(b.broken[1]->activeSelf());
    EXPECT_EQ(Stat(LevelTaskType::Buildings), 0);
    EXPECT_TRUE(bonuses->drops.empty());
    EXPECT_EQ(BuildingCrashPlays(), 1);
    Frame();
    // The push shows up as velocity only after a physics step, so it is read after Frame. It is
    // kept for comparison after the second hit.
    const glm::vec3 firstStageVelocity = b.pieces[0][0]->velocity();
    EXPECT_GT(firstStageVelocity.y, 0.0f);

    b.controller->HandleUpdate(0.6f, glm::vec3(1, 0, 0));
    EXPECT_FALSE(b.controller->IsAlive());
    EXPECT_TRUE(b.broken[1]->activeSelf());
    EXPECT_EQ(Stat(LevelTaskType::Buildings), 1);
    ASSERT_EQ(bonuses->drops.size(), 1u);
    EXPECT_EQ(bonuses->drops[0].first, LevelTaskType::Buildings);
    // The box's centre, at the building's own height + 0.5.
    EXPECT_FLOAT_EQ(bonuses->drops[0].second.y, 0.5f);
    EXPECT_FALSE(b.controller->gameObject()->GetComponent<engine::BoxCollider>()->enabledSelf());

    // Hits that arrive after the death (the same step or later) change nothing.
    b.controller->HandleUpdate(1.0f, glm::vec3(0));
    b.controller->HandleUpdate(1.0f, glm::vec3(0));
    EXPECT_EQ(Stat(LevelTaskType::Buildings), 1);
    EXPECT_EQ(bonuses->drops.size(), 1u);
    EXPECT_EQ(BuildingCrashPlays(), 2);

    // The first stage's pieces got their push once: no second shove from the killing hit.
    Frame();
    // Gravity alone lowers the upward speed between the two readings; another shove would have
    // raised it.
    EXPECT_LT(b.pieces[0][0]->velocity().y, firstStageVelocity.y);

    // Intact meshes go 3 s after breaking, effects 8 s.
    const engine::Ref<engine::GameObject> mesh(b.meshes[0]), fx(b.fx[0]);
    // Mesh and effect belong to the first hit, two frames before this. 162 frames are 3.24 s, past
    // the mesh's 3 s but short of the effect's 8 s; 260 more make 8.44 s.
    Frame(160);
    EXPECT_FALSE(mesh);
    EXPECT_TRUE(fx);
    Frame(260);
    EXPECT_FALSE(fx);
}

TEST_F(DestructiblesTest, ZeroDirectionPushesPiecesStraightUpWith250) {
    MakeCityGame();
    // Without gravity the speed after one step comes from the push alone, so it can be compared
    // with 250 * 0.02 / 1 = 5.
    engine::Physics::SetGravity(glm::vec3(0));
    CityTestBuilding b = MakeBuilding({1.0f}, {0, 0, 0}, 1);
    b.pieces[0][0]->SetFreezeRotation(true);
    Frame();
    // With a threshold of 1.0 even a hit of 0.1 breaks the stage. The zero vector also has no
    // direction to normalise, and the pieces must still get a finite, purely vertical push.
    b.controller->HandleUpdate(0.1f, glm::vec3(0));
    Frame();
    // 250 N on 1 kg over one 0.02 s step.
    const glm::vec3 v = b.pieces[0][0]->velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    EXPECT_NEAR(v.y, 5.0f, 0.05f);
    const glm::vec3 torque = b.controller->torqueVector();
    // Each axis must be a whole number from -200 to 199, both included. Only the range is checked,
    // since no particular value is promised.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(torque[axis], -200.0f);
        EXPECT_LE(torque[axis], 199.0f);
        EXPECT_EQ(torque[axis], std::floor(torque[axis]));
    }
}

TEST_F(DestructiblesTest, NonBuildingTypePlaysBuildingSoundDropsBuildingBonusesCountsOwnType) {
    MakeCityGame();
    CityTestBuilding b = MakeBuilding({0.0f});
    b.controller->objectType = LevelTaskType::Cranes;
    Frame();
    // One hit far beyond the building's strength still gives one sound, one count and one drop.
    // The count follows objectType, but the drop stays with Buildings.
    b.controller->HandleUpdate(2.0f, glm::vec3(0, 0, 1));
    EXPECT_EQ(BuildingCrashPlays(), 1);
    EXPECT_EQ(Plays("Explosion2"), 0);
    EXPECT_EQ(Stat(LevelTaskType::Cranes), 1);
    EXPECT_EQ(Stat(LevelTaskType::Buildings), 0);
    ASSERT_EQ(bonuses->drops.size(), 1u);
    EXPECT_EQ(bonuses->drops[0].first, LevelTaskType::Buildings);
}

TEST_F(DestructiblesTest, IsLowBuildingPerMonster) {
    MakeCityGame();
    CityTestBuilding one = MakeBuilding({0.0f});
    CityTestBuilding two = MakeBuilding({0.7f, 0.3f}, {5, 0, 0});
    Frame();
    struct Case { int monster; BuildingController* building; float hp; bool low; };
    // For monster 0 hit points decide: 0.5 is low for both buildings, 0.6 is not. For monster 1
    // the stages matter: the single-stage building is low even at 1.0, the two-stage one at 0.3
    // but not at 0.5.
    const Case cases[] = {
        {1, one.controller, 1.0f, true},  {1, one.controller, 0.2f, true},
        {0, one.controller, 1.0f, false}, {0, one.controller, 0.5f, true},
        {1, two.controller, 1.0f, false}, {1, two.controller, 0.3f, true}, {1, two.controller, 0.5f, false},
        {0, two.controller, 0.5f, true},  {0, two.controller, 0.6f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("monster " + std::to_string(c.monster) + " hp " + std::to_string(c.hp));
        Data().selectedMonster = c.monster;
        // Writing the field directly breaks no stage, so the same building can serve several
        // cases, with hit points going up or down.
        c.building->hitPoints = c.hp;
        EXPECT_EQ(c.building->IsLowBuilding(), c.low);
    }
}

TEST_F(DestructiblesTest, BuildingLightsFollowNightAndGoOffOnAHit) {
    MakeCityGame(DayNightTime::Night);
    CityTestBuilding b = MakeBuilding({0.5f, 0.0f});
    engine::GameObject* lights = world->CreateGameObject("Lights", b.controller->gameObject());
    b.controller->lights = lights;
    Frame();
    // This is the second stage's mesh, which the hit below leaves standing, so its material can
    // still be read afterwards.
    auto* renderer = b.meshes[1]->GetComponent<engine::Renderer>();
    EXPECT_EQ(renderer->material()->GetFloat("_EmissionStrength"), 1.0f);
    EXPECT_EQ(renderer->material()->GetFloat("_LightMapPower"), 1.0f);
    EXPECT_TRUE(lights->activeSelf());
    // A hit of 0.1 does not reach the 0.5 stage: damage alone puts the lights out, without any
    // crumbling.
    b.controller->HandleUpdate(0.1f, glm::vec3(0));
    EXPECT_EQ(renderer->material()->GetFloat("_EmissionStrength"), 0.0f);
    EXPECT_FALSE(lights->activeSelf());
}

// Plain pointers that own nothing. Once the prop is removed they dangle, so a test that outlives
// it must hold an engine::Ref.
struct TestProp {
    UtilityController* prop = nullptr;
    engine::GameObject* intact = nullptr;
    engine::GameObject* broken = nullptr;
};

class PropTest : public CityFixture {
protected:
    TestProp MakeProp(LevelTaskType type, const glm::vec3& position, engine::GameObject* parent = nullptr) {
        // The batch spans the whole function because the prop component is added before its meshes
        // exist; buildingMesh and brokenMesh are filled in by the time it ends.
        engine::CreationBatch batch(*world);
        TestProp p;
        engine::GameObject* root = world->CreateGameObject("Prop", parent);
        root->transform().SetPosition(position);
        root->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1.0f, 1.0f, 2.0f));
        p.prop = root->AddComponent<UtilityController>();
        p.prop->objectType = type;
        p.intact = world->CreateGameObject("Intact", root);
        p.broken = world->CreateGameObject("Broken", root);
        MakePiece("PieceA", p.broken, {0, 0.5f, 0});
        MakePiece("PieceB", p.broken, {0, 0.5f, 1});
        p.prop->buildingMesh = p.intact;
        p.prop->brokenMesh = p.broken;
        return p;
    }
};

TEST_F(PropTest, MonsterContactBreaksOnceCountsDropsAndRemoves) {
    MakeCityGame();
    TestProp p = MakeProp(LevelTaskType::Boats, {0, 0.5f, 3});
    Frame();
    // MakeProp sets no tag: the prop has it by the end of its first frame.
    EXPECT_EQ(p.prop->gameObject()->tag(), "Utility");
    EXPECT_FALSE(p.broken->activeSelf());

    engine::GameObject* monster = MakeMonster({0, 0.5f, 0});
    // The prop's box is 2 long and centred at z = 3, so its near face is at z = 2. Steps of 0.1
    // let the monster touch it instead of jumping past, and 40 of them cover 4 units, enough to
    // reach it.
    for (int i = 0; i < 40 && p.prop->IsAlive(); ++i) {
        monster->transform().SetPosition(monster->transform().position() + glm::vec3(0, 0, 0.1f));
        Frame();
    }
    ASSERT_FALSE(p.prop->IsAlive());
    EXPECT_FALSE(p.intact->activeSelf());
    EXPECT_TRUE(p.broken->activeSelf());
    EXPECT_FALSE(p.prop->gameObject()->GetComponent<engine::BoxCollider>()->enabledSelf());
    EXPECT_EQ(Stat(LevelTaskType::Boats), 1);
    ASSERT_EQ(bonuses->drops.size(), 1u);
    EXPECT_EQ(bonuses->drops[0].first, LevelTaskType::Boats);

    // A second hit in the same step (a meteor and a shot together) changes nothing.
    p.prop->HandleUpdate(glm::vec3(0));
    EXPECT_EQ(Stat(LevelTaskType::Boats), 1);
    EXPECT_EQ(bonuses->drops.size(), 1u);

    engine::Ref<engine::GameObject> root(p.prop->gameObject());
    // 110 frames are 2.2 s, by which time the whole prop must be gone, not just its intact mesh.
    for (int i = 0; i < 110; ++i) Frame();
    EXPECT_FALSE(root);
}

TEST_F(PropTest, OnlyMonstersBreakPropsAndNothingBreaksBeforeTheFirstFrame) {
    MakeCityGame();
    TestProp p = MakeProp(LevelTaskType::Cars, {0, 0.5f, 0});
    p.prop->HandleUpdate(glm::vec3(0)); // not started yet
    Frame();
    EXPECT_TRUE(p.prop->IsAlive());
    engine::GameObject* crate = world->CreateGameObject("Crate");
    // The crate has neither a monster's tag nor its component, so the contact is ignored.
    p.prop->OnCollided(crate);
    EXPECT_TRUE(p.prop->IsAlive());
    EXPECT_EQ(Stat(LevelTaskType::Cars), 0);
}

TEST_F(PropTest, WreckedCarStopsItsDriverAndKeepsIt) {
    MakeCityGame();
    engine::GameObject* traffic = world->CreateGameObject("Traffic");
    traffic->AddComponent<TrafficController>();
    TestProp p = MakeProp(LevelTaskType::Cars, {0, 0.5f, 0}, traffic);
    auto* driver = p.prop->gameObject()->AddComponent<AIDriver>();
    // Keeps the wreck in the scene; it is set before the first frame and before the hit.
    p.prop->isDisappearing = false;
    Frame();
    p.prop->HandleUpdate(glm::vec3(0, 0, 1));
    EXPECT_FALSE(driver->enabled());
    const glm::vec3 at = p.prop->transform().position();
    Frame(20);
    EXPECT_EQ(p.prop->transform().position(), at);
    EXPECT_TRUE(engine::Ref<engine::GameObject>(p.prop->gameObject()));
}

TEST_F(PropTest, NoBonusSpawnerInTheSceneLogsOnceAndStillCounts) {
    // The second argument leaves the bonus spawner out of the scene.
    MakeCityGame(DayNightTime::Day, false);
    TestProp a = MakeProp(LevelTaskType::Trucks, {0, 0.5f, 0});
    TestProp b = MakeProp(LevelTaskType::Trucks, {4, 0.5f, 0});
    Frame();
    // Capturing starts after the props have started, so only messages from the two hits are
    // counted. The second prop shows that the message is not repeated.
    engine::LogCapture log;
    a.prop->HandleUpdate(glm::vec3(0));
    b.prop->HandleUpdate(glm::vec3(0));
    EXPECT_EQ(Stat(LevelTaskType::Trucks), 2);
    EXPECT_EQ(log.Count("Nothing provides the bonus spawner in this scene"), 1);
}

TEST_F(DestructiblesTest, LoosePiecesClearOnTerrainInWaterAndUnderTheCap) {
    MakeCityGame();
    // Lands on the ground: gone two seconds after the first touch.
    CityTestBuilding onGround = MakeBuilding({0.0f}, {0, 0, 0}, 1);
    // Over a hole in the ground (water): falls below the kill height.
    CityTestBuilding overWater = MakeBuilding({0.0f}, {20, 0, 0}, 1);
    engine::GameObject* ground = engine::FindWithTag("Terrain");
    Frame();
    ground->SetTag("Untagged"); // the second piece never touches "Terrain"
    // With the collider off nothing holds the pieces up. The other building is not hit yet, so its
    // broken pieces are still inactive and do not fall too.
    ground->GetComponent<engine::TerrainCollider>()->SetEnabled(false);
    engine::Ref<engine::GameObject> wet(overWater.pieces[0][0]->gameObject());
    overWater.controller->HandleUpdate(1.0f, glm::vec3(0));
    Frame(300); // well before its lifetime runs out: the kill height took it
    EXPECT_FALSE(wet);

    ground->SetTag("Terrain");
    ground->GetComponent<engine::TerrainCollider>()->SetEnabled(true);
    engine::Ref<engine::GameObject> dry(onGround.pieces[0][0]->gameObject());
    onGround.controller->HandleUpdate(1.0f, glm::vec3(0));
    int frames = 0;
    // Waits for the first touch, which marks the piece as being destroyed. The reference is tested
    // first so that a vanished piece is not dereferenced, and 300 frames bound the wait.
    while (dry && !dry->GetComponent<BrickColliderScript>()->isDestroying() && frames < 300) { Frame(); ++frames; }
    ASSERT_TRUE(dry);
    // 95 frames are 1.9 s after the touch and 105 are 2.1 s, which brackets the two seconds from
    // both sides.
    Frame(95);
    EXPECT_TRUE(dry);
    Frame(10);
    EXPECT_FALSE(dry);

    // The cap on loose bodies holds however many buildings break.
    physics->SetMaxLooseBodies(5);
    std::vector<CityTestBuilding> many;
    for (int i = 0; i < 6; ++i) many.push_back(MakeBuilding({0.0f}, {static_cast<float>(i) * 6.0f, 0, 20}, 2));
    Frame();
    for (CityTestBuilding& b : many) {
        b.controller->HandleUpdate(1.0f, glm::vec3(0));
        // Checked before the next frame: the cap must hold as soon as the hit returns, not only
        // after a physics step.
        EXPECT_LE(physics->looseBodyCount(), 5);
        Frame();
    }
}

TEST_F(DestructiblesTest, ArenaWallsCloseForMonsterBodiesOnly) {
    MakeCityGame();
    engine::GameObject* arena = world->CreateGameObject("Arena");
    auto* box = arena->AddComponent<engine::BoxCollider>();
    box->SetSize(glm::vec3(4.0f));
    box->SetIsTrigger(true);
    auto* trigger = arena->AddComponent<ArenaWallsTrigger>();
    engine::GameObject* wall = world->CreateGameObject("Wall");
    wall->SetActive(false);
    engine::GameObject* gate = world->CreateGameObject("Gate");
    // The empty entry checks that a list with a gap in it still switches the rest.
    trigger->toEnable = {wall, nullptr};
    trigger->toDisable = {gate};
    engine::GameObject* stranger = MakeMonster({0, 0, 0}, false); // tagged, but no monster body
    Frame(3);
    EXPECT_FALSE(wall->activeSelf());
    EXPECT_TRUE(gate->activeSelf());
    // Starts outside the box, which reaches 2 units from the centre, and gets a frame there, so
    // the move to 0.5 is a real entry.
    engine::GameObject* monster = MakeMonster({10, 0, 0});
    Frame();
    monster->transform().SetPosition(glm::vec3(0.5f, 0, 0));
    Frame(2);
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_FALSE(gate->activeSelf());
    (void)stranger;
}

// With a boss in the level the arena waits for both monsters: the boss walking in first (or the
// player walking in and out again) must not shut one in and the other out.
// The boss walking in alone closes nothing; the player walking in closes the arena and the boss,
// outside, is brought in with it.
TEST_F(DestructiblesTest, ArenaClosesOnThePlayersEntryAndBringsTheBossIn) {
    MakeCityGame();
    engine::GameObject* arena = world->CreateGameObject("Arena");
    auto* box = arena->AddComponent<engine::BoxCollider>();
    box->SetSize(glm::vec3(4.0f));
    box->SetIsTrigger(true);
    auto* trigger = arena->AddComponent<ArenaWallsTrigger>();
    trigger->bringInDistance = 1.0f;
    engine::GameObject* wall = world->CreateGameObject("Wall");
    wall->SetActive(false);
    trigger->toEnable = {wall};
    engine::GameObject* player = MakeMonster({10, 0, 0});
    engine::GameObject* boss = MakeMonster({-10, 0, 0});
    boss->GetComponent<FakeCityMonster>()->human = false;
    Frame();
    boss->transform().SetPosition(glm::vec3(0.5f, 0, 0));
    Frame(2);
    EXPECT_FALSE(wall->activeSelf()) << "closed with the boss alone inside";
    // Back outside, so that the final check can only pass if the closing arena moves the boss.
    boss->transform().SetPosition(glm::vec3(-10, 0, 0));
    Frame(2);
    player->transform().SetPosition(glm::vec3(0.5f, 0, 0));
    Frame(2);
    EXPECT_TRUE(wall->activeSelf()) << "the player walked in: the arena closes";
    // Looser than bringInDistance: within 2 units of the centre is enough to be inside the walls.
    EXPECT_LT(glm::length(boss->transform().position()), 2.0f) << "the boss is brought in";
}

} // namespace
