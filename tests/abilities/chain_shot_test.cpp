/*
 * Drives shot launchers, bombs and the monster's ability glow through simulated frames and checks
 * what appears, what is hurt and what disappears. Each test builds its scene in the fixture's
 * world, sets the components' public fields, then advances time with Frame() or RunFor() before
 * reading results. Setup order matters throughout: launchers, materials and bombs must be
 * configured before the frame that first uses them. The timing checks count on a frame being 0.02
 * seconds.
 */
#include <gtest/gtest.h>

#include "abilities/ability_glow.h"
#include "abilities/chain_shot.h"
#include "ability_fixture.h"
#include "monster/player_rage_emission.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_file.h"

namespace {
class ChainShotTest : public AbilityFixture {
protected:
    // Makes an inactive child that serves as a template: a shot is expected to show copies named
    // with "(Clone)", which the tests look up by that name.
    engine::GameObject* MakeHidden(const std::string& name, const glm::vec3& position, engine::GameObject* parent) {
        engine::GameObject* object = world->CreateGameObject(name);
        object->transform().SetParent(&parent->transform(), false);
        object->transform().SetPosition(position);
        object->SetActive(false);
        return object;
    }
    // The bomb is active from the start, so its damage and side, and any field a test changes,
    // must be set before the next frame runs.
    Bomb* MakeBomb(const glm::vec3& position, float damage, bool fromBoss) {
        engine::GameObject* object = world->CreateGameObject("Bomb");
        object->transform().SetPosition(position);
        object->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        auto* bomb = object->AddComponent<Bomb>();
        bomb->damage = damage;
        bomb->areWeFromBoss = fromBoss;
        return bomb;
    }
};
} // namespace

// Shots fire in order, one per frame however close their delays; the first two beam from their own
// tip, later ones one beam per tip; a beam spans its tip and the first blast spot; silence stays silent.
TEST_F(ChainShotTest, ShotsFireOnePerFrameWithBeamsFromTheirTips) {
    MakeLevel();
    engine::GameObject* launcher = world->CreateGameObject("Launcher");
    // Kept hidden while tips and shots are filled in, so the chain's clock starts only at
    // SetActive(true) below.
    launcher->SetActive(false);
    auto* chain = launcher->AddComponent<ChainShot>();
    chain->timeAlive = 0.5f;
    const glm::vec3 tips[] = {{-1, 2, 0}, {1, 2, 0}};
    for (const glm::vec3& tip : tips) {
        engine::GameObject* object = world->CreateGameObject("Tip");
        object->transform().SetParent(&launcher->transform(), false);
        object->transform().SetPosition(tip);
        chain->launcherTips.emplace_back(object);
    }
    // Delays count from the launcher's showing, not from the previous shot: added up they would
    // reach 0.75, past timeAlive, and the fourth shot could not fire. Shot 1 is due before shot 0,
    // and shots 2 and 3 are due together, so both pairs test the limit of one per frame.
    const float delays[] = {0.1f, 0.05f, 0.3f, 0.3f};
    const char* sounds[] = {"LaserShot", "", "LaserShot", ""};
    for (int s = 0; s < 4; ++s) {
        DelayedObject shot;
        shot.delay = delays[s];
        shot.soundId = sounds[s];
        // Shots 0 and 1 get a single beam each, which starts at the tip of the same index; shots 2
        // and 3 get one beam for each of the two tips.
        const int beams = s < 2 ? 1 : 2;
        for (int b = 0; b < beams; ++b)
            shot.ToActivate.emplace_back(MakeHidden("Beam" + std::to_string(s), {0, 0, 0}, launcher));
        shot.ToClone.emplace_back(MakeHidden("Blast" + std::to_string(s), {0, 0.5f, 6.0f + s}, launcher));
        chain->shots.push_back(shot);
    }
    Frame();
    Audio().Clear();
    launcher->SetActive(true);
    std::vector<int> firedPerFrame;
    // 30 frames make 0.6 seconds, enough to pass timeAlive and see the launcher hide itself.
    for (int i = 0; i < 30; ++i) {
        const int before = chain->idx();
        Frame();
        firedPerFrame.push_back(chain->idx() - before);
        // Skipped if two shots fire in one frame; the maxPerFrame check after the loop catches
        // that case.
        if (chain->idx() == 2 && before == 1) {
            // Shot 1 fired on the frame after shot 0, from tip 1 to its own first blast.
            engine::GameObject* beam = engine::FindGameObject("Beam1(Clone)");
            ASSERT_NE(beam, nullptr);
            const glm::vec3 end(0, 0.5f, 7.0f);
            // From tip (1, 2, 0) to blast (0, 0.5, 7) the midpoint is (0.5, 1.25, 3.5). The length
            // is about 7.23 and the y scale half of it, about 3.61, as the beam reaches equally
            // far both ways along its up axis.
            EXPECT_LT(glm::distance(beam->transform().position(), (tips[1] + end) * 0.5f), 1e-4f);
            EXPECT_NEAR(beam->transform().localScale().y, glm::distance(tips[1], end) * 0.5f, 1e-4f);
            EXPECT_LT(glm::length(beam->transform().up() - glm::normalize(end - tips[1])), 1e-3f);
        }
        if (chain->idx() == 3 && before == 2) {
            std::vector<glm::vec3> starts; // beam midpoints minus half their span give the tips
            // A midpoint doubled, less the blast end, is the tip: (-0.5, 1.25, 4) gives (-1, 2.5,
            // 8), less (0, 0.5, 8) is (-1, 2, 0). The checks below also need the clones to stand
            // among the roots in tip order.
            for (engine::GameObject* root : world->activeScene().rootObjects())
                if (root->name() == "Beam2(Clone)" && root->activeInHierarchy())
                    starts.push_back(root->transform().position() * 2.0f - glm::vec3(0, 0.5f, 8.0f));
            ASSERT_EQ(starts.size(), 2u);
            EXPECT_LT(glm::distance(starts[0], tips[0]), 1e-3f);
            EXPECT_LT(glm::distance(starts[1], tips[1]), 1e-3f);
        }
    }
    int maxPerFrame = 0;
    for (int n : firedPerFrame) maxPerFrame = std::max(maxPerFrame, n);
    EXPECT_EQ(chain->idx(), 4);
    EXPECT_EQ(maxPerFrame, 1);
    EXPECT_EQ(Audio().CountPlays("LaserShot"), 2);
    EXPECT_FALSE(launcher->activeSelf()); // hidden after timeAlive
}

// A bomb grows along its authored shape for `time` seconds and goes 0.1 seconds after full size.
TEST_F(ChainShotTest, ABombGrowsForItsTimeAndGoesJustAfter) {
    MakeLevel();
    Bomb* bomb = MakeBomb({0, -50, 0}, 1.0f, false);
    bomb->transform().SetLocalScale({1, 2, 1});
    bomb->time = 0.5f;
    bomb->maxRadius = 2.0f;
    // The bomb destroys itself, so its end is read through this reference; the raw pointer must
    // not be used after that.
    const engine::Ref<Bomb> alive(bomb);
    Frame();
    RunFor(0.24);
    // Height grows by 4 in 0.5 seconds, or 8 a second, so the tolerance of 0.1 allows only about
    // 0.0125 seconds of drift.
    EXPECT_NEAR(bomb->transform().localScale().y, 2.0f, 0.1f); // half way: half of 2 x 2
    RunFor(0.28);
    EXPECT_NEAR(bomb->transform().localScale().x, 2.0f, 1e-4f);
    EXPECT_TRUE(alive);
    // About 0.64 seconds in all, past the 0.6 at which the bomb goes; the check before it stood at
    // about 0.52, between full size and removal.
    RunFor(0.12);
    EXPECT_FALSE(alive);
}

// A blast breaks buildings and props and hurts only the other side's monster, with its source.
TEST_F(ChainShotTest, ABlastHurtsTheOpposingMonsterOnlyAndBreaksTheCity) {
    struct Case { bool onBoss; bool fromBoss; bool hurt; };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "on boss " << c.onBoss << " from boss " << c.fromBoss);
        // Each case gets a new world, so no damage carries over and pointers from the previous
        // pass are dead. The calls stay paired with the test's own SetUp and TearDown.
        TearDown();
        SetUp();
        PlayerColliderScript* player = MakePlayer(3);
        player->hpAmount = player->hpMax = 10.0f;
        PlayerColliderScript* boss = MakeBoss("Kong", {20, 0, 0});
        Frame();
        PlayerColliderScript* victim = c.onBoss ? boss : player;
        const float health = victim->hpAmount;
        engine::LogCapture log;
        MakeBomb(victim->transform().position() + glm::vec3(0, 1, 0), 0.5f, c.fromBoss);
        RunFor(0.3);
        // Exactly one hit of 0.5 is expected, although the blast lasts many frames.
        EXPECT_FLOAT_EQ(victim->hpAmount, c.hurt ? health - 0.5f : health);
        bool bossBombLine = false;
        for (const auto& line : log.lines()) bossBombLine = bossBombLine || line.text == "Player hit by BossBomb for 0.5";
        EXPECT_EQ(bossBombLine, !c.onBoss && c.hurt);
    }
    // Built in the last case's world, 20 units from the player and 40 from the boss, with the bomb
    // set midway between building and prop.
    TestBuilding* building = MakeSolidBuilding("House", {-20, 1, 0}, 5.0f);
    UtilityController* prop = MakeProp("Car", {-20, 0, 3}, LevelTaskType::Cars);
    Frame();
    Bomb* bomb = MakeBomb({-20, 0.5f, 1.5f}, 0.75f, false);
    bomb->time = 0.2f;
    RunFor(0.3);
    EXPECT_EQ(building->hits, std::vector<float>{0.75f});
    EXPECT_FALSE(prop->IsAlive());
}

// The fire-breath glow wins over rage; a rage that outlasts the breath then starts its own glow with
// the whole pre-ignition ramp.
TEST_F(ChainShotTest, TheFireBreathGlowWinsOverRageAndRageThenRampsUp) {
    PlayerColliderScript* body = MakePlayer(0);
    // The glow lights the monster's skin: the model's own when the template has one.
    auto* renderer = body->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!renderer) {
        engine::GameObject* skin = world->CreateGameObject("Skin");
        skin->transform().SetParent(&body->transform(), false);
        renderer = skin->AddComponent<engine::SkinnedMeshRenderer>();
    }
    auto material = std::make_shared<engine::Material>();
    const engine::Color rage(0.2f, 0.9f, 0.1f, 1.0f);
    material->SetColor("_EmissionColor", rage);
    // Must come before the glow component is added, since the glow takes its rage colour from this
    // material's emission and then turns its own material black.
    renderer->SetSharedMaterial(material);
    auto* glow = body->gameObject()->AddComponent<AbilityEmission>();
    auto* effects = body->gameObject()->AddComponent<RageFXEnabler>();
    engine::GameObject* sparks = world->CreateGameObject("Sparks");
    effects->fx.emplace_back(sparks);
    Frame();
    ASSERT_NE(glow->material(), nullptr);
    EXPECT_EQ(glow->rageColor(), rage);
    EXPECT_EQ(glow->material()->GetColor("_EmissionColor"), engine::Colors::black);
    EXPECT_FALSE(sparks->activeSelf());

    body->SetFirebreathTime(4.5f);
    body->SetRageTime(8.0f);
    // Leaves 2.0 seconds of breath and 5.5 of rage, so both are active when the glow is checked.
    RunFor(2.5);
    EXPECT_EQ(glow->material()->GetColor("_EmissionColor"), glow->firebreathColor * LinearToGammaSpace(2.0f));
    EXPECT_TRUE(sparks->activeSelf());
    body->SetFirebreathTime(0.0f);
    Frame();
    const float preIgnition = body->settingsRecord().movementSettings.ragePreIgnitionTime;
    // Keeps the run below longer than half a second, so the sample falls well inside the ramp, 0.5
    // seconds before its end.
    ASSERT_GT(preIgnition, 1.0f);
    // The rage is already 2.5 seconds old here, so darkness shows that the ramp counts from the
    // breath's end.
    EXPECT_EQ(glow->material()->GetColor("_EmissionColor"), rage * 0.0f); // dark until the ramp
    RunFor(preIgnition - 0.5f);
    const float r = body->RageTime();
    const engine::Color ramp = glow->material()->GetColor("_EmissionColor");
    EXPECT_NEAR(ramp.g, rage.g * LinearToGammaSpace(r * 0.5f), 0.05f);
    int switches = 0;
    bool shown = sparks->activeSelf();
    // 500 frames are 10 seconds, longer than the rage has left, so the count would also show
    // sparks that flicker or come back.
    for (int i = 0; i < 500; ++i) {
        Frame();
        switches += sparks->activeSelf() != shown;
        shown = sparks->activeSelf();
    }
    EXPECT_EQ(switches, 1); // once off when the rage ends
    EXPECT_EQ(glow->material()->GetColor("_EmissionColor"), engine::Colors::black);
}
