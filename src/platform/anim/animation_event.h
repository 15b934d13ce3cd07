#pragma once
// What an animator reports about a state, and what an animation event hands to the operation it calls.
#include <string>
#include <string_view>

#include "platform/anim/animator_controller.h"

namespace engine {

// A snapshot of one state of a layer (current or next). An empty info (no state) matches no name.
struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    float normalizedTime = 0.0f; // whole part = completed loops; a non-looping state keeps counting past 1
    float length = 0.0f;         // seconds of the clip at speed 1
    float speed = 1.0f;          // the state's own speed
    float speedMultiplier = 1.0f;
    bool loop = false;
    bool valid = false;

    // True for the state's short name ("Attack") or its full path ("Base Layer.Attack").
    bool IsName(std::string_view name) const {
        if (!valid) return false;
        const int hash = AnimatorStringToHash(name);
        return hash == fullPathHash || hash == shortNameHash;
    }
};

// Handed to the operation an event names (TypeRegistry operations taking `const AnimationEvent&`).
struct AnimationEvent {
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0.0f;
    std::string stringParameter;
    float time = 0.0f;        // seconds into the clip
    float clipWeight = 1.0f;  // blend weight of the clip that raised it within its layer (1 outside blends)
    int layerIndex = 0;
    AnimatorStateInfo animatorStateInfo; // the state whose clip raised it
};

} // namespace engine
