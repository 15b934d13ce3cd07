/*
 * Checks how fetched settings reach RemoteSettings and the sale data, and what is kept when a
 * value is missing or bad. A test writes a JSON document where the local service looks for it,
 * runs Fetch, then compares the static settings, the sale asset and the log. Values from a fresh
 * answer are applied, while a cached answer leaves the defaults alone. The settings are shared by
 * the whole process, so a test that fetches more than once resets them in between when it needs
 * the defaults back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings_records.h"
#include "platform/services/local_remote_config.h"
#include "platform/services/services_test_util.h"
#include "services/remote_config.h"
#include "services_fixture.h"

namespace {
const char* const kNewSettings = "RemoteConfig: New settings loaded this session; update values accordingly.";
const char* const kCachedSettings =
    "RemoteConfig: No settings loaded this session; using cached values from a previous session.";
const char* const kDefaultSettings = "RemoteConfig: No settings loaded this session; using default values.";

// Comparing all settings at once also catches a fetch that changes a key it was not given.
struct Values {
    bool noAds, noTimerOnNormal;
    int rateUsStars;
    bool raptorOldFb, onlyRewardedFb;
    std::string adSettings;
    bool operator==(const Values&) const = default;
};
// The list is positional and must follow the member order of Values. Two swapped bools would still
// compile and compare the wrong settings.
Values Current() {
    return {RemoteSettings::Current().noAds,       RemoteSettings::Current().noTimerOnNormal, RemoteSettings::Current().rateUsStars,
            RemoteSettings::Current().raptorOldFb, RemoteSettings::Current().onlyRewardedFb,  RemoteSettings::Current().adSettings};
}
// What ResetToDefaults must restore. rateUsStars is 8 and noTimerOnNormal is true, so a value that
// was merely zeroed does not pass for a default.
const Values kDefaults{false, true, 8, false, false, "{}"};

std::string SaleDocument(int discount) {
    return R"({"monsterDiscounts":[{"id":"Kong","discount":)" + std::to_string(discount) + "}]}";
}
} // namespace

class RemoteConfigTest : public ServicesFixture {
public:
    services_test::TempFolder folder;
    // Not owned: it points into the service held by services and has to be fetched again whenever
    // SetRemoteConfig installs another one.
    engine::LocalRemoteConfig* config = nullptr;

    // The base set-up comes first because it creates the world and services used here. The sale
    // file is written before the assets folder is switched and before saleData is given its name,
    // so the asset can be found. Kong starts at a discount of 20.
    void SetUp() override {
        ServicesFixture::SetUp();
        std::filesystem::create_directories(folder.path() / "assets" / "settings");
        WriteFile(folder.path() / "assets" / "settings" / "sale.json", SaleDocument(20));
        engine::Assets::SetDir((folder.path() / "assets").string());
        // No completion queue is given, so a fetch is answered before Fetch returns and the tests
        // can check results without running a frame.
        services->SetRemoteConfig(std::make_unique<engine::LocalRemoteConfig>(
            engine::LocalRemoteConfigSettings{.dataFolder = folder.path() / "data"}));
        config = static_cast<engine::LocalRemoteConfig*>(services->remoteConfig());
        world->CreateGameObject("GameManager")->AddComponent<GameManager>()->saleData.SetName("sale");
    }
    // The world goes first, then the shared assets folder is restored for other tests.
    void TearDown() override {
        ServicesFixture::TearDown();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
    }
    // The temporary stream closes at the end of its statement, so the whole text is in the file
    // before anything reads it. An existing file is overwritten.
    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteDocument(const std::string& text) { WriteFile(config->DocumentPath(), text); }
    // The RemoteConfig object is gone when this returns. An answer that comes later, as in the
    // queued test at the end, must still be applied without it.
    void Fetch() {
        RemoteConfig instance;
        instance.Init({}, {.level = 3, .stars = 7, .daysSinceInstall = 2});
    }
    SaleData& Sale() { return *GameManager::Instance()->saleData.get(); }
};

TEST_F(RemoteConfigTest, OnlyAFreshFetchAppliesValuesAndEachOriginWritesItsLine) {
    // Fresh: every key applied, the attributes sent.
    WriteDocument(R"({"no_ads": true, "no_timer_on_normal": false, "rate_us_stars": 12, "raptor_old_fb": true,
                      "only_rewarded_fb": true, "ad_settings": {"a": 1}, "sale_data": ")" +
                  std::string(R"({\"monsterDiscounts\":[{\"id\":\"Raptor\",\"discount\":50}]})") + R"("})");
    {
        engine::LogCapture log;
        Fetch();
        EXPECT_TRUE(log.Contains(kNewSettings));
    }
    // ad_settings arrives as an object and is kept as compact text, so the space in {"a": 1}
    // disappears. sale_data, by contrast, arrives as a string that itself contains JSON.
    EXPECT_EQ(Current(), (Values{true, false, 12, true, true, R"({"a":1})"}));
    // Asserted, not just expected, because the next lines index the first entry. A size of 1 also
    // shows that Raptor replaced the Kong entry from the file instead of joining it.
    ASSERT_EQ(Sale().monsterDiscounts.size(), 1u);
    EXPECT_EQ(Sale().monsterDiscounts[0].id, MonsterId::Raptor);
    EXPECT_EQ(Sale().monsterDiscounts[0].discount, 50);
    ASSERT_TRUE(config->LastAppAttributes());
    EXPECT_EQ(config->LastAppAttributes()->level, 3);
    EXPECT_EQ(config->LastAppAttributes()->stars, 7);
    EXPECT_EQ(config->LastAppAttributes()->daysSinceInstall, 2);

    // A later run without an answer: the cached values are not applied, the defaults stay.
    RemoteConfig::ResetToDefaults();
    // Removing the document leaves the cache written by the first fetch. That cache still says 12
    // stars, so finding 8 afterwards proves it was not applied.
    std::filesystem::remove(config->DocumentPath());
    {
        engine::LogCapture log;
        Fetch();
        EXPECT_TRUE(log.Contains(kCachedSettings));
    }
    EXPECT_EQ(Current(), kDefaults);

    // Neither answer nor cache.
    std::filesystem::remove(config->CachePath());
    {
        engine::LogCapture log;
        Fetch();
        EXPECT_TRUE(log.Contains(kDefaultSettings));
    }
    EXPECT_EQ(Current(), kDefaults);

    // Any other origin: nothing at all.
    engine::LogCapture log;
    RemoteConfig::ApplyRemoteSettings(7, config);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RemoteConfigTest, ARemoteValueOfTheWrongTypeOrOutOfRangeKeepsItsDefault) {
    struct Case {
        const char* document;
        Values expected;
        const char* line; // "" for none
    };
    // Each bad value costs only its own key and logs one reason. 5000000000 does not fit a 32-bit
    // int, so it must be refused before any narrowing. In the last case 12.0 counts as whole and
    // is applied, while null leaves no_ads at its default without a complaint.
    const Case cases[] = {
        {R"({"no_ads": "yes"})", kDefaults, R"(RemoteConfig: "no_ads" is not a bool; using the default)"},
        {R"({"no_timer_on_normal": 0})", kDefaults, R"(RemoteConfig: "no_timer_on_normal" is not a bool; using the default)"},
        {R"({"rate_us_stars": "12"})", kDefaults, R"(RemoteConfig: "rate_us_stars" is not a number; using the default)"},
        {R"({"rate_us_stars": 12.5})", kDefaults,
         R"(RemoteConfig: "rate_us_stars" is not a whole number from 0 to 1000000; using the default)"},
        {R"({"rate_us_stars": -3})", kDefaults,
         R"(RemoteConfig: "rate_us_stars" is not a whole number from 0 to 1000000; using the default)"},
        {R"({"rate_us_stars": 5000000000})", kDefaults,
         R"(RemoteConfig: "rate_us_stars" is not a whole number from 0 to 1000000; using the default)"},
        {R"({"rate_us_stars": 12.0, "no_ads": null})", {false, true, 12, false, false, "{}"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // The settings outlive a pass of the loop, so without this a value applied by one case
        // would be taken for the default in the next.
        RemoteConfig::ResetToDefaults();
        WriteDocument(c.document);
        engine::LogCapture log;
        Fetch();
        EXPECT_EQ(Current(), c.expected);
        if (*c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        } else {
            EXPECT_EQ(log.lines().size(), 1u) ; // the origin line only
        }
    }
}

TEST_F(RemoteConfigTest, SaleDataIsAppliedOnlyWhenValidAndWithinTheLengthLimit) {
    // Pads with spaces after the opening brace, where JSON ignores them, so only the length
    // changes. The document has 50 characters, so padded(100000) inserts 99950. A length below the
    // document's own would wrap the unsigned subtraction.
    const auto padded = [](int length) {
        std::string doc = SaleDocument(35);
        doc.insert(1, static_cast<size_t>(length) - doc.size(), ' ');
        return doc;
    };
    struct Case {
        const char* name;
        std::string document;
        int expectedDiscount; // Kong's discount afterwards (20 before)
        bool bad;
    };
    // A discount of 35 means the document was applied, 20 that it was not. One bad entry rejects
    // the whole document, including the valid Kong entry before it. An empty object succeeds yet
    // changes nothing, because a field that is not named keeps its value.
    const Case cases[] = {
        {"exactly the limit", padded(100000), 35, false},
        {"one past the limit", padded(100001), 20, true},
        {"not JSON", R"({"monsterDiscounts":[{"id":"Kong","discount":35}])", 20, true},
        {"not an object", "[1, 2]", 20, true},
        {"one bad entry", R"({"monsterDiscounts":[{"id":"Kong","discount":35},{"id":"Godzilla"}]})", 20, true},
        {"names no field", "{}", 20, false},
        // A key this build does not know is skipped, not a reason to drop every discount.
        {"only an unknown key", R"({"monsterDiscount":[]})", 20, false},
        {"unknown keys beside known ones", R"({"season":"summer","monsterDiscounts":[{"id":"Kong","discount":35,"badge":1}]})",
         35, false},
        {"an unknown key and a bad value", R"({"season":"summer","monsterDiscounts":[{"id":"Kong","discount":"half"}]})",
         20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that succeed leave 35 behind, so every case starts again from 20.
        Sale().monsterDiscounts = {{MonsterId::Kong, 20}};
        engine::LogCapture log;
        EXPECT_EQ(RemoteConfig::OverwriteSaleData(c.document, Sale()), !c.bad);
        EXPECT_EQ(Sale().GetMonsterDiscount(MonsterId::Kong), c.expectedDiscount);
        EXPECT_EQ(Sale().monsterDiscounts.size(), 1u);
    }
    {
        engine::LogCapture log;
        // The Kong entry has no discount and is still accepted, so leaving that field out is not
        // an error. It was the id Godzilla that spoiled the entry above.
        ASSERT_TRUE(RemoteConfig::OverwriteSaleData(R"({"season":"summer","monsterDiscounts":[{"id":"Kong","badge":1}]})", Sale()));
        EXPECT_TRUE(log.Contains(R"(RemoteConfig: unknown key "season" in sale_data ignored)"));
        EXPECT_TRUE(log.Contains(R"(RemoteConfig: unknown key "badge" in sale_data monsterDiscounts ignored)"));
    }

    // Through a fetch: "Bad sale data" is logged and the other keys of the fetch stay applied.
    Sale().monsterDiscounts = {{MonsterId::Kong, 20}};
    WriteDocument(R"({"rate_us_stars": 3, "sale_data": "{\"monsterDiscounts\": [}"})");
    engine::LogCapture log;
    Fetch();
    EXPECT_TRUE(log.Contains("Bad sale data"));
    EXPECT_EQ(RemoteSettings::Current().rateUsStars, 3);
    EXPECT_EQ(Sale().GetMonsterDiscount(MonsterId::Kong), 20);
}

TEST_F(RemoteConfigTest, NoAdsArrivingWithinTheFirstSecondLimitsTheSdkToRewardedVideos) {
    // With a completion queue the answer waits for the main thread, which lets the test place it
    // between the fetch and the SDK set-up. The data folder is unchanged, so the document path
    // stays inside the test's own folder.
    services->SetRemoteConfig(std::make_unique<engine::LocalRemoteConfig>(engine::LocalRemoteConfigSettings{
        .dataFolder = folder.path() / "data", .completionQueue = &services->mainThreadQueue()}));
    config = static_cast<engine::LocalRemoteConfig*>(services->remoteConfig());
    WriteDocument(R"({"no_ads": true})");
    Fetch(); // answers at the next frame, as a real service would answer later
    EXPECT_FALSE(RemoteSettings::Current().noAds);
    // The key only needs the valid form of 48 lowercase hexadecimal characters; without one the
    // SDK would not be initialised and adTypes would stay -1.
    SetAdAppKeyOverride(std::string(48, 'a')); // this test's assets folder has no services settings
    GameManager::Instance()->gameObject()->AddComponent<AdManager>();
    // 55 frames of 0.02 s: the answer is applied on the first, and the SDK is set up after one
    // second, when no_ads is already true.
    RunFor(1.1);
    EXPECT_TRUE(RemoteSettings::Current().noAds);
    // Compared for equality, so an interstitial bit next to the rewarded one would fail.
    EXPECT_EQ(sdk->adTypes, engine::AdType::RewardedVideo);
}
