// The revive window of the shipped level interface on the player's own monster body.
#include "loot/loot_fixture.h"

namespace {

class ReviveLevelTest : public LootFixture {};

// Declined (or run out): the zero hit finds the monster dead and the level ends as the player's
// death; taken: the monster plays on at half health, and a second death ends the level with no
// second offer.
TEST_F(ReviveLevelTest, DeclinedReviveEndsTheLevelATakenOnePlaysOnOnce) {
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "taken" : "declined");
        TearDown();
        SetUp();
        PlayerColliderScript* body = MakePlayer();
        Data().reviveCount = 2;
        std::vector<std::string> ends;
        const engine::Connection ended = UIIngameEnd::onShown().Subscribe([&](const UIIngameEnd& w) {
            ends.push_back(w.isWin ? "won" : "lost");
        });
        engine::LogCapture log;
        body->SetHealth(0.1f * body->hpMax, true); // a hit takes a third of the health at most
        body->DoDamage(body->hpAmount + 1.0f, "Bullet");
        UIIngameRevive* revive = hud->uiRevive.get();
        ASSERT_TRUE(revive && revive->IsActive());
        Frame();
        take ? revive->OnReviveClick() : revive->DoNotRevive();
        Frame();
        EXPECT_FALSE(revive->IsActive());
        EXPECT_EQ(Data().reviveCount, take ? 1 : 2);
        if (!take) {
            EXPECT_EQ(ends, std::vector<std::string>{"lost"});
            EXPECT_TRUE(log.Contains("UIGameEnd from DoDamage Player"));
            continue;
        }
        EXPECT_TRUE(ends.empty());
        EXPECT_FLOAT_EQ(body->hpAmount, 0.5f * body->hpMax);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        RunFor(1.1); // past the last hit's second
        body->SetHealth(0.1f * body->hpMax, true);
        body->DoDamage(body->hpAmount + 1.0f, "Bullet");
        EXPECT_FALSE(revive->IsActive());
        EXPECT_EQ(ends, std::vector<std::string>{"lost"});
    }
}

} // namespace
