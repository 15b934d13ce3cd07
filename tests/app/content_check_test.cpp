// The content check on small content folders built per test: a clean folder passes, and each kind of
// fault is reported under the file and object that hold it.
#include "app/content_check.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include "app/game_setup.h"
#include "core/upgrades.h"
#include "platform/app/launch_options.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/type_registry.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Each check here starts from a small content folder that is meant to pass, held in memory as JSON
// by Content. A test or a table row edits that JSON or adds files, then Check writes it to a
// temporary folder, points the process-wide assets folder there and runs CheckContent. The edits
// must therefore come before Check, and the fixture puts the old assets folder back afterwards. A
// table row passes when one reported problem matches its file, object and text, so further
// problems from the same fault do not fail it. The last two tests need no folder: they hold the
// field roles against the type registry and try the command line flag.
const char* const kGameSoundIds[] = {
    "music", "Click", "ClockTick", "CoinCollected", "RageCollected", "HeartCollected", "PlayerHit",
    "PlayerHitsBoss", "BossDeath", "Monster_Rage", "LaserBotSpawn", "LaserBotDespawn", "LaserShot",
    "Monster_Footstep0", "Monster_Footstep1", "Monster_FootstepWater0", "Monster_FootstepWater1",
    "Monster_Breath", "Building_Crash0", "Building_Crash1", "Explosion1", "Explosion2", "Explosion3",
    "HalloweenPumpkin"};

// A WAV file's bytes: a 16-bit mono header at 8000 Hz whose data chunk claims `claimed` bytes, followed
// by `held` bytes of silence.
std::string Wav(uint32_t claimed, uint32_t held) {
    std::string out;
    // WAV numbers are little endian, lowest byte first: 8000 is 0x1F40 and goes out as 40 1F 00
    // 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](uint16_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8); };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples. It follows the bytes really held, so
    // a false claim sits in the data chunk alone. Wav(800, 800) writes 836 here and is 844 bytes
    // long.
    u32(36 + held);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second: 8000 samples of 2 bytes each. The next field, 2, is the size of one mono
    // sample frame, so these must change together with the rate, the channels or the bit depth.
    u32(16000);
    u16(2);
    u16(16);
    out += "data";
    // Written as given, without comparing it to `held`. Wav(4000000000u, 164) makes a file of 208
    // bytes whose data chunk claims 4000000000, a number that fits 32 bits only when read as
    // unsigned.
    u32(claimed);
    out += std::string(held, '\0');
    return out;
}

// A PNG file's bytes: a 2x2 picture, or (width, height given) the same file with its header's size
// changed and its checksum mended, so only the claim is wrong.
std::string Png(uint32_t width = 0, uint32_t height = 0) {
    // Four opaque RGBA pixels: red, green, blue, white. The call below passes 4 channels and a row
    // stride of 8 bytes, which is 2 pixels of 4 bytes.
    const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string out;
    // The writer hands its output to the callback, which appends it to `out` through the context
    // pointer; the lambda captures nothing because the library takes a plain function pointer.
    stbi_write_png_to_func([](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size)); },
                           &out, 2, 2, 4, pixels, 8);
    // A width of 0 means the true 2x2 picture, and a height given with it is ignored.
    if (width == 0) return out;
    // After the 8-byte signature come the header chunk's length (offset 8) and type (offset 12),
    // so the width starts at 16 and the height at 20. Both are big endian: 16384 is 0x4000 and
    // becomes 00 00 40 00.
    for (int i = 0; i < 4; ++i) {
        out[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        out[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    uint32_t crc = 0xFFFFFFFFu;
    // The PNG checksum covers the chunk's type and data but not its length: 4 + 13 bytes, offsets
    // 12 to 28. It must run after the size is changed, or a reader could refuse the file for its
    // checksum instead of its claim. The loop is the usual bitwise CRC-32.
    for (size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(out[i]);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // The checksum sits right behind the 13 data bytes, at offsets 29 to 32, highest byte first
    // like the sizes.
    for (int i = 0; i < 4; ++i) out[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    return out;
}

// A small game's content: a game manager template (one level, every game sound, every upgrade) and
// one level scene with two cars, a spawn point and a lootbox spot.
struct Content {
    // Plain JSON that tests may change freely; nothing reaches the disk until WriteTo.
    Json gameManager, level, scene;
    // Written after the standard files and in this order, so a later entry with the same path
    // replaces the earlier file.
    std::vector<std::pair<std::string, std::string>> extraFiles; // relative path, text

    Content() {
        Json sounds = Json::array();
        for (const char* id : kGameSoundIds) sounds.push_back({{"name", id}, {"clip", "Beep"}});
        Json upgrades = Json::array();
        // Starts at 1 because value 0 of the enum gets no upgrade record. WriteTo runs the same
        // loop to write the files these names refer to, so the two must stay in step.
        for (size_t i = 1; i < engine::EnumCount<UpgradeType>(); ++i)
            upgrades.push_back("upgrades/" + std::string(engine::EnumToString(static_cast<UpgradeType>(i))));
        // The JSON library turns a brace list into an object when each element is a pair that
        // starts with a string, and into an array otherwise. So {"levels/L1"} is an array of one
        // name, and the row that appends a second level is reported under levels[1].
        gameManager = {{"format_version", 1},
                       {"objects",
                        {{{"id", 1},
                          {"name", "GameManager"},
                          {"components",
                           {{{"type", "LevelManager"}, {"id", 2}, {"fields", {{"levels", {"levels/L1"}}}}},
                            {{"type", "SoundManager"}, {"id", 3}, {"fields", {{"sounds", sounds}}}},
                            {{"type", "UpgradesManager"}, {"id", 4}, {"fields", {{"upgrades", upgrades}}}}}}}}}};
        // The task counts are 1, 2 and 2 for normal, hard1 and hard2, and the scene has exactly
        // two cars. That leaves no slack: asking for 3 in hard2, or switching one car off, makes
        // the task impossible.
        level = {{"scene", "L1"},
                 {"dayTime", "Day"},
                 {"tasks", {{{"type", "Cars"}, {"count", 1}, {"countHM1", 2}, {"countHM2", 2}}}},
                 {"previewImage", "pic"}};
        // A car takes two ids, its own and the next one for its component: 21 and 22, then 23 and
        // 24. Callers must step by two.
        const auto car = [](int id, const char* name) {
            return Json{{"id", id},
                        {"name", name},
                        {"components", {{{"type", "UtilityController"}, {"id", id + 1}, {"fields", {{"objectType", "Cars"}}}}}}};
        };
        // The rows reach these objects by index: 0 the game manager, 1 the spawn points, 2 the
        // props, 3 the lootbox spot, 4 its spawner. Add new objects at the end, or the rows will
        // edit the wrong one. Id 30 in the spawner's list is the spot object above it.
        scene = {{"format_version", 1},
                 {"objects",
                  {{{"template", "GameManager"}, {"id", 1}},
                   {{"id", 10},
                    {"name", "EnemySpawnPoints"},
                    {"children", {{{"id", 11}, {"name", "Spawn0"}, {"components", {{{"type", "EnemySpawnPoint"}, {"id", 12}}}}}}}},
                   {{"id", 20}, {"name", "Props"}, {"children", {car(21, "Car1"), car(23, "Car2")}}},
                   {{"id", 30}, {"name", "LootboxSpot0"}},
                   {{"id", 31},
                    {"name", "Loot"},
                    {"components", {{{"type", "LootboxSpawner"}, {"id", 32}, {"fields", {{"spawnPoints", {30}}}}}}}}}}};
    }

    // Gives a reference into gameManager, so a change through it lands in the file written later.
    // When no component has the type, the whole document comes back instead, so the name must
    // match one set up in the constructor.
    Json& Component(const std::string& type) {
        for (Json& c : gameManager["objects"][0]["components"])
            if (c["type"] == type) return c;
        return gameManager;
    }

    void WriteTo(const fs::path& dir) const {
        const auto write = [&](const std::string& relative, const std::string& text) {
            const fs::path path = dir / relative;
            fs::create_directories(path.parent_path());
            // Binary mode keeps the WAV and PNG bytes unchanged where the platform would translate
            // line ends. The stream is a temporary, so the file is closed at the end of this
            // statement, before the check reads it.
            std::ofstream(path, std::ios::binary) << text;
        };
        write("templates/GameManager.json", gameManager.dump(1));
        write("settings/levels/L1.json", level.dump(1));
        write("scenes/L1.json", scene.dump(1));
        write("settings/services.json", "{}");
        write("sounds/Beep.wav", Wav(800, 800));
        write("sprites/pic.png", Png());
        for (size_t i = 1; i < engine::EnumCount<UpgradeType>(); ++i) {
            const std::string name(engine::EnumToString(static_cast<UpgradeType>(i)));
            write("settings/upgrades/" + name + ".json", Json{{"type", name}}.dump());
        }
        // Last on purpose: opening a file for writing empties it, so an extra file can stand in
        // for a standard one or for an earlier extra.
        for (const auto& [relative, text] : extraFiles) write(relative, text);
    }
};

// Gives each test its own folder and restores the shared assets folder. The folder is emptied in
// SetUp and TearDown but not between calls of Check, so a second Check in one test would still see
// extra files from the first.
class ContentCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        ConfigureGame(engine::LaunchOptions{});
        m_oldDir = engine::Assets::Dir();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes running side by side out of each other's folders. A
        // table row's name has the form Test/row, and its slash would otherwise add a folder
        // level, hence the replacement below.
        std::string name = std::string(info->name()) + "_" + std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir = fs::temp_directory_path() / ("stompville_content_check_" + name);
        // A process id can come round again, so a folder left by a run that ended early is cleared
        // first.
        fs::remove_all(m_dir);
    }
    void TearDown() override {
        engine::Assets::SetDir(m_oldDir);
        // With an error code the removal reports failure through `ec` instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    ContentCheckReport Check(const Content& content) {
        // The folder is filled before the assets folder is switched to it, and the check runs last
        // because it takes no path and reads from the current one.
        content.WriteTo(m_dir);
        engine::Assets::SetDir(m_dir.string());
        return CheckContent();
    }
    static std::string Lines(const ContentCheckReport& report) {
        std::string all;
        for (const ContentProblem& p : report.problems) all += p.Line() + "\n";
        return all;
    }

    fs::path m_dir;
    std::string m_oldDir;
};

// The baseline for the rows below: were the untouched content faulty, a row could match a problem
// its own edit did not cause.
TEST_F(ContentCheckTest, ACleanFolderHasNoProblems) {
    const ContentCheckReport report = Check(Content());
    EXPECT_TRUE(report.problems.empty()) << Lines(report);
    // Two documents, the level, the services and 15 upgrades.
    EXPECT_EQ(report.files, 2 + 1 + 1 + 15);
    // The folder holds 21 files, but the sound Beep.wav and the picture pic.png are not part of
    // this count.
    EXPECT_EQ(report.Summary(), "content check: 19 files, 0 problems");
}

// One row of the table. `file` must equal the problem's file exactly: JSON documents such as
// scenes/L1 go without their extension, while raw files such as sounds/Long.wav keep it. `kind`
// also becomes the test's name, so kinds must still differ once their spaces and signs are turned
// into underscores.
struct BrokenCase {
    const char* kind;
    std::function<void(Content&)> breakIt;
    const char* file;
    const char* object; // a part of the problem's object ("" when the problem names none)
    const char* text;   // a part of its text
};

class ContentCheckCases : public ContentCheckTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(ContentCheckCases, TheProblemIsReportedWithItsFileAndObject) {
    const BrokenCase& c = GetParam();
    Content content;
    c.breakIt(content);
    const ContentCheckReport report = Check(content);
    bool found = false;
    // One problem must meet the three conditions together; parts spread over several problems do
    // not count. An empty `object` matches any problem, since an empty string is found at position
    // 0. The text may also sit in the problem's object.
    for (const ContentProblem& p : report.problems)
        found = found || (p.file == c.file && p.object.find(c.object) != std::string::npos &&
                          (p.text.find(c.text) != std::string::npos || p.object.find(c.text) != std::string::npos));
    EXPECT_TRUE(found) << c.kind << ": wanted " << c.file << " / " << c.object << " / " << c.text << "\n" << Lines(report);
    // The summary must give the same number as the list; the plural is expected even for a count
    // of 1.
    EXPECT_NE(report.Summary().find(std::to_string(report.problems.size()) + " problems"), std::string::npos);
}

// Reaches the first car's UtilityController through Props, which is why the order of the scene's
// objects matters. Use the reference at once: appending to one of the arrays on the way can move
// the element.
Json& Car1(Content& c) { return c.scene["objects"][2]["children"][0]["components"][0]; }

// A pick-up toast (switched off, as the code shows it) whose picture sits in a holder, on or off;
// its animator plays the controller "pop" (a good one unless the case writes its own).
void AddToast(Content& c, bool holderOn) {
    // Toast_Show has an alpha curve, so this controller changes something when played. Rows that
    // need a bad controller call AddToast first and then append their own animators/pop.json.
    c.extraFiles.push_back({"animators/pop.json", R"({"layers": [{"name": "L", "states": [{"name": "Toast_Show",
        "curves": [{"property": "alpha", "keys": [{"time": 0, "value": 1}]}]}]}]})"});
    // Uses ids 40 to 45, with rageImage pointing at the picture's component 45. AddTraffic also
    // starts at 40, so the two cannot share a scene without changing ids.
    c.scene["objects"].push_back(
        {{"id", 40},
         {"name", "Toast"},
         {"active", false},
         {"components", {{{"type", "Animator"}, {"id", 41}, {"fields", {{"controller", "pop"}}}},
                         {{"type", "UIToastLabel"}, {"id", 42}, {"fields", {{"rageImage", 45}}}}}},
         {"children", {{{"id", 43}, {"name", "Holder"}, {"active", holderOn},
                        {"children", {{{"id", 44}, {"name", "Rage"}, {"components", {{{"type", "Image"}, {"id", 45}}}}}}}}}}});
}

// A level's traffic: two crossings (the far one a leaving point), a pool of cars at the given spots
// and the proximity sensor over them.
Json& AddTraffic(Content& c, std::vector<std::vector<float>> cars = {{1, 0, 0}}) {
    Json pool = Json::array();
    int id = 60;
    for (const auto& at : cars) {
        // The object and its driver take two ids, and the name follows the object's: the first car
        // is TCar60 with driver 61, the second TCar62 with driver 63. The rows expect these names.
        pool.push_back({{"id", id}, {"name", "TCar" + std::to_string(id)}, {"position", at},
                        {"components", {{{"type", "AIDriver"}, {"id", id + 1}}}}});
        id += 2;
    }
    // The pool is found by reference: carPool names object 44. Far stands at x = 30, so cars at
    // (1, 0, 0) and (-2, 0, 1) are both much closer to the origin, about 1 and 2.2 away, than to
    // Far; the row with these two expects both at Near.
    c.scene["objects"].push_back(
        {{"id", 40},
         {"name", "Traffic"},
         {"components", {{{"type", "TrafficController"}, {"id", 41}, {"fields", {{"carPool", 44}}}},
                         {{"type", "MonsterProximitySensor"}, {"id", 42}}}},
         {"children", {{{"id", 43}, {"name", "Near"}, {"components", {{{"type", "CrossPoint"}, {"id", 47}}}}},
                       {{"id", 48}, {"name", "Far"}, {"position", {30, 0, 0}},
                        {"components", {{{"type", "CrossPoint"}, {"id", 49}, {"fields", {{"despawnPoint", true}}}}}}},
                       {{"id", 44}, {"name", "Pool"}, {"children", pool}}}}});
    // Lets a row go on to damage the traffic: children[1] is the crossing Far, components[1] the
    // proximity sensor. The reference holds until the next object is appended to the scene.
    return c.scene["objects"].back();
}

// Each row edits a fresh Content. For example, the props row raises countHM2 from 2 to 3 while the
// scene keeps Car1 and Car2, so it expects "needs 3 in hard2, scenes/L1 has 2" under the level's
// settings file.
const BrokenCase kCases[] = {
    {"unknown field", [](Content& c) { Car1(c)["fields"]["colour"] = 3; }, "scenes/L1", "", "object 'Car1', field 'colour': unknown field"},
    {"unknown field in a record", [](Content& c) { c.level["tasks"][0]["colour"] = 3; }, "settings/levels/L1", "", "field 'colour': unknown field"},
    {"unknown component type", [](Content& c) { Car1(c)["type"] = "Hovercraft"; }, "scenes/L1", "", "object 'Car1', field 'components': unknown component type 'Hovercraft'"},
    {"bad value", [](Content& c) { c.level["levelTime"] = "long"; }, "settings/levels/L1", "", "field 'levelTime': bad value"},
    {"reference to nothing", [](Content& c) { c.scene["objects"][4]["components"][0]["fields"]["spawnPoints"] = {99}; }, "scenes/L1", "", "object 'Loot', field 'reference': id 99 names nothing"},
    {"broken file", [](Content& c) { c.extraFiles.push_back({"scenes/Broken.json", "{\"objects\": ["}); }, "scenes/Broken", "", "broken JSON"},
    {"missing template entry", [](Content& c) { c.scene["objects"].push_back({{"template", "Ghost"}, {"name", "Haunt"}}); }, "scenes/L1", "Haunt", "template 'Ghost' not found"},
    {"missing template in a field",
     [](Content& c) { c.scene["objects"][1]["children"][0]["components"][0]["fields"]["tankTemplate"] = "NoTank"; },
     "scenes/L1", "EnemySpawnPoints/Spawn0 (EnemySpawnPoint), field 'tankTemplate'", "template 'NoTank' not found"},
    {"missing settings asset", [](Content& c) { c.Component("LevelManager")["fields"]["levels"].push_back("levels/L9"); },
     "templates/GameManager", "GameManager (LevelManager), field 'levels[1]'", "settings asset 'levels/L9' not found"},
    {"settings asset nothing uses", [](Content& c) { c.extraFiles.push_back({"settings/levels/L2.json", "{}"}); }, "settings/levels/L2", "", "no scene, template or settings asset uses it"},
    {"game sound id without a sound", [](Content& c) { c.Component("SoundManager")["fields"]["sounds"].erase(1); },
     "templates/GameManager", "GameManager (SoundManager)", "sound id 'Click' has no sound"},
    {"sound clip without a file", [](Content& c) { c.Component("SoundManager")["fields"]["sounds"][0]["clip"] = "Hum"; },
     "templates/GameManager", "field 'sounds[0].clip'", "sound clip 'Hum' not found"},
    {"picture name without a picture", [](Content& c) { c.level["previewImage"] = "levels/none"; }, "settings/levels/L1", "field 'previewImage'", "picture 'levels/none' not found"},
    {"picture of an image", [](Content& c) { c.scene["objects"][2]["components"] = {{{"type", "Image"}, {"fields", {{"sprite", "nope"}}}}}; },
     "scenes/L1", "Props (Image), field 'sprite'", "picture 'nope' not found"},
    {"upgrade type without a record", [](Content& c) { c.Component("UpgradesManager")["fields"]["upgrades"].erase(0); },
     "templates/GameManager", "GameManager (UpgradesManager)", "upgrade type MagnetRadius has no record"},
    {"task the props cannot complete", [](Content& c) { c.level["tasks"][0]["countHM2"] = 3; }, "settings/levels/L1", "field 'tasks[0]'", "Cars task needs 3 in hard2, scenes/L1 has 2"},
    {"task counting switched-off props", [](Content& c) { c.scene["objects"][2]["children"][1]["active"] = false; },
     "settings/levels/L1", "field 'tasks[0]'", "Cars task needs 2 in hard1, scenes/L1 has 1"},
    {"enemy task beyond the spawn points", [](Content& c) { c.level["tasks"].push_back({{"type", "Enemies"}, {"count", 2}, {"countHM1", 1}, {"countHM2", 1}}); },
     "settings/levels/L1", "field 'tasks[1]'", "Enemies task needs 2 in normal, scenes/L1 has 1"},
    {"boss level without a boss manager", [](Content& c) { c.level["bossMode"] = true; }, "scenes/L1", "", "boss level (level 1) has no BossManager"},
    {"boss level without the wanted boss",
     [](Content& c) {
         // The flag alone would give the missing manager of the row before. With a BossManager
         // present, the check gets as far as comparing its children with the wanted boss; the
         // level names none, and RedDragon is what is then expected.
         c.level["bossMode"] = true;
         c.scene["objects"].push_back({{"name", "Bosses"}, {"components", {{{"type", "BossManager"}}}}, {"children", {{{"name", "NotABoss"}}}}});
     },
     "scenes/L1", "Bosses (BossManager)", "no child is the boss RedDragon that level 1 wants"},
    {"level without lootbox spots", [](Content& c) { c.scene["objects"][4]["components"][0]["fields"].erase("spawnPoints"); }, "scenes/L1", "", "no lootbox spots"},
    {"level without EnemySpawnPoints", [](Content& c) { c.scene["objects"][1]["name"] = "Spawns"; }, "scenes/L1", "", "no \"EnemySpawnPoints\" object"},
    {"level whose spawn points sleep at its time of day",
     [](Content& c) { c.scene["objects"][1]["children"][0]["components"][0]["fields"] = {{"activeDay", false}}; },
     "scenes/L1", "EnemySpawnPoints", "no enemy spawn point takes part in normal at Day (level 1)"},
    {"window button without the click",
     [](Content& c) {
         // Two buttons that differ in one call: Clicks runs OnClick and Hide, Silent runs Hide
         // alone. The row looks for the problem under Silent; it does not assert that Clicks stays
         // unreported.
         c.scene["objects"].push_back(
             {{"id", 40},
              {"name", "Window"},
              {"components", {{{"type", "UIWindowNoCoins"}, {"id", 41}}}},
              {"children",
               {{{"id", 42},
                 {"name", "Clicks"},
                 {"components", {{{"type", "Button"}, {"id", 43}, {"fields", {{"onClick", {{{"target", 41}, {"call", "OnClick"}}, {{"target", 41}, {"call", "Hide"}}}}}}}}}},
                {{"id", 44},
                 {"name", "Silent"},
                 {"components", {{{"type", "Button"}, {"id", 45}, {"fields", {{"onClick", {{{"target", 41}, {"call", "Hide"}}}}}}}}}}}}});
     },
     "scenes/L1", "Window/Silent (Button)", "window button without the click"},
    {"level scene missing", [](Content& c) { c.level["scene"] = "L7"; }, "settings/levels/L1", "field 'scene'", "scene 'L7' not found"},
    {"animator state the code plays that changes nothing",
     [](Content& c) {
         AddToast(c, true);
         // Same path as the file AddToast has just queued, and later in the list, so this one
         // stays on disk. The state exists but has no curves.
         c.extraFiles.push_back({"animators/pop.json", R"({"layers": [{"name": "L", "states": [{"name": "Toast_Show"}]}]})"});
     },
     "scenes/L1", "Toast (Animator)", "state 'Toast_Show' of controller 'pop' changes nothing"},
    {"animator state the code plays that is missing",
     [](Content& c) {
         AddToast(c, true);
         // Replaces the controller again, this time with a working curve under the name Show, so
         // what is missing is the state name and not its effect.
         c.extraFiles.push_back({"animators/pop.json", R"({"layers": [{"name": "L", "states": [{"name": "Show",
             "curves": [{"property": "alpha", "keys": [{"time": 0, "value": 1}]}]}]}]})"});
     },
     "scenes/L1", "Toast (Animator)", "plays state 'Toast_Show', which controller 'pop' does not have"},
    {"switched picture under a switched-off object", [](Content& c) { AddToast(c, false); }, "scenes/L1", "Toast/Holder/Rage (Image)",
     "the code switches this picture (UIToastLabel.rageImage) but 'Holder' is switched off in the file"},
    {"position far outside the level", [](Content& c) { c.scene["objects"][2]["children"][0]["position"] = {3e38, 0, 0}; }, "scenes/L1", "Props/Car1", "is outside +-100000"},
    {"scale of 0", [](Content& c) { c.scene["objects"][2]["children"][1]["scale"] = {1, 0, 1}; }, "scenes/L1", "Props/Car2", "has a 0"},
    {"collider of negative size",
     [](Content& c) { c.scene["objects"][2]["children"][0]["components"].push_back({{"type", "BoxCollider"}, {"fields", {{"size", {-1, 1, 1}}}}}); },
     "scenes/L1", "Props/Car1 (BoxCollider), field 'size'", "-1 is outside 0..10000"},
    {"collider of huge size",
     [](Content& c) { c.scene["objects"][2]["children"][1]["components"].push_back({{"type", "SphereCollider"}, {"fields", {{"radius", 1e6}}}}); },
     "scenes/L1", "Props/Car2 (SphereCollider), field 'radius'", "1000000 is outside 0..10000"},
    {"task reward below 0", [](Content& c) { c.level["tasks"][0]["reward"] = -2147483648LL; }, "settings/levels/L1", "field 'tasks[0].reward'", "-2147483648 is outside 0..1000000"},
    {"task count below 0", [](Content& c) { c.level["tasks"][0]["countHM1"] = -5; }, "settings/levels/L1", "field 'tasks[0].countHM1'", "-5 is outside 0..1000000"},
    {"level time below 0", [](Content& c) { c.level["levelTime"] = -10; }, "settings/levels/L1", "field 'levelTime'", "-10 is outside 0..86400"},
    {"level reward past the counters' room", [](Content& c) { c.level["allTasksRewardHM2"] = 2000000000; }, "settings/levels/L1", "field 'allTasksRewardHM2'", "outside 0..1000000"},
    {"picture over the pixel budget", [](Content& c) { c.extraFiles.push_back({"textures/huge.png", Png(16384, 16384)}); }, "textures/huge.png", "", "over the budget"},
    {"picture whose header claims more than its file", [](Content& c) { c.extraFiles.push_back({"sprites/claim.png", Png(4000, 4000)}); }, "sprites/claim.png", "", "claims more pixels than the file holds"},
    {"picture that is no PNG", [](Content& c) { c.extraFiles.push_back({"sprites/text.png", "hello"}); }, "sprites/text.png", "", "not a PNG file"},
    {"animator nested past the reader's depth",
     [](Content& c) { c.extraFiles.push_back({"animators/deep.json", std::string(100000, '[') + std::string(100000, ']')}); },
     "animators/deep.json", "", "animator refused"},
    {"mesh whose triangles do not fit its vertices",
     [](Content& c) { c.extraFiles.push_back({"meshes/torn.json", R"({"vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 7]})"}); },
     "meshes/torn.json", "", "mesh refused"},
    {"clip whose header claims more than its file", [](Content& c) { c.extraFiles.push_back({"sounds/Long.wav", Wav(4000000000u, 164)}); }, "sounds/Long.wav", "", "the data chunk claims 4000000000 bytes"},
    {"traffic without a leaving point", [](Content& c) { AddTraffic(c)["children"][1]["components"][0].erase("fields"); },
     "scenes/L1", "Traffic (TrafficController)", "traffic with no leaving point"},
    {"traffic without a proximity sensor", [](Content& c) { AddTraffic(c)["components"].erase(1); },
     "scenes/L1", "Traffic/Pool/TCar60 (AIDriver)", "no MonsterProximitySensor above the car"},
    {"two cars starting on one crossing", [](Content& c) { AddTraffic(c, {{1, 0, 0}, {-2, 0, 1}}); },
     "scenes/L1", "Traffic/Pool/TCar62 (AIDriver)", "starts at crossing Near like TCar60"},
    {"two spawn points on one spot",
     [](Content& c) {
         // The spots need not be equal to clash: (0.5, 0, 0.3) is about 0.58 from the origin, and
         // Spawn0 gives no position of its own. Ids 13 and 14 are free, since the first spawn
         // point uses 11 and 12.
         c.scene["objects"][1]["children"].push_back(
             {{"id", 13}, {"name", "Spawn1"}, {"position", {0.5, 0, 0.3}}, {"components", {{{"type", "EnemySpawnPoint"}, {"id", 14}}}}});
     },
     "scenes/L1", "EnemySpawnPoints/Spawn1 (EnemySpawnPoint)", "on the spot of Spawn0"},
    {"water without a bed to wade in",
     [](Content& c) {
         c.extraFiles.push_back({"materials/Pond.json", R"({"shader": "Standard"})"});
         // Pond is an ordinary material by its own file. This template's WaterSplash names it as
         // waterMaterial, which ties the Lake renderer below to water; the template and the scene
         // must use the same name.
         c.extraFiles.push_back({"templates/Wader.json",
                                 Json{{"format_version", 1},
                                      {"objects", {{{"name", "Wader"}, {"components", {{{"type", "WaterSplash"}, {"fields", {{"waterMaterial", "Pond"}}}}}}}}}}.dump()});
         c.scene["objects"].push_back({{"id", 50}, {"name", "Lake"},
                                       {"components", {{{"type", "MeshRenderer"}, {"id", 51}, {"fields", {{"materials", {"Pond"}}}}}}}});
         // A bed too shallow for the monster to stand in.
         c.scene["objects"].push_back({{"id", 52}, {"name", "Bed"},
                                       {"components", {{{"type", "WaterArea"}, {"id", 53}, {"fields", {{"depth", -0.1}}}}}}});
     },
     "scenes/L1", "Lake (MeshRenderer)", "water the monster cannot stand in"},
    {"component type no scene places", [](Content& c) { c.extraFiles.push_back({"scenes/MenuMap.json", R"({"format_version": 1, "objects": []})"}); },
     "scenes", "", "component type MonsterProximitySensor is in no scene or template"},
};

// Test names may hold only letters, digits and underscores, so "scale of 0" becomes scale_of_0.
// This name also ends up in the temporary folder's name.
INSTANTIATE_TEST_SUITE_P(Kinds, ContentCheckCases, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.kind;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(ContentCheckTest, AFaultInsideATemplateIsReportedOnceUnderTheTemplate) {
    Content content;
    content.extraFiles.push_back({"templates/Car.json", Json{{"format_version", 1},
                                                            {"objects", {{{"name", "Car"},
                                                                          {"components", {{{"type", "Image"}, {"fields", {{"sprite", "nope"}}}}}}}}}}.dump()});
    // Two uses of the template, one under its own name and one renamed Car9. With the template
    // file itself the bad picture can be met three times, yet one problem is expected.
    content.scene["objects"][2]["children"].push_back({{"template", "Car"}});
    content.scene["objects"][2]["children"].push_back({{"template", "Car"}, {"name", "Car9"}});
    const ContentCheckReport report = Check(content);
    // An assertion that stops the test, because the next line reads problems[0] and the list could
    // be empty.
    ASSERT_EQ(report.problems.size(), 1u) << Lines(report);
    EXPECT_EQ(report.problems[0].Line(), "templates/Car: Car (Image), field 'sprite': picture 'nope' not found (no sprites/nope.png or textures/nope.png)");
}

TEST(ContentCheckRoles, EveryRoleNamesARegisteredField) {
    // This test has no fixture, so it configures the game itself before looking up types.
    ConfigureGame(engine::LaunchOptions{});
    for (const StringRoleEntry& role : ContentStringRoles()) {
        const engine::TypeInfo* type = engine::TypeRegistry::Find(role.type);
        // Must stop here on an unknown type, as the pointer is used right below.
        ASSERT_NE(type, nullptr) << role.type;
        bool found = false;
        type->ForEachField([&](const engine::FieldInfo& f) { found = found || f.name() == role.field; });
        EXPECT_TRUE(found) << role.type << "." << role.field;
    }
}

TEST(ContentCheckOption, TheFlagIsParsedAndTakesNoValue) {
    // The flag is followed by another option with a value: reading "x" as the assets folder shows
    // that --check-content did not swallow the next argument.
    const char* plain[] = {"stompville", "--check-content", "--assets", "x"};
    const engine::LaunchOptions options = engine::ParseLaunchOptions(4, plain);
    EXPECT_TRUE(options.error.empty()) << options.error;
    EXPECT_TRUE(options.checkContent);
    EXPECT_EQ(options.assetsDir, "x");
    const char* withValue[] = {"stompville", "--check-content=yes"};
    EXPECT_EQ(engine::ParseLaunchOptions(2, withValue).error, "option --check-content takes no value");
}

} // namespace
