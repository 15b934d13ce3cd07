#include "platform/scene/seam.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace {
class IAnswer {
public:
    virtual ~IAnswer() = default;
    virtual int Answer() const = 0;
};

class Answerer : public engine::Behaviour, public IAnswer {
public:
    int value = 42;
    int Answer() const override { return value; }
};

TEST(SeamTest, FindsTheEnabledProviderAndFollowsItAcrossEnableAndDestroy) {
    engine::World world;
    const engine::Seam<IAnswer> seam{"answer"};
    EXPECT_EQ(seam.Find(), nullptr);

    engine::GameObject* first = world.CreateGameObject("First");
    Answerer* a = first->AddComponent<Answerer>();
    ASSERT_EQ(seam.Find(), a);

    engine::GameObject* second = world.CreateGameObject("Second");
    Answerer* b = second->AddComponent<Answerer>();
    b->value = 7;
    a->SetEnabled(false);
    ASSERT_EQ(seam.Find(), b) << "a disabled provider no longer answers";
    EXPECT_EQ(seam.Find()->Answer(), 7);

    world.Destroy(second);
    world.Tick(0.02);
    EXPECT_EQ(seam.Find(), nullptr) << "a destroyed provider is forgotten";
    a->SetEnabled(true);
    EXPECT_EQ(seam.Find(), a);
}

TEST(SeamTest, TheFirstProviderInCreationOrderAnswersWhateverElseIsEnabledMeanwhile) {
    engine::World world;
    const engine::Seam<IAnswer> seam{"answer"};
    Answerer* a = world.CreateGameObject("First")->AddComponent<Answerer>();
    Answerer* b = world.CreateGameObject("Second")->AddComponent<Answerer>();
    a->SetEnabled(false);
    ASSERT_EQ(seam.Find(), b);
    // Many other components come and go between looks (more than the world keeps a record of).
    std::vector<engine::Behaviour*> others;
    for (int i = 0; i < 50; ++i) others.push_back(world.CreateGameObject("Other")->AddComponent<engine::Behaviour>());
    for (int round = 0; round < 200; ++round)
        for (engine::Behaviour* other : others) {
            other->SetEnabled(false);
            other->SetEnabled(true);
        }
    EXPECT_EQ(seam.Find(), b);
    a->SetEnabled(true);
    EXPECT_EQ(seam.Find(), a) << "an earlier provider enabled again comes first";
    others[0]->SetEnabled(false);
    EXPECT_EQ(seam.Find(), a);
    engine::GameObject* hidden = world.CreateGameObject("Hidden");
    hidden->SetActive(false);
    Answerer* c = hidden->AddComponent<Answerer>();
    a->SetEnabled(false);
    b->SetEnabled(false);
    EXPECT_EQ(seam.Find(), nullptr);
    others[1]->SetEnabled(false);
    EXPECT_EQ(seam.Find(), nullptr);
    hidden->SetActive(true);
    EXPECT_EQ(seam.Find(), c) << "a provider shown later answers where nothing did";
}

TEST(SeamTest, RequireLogsOncePerWorldByName) {
    engine::LogCapture capture;
    const engine::Seam<IAnswer> seam{"answer"};
    {
        engine::World world;
        EXPECT_EQ(seam.Require(), nullptr);
        EXPECT_EQ(seam.Require(), nullptr);
        EXPECT_EQ(capture.Count("Nothing provides the answer in this scene"), 1);
    }
    engine::World next;
    EXPECT_EQ(seam.Require(), nullptr);
    EXPECT_EQ(capture.Count("Nothing provides the answer in this scene"), 2);
}

TEST(SeamTest, ContextIsPerWorld) {
    struct Counter {
        int value = 0;
    };
    {
        engine::World world;
        ++world.Context<Counter>().value;
        EXPECT_EQ(engine::CurrentContext<Counter>().value, 1);
    }
    engine::World next;
    EXPECT_EQ(next.FindContext<Counter>(), nullptr);
    EXPECT_EQ(engine::CurrentContext<Counter>().value, 0);
}
} // namespace
