#pragma once
// Multicast events without results. Listeners subscribe (usually when enabled) and get a
// Connection; the connection unsubscribes when reset or destroyed. A listener may unsubscribe
// itself or others, or subscribe new listeners, during a raise: removed ones are skipped, new ones
// first hear the next raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : m_disconnect(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : m_disconnect(std::move(other.m_disconnect)) { other.m_disconnect = {}; }
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Reset();
            m_disconnect = std::move(other.m_disconnect);
            other.m_disconnect = {};
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Reset(); }
    void Reset() {
        if (m_disconnect) {
            auto d = std::move(m_disconnect);
            m_disconnect = {};
            d();
        }
    }
    bool connected() const { return static_cast<bool>(m_disconnect); }

private:
    std::function<void()> m_disconnect;
};

template <class... Args> class Event {
public:
    Event() : m_state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Connection Subscribe(std::function<void(Args...)> listener) {
        const uint64_t id = ++m_state->nextId;
        m_state->listeners.push_back({id, std::move(listener)});
        std::weak_ptr<State> weak = m_state;
        return Connection([weak, id] {
            if (auto s = weak.lock())
                for (auto& l : s->listeners)
                    if (l.id == id) l.fn = nullptr;
        });
    }
    bool hasListeners() const {
        for (auto& l : m_state->listeners)
            if (l.fn) return true;
        return false;
    }
    void Raise(Args... args) {
        std::shared_ptr<State> keep = m_state;
        ++keep->raising;
        const size_t count = keep->listeners.size();
        for (size_t i = 0; i < count; ++i) {
            if (!keep->listeners[i].fn) continue;
            auto fn = keep->listeners[i].fn; // the listener may unsubscribe itself while running
            fn(args...);
        }
        if (--keep->raising == 0)
            std::erase_if(keep->listeners, [](const Listener& l) { return !l.fn; });
    }
    void Clear() {
        for (auto& l : m_state->listeners) l.fn = nullptr;
    }

private:
    struct Listener {
        uint64_t id;
        std::function<void(Args...)> fn;
    };
    struct State {
        std::vector<Listener> listeners;
        uint64_t nextId = 0;
        int raising = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace engine
