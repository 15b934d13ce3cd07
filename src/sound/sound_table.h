#pragma once
// SoundTable: an authored list of sounds kept as a settings asset (assets/settings/sound*.json).
// The sound manager holds one but plays from its own list; tools and content checks read it.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// One sound of the table: the fields of a Sound, without a source.
struct SoundTableEntity {
    std::string name{};
    std::string clip{};    // sound file in assets/sounds
    std::string output{};  // mixer channel, "Mixer/Group"
    float volume = 0.5f;
    float volumeFluctuation = 0.0f;
    float pitch = 1.0f;
    float pitchFluctuation = 0.0f;
};

struct SoundTable {
    std::vector<SoundTableEntity> sounds;

    // The entry of that name, or none. The name cache is built on the first look-up of a non-empty
    // table (the first entry of a name wins); an empty table has no cache and gives none.
    const SoundTableEntity* GetSound(const std::string& name) const;

private:
    mutable std::optional<std::unordered_map<std::string, size_t>> m_cache;
};
