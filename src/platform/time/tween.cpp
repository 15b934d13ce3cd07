/*
 * Runs timed animations: Start queues a description, and Advance adds the frame's time to each
 * tween, eases its progress and passes it to the callback. The builders at the end capture start
 * and end values in such a callback and hand it to the current world's runner. Stopping a tween
 * only marks it dead; Advance removes dead entries after its loop, so callbacks can start or kill
 * tweens while the list is being walked.
 */
#include "platform/time/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/world.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    // Progress past the end is cut to 1 here, so the last step lands on the end value even when a
    // frame overshoots the duration.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    // Both halves meet at 0.5; at t = 0.75 the second gives 1 - 0.5 * 0.5 / 2 = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::OutBack: {
        const float c1 = 1.70158f, c3 = c1 + 1.0f;
        // Runs from 0 to 1 but rises above 1 on the way, about 1.088 at t = 0.5, so eased values
        // are not limited to 0..1.
        return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    }
    }
    return t;
}

TweenId TweenRunner::Start(TweenDesc desc) {
    TweenId id{m_nextId++};
    // 0 is the value of an empty TweenId, which is returned when there is no world, so the counter
    // skips it on wrapping.
    if (m_nextId == 0) m_nextId = 1;
    m_tweens.push_back({id, std::move(desc)});
    return id;
}

void TweenRunner::Kill(TweenId id, bool complete) {
    for (Running& r : m_tweens) {
        if (r.id == id && !r.dead) {
            // Marked before the callbacks run, so a Kill of the same id from inside them finds
            // nothing and completion cannot run twice.
            r.dead = true;
            if (complete) {
                if (r.desc.apply) r.desc.apply(Evaluate(r.desc.ease, 1.0f));
                if (r.desc.onComplete) r.desc.onComplete();
            }
            return;
        }
    }
}

void TweenRunner::KillAll(Handle target) {
    for (Running& r : m_tweens)
        if (r.desc.target == target) r.dead = true;
}

bool TweenRunner::IsRunning(TweenId id) const {
    return std::any_of(m_tweens.begin(), m_tweens.end(), [&](const Running& r) { return r.id == id && !r.dead; });
}

void TweenRunner::Advance(double scaledDelta, double unscaledDelta) {
    const size_t count = m_tweens.size(); // tweens started by callbacks begin next frame
    for (size_t i = 0; i < count; ++i) {
        if (m_tweens[i].dead) continue;
        // Generation 0 means no target, so such a tween skips this test. A tween whose target is
        // gone ends without either callback.
        if (m_tweens[i].desc.target.generation != 0 && !HandleTable::Resolve(m_tweens[i].desc.target)) {
            m_tweens[i].dead = true;
            continue;
        }
        Running& r = m_tweens[i];
        r.elapsed += static_cast<float>(r.desc.ignoreTimeScale ? unscaledDelta : scaledDelta);
        // With a delay of 1 and a duration of 2, 2 elapsed seconds give t = 0.5. A duration of 0
        // or less finishes on the first step after the delay.
        const float t = r.desc.duration > 0.0f ? (r.elapsed - r.desc.delay) / r.desc.duration : 1.0f;
        if (r.elapsed < r.desc.delay) continue;
        const bool finished = t >= 1.0f;
        // Copy the callbacks: a callback may start tweens and move the vector.
        auto apply = r.desc.apply;
        // The call may move the vector and leave r dangling, so the lines below index m_tweens
        // again.
        if (apply) apply(Evaluate(r.desc.ease, t));
        if (m_tweens[i].dead) continue; // killed from its own step: Kill already ran what it had to
        if (finished) {
            // Dead before the completion call, so IsRunning is already false inside it.
            m_tweens[i].dead = true;
            auto done = m_tweens[i].desc.onComplete;
            if (done) done();
        }
    }
    std::erase_if(m_tweens, [](const Running& r) { return r.dead; });
}

namespace {
TweenRunner* Runner() {
    World* w = World::Current();
    return w ? &w->tweens() : nullptr;
}
TweenId StartOnCurrent(TweenDesc desc) {
    TweenRunner* r = Runner();
    return r ? r->Start(std::move(desc)) : TweenId{};
}
} // namespace

TweenId Tween::Move(Transform& target, const glm::vec3& to, float duration, Ease ease, std::function<void()> onComplete) {
    const glm::vec3 from = target.position();
    // The callback keeps a Ref rather than the Transform's address and checks it at each step, as
    // the object may be destroyed in between.
    Ref<GameObject> obj(target.gameObject());
    return StartOnCurrent({obj.handle(), duration, 0.0f, ease, false,
                           [obj, from, to](float e) { if (obj) obj->transform().SetPosition(glm::mix(from, to, e)); },
                           std::move(onComplete)});
}

TweenId Tween::MoveLocal(Transform& target, const glm::vec3& to, float duration, Ease ease, std::function<void()> onComplete) {
    const glm::vec3 from = target.localPosition();
    Ref<GameObject> obj(target.gameObject());
    return StartOnCurrent({obj.handle(), duration, 0.0f, ease, false,
                           [obj, from, to](float e) { if (obj) obj->transform().SetLocalPosition(glm::mix(from, to, e)); },
                           std::move(onComplete)});
}

TweenId Tween::MoveY(Transform& target, float toY, float duration, Ease ease, std::function<void()> onComplete) {
    const float fromY = target.position().y;
    Ref<GameObject> obj(target.gameObject());
    return StartOnCurrent({obj.handle(), duration, 0.0f, ease, false,
                           [obj, fromY, toY](float e) {
                               if (!obj) return;
                               // The position is read afresh at each step, so x and z remain free
                               // for other code to move.
                               glm::vec3 p = obj->transform().position();
                               p.y = fromY + (toY - fromY) * e;
                               obj->transform().SetPosition(p);
                           },
                           std::move(onComplete)});
}

TweenId Tween::Value(Handle target, float from, float to, float duration, std::function<void(float)> setter, Ease ease,
                     std::function<void()> onComplete) {
    // With an empty target only completion or a kill ends the tween, so whatever the setter
    // captures must live that long.
    return StartOnCurrent({target, duration, 0.0f, ease, false,
                           [from, to, setter = std::move(setter)](float e) { if (setter) setter(from + (to - from) * e); },
                           std::move(onComplete)});
}

void Tween::Kill(TweenId id, bool complete) {
    if (TweenRunner* r = Runner()) r->Kill(id, complete);
}
void Tween::KillAll(Handle target) {
    if (TweenRunner* r = Runner()) r->KillAll(target);
}
bool Tween::IsRunning(TweenId id) {
    TweenRunner* r = Runner();
    return r && r->IsRunning(id);
}

} // namespace engine
