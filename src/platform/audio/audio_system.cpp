/*
 * Connects sources to the current world's backend and implements the silent backend, which plays
 * nothing but records every start, stop and update so that callers can inspect them afterwards.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

namespace engine {

// The fallback keeps m_backend non-null, which backend() relies on when it dereferences it.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

AudioSystem* AudioSystem::Find() {
    World* w = World::Current();
    return w ? w->GetSystem<AudioSystem>() : nullptr;
}

VoiceId NullAudioBackend::Play(const VoiceDesc& v) {
    Record r;
    r.clip = v.clip ? v.clip->name : "";
    r.source = v.sourceName;
    r.group = v.group ? v.group->path() : "";
    r.volume = v.volume;
    r.pitch = v.pitch;
    // The gain is a snapshot from the start of the voice; later mixer changes do not alter the
    // record.
    r.gain = v.group ? v.group->effectiveGain() : 1.0f;
    r.loop = v.loop;
    r.oneShot = v.oneShot;
    World* w = World::Current();
    r.realTime = w ? w->time().realTime : 0.0;
    r.voice = m_next++;
    plays.push_back(r);
    return r.voice;
}

void NullAudioBackend::Stop(VoiceId voice) { stops.push_back(voice); }
void NullAudioBackend::Update(VoiceId, float, float) { ++updates; }

int NullAudioBackend::CountPlays(const std::string& clip) const {
    return static_cast<int>(std::count_if(plays.begin(), plays.end(), [&](const Record& r) { return r.clip == clip; }));
}

const NullAudioBackend::Record* NullAudioBackend::LastPlay(const std::string& clip) const {
    // Searches from the newest record back. The returned pointer goes into `plays`, so another
    // Play may invalidate it.
    for (auto it = plays.rbegin(); it != plays.rend(); ++it)
        if (it->clip == clip) return &*it;
    return nullptr;
}

} // namespace engine
