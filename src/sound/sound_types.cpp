#include "sound/sound_types.h"

#include <typeindex>

#include "core/core_links.h"
#include "platform/audio/audio_codecs.h"
#include "platform/scene/reflect.h"
#include "sound/sound_manager.h"
#include "sound/sound_table.h"

namespace {

// Operations whose argument the type builder has no overload for (a sound id as text, an object kind).
// They take what a button binding or an animation event passes in OperationArgs.
void AddOperation(std::string name, engine::Operation op) {
    const engine::TypeInfo* info = engine::TypeRegistry::Find(std::type_index(typeid(SoundManager)));
    if (!info) return;
    // The registry owns its entries as mutable data; Find hands them out read-only.
    const_cast<engine::TypeInfo*>(info)->operations.emplace_back(std::move(name), std::move(op));
}

SoundManager* AsManager(engine::Component* c) { return static_cast<SoundManager*>(c); }

} // namespace

void RegisterSoundTypes() {
    using engine::RegisterComponent;
    using engine::RegisterRecord;
    RegisterRecord<SoundTableEntity>("SoundTableEntity")
        .Field("name", &SoundTableEntity::name)
        .Field("clip", &SoundTableEntity::clip)
        .Field("output", &SoundTableEntity::output)
        .Field("volume", &SoundTableEntity::volume)
        .Field("volumeFluctuation", &SoundTableEntity::volumeFluctuation)
        .Field("pitch", &SoundTableEntity::pitch)
        .Field("pitchFluctuation", &SoundTableEntity::pitchFluctuation);
    RegisterRecord<SoundTable>("SoundTable").Field("sounds", &SoundTable::sounds);
    RegisterComponent<SoundManager>("SoundManager")
        .Field("masterMixer", &SoundManager::masterMixer)
        .Field("soundTable", &SoundManager::soundTable)
        .Field("sounds", &SoundManager::sounds)
        .Operation("StopAll", &SoundManager::StopAll)
        .Operation("ToggleMute", &SoundManager::ToggleMute)
        .Operation("PlayFootstepSound", &SoundManager::PlayFootstepSound);
    using Args = engine::OperationArgs;
    AddOperation("Play", [](engine::Component* c, const Args& a) { AsManager(c)->Play(a.stringParameter); });
    AddOperation("PlayMusic", [](engine::Component* c, const Args& a) { AsManager(c)->PlayMusic(a.stringParameter); });
    AddOperation("Stop", [](engine::Component* c, const Args& a) { AsManager(c)->Stop(a.stringParameter); });
    AddOperation("ToggleMuteFromAnotherThread", [](engine::Component*, const Args&) {
        SoundManager::ToggleMuteFromAnotherThread();
    });
    AddOperation("PlayAudioOnHit", [](engine::Component* c, const Args& a) {
        AsManager(c)->PlayAudioOnHit(static_cast<LevelTaskType>(a.intParameter));
    });

    // The game manager's first frame applies the saved mute flag and starts the music through these.
    Links().applySoundSetting = [] {
        if (SoundManager* sound = SoundManager::Instance()) sound->ToggleMute();
    };
    Links().playMusic = [](const std::string& soundName) {
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayMusic(soundName);
    };
}
