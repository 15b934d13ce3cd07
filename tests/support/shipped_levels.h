#pragma once
// The shipped levels in map order, read from the data the game reads: the LevelManager's level list
// in the game-manager template, each Level record naming its scene. Tests over "every level" take
// their list from here, so a level added to the game is covered without touching the tests.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/assets.h"

namespace test_support {

struct ShippedLevel {
    std::string asset; // "levels/Level01"
    std::string scene; // "Level01"
    bool bossMode = false;
    size_t taskCount = 0; // entries of the record's tasks
};

inline nlohmann::json ReadAssetJson(const std::string& relative) {
    std::ifstream in(std::string(STOMP_ASSETS_DIR) + "/" + relative);
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Empty when the game-manager template or a record cannot be read; callers assert it is not.
inline std::vector<ShippedLevel> ShippedLevels() {
    std::vector<ShippedLevel> out;
    const nlohmann::json manager = ReadAssetJson("templates/GameManager.json");
    if (!manager.is_object() || !manager.contains("objects")) return out;
    for (const nlohmann::json& object : manager["objects"]) {
        if (!object.contains("components")) continue;
        for (const nlohmann::json& component : object["components"]) {
            if (component.value("type", "") != "LevelManager" || !component.contains("fields")) continue;
            for (const nlohmann::json& name : component["fields"].value("levels", nlohmann::json::array())) {
                const nlohmann::json record = ReadAssetJson("settings/" + name.get<std::string>() + ".json");
                if (!record.is_object()) return {};
                out.push_back({name.get<std::string>(), record.value("scene", ""), record.value("bossMode", false),
                               record.value("tasks", nlohmann::json::array()).size()});
            }
        }
    }
    return out;
}

inline std::vector<std::string> ShippedLevelScenes() {
    std::vector<std::string> scenes;
    for (const ShippedLevel& level : ShippedLevels()) scenes.push_back(level.scene);
    return scenes;
}

} // namespace test_support
