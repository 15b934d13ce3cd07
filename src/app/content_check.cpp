/*
 * Checks the game's content on disk without playing it: templates and scenes are built under
 * switched-off holders in a private world, and the built objects are inspected. Walking a built
 * file hands the names its components hold to a visitor, which follows settings assets into
 * further records, looks up pictures, clips and templates on disk, and sets sound ids aside. The
 * later checks rely on what those walks collected, so the order of steps in Run matters. Findings
 * go through one Add, which drops repeated lines, into a report that RunContentCheck prints and
 * turns into the exit status.
 */
#include "app/content_check.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "core/game_enums.h"
#include "core/level_records.h"
#include "core/level_session.h"
#include "core/monster_records.h"
#include "core/upgrades.h"
#include "city/ai_driver.h"
#include "city/destructibles.h"
#include "city/play_area.h"
#include "city/traffic.h"
#include "enemies/boss_manager.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "hud/level_timer.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/ui/graphic.h"
#include "enemies/enemy_spawn_point.h"
#include "look/water_splash.h"
#include "loot/lootbox_spawner.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/app/launch_options.h"
#include "platform/io/files.h"
#include "platform/audio/audio_clip.h"
#include "platform/io/json_io.h"
#include "platform/render/renderer.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/png_image.h"
#include "platform/render/mesh.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "platform/ui/selectable.h"
#include "services/services_settings.h"
#include "sound/sound_manager.h"

namespace {

using engine::Json;
namespace fs = std::filesystem;

// The sound ids the game's code plays; the game-wide sound list must hold each of them.
constexpr std::array<std::string_view, 24> kGameSoundIds = {
    "music", "Click", "ClockTick", "CoinCollected", "RageCollected", "HeartCollected", "PlayerHit",
    "PlayerHitsBoss", "BossDeath", "Monster_Rage", "LaserBotSpawn", "LaserBotDespawn", "LaserShot",
    "Monster_Footstep0", "Monster_Footstep1", "Monster_FootstepWater0", "Monster_FootstepWater1",
    "Monster_Breath", "Building_Crash0", "Building_Crash1", "Explosion1", "Explosion2", "Explosion3",
    "HalloweenPumpkin"};

// Settings assets the code loads by name rather than through a field.
struct CodeLoadedAsset {
    const char* name;
    const char* type;
};
// Run passes each entry to CheckSettings, which loads the asset and also marks it as used. An
// asset that only code loads, if left out of this list, would be reported at the end of Run as one
// that nothing uses.
constexpr std::array<CodeLoadedAsset, 1> kCodeLoadedAssets = {{{kServicesSettingsAsset, "ServicesSettings"}}};

// Component types no scene or template places, each with its reason.
struct RunTimeType {
    const char* type;
    const char* reason;
};
// An entry works both ways in CheckPlacedTypes: it excuses the type from being placed, and it is
// itself reported once a file does place the type. Keep the array length equal to the number of
// entries: a larger length would leave null names at the end, and those are turned into string
// views.
constexpr std::array<RunTimeType, 6> kRunTimeTypes = {{
    {"Skybox", "the level's dressing adds it to the camera at run time"},
    {"AudioSource", "the sound manager adds one per sound at run time"},
    {"LevelLoader", "the loading scene is built in code"},
    {"Slider", "an engine widget this game's screens do not use"},
    {"ToggleGroup", "an engine widget this game's screens do not use"},
    {"AICollider", "the boss's building sensor; its list steers nothing, so placed it would only cost contact checks"},
}};

} // namespace

// NameVisitor::String compares this table with the type that owns a string field and with the
// field's bare name; the index of a list element appears only in the path. The owner may also
// derive from the listed type. The first matching row decides, so a field should have one role. A
// string field without a row here is not checked, apart from the sound names of a monster record.
const std::vector<StringRoleEntry>& ContentStringRoles() {
    static const std::vector<StringRoleEntry> roles = {
        {"Image", "sprite", StringRole::Picture},
        {"RawImage", "textureAsset", StringRole::Picture},
        {"Level", "previewImage", StringRole::Picture},
        {"Upgrade", "icon", StringRole::Picture},
        {"MonsterSettings", "uiIcons", StringRole::Picture},
        {"UILevelTaskText", "taskImages", StringRole::Picture},
        {"Sound", "clip", StringRole::SoundClip},
        {"SoundTableEntity", "clip", StringRole::SoundClip},
        {"DelayedObject", "soundId", StringRole::SoundId},
    };
    return roles;
}

// The text serves as the printed line and also as the key by which Checker::Add recognises a
// repeated problem. With an object it reads like "scenes/Level01: Canvas/Panel (Image), field
// 'sprite': ..."; a problem of the file as a whole leaves the middle part out.
std::string ContentProblem::Line() const {
    return object.empty() ? fmt::format("{}: {}", file, text) : fmt::format("{}: {}: {}", file, object, text);
}

std::string ContentCheckReport::Summary() const {
    return fmt::format("content check: {} files, {} problems", files, problems.size());
}

namespace {

// The literal is written in two pieces because a hex escape takes in as many hex digits as follow
// it: joined up, the "c" of "content" would become part of the escape. The control character at
// the front keeps the mark from matching an ordinary object name.
constexpr const char* kTemplateMark = "\x1f" "content-check-template";

// The error_code form makes an unreadable path count as absent instead of throwing, so one bad
// entry cannot end the whole check.
bool FileExists(const std::string& relative) {
    std::error_code ec;
    return fs::is_regular_file(engine::Assets::PathOf(relative), ec);
}

// The names of the .json files below an assets subfolder, without the extension, sorted.
std::vector<std::string> JsonNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    const fs::path root = engine::Assets::PathOf(folder);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return names;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::string name = fs::relative(it->path(), root, ec).replace_extension().generic_string();
        if (!ec && !name.empty()) names.push_back(std::move(name));
    }
    // Directory order is unspecified, so sorting keeps the report in the same order from one run
    // or machine to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// Walks from the type up through its bases and compares names. A null type gives false, so callers
// may pass the result of a registry lookup unchecked.
bool IsOrDerives(const engine::TypeInfo* type, std::string_view name) {
    for (; type; type = type->base)
        if (type->name == name) return true;
    return false;
}

// Builds the path from the object upwards, putting each parent in front, and stops before the
// holder because that object exists only for the check. A button in a panel on a canvas gives
// "Canvas/Panel/Button"; the holder itself gives an empty string.
std::string ObjectPath(const engine::GameObject* object, const engine::GameObject* holder) {
    std::string path;
    for (const engine::GameObject* o = object; o && o != holder; o = o->parentObject())
        path = path.empty() ? o->name() : o->name() + "/" + path;
    return path;
}

// Whether the object and its parents up to the holder are switched on (the holder itself is not).
bool ActiveBelow(const engine::GameObject* object, const engine::GameObject* holder) {
    // The holder of a built file is switched off, so asking whether an object is active in the
    // whole hierarchy would say no for everything. Testing each object's own switch up to the
    // holder tells how it would stand in the game.
    for (const engine::GameObject* o = object; o && o != holder; o = o->parentObject())
        if (!o->activeSelf()) return false;
    return true;
}

// Asks for the components on inactive objects too, since the switched-off holder makes them all
// inactive, and then keeps those whose own chain of switches is on. The level checks count with
// this, so a building switched off in the scene does not help to meet a task.
template <class T> std::vector<T*> ActiveComponentsBelow(const engine::GameObject* holder) {
    std::vector<T*> found;
    for (T* t : holder->GetComponentsInChildren<T>(true))
        if (ActiveBelow(t->gameObject(), holder)) found.push_back(t);
    return found;
}

// A scene or template built for the check: the objects under one switched-off holder, so that no
// component's code runs.
struct BuiltFile {
    std::string label; // "scenes/Level01"
    // The world owns the objects; these are plain pointers, valid as long as the Checker's world
    // is and nothing destroys the holder.
    engine::GameObject* holder = nullptr;
    // Walks over a file's own content stop at these objects. Without that, a problem inside a
    // template would be reported again for each scene that holds an instance of it.
    std::unordered_set<const engine::GameObject*> templateRoots; // instances of templates (checked on their own)
};

// A sound id can be met before the file with the SoundManager has been built, so it is kept with
// its place and judged later in CheckSounds. The text of `where` stays empty, as the message is
// made there.
struct PendingSoundId {
    ContentProblem where;
    std::string id;
};

// An animator state the code plays by name, on the animator of the object a component names; a
// state that must animate something (what its name promises) is reported when it has no curves.
struct PlayedState {
    const char* player;   // who plays it (for the line)
    const char* state;
    // When false, it is enough that the controller has the state. Timer_Idle is such a case: a
    // resting state may well have no curves.
    bool changes;         // its name promises a change on screen
};

struct LevelEntry {
    // Position in the level list, counted from 0; messages print index + 1, so entry 2 is called
    // level 3.
    int index = 0;
    std::string asset; // "levels/Level03"
    const Level* level = nullptr;
};

// Runs once per object: Run fills the members below step by step and moves the report out at the
// end. The build and walk steps collect, and the Check functions that take no file read what was
// collected, so those must come after the walks that feed them.
class Checker {
public:
    ContentCheckReport Run();

private:
    void Add(std::string file, std::string object, std::string text) {
        ContentProblem p{std::move(file), std::move(object), std::move(text)};
        // The line is made before the problem is moved away, and the set decides whether it is
        // new. Checks may therefore run several times over the same thing, as when two levels
        // share one scene, without repeating themselves in the report.
        if (m_seen.insert(p.Line()).second) m_report.problems.push_back(std::move(p));
    }
    // Turns the loader's log lines into problems, each under the file it names.
    void TakeLog(engine::LogCapture& capture, const std::string& fallbackFile);
    BuiltFile* Build(const std::string& folder, const std::string& name);
    void MarkTemplateEntries(Json& entry, const std::string& path, const std::string& file, int depth);
    void WalkObjects(BuiltFile& built);
    void VisitInstance(const engine::TypeInfo& type, const void* instance, const std::string& file,
                       const std::string& object, const std::string& rootType);
    void CheckSettings(const engine::TypeInfo* type, const std::string& name, const std::string& file,
                       const std::string& object);
    void CheckString(StringRole role, const std::string& file, const std::string& object, const std::string& value);
    void CheckSounds();
    void CheckUpgrades();
    void CheckLevels();
    void CheckLevelRanges(const LevelEntry& entry);
    void CheckPictureAndSoundFiles();
    void CheckPlacement(const engine::GameObject& object, const std::string& file, const std::string& path);
    void CheckLevelScene(const LevelEntry& entry, const BuiltFile& scene, int enemiesSubtract);
    void CheckWindowButtonClicks(const BuiltFile& built);
    void CheckPlayedStates(const BuiltFile& built);
    void CheckPlayedState(const BuiltFile& built, const engine::GameObject* object, const PlayedState& played);
    void CheckSwitchedImages(const BuiltFile& built);
    void CheckPlacedTypes();
    void CheckTraffic(const BuiltFile& scene);
    void CheckSpawnSpots(const BuiltFile& scene);
    void CheckWater(const BuiltFile& scene);

    friend class NameVisitor;

    engine::World m_world;
    ContentCheckReport m_report;
    std::unordered_set<std::string> m_seen;
    // Held through unique_ptr so that a BuiltFile stays at its address when the vector grows:
    // m_scenes keeps plain pointers to them. Templates come before scenes here, which decides
    // which SoundManager or LevelManager is found first.
    std::vector<std::unique_ptr<BuiltFile>> m_built;
    // A scene file that could not be read or parsed is entered with a null pointer, so a lookup
    // has to test the pointer as well as the key.
    std::map<std::string, BuiltFile*> m_scenes;
    // The pair matters, not the name alone: the same asset named through fields of two different
    // types is loaded and checked as each of them.
    std::set<std::pair<std::string, std::string>> m_settingsChecked; // (type, name)
    // Names reached from scenes, templates, code-loaded assets and the records those lead to. Run
    // compares them with the files on disk to find the unused ones.
    std::set<std::string> m_settingsUsed;
    std::unordered_map<std::string, bool> m_templateExists;
    std::unordered_map<std::string, std::string> m_templateRootNames;
    std::vector<PendingSoundId> m_soundIds;
};

// Hands a component's or record's names to the checker with where they came from.
class NameVisitor final : public engine::FieldValueVisitor {
public:
    NameVisitor(Checker& checker, std::string file, std::string object, std::string rootType)
        : m_checker(checker), m_file(std::move(file)), m_object(std::move(object)), m_rootType(std::move(rootType)) {}

    // The type is the one the field declares, so the asset is loaded as the field would read it.
    // CheckSettings then visits the record with a new NameVisitor, which is how a chain of assets
    // is followed.
    void SettingsAsset(const std::string& path, const engine::TypeInfo* type, const std::string& name) override {
        m_checker.CheckSettings(type, name, m_file, Where(path));
    }
    void Template(const std::string& path, const std::string& name) override {
        if (const char* problem = engine::Assets::NameProblem(name)) {
            m_checker.Add(m_file, Where(path), fmt::format("template name '{}' refused: {}", name, problem));
            return;
        }
        // The disk is asked once per template name; try_emplace returns the stored answer
        // afterwards. Only the lookup is shared: the problem is still added for each field that
        // names the missing template.
        auto [it, fresh] = m_checker.m_templateExists.try_emplace(name, false);
        if (fresh) it->second = FileExists("templates/" + name + ".json");
        if (!it->second) m_checker.Add(m_file, Where(path), fmt::format("template '{}' not found", name));
    }
    void String(const std::string& path, const engine::TypeInfo& owner, const std::string& field,
                const std::string& value) override {
        for (const StringRoleEntry& role : ContentStringRoles())
            if (field == role.field && IsOrDerives(&owner, role.type)) {
                m_checker.CheckString(role.role, m_file, Where(path), value);
                return;
            }
        // A monster's own sound replaces the game-wide sound of its name; without one it never plays.
        if (m_rootType == "MonsterSettings" && owner.name == "Sound" && field == "name")
            m_checker.m_soundIds.push_back({{m_file, Where(path), {}}, value});
    }

private:
    std::string Where(const std::string& path) const {
        return m_object.empty() ? "field '" + path + "'" : m_object + ", field '" + path + "'";
    }
    Checker& m_checker;
    std::string m_file, m_object, m_rootType;
};

// Warnings and errors the loader wrote become problems, so that what the game would only log also
// fails the check. A line starting "scenes/Level01: bad field" is filed under scenes/Level01 with
// the text "bad field"; one without such a start, or without a comma or colon after it, keeps its
// full text and goes to the fallback file.
void Checker::TakeLog(engine::LogCapture& capture, const std::string& fallbackFile) {
    for (const engine::LogLine& line : capture.lines()) {
        if (line.level == engine::LogLevel::Info) continue;
        std::string cleaned = line.text;
        // The mark put into template entries can turn up in logged object names. It is removed
        // wherever it occurs, before the text is compared or shown. `text` below is a view into
        // `cleaned`, so the string must not change after this loop.
        for (size_t at = cleaned.find(kTemplateMark); at != std::string::npos; at = cleaned.find(kTemplateMark))
            cleaned.erase(at, std::char_traits<char>::length(kTemplateMark));
        std::string_view text = cleaned;
        // Missing files are reported with the object or field that names them.
        if (text.starts_with("Missing asset file templates/") || text.starts_with("Missing asset file settings/")) continue;
        std::string file = fallbackFile;
        for (std::string_view folder : {"scenes/", "templates/", "settings/"}) {
            if (!text.starts_with(folder)) continue;
            const size_t end = text.find_first_of(",:");
            if (end != std::string_view::npos) {
                file = std::string(text.substr(0, end));
                text.remove_prefix(end + 1);
                while (text.starts_with(' ')) text.remove_prefix(1);
            }
            break;
        }
        Add(file, "", std::string(text));
    }
    // Emptied so that a second call with the same capture would not take these lines again.
    capture.Clear();
}

// Runs on the parsed document before it is built, because the built objects are told apart later
// by the mark alone. It goes down through "children" and stops at an entry that names a template.
// The depth limit matches the one given to the JSON parser and bounds the recursion.
void Checker::MarkTemplateEntries(Json& entry, const std::string& path, const std::string& file, int depth) {
    if (!entry.is_object() || depth > 128) return;
    // This default is what an entry without a name is called in the reported path; ReadString
    // replaces it when the entry has one.
    std::string name = "GameObject";
    engine::ReadString(entry, "name", name);
    std::string templateName;
    if (engine::ReadString(entry, "template", templateName)) {
        const std::string where = path.empty() ? name : path + "/" + name;
        if (const char* problem = engine::Assets::NameProblem(templateName)) {
            Add(file, where, fmt::format("template name '{}' refused: {}", templateName, problem));
            return;
        }
        auto [it, fresh] = m_templateExists.try_emplace(templateName, false);
        if (fresh) it->second = FileExists("templates/" + templateName + ".json");
        if (!it->second) {
            Add(file, where, fmt::format("template '{}' not found", templateName));
            return;
        }
        // The built root gets this mark in its name, to be told apart (and renamed back) after the build.
        // An entry without a name of its own shows the template's name.
        entry["name"] = std::string(kTemplateMark) + (engine::FindMember(entry, "name") ? name : templateName);
        return;
    }
    const std::string own = path.empty() ? name : path + "/" + name;
    if (Json* children = entry.is_object() && entry.contains("children") ? &entry["children"] : nullptr;
        children && children->is_array())
        for (Json& child : *children) MarkTemplateEntries(child, own, file, depth + 1);
}

// Reads, parses, marks and builds one file, in that order, and returns null after reporting when
// it cannot be read or parsed. The result belongs to m_built. The file is counted before it is
// read, so a broken one is part of the total in the summary.
BuiltFile* Checker::Build(const std::string& folder, const std::string& name) {
    const std::string label = folder + "/" + name;
    ++m_report.files;
    std::string text, error;
    const engine::ReadFileStatus status =
        engine::ReadWholeFile(engine::Assets::PathOf(label + ".json"), text, engine::kDefaultMaxFileBytes, &error);
    if (status != engine::ReadFileStatus::Ok) {
        Add(label, "", "unreadable: " + error);
        return nullptr;
    }
    Json doc;
    if (!engine::ParseJson(text, doc, &error, engine::kDefaultMaxFileBytes, 128)) {
        Add(label, "", "broken JSON: " + error);
        return nullptr;
    }
    if (Json* objects = doc.is_object() && doc.contains("objects") ? &doc["objects"] : nullptr; objects && objects->is_array())
        for (Json& o : *objects) MarkTemplateEntries(o, "", label, 0);

    auto built = std::make_unique<BuiltFile>();
    built->label = label;
    built->holder = m_world.CreateGameObject("ContentCheck:" + label);
    // Must come before BuildFromDocument: components added under a switched-on holder could start
    // running their code.
    built->holder->SetActive(false);
    engine::LogCapture capture;
    engine::BuildFromDocument(m_world, doc, label, built->holder);
    TakeLog(capture, label);

    // Template roots: rename back and remember them.
    std::vector<engine::GameObject*> stack(built->holder->transform().children().begin(),
                                           built->holder->transform().children().end());
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        if (std::string_view n = o->name(); n.starts_with(kTemplateMark)) {
            // `n` looks into the object's own name. The new string is copied out of it in full
            // before SetName replaces that name, so the view is not used afterwards.
            o->SetName(std::string(n.substr(std::char_traits<char>::length(kTemplateMark))));
            built->templateRoots.insert(o);
            // The children of a template root are not looked into, so an instance nested in
            // another instance is not recorded here. Walks that stop at the outer root do not
            // reach it anyway.
            continue;
        }
        for (engine::GameObject* child : o->transform().children()) stack.push_back(child);
    }
    BuiltFile* result = built.get();
    m_built.push_back(std::move(built));
    return result;
}

void Checker::WalkObjects(BuiltFile& built) {
    // Children are pushed in reverse, so the stack yields them in file order, parent before child,
    // and the problems follow the order a reader sees in the file.
    std::vector<engine::GameObject*> stack(built.holder->transform().children().rbegin(),
                                           built.holder->transform().children().rend());
    engine::LogCapture capture;
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        if (built.templateRoots.count(o)) continue;
        const std::string path = ObjectPath(o, built.holder);
        CheckPlacement(*o, built.label, path);
        for (const auto& c : o->components()) {
            const engine::TypeInfo* type = engine::TypeRegistry::Of(*c);
            // A component whose type is not registered has no field list to visit, so it is passed
            // over.
            if (!type) continue;
            if (const void* instance = type->InstanceOf(c.get()))
                VisitInstance(*type, instance, built.label, path + " (" + type->name + ")", type->name);
        }
        const auto& children = o->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    // Visiting the values can itself make the loader log something; those lines are turned into
    // problems of this file, like those from the build.
    TakeLog(capture, built.label);
}

void Checker::VisitInstance(const engine::TypeInfo& type, const void* instance, const std::string& file,
                            const std::string& object, const std::string& rootType) {
    NameVisitor visitor(*this, file, object, rootType);
    type.VisitValues(instance, visitor);
}

void Checker::CheckSettings(const engine::TypeInfo* type, const std::string& name, const std::string& file,
                            const std::string& object) {
    if (const char* problem = engine::Assets::NameProblem(name)) {
        Add(file, object, fmt::format("settings asset name '{}' refused: {}", name, problem));
        return;
    }
    // Noted as used even when the file turns out to be missing or broken: the set answers whether
    // something names the asset, not whether it is good.
    m_settingsUsed.insert(name);
    if (!FileExists("settings/" + name + ".json")) {
        Add(file, object, fmt::format("settings asset '{}' not found", name));
        return;
    }
    if (!type) return;
    // Marking the pair before the record is visited also ends cycles: if A names B and B names A,
    // the second arrival at A returns here. A record that cannot be used is for the same reason
    // reported at the first place that names it, not at each one.
    if (!m_settingsChecked.insert({type->name, name}).second) return;
    engine::LogCapture capture;
    void* record = engine::Assets::LoadSettings(*type, name);
    const std::string label = "settings/" + name;
    TakeLog(capture, label);
    if (!record) {
        Add(file, object, fmt::format("settings asset '{}' ({}) cannot be used", name, type->name));
        return;
    }
    // The record's own fields are filed under the settings file, not under the component that led
    // here, since that is the file to edit.
    VisitInstance(*type, record, label, "", type->name);
}

void Checker::CheckString(StringRole role, const std::string& file, const std::string& object,
                          const std::string& value) {
    switch (role) {
    case StringRole::Picture:
        if (value.empty()) {
            // An empty picture is normally allowed, as an Image may be left without one. An
            // element of uiIcons is the exception, found by its path: "field 'uiIcons[2]'"
            // contains "uiIcons[", so a gap in a monster's icons is reported.
            if (object.find("uiIcons[") != std::string::npos) Add(file, object, "no picture");
            return;
        }
        // NameProblem comes first, so a refused name is not made into a path for the disk lookup.
        // Either folder will do: the picture is a problem when neither sprites nor textures holds
        // it.
        if (engine::Assets::NameProblem(value) || (!FileExists("sprites/" + value + ".png") &&
                                                   !FileExists("textures/" + value + ".png")))
            Add(file, object, fmt::format("picture '{}' not found (no sprites/{}.png or textures/{}.png)", value, value, value));
        return;
    case StringRole::SoundClip: {
        if (value.empty()) {
            Add(file, object, "no sound clip");
            return;
        }
        // A clip may be named with or without its extension. "boom.ogg" is looked for as exactly
        // that file, while "boom" is satisfied by boom.wav or boom.ogg.
        const bool hasExtension = value.ends_with(".wav") || value.ends_with(".ogg");
        const bool found = !engine::Assets::NameProblem(value) &&
                           (hasExtension ? FileExists("sounds/" + value)
                                         : FileExists("sounds/" + value + ".wav") || FileExists("sounds/" + value + ".ogg"));
        if (!found) Add(file, object, fmt::format("sound clip '{}' not found in sounds/", value));
        return;
    }
    case StringRole::SoundId:
        // An empty id means no sound and is accepted; the others wait until the list of known ids
        // can be read from the SoundManager.
        if (!value.empty()) m_soundIds.push_back({{file, object, {}}, value});
        return;
    }
}

// Compares two sets of wanted ids with the sounds of the first SoundManager found: the fixed list
// the code plays, reported at the manager, and the ids collected from the content, reported where
// they were named. It must run after the walks, or the collected list would be incomplete.
void Checker::CheckSounds() {
    const SoundManager* manager = nullptr;
    const BuiltFile* home = nullptr;
    for (const auto& built : m_built) {
        if (const auto found = built->holder->GetComponentsInChildren<SoundManager>(true); !found.empty()) {
            manager = found.front();
            home = built.get();
            break;
        }
    }
    if (!manager) {
        Add("templates", "", "no SoundManager in any scene or template: no sound can play");
        return;
    }
    std::unordered_set<std::string> ids;
    for (const Sound& sound : manager->sounds) ids.insert(sound.name);
    const std::string where = ObjectPath(manager->gameObject(), home->holder) + " (SoundManager)";
    for (std::string_view id : kGameSoundIds)
        if (!ids.count(std::string(id))) Add(home->label, where, fmt::format("sound id '{}' has no sound", id));
    for (const PendingSoundId& pending : m_soundIds)
        if (!ids.count(pending.id))
            Add(pending.where.file, pending.where.object,
                fmt::format("sound id '{}' has no game-wide sound in {}", pending.id, home->label));
}

void Checker::CheckUpgrades() {
    for (const auto& built : m_built) {
        for (const UpgradesManager* manager : built->holder->GetComponentsInChildren<UpgradesManager>(true)) {
            std::set<UpgradeType> present;
            // An unset or unloadable entry gives null and counts for nothing, so its upgrade type
            // shows up below as having no record.
            for (const engine::Asset<Upgrade>& entry : manager->upgrades)
                if (const Upgrade* upgrade = entry.get()) present.insert(upgrade->type);
            const std::string where = ObjectPath(manager->gameObject(), built->holder) + " (UpgradesManager)";
            // Starts at 1 because enum value 0 needs no record. A type added to the enum is
            // demanded here without further change.
            for (size_t i = 1; i < engine::EnumCount<UpgradeType>(); ++i) {
                const auto type = static_cast<UpgradeType>(i);
                if (!present.count(type))
                    Add(built->label, where, fmt::format("upgrade type {} has no record", UpgradeTypeText(type)));
            }
        }
    }
}

// How many spawn points of the scene take part in a mode at the level's time of day, as the level
// session counts them.
int EnemiesInMode(const std::vector<EnemySpawnPoint*>& points, LevelModeEnum mode, DayNightTime time, int subtract) {
    int count = 0;
    for (const EnemySpawnPoint* p : points) {
        if (p->spawnPointFlags().TakesPart(mode, time)) ++count;
    }
    // The subtraction is held at 0: 7 matching points with a subtract of 2 leave 5, while 1 point
    // with the same subtract leaves 0, not -1.
    return std::max(0, count - subtract);
}

// Weighs what the level asks for against what its scene can supply. It first tallies props per
// task type, the spawn points, the boss and the lootbox spots, then compares each task's target in
// three modes with that supply. The tallies leave out switched-off objects, with the boss's body
// as an exception, since only its manager is tested for that.
void Checker::CheckLevelScene(const LevelEntry& entry, const BuiltFile& scene, int enemiesSubtract) {
    const Level& level = *entry.level;
    const std::string file = "settings/" + entry.asset;
    const engine::GameObject* holder = scene.holder;

    std::array<int, kLevelTaskTypeCount> props{};
    // The prop's object type is used directly as the index of the task type, so the two enums must
    // keep matching values. The bound keeps a type that no task can ask for from writing past the
    // array.
    for (const BuildingController* b : ActiveComponentsBelow<BuildingController>(holder))
        if (static_cast<int>(b->objectType) < kLevelTaskTypeCount) ++props[static_cast<size_t>(b->objectType)];
    for (const UtilityController* u : ActiveComponentsBelow<UtilityController>(holder))
        if (static_cast<int>(u->objectType) < kLevelTaskTypeCount) ++props[static_cast<size_t>(u->objectType)];

    // The enemy spawn points sit under "EnemySpawnPoints".
    std::vector<EnemySpawnPoint*> points;
    bool holderFound = false;
    std::vector<const engine::GameObject*> stack(holder->transform().children().begin(), holder->transform().children().end());
    while (!stack.empty()) {
        const engine::GameObject* o = stack.back();
        stack.pop_back();
        // A switched-off object is dropped together with what lies below it, so an
        // "EnemySpawnPoints" in a disabled branch does not count as found.
        if (!ActiveBelow(o, holder)) continue;
        if (o->name() == "EnemySpawnPoints") {
            holderFound = true;
            for (EnemySpawnPoint* p : ActiveComponentsBelow<EnemySpawnPoint>(holder))
                for (const engine::GameObject* up = p->gameObject(); up && up != holder; up = up->parentObject())
                    if (up == o) { points.push_back(p); break; }
        }
        for (const engine::GameObject* child : o->transform().children()) stack.push_back(child);
    }
    if (!holderFound) Add(scene.label, "", "no \"EnemySpawnPoints\" object");

    // The boss: a child of the boss manager whose monster is the level's boss.
    if (level.bossMode) {
        const MonsterSettings* bossRecord = level.boss.get();
        // A boss level that names no boss record is checked for the red dragon.
        const MonsterId wanted = bossRecord ? bossRecord->id : MonsterId::RedDragon;
        bool found = false;
        const auto managers = ActiveComponentsBelow<BossManager>(holder);
        for (const BossManager* manager : managers)
            for (const engine::GameObject* child : manager->transform().children())
                if (const auto* body = child->GetComponent<PlayerColliderScript>())
                    if (const MonsterSettings* record = body->settings.get(); record && record->id == wanted) found = true;
        if (managers.empty()) Add(scene.label, "", fmt::format("boss level (level {}) has no BossManager", entry.index + 1));
        else if (!found)
            Add(scene.label, ObjectPath(managers.front()->gameObject(), holder) + " (BossManager)",
                fmt::format("no child is the boss {} that level {} wants", engine::EnumToString(wanted), entry.index + 1));
        // One boss at most is available: a Boss task with a target of 1 passes when the body was
        // found, and a target of 2 is reported in any case.
        props[static_cast<size_t>(LevelTaskType::Boss)] = found ? 1 : 0;
    }

    // Lootbox spots.
    int spots = 0;
    for (const LootboxSpawner* spawner : ActiveComponentsBelow<LootboxSpawner>(holder))
        for (const auto& spot : spawner->spawnPoints) spots += spot.get() ? 1 : 0;
    if (spots == 0) Add(scene.label, "", "no lootbox spots (no LootboxSpawner with spawn points)");

    if (level.tasks.size() > 5)
        Add(file, "field 'tasks'", fmt::format("{} tasks; the saved stars hold 5", level.tasks.size()));

    struct ModeTarget {
        LevelModeEnum mode;
        int LevelTask::*target;
    };
    // Pairs each mode with the task field that holds its target, so both loops below treat the
    // modes alike. Free mode is not in the table, so no target is checked for it.
    constexpr std::array<ModeTarget, 3> modes = {{{LevelModeEnum::normal, &LevelTask::count},
                                                  {LevelModeEnum::hard1, &LevelTask::countHM1},
                                                  {LevelModeEnum::hard2, &LevelTask::countHM2}}};
    // Boss levels may do without ordinary enemies. Without the holder object the count would be 0
    // in each mode, which the line about the missing holder already explains.
    if (!level.bossMode && holderFound)
        for (const ModeTarget& m : modes)
            if (EnemiesInMode(points, m.mode, level.dayTime, enemiesSubtract) == 0)
                Add(scene.label, "EnemySpawnPoints",
                    fmt::format("no enemy spawn point takes part in {} at {} (level {})", engine::EnumToString(m.mode),
                                engine::EnumToString(level.dayTime), entry.index + 1));

    for (size_t t = 0; t < level.tasks.size(); ++t) {
        const LevelTask& task = level.tasks[t];
        // Rads come from random drops: no count in the scene bounds them.
        if (task.type == LevelTaskType::None || task.type == LevelTaskType::Radiation) continue;
        for (const ModeTarget& m : modes) {
            const int target = task.*m.target;
            const int available = task.type == LevelTaskType::Enemies
                                      ? EnemiesInMode(points, m.mode, level.dayTime, enemiesSubtract)
                                      : props[static_cast<size_t>(task.type)];
            // Example: an Enemies task wants 12 in hard1, 14 spawn points take part and the
            // manager subtracts 3. That leaves 11, so the task cannot be finished and is reported.
            // A target equal to the supply passes.
            if (target > available)
                Add(file, fmt::format("field 'tasks[{}]'", t),
                    fmt::format("{} task needs {} in {}, {} has {}", engine::EnumToString(task.type), target,
                                engine::EnumToString(m.mode), scene.label, available));
        }
    }
}

// Every registered component type is placed by some scene or template, or named in kRunTimeTypes.
void Checker::CheckPlacedTypes() {
    std::set<std::string_view> placed;
    for (const auto& built : m_built) {
        // Unlike the other walks, this one goes into template instances too; for the question
        // whether a type is placed at all, it makes no difference where.
        std::vector<const engine::GameObject*> stack{built->holder};
        while (!stack.empty()) {
            const engine::GameObject* o = stack.back();
            stack.pop_back();
            for (const auto& c : o->components()) placed.insert(engine::TypeRegistry::NameOf(*c));
            for (const engine::GameObject* child : o->transform().children()) stack.push_back(child);
        }
    }
    // The written list stays true: a type it excuses that a file places after all is named.
    for (const RunTimeType& t : kRunTimeTypes) {
        if (placed.count(t.type)) Add("scenes", "", fmt::format("component type {} is placed, but the checker's list says: {}", t.type, t.reason));
        // Added after the test above, so an excused type is treated as placed from here on, and so
        // are its bases in the next step.
        placed.insert(t.type);
    }
    // A base placed through a type derived from it counts as placed.
    std::set<std::string_view> withBases;
    for (std::string_view name : placed)
        for (const engine::TypeInfo* t = engine::TypeRegistry::Find(name); t; t = t->base) withBases.insert(t->name);
    for (const engine::TypeInfo* type : engine::TypeRegistry::All())
        if (type->createComponent && !withBases.count(type->name))
            Add("scenes", "", fmt::format("component type {} is in no scene or template", type->name));
}

// A level's traffic: cars that leave the city somewhere, a proximity sensor over them, one start each.
void Checker::CheckTraffic(const BuiltFile& scene) {
    for (const TrafficController* traffic : ActiveComponentsBelow<TrafficController>(scene.holder)) {
        const engine::GameObject* pool = traffic->carPool.get();
        const std::vector<AIDriver*> cars = pool ? pool->GetComponentsInChildren<AIDriver>(true) : std::vector<AIDriver*>{};
        // A controller without a pool, or with an empty one, has no traffic to judge, so missing
        // crossings do not matter there.
        if (cars.empty()) continue;
        const std::string where = ObjectPath(traffic->gameObject(), scene.holder) + " (TrafficController)";
        const std::vector<CrossPoint*> points = traffic->gameObject()->GetComponentsInChildren<CrossPoint>(true);
        // With no crossings at all, none_of is true as well, so that case is reported here; the
        // search for the nearest one below then finds nothing and skips the car.
        if (std::none_of(points.begin(), points.end(), [](const CrossPoint* p) { return p->despawnPoint; }))
            Add(scene.label, where, "traffic with no leaving point (no CrossPoint with despawnPoint): the cars never change");
        std::map<const CrossPoint*, const AIDriver*> starts;
        for (const AIDriver* car : cars) {
            if (!car->gameObject()->GetComponentInParent<MonsterProximitySensor>())
                Add(scene.label, ObjectPath(car->gameObject(), scene.holder) + " (AIDriver)",
                    "no MonsterProximitySensor above the car: it never stops or flees for the monster");
            const CrossPoint* nearest = nullptr;
            float best = 0.0f;
            for (const CrossPoint* p : points) {
                const glm::vec3 d = p->transform().position() - car->transform().position();
                // Squared distances are enough for comparing. The test for null comes first, so
                // the first crossing is taken whatever `best` holds; on a tie the earlier one
                // stays.
                if (!nearest || glm::dot(d, d) < best) { nearest = p; best = glm::dot(d, d); }
            }
            if (!nearest) continue;
            // emplace keeps the first car of a crossing. If cars A, B and C are all nearest to
            // crossing X, B and C are each reported as driving like A.
            auto [it, fresh] = starts.emplace(nearest, car);
            if (!fresh)
                Add(scene.label, ObjectPath(car->gameObject(), scene.holder) + " (AIDriver)",
                    fmt::format("starts at crossing {} like {}: the two drive as one", nearest->gameObject()->name(),
                                it->second->gameObject()->name()));
        }
    }
}

// Two enemy spawn points on one spot make their enemies spawn inside each other.
void Checker::CheckSpawnSpots(const BuiltFile& scene) {
    const std::vector<EnemySpawnPoint*> points = ActiveComponentsBelow<EnemySpawnPoint>(scene.holder);
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            glm::vec3 d = points[i]->transform().position() - points[j]->transform().position();
            // Height is ignored, so points above each other count as one spot. For (3, 0, 4) and
            // (3.6, 5, 4.6) the squared distance is 0.36 + 0.36 = 0.72, below 1, and the pair is
            // reported although it is 5 apart in height.
            d.y = 0.0f;
            if (glm::dot(d, d) < 1.0f)
                Add(scene.label, ObjectPath(points[i]->gameObject(), scene.holder) + " (EnemySpawnPoint)",
                    fmt::format("on the spot of {}", points[j]->gameObject()->name()));
        }
}

// Water (a renderer with a material the monsters splash in) that a monster cannot stand in: no
// WaterArea under it whose bed lies below the water footsteps' line.
void Checker::CheckWater(const BuiltFile& scene) {
    // Gathered from all built files, not from this scene alone, because the splash component may
    // sit in a template, on a monster for example, while the water lies in the scene.
    std::set<std::string> waterMaterials;
    for (const auto& built : m_built)
        for (const WaterSplash* splash : built->holder->GetComponentsInChildren<WaterSplash>(true))
            if (!splash->waterMaterial.empty()) waterMaterials.insert(splash->waterMaterial);
    const std::vector<WaterArea*> beds = ActiveComponentsBelow<WaterArea>(scene.holder);
    for (const engine::Renderer* renderer : ActiveComponentsBelow<engine::Renderer>(scene.holder)) {
        const engine::Material* material = renderer->sharedMaterial();
        if (!material || !waterMaterials.count(material->name())) continue;
        const glm::vec3 at = renderer->transform().position();
        const bool wadeable = std::any_of(beds.begin(), beds.end(), [&](const WaterArea* bed) {
            // Tested at the renderer's position only, not over the whole surface. The bed has to
            // be strictly below the footstep line; a depth equal to it does not count.
            return bed->Covers(at.x, at.z) && bed->depth < SoundManager::kWaterHeight;
        });
        if (!wadeable)
            Add(scene.label, fmt::format("{} ({})", ObjectPath(renderer->gameObject(), scene.holder), engine::TypeRegistry::NameOf(*renderer)),
                fmt::format("water the monster cannot stand in: no WaterArea below {} under it", SoundManager::kWaterHeight));
    }
}

void Checker::CheckLevels() {
    // Uses the first LevelManager found, with templates searched before scenes. Its list gives the
    // level numbers used in the messages.
    const LevelManager* manager = nullptr;
    for (const auto& built : m_built) {
        if (const auto found = built->holder->GetComponentsInChildren<LevelManager>(true); !found.empty()) {
            manager = found.front();
            break;
        }
    }
    if (!manager) {
        Add("templates", "", "no LevelManager in any scene or template: no level can be played");
        return;
    }
    for (size_t i = 0; i < manager->levels.size(); ++i) {
        const engine::Asset<Level>& asset = manager->levels[i];
        const Level* level = asset.get();
        if (!level) continue; // reported where the list names it
        const LevelEntry entry{static_cast<int>(i), asset.name(), level};
        CheckLevelRanges(entry);
        auto scene = m_scenes.find(level->scene);
        // The null test covers a scene file that exists but could not be built. Its own problem is
        // already in the report, and this adds which level needs it.
        if (level->scene.empty() || scene == m_scenes.end() || !scene->second) {
            Add("settings/" + asset.name(), "field 'scene'", fmt::format("scene '{}' not found in scenes/", level->scene));
            continue;
        }
        // Two levels may share a scene and still differ in tasks, boss and time of day, so the
        // scene is judged once for each level. Lines that come out the same are dropped by Add.
        CheckLevelScene(entry, *scene->second, manager->enemiesSubtract);
        CheckTraffic(*scene->second);
        CheckSpawnSpots(*scene->second);
        CheckWater(*scene->second);
    }
}

// Windows: the window base and what derives from it, and the map's monster screen (opened as one).
bool IsWindow(const engine::Component* component) {
    // Compared by registered type name, so a new window class is recognised as soon as its
    // registered base chain leads to UIBaseWindow.
    const engine::TypeInfo* type = engine::TypeRegistry::Of(*component);
    return IsOrDerives(type, "UIBaseWindow") || IsOrDerives(type, "UIMonstrumScreen");
}

bool HasWindow(const engine::GameObject* object) {
    return std::any_of(object->components().begin(), object->components().end(),
                       [](const auto& c) { return IsWindow(c.get()); });
}

// A button inside a window clicks like every window button: one of its bindings calls OnClick on a
// window (a window component, or an object that carries one).
void Checker::CheckWindowButtonClicks(const BuiltFile& built) {
    std::vector<engine::GameObject*> stack(built.holder->transform().children().begin(),
                                           built.holder->transform().children().end());
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        // An instance's buttons are checked in the template's own file. There the climb ends at
        // that template's holder, so a window around the instance in a scene is not taken into
        // account.
        if (built.templateRoots.count(o)) continue;
        // Children are pushed before the tests below, whose `continue` would otherwise skip
        // everything under an object that is not a button.
        for (engine::GameObject* child : o->transform().children()) stack.push_back(child);
        const engine::Button* button = o->GetComponent<engine::Button>();
        if (!button) continue;
        bool inWindow = false;
        // The climb starts at the button's own object, so a window component on the same object
        // counts as well.
        for (const engine::GameObject* p = o; p && p != built.holder && !inWindow; p = p->parentObject()) inWindow = HasWindow(p);
        if (!inWindow) continue;
        const bool clicks = std::any_of(button->onClick.bindings.begin(), button->onClick.bindings.end(), [](const engine::UIBinding& b) {
            if (b.call != "OnClick") return false;
            // A binding without a target gives null. Both dynamic_casts then give null too, and
            // the binding does not count as a click.
            const engine::Object* target = b.target.get();
            if (const auto* component = dynamic_cast<const engine::Component*>(target)) return IsWindow(component);
            const auto* object = dynamic_cast<const engine::GameObject*>(target);
            return object && HasWindow(object);
        });
        if (!clicks) Add(built.label, ObjectPath(o, built.holder) + " (Button)", "window button without the click: no binding calls a window's OnClick");
    }
}

// Components of the file itself, not of the templates it holds (those are checked on their own).
template <class T> std::vector<T*> OwnComponents(const BuiltFile& built) {
    std::vector<T*> own;
    for (T* t : built.holder->GetComponentsInChildren<T>(true)) {
        bool inTemplate = false;
        // Looks for a template root anywhere between the component and the holder, the component's
        // own object included, because a component may lie deep inside the instance.
        for (const engine::GameObject* o = t->gameObject(); o && o != built.holder && !inTemplate; o = o->parentObject())
            inTemplate = built.templateRoots.count(o) > 0;
        if (!inTemplate) own.push_back(t);
    }
    return own;
}

// The animator states the code plays by name, each on the animator of the object a component names
// (the monster's states are its own file's business and are not listed).
void Checker::CheckPlayedStates(const BuiltFile& built) {
    static const PlayedState kHide{"UIIngameController.SendButtonsToFade", "ControlButton_Hide", true};
    static const PlayedState kRageBlink{"the bonus collector", "RageAdd_Blink", true};
    static const PlayedState kTimerBlink{"UITimerController", "Timer_Blink", true};
    static const PlayedState kTimerIdle{"UITimerController", "Timer_Idle", false};
    static const PlayedState kBlink{"UILevelTaskText.UpdateValue", "Blink", true};
    static const PlayedState kTaskShow{"UILevelTaskText", "TextTaskNew_Show", true};
    static const PlayedState kToast{"UIToastLabel.ShowToast", "Toast_Show", true};
    // Each entry below repeats what the named code does at run time, state name and chosen object
    // included. When that code changes, the matching line here has to follow, or the check will
    // guard a state nobody plays.
    for (UIIngameController* hud : OwnComponents<UIIngameController>(built)) {
        for (const engine::GameObject* button : {hud->leftButton.get(), hud->rightButton.get()}) CheckPlayedState(built, button, kHide);
        for (const engine::Button* button : {hud->rageButton.get(), hud->fireBreathButton.get()})
            if (button) CheckPlayedState(built, button->gameObject(), kRageBlink);
    }
    for (UITimerController* timer : OwnComponents<UITimerController>(built)) {
        const engine::GameObject* o = timer->gameObject();
        while (o && o != built.holder && !o->GetComponent<engine::Animator>()) o = o->parentObject();
        for (const PlayedState* played : {&kTimerBlink, &kTimerIdle}) CheckPlayedState(built, o == built.holder ? nullptr : o, *played);
    }
    for (UILevelTaskText* tasks : OwnComponents<UILevelTaskText>(built)) {
        for (const engine::Ref<BuildingsCounterWidget>& slot : tasks->counters)
            if (const BuildingsCounterWidget* widget = slot.get()) {
                const engine::Animator* anim = widget->anim.get();
                // A counter without its animator reference is judged by its own object, so it is
                // still reported when that has no Animator either.
                CheckPlayedState(built, anim ? anim->gameObject() : widget->gameObject(), kBlink);
            }
        if (const engine::Text* sentence = tasks->tasksText.get()) CheckPlayedState(built, sentence->gameObject(), kTaskShow);
    }
    for (UIToastLabel* toast : OwnComponents<UIToastLabel>(built)) CheckPlayedState(built, toast->gameObject(), kToast);
}

void Checker::CheckPlayedState(const BuiltFile& built, const engine::GameObject* object, const PlayedState& played) {
    if (!object) return; // an unset reference: the code skips it
    const engine::Animator* animator = object->GetComponent<engine::Animator>();
    const std::string where = ObjectPath(object, built.holder) + (animator ? " (Animator)" : "");
    if (!animator) {
        Add(built.label, where, fmt::format("{} plays '{}' here, but the object has no Animator", played.player, played.state));
        return;
    }
    const std::shared_ptr<const engine::AnimatorController> controller = engine::AnimatorControllers::Load(animator->controller);
    // The first layer that has the state decides. If that one has no curves it is reported even
    // when a later layer holds a fuller state of the same name.
    for (const engine::AnimatorLayerDef& layer : controller->layers)
        if (const int state = layer.FindState(played.state); state >= 0) {
            if (played.changes && layer.states[static_cast<size_t>(state)].curves.empty())
                Add(built.label, where,
                    fmt::format("state '{}' of controller '{}' changes nothing (no curves), though {} plays it", played.state,
                                animator->controller, played.player));
            return;
        }
    // Reached when no layer has the state, which includes a controller without layers. An Animator
    // whose controller name is empty is shown as "(none)" so that the line stays readable.
    Add(built.label, where, fmt::format("{} plays state '{}', which controller '{}' does not have", played.player, played.state,
                                        animator->controller.empty() ? std::string("(none)") : animator->controller));
}

// Pictures the code switches on and off by their Image (the toast's, a counter slot's task picture,
// the monster pictures of the ability buttons) are only seen when every object between them and the
// component that switches them is on: the code never switches those objects.
void Checker::CheckSwitchedImages(const BuiltFile& built) {
    const auto check = [&](const engine::Component* owner, const engine::Image* image, const char* field) {
        if (!owner || !image) return;
        // Starts at the picture's own object and stops before the owner: switching the Image
        // component does not turn its object on. Objects above the owner are left out, since they
        // hide the owner as well. One line per picture is enough, so the first switched-off object
        // ends the search.
        for (const engine::GameObject* o = image->gameObject(); o && o != owner->gameObject() && o != built.holder; o = o->parentObject())
            if (!o->activeSelf()) {
                Add(built.label, ObjectPath(image->gameObject(), built.holder) + " (Image)",
                    fmt::format("the code switches this picture ({}) but '{}' is switched off in the file", field, o->name()));
                return;
            }
    };
    for (UIToastLabel* toast : OwnComponents<UIToastLabel>(built)) {
        check(toast, toast->rageImage.get(), "UIToastLabel.rageImage");
        check(toast, toast->specialAbilityImage.get(), "UIToastLabel.specialAbilityImage");
    }
    for (BuildingsCounterWidget* slot : OwnComponents<BuildingsCounterWidget>(built))
        check(slot, slot->imgTask.get(), "BuildingsCounterWidget.imgTask");
    for (UIIngameController* hud : OwnComponents<UIIngameController>(built))
        for (const engine::Button* button : {hud->rageButton.get(), hud->fireBreathButton.get()}) {
            if (!button) continue;
            for (engine::Component* c : button->gameObject()->GetComponentsInChildren<engine::Component>(true))
                if (dynamic_cast<IMonsterPictureSwitcher*>(c)) check(button, c->gameObject()->GetComponent<engine::Image>(), "a picture switcher");
        }
}

// Rewards, counts, costs and times a level record may hold: a negative reward takes rads away, a huge
// one wraps the saved counter, a negative count or time can never be met or ends the level at once.
void Checker::CheckLevelRanges(const LevelEntry& entry) {
    constexpr int kMaxAmount = 1'000'000;  // rads, counts and costs
    constexpr int kMaxLevelSeconds = 24 * 3600;
    const std::string file = "settings/" + entry.asset;
    auto range = [&](const std::string& field, int value, int low, int high) {
        // Both ends are allowed: a levelTime of 86400 passes and 86401 is reported. The field name
        // carries its full path, such as "tasks[2].rewardHM1", so the value can be found in the
        // record.
        if (value < low || value > high)
            Add(file, "field '" + field + "'", fmt::format("{} is outside {}..{}", value, low, high));
    };
    const Level& level = *entry.level;
    for (size_t t = 0; t < level.tasks.size(); ++t) {
        const LevelTask& task = level.tasks[t];
        const std::string at = fmt::format("tasks[{}].", t);
        range(at + "count", task.count, 0, kMaxAmount);
        range(at + "countHM1", task.countHM1, 0, kMaxAmount);
        range(at + "countHM2", task.countHM2, 0, kMaxAmount);
        range(at + "reward", task.reward, 0, kMaxAmount);
        range(at + "rewardHM1", task.rewardHM1, 0, kMaxAmount);
        range(at + "rewardHM2", task.rewardHM2, 0, kMaxAmount);
    }
    range("unlockCost", level.unlockCost, 0, kMaxAmount);
    range("unlockStarsCost", level.unlockStarsCost, 0, kMaxAmount);
    range("freeplayCost", level.freeplayCost, 0, kMaxAmount);
    range("enemiesTaskReward", level.enemiesTaskReward, 0, kMaxAmount);
    range("enemiesTaskRewardHM1", level.enemiesTaskRewardHM1, 0, kMaxAmount);
    range("enemiesTaskRewardHM2", level.enemiesTaskRewardHM2, 0, kMaxAmount);
    range("allTasksReward", level.allTasksReward, 0, kMaxAmount);
    range("allTasksRewardHM1", level.allTasksRewardHM1, 0, kMaxAmount);
    range("allTasksRewardHM2", level.allTasksRewardHM2, 0, kMaxAmount);
    range("levelTime", level.levelTime, 0, kMaxLevelSeconds);
}

// Where an object stands and how big its colliders are: a level is a few hundred units across, so a
// position far outside it (3e38), a scale of 0 (nothing can be hit or seen, and the physics divides by
// it) or a collider of negative or enormous size breaks play.
void Checker::CheckPlacement(const engine::GameObject& object, const std::string& file, const std::string& path) {
    constexpr float kMaxPosition = 100000.0f, kMaxScale = 1000.0f, kMaxColliderSize = 10000.0f;
    auto far = [](const glm::vec3& v, float limit) {
        // The tests for finite values are needed on their own: a NaN compares false with the limit
        // and would otherwise pass as a normal number.
        return !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || std::abs(v.x) > limit ||
               std::abs(v.y) > limit || std::abs(v.z) > limit;
    };
    const engine::Transform& t = object.transform();
    // This is the local position, relative to the parent. Objects that are switched off are
    // checked too, since they may be switched on during play.
    if (far(t.localPosition(), kMaxPosition))
        Add(file, path, fmt::format("position ({}, {}, {}) is outside +-{}", t.localPosition().x, t.localPosition().y,
                                    t.localPosition().z, kMaxPosition));
    const glm::vec3 scale = t.localScale();
    // Negative scales are accepted as long as they stay within the limit, so a mirrored object
    // with scale -1 passes.
    if (far(scale, kMaxScale) || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        Add(file, path, fmt::format("scale ({}, {}, {}) has a 0 or is outside +-{}", scale.x, scale.y, scale.z, kMaxScale));
    auto size = [&](const char* type, const char* field, float value) {
        // A size of 0 is within the range; the message says so with 0 as its lower end.
        if (!std::isfinite(value) || value < 0.0f || value > kMaxColliderSize)
            Add(file, fmt::format("{} ({}), field '{}'", path, type, field), fmt::format("{} is outside 0..{}", value, kMaxColliderSize));
    };
    std::vector<engine::BoxCollider*> boxes;
    std::vector<engine::SphereCollider*> spheres;
    std::vector<engine::CapsuleCollider*> capsules;
    object.GetComponents(boxes);
    object.GetComponents(spheres);
    object.GetComponents(capsules);
    for (const engine::BoxCollider* box : boxes)
        for (int axis = 0; axis < 3; ++axis) size("BoxCollider", "size", box->size()[axis]);
    for (const engine::SphereCollider* sphere : spheres) size("SphereCollider", "radius", sphere->radius());
    for (const engine::CapsuleCollider* capsule : capsules) {
        size("CapsuleCollider", "radius", capsule->radius());
        size("CapsuleCollider", "height", capsule->height());
    }
}

// Every picture and sound file goes through the loader the game uses, so what the game would refuse
// (a picture over the pixel budget or whose header does not match its data, a clip whose header claims
// more samples than the file holds) is reported here, named by its file.
void Checker::CheckPictureAndSoundFiles() {
    namespace fs = std::filesystem;
    auto filesIn = [](const std::string& folder, std::initializer_list<std::string_view> extensions) {
        std::vector<fs::path> files;
        std::error_code ec;
        // Looks at the folder itself, not at its subfolders. A missing folder sets the error code,
        // which ends the loop before it starts and gives an empty list.
        for (fs::directory_iterator it(engine::Assets::PathOf(folder), ec), end; !ec && it != end; it.increment(ec))
            for (std::string_view extension : extensions)
                if (it->path().extension() == extension) files.push_back(it->path());
        std::sort(files.begin(), files.end());
        return files;
    };
    for (const char* folder : {"textures", "sprites"}) {
        for (const fs::path& file : filesIn(folder, {".png"})) {
            engine::PngImage picture;
            std::string error;
            if (!engine::LoadPngFile(file.string(), picture, false, &error))
                Add(std::string(folder) + "/" + file.filename().string(), "", "picture refused: " + error);
        }
    }
    // Animators and meshes through the game's own readers: a file they refuse (nested past the reader's
    // depth, cut short, arrays that disagree) would leave an empty controller or mesh in play.
    for (const fs::path& file : filesIn("animators", {".json"})) {
        std::string text, error;
        engine::AnimatorController controller;
        if (engine::ReadWholeFile(file.string(), text, engine::kMaxControllerBytes, &error) != engine::ReadFileStatus::Ok ||
            !engine::ParseAnimatorController(file.stem().string(), text, controller, &error))
            Add("animators/" + file.filename().string(), "", "animator refused: " + error);
    }
    for (const fs::path& file : filesIn("meshes", {".json"})) {
        engine::LogCapture quiet; // the loader's own line; the problem says it
        engine::MeshLibrary meshes;
        // The result is read from the log: any line above Info level written while this mesh loads
        // becomes its problem. A separate library and capture for each file keep one mesh's lines
        // from being filed under another.
        meshes.Load(file.stem().string());
        for (const engine::LogLine& line : quiet.lines())
            if (line.level != engine::LogLevel::Info) Add("meshes/" + file.filename().string(), "", "mesh refused: " + line.text);
    }
    engine::HeaderClipLoader clips;
    for (const fs::path& file : filesIn("sounds", {".wav", ".ogg"})) {
        engine::LogCapture quiet; // the loader's own line; the problem says it
        if (!clips.Load(file.stem().string(), file.string())) {
            std::string why = "unusable header";
            // Keeps what follows the first "): " of a line, as the report already names the file:
            // "clip (boom.wav): no samples" would give "no samples". If several lines match, the
            // last one is used, and if none does the default reason stays.
            for (const engine::LogLine& line : quiet.lines())
                if (const size_t at = line.text.find("): "); at != std::string::npos) why = line.text.substr(at + 3);
            Add("sounds/" + file.filename().string(), "", "clip refused: " + why);
        }
    }
}

ContentCheckReport Checker::Run() {
    // Templates first: the game-wide managers (levels, sounds, upgrades) live in them.
    for (const std::string& name : JsonNamesIn("templates"))
        if (BuiltFile* built = Build("templates", name)) {
            WalkObjects(*built);
            CheckWindowButtonClicks(*built);
        }
    for (const std::string& name : JsonNamesIn("scenes")) {
        BuiltFile* built = Build("scenes", name);
        // Stored even when Build returned null, so that CheckLevels finds the name and can report
        // the level that needs this scene.
        m_scenes[name] = built;
        if (built) {
            WalkObjects(*built);
            CheckWindowButtonClicks(*built);
        }
    }
    // Has to come before the search for unused settings at the end. The file given here is the
    // asset's own, as no scene or template names it.
    for (const CodeLoadedAsset& asset : kCodeLoadedAssets)
        CheckSettings(engine::TypeRegistry::Find(asset.type), asset.name, "settings/" + std::string(asset.name), "");
    for (const std::unique_ptr<BuiltFile>& built : m_built) {
        CheckPlayedStates(*built);
        CheckSwitchedImages(*built);
    }
    // From here on the checks need the complete results of both loops above: the managers may sit
    // in any file, and sound ids and scenes are collected from all of them.
    CheckSounds();
    CheckUpgrades();
    CheckLevels();
    CheckPictureAndSoundFiles();
    // Only the whole game's content (it has the map) places every type.
    if (m_scenes.count("MenuMap")) CheckPlacedTypes();
    for (const std::string& name : JsonNamesIn("settings")) {
        ++m_report.files;
        // Use is counted only along chains that start in a scene, a template or the code-loaded
        // list. If nothing uses A and only A names B, both are reported, since A's record is never
        // visited.
        if (!m_settingsUsed.count(name)) Add("settings/" + name, "", "no scene, template or settings asset uses it");
    }
    // A member is not moved on return by itself, so the move is written out to avoid copying the
    // list. It leaves the checker's report empty, so Run is for one call.
    return std::move(m_report);
}

} // namespace

ContentCheckReport CheckContent() {
    Checker checker;
    return checker.Run();
}

int RunContentCheck(const engine::LaunchOptions& options) {
    // Comes first because the check reads through the engine's asset paths and type registry, as
    // the game does.
    ConfigureGame(options);
    const ContentCheckReport report = CheckContent();
    for (const ContentProblem& problem : report.problems) std::printf("%s\n", problem.Line().c_str());
    std::printf("%s\n", report.Summary().c_str());
    // Any problem at all gives exit status 1, so a build step can stop on it without reading the
    // output.
    return report.problems.empty() ? 0 : 1;
}
