/*
 * Checks how a Seam finds the component that implements an interface, along with the component
 * cast and the per-world contexts. A Seam holds just a label and takes no world, so its answer
 * comes from the current World, which each test creates for itself. The provider tests enable,
 * disable, hide and destroy components between calls to Find, so an answer kept too long would
 * show up. When several providers are enabled, the earliest created one wins.
 */
#include "platform/scene/seam.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace {
// Does not derive from Component, so getting here from a component needs a cast across the class
// hierarchy.
class IAnswer {
public:
    virtual ~IAnswer() = default;
    virtual int Answer() const = 0;
};

// With two bases, the IAnswer part lies at a different address than the Behaviour part, so a cast
// between them has to adjust the pointer.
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
    // The seam is asked again only after a tick, which gives the destruction time to take effect.
    world.Tick(0.02);
    EXPECT_EQ(seam.Find(), nullptr) << "a destroyed provider is forgotten";
    // This one was disabled, not destroyed, so it can answer again.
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
    // 50 components switched off and on 200 times make 20000 changes, none of which concerns a
    // provider.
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
    // Hidden before the component is added, so c has never been active when the seam is asked.
    hidden->SetActive(false);
    Answerer* c = hidden->AddComponent<Answerer>();
    a->SetEnabled(false);
    b->SetEnabled(false);
    EXPECT_EQ(seam.Find(), nullptr);
    // A change elsewhere makes the seam look again, and it must still not pick the hidden
    // provider.
    others[1]->SetEnabled(false);
    EXPECT_EQ(seam.Find(), nullptr);
    hidden->SetActive(true);
    EXPECT_EQ(seam.Find(), c) << "a provider shown later answers where nothing did";
}

// One level deeper than Answerer, so a cast to Answerer must accept both types while a cast to
// LoudAnswerer must reject the plain one.
class LoudAnswerer : public Answerer {
public:
    int volume = 11;
};

TEST(SeamTest, ComponentCastGivesWhatDynamicCastGivesForEveryConcreteTypeEveryTime) {
    engine::World world;
    engine::GameObject* o = world.CreateGameObject("o");
    // LoudAnswerer appears twice so that one type is met through different objects, and the plain
    // Behaviour covers casts that give null.
    std::vector<engine::Component*> components = {o->AddComponent<Answerer>(), o->AddComponent<LoudAnswerer>(),
                                                  o->AddComponent<engine::Behaviour>(), o->AddComponent<LoudAnswerer>()};
    for (int round = 0; round < 2; ++round) // the first cast of a type is remembered, the second looked up
        for (engine::Component* c : components) {
            EXPECT_EQ(engine::ComponentCast<IAnswer>(c), dynamic_cast<IAnswer*>(c));
            EXPECT_EQ(engine::ComponentCast<const IAnswer>(c), dynamic_cast<const IAnswer*>(c));
            EXPECT_EQ(engine::ComponentCast<Answerer>(c), dynamic_cast<Answerer*>(c));
            EXPECT_EQ(engine::ComponentCast<LoudAnswerer>(c), dynamic_cast<LoudAnswerer*>(c));
            EXPECT_EQ(engine::ComponentCast<engine::Behaviour>(c), dynamic_cast<engine::Behaviour*>(c));
        }
    EXPECT_EQ(engine::ComponentCast<IAnswer>(nullptr), nullptr);
    // Passes over the plain Answerer, which was added first.
    EXPECT_EQ(o->GetComponent<LoudAnswerer>()->volume, 11);
    std::vector<IAnswer*> answers;
    o->GetComponents(answers);
    // One Answerer and two LoudAnswerers match; the plain Behaviour does not.
    EXPECT_EQ(answers.size(), 3u);
}

TEST(SeamTest, RequireLogsOncePerWorldByName) {
    // Outlives both worlds, so the count goes from 1 to 2 when the second world logs its own line.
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
    // Has to come before CurrentContext, which creates the context when there is none; FindContext
    // only looks.
    EXPECT_EQ(next.FindContext<Counter>(), nullptr);
    EXPECT_EQ(engine::CurrentContext<Counter>().value, 0);
}
} // namespace
