/*
 * Plays the game's sounds by id. Each entry of `sounds` gets its own child object and audio
 * source, and a table maps the id to that bound sound. Awake builds this and then listens for the
 * core's sound events; OnEnable starts the sequence that applies mute requests from other threads.
 * Play, PlayMusic and Stop share one lookup, which prefers the player's monster's version of a
 * sound and plays it on the game-wide source.
 */
#include "sound/sound_manager.h"

#include <cmath>

#include <fmt/format.h>

#include "core/core_events.h"
#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/seam.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/sequence.h"
#include "sound/sound_impacts.h"
#include "sound/sound_seams.h"

namespace {

constexpr float kMutedDb = -80.0f;
constexpr float kUnmutedDb = 0.0f;
constexpr float kMuteRefreshSeconds = 0.5f;

// The clip and channel a record names. A sound without a usable channel goes to the master group, so
// the mute switch reaches every sound.
void Resolve(BoundSound& bound, const std::shared_ptr<engine::AudioMixer>& masterMixer) {
    bound.clip = bound.sound.clip.empty() ? nullptr : engine::AudioClips::Load(bound.sound.clip);
    bound.output = bound.sound.output.empty() ? nullptr : engine::AudioMixers::FindGroup(bound.sound.output);
    if (!bound.output && masterMixer && masterMixer->masterGroup())
        bound.output = engine::ShareGroup(masterMixer, masterMixer->masterGroup());
}

// A random value within `fluctuation` either side of `base`: 0.8 with 0.1 gives 0.7 to 0.9. The
// absolute value keeps the range in order for a negative setting, and a NaN or infinite one counts
// as zero.
float Fluctuated(float base, float fluctuation) {
    const float range = std::isfinite(fluctuation) ? std::fabs(fluctuation) : 0.0f;
    return base + engine::Random::Range(-range, range);
}

// Forever on the main thread: take one pending request from other threads, then wait half a second of
// real time (so it also runs while a window has stopped game time).
engine::Sequence MuteRefresh(engine::Ref<SoundManager> manager, std::atomic<int>& pending) {
    while (true) {
        // One request per pass, so three posted together are applied over three passes, about a
        // second from first to last.
        if (pending.load() > 0) {
            pending.fetch_sub(1); // only this sequence decrements, so the count cannot go below zero
            if (SoundManager* m = manager.get()) m->ToggleMute();
        }
        co_await engine::WaitSecondsRealtime{kMuteRefreshSeconds};
        // The manager may have gone during the wait; the loop ends before it touches `pending`
        // again.
        if (!manager) co_return;
    }
}

} // namespace

const engine::Seam<IPlayerMonsterLocation> kPlayerMonster{"player's monster location"};

void PlaySound(const std::string& soundName) {
    if (SoundManager* sound = SoundManager::Instance()) sound->Play(soundName);
}

// --- BoundSound ---

void BoundSound::Init(engine::AudioSource* src) {
    // Copies the clip and channel to the source, so Resolve must have run first. With a null
    // source, the play and stop calls do nothing.
    source = engine::Ref<engine::AudioSource>(src);
    if (!src) return;
    src->clip = clip;
    src->outputAudioMixerGroup = output;
}

void BoundSound::Play() {
    engine::AudioSource* src = source.get();
    if (!src) return;
    // A borrowed source may point at another sound's clip or channel; this play uses its own.
    src->clip = clip;
    src->outputAudioMixerGroup = output;
    // Volume and pitch belong to the source, so a new draw during playback would alter the sound
    // still being heard. An overlapping play keeps the earlier draw.
    if (!src->isPlaying()) {
        src->SetVolume(Fluctuated(sound.volume, sound.volumeFluctuation));
        src->SetPitch(Fluctuated(sound.pitch, sound.pitchFluctuation));
    }
    src->PlayOneShot(clip);
}

void BoundSound::Stop() {
    if (engine::AudioSource* src = source.get()) src->Stop();
}

void BoundSound::PlayMusic() {
    engine::AudioSource* src = source.get();
    if (!src) return;
    src->clip = clip;
    src->outputAudioMixerGroup = output;
    // Music takes the exact volume and pitch of its record, without fluctuation.
    src->SetVolume(sound.volume);
    src->SetPitch(sound.pitch);
    src->loop = true;
    src->Play();
}

// --- SoundManager ---

void SoundManager::Awake() {
    // A duplicate stops here, with no sources made and no events subscribed.
    if (!ClaimInstance()) return;
    // Before the subscriptions, so that the first sound event already finds the table.
    Init();
    CoreEvents& core = CoreEvents::Current();
    m_applySetting = core.onApplySoundSetting.Subscribe([this] { ToggleMute(); });
    m_music = core.onPlayMusic.Subscribe([this](const std::string& id) { PlayMusic(id); });
    m_sounds = core.onPlaySound.Subscribe([this](const std::string& id) { Play(id); });
}

void SoundManager::OnEnable() {
    if (!IsInstance() || !inited()) return;
    // Started on each enable, because disabling the component stops its sequences.
    StartSequence(MuteRefresh(engine::Ref<SoundManager>(this), toggledMuteFromAnotherThread));
}

void SoundManager::Init() {
    m_bound.clear();
    m_bound.reserve(sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        engine::GameObject* child =
            engine::CreateGameObject(fmt::format("Sound{}_{}", i, sounds[i].name), gameObject());
        child->SetDontSave(true); // made at run time from `sounds`; scene writes leave it out
        auto* src = child->AddComponent<engine::AudioSource>();
        src->playOnAwake = false;
        BoundSound bound;
        bound.sound = sounds[i];
        Resolve(bound, masterMixer);
        bound.Init(src);
        m_bound.push_back(std::move(bound));
    }
    // The table's presence, even when empty, is what lets lookups proceed. It stores indices into
    // `m_bound`.
    m_soundsTable.emplace();
    for (size_t i = 0; i < m_bound.size(); ++i) {
        if (!m_soundsTable->emplace(m_bound[i].sound.name, i).second)
            engine::Log::Warning("SoundManager: sound id repeated, the first is used (" + m_bound[i].sound.name + ")");
    }
}

// Game-wide sounds only: the monster's versions are not considered, and an unknown id gives
// nullptr without a log entry.
const BoundSound* SoundManager::FindGameSound(const std::string& soundName) const {
    if (!m_soundsTable) return nullptr;
    auto it = m_soundsTable->find(soundName);
    return it == m_soundsTable->end() ? nullptr : &m_bound[it->second];
}

// The result points into `m_bound` or at the caller's `monsterScratch`, so the scratch must live
// as long as the result is used.
BoundSound* SoundManager::Lookup(const std::string& soundName, BoundSound& monsterScratch) {
    if (!m_soundsTable) {
        engine::Log::Warning("SoundManager: Not inited (" + soundName + ")");
        return nullptr;
    }
    auto it = m_soundsTable->find(soundName);
    BoundSound* gameSound = it == m_soundsTable->end() ? nullptr : &m_bound[it->second];

    const GameManager* game = GameManager::Instance();
    const MonsterSettings* monster =
        game && PersistentDataManager::InstanceOrNull() ? game->GetPlayerMonster() : nullptr;
    if (const Sound* own = monster ? monster->GetSound(soundName) : nullptr) {
        // The monster's version plays through the game-wide source of the same name; without a
        // game-wide twin it has no source and is not played.
        if (!gameSound || !gameSound->source) return nullptr;
        monsterScratch = BoundSound{};
        monsterScratch.sound = *own;
        Resolve(monsterScratch, masterMixer);
        monsterScratch.Init(gameSound->source.get());
        return &monsterScratch;
    }
    if (!gameSound) engine::Log::Warning("SoundManager: No sound found (" + soundName + ")");
    return gameSound;
}

void SoundManager::Play(const std::string& soundName) {
    BoundSound scratch;
    if (BoundSound* s = Lookup(soundName, scratch)) s->Play();
}

void SoundManager::PlayMusic(const std::string& soundName) {
    BoundSound scratch;
    BoundSound* s = Lookup(soundName, scratch);
    // An id that could not be resolved clears the remembered music.
    m_lastMusic = s ? soundName : std::string();
    if (s) s->PlayMusic();
}

void SoundManager::Stop(const std::string& soundName) {
    BoundSound scratch;
    // A monster's version borrows the game-wide source, so this stops whichever version is playing
    // there.
    if (BoundSound* s = Lookup(soundName, scratch)) s->Stop();
}

void SoundManager::StopAll() {
    for (BoundSound& s : m_bound) s.Stop();
}

// Applies the saved mute flag rather than flipping it, so repeated calls do no harm.
void SoundManager::ToggleMute() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    if (!masterMixer) {
        engine::Log::Warning("SoundManager: no master mixer; the sound setting is not applied");
        return;
    }
    if (!masterMixer->SetFloat("MasterVol", data->soundMuted ? kMutedDb : kUnmutedDb))
        engine::Log::Warning("SoundManager: mixer '" + masterMixer->name() + "' exposes no MasterVol");
}

// Only raises a counter, leaving the mixer and saved data to the main thread; MuteRefresh does the
// work on a later pass.
void SoundManager::ToggleMuteFromAnotherThread() { toggledMuteFromAnotherThread.fetch_add(1); }

void SoundManager::PlayFootstepSound(int foot) {
    float height = 0.0f;
    const IPlayerMonsterLocation* monster = kPlayerMonster.Find();
    // `height` is compared only once the monster has reported it; with no monster or no height,
    // the dry footstep plays.
    const bool inWater = monster && monster->PlayerMonsterHeight(height) && height < SoundManager::kWaterHeight;
    if (inWater) Play(foot != 0 ? "Monster_FootstepWater1" : "Monster_FootstepWater0");
    else Play(foot != 0 ? "Monster_Footstep1" : "Monster_Footstep0");
}

void SoundManager::PlayAudioOnHit(LevelTaskType objectType) { PlayAudioOnHit(objectType, engine::Random::value()); }

// One draw decides both sounds. For Buildings, 0.01 plays "Monster_Breath" and "Building_Crash0",
// while 0.7 plays only "Building_Crash1". Boats can give the breath alone.
void SoundManager::PlayAudioOnHit(LevelTaskType objectType, float r) {
    if (ImpactAddsBreath(r)) Play("Monster_Breath");
    if (const char* id = ImpactSound(objectType, r)) Play(id);
}
