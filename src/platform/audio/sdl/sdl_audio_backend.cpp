/*
 * Plays voices on SDL_mixer channels and keeps their volumes within the limiter's budget. Slot i
 * of m_channels describes SDL channel i, and voice 0 marks a free slot. Play, Stop and Update
 * change a slot and then call ApplyAll, because one voice's change can shift the scale of all the
 * others. Refresh has to run regularly to release ended voices and pick up mixer changes.
 */
#include "platform/audio/sdl/sdl_audio_backend.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include "platform/log/log.h"

namespace engine {
namespace {
constexpr int kChannels = 32;
}

std::unique_ptr<AudioBackend> SdlAudioBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(fmt::format("Audio: no sound device ({}); the game plays silently", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullAudioBackend>();
    }
    Mix_AllocateChannels(kChannels);
    auto backend = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
    backend->m_channels.resize(kChannels);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : m_chunks)
        if (chunk) Mix_FreeChunk(chunk);
    // Chunks are freed before this call, while the mixer is still open, and after the halt, so no
    // channel is still playing one.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::ApplyAll() {
    std::vector<float> wanted(m_channels.size(), 0.0f);
    float sum = 0.0f;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        Channel& c = m_channels[i];
        if (c.voice == 0) continue;
        const float gain = c.group ? c.group->effectiveGain() : 1.0f;
        // Remembered so that Refresh can tell when the group's mixer has changed since.
        c.mixerVersion = c.group ? c.group->mixer().version() : 0;
        wanted[i] = std::clamp(std::isfinite(c.volume) ? c.volume : 0.0f, 0.0f, 1.0f) * std::clamp(gain, 0.0f, 1.0f);
        sum += wanted[i];
    }
    // Two voices wanting 1.0 each give a scale of 0.5 and 64 of 128 steps apiece.
    const float scale = LimiterScale(sum);
    for (size_t i = 0; i < m_channels.size(); ++i) {
        Channel& c = m_channels[i];
        if (c.voice == 0) continue;
        // Rounded down, so the channels' volumes never add up to more than full scale.
        const int volume = static_cast<int>(std::floor(wanted[i] * scale * MIX_MAX_VOLUME));
        // A channel already at this volume needs no SDL call.
        if (volume == c.applied) continue;
        c.applied = volume;
        Mix_Volume(static_cast<int>(i), volume);
    }
}

float SdlAudioBackend::MixedVolume(VoiceId voice) const {
    // Free slots hold voice 0, so without the test a query for 0 would match one of them.
    for (const Channel& c : m_channels)
        if (voice != 0 && c.voice == voice) return static_cast<float>(std::max(c.applied, 0)) / MIX_MAX_VOLUME;
    return 0.0f;
}

VoiceId SdlAudioBackend::Play(const VoiceDesc& voice) {
    if (!voice.clip || voice.clip->path.empty()) return 0;
    // A failed load leaves nullptr in the map, so the file is neither tried nor logged again.
    auto [it, fresh] = m_chunks.try_emplace(voice.clip->path, nullptr);
    if (fresh) {
        it->second = Mix_LoadWAV(voice.clip->path.c_str());
        if (!it->second) Log::Warning(fmt::format("Audio: clip '{}' did not load ({}); it stays silent", voice.clip->name, Mix_GetError()));
    }
    if (!it->second) return 0;
    // Channel -1 takes the first free one; a loop count of -1 repeats without end and 0 plays
    // once.
    const int channel = Mix_PlayChannel(-1, it->second, voice.loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;   // every channel busy: the sound is dropped
    Channel& c = m_channels[static_cast<size_t>(channel)];
    c.voice = m_next++;
    c.volume = voice.volume;
    c.group = voice.group;
    // No real volume equals -1, so ApplyAll is sure to set this channel, which may still carry the
    // volume of its previous voice.
    c.applied = -1;
    ApplyAll();
    return c.voice;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    if (voice == 0) return;
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].voice == voice) {
            m_channels[i] = Channel{};
            Mix_HaltChannel(static_cast<int>(i));
        }
    ApplyAll(); // the others may come back up
}

void SdlAudioBackend::Update(VoiceId voice, float volume, float) {
    if (voice == 0) return;
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].voice == voice) m_channels[i].volume = volume;
    ApplyAll();
}

void SdlAudioBackend::Refresh() {
    bool changed = false;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        Channel& c = m_channels[i];
        if (c.voice == 0) continue;
        if (!Mix_Playing(static_cast<int>(i))) {
            // Until the slot is cleared, an ended voice still counts in the limiter's sum and
            // holds the others down.
            c = Channel{};
            changed = true;
            continue;
        }
        changed = changed || (c.group && c.group->mixer().version() != c.mixerVersion);
    }
    if (changed) ApplyAll();
}

} // namespace engine
