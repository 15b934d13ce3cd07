/*
 * Plays clips by keeping a clock-based record of each voice and passing commands to the world's
 * audio backend. Play and PlayOneShot check the source, start a backend voice and store its id
 * with a start time; isPlaying and time then work out the answer from elapsed real time, pitch and
 * clip length, without asking the backend. A voice's position is its stored position plus the time
 * since its anchor times the absolute pitch, so the pitch may change only after Reanchor has
 * brought the stored positions up to date.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/audio/audio_system.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {
namespace {
double Now() {
    World* w = World::Current();
    return w ? w->time().realTime : 0.0;
}
} // namespace

void AudioSource::SetVolume(float volume) {
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : m_volume;
    if (AudioSystem* s = AudioSystem::Find()) {
        if (m_mainActive) s->backend().Update(m_main.id, m_volume, m_pitch);
        for (const Voice& v : m_oneShots) s->backend().Update(v.id, m_volume * v.volumeScale, m_pitch);
    }
}

void AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) return;
    // Must come before the new pitch is stored, or the time already played would be counted at the
    // new rate. After 2 s at pitch 1, a change to pitch 2 stores position 2; one second later the
    // voice is at 2 + 1 x 2 = 4.
    Reanchor(Now());
    m_pitch = std::clamp(pitch, -3.0f, 3.0f);
    if (AudioSystem* s = AudioSystem::Find()) {
        if (m_mainActive) s->backend().Update(m_main.id, m_volume, m_pitch);
        for (const Voice& v : m_oneShots) s->backend().Update(v.id, m_volume * v.volumeScale, m_pitch);
    }
}

bool AudioSource::CanPlay(const char* what, const AudioClipPtr& c) const {
    const char* objectName = gameObject() ? gameObject()->name().c_str() : "?";
    if (!isActiveAndEnabled()) {
        Log::Warning(fmt::format("AudioSource on '{}': {} on a disabled source; nothing plays", objectName, what));
        return false;
    }
    if (!c) {
        Log::Warning(fmt::format("AudioSource on '{}': {} without a clip; nothing plays", objectName, what));
        return false;
    }
    return true;
}

VoiceId AudioSource::StartVoice(const AudioClipPtr& c, float volume, bool looping, bool oneShot) {
    AudioSystem* s = AudioSystem::Find();
    // Id 0 means no backend voice. The callers still record the voice, so play state works without
    // an audio system.
    if (!s) return 0;
    VoiceDesc d;
    d.clip = c;
    d.volume = volume;
    d.pitch = m_pitch;
    d.loop = looping;
    d.oneShot = oneShot;
    d.group = outputAudioMixerGroup;
    d.sourceName = gameObject() ? gameObject()->name() : "";
    return s->backend().Play(d);
}

void AudioSource::Play() {
    if (!CanPlay("Play", clip)) return;
    const double now = Now();
    if (m_mainActive) {
        if (AudioSystem* s = AudioSystem::Find()) s->backend().Stop(m_main.id);
    }
    m_main = Voice{};
    m_main.clip = clip;
    // Copied at the start, so changing `loop` later does not affect the voice already playing.
    m_main.loop = loop;
    m_main.anchor = now;
    m_main.id = StartVoice(clip, m_volume, loop, false);
    m_mainActive = true;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShotClip, float volumeScale) {
    if (!CanPlay("PlayOneShot", oneShotClip)) return;
    const double now = Now();
    // Finished one-shots are dropped here, which keeps the list from growing with every call.
    PruneFinished(now);
    Voice v;
    v.clip = oneShotClip;
    v.anchor = now;
    v.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    // A scale above 1 can make up for a low source volume, but the product stops at 1: volume 0.5
    // with scale 3 starts at 1, not 1.5.
    v.id = StartVoice(oneShotClip, std::min(1.0f, m_volume * v.volumeScale), false, true);
    m_oneShots.push_back(std::move(v));
}

void AudioSource::Stop() {
    AudioSystem* s = AudioSystem::Find();
    if (s) {
        if (m_mainActive && m_main.id) s->backend().Stop(m_main.id);
        for (const Voice& v : m_oneShots)
            if (v.id) s->backend().Stop(v.id);
    }
    m_mainActive = false;
    m_oneShots.clear();
}

// A looping voice sounds until it is stopped or replaced. Any other voice ends when its position
// reaches the clip length, so a clip of length 0 counts as finished at once.
bool AudioSource::Sounding(const Voice& v, double now) const {
    if (v.loop) return true;
    const double position = v.position + (now - v.anchor) * std::fabs(m_pitch);
    return position < v.clip->length;
}

void AudioSource::Reanchor(double now) {
    const double rate = std::fabs(m_pitch);
    auto move = [&](Voice& v) {
        v.position += (now - v.anchor) * rate;
        v.anchor = now;
    };
    if (m_mainActive) move(m_main);
    for (Voice& v : m_oneShots) move(v);
}

void AudioSource::PruneFinished(double now) {
    if (m_mainActive && !Sounding(m_main, now)) m_mainActive = false;
    std::erase_if(m_oneShots, [&](const Voice& v) { return !Sounding(v, now); });
}

bool AudioSource::isPlaying() const {
    const double now = Now();
    if (m_mainActive && Sounding(m_main, now)) return true;
    return std::any_of(m_oneShots.begin(), m_oneShots.end(), [&](const Voice& v) { return Sounding(v, now); });
}

float AudioSource::time() const {
    const double now = Now();
    if (!m_mainActive || !Sounding(m_main, now)) return 0.0f;
    const double position = m_main.position + (now - m_main.anchor) * std::fabs(m_pitch);
    const double length = m_main.clip->length;
    // A looping position keeps growing and is wrapped here: 23 s into a 10 s clip reads as 3. The
    // length test avoids fmod by zero, which gives NaN.
    return static_cast<float>(m_main.loop && length > 0.0 ? std::fmod(position, length) : position);
}

void AudioSource::OnEnable() {
    // The clip is tested here so that a source without one starts quietly instead of logging
    // CanPlay's warning.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace engine
