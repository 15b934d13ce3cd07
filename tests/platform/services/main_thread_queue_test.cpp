/*
 * Exercises a queue that is filled through Post, from the same or another thread, and emptied by
 * the thread that calls RunPending. PendingCount tells what is waiting and RunPending returns how
 * many actions it ran, so the counts show which call an action belonged to. The cases fix the
 * order and thread of execution, what becomes of actions posted during a run, and what a throwing
 * action does to the rest.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/log/log.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/services_test_util.h"

using namespace engine;

TEST(MainThreadQueue, ActionsFromAnotherThreadRunOnlyInRunPendingOnTheCallingThread) {
    MainThreadQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            queue.Post([&order, &ranOn, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
    });
    // order and ranOn have no lock, so this thread may touch them only once the poster has ended.
    poster.join();

    EXPECT_TRUE(order.empty());
    EXPECT_EQ(queue.PendingCount(), 100u);
    EXPECT_EQ(queue.RunPending(), 100u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(ranOn[i], std::this_thread::get_id());
    }
    EXPECT_EQ(queue.RunPending(), 0u);
}

TEST(MainThreadQueue, AnActionThatPostsAnotherRunsItAtTheNextCall) {
    MainThreadQueue queue;
    int second = 0;
    queue.Post([&] { queue.Post([&] { ++second; }); });
    // The inner action arrives while this call is running and waits for the next one, so an action
    // that keeps reposting itself cannot trap the caller.
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(second, 1);
}

// A poster on another thread must never wait for the action the main thread is running.
TEST(MainThreadQueue, PostingWhileAnActionRunsDoesNotWait) {
    MainThreadQueue queue;
    std::atomic<bool> posted{false};
    bool sawPost = false;
    queue.Post([&] {
        std::thread poster([&] {
            queue.Post([] {});
            posted = true;
        });
        // If RunPending held the queue's lock around the action, posted would stay false and this
        // wait would give up after 3000 ms.
        sawPost = services_test::WaitUntil([&] { return posted.load(); });
        poster.join();
    });
    queue.RunPending();
    EXPECT_TRUE(sawPost);
    EXPECT_EQ(queue.PendingCount(), 1u);
}

TEST(MainThreadQueue, AThrowingActionIsLoggedAndTheRestStillRun) {
    Log::SetConsoleEnabled(false);
    LogCapture capture;
    MainThreadQueue queue;
    int ran = 0;
    queue.Post([] { throw std::runtime_error("boom"); });
    queue.Post([&] { ++ran; });
    // A throwing action counts as run: 2 is returned although ran reaches 1.
    EXPECT_EQ(queue.RunPending(), 2u);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(capture.Contains("Main-thread action failed: boom"));
    Log::SetConsoleEnabled(true);
}
