/*
 * Builds the smallest objects an interface test needs: a canvas root, an image-backed rectangle
 * under a parent, and a button made from such a rectangle. They are created in the parent's world,
 * which owns them, and the returned pointers are plain references into it.
 */
#pragma once
// Small interface scenes built in code.
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace uitest {

inline engine::GameObject* Canvas(engine::World& world, const char* name = "Canvas") {
    engine::GameObject* o = world.CreateGameObject(name);
    o->AddComponent<engine::RectTransform>();
    o->AddComponent<engine::Canvas>();
    return o;
}

// A rectangle centred on its parent's centre (offset by `at`), drawn by an Image.
inline engine::GameObject* Panel(engine::GameObject* parent, const char* name, glm::vec2 size, glm::vec2 at = {0, 0}) {
    engine::GameObject* o = parent->world().CreateGameObject(name, parent);
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(at);
    // The Image also gives the rectangle something for clicks to hit, so a later sibling can cover
    // an earlier one.
    o->AddComponent<engine::Image>();
    return o;
}

inline engine::Button* ButtonAt(engine::GameObject* parent, const char* name, int* clicks, glm::vec2 at = {0, 0}) {
    auto* b = Panel(parent, name, {200, 100}, at)->AddComponent<engine::Button>();
    // The listener keeps the pointer, so the counter must live as long as the button can be
    // clicked; null adds no listener.
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

} // namespace uitest
