/*
 * Shows how Event copes when a listener edits the list during a raise: one removed before its turn
 * is skipped, and one added has to wait for the next raise.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/scene/event.h"

using namespace engine;

TEST(Event, ListenersMayUnsubscribeAndSubscribeDuringARaise) {
    Event<int> changed;
    std::vector<std::string> heard;
    std::optional<Connection> second, late;
    Connection first = changed.Subscribe([&](int v) {
        heard.push_back("first " + std::to_string(v));
        second.reset(); // removes the next listener before it runs
        // The guard subscribes once; without it the second raise would replace the connection.
        if (!late) late = changed.Subscribe([&](int w) { heard.push_back("late " + std::to_string(w)); });
    });
    second = changed.Subscribe([&](int) { heard.push_back("second"); });
    changed.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1"}));
    changed.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
    first.Reset();
    late.reset();
    EXPECT_FALSE(changed.hasListeners());
}
