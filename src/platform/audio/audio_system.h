#pragma once
// The world's audio: the device backend and the mixers loaded in this world. Audio sources keep
// their own play state (they need no frame work); they reach the backend through this system. Without
// one, sources still track what they play but nothing reaches a device.
#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_mixer.h"
#include "platform/scene/world.h"

namespace engine {

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);   // nullptr: NullAudioBackend
    AudioBackend& backend() { return *m_backend; }
    template <class T> T* backendAs() { return dynamic_cast<T*>(m_backend.get()); }
    // The world's mixers (the same as AudioMixers::Store() while this world is current).
    AudioMixerStore& mixers();

    // The current world's audio system, or nullptr.
    static AudioSystem* Find();

private:
    std::unique_ptr<AudioBackend> m_backend;
};

} // namespace engine
