#include "app/game_setup.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "abilities/ability_types.h"
#include "city/city_types.h"
#include "core/core_seams.h"
#include "core/core_scenes.h"
#include "core/core_types.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/settings_records.h"
#include "core/upgrades.h"
#include "enemies/boss_manager.h"
#include "enemies/enemy_types.h"
#include "hud/hud_types.h"
#include "hud/level_timer.h"
#include "loot/loot_types.h"
#include "look/look_types.h"
#include "monster/monster_types.h"
#include "platform/app/build_info.h"
#include "platform/app/engine_setup.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/scene/enum_names.h"
#include "platform/time/random.h"
#include "screens/ingame_end.h"
#include "screens/screen_types.h"
#include "services/game_services.h"
#include "services/services_settings.h"
#include "services/services_types.h"
#include "sound/sound_types.h"

namespace {
void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    RegisterCoreTypes();
    RegisterServicesTypes();
    RegisterSoundTypes();
    RegisterScreenTypes();
    RegisterHudTypes();
    RegisterLevelTimerTypes();
    RegisterCityTypes();
    RegisterMonsterTypes();
    RegisterAbilityTypes();
    RegisterEnemyTypes();
    RegisterLootTypes();
    RegisterLookTypes();
}

// --level: the level is started the way the map's play window starts it, in the chosen mode.
void StartRequestedLevel(const engine::LaunchOptions& options) {
    LevelManager* session = LevelManager::Instance();
    if (!session) return;
    LevelDataClass::levelMode() = options.mode.empty()
                                    ? LevelModeEnum::normal
                                    : engine::EnumFromString<LevelModeEnum>(options.mode).value_or(LevelModeEnum::normal);
    if (!session->LoadLevel(options.level - 1))
        engine::Log::Warning(fmt::format("There is no level {}; the game starts as usual", options.level));
}

// --level-seconds: the level records are the run's shared settings, so every level started in this
// run (from the map, or --level) gets the shorter clock. The clock is the record's time plus the
// timer upgrade's, so the record is set to what is left after the upgrade, before every frame (an
// upgrade bought on the map still counts).
class ShortLevelClocks final : public engine::WorldSystem {
public:
    explicit ShortLevelClocks(int seconds) : m_seconds(seconds) {}
    void FrameBegin(engine::World&) override {
        const LevelManager* session = LevelManager::InstanceOrNull();
        if (!session) return;
        const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
        const int extra = upgrades ? static_cast<int>(std::ceil(upgrades->GetUpgradeValue(UpgradeType::LevelTimer))) : 0;
        for (const engine::Asset<Level>& level : session->levels)
            if (Level* record = level.get()) record->levelTime = std::min(record->levelTime, m_seconds - extra);
    }

private:
    int m_seconds;
};

struct LevelOutcome {
    bool ended = false;
    bool won = false;
    bool enemies = false; // the level had an enemy spawn point to fight
    int level = 0; // 1-based
    std::string mode;
};

// Whether the level has anyone to fight: an enemy spawn point or a boss. Without either a timed level
// ends at its time-out with nothing to fight, so its result says nothing about play.
bool AnyEnemySpawnPoint(const engine::World& world) {
    return !world.FindObjectsOfType<IEnemySpawnPoint>(true).empty() || BossManager::ActiveBoss() != nullptr;
}

} // namespace

std::optional<int32_t> RadsOnDisk(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    std::string text;
    if (engine::ReadWholeFile(StateFilePath(folder), text, kStateFileMaxBytes) != engine::ReadFileStatus::Ok)
        return std::nullopt;
    SavedState onDisk;
    if (!ReadSavedState(text, onDisk)) return std::nullopt;
    return onDisk.coinCount;
}

void ConfigureGame(const engine::LaunchOptions& options) {
    using namespace engine;
    RegisterAllTypes();
    if (!options.assetsDir.empty()) Assets::SetDir(options.assetsDir);
    if (!options.dataDir.empty()) SetPersistentDataPath(options.dataDir);
    if (!options.adAppKey.empty()) SetAdAppKeyOverride(options.adAppKey);
}

bool StartGame(engine::World& world, const engine::LaunchOptions& options, AdvertClosing adverts) {
    using namespace engine;
    Random::InitState(options.seed); // the stream is the world's
    // Services first: their frame-begin hook hands the SDK's queued notifications to the main thread
    // before input and gameplay run, and the saved state's creation already asks the remote configuration.
    // A run on a fixed frame time (headless, or the window's --screenshot run) keeps the adverts on
    // the frames' clock too: its adverts load and play at the same frames every time, and nothing
    // waits on the wall clock.
    const bool fixedFrameTime = options.headless || (!options.screenshot.empty() && options.benchFrames <= 0);
    InstallLocalServices(world, {.dataFolder = PersistentDataPath(),
                                 .ads = options.ads,
                                 .remoteConfigPath = options.remoteConfig,
                                 .headless = adverts == AdvertClosing::WhenPlayed,
                                 .simulatedAdClock = fixedFrameTime || !kThreadsAvailable});
    InstallEngineSystems(world);
    // Nothing is drawn: the camera pass only keeps Renderer::isVisible for those that read it.
    if (options.headless)
        if (auto* render = world.GetSystem<RenderSystem>()) render->SetCameraPass(CameraPass::VisibilityOnly);
    RegisterCoreScenes(world.sceneManager());
    const std::string firstScene = options.scene.empty() ? "LoadingScene" : options.scene;
    if (!world.sceneManager().LoadNow(firstScene)) {
        Log::Error(fmt::format("The first scene \"{}\" could not be loaded", firstScene));
        return false;
    }
    if (options.levelSeconds > 0.0) {
        const int seconds = static_cast<int>(std::min(options.levelSeconds, 1e6));
        world.AddSystem<ShortLevelClocks>(seconds);
        Log::Info(fmt::format("Test option: every level's clock runs at most {} s", seconds));
    }
    if (options.level > 0) StartRequestedLevel(options);
    return true;
}

HeadlessResult RunHeadless(const engine::LaunchOptions& options) {
    ConfigureGame(options);
    engine::World world;
    const std::string firstScene = options.scene.empty() ? "LoadingScene" : options.scene;
    const bool started = StartGame(world, options);

    // The run ends with the frame in which a level-end window opens: that is the level's result.
    LevelOutcome outcome;
    const engine::Connection levelEnded = UIIngameEnd::onShown().Subscribe([&outcome, &world](const UIIngameEnd& window) {
        outcome.ended = true;
        outcome.won = window.isWin;
        outcome.enemies = AnyEnemySpawnPoint(world);
        const LevelManager* session = LevelManager::InstanceOrNull();
        outcome.level = session ? session->currentLevel + 1 : 0;
        outcome.mode = std::string(engine::EnumToString(LevelDataClass::levelMode()));
    });

    // Both limits apply: the run stops at whichever comes first.
    const double frameTime = options.frameTime;
    int64_t maxFrames = static_cast<int64_t>(std::ceil(options.maxSeconds / frameTime));
    if (options.frames >= 0) maxFrames = std::min(maxFrames, options.frames);
    int64_t frame = 0;
    while (started && frame < maxFrames && !outcome.ended) {
        world.Tick(frameTime);
        ++frame;
    }

    // The end of a headless run is the program quitting normally: the progress is saved.
    PersistentDataManager::OnApplicationQuit();

    HeadlessResult result;
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const std::string folder = data ? data->dataFolder() : engine::PersistentDataPath();
    const std::optional<int32_t> rads = RadsOnDisk(folder);
    result.summary = fmt::format("Headless run: {} frames, {:.2f} s of game time, scene \"{}\", {}", frame,
                                 world.time().gameTime, world.activeScene().name(),
                                 rads ? fmt::format("rads on disk {}", *rads) : std::string("rads not saved"));
    if (outcome.ended) {
        result.summary += fmt::format(", level {} ({}) {}", outcome.level, outcome.mode, outcome.won ? "won" : "lost");
        if (!outcome.enemies) result.summary += " (no enemies in this build: result not meaningful)";
    }

    // Whatever kept the run from starting or from keeping the progress makes the exit status 1.
    std::vector<std::string> problems;
    if (!started) problems.push_back(fmt::format("first scene \"{}\" could not be loaded", firstScene));
    if (folder.empty()) problems.emplace_back("data folder unusable, progress not saved");
    else if (data && !data->saveRefusal().empty()) problems.push_back("progress not saved: " + data->saveRefusal());
    else if (data && data->failedSaves() > 0)
        problems.push_back(fmt::format("{} save(s) failed, progress not saved", data->failedSaves()));
    for (const std::string& problem : problems) result.summary += "; " + problem;
    result.exitCode = problems.empty() ? 0 : 1;
    return result;
}
