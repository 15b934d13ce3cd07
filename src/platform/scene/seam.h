#pragma once
// Seams: how a lower game folder asks something of a folder above it without including it. The
// asking folder owns a small interface; a component of the upper folder implements it; the asker
// finds that component through the current world:
//
//   class ILevelClock { public: virtual float LevelTimeLeft() const = 0; };   // core/, the asker's
//   class UITimerController : public engine::Behaviour, public ILevelClock {...};   // hud/
//   const engine::Seam<ILevelClock> clock{"level clock"};
//   if (ILevelClock* c = clock.Find()) ...          // none: not in this scene, the caller falls back
//   if (ILevelClock* c = clock.Require()) ...       // the same, and logs once per world by name
//
// The first active and enabled component implementing I wins. The answer is cached in the world
// until one of its components is enabled or disabled, so asking every frame costs a look-up and a
// compare. A Seam object holds only its name: it can be a constant anywhere.
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace engine {

template <class I> class Seam {
public:
    explicit Seam(const char* name) : m_name(name) {}

    I* Find() const {
        World* world = World::Current();
        if (!world) return nullptr;
        Cache& cache = world->Context<Cache>();
        if (cache.valid && cache.version == world->enabledVersion()) {
            Component* cached = cache.found.get();
            return cached ? dynamic_cast<I*>(cached) : nullptr;
        }
        cache.valid = true;
        cache.version = world->enabledVersion();
        cache.found.reset();
        std::vector<I*> found;
        for (GameObject* object : world->allObjects()) {
            if (!object->activeInHierarchy()) continue;
            found.clear();
            object->GetComponents(found);
            for (I* candidate : found) {
                auto* component = dynamic_cast<Component*>(candidate);
                if (component && component->isActiveAndEnabled()) {
                    cache.found = Ref<Component>(component);
                    return candidate;
                }
            }
        }
        return nullptr;
    }

    // Find, and when nothing answers, one log line per world and seam name.
    I* Require() const {
        I* answer = Find();
        if (!answer) {
            if (World* world = World::Current()) {
                if (world->Context<LoggedMissingSeams>().names.insert(m_name).second)
                    Log::Warning("Nothing provides the " + m_name + " in this scene");
            }
        }
        return answer;
    }

    const std::string& name() const { return m_name; }

private:
    struct Cache {
        bool valid = false;
        uint64_t version = 0;
        Ref<Component> found;
    };
    struct LoggedMissingSeams {
        std::unordered_set<std::string> names;
    };

    std::string m_name;
};

} // namespace engine
