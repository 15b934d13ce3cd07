/*
 * Checks that an async scene load can be held before activation, that an object marked to persist
 * crosses the load, and that the last of several load requests decides the scene. Scenes are
 * registered as a name with a builder function, and a load then moves forward as the world is
 * ticked. In the first test both scenes create a Keeper, so loading B makes a second one; the
 * second test records which builders ran.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {
class Keeper : public Behaviour {
public:
    // Static, so it outlives a World and has to be reset before a test builds its first scene.
    static inline Ref<Keeper> instance;
    void Awake() override {
        if (instance) { Destroy(gameObject()); return; } // a copy in the next scene removes itself
        instance = Ref<Keeper>(this);
        DontDestroyOnLoad(gameObject());
    }
};
} // namespace

TEST(SceneManager, AsyncLoadHoldsAtNinetyPercentUntilActivationAndPersistentObjectsSurvive) {
    World world;
    Keeper::instance.reset();
    auto build = [](World& w) { w.CreateGameObject("Manager")->AddComponent<Keeper>(); w.CreateGameObject("Prop"); };
    world.sceneManager().Register("A", build);
    world.sceneManager().Register("B", build);
    world.sceneManager().LoadNow("A");
    Ref<Keeper> first = Keeper::instance;
    ASSERT_TRUE(first);

    auto op = world.sceneManager().LoadSceneAsync("B");
    op->allowSceneActivation = false;
    for (int i = 0; i < 6; ++i) world.Tick(0.02);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(world.activeScene().name(), "A");
    op->allowSceneActivation = true;
    world.Tick(0.02);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world.activeScene().name(), "B");
    // Gives the copy's Destroy one more frame before objects are counted. A's Manager persists
    // outside the active scene and B's is gone, which leaves one root.
    world.Tick(0.02);
    EXPECT_EQ(Keeper::instance, first);                   // the original survived the load
    EXPECT_EQ(world.FindObjectsOfType<Keeper>().size(), 1u); // its copy removed itself
    EXPECT_EQ(world.activeScene().rootObjects().size(), 1u); // only B's Prop is left in the scene
}

TEST(SceneManager, TheLatestLoadRequestWins) {
    struct Case {
        const char* name;
        std::function<void(SceneManager&)> request;
        std::string expected;
    };
    const Case cases[] = {
        {"plain, then async in the same frame", [](SceneManager& m) { m.LoadScene("A"); m.LoadSceneAsync("B"); }, "B"},
        {"async, then plain", [](SceneManager& m) { m.LoadSceneAsync("B"); m.LoadScene("A"); }, "A"},
        {"async, then async", [](SceneManager& m) { m.LoadSceneAsync("A"); m.LoadSceneAsync("B"); }, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        std::vector<std::string> built;
        // The builder keeps name by value because the loop variable has moved on by the time a
        // scene is built.
        for (const char* name : {"A", "B"})
            world.sceneManager().Register(name, [&built, name](World&) { built.push_back(name); });
        c.request(world.sceneManager());
        for (int i = 0; i < 8; ++i) world.Tick(0.02);
        EXPECT_EQ(world.activeScene().name(), c.expected);
        EXPECT_EQ(built, std::vector<std::string>{c.expected}); // no detour through the superseded scene
    }
}
