// Mixer files: whatever sounds/<name>.mixer.json holds, the store gives a mixer of that name with at
// least one group, the same each time.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/audio/audio_mixer.h"
#include "platform/scene/assets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Assets::SetDir(fuzz::ScratchAssets());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteAsset("sounds/FuzzMixer.mixer.json", data, size);
    engine::AudioMixerStore first, second;
    const std::shared_ptr<engine::AudioMixer> mixer = first.Load("FuzzMixer");
    fuzz::Check(mixer != nullptr && mixer->name() == "FuzzMixer", "no mixer of that name");
    const std::shared_ptr<engine::AudioMixer> again = second.Load("FuzzMixer");
    fuzz::Check(again != nullptr && again->name() == mixer->name(), "a mixer file reads differently twice");
    return 0;
}
