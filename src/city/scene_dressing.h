#pragma once
// Scene dressing: components that vary a level's look each time it loads (car models, paint,
// container liveries, a random object from a list), switch groups of objects, hide objects in the free
// mode, and the hidden button that turns on the developer cheat mode. Each acts once, at creation or
// at its first frame, except the group switch, which follows its own object's enabled state.
// Random draws come from the game's seeded stream, so a seeded run dresses a level the same way.
#include <vector>

#include "platform/render/color.h"
#include "platform/render/renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/ui/selectable.h"

// Replaces the placeholder model (the first child) with a random one of carTemplates. With no
// template the placeholder stays; with no child nothing is removed.
class CarRandomizer : public engine::Behaviour {
public:
    std::vector<engine::TemplateRef> carTemplates;

protected:
    void Awake() override;
};

// A random paint colour on the car body, as a per-renderer override under "_Color" and "_MainColor".
class CarColorRandomizer : public engine::Behaviour {
public:
    engine::Ref<engine::Renderer> carMesh;
    std::vector<engine::Color> colors;

protected:
    void Awake() override;
};

// Random liveries: every mesh under the object gets its texture shifted by k/6 along v (k in 0..6);
// the second mesh shares the first one's shift.
class ContainerRandomizer : public engine::Behaviour {
protected:
    void Awake() override;
};

// One random template of `templates` as a child, at the template's own local placement.
class TemplateRandomizer : public engine::Behaviour {
public:
    std::vector<engine::TemplateRef> templates;
    void InstantiateRandomTemplate();

protected:
    void Start() override { InstantiateRandomTemplate(); }
};

// Shows `objects` while this component is enabled and hides them while it is not.
class MultipleObjectsEnabler : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> objects;
    void Enable(bool on);

protected:
    void OnEnable() override { Enable(true); }
    void OnDisable() override { Enable(false); }
};

// Hides its object as the level starts in the free mode.
class FreeModeHider : public engine::Behaviour {
protected:
    void Start() override;
};

// Counts presses of a hidden button; the press that reaches requiredPresses turns on cheat mode.
class CheatModeEnabler : public engine::Behaviour {
public:
    engine::Ref<engine::Button> cheatButton;
    int requiredPresses = 10;

    void OnCheatButton();
    int pressCount() const { return m_pressCount; }

private:
    int m_pressCount = 0;
};
