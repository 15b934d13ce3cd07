/*
 * Plays voices on SDL_mixer channels, with m_channels recording which voice id holds each one.
 * Play loads or reuses the file's chunk, takes a free channel and gives it a new id; Stop and
 * Update look the id up again and do nothing if it is gone. Apply sets the channel volume from
 * voice and group, and Refresh repeats that when a mixer's version has moved and frees the entries
 * of finished channels.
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
    // The constructor is private, so make_unique cannot reach it.
    auto backend = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
    backend->m_channels.resize(kChannels);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    // Channels read from the chunks while playing, so they are halted before the chunks are freed,
    // and the device closes last.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : m_chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Apply(int channel) {
    Channel& c = m_channels[static_cast<size_t>(channel)];
    const float gain = c.group ? c.group->effectiveGain() : 1.0f;
    c.mixerVersion = c.group ? c.group->mixer().version() : 0;
    // Each factor is limited to 1 on its own, so a group above 0 dB cannot lift a quiet voice.
    // Volume 0.5 with gain 0.5 gives 0.25, or 32 of SDL_mixer's 128.
    const float v = std::clamp(std::isfinite(c.volume) ? c.volume : 0.0f, 0.0f, 1.0f) * std::clamp(gain, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

VoiceId SdlAudioBackend::Play(const VoiceDesc& voice) {
    if (!voice.clip || voice.clip->path.empty()) return 0;
    // A failed load stays in the map as nullptr, so the file is tried and logged only once.
    auto [it, fresh] = m_chunks.try_emplace(voice.clip->path, nullptr);
    if (fresh) {
        it->second = Mix_LoadWAV(voice.clip->path.c_str());
        if (!it->second) Log::Warning(fmt::format("Audio: clip '{}' did not load ({}); it stays silent", voice.clip->name, Mix_GetError()));
    }
    if (!it->second) return 0;
    const int channel = Mix_PlayChannel(-1, it->second, voice.loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;   // every channel busy: the sound is dropped
    Channel& c = m_channels[static_cast<size_t>(channel)];
    // Reusing a channel overwrites the old id, so a late Stop for the earlier voice cannot cut off
    // this one.
    c.voice = m_next++;
    c.volume = voice.volume;
    c.group = voice.group;
    Apply(channel);
    return c.voice;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    if (voice == 0) return;
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].voice == voice) {
            m_channels[i].voice = 0;
            Mix_HaltChannel(static_cast<int>(i));
        }
}

void SdlAudioBackend::Update(VoiceId voice, float volume, float) {
    if (voice == 0) return;
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].voice == voice) {
            m_channels[i].volume = volume;
            Apply(static_cast<int>(i));
        }
}

void SdlAudioBackend::Refresh() {
    for (size_t i = 0; i < m_channels.size(); ++i) {
        Channel& c = m_channels[i];
        if (c.voice == 0) continue;
        if (!Mix_Playing(static_cast<int>(i))) {
            // Resetting the entry also releases its group handle, which may be the last thing
            // keeping a mixer alive.
            c = Channel{};
            continue;
        }
        if (c.group && c.group->mixer().version() != c.mixerVersion) Apply(static_cast<int>(i));
    }
}

} // namespace engine
