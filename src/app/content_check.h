#pragma once
// The content check (`stompville --check-content`): loads every scene, template and settings asset of
// the assets folder without running any game code and reports what would go wrong in play: the
// loader's own complaints (unknown types and fields, bad values, references to nothing), settings
// assets, templates, pictures and sound clips that are named but missing, sound ids with no sound,
// upgrade types with no record, and levels that cannot be played as authored (tasks their props
// cannot complete in a mode, a boss level without its boss, no lootbox spots, no "EnemySpawnPoints").
#include <string>
#include <vector>

namespace engine {
struct LaunchOptions;
}

struct ContentProblem {
    std::string file;   // below the assets folder, without ".json": "scenes/Level03", "settings/levels/Level03"
    std::string object; // path of the object in the file ("City/Props/PropCar"), or a record's field; may be empty
    std::string text;

    // "<file>: <object>: <text>" (no object: "<file>: <text>").
    std::string Line() const;
};

struct ContentCheckReport {
    int files = 0; // scene, template and settings files read
    std::vector<ContentProblem> problems;

    // "content check: N files, M problems"
    std::string Summary() const;
};

// What a string field means, by the registered type that holds it (or one of its bases) and its name.
enum class StringRole { Picture, SoundClip, SoundId };
struct StringRoleEntry {
    const char* type;
    const char* field;
    StringRole role;
};
const std::vector<StringRoleEntry>& ContentStringRoles();

// Checks the content below the current assets folder (engine::Assets::Dir()). The engine and game
// types must be registered. Makes and drops its own world; logs nothing of its own.
ContentCheckReport CheckContent();

// The program's --check-content: applies the options' assets folder, prints one line per problem and
// the summary on stdout (the loader's log lines go to stderr). Exit status 0 when clean, 1 otherwise.
int RunContentCheck(const engine::LaunchOptions& options);
