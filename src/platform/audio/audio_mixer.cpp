/*
 * Builds mixers from descriptions or JSON files and turns group volumes in decibels into the
 * linear gains voices are played at. A file is read into an AudioMixerDesc, AudioMixer::Create
 * makes the group tree from it, and the store keeps the result by name. Parameter changes write a
 * group's volume and bump the mixer's version; effectiveGain reads the volumes afresh on each
 * call, so a changed parent reaches its children at once.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"

namespace engine {

// Gains 0.8 and 0.7 add up to 1.5, so the factor is 0.667 and the voices play at about 0.533 and
// 0.467.
float LimiterScale(float gainSum) {
    if (!std::isfinite(gainSum)) return 0.0f;
    return gainSum > 1.0f ? 1.0f / gainSum : 1.0f;
}

float DecibelsToGain(float db) {
    // Written as a negated comparison so that NaN also gives silence. At -80 dB the formula would
    // give 0.0001; this makes it exactly 0.
    if (!(db > kMixerMinDb)) return 0.0f;
    // Twenty decibels are a factor of ten in amplitude: -20 dB gives 0.1, 0 dB gives 1, and the 20
    // dB cap gives 10.
    return std::pow(10.0f, std::min(db, kMixerMaxDb) / 20.0f);
}

// Gains multiply up the chain: a group at -20 dB under a parent at -20 dB yields 0.1 x 0.1 = 0.01,
// and one silent ancestor mutes the whole branch. The walk ends because Create refuses parent
// links that would form a loop.
float AudioMixerGroup::effectiveGain() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->m_parent) gain *= DecibelsToGain(g->m_volumeDb);
    return gain;
}

std::string AudioMixerGroup::path() const { return m_mixer->name() + "/" + m_name; }

std::shared_ptr<AudioMixer> AudioMixer::Create(const AudioMixerDesc& desc) {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->m_name = desc.name;
    for (const AudioMixerGroupDesc& g : desc.groups) {
        if (g.name.empty() || mixer->FindGroup(g.name)) {
            Log::Warning(fmt::format("AudioMixer '{}': group '{}' is unnamed or repeated; skipped", desc.name, g.name));
            continue;
        }
        // Each group has its own allocation, so the raw pointers held as parents and exposed
        // targets stay valid while m_groups grows.
        auto group = std::make_unique<AudioMixerGroup>();
        group->m_name = g.name;
        group->m_mixer = mixer.get();
        // The finite check comes first because clamp would pass NaN through. The authored copy is
        // what ClearFloat goes back to.
        group->m_volumeDb = group->m_authoredDb = std::clamp(std::isfinite(g.volumeDb) ? g.volumeDb : 0.0f, kMixerMinDb, kMixerMaxDb);
        mixer->m_groups.push_back(std::move(group));
    }
    // Parents are resolved once every group exists, so a file may list them in any order.
    for (size_t i = 0; i < desc.groups.size(); ++i) {
        const AudioMixerGroupDesc& g = desc.groups[i];
        if (g.parent.empty()) continue;
        AudioMixerGroup* self = mixer->FindGroup(g.name);
        AudioMixerGroup* parent = mixer->FindGroup(g.parent);
        bool cycle = false;
        // Follows the links made so far up from the proposed parent. If A already hangs under B
        // and B now asks for A, the walk goes A, B, meets self, and B stays a root. A group naming
        // itself is caught on the first step.
        for (const AudioMixerGroup* p = parent; p; p = p->m_parent) cycle = cycle || p == self;
        // Only an unnamed entry finds no group here, and the first pass has already logged it.
        if (!self) continue;
        if (!parent || cycle) {
            Log::Warning(fmt::format("AudioMixer '{}': group '{}' has no usable parent '{}'; made a root", desc.name, g.name, g.parent));
            continue;
        }
        self->m_parent = parent;
    }
    for (const auto& [parameter, groupName] : desc.exposed) {
        AudioMixerGroup* group = mixer->FindGroup(groupName);
        if (!group) {
            Log::Warning(fmt::format("AudioMixer '{}': exposed '{}' names no group '{}'", desc.name, parameter, groupName));
            continue;
        }
        mixer->m_exposed.emplace_back(parameter, group);
    }
    return mixer;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
    for (auto& g : m_groups)
        if (g->name() == name) return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    for (auto& [name, group] : m_exposed) {
        if (name != parameter) continue;
        // A refused value leaves both volume and version as they were, and the caller gets false
        // although the parameter exists.
        if (!std::isfinite(value)) {
            Log::Warning(fmt::format("AudioMixer '{}': {} set to a non-number; ignored", m_name, name));
            return false;
        }
        group->m_volumeDb = std::clamp(value, kMixerMinDb, kMixerMaxDb);
        // Users of the gains compare this number with the one they last saw, so each write to a
        // volume has to bump it.
        ++m_version;
        return true;
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    for (const auto& [name, group] : m_exposed) {
        if (name != parameter) continue;
        value = group->m_volumeDb;
        return true;
    }
    return false;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    for (auto& [name, group] : m_exposed) {
        if (name != parameter) continue;
        group->m_volumeDb = group->m_authoredDb;
        ++m_version;
        return true;
    }
    return false;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> out;
    for (const auto& e : m_exposed) out.push_back(e.first);
    return out;
}

AudioMixerGroupPtr ShareGroup(const std::shared_ptr<AudioMixer>& mixer, AudioMixerGroup* group) {
    if (!mixer || !group) return nullptr;
    // The aliasing constructor points at the group but shares the mixer's reference count, so the
    // group is never deleted on its own.
    return AudioMixerGroupPtr(mixer, group);
}

namespace {
// Reads a mixer file; false (logged) when it is missing or unusable.
bool ReadMixerFile(const std::string& name, AudioMixerDesc& desc) {
    const std::string path = Assets::PathOf("sounds/" + name + ".mixer.json");
    std::string text;
    if (ReadWholeFile(path, text, 1024 * 1024) != ReadFileStatus::Ok) {
        Log::Warning(fmt::format("AudioMixer '{}' not found (sounds/{}.mixer.json); using one Master group exposing MasterVol", name, name));
        return false;
    }
    nlohmann::ordered_json doc;
    std::string error;
    // Valid JSON that is not an object leaves the error text empty, which is why the message below
    // supplies its own.
    if (!ParseJson(text, doc, &error) || !doc.is_object()) {
        Log::Warning(fmt::format("AudioMixer '{}': {}; using one Master group exposing MasterVol", name, error.empty() ? "not an object" : error));
        return false;
    }
    // The description arrives holding the default Master group and MasterVol. The failures above
    // return with those intact; from here on the file's own lists replace them.
    desc.groups.clear();
    desc.exposed.clear();
    if (const auto* groups = FindMember(doc, "groups"); groups && groups->is_array()) {
        for (const auto& g : *groups) {
            AudioMixerGroupDesc gd;
            if (!ReadString(g, "name", gd.name)) continue;
            // The results of these two reads are ignored, so parent and volume are optional; only
            // the name is required.
            ReadString(g, "parent", gd.parent);
            ReadFloat(g, "volume", gd.volumeDb);
            desc.groups.push_back(std::move(gd));
        }
    }
    if (const auto* exposed = FindMember(doc, "exposed"); exposed && exposed->is_array()) {
        for (const auto& e : *exposed) {
            std::string parameter, group;
            if (ReadString(e, "name", parameter) && ReadString(e, "group", group)) desc.exposed.emplace_back(parameter, group);
        }
    }
    if (desc.groups.empty()) {
        Log::Warning(fmt::format("AudioMixer '{}': no groups; using one Master group exposing MasterVol", name));
        // Resets the exposed list too, since parameters read from the file would name groups that
        // do not exist.
        desc = AudioMixerDesc{};
    }
    return true;
}
} // namespace

// Always returns a mixer. Fallback mixers are cached as well, so a missing file is read and logged
// once per store, not on each request.
std::shared_ptr<AudioMixer> AudioMixerStore::Load(std::string_view name) {
    for (auto& m : m_mixers)
        if (m->name() == name) return m;
    AudioMixerDesc desc;
    if (!IsSafeAudioAssetName(name)) {
        Log::Warning(fmt::format("AudioMixer name '{}' is not a plain asset name; using one Master group", name));
    } else {
        ReadMixerFile(std::string(name), desc);
    }
    // Set after reading, because the reader may have replaced the whole description.
    desc.name = std::string(name);
    auto mixer = AudioMixer::Create(desc);
    m_mixers.push_back(mixer);
    return mixer;
}

void AudioMixerStore::Add(std::shared_ptr<AudioMixer> mixer) {
    if (!mixer) return;
    // Handles to the replaced mixer keep it alive and go on using it; only later lookups get the
    // new one.
    std::erase_if(m_mixers, [&](const auto& m) { return m->name() == mixer->name(); });
    m_mixers.push_back(std::move(mixer));
}

AudioMixerStore& AudioMixers::Store() { return CurrentContext<AudioMixerStore>(); }
AudioMixerStore& AudioSystem::mixers() { return AudioMixers::Store(); }

std::shared_ptr<AudioMixer> AudioMixers::Load(std::string_view name) { return Store().Load(name); }

// Splits at the first slash: "Master/SFX" asks mixer Master for group SFX, and any further slash
// belongs to the group name. Without a slash the mixer's first group is meant.
AudioMixerGroupPtr AudioMixers::FindGroup(std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view mixerName = path.substr(0, slash);
    if (mixerName.empty()) return nullptr;
    std::shared_ptr<AudioMixer> mixer = Load(mixerName);
    AudioMixerGroup* group = slash == std::string_view::npos ? mixer->masterGroup() : mixer->FindGroup(path.substr(slash + 1));
    if (!group) {
        Log::Warning(fmt::format("AudioMixer '{}' has no group '{}'", mixerName, path.substr(slash + 1)));
        return nullptr;
    }
    return ShareGroup(mixer, group);
}

} // namespace engine
