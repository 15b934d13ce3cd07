#pragma once
// The sound device behind audio sources. A source asks for a voice per play; the backend mixes it
// (volume x the gain of its mixer group chain, at its pitch) until it ends or is stopped. Device
// libraries stay behind this interface (the desktop build adds one); headless runs use the null
// backend, which plays nothing and records what would have played.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"

namespace engine {

using VoiceId = uint64_t;   // 0 = none

struct VoiceDesc {
    AudioClipPtr clip;
    float volume = 1.0f;                 // source volume (x the one-shot scale), 0..1
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = false;
    AudioMixerGroupPtr group;            // nullptr: straight to the output
    std::string sourceName;              // the source's scene object, for records and logs
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual VoiceId Play(const VoiceDesc& voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // A playing voice's source changed its volume or pitch.
    virtual void Update(VoiceId voice, float volume, float pitch) = 0;
};

// Records every play and stop; plays nothing.
class NullAudioBackend : public AudioBackend {
public:
    struct Record {
        std::string clip;
        std::string source;
        std::string group;      // "Mixer/Group" or ""
        float volume = 0.0f;
        float pitch = 0.0f;
        float gain = 0.0f;      // the group chain's gain at the time of the play
        bool loop = false;
        bool oneShot = false;
        double realTime = 0.0;  // the world's real time of the play
        VoiceId voice = 0;
    };
    VoiceId Play(const VoiceDesc& voice) override;
    void Stop(VoiceId voice) override;
    void Update(VoiceId voice, float volume, float pitch) override;

    std::vector<Record> plays;
    std::vector<VoiceId> stops;
    int updates = 0;
    int CountPlays(const std::string& clip) const;
    const Record* LastPlay(const std::string& clip) const;
    void Clear() { plays.clear(); stops.clear(); updates = 0; }

private:
    VoiceId m_next = 1;
};

} // namespace engine
