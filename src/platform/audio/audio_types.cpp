/*
 * Describes AudioSource to the component registry under the names used for its fields and
 * operations.
 */
#include "platform/audio/audio_types.h"

#include "platform/audio/audio_codecs.h"
#include "platform/audio/audio_source.h"

namespace engine {

// AudioSource names this function as a friend because volume and pitch bind straight to private
// members.
void RegisterAudioTypes() {
    RegisterComponent<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .Field("volume", &AudioSource::m_volume)
        .Field("pitch", &AudioSource::m_pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop);
}

} // namespace engine
