/*
 * Works out where interface objects lie on screen by recursing up the Transform parents to the
 * root canvas, then applying anchors, offsets and scales on the way back down. Nothing is cached:
 * each query walks the chain again, so a change to an ancestor shows in the next one. The setters
 * store only sizeDelta and the local position.
 */
#include "platform/ui/rect_transform.h"

#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"

namespace engine {
namespace {
const GameObject* ParentOf(const GameObject* o) {
    const Transform* p = o->transform().parent();
    return p ? p->gameObject() : nullptr;
}
} // namespace

// Keeps walking after a match, so the topmost canvas wins over nested ones; a null object gives
// nullptr.
Canvas* FindRootCanvas(const GameObject* object) {
    Canvas* found = nullptr;
    for (const GameObject* o = object; o; o = ParentOf(o))
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

std::optional<UiLayout> ComputeUiLayout(const GameObject* o) {
    if (!o) return std::nullopt;
    const RectTransform* rt = o->GetComponent<RectTransform>();
    const GameObject* parent = ParentOf(o);
    // A canvas below another canvas fails this test and is laid out like an ordinary child.
    if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && !FindRootCanvas(parent)) {
        UiLayout root;
        const float scale = canvas->EffectiveScale();
        const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        root.scale = glm::vec2(scale);
        root.size = screen / scale;
        root.pivot = rt ? rt->pivot : glm::vec2(0.5f);
        root.pivotPixels = screen * root.pivot;
        return root;
    }
    if (!parent) return std::nullopt;
    const std::optional<UiLayout> p = ComputeUiLayout(parent);
    if (!p) return std::nullopt;
    // Tested after the root case, so a SafeArea on the root canvas itself has no effect; a
    // disabled one falls through to the anchor layout.
    if (const SafeArea* safe = o->GetComponent<SafeArea>(); safe && safe->enabled()) {
        const Rect area = Screen::safeArea();
        UiLayout l;
        l.pivot = rt ? rt->pivot : glm::vec2(0.5f);
        l.scale = p->scale;
        const glm::vec2 scale(p->scale.x == 0.0f ? 1.0f : p->scale.x, p->scale.y == 0.0f ? 1.0f : p->scale.y);
        l.size = glm::vec2(area.width, area.height) / scale;
        l.pivotPixels = glm::vec2(area.x, area.y) + glm::vec2(area.width, area.height) * l.pivot;
        return l;
    }
    const glm::vec2 anchorMin = rt ? rt->anchorMin : glm::vec2(0.0f);
    const glm::vec2 anchorMax = rt ? rt->anchorMax : glm::vec2(1.0f);
    const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
    const glm::vec2 sizeDelta = rt ? rt->sizeDelta : glm::vec2(0.0f);
    // With a centre-pivoted 400 x 200 parent this is (-200, -100). Anchors at (1, 1) put the
    // reference at (200, 100), and a local position of (-10, -10) moves the pivot to (190, 90),
    // which is (380, 180) pixels from the parent's pivot at scale 2.
    const glm::vec2 parentMin = -p->pivot * p->size;
    const glm::vec2 aMin = parentMin + p->size * anchorMin;
    const glm::vec2 aMax = parentMin + p->size * anchorMax;
    const glm::vec2 reference = aMin + (aMax - aMin) * pivot;
    const glm::vec2 local = reference + glm::vec2(o->transform().localPosition());
    UiLayout l;
    l.size = (aMax - aMin) + sizeDelta;
    l.pivot = pivot;
    l.pivotPixels = p->pivotPixels + local * p->scale;
    l.scale = p->scale * glm::vec2(o->transform().localScale());
    return l;
}

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(transform().localPosition()); }

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    const glm::vec3 old = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, old.z});
}

Rect RectTransform::rect() const {
    const std::optional<UiLayout> l = ComputeUiLayout(gameObject());
    // Under no canvas the anchors have no parent size to act on, so sizeDelta alone stands as the
    // size.
    const glm::vec2 size = l ? l->size : sizeDelta;
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
    const std::optional<UiLayout> l = ComputeUiLayout(gameObject());
    return l ? l->screenRect() : Rect{};
}

glm::vec2 RectTransform::screenPosition() const {
    const std::optional<UiLayout> l = ComputeUiLayout(gameObject());
    return l ? l->pivotPixels : glm::vec2(0.0f);
}

glm::vec2 RectTransform::ScreenToLocalPoint(glm::vec2 pixel) const {
    const std::optional<UiLayout> l = ComputeUiLayout(gameObject());
    if (!l) return glm::vec2(0.0f);
    // A zero scale is replaced by 1 to keep the division finite.
    const glm::vec2 s(l->scale.x == 0.0f ? 1.0f : l->scale.x, l->scale.y == 0.0f ? 1.0f : l->scale.y);
    return (pixel - l->pivotPixels) / s;
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta * pivot; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta * (glm::vec2(1.0f) - pivot); }

void RectTransform::SetOffsetMin(glm::vec2 value) {
    // Taken before sizeDelta changes, since offsetMin() reads it. With size 100, pivot 0.5 and
    // position 10, moving the minimum from -40 to -20 gives size 80 and position 20, so the
    // maximum stays at 60.
    const glm::vec2 offset = value - offsetMin();
    sizeDelta -= offset;
    SetAnchoredPosition(anchoredPosition() + offset * (glm::vec2(1.0f) - pivot));
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 offset = value - offsetMax();
    sizeDelta += offset;
    SetAnchoredPosition(anchoredPosition() + offset * pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    const Transform* parent = transform().parent();
    const std::optional<UiLayout> p = parent ? ComputeUiLayout(parent->gameObject()) : std::nullopt;
    const float parentSize = p ? p->size[axis] : 0.0f;
    // Inverts size = parent size * anchor span + sizeDelta: 300 wanted in a 400-wide parent with
    // anchors 0..1 stores -100.
    sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

} // namespace engine
