#pragma once
// Audio clips: sounds loaded by name from assets/sounds (<name>.wav or <name>.ogg). A clip here is the
// clip's description (length, rate, channels, file); a device backend loads the samples from the file
// when it first plays it. Clips never change once loaded and are shared by every user.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct AudioClip {
    std::string name;
    std::string path;        // the file it came from ("" for clips made in code)
    float length = 0.0f;     // seconds at pitch 1 (0 when the file could not be measured)
    int frequency = 0;       // samples per second
    int channels = 0;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Reads what a clip file says about itself.
class AudioClipLoader {
public:
    virtual ~AudioClipLoader() = default;
    // nullptr when the file is unusable (the loader logs why).
    virtual AudioClipPtr Load(const std::string& name, const std::string& path) = 0;
};

// Reads the headers of WAV (RIFF PCM / float) and Ogg Vorbis files for length, rate and channels.
class HeaderClipLoader : public AudioClipLoader {
public:
    AudioClipPtr Load(const std::string& name, const std::string& path) override;
};

namespace AudioClips {
// The clip named `name` (a path below assets/sounds without extension, or with .wav / .ogg), loaded on
// first use and cached. A missing or unusable clip logs one clear line and reads as nullptr.
AudioClipPtr Load(std::string_view name);
// A clip made in code (tests, generated sounds); not cached.
AudioClipPtr Make(std::string name, float lengthSeconds, int frequency = 44100, int channels = 1);
void SetLoader(std::unique_ptr<AudioClipLoader> loader);   // nullptr: back to HeaderClipLoader
void ClearCache();
} // namespace AudioClips

// Asset names come from scene files: plain relative names only (no "..", no absolute paths, no backslashes).
bool IsSafeAudioAssetName(std::string_view name);

} // namespace engine
