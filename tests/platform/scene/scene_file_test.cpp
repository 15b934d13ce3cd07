/*
 * Loads, saves and instantiates scenes and templates from JSON and checks both the objects built
 * and the log lines written. The fixture registers a record and a component type, points the
 * assets folder at test data and installs the loader on a world; tests then build through the
 * scene manager, Instantiate or BuildFromDocument. The type registry and the assets folder are
 * process-wide, so whoever changes the folder puts it back. Instantiate and the asset lookups take
 * no world argument and work on the current one, which is why the order in which World objects are
 * made and destroyed matters here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "fixtures_dir.h"
#include "platform/log/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {
enum class TestMode { Slow, Fast };
}
// Keep these strings in the order of the enumerators.
STOMP_ENUM_NAMES(TestMode, "Slow", "Fast");

namespace {
// The default weight of 1 differs from the 2.5 in the Strong asset, so a record that was never
// filled in cannot pass for a loaded one.
struct TestRecord {
    std::string label;
    float weight = 1.0f;
};

// Has one field for each kind of value the tests read: numbers, an enum, references to an object
// and to a component, a list, a settings asset and a template name.
class TestPart : public Behaviour {
public:
    int power = 0;
    float scale = 1.0f;
    TestMode mode = TestMode::Slow;
    Ref<GameObject> target;
    Ref<TestPart> partner;
    std::vector<int> list;
    Asset<TestRecord> record;
    TemplateRef spawn;
    // Tells three cases apart after loading Town: -1 means Awake never ran, 0 that it ran before
    // the fields were set, 7 that it ran after.
    int awakeSawPower = -1;
    void Awake() override { awakeSawPower = power; }
};

// awakeSawPower is left out on purpose: it is an observation, not scene data. SetUp calls this for
// each fixture test, so the same names are registered repeatedly within one process.
void RegisterTestTypes() {
    RegisterRecord<TestRecord>("TestRecord").Field("label", &TestRecord::label).Field("weight", &TestRecord::weight);
    RegisterComponent<TestPart>("TestPart")
        .Field("power", &TestPart::power)
        .Field("scale", &TestPart::scale)
        .Field("mode", &TestPart::mode)
        .Field("target", &TestPart::target)
        .Field("partner", &TestPart::partner)
        .Field("list", &TestPart::list)
        .Field("record", &TestPart::record)
        .Field("spawn", &TestPart::spawn);
}

struct SceneFileTest : ::testing::Test {
    World world;
    // The types have to be known before a scene that names them is built, so this runs ahead of
    // any load.
    void SetUp() override {
        RegisterTestTypes();
        Assets::SetDir(std::string(STOMP_TEST_FIXTURES) + "/scene/fixtures/assets");
        InstallSceneFileLoader(world);
    }
    // The folder setting outlives the fixture, so it is restored for tests that do not use it.
    void TearDown() override { Assets::SetDir(STOMP_ASSETS_DIR); }
};
} // namespace

// The Manager object mixes good fields with an unknown one and a bad value. The load still
// succeeds, fills in the rest and logs each bad field with its scene, object and field name.
TEST_F(SceneFileTest, LoadResolvesReferencesTemplatesAndReportsBadFields) {
    LogCapture log;
    ASSERT_TRUE(world.sceneManager().LoadNow("Town"));
    GameObject* manager = world.FindByName("Manager");
    ASSERT_NE(manager, nullptr);
    auto* part = manager->GetComponent<TestPart>();
    EXPECT_EQ(part->power, 7);
    EXPECT_EQ(part->awakeSawPower, 7); // fields are in place before creation calls
    EXPECT_EQ(part->mode, TestMode::Fast);
    ASSERT_TRUE(part->target);
    EXPECT_EQ(part->target->name(), "Hidden");
    // An inactive object can still be the target of a reference, and its saved position and
    // disabled component come through as well.
    EXPECT_FALSE(part->target->activeSelf());
    EXPECT_EQ(part->target->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_FALSE(part->target->GetComponent<TestPart>()->enabledSelf());
    ASSERT_TRUE(part->record);
    EXPECT_EQ(part->record->label, "strong");
    EXPECT_FLOAT_EQ(part->record->weight, 2.5f);
    EXPECT_EQ(part->scale, 1.0f); // bad value keeps the default
    EXPECT_TRUE(log.ContainsSubstring("scenes/Town, object 'Manager', field 'bogus': unknown field of TestPart"));
    EXPECT_TRUE(log.ContainsSubstring("scenes/Town, object 'Manager', field 'scale': bad value"));

    GameObject* turret = world.FindByName("Turret A");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->tag(), "Enemy");
    auto* turretPart = turret->GetComponent<TestPart>();
    // The two parts point at each other, so whichever is built first names one that does not exist
    // yet. Both being set shows that references are resolved only once their targets are there.
    auto* barrelPart = turret->transform().Find("Barrel")->gameObject()->GetComponent<TestPart>();
    EXPECT_EQ(turretPart->partner.get(), barrelPart);
    EXPECT_EQ(barrelPart->partner.get(), turretPart);
}

TEST_F(SceneFileTest, SaveLoadSaveRoundTripsAndInstancesGetTheirOwnReferences) {
    ASSERT_TRUE(world.sceneManager().LoadNow("Town"));
    // Hung under Manager rather than at the root, so the save has to skip marked objects at depth
    // and not just in the list of roots.
    world.CreateGameObject("Helper camera", world.FindByName("Manager"))->SetDontSave(true);
    const std::string first = SaveObjectsText(world.activeScene().rootObjects());
    EXPECT_EQ(first.find("Helper camera"), std::string::npos);
    // The ordered JSON type keeps keys in file order, as the document would have them when read
    // from disk.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(first);
    // Emptied first, so that the second save holds only what the document rebuilt.
    world.ClearActiveScene("Copy", -1);
    ASSERT_TRUE(BuildFromDocument(world, doc, "copy", nullptr));
    // Comparing whole texts catches any value, order or reference that changes on the way through.
    EXPECT_EQ(SaveObjectsText(world.activeScene().rootObjects()), first);

    GameObject* a = Instantiate(TemplateRef{"Turret"}, glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0));
    // Copies a live object where the line above builds from a template; both ways must give the
    // new object its own inner references.
    GameObject* b = Instantiate(a, glm::vec3(2, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    auto* pa = a->GetComponent<TestPart>();
    auto* pb = b->GetComponent<TestPart>();
    EXPECT_NE(pa->partner.get(), pb->partner.get());
    // The copied partner sits on a child of b, so the reference was moved to the matching part of
    // the copy.
    EXPECT_EQ(pb->partner->gameObject()->transform().parent(), &b->transform());
    // A reference to something outside the copied subtree keeps pointing at the original.
    GameObject* outside = world.CreateGameObject("outside");
    // Set after b was copied, so only c can inherit it.
    pa->target = Ref<GameObject>(outside);
    GameObject* c = Instantiate(a);
    EXPECT_EQ(c->GetComponent<TestPart>()->target.get(), outside);
    EXPECT_EQ(b->transform().position(), glm::vec3(2, 0, 0));
}

TEST_F(SceneFileTest, BrokenOrHostileInputIsRefusedWithALogLine) {
    LogCapture log;
    EXPECT_FALSE(world.sceneManager().LoadNow("Missing"));
    EXPECT_TRUE(log.ContainsSubstring("Missing asset file scenes/Missing"));
    // A version the loader does not know refuses the whole document, even with an empty object
    // list.
    nlohmann::ordered_json newer = {{"format_version", 99}, {"objects", nlohmann::ordered_json::array()}};
    EXPECT_FALSE(BuildFromDocument(world, newer, "newer", nullptr));
    nlohmann::ordered_json unknown = nlohmann::ordered_json::parse(
        R"({"format_version":1,"objects":[{"name":"x","components":[{"type":"Nope"}]}]})");
    // An unknown component costs only that component: the build succeeds, the object exists and
    // the log names the type.
    EXPECT_TRUE(BuildFromDocument(world, unknown, "unknown", nullptr));
    EXPECT_TRUE(log.ContainsSubstring("unknown component type 'Nope'"));
    EXPECT_NE(world.FindByName("x"), nullptr);
}

// Names that would leave the assets folder are refused wherever they come from: the top-level loaders,
// settings assets, and templates named inside template files. The target file exists and is a valid
// document, so only the guard keeps it out.
TEST_F(SceneFileTest, NamesThatLeaveTheAssetsFolderAreRefusedEverywhere) {
    const std::string target = std::string(STOMP_TEST_FIXTURES) + "/scene/fixtures/outside.json";
    ASSERT_TRUE(std::filesystem::exists(target));
    {
        // Built in a world of its own, so that Escaped cannot be found in the world checked later.
        std::ifstream in(target);
        World elsewhere; // the document itself builds fine
        ASSERT_TRUE(BuildFromDocument(elsewhere, nlohmann::ordered_json::parse(in), "outside", nullptr));
        ASSERT_NE(elsewhere.FindByName("Escaped"), nullptr);
    }
    World fresh; // the block above left no world current
    InstallSceneFileLoader(fresh);
    const TypeInfo* record = TypeRegistry::Find("TestRecord");
    ASSERT_NE(record, nullptr);
    // From assets/scenes, '../../outside' climbs two levels to the folder holding outside.json,
    // and the 'x/' variant needs three to reach the same place. The explicit length 8 keeps the
    // zero byte and the 'x' after it; without it the string would end at 'Turret', a template that
    // exists.
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"../../outside", "it leaves the assets folder"},
        {"x/../../../outside", "it leaves the assets folder"},
        {"/etc/passwd", "it is an absolute path"},
        {"..\\..\\outside", "it contains a backslash"},
        {std::string("Turret\0x", 8), "it contains a control character"},
        {"", "it is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Made anew for each name, so the counts below belong to one case.
        LogCapture log;
        EXPECT_FALSE(LoadSceneFile(fresh, c.name));
        EXPECT_EQ(Instantiate(TemplateRef{c.name}), nullptr);
        EXPECT_EQ(Assets::LoadSettings(*record, c.name), nullptr);
        int refusals = 0;
        // Each comparison adds 0 or 1, so this counts the lines that give the expected reason.
        for (const auto& line : log.lines()) refusals += line.text.find("refused: " + std::string(c.why)) != std::string::npos;
        EXPECT_EQ(refusals, c.name.empty() ? 2 : 3); // an empty template name means none: no log line
        // No other line may appear, such as one about a missing file, which would mean the name
        // got past the check.
        EXPECT_EQ(log.lines().size(), static_cast<size_t>(refusals));
    }
    LogCapture log;
    // The outer template has a valid name and is built; only the child that names the outside file
    // is dropped.
    GameObject* sneaky = Instantiate(TemplateRef{"Sneaky"});
    ASSERT_NE(sneaky, nullptr);
    EXPECT_EQ(sneaky->transform().childCount(), 0);
    EXPECT_TRUE(log.ContainsSubstring("Template name '../../outside' refused: it leaves the assets folder"));
    EXPECT_EQ(fresh.FindByName("Escaped"), nullptr);
    // Two dots inside a longer path part are harmless; only a part that is exactly '..' climbs.
    // Null means no problem was found.
    EXPECT_EQ(Assets::NameProblem("sub/dir/name..with..dots"), nullptr);
}

TEST_F(SceneFileTest, TemplatesThatIncludeThemselvesAreRefusedWithOneLogLine) {
    LogCapture log;
    // A refused template must leave no half-built objects behind, so the count is compared
    // afterwards.
    const size_t before = world.allObjects().size();
    // The second pass asks for the same templates again, and the counts of 1 below show that a
    // repeated refusal is not logged again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Instantiate(TemplateRef{"Loop"}), nullptr);
        EXPECT_EQ(Instantiate(TemplateRef{"LoopA"}), nullptr); // through LoopB
        EXPECT_EQ(Instantiate(TemplateRef{"LoopB"}), nullptr);
    }
    EXPECT_EQ(world.allObjects().size(), before);
    EXPECT_EQ(log.Count("Template 'Loop' includes itself (directly or through other templates); not built"), 1);
    EXPECT_EQ(log.Count("Template 'LoopA' includes itself (directly or through other templates); not built"), 1);
    EXPECT_EQ(log.Count("Template 'LoopB' includes itself (directly or through other templates); not built"), 1);

    // A scene naming one builds everything else; a template used twice side by side is no loop.
    auto scene = nlohmann::ordered_json::parse(
        R"({"format_version":1,"objects":[{"template":"Loop"},{"name":"Kept"},{"template":"UsesTurretTwice"}]})");
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromDocument(world, scene, "scene", nullptr, &roots));
    // Three entries go in and two roots come out: the looping one is left out and the others keep
    // their order.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "Kept");
    EXPECT_EQ(roots[1]->transform().childCount(), 2);
    EXPECT_EQ(log.Count("Template 'Loop' includes itself (directly or through other templates); not built"), 1);
}

// Four children that each instantiate the next template, sixteen deep, would be 4^16 objects.
TEST(SceneFileBudget, OneLoadBuildsAtMostItsObjectBudgetWithOneLogLine) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("stomp_budget_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir / "templates");
    // Writes Fan0 to Fan15. For i = 0, next is {"template": "Fan1"}, listed four times as
    // children.
    for (int i = 0; i < 16; ++i) {
        std::ofstream out(dir / "templates" / ("Fan" + std::to_string(i) + ".json"));
        const std::string next = R"({"template": "Fan)" + std::to_string(i + 1) + R"("})";
        out << R"({"format_version": 1, "objects": [{"name": "Fan", "children": [)";
        // The last file gets an empty child list, which ends the chain; otherwise it would name
        // Fan16, which is not written.
        if (i < 15) out << next << "," << next << "," << next << "," << next;
        out << "]}]}";
    }
    Assets::SetDir(dir.string());
    {
        World world;
        LogCapture log;
        GameObject* root = Instantiate(TemplateRef{"Fan0"});
        ASSERT_NE(root, nullptr);
        // The load stops exactly at the limit and keeps what it has built, so the root is returned
        // and not null.
        EXPECT_EQ(world.allObjects().size(), static_cast<size_t>(kMaxObjectsPerLoad));
        EXPECT_EQ(log.Count("templates/Fan0: more than 20000 objects in one load; the rest is not built"), 1);
        EXPECT_EQ(log.lines().size(), 1u);
        // The budget is per load: a small one afterwards is whole.
        ASSERT_NE(Instantiate(TemplateRef{"Fan14"}), nullptr);
        // Fan14 adds itself and four Fan15 children, which have none: 1 + 4 = 5.
        EXPECT_EQ(world.allObjects().size(), static_cast<size_t>(kMaxObjectsPerLoad) + 5);
    }
    Assets::SetDir(STOMP_ASSETS_DIR);
    std::filesystem::remove_all(dir);
}

namespace {
// Has no registered names, so it is read as a number. The fixed underlying type makes any int a
// valid value, not just A.
enum class Unnamed : int { A = 0 };
// Parses from text so that the JSON parser picks the number's form, integer or floating point, as
// it would for a file.
template <class T> bool ReadNumber(const char* text, T& out) {
    ReadContext ctx;
    return Codec<T>::Read(nlohmann::ordered_json::parse(text), out, ctx);
}
} // namespace

TEST_F(SceneFileTest, NumbersOutsideTheirFieldsRangeAreRefused) {
    struct Case {
        const char* text;
        bool int64Ok, uint64Ok, int32Ok, enumOk;
    };
    // The largest int64, 2^63 - 1, has no exact double and rounds up to 2^63, so a plain
    // comparison in floating point would let 2^63 through; the second row guards that. A whole
    // number written as a float, such as -2147483648.0, is accepted where it fits, and negative
    // values are refused for unsigned fields.
    const Case cases[] = {
        {"9223372036854775807", true, true, false, false},
        {"9.223372036854775808e18", false, true, false, false}, // 2^63 as a float
        {"1.8446744073709552e19", false, false, false, false},  // 2^64 as a float
        {"-2147483648.0", true, false, true, true},
        {"-2147483649", true, false, false, false},
        {"1099511627776", true, true, false, false}, // 2^40
        {"3", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t i64 = 0;
        uint64_t u64 = 0;
        int32_t i32 = 0;
        Unnamed e = Unnamed::A;
        EXPECT_EQ(ReadNumber(c.text, i64), c.int64Ok);
        EXPECT_EQ(ReadNumber(c.text, u64), c.uint64Ok);
        EXPECT_EQ(ReadNumber(c.text, i32), c.int32Ok);
        EXPECT_EQ(ReadNumber(c.text, e), c.enumOk);
    }
}

TEST_F(SceneFileTest, AListOfReferencesWithABadEntryLeavesNoFixUpBehind) {
    GameObject* o = world.CreateGameObject("o");
    // In both texts a valid reference comes before the bad entry, so a fix-up may already be
    // queued when the list is refused.
    for (const char* text : {R"([1, "x"])", R"([1, [2]])"}) {
        SCOPED_TRACE(text);
        ReadContext ctx;
        // Resolves any id to a real object, so a fix-up left behind would have something to write.
        ctx.resolveId = [o](int64_t) -> Object* { return o; };
        std::vector<Ref<GameObject>> refs;
        std::vector<std::vector<Ref<GameObject>>> nested;
        EXPECT_FALSE(Codec<std::vector<Ref<GameObject>>>::Read(nlohmann::ordered_json::parse(text), refs, ctx));
        // For the first text this reads [[1], [1, "x"]]: the first inner list is good, but its
        // fix-up must go too when the second fails.
        EXPECT_FALSE(Codec<std::vector<std::vector<Ref<GameObject>>>>::Read(
            nlohmann::ordered_json::parse(std::string("[[1], ") + text + "]"), nested, ctx));
        for (auto& fixup : ctx.deferred) fixup(); // must not write into a discarded list
        EXPECT_TRUE(refs.empty());
        EXPECT_TRUE(nested.empty());
    }
}

// A cached settings asset is re-read after the cache is cleared, and in another world: the field never
// keeps a pointer into a cache that has gone.
TEST_F(SceneFileTest, AssetFieldsFollowTheCacheThroughClearsAndWorlds) {
    Asset<TestRecord> strong("Strong");
    ASSERT_TRUE(strong);
    EXPECT_EQ(strong->label, "strong");
    // Compared only before the cache is cleared; after that the pointer must not be used.
    const TestRecord* first = strong.get();
    EXPECT_EQ(strong.get(), first); // cached
    Assets::ClearCache();
    ASSERT_TRUE(strong);
    EXPECT_EQ(strong->label, "strong");
    EXPECT_FLOAT_EQ(strong->weight, 2.5f);
    {
        // Becomes the current world, so the same field now has to be answered from another world's
        // cache.
        World other;
        ASSERT_TRUE(strong);
        EXPECT_EQ(strong->label, "strong");
    }
    // The fixture's world does not become current again when the inner one ends.
    EXPECT_FALSE(strong); // no world current now: none, and nothing read from a freed cache
    LogCapture log;
    EXPECT_EQ(Assets::LoadSettings(*TypeRegistry::Find("TestRecord"), "Strong"), nullptr);
    EXPECT_TRUE(log.Contains("Settings asset 'Strong' asked for with no world"));
}

namespace {
// Stays out of the registry until the second half of the test, which needs neither type to be
// registered when it starts.
class UnregisteredBase : public Behaviour {};
class DerivedPart : public UnregisteredBase {
public:
    int power = 0;
};
} // namespace

TEST(TypeRegistration, ABaseThatIsNotRegisteredYetFailsTheRegistrationWithALogLine) {
    LogCapture log;
    // The chain carries on with Field after the failed Base, yet that adds no second log line and
    // registers nothing.
    RegisterComponent<DerivedPart>("DerivedPart").Base<UnregisteredBase>().Field("power", &DerivedPart::power);
    EXPECT_EQ(TypeRegistry::Find("DerivedPart"), nullptr);
    // The registry can be asked by name or by C++ type, and neither way may find the failed entry.
    EXPECT_EQ(TypeRegistry::Find(std::type_index(typeid(DerivedPart))), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("Type 'DerivedPart' names a base type"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("is not registered yet; register the base first"), std::string::npos);

    // In the right order both register, and the base's fields come first.
    RegisterComponent<UnregisteredBase>("UnregisteredBase");
    // Works under the same name as before, so the failed attempt left nothing in the way.
    RegisterComponent<DerivedPart>("DerivedPart").Base<UnregisteredBase>().Field("power", &DerivedPart::power);
    const TypeInfo* derived = TypeRegistry::Find("DerivedPart");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->base, TypeRegistry::Find("UnregisteredBase"));
}
