#pragma once
// Small steps the windows take on their referenced parts, any of which a scene file may leave out
// (then the step does nothing).
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"

namespace window_parts {

inline void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.get()) t->text = std::move(value);
}
inline void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) { engine::SetActiveIfPresent(object.get(), shown); }
inline void ShowParent(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) engine::SetActiveIfPresent(o->parentObject(), shown);
}
// Stars of a mode on the map: the first four task slots and the enemy star.
inline int ModeStars(const std::array<bool, 5>& tasks, bool enemy) {
    return static_cast<int>(std::count(tasks.begin(), tasks.begin() + 4, true)) + (enemy ? 1 : 0);
}

} // namespace window_parts
