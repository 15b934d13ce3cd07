/*
 * Loads the shipped sound manager from the game-manager template with the real assets and checks
 * it as data: ids, clips, mixer routing, the matching table, a save and reload, and the operations
 * that can be invoked by name. The fixture registers the types and points the asset folder at the
 * shipped content before anything is built; BuildShippedManager then cuts the template down to the
 * sound manager and instantiates it. The table lookup test at the end uses neither world nor
 * assets.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "core/core_types.h"
#include "platform/audio/audio_system.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "sound/sound_manager.h"
#include "sound/sound_table.h"
#include "sound/sound_types.h"

namespace {

// Sets the string argument alone and leaves the other fields at their defaults, as Number does for
// the integer.
engine::OperationArgs Text(const char* text) {
    engine::OperationArgs a;
    a.stringParameter = text;
    return a;
}
engine::OperationArgs Number(int value) {
    engine::OperationArgs a;
    a.intParameter = value;
    return a;
}

// The shipped content: the game-manager template's sound manager, the clips, the mixer, the table.
class SoundContentTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::World> world;
    // Not owned: the backend belongs to the audio system inside the world, so the pointer is dead
    // once TearDown resets the world.
    engine::NullAudioBackend* backend = nullptr;

    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        RegisterCoreTypes();
        RegisterSoundTypes();
        // Instance and pending mute requests are class-wide and outlive a world, so leftovers of
        // an earlier test are dropped before a new one is built.
        SoundManager::ResetRunState();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        // Emptied after the folder is switched, so an asset cached from another folder cannot be
        // served under the same name.
        engine::Assets::ClearCache();
        world = std::make_unique<engine::World>();
        backend = world->AddSystem<engine::AudioSystem>().backendAs<engine::NullAudioBackend>();
    }
    void TearDown() override {
        // The world goes first, so its components are gone before the cache they took their assets
        // from is emptied.
        world.reset();
        engine::Assets::ClearCache();
    }

    // The template's game-manager object with only its sound manager.
    static nlohmann::ordered_json SoundManagerDocument() {
        std::ifstream in(std::string(STOMP_ASSETS_DIR) + "/templates/GameManager.json");
        // The ordered variant keeps the keys in file order. Parsing throws if the template is
        // missing or malformed, which fails the test at once.
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
        auto& components = doc["objects"][0]["components"];
        nlohmann::ordered_json kept = nlohmann::ordered_json::array();
        for (const auto& c : components)
            if (c["type"] == "SoundManager") kept.push_back(c);
        // components is a reference into doc, so this assignment edits the document itself. It has
        // to wait until the loop over the old array is done.
        components = kept;
        return doc;
    }

    // Gives null when the build fails or yields no root, so callers assert on the result before
    // using it.
    SoundManager* BuildShippedManager() {
        std::vector<engine::GameObject*> roots;
        if (!engine::BuildFromDocument(*world, SoundManagerDocument(), "GameManager sounds", nullptr, &roots)) return nullptr;
        return roots.empty() ? nullptr : roots[0]->GetComponent<SoundManager>();
    }
};

} // namespace

TEST_F(SoundContentTest, ShippedSoundsCoverEveryIdWithRealClipsOnTheMasterMixer) {
    // Opened before the build, because each line logged while loading is turned into a failure
    // that carries its text.
    engine::LogCapture cap;
    SoundManager* sound = BuildShippedManager();
    ASSERT_NE(sound, nullptr);
    for (const auto& line : cap.lines()) ADD_FAILURE() << "log while loading: " << line.text;
    ASSERT_NE(sound->masterMixer, nullptr);
    // Receives the value but is not checked; what counts is that the mixer exposes MasterVol, the
    // parameter the mute switch sets.
    float db = 1.0f;
    EXPECT_TRUE(sound->masterMixer->GetFloat("MasterVol", db));

    const char* const ids[] = {
        "music", "Click", "ClockTick", "CoinCollected", "RageCollected", "HeartCollected", "PlayerHit",
        "PlayerHitsBoss", "BossDeath", "Monster_Rage", "LaserBotSpawn", "LaserBotDespawn", "LaserShot",
        "Monster_Footstep0", "Monster_Footstep1", "Monster_FootstepWater0", "Monster_FootstepWater1",
        "Monster_Breath", "Building_Crash0", "Building_Crash1", "Explosion1", "Explosion2", "Explosion3",
        "HalloweenPumpkin"};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        const BoundSound* s = sound->FindGameSound(id);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->clip, nullptr);
        EXPECT_GT(s->clip->length, 0.02f);
        ASSERT_NE(s->output, nullptr);
        EXPECT_EQ(&s->output->mixer(), sound->masterMixer.get()); // the mute switch reaches it
        EXPECT_GT(s->sound.volume, 0.0f);
        // The highest random pick may not exceed full volume: 0.9 with a fluctuation of 0.2 would
        // reach 1.1 and fail. The pitch line below keeps the lowest pick above zero in the same
        // way.
        EXPECT_LE(s->sound.volume + s->sound.volumeFluctuation, 1.0f);
        EXPECT_GT(s->sound.pitch - s->sound.pitchFluctuation, 0.0f);
    }
    EXPECT_GT(sound->FindGameSound("music")->clip->length, 2.0f); // a loop, not a blip

    // The table asset holds the same list (both are written by tools/generate_sounds.py).
    ASSERT_TRUE(sound->soundTable);
    // Equal sizes catch entries that exist in the table alone; the loop catches those missing from
    // it or differing.
    EXPECT_EQ(sound->soundTable->sounds.size(), sound->sounds.size());
    for (const Sound& s : sound->sounds) {
        SCOPED_TRACE(s.name);
        const SoundTableEntity* e = sound->soundTable->GetSound(s.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->clip, s.clip);
        EXPECT_EQ(e->output, s.output);
        EXPECT_FLOAT_EQ(e->volume, s.volume);
        EXPECT_FLOAT_EQ(e->pitch, s.pitch);
    }
}

TEST_F(SoundContentTest, ManagerRoundTripsWithoutItsRunTimeSources) {
    SoundManager* sound = BuildShippedManager();
    ASSERT_NE(sound, nullptr);
    // No tick has run yet, so this also shows that the sources are made during the build itself.
    // Without children the search for Sound0_music would prove nothing.
    ASSERT_GT(sound->transform().childCount(), 0);
    const std::string text = engine::SaveObjectsText({sound->gameObject()});
    EXPECT_EQ(text.find("Sound0_music"), std::string::npos);
    // Guards the check above: the text really holds the sound list, so the missing source name is
    // not due to an empty save.
    EXPECT_NE(text.find("\"Monster_Rage\""), std::string::npos);
    engine::Destroy(sound->gameObject());
    // Lets the destruction finish, so the old manager no longer holds the instance place when the
    // rebuilt one is created.
    world->Tick(0.02);
    std::vector<engine::GameObject*> rebuilt;
    ASSERT_TRUE(engine::BuildFromDocument(*world, nlohmann::ordered_json::parse(text), "round trip", nullptr, &rebuilt));
    // Compares the text byte for byte, which works because ordered_json keeps the key order
    // through the parse.
    EXPECT_EQ(engine::SaveObjectsText(rebuilt), text);
}

TEST_F(SoundContentTest, OperationsForBindingsAndAnimationEvents) {
    SoundManager* sound = BuildShippedManager();
    ASSERT_NE(sound, nullptr);
    // Operations are found by name, as bindings and animation events refer to them, so renaming a
    // method without its registration breaks this table.
    struct Case { const char* operation; engine::OperationArgs args; const char* clip; };
    const Case cases[] = {
        {"Play", Text("Click"), "Click"},
        {"PlayMusic", Text("music"), "music"},
        {"PlayFootstepSound", Number(1), "Monster_Footstep1"},
        {"PlayAudioOnHit", Number(static_cast<int>(LevelTaskType::Pumpkin)), "HalloweenPumpkin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        backend->Clear();
        EXPECT_TRUE(engine::TypeRegistry::Invoke(*sound, c.operation, c.args));
        // Counts the expected clip instead of comparing the whole list, so a breath added by
        // PlayAudioOnHit's random draw would not matter.
        EXPECT_EQ(backend->CountPlays(c.clip), 1);
    }
    EXPECT_EQ(sound->lastMusic(), "music");
    EXPECT_TRUE(engine::TypeRegistry::Invoke(*sound, "Stop", Text("music")));
    EXPECT_FALSE(sound->FindGameSound("music")->source->isPlaying());
    EXPECT_TRUE(engine::TypeRegistry::Invoke(*sound, "StopAll"));
    EXPECT_TRUE(engine::TypeRegistry::Invoke(*sound, "ToggleMuteFromAnotherThread"));
    // No tick runs after the request, so it is still waiting. The reset that follows drops it
    // before it can leak into other tests of the same process.
    EXPECT_EQ(SoundManager::PendingMuteRefreshes(), 1);
    SoundManager::ResetRunState();
}

TEST(SoundTableTest, LookUpByName) {
    SoundTable empty;
    EXPECT_EQ(empty.GetSound("Click"), nullptr);
    SoundTable table;
    // Two entries share the name Click, and their clips "a" and "c" reveal which one the lookup
    // returns. The comparison is exact, so "tick" does not find "Tick".
    table.sounds = {{.name = "Click", .clip = "a"}, {.name = "Tick", .clip = "b"}, {.name = "Click", .clip = "c"}};
    ASSERT_NE(table.GetSound("Click"), nullptr);
    EXPECT_EQ(table.GetSound("Click")->clip, "a"); // the first of a name
    EXPECT_EQ(table.GetSound("Tick")->clip, "b");
    EXPECT_EQ(table.GetSound("tick"), nullptr);
    EXPECT_EQ(table.GetSound(""), nullptr);
}
