/*
 * Follows a pick-up from its drop to its effect: it cools, is caught by the magnet, flies to a
 * point ahead of the player's monster, and there changes the saved counts, the level's statistics
 * or the monster's health, and the HUD. SetUp provides a monster that stands still, and the tests
 * drop templates at chosen offsets from that point and run frames. The expected numbers rest on
 * physics steps of 0.02 s.
 */
#include "loot/loot_fixture.h"

#include "hud/level_task_text.h"
#include "platform/scene/scene_file.h"

namespace {

class PickUpTest : public LootFixture {
protected:
    PlayerColliderScript* body = nullptr;
    void SetUp() override {
        LootFixture::SetUp();
        body = MakePlayer();
        // A walking monster would carry the pick-up point away from the distances the tests set
        // up.
        body->character()->FreezeMovement();
        Frame();
    }
    // Distances in these tests are measured from this point, kPickUpAhead in front of the monster,
    // not from the monster's own position.
    glm::vec3 PickUpPoint() const {
        return body->transform().position() + body->transform().forward() * BonusCollector::kPickUpAhead;
    }
    // Null when the template gives no object or the object has no collector.
    BonusCollector* Drop(const std::string& templateName, const glm::vec3& at) {
        engine::GameObject* object = engine::Instantiate(engine::TemplateRef{templateName}, at, glm::quat(1, 0, 0, 0));
        return object ? object->GetComponent<BonusCollector>() : nullptr;
    }
};

// A pick-up reacts only after its half-second of cooling, even right on the pick-up point.
TEST_F(PickUpTest, CoolsForHalfASecondBeforeTheMagnet) {
    const engine::Ref<BonusCollector> pickUp(Drop("PickUpRads", PickUpPoint()));
    // 0.46 s is 23 steps, two short of the 25 that cooling takes; the next 0.1 s brings it to 28.
    RunFor(0.46);
    EXPECT_TRUE(pickUp);
    RunFor(0.1);
    EXPECT_FALSE(pickUp);
}

// The magnet catches a pick-up within its radius and pulls it in; it is collected within 0.6 units
// of the pick-up point, and only once inside the radius too.
TEST_F(PickUpTest, MagnetCatchesWithinItsRadiusAndCollectsAtTheMinimumOfBoth) {
    struct Case {
        float radius;
        float distance;
        bool collected;
    };
    // With radius 0.3 the collecting limit is min(0.6, 0.3) = 0.3, so a pick-up at 0.5 stays
    // although it is within 0.6, and one at 0.25 goes.
    for (const Case c : {Case{4.0f, 3.5f, true}, Case{4.0f, 4.5f, false}, Case{0.3f, 0.5f, false}, Case{0.3f, 0.25f, true}}) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " distance " << c.distance);
        TearDown();
        SetUp();
        SetUpgrade(UpgradeType::MagnetRadius, c.radius);
        BonusCollector* pickUp = Drop("PickUpRads", PickUpPoint() + glm::vec3(c.distance, 0, 0));
        const engine::Ref<BonusCollector> ref(pickUp);
        // Long enough for the 3.5 case: after the cooling, even from rest, the 2.9 units down to
        // 0.6 take about 76 steps, or 1.5 s.
        RunFor(3.0);
        EXPECT_EQ(!ref, c.collected);
        if (ref) {
            // Rules out a pick-up that is merely still on its way. The raw pointer is valid only
            // while `ref` is, hence the branch.
            EXPECT_FALSE(pickUp->isMagnetizing);
        }
    }
}

// A magnetised pick-up gains 0.05 units/s every physics step up to 10 units/s (200 steps), and keeps
// following the monster outside the radius.
TEST_F(PickUpTest, MagnetSpeedRisesToTenInTwoHundredSteps) {
    SetUpgrade(UpgradeType::MagnetRadius, 1000.0f);
    // Far enough never to arrive: some 310 steps at no more than about 10 units/s cover roughly 62
    // of the 400 units.
    BonusCollector* pickUp = Drop("PickUpRads", PickUpPoint() + glm::vec3(0, 0, 400.0f));
    RunFor(0.5); // cooling: 25 steps
    Frame(); // caught
    ASSERT_TRUE(pickUp->isMagnetizing);
    // The catching frame may already have added speed, so the rise is measured from here: 199 *
    // 0.05 = 9.95.
    const float at = pickUp->speed;
    Frame(199);
    EXPECT_NEAR(pickUp->speed - at, 199 * BonusCollector::acceleration, 0.01f);
    Frame(100);
    EXPECT_GE(pickUp->speed, BonusCollector::maxSpeed);
    // One step of overshoot is allowed, so the speed may settle anywhere from 10 to about 10.05.
    EXPECT_LT(pickUp->speed, BonusCollector::maxSpeed + BonusCollector::acceleration + 0.001f);
    // Nothing new could be caught at radius 0. Ten steps at full speed cover 2 units, so a gain of
    // over 1 shows the pull goes on.
    SetUpgrade(UpgradeType::MagnetRadius, 0.0f);
    const float before = glm::distance(pickUp->transform().position(), PickUpPoint());
    Frame(10);
    EXPECT_LT(glm::distance(pickUp->transform().position(), PickUpPoint()), before - 1.0f);
}

// What each kind adds, what the HUD shows and which toast it asks for.
TEST_F(PickUpTest, EachKindAddsItsOwnAndTellsTheHud) {
    // The saved total and the level's count start apart, at 3 and 0, so the 4 and the 1 expected
    // below cannot be mixed up.
    Data().coinCount = 3;
    Data().rageCount = 0;
    Data().SetSpecialAbilityCount(0);
    LevelDataClass::radCollected() = 0;
    body->SetHealth(10.0f, true);
    auto* toast = hud->windowCollect.get();
    ASSERT_NE(toast, nullptr);
    const MonsterSettings* monster = GameManager::Instance()->GetPlayerMonster();
    ASSERT_NE(monster, nullptr);

    auto collect = [&](const char* name) {
        // Hidden before each drop, so a toast seen afterwards was raised by this pick-up.
        toast->gameObject()->SetActive(false);
        Drop(name, PickUpPoint());
        RunFor(0.6);
    };
    collect("PickUpRads");
    EXPECT_EQ(Data().coinCount, 4);
    EXPECT_EQ(LevelDataClass::radCollected(), 1);
    EXPECT_EQ(LevelManager::Instance()->GetStat(LevelTaskType::Radiation), 1);
    EXPECT_EQ(hud->coinsText->text, "4");
    EXPECT_FALSE(toast->gameObject()->activeSelf());

    collect("PickUpRage");
    EXPECT_EQ(Data().rageCount, 1);
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    EXPECT_EQ(toast->toastText->text, "+1 RAGE!");

    collect("PickUpAbility");
    EXPECT_EQ(Data().SpecialAbilityCount(), 1);
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    EXPECT_NE(toast->toastText->text.find("+1 "), std::string::npos);
    // The ability's name depends on the selected monster, so the test asks only for a "+1 " text
    // other than the rage one.
    EXPECT_NE(toast->toastText->text, "+1 RAGE!") << "the monster's own ability: "
                                                   << engine::EnumToString(monster->GetSpecialAbility());

    collect("PickUpHeart");
    // The refill stops at hpMax, so the expected value is capped in the same way.
    EXPECT_FLOAT_EQ(body->hpAmount, std::min(10.0f + UpgradesManager::Instance()->GetUpgradeValue(UpgradeType::MonsterHpRefill),
                                             body->hpMax));
    EXPECT_FALSE(toast->gameObject()->activeSelf());
    EXPECT_TRUE(PickUps().empty());
}

// Without a player's monster a pick-up waits where it is, quietly.
TEST_F(PickUpTest, WithoutAMonsterPickUpsWait) {
    selectorObject->SetActive(false);
    Frame();
    engine::LogCapture log;
    const engine::Ref<BonusCollector> pickUp(Drop("PickUpRads", PickUpPoint()));
    RunFor(2.0);
    EXPECT_TRUE(pickUp);
    EXPECT_FALSE(pickUp->isMagnetizing);
    // A missing monster is a normal state for a waiting pick-up and must not fill the log.
    EXPECT_FALSE(log.ContainsSubstring("not alive"));
}

} // namespace
