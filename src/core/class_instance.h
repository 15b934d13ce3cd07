#pragma once
// The class-wide instance of a manager, written once. Each manager exists once per run and is reached
// through its class: the first one created claims the instance; a later one (a stray, or the copy of
// the game-manager object that a later scene brings) removes its whole object at creation. The
// instance is kept per world and reads as none once its object is gone. Two other ways to claim, for
// the scene's own managers: ClaimFirstInstance (a later copy is warned about and left in its scene)
// and ClaimLatestInstance (the newest copy takes over, as a scene's camera does).
//
//   class LevelManager : public engine::Behaviour, public ClassInstance<LevelManager> {
//       static constexpr const char* kInstanceName = "LevelManager";
//       void Awake() override { if (!ClaimInstance()) return; ... }
//   };
//   LevelManager::Instance();        // logs "LevelManager not present in the scene. Please add
//                                    // GameManager object" when there is none
//   LevelManager::InstanceOrNull();  // for callers that cope with its absence
#include <string>

#include "platform/log/log.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace class_instance_detail {
// Whether the object carries the game manager: its copies go whole without a word, since the game
// manager's own check removes them.
bool IsGameManagerObject(const engine::GameObject& object);
void LogMissing(const char* name);
void LogDuplicate(const char* name);
} // namespace class_instance_detail

template <class T> class ClassInstance {
public:
    static T* InstanceOrNull() {
        engine::World* world = engine::World::Current();
        return world ? world->Context<Slot>().instance.get() : nullptr;
    }
    static T* Instance() {
        T* live = InstanceOrNull();
        if (!live) class_instance_detail::LogMissing(T::kInstanceName);
        return live;
    }

protected:
    // From Awake. True when this component is (now) the instance. Otherwise its object is scheduled for
    // removal and the caller returns at once; the duplicate is warned about unless it sits on a
    // game-manager object.
    bool ClaimInstance() {
        T* self = static_cast<T*>(this);
        engine::World* world = engine::World::Current();
        if (!world) return false;
        engine::Ref<T>& slot = world->Context<Slot>().instance;
        if (T* live = slot.get(); live && live != self) {
            if (!class_instance_detail::IsGameManagerObject(*self->gameObject()))
                class_instance_detail::LogDuplicate(T::kInstanceName);
            engine::Destroy(self->gameObject());
            return false;
        }
        slot = engine::Ref<T>(self);
        return true;
    }
    // From Awake. True when this component is (now) the instance; a later copy is warned about and
    // stays as it is, without the instance.
    bool ClaimFirstInstance() {
        T* self = static_cast<T*>(this);
        engine::World* world = engine::World::Current();
        if (!world) return false;
        engine::Ref<T>& slot = world->Context<Slot>().instance;
        if (T* live = slot.get(); live && live != self) {
            class_instance_detail::LogDuplicate(T::kInstanceName);
            return false;
        }
        slot = engine::Ref<T>(self);
        return true;
    }
    // From Awake: this component becomes the instance, whichever came before it.
    void ClaimLatestInstance() {
        if (engine::World* world = engine::World::Current()) world->Context<Slot>().instance = engine::Ref<T>(static_cast<T*>(this));
    }
    bool IsInstance() const { return InstanceOrNull() == static_cast<const T*>(this); }

private:
    struct Slot {
        engine::Ref<T> instance;
    };
};
