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
// and holds while it stays active and enabled and no other provider of I has been enabled since, so
// asking every frame costs a look-up and a compare, and a frame that enables many other components
// costs one cast for each of them instead of a search of the world. A Seam object holds only its name: it can be a constant anywhere.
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
        if (cache.valid && cache.version != world->enabledVersion() && StillFirst(*world, cache)) {
            cache.version = world->enabledVersion();
            cache.logEnd = world->enableLogEnd();
        }
        if (cache.valid && cache.version == world->enabledVersion()) {
            Component* cached = cache.found.get();
            return cached ? ComponentCast<I>(cached) : nullptr;
        }
        cache.valid = true;
        cache.version = world->enabledVersion();
        cache.logEnd = world->enableLogEnd();
        cache.found.reset();
        cache.hadAnswer = false;
        std::vector<I*> found;
        for (GameObject* object : world->allObjects()) {
            if (!object->activeInHierarchy()) continue;
            found.clear();
            object->GetComponents(found);
            for (I* candidate : found) {
                auto* component = dynamic_cast<Component*>(candidate);
                if (component && component->isActiveAndEnabled()) {
                    cache.found = Ref<Component>(component);
                    cache.hadAnswer = true;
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
        bool hadAnswer = false;
        uint64_t version = 0;
        uint64_t logEnd = 0; // the world's enable log when it was last checked
        Ref<Component> found;
    };
    // Whether the cached answer is still what a full search would give. Being active and enabled only
    // starts through an enable: while the answer stays active and enabled, only a provider enabled
    // since could come before it (or answer where nothing did).
    static bool StillFirst(const World& world, const Cache& cache) {
        if (cache.hadAnswer) {
            const Component* cached = cache.found.get();
            if (!cached || !cached->isActiveAndEnabled()) return false;
        }
        bool newProvider = false;
        const bool logged = world.ForEachEnabledSince(cache.logEnd, [&newProvider](Component* c) {
            if (!newProvider && c->isActiveAndEnabled() && ComponentCast<I>(c)) newProvider = true;
        });
        return logged && !newProvider;
    }
    struct LoggedMissingSeams {
        std::unordered_set<std::string> names;
    };

    std::string m_name;
};

} // namespace engine
