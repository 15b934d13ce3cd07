#pragma once
// Scene-file forms of audio fields: clips by name ("ClockTick"), mixers by name ("Master"), mixer
// groups by "Mixer/Group". Include in registration .cpp files next to reflect.h.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/scene/reflect.h"

namespace engine {

template <> struct Codec<AudioClipPtr> {
    static void Write(const AudioClipPtr& v, Json& out, WriteContext&) { out = v ? Json(v->name) : Json(nullptr); }
    static bool Read(const Json& in, AudioClipPtr& v, ReadContext&) {
        if (in.is_null()) { v.reset(); return true; }
        if (!in.is_string()) return false;
        v = AudioClips::Load(in.get<std::string>());   // a missing clip is logged and reads as none
        return true;
    }
    static bool Equal(const AudioClipPtr& a, const AudioClipPtr& b) { return (a ? a->name : "") == (b ? b->name : ""); }
};

template <> struct Codec<std::shared_ptr<AudioMixer>> {
    static void Write(const std::shared_ptr<AudioMixer>& v, Json& out, WriteContext&) { out = v ? Json(v->name()) : Json(nullptr); }
    static bool Read(const Json& in, std::shared_ptr<AudioMixer>& v, ReadContext&) {
        if (in.is_null()) { v.reset(); return true; }
        if (!in.is_string()) return false;
        v = AudioMixers::Load(in.get<std::string>());
        return true;
    }
    static bool Equal(const std::shared_ptr<AudioMixer>& a, const std::shared_ptr<AudioMixer>& b) { return a == b; }
};

template <> struct Codec<AudioMixerGroupPtr> {
    static void Write(const AudioMixerGroupPtr& v, Json& out, WriteContext&) { out = v ? Json(v->path()) : Json(nullptr); }
    static bool Read(const Json& in, AudioMixerGroupPtr& v, ReadContext&) {
        if (in.is_null()) { v.reset(); return true; }
        if (!in.is_string()) return false;
        v = AudioMixers::FindGroup(in.get<std::string>());
        return true;
    }
    static bool Equal(const AudioMixerGroupPtr& a, const AudioMixerGroupPtr& b) { return a == b; }
};

} // namespace engine
