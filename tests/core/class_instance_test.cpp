// Every manager reached through its class follows one rule: the first one claims the instance, a
// stray copy is warned about and removed, a copy on a later game-manager object goes silently, and
// once the live one is gone the class reads as none (with the "not present" error).
#include <gtest/gtest.h>

#include <type_traits>

#include "core_fixture.h"
#include "enemies/boss_manager.h"
#include "enemies/enemy_types.h"
#include "monster/camera_controller.h"
#include "monster/monster_selector.h"
#include "monster/monster_types.h"
#include "services/ad_manager.h"
#include "services/kelmar_analytics_provider.h"
#include "services/services_types.h"
#include "sound/sound_manager.h"
#include "sound/sound_types.h"

namespace {

template <class T> struct ClassInstanceTest : CoreFixture {
    void SetUp() override {
        CoreFixture::SetUp();
        RegisterServicesTypes();
        RegisterSoundTypes();
    }
    // A game-manager object carrying T next to the game manager (once: the core managers are there).
    engine::GameObject* GameManagerObject() {
        engine::CreationBatch batch(*world);
        engine::GameObject* object = MakeManagers(SimpleContent(1, {{0, 0}}));
        if (!object->GetComponent<T>()) object->AddComponent<T>();
        return object;
    }
};

using Managers = ::testing::Types<GameManager, LevelManager, PersistentDataManager, UpgradesManager, SoundManager,
                                  AdManager, KelmarAnalyticsProvider>;
TYPED_TEST_SUITE(ClassInstanceTest, Managers);

TYPED_TEST(ClassInstanceTest, FirstWinsCopiesGoAndNoneOnceGone) {
    using T = TypeParam;
    const std::string name = T::kInstanceName;
    engine::GameObject* live = this->GameManagerObject();
    T* instance = live->GetComponent<T>();
    ASSERT_EQ(T::InstanceOrNull(), instance);
    this->Frame();

    engine::LogCapture log;
    engine::GameObject* copy = this->GameManagerObject(); // what a later scene brings along
    EXPECT_FALSE(log.Contains("More than one " + name + " in the scene")) << "a game-manager copy goes silently";
    // A stray on an object of its own is warned about, except a game manager: its object is a
    // game-manager object, whose copies go silently.
    constexpr bool isGameManager = std::is_same_v<T, GameManager>;
    engine::GameObject* stray = this->world->CreateGameObject("Stray");
    stray->AddComponent<T>();
    EXPECT_EQ(log.Count("More than one " + name + " in the scene"), isGameManager ? 0 : 1);
    EXPECT_TRUE(stray->isDestroyScheduled());
    EXPECT_TRUE(copy->isDestroyScheduled());
    EXPECT_EQ(T::InstanceOrNull(), instance);
    this->Frame();
    EXPECT_EQ(T::Instance(), instance);

    engine::Destroy(live);
    this->Frame();
    log.Clear();
    EXPECT_EQ(T::InstanceOrNull(), nullptr);
    EXPECT_FALSE(log.Contains(name + " not present in the scene. Please add GameManager object"));
    EXPECT_EQ(T::Instance(), nullptr);
    // The game manager's many optional callers ask without the error line.
    EXPECT_EQ(log.Contains(name + " not present in the scene. Please add GameManager object"), !isGameManager);
}

TYPED_TEST(ClassInstanceTest, EachWorldHasItsOwn) {
    using T = TypeParam;
    T* first = this->GameManagerObject()->template GetComponent<T>();
    ASSERT_EQ(T::InstanceOrNull(), first);
    this->world.reset();
    EXPECT_EQ(T::InstanceOrNull(), nullptr);
    this->world = std::make_unique<engine::World>();
    EXPECT_EQ(T::InstanceOrNull(), nullptr);
    T* second = this->GameManagerObject()->template GetComponent<T>();
    EXPECT_EQ(T::InstanceOrNull(), second);
}

} // namespace

// The scene's own managers claim through the same class, each its own way: the boss manager and the
// monster selector keep the first one made (a later one is warned about and left in its scene, as it
// may carry other parts of the level), the camera the last one (a scene's camera replaces one brought
// along), without a word.
struct SceneInstanceTest : CoreFixture {
    template <class T> void ExpectClaim(bool latestWins) {
        SCOPED_TRACE(T::kInstanceName);
        engine::LogCapture log;
        engine::GameObject* first = world->CreateGameObject("First");
        T* a = first->AddComponent<T>();
        ASSERT_EQ(T::InstanceOrNull(), a);
        engine::GameObject* second = world->CreateGameObject("Second");
        T* b = second->AddComponent<T>();
        EXPECT_EQ(T::InstanceOrNull(), latestWins ? b : a);
        EXPECT_FALSE(first->isDestroyScheduled());
        EXPECT_FALSE(second->isDestroyScheduled());
        EXPECT_EQ(log.Count(std::string("More than one ") + T::kInstanceName + " in the scene"), latestWins ? 0 : 1);
    }
};

TEST_F(SceneInstanceTest, TheBossManagerAndTheSelectorKeepTheFirstTheCameraTheLast) {
    RegisterMonsterTypes();
    RegisterEnemyTypes();
    ExpectClaim<BossManager>(false);
    ExpectClaim<MonsterSelector>(false);
    ExpectClaim<CameraController>(true);
}
