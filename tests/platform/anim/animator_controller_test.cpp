/*
 * Checks animator controllers from JSON text to running animators. Bad texts go straight to the
 * parser, fixture files are loaded by name through the cache, and two animators run in a ticking
 * world on faulty controllers. The last test parses the shipped controller files. Many checks
 * compare log lines, so rewording a message in the loader means changing the expected text here
 * too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures_dir.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/animator_system.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/world.h"

using namespace engine;

namespace {
// The world is a member, so each test starts with an empty controller cache. The folder is set by
// a static call and not through the world, so TearDown has to reset it, or later tests could read
// the fixture files.
struct ControllerFiles : ::testing::Test {
    World world; // the controller cache is the world's
    void SetUp() override { AnimatorControllers::SetFolder(std::string(STOMP_TEST_FIXTURES) + "/anim/fixtures/animators"); }
    void TearDown() override { AnimatorControllers::SetFolder(""); }
};

// The problem is only a part of the logged line, which may carry more text around it.
struct BadText {
    const char* text;
    const char* problem;
};
} // namespace

TEST(AnimatorControllerText, BadTextsAreRefusedWithTheProblemNamed) {
    // Each text holds one fault, and the misspelt 'lenght' is deliberate. The time limits follow
    // from the state's length: an event at 2.5 in a clip of 2, or a key at 1.5 in a clip of 1, is
    // refused. The last text is cut off in mid-JSON; only the prefix with the controller's name is
    // expected there, which leaves the wording of the syntax error open.
    const BadText cases[] = {
        {R"({"layers": [{"name": "L", "states": [{"name": "Idle", "lenght": 1}]}]})",
         "unknown key 'lenght' in a state of layer 'L'"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Nowhere"}]}]})",
         "transition 'Idle' -> 'Nowhere' leads to unknown state 'Nowhere'"},
        {R"({"parameters": [{"name": "Forward", "type": "float"}], "layers": [{"name": "L", "states": [{"name": "Idle"}],
            "transitions": [{"from": "any state", "to": "Idle", "conditions": [{"parameter": "Forward", "mode": "Equals"}]}]}]})",
         "transition 'any state' -> 'Idle': mode 'Equals' does not fit parameter 'Forward'"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Idle", "length": 2,
            "events": [{"functionName": "Step", "time": 2.5}]}]}]})",
         "event 'Step' of state 'Idle' lies outside its clip"},
        {R"({"parameters": [{"name": "X", "type": "double"}]})", "parameter 'X' has unknown type 'double'"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Idle", "length": 0}]}]})", "state 'Idle' has a length that is not above 0"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Idle"}, {"name": "Idle"}]}]})", "two states have the path 'L.Idle'"},
        {R"({"format_version": 2})", "unsupported format_version 2"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Fade", "curves": [{"property": "opacity", "keys": [{"time": 0, "value": 1}]}]}]}]})",
         "a curve of state 'Fade' has unknown property 'opacity'"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Grow", "curves": [{"property": "scale", "keys": [{"time": 0, "value": 2}]}]}]}]})",
         "curve 'scale' of '' in state 'Grow': a key needs a list of 2 numbers"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Fade", "length": 1, "curves": [{"property": "alpha",
            "keys": [{"time": 0, "value": 1}, {"time": 1.5, "value": 0}]}]}]}]})",
         "a key of curve 'alpha' of '' in state 'Fade' lies outside its clip"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Fade", "curves": [{"property": "alpha",
            "keys": [{"time": 0, "value": 1, "ease": "bounce"}]}]}]}]})",
         "has unknown ease 'bounce'"},
        {R"({"layers": [{"name": "L", "states": [{"name": "Fade", "curves": [{"property": "alpha", "keys": []}]}]}]})",
         "curve 'alpha' of '' in state 'Fade' has no keys"},
        {R"({"layers": [)", "Animator controller 'bad': "},
    };
    for (const BadText& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case keeps a message logged by an earlier text from satisfying
        // this one.
        LogCapture log;
        EXPECT_FALSE(AnimatorControllers::AddFromText("bad", c.text));
        EXPECT_TRUE(log.ContainsSubstring(c.problem));
    }
}

TEST_F(ControllerFiles, LoadsByNameOnceAndFallsBackToTheEmptyControllerWithOneLogLine) {
    LogCapture log;
    auto good = AnimatorControllers::Load("good");
    // This stops the test on a wrong count, because the next lines index both layers.
    ASSERT_EQ(good->layers.size(), 2u);
    // The default is the second state, so a loader that simply took the first one would fail here.
    // A state can be found by its short name or by its full path with layer and sub-machine.
    EXPECT_EQ(good->layers[0].defaultState, 1);
    EXPECT_EQ(good->layers[1].FindState("Blink"), 0);
    EXPECT_EQ(good->layers[1].FindState("Overlay.Eyes.Blink"), 0);
    // The second load must return the very same controller, not an equal copy.
    EXPECT_EQ(AnimatorControllers::Load("good"), good);

    const std::string folder = AnimatorControllers::Folder();
    const struct {
        const char* name;
        // Expected lines contain the folder, so they are put together at run time.
        std::string line;
    } failures[] = {
        {"broken", "Animator controller 'broken' in " + folder + "/broken.json: unknown key 'lenght' in a state of layer "
                   "'Base Layer'; using an empty controller"},
        {"missing", "Animator controller 'missing' not found at " + folder + "/missing.json; using an empty controller"},
        {"../animators/good", "Animator controller '../animators/good': not a plain asset name; using an empty controller"},
    };
    // Each name is loaded twice. A broken or missing file is remembered after the first try and
    // logs once, while a refused name is turned down again and logs twice. The path in the third
    // name would lead back to the existing good file, so it is the form of the name that gets it
    // refused.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(AnimatorControllers::Load(f.name), AnimatorControllers::Empty());
        AnimatorControllers::Load(f.name);
        EXPECT_EQ(log.Count(f.line), f.name[0] == '.' ? 2 : 1); // refused names are never cached as files
    }
    EXPECT_EQ(AnimatorControllers::Load(""), AnimatorControllers::Empty());

    AnimatorControllers::SetFolder("");
    EXPECT_EQ(AnimatorControllers::Folder(), Assets::PathOf("animators"));
}

TEST_F(ControllerFiles, AnimatorsOnBadOrHookMissingControllersKeepRunning) {
    world.AddSystem<AnimatorSystem>();
    auto* broken = world.CreateGameObject("Broken")->AddComponent<Animator>();
    broken->controller = "broken";
    auto* turret = world.CreateGameObject("Turret")->AddComponent<Animator>();
    turret->controller = "good";
    // The capture starts after both animators are set up, so the hook message counted below was
    // logged during the ticks. A count of 1 after three ticks shows that it is not repeated in
    // each frame.
    LogCapture log;
    for (int i = 0; i < 3; ++i) world.Tick(0.02);
    // The empty fallback controller has no state to report, so the info is marked invalid and
    // asking about a transition is still allowed.
    EXPECT_FALSE(broken->GetCurrentAnimatorStateInfo(0).valid);
    EXPECT_FALSE(broken->IsInTransition(0));
    EXPECT_EQ(log.Count("Animator controller 'good': unknown state hook 'NoSuchHook' on state 'Base Layer.Idle'"), 1);

    // A default, a trigger, a second layer with its own weight and a sub-machine path.
    EXPECT_FLOAT_EQ(turret->GetFloat("time"), 2.5f);
    EXPECT_FLOAT_EQ(turret->GetLayerWeight(1), 0.5f);
    EXPECT_TRUE(turret->GetCurrentAnimatorStateInfo(1).IsName("Overlay.Eyes.Blink"));
    EXPECT_TRUE(turret->GetCurrentAnimatorStateInfo(1).IsName("Blink"));
    // The layer whose Idle state names the unknown hook must still react: one tick after the
    // trigger it is in Shoot.
    turret->SetTrigger("Shot");
    world.Tick(0.02);
    EXPECT_TRUE(turret->GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
}

TEST(AnimatorControllerAssets, EveryShippedControllerParses) {
    // Counts the parsed files, since an empty folder would otherwise pass without a single check.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(STOMP_ASSETS_DIR) + "/animators")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::string text, error;
        // An unreadable file ends the test at once, whereas a parse error below is recorded and
        // the loop goes on, so one run lists all the files that fail to parse.
        ASSERT_EQ(ReadWholeFile(entry.path().string(), text), ReadFileStatus::Ok);
        AnimatorController c;
        // The parser is called directly, because loading by name would replace a bad file with the
        // empty controller and only log the reason.
        EXPECT_TRUE(ParseAnimatorController(entry.path().stem().string(), text, c, &error)) << error;
        EXPECT_FALSE(c.layers.empty());
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
