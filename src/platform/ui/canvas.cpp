/*
 * Works out how many pixels a canvas unit covers, whether a canvas is outermost, and what the
 * canvas groups from an object upwards add up to. Scale and group state are recomputed from the
 * current screen and hierarchy on each call, so no cached result can go stale. Enabling a canvas
 * hands it to the UISystem, if there is one.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_system.h"

namespace engine {

float Canvas::EffectiveScale() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return std::isfinite(scaleFactor) && scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // A portrait screen (a phone held upright) has its own reference when one is set: a landscape
    // layout fitted by its width alone would shrink to a third of its size there.
    const bool portrait = Screen::height() > Screen::width();
    const glm::vec2 ref = portrait && portraitReferenceResolution.x > 0.0f && portraitReferenceResolution.y > 0.0f
                              ? portraitReferenceResolution : referenceResolution;
    // The floor of 1 keeps a zero or negative reference out of the division below.
    const float refW = std::max(1.0f, ref.x), refH = std::max(1.0f, ref.y);
    const float logW = std::log2(static_cast<float>(Screen::width()) / refW);
    const float logH = std::log2(static_cast<float>(Screen::height()) / refH);
    if (screenMatchMode == CanvasScreenMatchMode::Expand) return std::pow(2.0f, std::min(logW, logH));
    if (screenMatchMode == CanvasScreenMatchMode::Shrink) return std::pow(2.0f, std::max(logW, logH));
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms makes doubling and halving cancel: an 800x600 reference on a 1600x300
    // screen gives logs 1 and -1, so match 0.5 yields scale 1, where averaging the ratios would
    // give 1.25.
    return std::pow(2.0f, logW + (logH - logW) * match);
}

void Canvas::OnEnable() {
    if (UISystem* s = UISystem::Find()) s->Track(this);
}

bool Canvas::isRootCanvas() const {
    const Transform* parent = transform().parent();
    return !parent || !FindRootCanvas(parent->gameObject());
}

void Canvas::ForceUpdateCanvases() {
    if (World* w = World::Current()) ApplyLayoutGroups(*w);
}

CanvasGroupState EvaluateCanvasGroups(const GameObject* object) {
    CanvasGroupState s;
    for (const GameObject* o = object; o;) {
        std::vector<CanvasGroup*> groups;
        o->GetComponents(groups);
        bool stop = false;
        for (const CanvasGroup* g : groups) {
            // A disabled group neither contributes nor ends the walk.
            if (!g->isActiveAndEnabled()) continue;
            s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the loop so that every group on this object counts, whatever their order.
        if (stop) break;
        const Transform* p = o->transform().parent();
        o = p ? p->gameObject() : nullptr;
    }
    return s;
}

} // namespace engine
