/*
 * Runs coroutines on behalf of components. A co_await stores a SequenceWait in the coroutine's
 * promise; ResumeDue compares it with the current frame and times and resumes what is due through
 * Step. Start takes the coroutine frame over from its Sequence, and from then on the runner must
 * destroy it exactly once, which is why an entry's handle is emptied whenever its frame is
 * destroyed or marked for destruction.
 */
#include "platform/time/sequence.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace engine {

// The exception is not rethrown, so resume() returns normally to Step, the coroutine counts as
// finished and other sequences carry on.
void Sequence::promise_type::unhandled_exception() {
    Log::Error("Timed sequence ended by an exception");
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = other.m_handle;
        // Emptied so that the destructor of other does not destroy the frame a second time.
        other.m_handle = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (m_handle) m_handle.destroy();
}

void WaitFrame::await_suspend(Sequence::Handle h) const {
    h.promise().wait = {WaitKind::Frame, 0, Time::frameCount(), {}};
}
// The deadline is absolute: at game tick 1000, a wait worth 500 ticks is due from tick 1500. The
// frame number is stored too, so even a zero wait lasts until the next frame.
void WaitSeconds::await_suspend(Sequence::Handle h) const {
    World* w = World::Current();
    h.promise().wait = {WaitKind::GameTime, (w ? w->time().gameTicks : 0) + SecondsToTicks(seconds), Time::frameCount(), {}};
}
void WaitSecondsRealtime::await_suspend(Sequence::Handle h) const {
    World* w = World::Current();
    h.promise().wait = {WaitKind::RealTime, (w ? w->time().realTicks : 0) + SecondsToTicks(seconds), Time::frameCount(), {}};
}
void WaitUntil::await_suspend(Sequence::Handle h) {
    h.promise().wait = {WaitKind::Until, 0, Time::frameCount(), std::move(condition)};
}

SequenceRunner::~SequenceRunner() {
    for (Entry& e : m_entries)
        if (e.handle) e.handle.destroy();
}

// Resumes h once. False means the frame has been destroyed and the caller must drop the handle.
bool SequenceRunner::Step(Sequence::Handle h, const Component* owner) {
    // Marks h as running so that StopAll will not destroy it, as destroying a coroutine that is
    // not suspended is undefined. It is a stack because a sequence may start another one while it
    // runs.
    m_stepping.emplace_back(h, owner);
    h.resume();
    m_stepping.pop_back();
    if (auto it = std::find(m_stoppedWhileStepping.begin(), m_stoppedWhileStepping.end(), h);
        it != m_stoppedWhileStepping.end()) {
        // Removed before done() is considered, so no stale handle stays behind to match a later
        // coroutine allocated at the same address.
        m_stoppedWhileStepping.erase(it);
        h.destroy();
        return false;
    }
    if (h.done()) {
        h.destroy();
        return false;
    }
    return true;
}

void SequenceRunner::Start(Component* owner, Sequence sequence) {
    Sequence::Handle h = sequence.release();
    // A sequence that finishes before its first wait never gets an entry.
    if (!h) return;
    // The first step runs now, up to its first wait.
    if (Step(h, owner)) m_entries.push_back({owner->handle(), owner, h});
}

void SequenceRunner::StopAll(const Component* owner) {
    auto stop = [this](Sequence::Handle h) {
        const bool stepping = std::any_of(m_stepping.begin(), m_stepping.end(), [h](auto& s) { return s.first == h; });
        if (!stepping) h.destroy();
        else if (std::find(m_stoppedWhileStepping.begin(), m_stoppedWhileStepping.end(), h) == m_stoppedWhileStepping.end())
            m_stoppedWhileStepping.push_back(h);
    };
    for (Entry& e : m_entries) {
        if (e.ownerPtr == owner && e.handle) {
            Sequence::Handle h = e.handle;
            e.handle = {};
            stop(h);
        }
    }
    // A first step still running inside Start has no entry yet.
    for (auto& [h, stepOwner] : m_stepping)
        if (stepOwner == owner && std::find(m_stoppedWhileStepping.begin(), m_stoppedWhileStepping.end(), h) ==
                                      m_stoppedWhileStepping.end())
            m_stoppedWhileStepping.push_back(h);
    // During ResumeDue, erasing would shift the entries under its index, so emptied ones stay
    // until that pass removes them.
    if (!m_resuming) std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
}

bool SequenceRunner::Due(const Entry& e, int64_t frame, int64_t gameTime, int64_t realTime) const {
    const SequenceWait& w = e.handle.promise().wait;
    if (w.kind != WaitKind::None && frame <= w.afterFrame) return false; // never twice in one frame
    switch (w.kind) {
    case WaitKind::None: return true;
    case WaitKind::Frame: return true;
    case WaitKind::GameTime: return gameTime >= w.until;
    case WaitKind::RealTime: return realTime >= w.until;
    // The condition is called on each pass from the next frame on until it gives true; an empty
    // one counts as true.
    case WaitKind::Until: return !w.condition || w.condition();
    }
    return true;
}

void SequenceRunner::ResumeDue(int64_t frame, int64_t gameTime, int64_t realTime) {
    m_resuming = true;
    // Sequences started during this pass are appended and wait for a later frame.
    const size_t count = m_entries.size();
    // Indexed, because a step may call Start, and the push_back can reallocate m_entries and
    // invalidate references.
    for (size_t i = 0; i < count; ++i) {
        if (!m_entries[i].handle || !HandleTable::Resolve(m_entries[i].owner)) continue;
        if (!Due(m_entries[i], frame, gameTime, realTime)) continue;
        Sequence::Handle h = m_entries[i].handle;
        // Cleared before the resume, since the coroutine writes its next wait while it runs.
        h.promise().wait = {};
        const bool stopped = !Step(h, m_entries[i].ownerPtr);
        if (stopped) m_entries[i].handle = {};
    }
    m_resuming = false;
    // Owners that died before or during the pass are handled here, once no sequence of this pass
    // is running.
    for (Entry& e : m_entries) {
        if (e.handle && !HandleTable::Resolve(e.owner)) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
}

} // namespace engine
