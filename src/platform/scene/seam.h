#pragma once
// Seams: how a lower game folder asks something of a folder above it without including it. The
// asking folder owns a small interface; a component of the upper folder implements it; the asker
// finds that component through the current world:
//
//   class ILevelClock { public: virtual float TimeLeft() const = 0; };   // core/, the asker's folder
//   class UITimerController : public engine::Behaviour, public ILevelClock {...};   // hud/
//   engine::Seam<ILevelClock> clock{"level clock"};
//   if (ILevelClock* c = clock.Find()) ...          // none: not in this scene, the caller falls back
//   if (ILevelClock* c = clock.Require()) ...       // the same, and logs once per world by name
//
// The first active and enabled component implementing I wins. The answer is cached until a component
// of the world is enabled or disabled, so asking every frame costs a compare.
#include <string>
#include <unordered_set>

#include "platform/log/log.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace engine {

template <class I> class Seam {
public:
    explicit Seam(const char* name) : m_name(name) {}

    I* Find() {
        World* world = World::Current();
        if (!world) return nullptr;
        if (world->serial() == m_world && world->enabledVersion() == m_version) {
            Component* cached = m_found.get();
            return cached ? dynamic_cast<I*>(cached) : nullptr;
        }
        m_world = world->serial();
        m_version = world->enabledVersion();
        m_found.reset();
        for (GameObject* object : world->allObjects()) {
            if (!object->activeInHierarchy()) continue;
            std::vector<I*> found;
            object->GetComponents(found);
            for (I* candidate : found) {
                auto* component = dynamic_cast<Component*>(candidate);
                if (component && component->isActiveAndEnabled()) {
                    m_found = Ref<Component>(component);
                    return candidate;
                }
            }
        }
        return nullptr;
    }

    // Find, and when nothing answers, one log line per world and seam name.
    I* Require() {
        I* answer = Find();
        if (!answer) {
            if (World* world = World::Current()) {
                auto& logged = world->Context<LoggedMissingSeams>().names;
                if (logged.insert(m_name).second) Log::Warning("Nothing provides the " + m_name + " in this scene");
            }
        }
        return answer;
    }

    const std::string& name() const { return m_name; }

private:
    struct LoggedMissingSeams {
        std::unordered_set<std::string> names;
    };

    std::string m_name;
    uint64_t m_world = 0;
    uint64_t m_version = 0;
    Ref<Component> m_found;
};

} // namespace engine
