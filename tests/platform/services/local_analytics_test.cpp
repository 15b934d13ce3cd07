/*
 * Sends events through LocalAnalytics into a temporary folder and reads the resulting files back
 * as JSON, one object per line. The tests pin the order and types of the fields, the replacement
 * of invalid text, the rotation to a second file at a size limit, and the single log message when
 * writing fails. Files are read while the service is still alive, so an event has to be on disk by
 * the time its send call returns.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/services/local_analytics.h"
#include "platform/services/services_test_util.h"

using namespace engine;
using services_test::ReadText;
using services_test::TempFolder;
using Json = nlohmann::ordered_json;

namespace {

// An empty or half-written line also fails to parse, so callers check the format of the whole file
// just by reading it.
std::vector<Json> ReadLines(const std::filesystem::path& path) {
    std::vector<Json> lines;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) lines.push_back(Json::parse(line)); // throws (fails the test) on a bad line
    return lines;
}

// "2024-05-01T12:00:00.123Z"
bool IsUtcTimestamp(const std::string& text) {
    // A 'd' stands for any digit and other characters for themselves. Only the shape is checked: a
    // month of 99 would pass.
    const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    // Comparing the lengths first keeps the index valid for both strings in the loop.
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        // isdigit is undefined for negative values, which a plain char above 127 may have, hence
        // the cast.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

// Gives the keys in file order, because ordered_json keeps it; the default nlohmann json type
// would sort them and hide a wrong order.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

} // namespace

TEST(LocalAnalytics, EachEventIsOneJsonLineWithItsParametersInOrder) {
    TempFolder folder;
    LocalAnalytics analytics(folder.path());
    // The values cover text, integer, fraction and bool, so the checks below can tell whether each
    // keeps its JSON type.
    analytics.SendCustomEvent("level_start", {{"mode", "normal"},
                                              {"level", int64_t{3}},
                                              {"monster", int64_t{0}},
                                              {"version", "1.0"},
                                              {"ad_engine", "LocalAds_2.12.0-Beta"},
                                              {"controls", "Swipe"},
                                              {"ratio", 0.5},
                                              {"first", true}});
    analytics.SendCustomEvent("R7");
    analytics.SendAdStart(true, "LocalAds", "revive");
    analytics.SendAdComplete(false, "LocalAds", "", {{"no_ads", false}});

    const std::vector<Json> lines = ReadLines(folder.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);

    for (const Json& line : lines) EXPECT_TRUE(IsUtcTimestamp(line["time"].get<std::string>())) << line["time"];

    EXPECT_EQ(Keys(lines[0]), (std::vector<std::string>{"time", "kind", "name", "params"}));
    EXPECT_EQ(lines[0]["kind"], "custom");
    EXPECT_EQ(lines[0]["name"], "level_start");
    EXPECT_EQ(Keys(lines[0]["params"]), (std::vector<std::string>{"mode", "level", "monster", "version", "ad_engine",
                                                                  "controls", "ratio", "first"}));
    EXPECT_EQ(lines[0]["params"]["mode"], "normal");
    // The type needs its own check because nlohmann compares numbers by value, and 3.0 would also
    // equal 3.
    EXPECT_TRUE(lines[0]["params"]["level"].is_number_integer());
    EXPECT_EQ(lines[0]["params"]["level"], 3);
    EXPECT_EQ(lines[0]["params"]["ratio"], 0.5);
    EXPECT_EQ(lines[0]["params"]["first"], true);

    EXPECT_EQ(lines[1]["name"], "R7");
    // An event sent without parameters still has the field, as an empty object, so readers need no
    // special case.
    EXPECT_EQ(lines[1]["params"], Json::object());

    EXPECT_EQ(lines[2]["kind"], "ad_start");
    EXPECT_EQ(lines[2]["rewarded"], true);
    EXPECT_EQ(lines[2]["network"], "LocalAds");
    EXPECT_EQ(lines[2]["placement"], "revive");

    EXPECT_EQ(lines[3]["kind"], "ad_complete");
    EXPECT_EQ(lines[3]["rewarded"], false);
    EXPECT_TRUE(lines[3]["placement"].is_null());
    EXPECT_EQ(lines[3]["params"]["no_ads"], false);
}

TEST(LocalAnalytics, TextThatIsNotUtf8StillMakesAValidLine) {
    TempFolder folder;
    LocalAnalytics analytics(folder.path());
    // The byte 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte that "(" is not.
    // Strict JSON output would throw on either.
    analytics.SendCustomEvent("bad\xff", {{"text", "\xc3("}});
    const std::vector<Json> lines = ReadLines(folder.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // The bad byte is replaced by U+FFFD, which is EF BF BD in UTF-8, and the text before it is
    // kept.
    EXPECT_EQ(lines[0]["name"], "bad\xEF\xBF\xBD");
}

TEST(LocalAnalytics, TheFileRotatesBeforeItPassesItsLimitAndNoEventIsLost) {
    TempFolder folder;
    // An event line takes roughly 80 bytes, so 12 of them pass the 400 byte limit more than once.
    LocalAnalytics analytics(LocalAnalyticsSettings{.folder = folder.path(), .maxFileBytes = 400});
    const int events = 12;
    for (int i = 0; i < events; ++i) analytics.SendCustomEvent("tick", {{"n", int64_t{i}}});

    const auto current = folder.path() / "analytics.jsonl";
    const auto rotated = folder.path() / "analytics.1.jsonl";
    ASSERT_TRUE(std::filesystem::exists(rotated));
    // The limit holds for both files, so rotation has to happen before the write that would exceed
    // it, not after.
    EXPECT_LE(std::filesystem::file_size(current), 400u);
    EXPECT_LE(std::filesystem::file_size(rotated), 400u);

    // The rotated file holds the events just before the current file's, without a gap.
    std::vector<Json> lines = ReadLines(rotated);
    const std::vector<Json> newer = ReadLines(current);
    lines.insert(lines.end(), newer.begin(), newer.end());
    // Guards the checks below against passing on almost nothing.
    ASSERT_GE(lines.size(), 4u);
    // Only one rotated file is read, and older events may have gone with an earlier rotation, so
    // the run starts at whatever number comes first instead of 0.
    const int first = lines.front()["params"]["n"].get<int>();
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["params"]["n"].get<int>(), first + int(i));
    // The newest event, number 11, must be in the current file.
    EXPECT_EQ(lines.back()["params"]["n"], events - 1);
}

TEST(LocalAnalytics, AWriteFailureIsLoggedOnceAndNeverThrows) {
    Log::SetConsoleEnabled(false);
    TempFolder folder;
    // A regular file sits where the path needs a folder, so "blocker/data" cannot be created and
    // writing fails on any platform.
    services_test::WriteText(folder.path() / "blocker", "a file where a folder should be");
    LogCapture capture;
    LocalAnalytics analytics(folder.path() / "blocker" / "data");
    for (int i = 0; i < 3; ++i) analytics.SendCustomEvent("level_end");
    analytics.SendAdStart(false, "LocalAds", "level_end");

    // Four sends fail, three custom events and one advert start, yet only the first failure may be
    // logged.
    int failures = 0;
    for (const LogLine& line : capture.lines())
        if (line.text.starts_with("Analytics: could not write")) ++failures;
    EXPECT_EQ(failures, 1);
    Log::SetConsoleEnabled(true);
}
