#pragma once
// Audio mixers: a tree of groups (channels), each with a volume in decibels, and exposed parameters
// that game code sets by name ("MasterVol"). Sources send their sound to a group; what reaches the
// device is the source volume times the gain of its group and of every parent group.
//
// Mixer assets live in assets/sounds/<name>.mixer.json:
//   {"groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master", "volume": -3}],
//    "exposed": [{"name": "MasterVol", "group": "Master"}]}
// An exposed parameter drives its group's volume (dB, -80..20).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

inline constexpr float kMixerMinDb = -80.0f;
inline constexpr float kMixerMaxDb = 20.0f;

// 0 dB = 1; -80 dB and below = silence.
float DecibelsToGain(float db);

// The master limiter. Every voice of the mix plays at its gain (source volume x its group chain);
// while those gains add up to more than 1, all of them are scaled by this one factor so that they add
// up to exactly 1. Clips are authored below full scale, so a mix whose gains add up to at most 1
// cannot clip however many voices play at once (a pile of crashes dips the music instead). At or
// below 1 the mix passes unchanged. A sum that is not a finite number gives 0 (silence).
float LimiterScale(float gainSum);

class AudioMixerGroup {
public:
    const std::string& name() const { return m_name; }
    AudioMixer& mixer() const { return *m_mixer; }
    const AudioMixerGroup* parent() const { return m_parent; }
    float volumeDb() const { return m_volumeDb; }
    // This group's gain times its parents' (what a source sending here is multiplied by).
    float effectiveGain() const;
    // "Mixer/Group", the form scene files use.
    std::string path() const;

private:
    friend class AudioMixer;
    std::string m_name;
    AudioMixer* m_mixer = nullptr;
    AudioMixerGroup* m_parent = nullptr;
    float m_volumeDb = 0.0f;
    float m_authoredDb = 0.0f;
};

struct AudioMixerGroupDesc {
    std::string name{};
    std::string parent{};   // "" = a root group
    float volumeDb = 0.0f;
};
struct AudioMixerDesc {
    std::string name{};
    std::vector<AudioMixerGroupDesc> groups{{.name = "Master"}};
    std::vector<std::pair<std::string, std::string>> exposed{{"MasterVol", "Master"}};   // parameter, group
};

class AudioMixer {
public:
    // Groups whose parent is unknown become roots (logged); duplicate names keep the first.
    static std::shared_ptr<AudioMixer> Create(const AudioMixerDesc& desc);

    const std::string& name() const { return m_name; }
    // By name; nullptr when the mixer has no such group.
    AudioMixerGroup* FindGroup(std::string_view name);
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return m_groups; }
    AudioMixerGroup* masterGroup() { return m_groups.empty() ? nullptr : m_groups.front().get(); }

    // Exposed parameters. SetFloat clamps to -80..20 dB; both return false for a name that is not exposed
    // (GetFloat then leaves `value` untouched). ClearFloat returns the parameter to its authored value.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    bool ClearFloat(std::string_view parameter);
    std::vector<std::string> exposedParameters() const;
    // Bumped on every change, so a device backend knows to recompute gains.
    uint64_t version() const { return m_version; }

private:
    std::string m_name;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;
    std::vector<std::pair<std::string, AudioMixerGroup*>> m_exposed;
    uint64_t m_version = 0;
};

// A group as a shared handle that keeps its mixer alive.
using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;
AudioMixerGroupPtr ShareGroup(const std::shared_ptr<AudioMixer>& mixer, AudioMixerGroup* group);

// Mixers loaded by name. Each world's audio system has one; without a system a run-wide one serves.
class AudioMixerStore {
public:
    std::shared_ptr<AudioMixer> Load(std::string_view name);
    void Add(std::shared_ptr<AudioMixer> mixer);   // replaces a mixer of the same name
    void Clear() { m_mixers.clear(); }

private:
    std::vector<std::shared_ptr<AudioMixer>> m_mixers;
};

namespace AudioMixers {
AudioMixerStore& Store();   // the current world's (a fresh empty one per call with no world)
// The mixer named `name`: assets/sounds/<name>.mixer.json, loaded once per world's audio system
// (or per run without one). A missing file logs a line and gives a mixer with one "Master" group
// that exposes "MasterVol".
std::shared_ptr<AudioMixer> Load(std::string_view name);
// "Mixer/Group" (or "Mixer" for its first group). nullptr (logged) when the group does not exist.
AudioMixerGroupPtr FindGroup(std::string_view path);
} // namespace AudioMixers

} // namespace engine
