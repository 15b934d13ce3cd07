#pragma once
// Scene files and templates: JSON with a format_version, objects with file-local ids, components with
// their registered fields. References between objects are ids, resolved after the whole file is built
// (and remapped when a template is instantiated). Unknown types, unknown fields and bad values get a
// log line naming the file, the object and the field; the load goes on.
//
//   {"format_version": 1, "objects": [
//     {"id": 1, "name": "Tank", "tag": "Untagged", "layer": 0, "active": true,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "EnemyWeapon", "id": 2, "enabled": true, "fields": {"target": 1}}],
//      "children": [ ... ]},
//     {"template": "GameManager", "id": 7, "position": [0, 0, 0]}    // an instance of a template
//   ]}
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "platform/scene/assets.h"

namespace engine {

class World;
class GameObject;

inline constexpr int kSceneFormatVersion = 1;
// Every name in these files that becomes a path passes Assets::CheckName. Templates nest at most 16
// deep; a template that includes itself (directly or through others) is never built (one log line);
// one load or instantiation builds at most kMaxObjectsPerLoad objects (one log line when reached).
inline constexpr int kMaxObjectsPerLoad = 20000;

// Builds the objects of a parsed scene or template document under `parent` (nullptr: scene roots),
// in one creation batch. Roots built are appended to `roots` when given. False when the document is unusable.
bool BuildFromDocument(World& world, const nlohmann::ordered_json& doc, const std::string& label, GameObject* parent,
                       std::vector<GameObject*>* roots = nullptr);
// Loads assets/scenes/<name>.json into the active scene. Installed as the scene manager's fallback loader.
bool LoadSceneFile(World& world, const std::string& name);
void InstallSceneFileLoader(World& world);

// Writes objects (with their subtrees) back in the same format; save -> load -> save is stable.
nlohmann::ordered_json SaveObjects(const std::vector<GameObject*>& roots);
std::string SaveObjectsText(const std::vector<GameObject*>& roots);

// Copies a template or an object (with its subtree). References inside the copy point at the copy;
// references to objects outside keep pointing at them. Returns the new root, or nullptr.
GameObject* Instantiate(const TemplateRef& templateRef, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
GameObject* Instantiate(const TemplateRef& templateRef, GameObject* parent = nullptr);
GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);

} // namespace engine
