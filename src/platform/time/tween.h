#pragma once
// Tweens: animate a position, a height or a number over a duration with an easing curve. A tween is
// tied to a target object and dies with it (no completion call then). Tweens advance in step 5 of the
// frame, on game time unless made to ignore the time scale.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/handle.h"

namespace engine {

class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack };
float Evaluate(Ease ease, float t);

struct TweenId {
    uint32_t value = 0;
    bool operator==(const TweenId&) const = default;
};

struct TweenDesc {
    Handle target;                        // the tween dies with this object; empty = no target
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::Linear;
    bool ignoreTimeScale = false;
    std::function<void(float eased)> apply; // called with the eased 0..1 progress every step
    std::function<void()> onComplete;
};

class TweenRunner {
public:
    TweenId Start(TweenDesc desc);
    void Kill(TweenId id, bool complete = false);
    void KillAll(Handle target);
    bool IsRunning(TweenId id) const;
    void Advance(double scaledDelta, double unscaledDelta);
    size_t running() const { return m_tweens.size(); }

private:
    struct Running {
        TweenId id;
        TweenDesc desc;
        float elapsed = 0.0f;
        bool dead = false;
    };
    std::vector<Running> m_tweens;
    uint32_t m_nextId = 1;
};

// Convenience builders on the current world. The returned id can be killed.
namespace Tween {
TweenId Move(Transform& target, const glm::vec3& to, float duration, Ease ease = Ease::Linear,
             std::function<void()> onComplete = {});
TweenId MoveLocal(Transform& target, const glm::vec3& to, float duration, Ease ease = Ease::Linear,
                  std::function<void()> onComplete = {});
TweenId MoveY(Transform& target, float toY, float duration, Ease ease = Ease::Linear,
              std::function<void()> onComplete = {});
TweenId Value(Handle target, float from, float to, float duration, std::function<void(float)> setter,
              Ease ease = Ease::Linear, std::function<void()> onComplete = {});
void Kill(TweenId id, bool complete = false);
void KillAll(Handle target);
bool IsRunning(TweenId id);
} // namespace Tween

} // namespace engine
