/*
 * Describes the sound table records and the sound manager to the type registry, giving their
 * fields and callable operations by name. The entry record is registered ahead of the table that
 * holds a list of it.
 */
#include "sound/sound_types.h"

#include "platform/audio/audio_codecs.h"
#include "platform/scene/reflect.h"
#include "sound/sound_manager.h"
#include "sound/sound_table.h"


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
    // Most operations pass a member function directly. ToggleMuteFromAnotherThread is static, so a
    // lambda adapts it and ignores the object; PlayAudioOnHit is overloaded, and its lambda picks
    // the form that draws its own random number.
    RegisterComponent<SoundManager>("SoundManager")
        .Field("masterMixer", &SoundManager::masterMixer)
        .Field("soundTable", &SoundManager::soundTable)
        .Field("sounds", &SoundManager::sounds)
        .Operation("StopAll", &SoundManager::StopAll)
        .Operation("ToggleMute", &SoundManager::ToggleMute)
        .Operation("PlayFootstepSound", &SoundManager::PlayFootstepSound)
        .Operation("Play", &SoundManager::Play)
        .Operation("PlayMusic", &SoundManager::PlayMusic)
        .Operation("Stop", &SoundManager::Stop)
        .Operation("ToggleMuteFromAnotherThread",
                   [](SoundManager&, const engine::OperationArgs&) { SoundManager::ToggleMuteFromAnotherThread(); })
        .Operation("PlayAudioOnHit", [](SoundManager& sound, const engine::OperationArgs& a) {
            // The integer argument is taken as the numeric value of a LevelTaskType, so
            // renumbering that enum changes which sound existing arguments select.
            sound.PlayAudioOnHit(static_cast<LevelTaskType>(a.intParameter));
        });
}
