#pragma once
// The sound device through SDL_mixer: one mixer channel per playing voice (32 of them), the
// voice's volume times its mixer group chain's gain, through the master limiter (LimiterScale: the
// channel volumes of the whole mix add up to at most full scale, so stacked sounds never clip),
// looping or once. Clips load from their files
// on first play and stay loaded. SDL_mixer has no per-channel pitch: voices play at pitch 1.
// Group gains (the "MasterVol" parameter) are followed on Refresh, once per frame.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    // The device's backend, or the silent one when no sound device opens (one log line says why).
    static std::unique_ptr<AudioBackend> Open();
    ~SdlAudioBackend() override;

    VoiceId Play(const VoiceDesc& voice) override;
    void Stop(VoiceId voice) override;
    void Update(VoiceId voice, float volume, float pitch) override;
    // Re-applies group gains that changed since the last call, and the limiter after voices ended.
    void Refresh();
    // The volume a playing voice is mixed at now (0..1, after its group chain and the limiter); 0
    // for a voice that is not playing.
    float MixedVolume(VoiceId voice) const;

private:
    SdlAudioBackend() = default;
    struct Channel {
        VoiceId voice = 0;
        float volume = 1.0f;
        AudioMixerGroupPtr group;
        uint64_t mixerVersion = 0;
        int applied = -1; // the SDL_mixer volume set on the channel
    };
    // Every playing channel's volume, its group chain and the limiter over the whole mix.
    void ApplyAll();
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;   // by file; nullptr: unusable (logged once)
    std::vector<Channel> m_channels;
    VoiceId m_next = 1;
};

} // namespace engine
