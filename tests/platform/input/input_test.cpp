/*
 * Feeds made-up touches, keys and axis values into the input system and checks what game code
 * reads from the static Input functions frame by frame. A backend, either a scripted timeline or a
 * queue of window events, is filled first; each world tick then moves input on by one frame, and
 * the results hold until the next tick. Tests therefore queue input before the frame that should
 * show it.
 */
#include <gtest/gtest.h>

#include "platform/input/event_input.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/world.h"
#include "platform/ui/screen.h"

using namespace engine;

namespace {
struct InputTest : ::testing::Test {
    World world;
    ScriptedInput* script = nullptr;
    // The input system owns the backend and script merely points at it, so a test that swaps the
    // backend must not go on using script.
    void SetUp() override { script = world.AddSystem<InputSystem>(std::make_unique<ScriptedInput>()).backendAs<ScriptedInput>(); }
    void Frame(double dt = 0.02) { world.Tick(dt); }
};

// Reads back through the current world, as game code does.
class TouchRecorder : public Behaviour {
public:
    std::vector<Touch> seen;
    int physicsReads = 0;
    void FixedUpdate() override {
        if (Input::touchCount() > 0) ++physicsReads;
    }
    void Update() override {
        if (Input::touchCount() > 0) seen.push_back(Input::GetTouch(0));
    }
};
} // namespace

TEST_F(InputTest, SwipeGivesPhasesAndPerFrameDeltas) {
    auto* rec = world.CreateGameObject("rec")->AddComponent<TouchRecorder>();
    // A start and three moves make five frames with a touch: the start, one per move, and the
    // release. The move by (0, 0) reads as Stationary, and the sixth frame shows no touch.
    script->Swipe(0, {640, 360}, {{12, 0}, {0, 0}, {-30, 5}});
    for (int i = 0; i < 6; ++i) Frame();

    ASSERT_EQ(rec->seen.size(), 5u);
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Moved, TouchPhase::Ended};
    const glm::vec2 deltas[] = {{0, 0}, {12, 0}, {0, 0}, {-30, 5}, {0, 0}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec->seen[i].phase, phases[i]);
        EXPECT_EQ(rec->seen[i].deltaPosition, deltas[i]);
        EXPECT_EQ(rec->seen[i].fingerId, 0);
    }
    // The start plus the sum of the moves: 640 + 12 - 30 = 622 and 360 + 0 + 5 = 365.
    EXPECT_EQ(rec->seen.back().position, glm::vec2(622, 365));
    EXPECT_EQ(Input::touchCount(), 0);   // gone the frame after it ended
    // Every physics step of a frame sees that frame's touch (0.02 s frames: one step each).
    EXPECT_EQ(rec->physicsReads, 5);
}

TEST_F(InputTest, PressAndReleaseInsideOneFrameStillShowTwoFrames) {
    EventInput* events = nullptr;
    {
        auto backend = std::make_unique<EventInput>();
        // The plain pointer is taken before ownership moves into the system; the test feeds events
        // through it afterwards.
        events = backend.get();
        world.GetSystem<InputSystem>()->SetBackend(std::move(backend));
    }
    events->FeedEvent(InputEvent::Finger(InputEvent::Type::FingerDown, 3, {100, 700}));   // window coordinates, y down
    // The release arrives before the first tick but is held back one frame, so code that polls
    // once per frame still sees the press.
    events->FeedEvent(InputEvent::Finger(InputEvent::Type::FingerUp, 3, {100, 700}));
    events->FeedEvent(InputEvent::Key(KeyCode::Space, true));
    events->FeedEvent(InputEvent::Key(KeyCode::Space, false));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 20));   // 720 - 700: lower-left origin
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

TEST_F(InputTest, KeysPressedInOneFrameAllReadDownInThatFrameOnly) {
    script->PressKey(KeyCode::R).PressKey(KeyCode::E);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::R));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Q));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::R));
    // PressKey holds a key for one frame, so its release shows in the next.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
}

TEST_F(InputTest, KeyboardAxisRampsWithSensitivityAndReturnsWithGravity) {
    script->KeyDown(KeyCode::RightArrow);
    // Step 10 is the eleventh frame: the right arrow stays down through the first Frame and the
    // nine of the loop.
    script->At(10).KeyUp(KeyCode::RightArrow).KeyDown(KeyCode::LeftArrow);
    Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);   // 3 units per second
    // The raw value jumps straight to the key's direction, without the ramp.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // At 0.3 per frame the axis is full after four frames; the others show that it stays at 1.
    for (int i = 0; i < 9; ++i) Frame(0.1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);   // capped
    Frame(0.1);                                       // opposite key: snaps through 0 first
    // Without the snap, 1.0 would merely have dropped to 0.7; starting again from 0 gives -0.3.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
    script->KeyUp(KeyCode::LeftArrow);
    Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f);   // -0.3 back to 0 at 3 per second
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, HeldAxisValueOverridesKeysUntilReleased) {
    // The value is held for two frames and let go in the third.
    script->SetAxis("Vertical", -2.0f).Next(2).ReleaseAxis("Vertical");
    Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);   // limited to -1..1
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
    Frame();
    // The release frame is the longer one: -1 moves back by 3 * 0.1 to -0.7.
    Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Vertical"), -0.7f, 1e-5f);   // back under gravity
    EXPECT_EQ(script->pendingFrames(), 0);
}
