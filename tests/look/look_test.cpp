// The look: the procedural pose of the monster models, the models as shipped on the monster
// templates, and the level's atmosphere by day and by night.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>
#include <functional>
#include <string>

#include "core/level_controller.h"
#include "look/level_atmosphere.h"
#include "look/monster_look.h"
#include "look/task_row_pictures.h"
#include "look/water_splash.h"
#include "monster/monster_fixture.h"
#include "platform/anim/animator.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/fx/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

namespace {

// Sets only what the pose tests usually vary; the remaining inputs keep their defaults, and a test
// that needs gait, turn, flinch or death sets it on the result.
MonsterLookInput State(const std::string& state, float t, bool tail = true) {
    MonsterLookInput in;
    in.state = state;
    in.stateTime = t;
    in.hasTail = tail;
    return in;
}

// Length of the three angles taken together, for joints where the size of the swing counts and not
// its axis or sign.
float Magnitude(const glm::vec3& degrees) { return glm::length(degrees); }

// Depth-first search by exact name through all descendants; the starting object's own name is not
// looked at.
bool HasBelow(const engine::GameObject& object, const std::string& name) {
    for (const engine::GameObject* child : object.transform().children())
        if (child->name() == name || HasBelow(*child, name)) return true;
    return false;
}

TEST(MonsterPoseTest, TheWalkSwingsTheLegsInOppositionWithTheGaitAndLeansIntoTurns) {
    MonsterLookInput in = State("Walk", 0.0f);
    // A quarter of the cycle, where the leg swing is at its widest: the legs then stand at the
    // full 30 degrees passed in, left at -30 and right at +30.
    in.walkPhase = 3.14159265f / 2.0f;
    in.gait = 1.0f;
    const MonsterPose full = ComputeMonsterPose(in, 30.0f, 0.05f);
    EXPECT_NEAR(full.legL.x, -30.0f, 1e-3f);
    EXPECT_NEAR(full.legR.x, 30.0f, 1e-3f);
    // A negative product means opposite signs, whatever the amplitude of the arms.
    EXPECT_LT(full.armL.x * full.legL.x, 0.0f) << "arms swing against the legs";
    // The gait scales the swing in proportion: half a gait gives 0.5 * 30 = 15 degrees.
    in.gait = 0.5f;
    EXPECT_NEAR(ComputeMonsterPose(in, 30.0f, 0.05f).legL.x, -15.0f, 1e-3f);
    // The phase stays at its widest point, so still legs and a root without bob show that the gait
    // alone silences the walk, while the turn still leans the torso and turns the head.
    in.gait = 0.0f;
    in.turn = 1.0f;
    const MonsterPose standing = ComputeMonsterPose(in, 30.0f, 0.05f);
    EXPECT_EQ(standing.legL.x, 0.0f);
    EXPECT_EQ(standing.rootOffset.y, 0.0f);
    EXPECT_LT(standing.torso.z, -5.0f);
    EXPECT_GT(standing.head.y, 5.0f);
}

// Each attack moves its own joint, most around the clip's hit (0.6) and not at all at its end.
TEST(MonsterPoseTest, EachAttackSwingsItsOwnJointAtTheHitAndSettles) {
    // `joint` reduces a pose to one number that is large and positive when the attack's own joint
    // is swung; `peakAt` is the clip time, from 0 to 1, at which it is read.
    struct Case {
        const char* state;
        bool tail;
        std::function<float(const MonsterPose&)> joint;
        float peakAt;
    };
    // Joints that swing to negative x are negated so that one threshold fits all rows. Attack5 is
    // listed twice because the tail flag chooses between two moves: a tail whip, or a strike with
    // the left arm.
    const Case cases[] = {
        {"Attack1", true, [](const MonsterPose& p) { return Magnitude(p.armR); }, 0.3f},
        {"Attack2", true, [](const MonsterPose& p) { return Magnitude(p.armL); }, 0.3f},
        {"Attack3", true, [](const MonsterPose& p) { return p.torso.x; }, 0.58f},
        {"Attack4", true, [](const MonsterPose& p) { return -p.legR.x; }, 0.42f},
        {"Attack5", true, [](const MonsterPose& p) { return Magnitude(p.tail); }, 0.55f},
        {"Attack5", false, [](const MonsterPose& p) { return -p.armL.x; }, 0.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.tail ? " with a tail" : " without"));
        // Both poses come straight from the pure function with no animator running, so a clip time
        // can be picked freely: above 20 degrees at the peak, within 3 of rest at time 1.
        const float peak = c.joint(ComputeMonsterPose(State(c.state, c.peakAt, c.tail), 28.0f, 0.05f));
        const float atEnd = c.joint(ComputeMonsterPose(State(c.state, 1.0f, c.tail), 28.0f, 0.05f));
        EXPECT_GT(peak, 20.0f);
        EXPECT_LT(std::abs(atEnd), 3.0f);
    }
    // The whip spins the whole model once round.
    EXPECT_NEAR(ComputeMonsterPose(State("Attack5", 0.9f), 28.0f, 0.05f).root.y, 360.0f, 1e-3f);
    // Without a tail there is no spin, so the root stays at exactly 0. With one it has reached 360
    // by time 0.9, which looks the same as 0, so the model does not jump when the next clip
    // starts.
    EXPECT_EQ(ComputeMonsterPose(State("Attack5", 0.9f, false), 28.0f, 0.05f).root.y, 0.0f);
}

TEST(MonsterPoseTest, RoarBreathCastsFlinchAndFall) {
    const MonsterPose roar = ComputeMonsterPose(State("RageStart", 0.3f), 28.0f, 0.05f);
    EXPECT_LT(roar.head.x, -25.0f);
    EXPECT_GT(roar.jaw.x, 30.0f);
    EXPECT_GT(roar.glowFlare, 0.9f);
    // Breathing is a flag beside the state, so the jaw opens and the glow flares fully even while
    // the animator idles.
    MonsterLookInput breath = State("Idle", 0.0f);
    breath.breathing = true;
    const MonsterPose fire = ComputeMonsterPose(breath, 28.0f, 0.05f);
    EXPECT_GT(fire.jaw.x, 25.0f);
    EXPECT_EQ(fire.glowFlare, 1.0f);
    // The casts: meteors raise both arms, the laser bot points one, the triple shot thrusts the chest.
    MonsterLookInput cast = State("SpecialAbility", 0.2f);
    // The ability index picks the cast pose within the single SpecialAbility state. The same input
    // is reused at time 0.2, so the index is all that differs between these poses.
    cast.abilityIndex = 2;
    const MonsterPose meteors = ComputeMonsterPose(cast, 28.0f, 0.05f);
    EXPECT_LT(meteors.armL.x, -150.0f);
    EXPECT_LT(meteors.armR.x, -150.0f);
    cast.abilityIndex = 3;
    const MonsterPose laser = ComputeMonsterPose(cast, 28.0f, 0.05f);
    EXPECT_LT(laser.armR.x, -80.0f);
    EXPECT_GT(laser.armL.x, 0.0f);
    cast.abilityIndex = 4;
    EXPECT_LT(ComputeMonsterPose(cast, 28.0f, 0.05f).torso.x, -15.0f);
    cast.abilityIndex = 1;
    EXPECT_GT(ComputeMonsterPose(cast, 28.0f, 0.05f).jaw.x, 25.0f) << "the fire-breath cast is the breath pose";

    // The flinch is laid over whatever state is playing; at full strength it throws the torso back
    // by more than 15 degrees even in Idle.
    MonsterLookInput hit = State("Idle", 0.0f);
    hit.flinch = 1.0f;
    EXPECT_LT(ComputeMonsterPose(hit, 28.0f, 0.05f).torso.x, -15.0f);
    // The walk input stays at full gait with a phase in mid-cycle, so the leg angle of 0 below has
    // to come from the death value overriding the walk.
    MonsterLookInput dead = State("Walk", 0.0f);
    dead.gait = 1.0f;
    dead.walkPhase = 1.0f;
    dead.death = 1.0f;
    const MonsterPose fallen = ComputeMonsterPose(dead, 28.0f, 0.05f);
    EXPECT_NEAR(fallen.root.z, 85.0f, 1e-3f);
    EXPECT_EQ(fallen.legL.x, 0.0f) << "no walking once fallen";
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MonsterLookTest : public MonsterFixture {};

// Every shipped monster carries a model with the joints the animation turns and a skinned skin
// for the rage glow; an attack played on its animator turns the model's joint.
TEST_F(MonsterLookTest, TheShippedModelsHaveTheirJointsAndFollowTheAnimator) {
    for (const char* name : {"Raptor", "Gorlax", "Monster03", "Robogorlax", "Kong", "RedDragon"}) {
        SCOPED_TRACE(name);
        PlayerColliderScript* body = MakeBoss(name, {0, 0, 0});
        Frame();
        // The look sits on the model object, so its game object is the root below which joints and
        // renderers are searched.
        auto* look = body->gameObject()->GetComponentInChildren<MonsterLook>();
        ASSERT_NE(look, nullptr);
        engine::GameObject* model = look->gameObject();
        for (const char* joint : {"Hips", "Torso", "Head", "Jaw", "ArmL", "ArmR", "LegL", "LegR"})
            EXPECT_TRUE(HasBelow(*model, joint)) << joint;
        auto* skin = body->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        ASSERT_NE(skin, nullptr);
        // The skin must hang under the same model, otherwise the glow would be driven on a mesh
        // that does not belong to the joints checked above.
        EXPECT_EQ(skin->gameObject()->transform().IsChildOf(&model->transform()), true);
        EXPECT_GT(model->GetComponentsInChildren<engine::Renderer>().size(), 12u) << "a model of a dozen parts or more";

        // Starts the clip at 0.4, just short of the 0.42 at which the pose test finds the stomping
        // leg high. The short run lets the look read the animator's state and apply the pose.
        AnimatorOf(body)->Play("Attack4", 0, 0.4f);
        RunFor(0.05);
        EXPECT_EQ(look->input().state, "Attack4");
        EXPECT_LT(look->pose().legR.x, -20.0f) << "the stomping leg is raised";
        // Each monster is switched off and destroyed, and a frame is run, before the next is
        // built, so that bosses do not pile up at the same spot.
        body->gameObject()->SetActive(false);
        engine::Destroy(body->gameObject());
        Frame();
    }
}

// The rage glow of the skin spreads to the rest of the hide and the glowing parts.
TEST_F(MonsterLookTest, TheSkinsGlowSpreadsOverTheHide) {
    PlayerColliderScript* body = MakePlayer(4); // Kong: its skin glow is driven by the rage
    auto* look = body->gameObject()->GetComponentInChildren<MonsterLook>();
    ASSERT_NE(look, nullptr);
    RunFor(0.2);
    auto emissionOf = [](engine::Renderer* r) {
        return r->propertyBlock().HasColor("_EmissionColor") ? r->propertyBlock().GetColor("_EmissionColor") : engine::Color(0.0f);
    };
    engine::Renderer* hide = nullptr;
    engine::Renderer* glow = nullptr;
    for (engine::Renderer* r : look->gameObject()->GetComponentsInChildren<engine::Renderer>()) {
        if (!hide && r->sharedMaterial() && r->sharedMaterial()->name() == look->hideMaterial) hide = r;
        if (!glow && r->gameObject()->name().rfind("Glow", 0) == 0) glow = r;
    }
    ASSERT_TRUE(hide && glow);
    EXPECT_LT(emissionOf(hide).r, 0.01f) << "no rage: the hide is dark";
    const float calm = emissionOf(glow).r;
    body->SetRageTime(6.0f);
    RunFor(2.5); // past the pre-ignition ramp
    // The hide takes a tint of the glow over its own colour, never a coat of flat paint: the rage's
    // glow runs past full colour, the hide's share of it stays under a third.
    const engine::Color tint = emissionOf(hide);
    EXPECT_GT(tint.r, 0.1f);
    EXPECT_LE(std::max({tint.r, tint.g, tint.b}), 0.31f);
    EXPECT_GT(emissionOf(glow).r, calm + 0.3f);
}

class AtmosphereTest : public MonsterFixture {};

TEST_F(AtmosphereTest, TheDayLookIsTheScenesAndTheNightPaletteTheLooks) {
    engine::GameObject* levelObject = world->CreateGameObject("LevelController");
    auto* level = levelObject->AddComponent<LevelController>();
    engine::GameObject* sun = world->CreateGameObject("Sun");
    sun->AddComponent<engine::Light>();
    auto* sky = sun->AddComponent<LevelAtmosphere>();
    Frame();
    // A reference, not a copy: the night and day checks below read through it and see the settings
    // as they stand after each frame.
    const engine::RenderSettings& scene = engine::RenderSettings::Current();
    EXPECT_TRUE(scene.fog);
    EXPECT_EQ(scene.fogColor, sky->dayFog);
    EXPECT_EQ(scene.ambientLight, sky->dayAmbient);
    // Stops the test here if there is no skybox, as the later lines dereference it.
    ASSERT_TRUE(scene.skybox);
    EXPECT_EQ(scene.skybox->GetColor("_SkyTint"), sky->daySky);
    // A forward y below -0.5 means that the light points more than 30 degrees below the horizon.
    EXPECT_EQ(sun->transform().forward().y < -0.5f, true) << "the sun shines down";

    // The change goes through the level controller, not the atmosphere, so this also covers the
    // link between the two. Going back to day shows that the day palette is restored after night
    // has overwritten it.
    level->OnUpdateLighting(DayNightTime::Night);
    Frame();
    EXPECT_EQ(scene.fogColor, sky->nightFog);
    EXPECT_EQ(scene.ambientLight, sky->nightAmbient);
    EXPECT_EQ(scene.skybox->GetColor("_SkyTint"), sky->nightSky);
    level->OnUpdateLighting(DayNightTime::Day);
    Frame();
    EXPECT_EQ(scene.fogColor, sky->dayFog);
    EXPECT_EQ(scene.skybox->GetColor("_SkyTint"), sky->daySky);
}

// Walking feet splash in water and nowhere else; standing feet do not splash.
TEST_F(MonsterLookTest, FeetSplashInWaterOnlyWhileWalking) {
    engine::GameObject* water = world->CreateGameObject("Water");
    // Slightly above the ground at height 0, where the monsters are placed.
    water->transform().SetPosition({0.0f, 0.02f, 0.0f});
    water->transform().SetLocalScale({2.0f, 1.0f, 2.0f}); // the plane is 10 units a side: 20 here
    water->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MakePrimitive(engine::PrimitiveType::Plane));
    water->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({std::make_shared<engine::Material>("CityWater")});
    struct Case { glm::vec3 at; float forward; bool splashes; };
    // Scaled to 20 units, the water reaches 10 units from the origin, so a monster at x = 40 walks
    // on dry ground. The three cases change one thing at a time: walking in water, walking outside
    // it, standing in it.
    for (const Case c : {Case{{0, 0, 0}, 1.0f, true}, Case{{40, 0, 0}, 1.0f, false}, Case{{0, 0, 0}, 0.0f, false}}) {
        SCOPED_TRACE(::testing::PrintToString(c.at.x) + (c.forward > 0 ? " walking" : " standing"));
        PlayerColliderScript* body = MakeBoss("Raptor", c.at);
        Frame();
        auto* splash = body->gameObject()->GetComponentInChildren<WaterSplash>();
        ASSERT_NE(splash, nullptr);
        ASSERT_NE(splash->splash.get(), nullptr);
        // The body's own movement sets "Forward" every step; the walk is held here as steering would.
        for (int frame = 0; frame < 120; ++frame) {
            engine::Animator* animator = AnimatorOf(body);
            animator->SetFloat("Forward", c.forward);
            // Walk is started only when it is not already playing; restarting it in every frame
            // would hold the clip at time 0 and the feet would never come down.
            if (c.forward > 0.0f && !animator->GetCurrentAnimatorStateInfo(0).IsName("Walk")) animator->Play("Walk", 0, 0.0f);
            Frame();
        }
        // Checks the count of splashes and also the live particles, so a splash that is counted
        // but emits nothing fails too.
        EXPECT_EQ(splash->splashes() > 0, c.splashes) << splash->splashes();
        EXPECT_EQ(splash->splash->particleCount() > 0, c.splashes);
        body->gameObject()->SetActive(false);
        engine::Destroy(body->gameObject());
        Frame();
    }
}

// The win window's rows: the level's tasks that are not None, then the enemies task unless a boss is
// the level's end; whatever row follows is the completion bonus.
TEST(TaskRowPicturesTest, RowsFollowTheLevelsTasksThenTheEnemiesTask) {
    using T = LevelTaskType;
    // `rows` is the expected result in display order. For example Buildings, None, Cars without a
    // boss gives Buildings, Cars, Enemies; with a boss the Enemies row is left out, so a level of
    // nothing but None has no rows at all.
    struct Case { std::vector<T> tasks; bool boss; std::vector<T> rows; };
    const Case cases[] = {
        {{T::Buildings, T::None, T::Cars}, false, {T::Buildings, T::Cars, T::Enemies}},
        {{T::Radiation, T::Boss}, true, {T::Radiation, T::Boss}},
        {{}, false, {T::Enemies}},
        {{T::None, T::None}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.tasks.size()) + (c.boss ? " tasks, boss" : " tasks"));
        EXPECT_EQ(TaskRowPictures::RowTypes(c.tasks, c.boss), c.rows);
    }
}

// Every picture the shipped data names (interface pictures, icons of tasks, upgrades and monsters,
// level previews) is a file the generators wrote.
TEST(ShippedPicturesTest, EveryPictureTheDataNamesExists) {
    namespace fs = std::filesystem;
    const fs::path assets = STOMP_ASSETS_DIR;
    // Only strings under these keys count as picture names; text under other keys is ignored.
    const std::set<std::string> pictureFields = {"sprite", "icon", "previewImage", "taskImages", "uiIcons", "bonusImage"};
    std::set<std::string> named, missing;
    // Recursive, hence a std::function that can capture itself. An object hands each value its own
    // key, while an array passes on the key it was found under, so every entry of a "taskImages"
    // list is still judged as "taskImages".
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& node, const std::string& key) {
        if (node.is_object()) {
            for (const auto& item : node.items()) walk(item.value(), item.key());
        } else if (node.is_array()) {
            for (const auto& item : node) walk(item, key);
        } else if (node.is_string() && pictureFields.count(key) && !node.get<std::string>().empty()) {
            // A set, so a picture named in many places is looked up once.
            named.insert(node.get<std::string>());
        }
    };
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // Parsing with exceptions turned off yields a discarded value for broken JSON, which lets
        // the assertion below name the file.
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << entry.path();
        // The root has no key of its own; the empty one matches no picture field.
        walk(doc, "");
    }
    // Names are stored without an extension, and a picture may lie in either folder; it is missing
    // only when both lack it.
    for (const std::string& name : named)
        if (!fs::exists(assets / "sprites" / (name + ".png")) && !fs::exists(assets / "textures" / (name + ".png")))
            missing.insert(name);
    // Guards the check below, which would pass with nothing looked up if the folder were empty or
    // the field names had changed.
    EXPECT_GT(named.size(), 50u) << "the walk found too few pictures to mean anything";
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

} // namespace
