#pragma once
// Events of interface widgets (a button's click, a toggle's change). Two kinds of listeners:
// callbacks added in code, and bindings authored in scene files as (target, operation) pairs,
//   "onClick": [{"target": 12, "call": "OnBuyPressed"}]
// where the target is an object id (the operation runs on every component of that object that has
// it; "SetActive" shows or hides the object itself) or a component id (that component only). Bindings run first, in order, then callbacks.
// Listeners may add or remove listeners and destroy objects while the event runs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/object.h"

namespace engine {

struct OperationArgs;

struct UIBinding {
    Ref<Object> target;
    std::string call;
    int intArgument = 0;            // passed to operations taking an int (or a bool: != 0)
    float floatArgument = 0.0f;
    std::string stringArgument{};
    bool passValue = true;          // value events: the event's value replaces the arguments
};

// Runs one binding; false (and a log line naming the problem) when nothing could be called.
bool InvokeBinding(const UIBinding& binding, const OperationArgs& args);

template <class... A> class UIEventOf {
public:
    using Callback = std::function<void(A...)>;
    std::vector<UIBinding> bindings;

    // Returns an id for RemoveListener.
    int AddListener(Callback callback) {
        m_listeners.emplace_back(++m_nextId, std::move(callback));
        return m_nextId;
    }
    void RemoveListener(int id) { std::erase_if(m_listeners, [&](const auto& l) { return l.first == id; }); }
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size() + bindings.size(); }

    void Invoke(A... values) const {
        const std::vector<UIBinding> authored = bindings;
        for (const UIBinding& b : authored) RunBinding(b, values...);
        const auto listeners = m_listeners;   // listeners may change the list
        for (const auto& [id, callback] : listeners)
            if (callback) callback(values...);
    }

private:
    static void RunBinding(const UIBinding& b);
    static void RunBinding(const UIBinding& b, bool value);
    static void RunBinding(const UIBinding& b, float value);
    std::vector<std::pair<int, Callback>> m_listeners;
    int m_nextId = 0;
};

using UIEvent = UIEventOf<>;
using UIEventBool = UIEventOf<bool>;
using UIEventFloat = UIEventOf<float>;

void RunUiBinding(const UIBinding& b);
void RunUiBinding(const UIBinding& b, bool value);
void RunUiBinding(const UIBinding& b, float value);
template <class... A> void UIEventOf<A...>::RunBinding(const UIBinding& b) { RunUiBinding(b); }
template <class... A> void UIEventOf<A...>::RunBinding(const UIBinding& b, bool value) { RunUiBinding(b, value); }
template <class... A> void UIEventOf<A...>::RunBinding(const UIBinding& b, float value) { RunUiBinding(b, value); }

} // namespace engine
