/*
 * Runs a cursor along a group's children, writing each one's anchors and position, then optionally
 * fits the group's own length. Groups are applied deepest first, so an inner group has already
 * fitted itself when the outer one reads its sizeDelta. If the world has a UI system, its
 * ApplyLayout does the work; otherwise the groups are searched for.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace engine {

void LayoutGroup::Apply() {
    const bool horizontal = axis == LayoutAxis::Horizontal;
    float cursor = horizontal ? paddingLeft : paddingTop;
    int placed = 0;
    for (GameObject* child : transform().children()) {
        if (!child->activeSelf()) continue;
        RectTransform* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        rt->anchorMin = rt->anchorMax = glm::vec2(0.0f, 1.0f);
        const glm::vec2 size = rt->sizeDelta;
        // Spacing goes before each placed child but the first, so skipped children leave no gap
        // and the fitted length has no trailing one.
        if (placed++ > 0) cursor += spacing;
        if (horizontal) {
            // With paddingLeft 10, spacing 5 and two children 100 wide with pivot 0.5, x becomes
            // 60, then 165. Y is negative because it grows upwards from a top anchor.
            rt->SetAnchoredPosition({cursor + size.x * rt->pivot.x, -paddingTop - size.y * (1.0f - rt->pivot.y)});
            cursor += size.x;
        } else {
            rt->SetAnchoredPosition({paddingLeft + size.x * rt->pivot.x, -(cursor + size.y * (1.0f - rt->pivot.y))});
            cursor += size.y;
        }
    }
    if (!fitContent) return;
    if (RectTransform* own = gameObject()->GetComponent<RectTransform>())
        own->SetSizeWithCurrentAnchors(horizontal ? 0 : 1, cursor + (horizontal ? paddingRight : paddingBottom));
}

void LayoutGroup::OnEnable() {
    if (UISystem* s = UISystem::Find()) s->Track(this);
}

void ApplyLayoutGroups(World& world) {
    if (UISystem* s = world.GetSystem<UISystem>()) {
        s->ApplyLayout();
        return;
    }
    ApplyLayoutGroups(world.FindObjectsOfType<LayoutGroup>());
}

void ApplyLayoutGroups(std::vector<LayoutGroup*> groups) {
    auto depth = [](const LayoutGroup* g) {
        int d = 0;
        for (const Transform* t = g->transform().parent(); t; t = t->parent()) ++d;
        return d;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const LayoutGroup* a, const LayoutGroup* b) { return depth(a) > depth(b); });
    for (LayoutGroup* g : groups)
        if (g->isActiveAndEnabled()) g->Apply();
}

} // namespace engine
