// The autoplay report's stars follow the star rule the win window books: an empty task slot earns
// nothing, the enemy star needs every enemy, a boss level has no enemy star, free play none at all.
#include <gtest/gtest.h>

#include "app/autoplay_run.h"
#include "core/core_fixture.h"

namespace {
struct AutoplayReportTest : CoreFixture {
    void SetUp() override {
        CoreFixture::SetUp();
        MakeManagers(SimpleContent(1, {{0, 0}}));
    }
};
} // namespace

TEST_F(AutoplayReportTest, StarsCountWhatTheWinWindowBooks) {
    Level& level = *Session().GetCurrentLevel();
    // Two tasks met around two empty slots; the stat of None reads 0, which the slots' target 0 reaches.
    level.tasks = {{LevelTaskType::Buildings, 2, 2, 2}, {LevelTaskType::None}, {LevelTaskType::Cars, 1, 1, 1}, {LevelTaskType::None}};
    Session().stats[static_cast<int>(LevelTaskType::Buildings)] = 2;
    Session().stats[static_cast<int>(LevelTaskType::Cars)] = 1;
    struct Case {
        LevelModeEnum mode;
        bool bossMode;
        int enemiesDestroyed;
        int stars;
    };
    const Case cases[] = {{LevelModeEnum::normal, false, 0, 2}, {LevelModeEnum::normal, false, 3, 3},
                          {LevelModeEnum::hard1, false, 3, 3},  {LevelModeEnum::normal, true, 3, 2},
                          {LevelModeEnum::free, false, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << engine::EnumToString(c.mode) << (c.bossMode ? " boss" : "") << " enemies " << c.enemiesDestroyed);
        LevelDataClass::levelMode() = c.mode;
        level.bossMode = c.bossMode;
        LevelDataClass::enemiesCount() = 3;
        LevelDataClass::enemiesDestroyed() = c.enemiesDestroyed;
        EXPECT_EQ(LevelResultNow(*world, true, 0).stars, c.stars);
        EXPECT_EQ(Session().StarsNow(), c.stars);
    }
}
