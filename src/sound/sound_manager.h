#pragma once
// SoundManager: every sound effect and the music, played by name. It lives on the game-manager object
// (which survives scene loads), gives each authored sound its own audio source on a child object at
// creation, and lets the player's monster replace game-wide sounds with its own versions of the same
// name (MonsterSettings::sounds). It also applies the saved mute flag to the master mixer.
//
// Sound ids are the `name`s of the authored `sounds` list (assets/templates/GameManager.json).
// Everything here runs on the main thread, except ToggleMuteFromAnotherThread().
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/settings_records.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "core/class_instance.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/event.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "sound/sound_table.h"

// Plays a sound once through the live manager (Instance() logs when there is none).
void PlaySound(const std::string& soundName);

// An authored Sound bound to the audio source it plays through, with its clip and mixer channel
// resolved. A monster's own sound borrows the source of the game-wide sound of the same name.
struct BoundSound {
    Sound sound;                                // the authored record
    engine::AudioClipPtr clip;                  // nullptr: the clip is missing (logged when loaded)
    engine::AudioMixerGroupPtr output;          // nullptr: straight to the device
    engine::Ref<engine::AudioSource> source;    // none until Init

    // Points `src` at this sound's clip and channel and keeps it as the source.
    void Init(engine::AudioSource* src);
    // Once, on top of whatever the source plays. While the source still sounds, the volume and pitch
    // picked for the first play of a burst stay (no new random fluctuation).
    void Play();
    void Stop();
    // Looping, at the base volume and pitch.
    void PlayMusic();
};

class SoundManager : public engine::Behaviour, public ClassInstance<SoundManager> {
public:
    static constexpr const char* kInstanceName = "SoundManager";
    // The player's monster stands in water (and its footsteps splash) below this height.
    static constexpr float kWaterHeight = -0.2f;
    std::shared_ptr<engine::AudioMixer> masterMixer;   // exposes "MasterVol" (dB)
    engine::Asset<SoundTable> soundTable;               // held for tools; playing uses `sounds`
    std::vector<Sound> sounds;                          // the game-wide sounds

    // Once, overlapping earlier plays of the same sound.
    void Play(const std::string& soundName);
    // Looping music; remembered as the last music (also when the id is unknown: then none).
    void PlayMusic(const std::string& soundName);
    void Stop(const std::string& soundName);
    // Stops every game-wide sound.
    void StopAll();
    // Applies the saved soundMuted flag: "MasterVol" = -80 dB when muted, 0 dB otherwise. It does not
    // flip the flag (the sound switch flips and saves it, then calls this).
    void ToggleMute();
    // Safe from any thread (no instance needed): asks for one ToggleMute on the main thread. The live
    // manager takes one pending request every 0.5 s of real time.
    static void ToggleMuteFromAnotherThread();
    // The monster body's step: foot 0 or another foot; water steps while the player's monster is below
    // height -0.2 (asked through IPlayerMonsterLocation; none: land steps).
    void PlayFootstepSound(int foot);
    // The impact sound of a hit object kind, with a fresh random draw.
    void PlayAudioOnHit(LevelTaskType objectType);
    // The same with a given draw r in [0, 1] (r < 0.025 adds "Monster_Breath").
    void PlayAudioOnHit(LevelTaskType objectType, float r);

    // Name of the last music started; "" when none (or the last PlayMusic named an unknown id).
    const std::string& lastMusic() const { return m_lastMusic; }
    // Whether Init ran (the sources exist and ids can be looked up).
    bool inited() const { return m_soundsTable.has_value(); }
    // The game-wide sound of that id, or nullptr (no log line).
    const BoundSound* FindGameSound(const std::string& soundName) const;
    // Pending mute refreshes not yet applied.
    static int PendingMuteRefreshes() { return toggledMuteFromAnotherThread.load(); }
    // Drops pending mute refreshes (tests that run several games in one process).
    static void ResetRunState() { toggledMuteFromAnotherThread.store(0); }

protected:
    // Creation: a duplicate destroys its object; the live one builds the sources and the table and
    // listens to the core's sound requests.
    void Awake() override;
    // Starts the mute-refresh sequence (a sequence stops whenever its owner is disabled).
    void OnEnable() override;

private:
    void Init();
    // The sound to play for an id: the player's monster's own version (on the game-wide source) or
    // the game-wide one. nullptr when nothing may play (logged for unknown ids and before Init).
    BoundSound* Lookup(const std::string& soundName, BoundSound& monsterScratch);

    // Process-wide on purpose: another thread increments it and cannot know which world is current;
    // only the live manager's main-thread sequence takes requests off it.
    static inline std::atomic<int> toggledMuteFromAnotherThread{0};
    engine::Connection m_applySetting, m_music, m_sounds; // the core's requests
    std::vector<BoundSound> m_bound;                                      // one per entry of `sounds`
    std::optional<std::unordered_map<std::string, size_t>> m_soundsTable; // name -> index of m_bound
    std::string m_lastMusic;
};
