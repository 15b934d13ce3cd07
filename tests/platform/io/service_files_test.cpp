// The file handling of the local services: the analytics log and the remote configuration's
// document and cache, against links and FIFOs planted in the data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "file_faults.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/services/local_analytics.h"
#include "platform/services/local_remote_config.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder holding a file named "victim" with known text. Links planted by
// the tests point at it, so a write that follows a link shows up as changed text.
class ServiceFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        char pattern[] = "/tmp/stomp_service_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir / "victim") << "precious";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        Log::SetConsoleEnabled(true);
    }
    // Reads the victim back. A failed read is recorded as a test failure and the function still
    // returns.
    std::string Victim() const {
        std::string text;
        EXPECT_EQ(ReadWholeFile((dir / "victim").string(), text), ReadFileStatus::Ok);
        return text;
    }
    fs::path dir;
};

} // namespace

TEST_F(ServiceFilesTest, AnalyticsNeverAppendsThroughALink) {
    fs::create_symlink(dir / "victim", dir / LocalAnalytics::kFileName);
    LocalAnalytics analytics(dir);
    LogCapture cap;
    analytics.SendCustomEvent("level_start", {});
    EXPECT_EQ(Victim(), "precious");
    EXPECT_TRUE(cap.ContainsSubstring("Analytics: could not write"));
    // The link is still there, so the append was refused. Replacing the link with a new log file
    // would also have spared the victim, but it is not what is expected.
    EXPECT_TRUE(fs::is_symlink(dir / LocalAnalytics::kFileName));
}

TEST_F(ServiceFilesTest, RemoteConfigCacheIsWrittenFreshAndAFifoDocumentNeverBlocks) {
    std::ofstream(dir / LocalRemoteConfig::kDocumentFileName) << R"({"rateUsStars":7})";
    // The link sits on the temporary name used while the cache is written, so the save has to get
    // rid of it before it creates its own file.
    fs::create_symlink(dir / "victim", dir / (std::string(LocalRemoteConfig::kCacheFileName) + ".tmp"));
    {
        // This fetch reads the document and leaves the value 7 in the cache. The FIFO cases below
        // depend on that cache, so it has to come first.
        LocalRemoteConfig config({.dataFolder = dir});
        config.Fetch({}, {});
        EXPECT_EQ(config.GetInt("rateUsStars", 0), 7);
    }
    EXPECT_EQ(Victim(), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / LocalRemoteConfig::kCacheFileName)));

    // A FIFO as the document (or as the one named on the command line) falls back to the cache at once.
    const fs::path fifo = dir / "named.json";
    fs::remove(dir / LocalRemoteConfig::kDocumentFileName);
    ASSERT_EQ(::mkfifo((dir / LocalRemoteConfig::kDocumentFileName).c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // An empty path stands for the default document in the data folder, so the loop covers both
    // ways of choosing the document.
    for (const fs::path& document : {fs::path(), fifo}) {
        LogCapture cap;
        LocalRemoteConfig config({.dataFolder = dir, .documentPath = document});
        const fs::path opened = document.empty() ? dir / LocalRemoteConfig::kDocumentFileName : document;
        // The helper needs the FIFO that Fetch really opens. If the call did block, opening
        // another name for writing would not release it and the test would hang.
        EXPECT_TRUE(test_faults::ReturnsWithoutWaiting([&] { config.Fetch({}, {}); }, opened.string()));
        EXPECT_EQ(config.LastOrigin(), RemoteConfigOrigin::Cached);
        // The fallback passed in is 0 and the document cannot be read, so 7 can come from nowhere
        // but the cache.
        EXPECT_EQ(config.GetInt("rateUsStars", 0), 7);
        EXPECT_TRUE(cap.ContainsSubstring("not a regular file"));
    }

    // A named document that is missing is said by name.
    LogCapture cap;
    LocalRemoteConfig config({.dataFolder = dir, .documentPath = dir / "nowhere.json"});
    config.Fetch({}, {});
    EXPECT_TRUE(cap.ContainsSubstring((dir / "nowhere.json").string() + " not found"));
}

// With no data folder the services keep nothing, and never write into the working folder.
TEST_F(ServiceFilesTest, WithoutADataFolderNothingLandsInTheWorkingFolder) {
    const fs::path before = fs::current_path();
    // Makes the scratch folder the working folder, so a file written to a bare relative name would
    // land where the checks below can find it.
    fs::current_path(dir);
    // A bait: with an empty data folder, joining the path gives just the file name, which would
    // find this document. The expected origin is Default, so it must be ignored.
    std::ofstream(LocalRemoteConfig::kDocumentFileName) << R"({"rateUsStars":7})";
    {
        LogCapture cap;
        LocalAnalytics analytics(fs::path{});
        analytics.SendCustomEvent("level_start", {});
        analytics.SendCustomEvent("level_end", {});
        // Two events are sent but one line is expected, so the notice is not repeated for each
        // event.
        EXPECT_EQ(cap.Count("Analytics: no data folder; events are not recorded"), 1);
        LocalRemoteConfig config({});
        config.Fetch({}, {});
        EXPECT_EQ(config.LastOrigin(), RemoteConfigOrigin::Default);
    }
    // Goes back before TearDown deletes the scratch folder, which would otherwise still be the
    // working folder of later tests.
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(dir / LocalAnalytics::kFileName));
    EXPECT_FALSE(fs::exists(dir / LocalRemoteConfig::kCacheFileName));
}
