/*
 * Holds the parts of the instance claim that need no template: recognising a game-manager object
 * by its component, and wording the log lines for missing and duplicate managers.
 */
#include "core/class_instance.h"

#include "core/game_manager.h"
#include "platform/scene/game_object.h"

namespace class_instance_detail {
bool IsGameManagerObject(const engine::GameObject& object) { return object.GetComponent<GameManager>() != nullptr; }

void LogMissing(const char* name) {
    engine::Log::Error(std::string(name) + " not present in the scene. Please add GameManager object");
}

void LogDuplicate(const char* name) { engine::Log::Warning(std::string("More than one ") + name + " in the scene"); }
} // namespace class_instance_detail
