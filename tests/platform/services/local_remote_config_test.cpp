/*
 * Runs LocalRemoteConfig against small JSON files in a temporary folder. A fetch takes its values
 * from the document if that is usable, otherwise from the cache left by an earlier fetch,
 * otherwise from the defaults given to the getters, and reports which of these it was. Completion
 * handlers run inside Fetch unless a queue is supplied; then they wait for RunPending. The
 * remaining tests cover the recorded attributes, the type rules of the getters and unsubscribing
 * during a notification.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/services/local_remote_config.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/services_test_util.h"

using namespace engine;
using services_test::ReadText;
using services_test::TempFolder;
using services_test::WriteText;

namespace {

// Three different values, so swapped fields would show up in the test that reads them back.
constexpr RemoteConfigAppAttributes kAttributes{.level = 3, .stars = 27, .daysSinceInstall = 7};

struct FetchResult {
    std::vector<RemoteConfigOrigin> origins;
    int32_t rateUsStars = 0;
};

// Works only without a completion queue, since the result has to be filled before Fetch returns.
// The handler stays subscribed and refers to the local result, so the same config must not fetch
// again afterwards.
FetchResult FetchOnce(LocalRemoteConfig& config) {
    FetchResult result;
    config.SubscribeFetchCompleted([&](RemoteConfigOrigin origin) {
        result.origins.push_back(origin);
        // Read inside the handler, so the new values must be in place before the notification goes
        // out. The fallback 8 differs from the 12 and 5 used in the files and so reveals a
        // default.
        result.rateUsStars = config.GetInt("rate_us_stars", 8);
    });
    config.Fetch({}, kAttributes);
    return result;
}

// Builds nested arrays, for example "[[]]" for a depth of 2.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

} // namespace

TEST(LocalRemoteConfig, OriginFollowsTheDocumentAndTheCache) {
    Log::SetConsoleEnabled(false);
    const std::string validCache = R"({"rate_us_stars": 5})";
    // An empty optional means that the file is not written at all, which differs from a file with
    // unusable content: only the latter is expected to log a warning.
    struct Case {
        const char* name;
        std::optional<std::string> document;
        std::optional<std::string> cache;
        RemoteConfigOrigin origin;
        int32_t rateUsStars;
        bool warned;
    };
    // The number shows the source: 12 from the document, 5 from the cache, 8 from the fallback.
    // "Too deep" has 64 arrays inside an object, 65 levels in all, one above the limit. "Too
    // large" holds 1,048,576 letters plus 9 characters around them, just over 1 MiB.
    const Case cases[] = {
        {"fresh document", R"({"rate_us_stars": 12, "no_ads": true})", std::nullopt, RemoteConfigOrigin::Remote, 12, false},
        {"fresh document beats the cache", R"({"rate_us_stars": 12})", validCache, RemoteConfigOrigin::Remote, 12, false},
        {"no document, cache", std::nullopt, validCache, RemoteConfigOrigin::Cached, 5, false},
        {"malformed document, cache", R"({"rate_us_stars": )", validCache, RemoteConfigOrigin::Cached, 5, true},
        {"document not an object, cache", "[1, 2]", validCache, RemoteConfigOrigin::Cached, 5, true},
        {"too deep, cache", "{\"a\": " + Nested(64) + "}", validCache, RemoteConfigOrigin::Cached, 5, true},
        {"too large, cache", "{\"a\": \"" + std::string(1024 * 1024, 'x') + "\"}", validCache,
         RemoteConfigOrigin::Cached, 5, true},
        {"nothing", std::nullopt, std::nullopt, RemoteConfigOrigin::Default, 8, false},
        {"malformed document, no cache", "not json", std::nullopt, RemoteConfigOrigin::Default, 8, true},
        {"no document, malformed cache", std::nullopt, "{", RemoteConfigOrigin::Default, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.document) WriteText(folder.path() / "remote_config.json", *c.document);
        if (c.cache) WriteText(folder.path() / "remote_config_cache.json", *c.cache);
        // A new capture for each case keeps the warning of one case from counting in the next.
        LogCapture capture;
        LocalRemoteConfig config(LocalRemoteConfigSettings{.dataFolder = folder.path()});

        const FetchResult result = FetchOnce(config);
        // Comparing the whole vector also proves that the handler ran exactly once.
        EXPECT_EQ(result.origins, std::vector<RemoteConfigOrigin>{c.origin});
        EXPECT_EQ(result.rateUsStars, c.rateUsStars);
        EXPECT_EQ(capture.ContainsSubstring("Remote config: cannot use"), c.warned);
        // No temporary file of the cache may be left behind, whether the fetch succeeded or not.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "remote_config_cache.json.tmp"));
    }
    Log::SetConsoleEnabled(true);
}

// A fresh fetch leaves the cache a later run falls back on, and a nesting of exactly 64 levels
// is still accepted.
TEST(LocalRemoteConfig, AFreshFetchIsCachedForTheNextRun) {
    TempFolder folder;
    const auto document = folder.path() / "settings" / "remote.json";
    std::filesystem::create_directories(document.parent_path());
    // The 63 arrays and the enclosing object make exactly 64 levels, the deepest document still
    // accepted.
    WriteText(document, R"({"rate_us_stars": 12, "sale_data": {"monsterDiscounts": [{"id": 2, "discount": 30}]},)"
                        R"( "deep": )" + Nested(63) + "}");
    {
        // The block ends this service before the next one starts, so only the files can carry
        // values over.
        LocalRemoteConfig config(LocalRemoteConfigSettings{.dataFolder = folder.path(), .documentPath = document});
        EXPECT_EQ(config.DocumentPath(), document);
        EXPECT_EQ(FetchOnce(config).origins, std::vector<RemoteConfigOrigin>{RemoteConfigOrigin::Remote});
    }
    // With the document gone, the second service can get its values only from the cache in the
    // data folder.
    std::filesystem::remove(document);
    LocalRemoteConfig nextRun(LocalRemoteConfigSettings{.dataFolder = folder.path(), .documentPath = document});
    const FetchResult result = FetchOnce(nextRun);
    EXPECT_EQ(result.origins, std::vector<RemoteConfigOrigin>{RemoteConfigOrigin::Cached});
    EXPECT_EQ(result.rateUsStars, 12);
    // The spaces of the original document are gone because the value is written out again in
    // compact form.
    EXPECT_EQ(nextRun.GetJson("sale_data", "{}"), R"({"monsterDiscounts":[{"id":2,"discount":30}]})");
}

TEST(LocalRemoteConfig, TheAttributesSentAreRecorded) {
    TempFolder folder;
    LocalRemoteConfig config(LocalRemoteConfigSettings{.dataFolder = folder.path()});
    EXPECT_FALSE(config.LastAppAttributes().has_value());
    // No handler is subscribed here; a fetch must work and be recorded all the same.
    config.Fetch({}, kAttributes);
    EXPECT_EQ(config.FetchCount(), 1);
    EXPECT_TRUE(config.LastUserAttributes().has_value());
    ASSERT_TRUE(config.LastAppAttributes().has_value());
    EXPECT_EQ(config.LastAppAttributes()->level, 3);
    EXPECT_EQ(config.LastAppAttributes()->stars, 27);
    EXPECT_EQ(config.LastAppAttributes()->daysSinceInstall, 7);
    // The folder holds neither a document nor a cache, so the fetch falls through to the defaults.
    EXPECT_EQ(config.LastOrigin(), RemoteConfigOrigin::Default);
}

TEST(LocalRemoteConfig, GettersFallBackOnWrongTypesAndOutOfRangeNumbers) {
    TempFolder folder;
    // Each entry probes one conversion rule. The fallbacks below differ from the stored values, so
    // a result shows clearly whether the value was used.
    WriteText(folder.path() / "remote_config.json", R"({
        "flag": true, "count": 8, "whole_float": 9.0, "big": 3000000000, "half": 1.5, "huge": 1e300,
        "text": "hello", "doc": {"a": [1, 2]}, "doc_text": "{\"a\": 1}", "nothing": null
    })");
    LocalRemoteConfig config(LocalRemoteConfigSettings{.dataFolder = folder.path()});
    config.Fetch({}, kAttributes);

    EXPECT_TRUE(config.GetBool("flag", false));
    // Numbers are not turned into bools: 8 does not count as true.
    EXPECT_FALSE(config.GetBool("count", false));
    EXPECT_TRUE(config.GetBool("missing", true));
    EXPECT_EQ(config.GetInt("count", -1), 8);
    // A float is accepted as an integer only if it is whole: 9.0 gives 9, while 1.5 below is
    // refused instead of rounded.
    EXPECT_EQ(config.GetInt("whole_float", -1), 9);
    // 3,000,000,000 is above 2,147,483,647, the largest int32_t, and must give the fallback, not a
    // wrapped number.
    EXPECT_EQ(config.GetInt("big", -1), -1);
    EXPECT_EQ(config.GetInt("half", -1), -1);
    EXPECT_EQ(config.GetInt("text", -1), -1);
    EXPECT_FLOAT_EQ(config.GetFloat("half", 0), 1.5f);
    EXPECT_FLOAT_EQ(config.GetFloat("count", 0), 8.0f);
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38, so the fallback is
    // returned instead of infinity.
    EXPECT_FLOAT_EQ(config.GetFloat("huge", -1), -1.0f);
    EXPECT_EQ(config.GetString("text", "x"), "hello");
    EXPECT_EQ(config.GetString("count", "x"), "x");
    EXPECT_EQ(config.GetJson("doc", "{}"), R"({"a":[1,2]})");
    // A string that contains JSON is returned as it was written, space included, whereas the real
    // object above is printed compactly.
    EXPECT_EQ(config.GetJson("doc_text", "{}"), R"({"a": 1})");
    // For the getters null counts as missing; KindOf below still tells the two apart.
    EXPECT_EQ(config.GetJson("nothing", "{}"), "{}");
    EXPECT_EQ(config.GetJson("missing", "{}"), "{}");

    EXPECT_EQ(config.KindOf("flag"), RemoteValueKind::Bool);
    EXPECT_EQ(config.KindOf("count"), RemoteValueKind::Integer);
    EXPECT_EQ(config.KindOf("half"), RemoteValueKind::Float);
    EXPECT_EQ(config.KindOf("doc"), RemoteValueKind::Object);
    EXPECT_EQ(config.KindOf("nothing"), RemoteValueKind::Null);
    EXPECT_EQ(config.KindOf("missing"), RemoteValueKind::Missing);
}

TEST(LocalRemoteConfig, WithAQueueTheCompletionArrivesAtTheNextRunPending) {
    TempFolder folder;
    // Declared outside the block so that the queue outlives the service that posts to it.
    MainThreadQueue queue;
    std::vector<RemoteConfigOrigin> origins;
    {
        LocalRemoteConfig config(
            LocalRemoteConfigSettings{.dataFolder = folder.path(), .completionQueue = &queue});
        config.SubscribeFetchCompleted([&](RemoteConfigOrigin origin) { origins.push_back(origin); });
        config.Fetch({}, kAttributes);
        // With a queue, Fetch only posts the completion, so the handler must not have run yet.
        EXPECT_TRUE(origins.empty());
        queue.RunPending();
        EXPECT_EQ(origins, std::vector<RemoteConfigOrigin>{RemoteConfigOrigin::Default});

        config.Fetch({}, kAttributes); // still queued when the service goes away
    }
    // The second completion is still in the queue although its service is gone. Running it must
    // neither touch the service nor call the handler, so the count stays at one.
    queue.RunPending();
    EXPECT_EQ(origins.size(), 1u);
}

TEST(LocalRemoteConfig, AHandlerMayUnsubscribeDuringTheNotification) {
    TempFolder folder;
    LocalRemoteConfig config(LocalRemoteConfigSettings{.dataFolder = folder.path()});
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference and reads the real id only
    // when it runs.
    IRemoteConfigService::SubscriptionId second = 0;
    const auto first = config.SubscribeFetchCompleted([&](RemoteConfigOrigin) {
        calls.push_back("first");
        // The second handler is removed while the notification is under way and before its turn,
        // so it must be skipped in this same round.
        config.UnsubscribeFetchCompleted(second);
    });
    second = config.SubscribeFetchCompleted([&](RemoteConfigOrigin) { calls.push_back("second"); });
    // Zero is never expected as a real id, which lets the variable above start at 0 to mean no
    // subscription.
    EXPECT_NE(first, 0u);
    config.Fetch({}, kAttributes);
    config.UnsubscribeFetchCompleted(first);
    config.Fetch({}, kAttributes);
    // The first fetch calls only the first handler, and by the second fetch both are gone, which
    // leaves a single entry.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}
