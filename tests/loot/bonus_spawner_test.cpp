/*
 * Checks how a wreck turns into pick-ups. A test writes settings records, makes a BonusSpawner
 * from their asset names, calls SpawnAllBonuses with a task type and a point, and counts or
 * inspects the pick-ups then in the world. The records have to be on disk before the spawner is
 * made, because it is handed names only. The random state and the level mode live outside the
 * spawner, so the tests that depend on them set them first.
 */
#include "loot/loot_fixture.h"

#include <set>

#include "core/saved_state.h"
#include "platform/io/files.h"

namespace {

class BonusSpawnerTest : public LootFixture {
protected:
    // The doubled braces are fmt escapes for single ones. `overrides` is pasted in as raw JSON, so
    // it has to be a complete array. The record name is fixed, so a second call in one test
    // overwrites the first record.
    std::string RadsSettings(float probability, int minCount, int maxCount, const std::string& overrides = "[]") {
        return WriteSettings("Rads", fmt::format(R"({{"bonusType": "Radiation", "template": "PickUpRads", "probability": {},
            "minCount": {}, "maxCount": {}, "settingsPerTaskType": {}}})", probability, minCount, maxCount, overrides));
    }
    // Pick-ups one destruction of `type` drops.
    int Drops(BonusSpawner* spawner, LevelTaskType type = LevelTaskType::Buildings) {
        // Taking the difference lets pick-ups from earlier calls stay in the world. No frame runs
        // between the two counts, so none can be collected in between.
        const size_t before = PickUps().size();
        spawner->SpawnAllBonuses(type, glm::vec3(0));
        return static_cast<int>(PickUps().size() - before);
    }
};

// Each destruction draws a count of candidates from the kind's range, and each candidate drops by its
// probability (seeded).
TEST_F(BonusSpawnerTest, DropCountsFollowTheRangeAndTheProbability) {
    struct Case {
        float probability;
        int minCount, maxCount;
        std::set<int> counts; // every count seen over the drops
        double mean, tolerance;
    };
    // The mean is the probability times the middle of the range: 1.0 * (2 + 4) / 2 = 3 and 0.5 *
    // 10 = 5. At probability 0 the tolerance is 0 too, so a single stray drop fails the case.
    for (const Case& c : {Case{1.0f, 2, 4, {2, 3, 4}, 3.0, 0.3}, Case{0.0f, 1, 3, {0}, 0.0, 0.0},
                          Case{0.5f, 10, 10, {}, 5.0, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "p " << c.probability << " " << c.minCount << ".." << c.maxCount);
        // Each case needs a fresh world, since a second spawner in the same scene is refused.
        TearDown();
        SetUp();
        // Seeded after SetUp, so numbers drawn while setting up cannot shift the sequence.
        engine::Random::InitState(3);
        BonusSpawner* spawner = MakeBonusSpawner({RadsSettings(c.probability, c.minCount, c.maxCount)});
        std::set<int> counts;
        int total = 0;
        const int destructions = 200;
        for (int i = 0; i < destructions; ++i) {
            const int n = Drops(spawner);
            counts.insert(n);
            total += n;
        }
        // An empty set leaves the exact counts open: ten candidates at 0.5 can give anything from
        // 0 to 10.
        if (!c.counts.empty()) {
            // Equality works both ways: 2, 3 and 4 must all turn up, so the maximum is inclusive,
            // and nothing else may.
            EXPECT_EQ(counts, c.counts);
        }
        EXPECT_NEAR(static_cast<double>(total) / destructions, c.mean, c.tolerance);
    }
}

// An override applies to its own task type only; the others use the kind's own numbers.
TEST_F(BonusSpawnerTest, TaskTypeOverridesApplyToTheirTypeOnly) {
    // If Trucks took only the counts from its override, it would drop 5 at the kind's probability
    // of 1.
    BonusSpawner* spawner = MakeBonusSpawner({RadsSettings(
        1.0f, 1, 1, R"([{"taskType": "Cars", "probability": 1.0, "minCount": 3, "maxCount": 3},
                        {"taskType": "Trucks", "probability": 0.0, "minCount": 5, "maxCount": 5}])")});
    EXPECT_EQ(Drops(spawner, LevelTaskType::Cars), 3);
    EXPECT_EQ(Drops(spawner, LevelTaskType::Buildings), 1);
    EXPECT_EQ(Drops(spawner, LevelTaskType::Trucks), 0);
}

// No hearts in the free mode; the other kinds drop as usual.
TEST_F(BonusSpawnerTest, FreeModeDropsNoHearts) {
    const std::string heart = WriteSettings(
        "Heart", R"({"bonusType": "Heart", "template": "PickUpHeart", "probability": 1, "minCount": 1, "maxCount": 1})");
    BonusSpawner* spawner = MakeBonusSpawner({RadsSettings(1.0f, 1, 1), heart});
    for (const LevelModeEnum mode : {LevelModeEnum::normal, LevelModeEnum::free}) {
        LevelDataClass::levelMode() = mode;
        // The heart of the normal pass is still in the world during the free pass, so only the
        // growth is compared.
        const size_t hearts = PickUps<HeartBonusCollector>().size();
        EXPECT_EQ(Drops(spawner), mode == LevelModeEnum::free ? 1 : 2);
        EXPECT_EQ(PickUps<HeartBonusCollector>().size() - hearts, mode == LevelModeEnum::free ? 0u : 1u);
    }
}

// Counts outside 1..10 are read as the nearest end; a maximum below the minimum is raised to it.
TEST_F(BonusSpawnerTest, CountsAreClampedAndOrdered) {
    struct Case {
        int minCount, maxCount, wantMin, wantMax;
    };
    // Traced: 12 is cut to 10 and the maximum 3 is raised to that 10; with 5 and 2 both are in
    // range and only the maximum moves, to 5.
    for (const Case c : {Case{0, 20, 1, 10}, Case{5, 2, 5, 5}, Case{-3, -1, 1, 1}, Case{12, 3, 10, 10}}) {
        BonusSettings settings;
        settings.minCount = c.minCount;
        settings.maxCount = c.maxCount;
        // Cars reads its override and Buildings falls back to the kind's own numbers, so both
        // sources are checked with the same raw counts.
        settings.settingsPerTaskType.push_back({LevelTaskType::Cars, 0.5f, c.minCount, c.maxCount});
        for (const LevelTaskType type : {LevelTaskType::Buildings, LevelTaskType::Cars}) {
            const BonusData& data = settings.GetTaskSettings(type);
            EXPECT_EQ(data.minCount, c.wantMin) << c.minCount << ".." << c.maxCount;
            EXPECT_EQ(data.maxCount, c.wantMax) << c.minCount << ".." << c.maxCount;
        }
        EXPECT_FLOAT_EQ(settings.GetTaskSettings(LevelTaskType::Cars).probability, 0.5f);
    }
}

// A pick-up hops 1.5 s to a point within 1.75 units on x and z, raised by the drop point's height.
TEST_F(BonusSpawnerTest, PickUpsHopFromTheWreck) {
    BonusSpawner* spawner = MakeBonusSpawner({RadsSettings(1.0f, 10, 10)});
    spawner->SpawnAllBonuses(LevelTaskType::Buildings, glm::vec3(4, 0.5f, -2));
    RunFor(1.6);
    const std::vector<BonusCollector*> dropped = PickUps();
    ASSERT_EQ(dropped.size(), 10u);
    std::set<float> spots;
    for (BonusCollector* p : dropped) {
        const glm::vec3 at = p->transform().position();
        EXPECT_FLOAT_EQ(at.y, 1.0f);
        EXPECT_LE(std::abs(at.x - 4.0f), 1.75f);
        EXPECT_LE(std::abs(at.z + 2.0f), 1.75f);
        spots.insert(at.x);
    }
    // Independent random offsets hardly ever share an x, so more than five distinct values among
    // ten shows that the pick-ups do not share one landing spot.
    EXPECT_GT(spots.size(), 5u);
}

TEST_F(BonusSpawnerTest, UnknownKindsAndSecondSpawnersAreRefused) {
    BonusSpawner* spawner = MakeBonusSpawner({RadsSettings(1.0f, 1, 1)});
    engine::LogCapture log;
    spawner->SpawnBonuses(BonusType::Revive, LevelTaskType::Buildings, glm::vec3(0));
    EXPECT_TRUE(log.Contains("Unknown bonus to spawn: Revive"));
    BonusSpawner* second = MakeBonusSpawner({});
    // The refused spawner's object is destroyed during the frame. The Ref then tests false, where
    // a raw pointer would dangle.
    const engine::Ref<engine::GameObject> secondObject(second->gameObject());
    Frame();
    EXPECT_TRUE(log.ContainsSubstring("More than one BonusSpawner in the scene"));
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(Drops(spawner), 1);
}

// What the level collected is written when a level-end window opens, however the level ended.
TEST_F(BonusSpawnerTest, LevelEndSavesWhatWasCollected) {
    MakeLevel();
    MakeBonusSpawner({});
    Data().coinCount = 77;
    // The qualified name bypasses virtual dispatch, so UIIngameEnd's own Show runs whatever window
    // the HUD holds.
    hud->uiIngameEnd->UIIngameEnd::Show("DoDamage Player");
    std::string text;
    // Read back from disk, because Data() would hold 77 whether or not anything was saved.
    ASSERT_EQ(engine::ReadWholeFile(StateFilePath(Data().dataFolder()), text, kStateFileMaxBytes), engine::ReadFileStatus::Ok);
    SavedState onDisk;
    ASSERT_TRUE(ReadSavedState(text, onDisk));
    EXPECT_EQ(onDisk.coinCount, 77);
}

} // namespace
