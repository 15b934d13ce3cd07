#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Blink(Ref<GameObject> light) {
//       while (true) {
//           co_await WaitSeconds{0.5f};        // game time: pauses while game time is stopped
//           if (!light) co_return;
//           light->SetActive(!light->activeSelf());
//       }
//   }
//   component->StartSequence(Blink(light));
//
// A sequence resumes in step 5 of the frame. It is destroyed (locals' destructors run) when its owner is
// disabled, hidden or destroyed. Keep only Refs across waits, never raw pointers.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's C++ library (emscripten's libc++) has the coroutine types under their
// pre-standard name only; the compiler takes them from std as the standard ones.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/handle.h"

namespace engine {

class Component;

enum class WaitKind { None, Frame, GameTime, RealTime, Until };

struct SequenceWait {
    WaitKind kind = WaitKind::None;
    int64_t until = 0;                // game or real ticks (TimeState) at which the wait ends
    int64_t afterFrame = 0;           // Frame: resumes on a later frame than this one
    std::function<bool()> condition;  // Until
};

class Sequence {
public:
    struct promise_type {
        SequenceWait wait;
        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : m_handle(h) {}
    Sequence(Sequence&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    Handle release() { Handle h = m_handle; m_handle = {}; return h; }

private:
    Handle m_handle;
};

// Awaitables.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitSeconds {          // seconds of game time
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitSecondsRealtime {  // seconds of real time; runs while game time is stopped
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {            // checked once per frame in step 5
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Runs the sequences of one world.
class SequenceRunner {
public:
    ~SequenceRunner();
    void Start(Component* owner, Sequence sequence);
    void StopAll(const Component* owner);
    // Resumes the sequences whose wait is over at this frame and these game and real ticks.
    void ResumeDue(int64_t frame, int64_t gameTicks, int64_t realTicks);
    size_t running() const { return m_entries.size(); }

private:
    struct Entry {
        Handle owner;
        const Component* ownerPtr;
        Sequence::Handle handle;
    };
    bool Due(const Entry& e, int64_t frame, int64_t gameTicks, int64_t realTicks) const;
    // Resumes one step. A sequence stopped from inside its own step (its owner hidden or disabled
    // there) finishes that step and is destroyed once it is suspended again. True if it still runs.
    bool Step(Sequence::Handle h, const Component* owner);
    std::vector<Entry> m_entries;
    std::vector<std::pair<Sequence::Handle, const Component*>> m_stepping; // steps running now, innermost last
    std::vector<Sequence::Handle> m_stoppedWhileStepping;
    bool m_resuming = false;
};

} // namespace engine
