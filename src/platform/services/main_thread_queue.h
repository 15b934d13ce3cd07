#pragma once
// Actions posted from any thread (an ad SDK's thread, a service's callback thread) and run on the
// main thread when it calls RunPending(), once per frame or on a timer.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Action = std::function<void()>;

    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread. Holds the lock only to append, so the poster never waits on game code.
    // An empty action is ignored.
    void Post(Action action);

    // Main thread. Runs, in the order they were posted, the actions queued before this call.
    // They are taken out under the lock and run after it is released: an action may post
    // another (it runs at the next call) and other threads may post meanwhile. An action that
    // throws is logged and the rest still run. Returns the number of actions run.
    size_t RunPending();

    size_t PendingCount() const;
    // Drops every queued action without running it (scene teardown, tests).
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Action> m_actions;
};

} // namespace engine
