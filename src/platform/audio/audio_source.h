#pragma once
// AudioSource: plays clips into a mixer group. One main voice (Play / Stop, looping or not) plus any
// number of overlapping one-shots. Play state follows real time, clip length and pitch, so
// isPlaying() turns false by itself when the sound has run out (game time scale does not matter:
// sounds keep playing under a paused game).
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/scene/component.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    AudioClipPtr clip;
    AudioMixerGroupPtr outputAudioMixerGroup;
    bool loop = false;
    bool playOnAwake = true;   // plays `clip` whenever the source becomes active and enabled

    float volume() const { return m_volume; }
    void SetVolume(float volume);   // clamped to 0..1; playing voices follow
    float pitch() const { return m_pitch; }
    void SetPitch(float pitch);     // clamped to -3..3; playing voices follow (and run out sooner or later)

    // Starts `clip` from the beginning as the main voice (a playing main voice restarts; one-shots go on).
    void Play();
    // Stops the main voice and every one-shot.
    void Stop();
    // Plays `clip` once on top of whatever this source is playing, at volume x volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // The main voice or any one-shot is still sounding.
    bool isPlaying() const;
    // Seconds into the main voice's clip (wrapping while looping); 0 when it is not playing.
    float time() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterAudioTypes();
    struct Voice {
        VoiceId id = 0;
        AudioClipPtr clip;
        double position = 0.0;  // clip seconds at `anchor`
        double anchor = 0.0;    // real time of the last re-anchoring
        bool loop = false;
        float volumeScale = 1.0f;
    };
    bool CanPlay(const char* what, const AudioClipPtr& c) const;
    VoiceId StartVoice(const AudioClipPtr& c, float volume, bool looping, bool oneShot);
    bool Sounding(const Voice& v, double now) const;
    void Reanchor(double now);
    void PruneFinished(double now);

    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_mainActive = false;
    Voice m_main;
    std::vector<Voice> m_oneShots;
};

} // namespace engine
