// Audio clip headers (WAV and Ogg Vorbis): a clip file either reads as a clip with a rate, channels
// and a finite length, the same each time, or is refused; never anything in between.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader tells the kind by the extension: the first byte picks it.
    if (size == 0) return 0;
    const std::string path = (fuzz::ScratchFolder() / (data[0] & 1 ? "clip.ogg" : "clip.wav")).string();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    engine::HeaderClipLoader loader;
    const engine::AudioClipPtr clip = loader.Load("fuzz", path);
    if (clip) {
        fuzz::Check(clip->frequency > 0 && clip->channels > 0, "a clip without a rate or channels");
        fuzz::Check(std::isfinite(clip->length) && clip->length >= 0.0f, "a clip with a bad length");
        fuzz::Check(clip->name == "fuzz" && clip->path == path, "a clip with the wrong name or path");
        const engine::AudioClipPtr again = loader.Load("fuzz", path);
        fuzz::Check(again && again->frequency == clip->frequency && again->channels == clip->channels &&
                        again->length == clip->length,
                    "a clip header reads differently twice");
    } else {
        fuzz::Check(!loader.Load("fuzz", path), "a refused clip is accepted the second time");
    }
    return 0;
}
