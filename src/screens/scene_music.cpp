/*
 * Chooses the scene's track and switches to it once, comparing against the sound manager's last
 * music so a matching track is not restarted.
 */
#include "screens/scene_music.h"

#include "core/level_records.h"
#include "core/level_session.h"
#include "sound/sound_manager.h"

std::string SceneMusic::TrackFor(const Level* level) {
    if (!level) return "music_day";
    // Tested before the time of day: a boss level at night gets music_boss.
    if (level->bossMode) return "music_boss";
    return level->dayTime == DayNightTime::Night ? "music_night" : "music_day";
}

void SceneMusic::Update() {
    if (m_started) return;
    // Set before the manager look-up, so a missing sound manager is not retried.
    m_started = true;
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    const LevelManager* session = LevelManager::InstanceOrNull();
    const std::string track = music.empty() ? TrackFor(session ? session->GetCurrentLevel() : nullptr) : music;
    if (sound->lastMusic() == track) return;
    if (!sound->lastMusic().empty()) sound->Stop(sound->lastMusic());
    sound->PlayMusic(track);
}
