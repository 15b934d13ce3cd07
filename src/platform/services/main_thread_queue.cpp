/*
 * Collects actions in one vector under a mutex; both RunPending and Clear swap the whole vector
 * out first, so neither an action nor the destructors of a cleared batch run while the lock is
 * held.
 */
#include "platform/services/main_thread_queue.h"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "platform/log/log.h"

namespace engine {

void MainThreadQueue::Post(Action action) {
    // Calling an empty std::function would throw bad_function_call in RunPending.
    if (!action) return;
    std::lock_guard lock(m_mutex);
    m_actions.push_back(std::move(action));
}

size_t MainThreadQueue::RunPending() {
    std::vector<Action> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_actions);
    }
    for (Action& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Main-thread action failed: {}", e.what()));
        } catch (...) {
            Log::Error("Main-thread action failed with an unknown exception");
        }
    }
    // Actions that threw are counted too.
    return batch.size();
}

size_t MainThreadQueue::PendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_actions.size();
}

void MainThreadQueue::Clear() {
    std::vector<Action> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_actions);
    }
    // Destroyed outside the lock: a captured object's destructor may post.
}

} // namespace engine
