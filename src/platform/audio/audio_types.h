#pragma once
// Registers the audio component types (AudioSource) with the type registry.
namespace engine {
void RegisterAudioTypes();
}
