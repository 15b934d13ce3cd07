#pragma once
// The music of a scene: the map's track, or a level's by its kind (day, night, boss).
#include <string>

#include "platform/scene/component.h"

struct Level;

// Plays the scene's track when the scene starts: `music` when set (the map), otherwise the current
// level's by its record ("music_boss" on a boss level, "music_night" at night, "music_day" by day).
// A track already playing (the same kind of level again) goes on; another one is stopped first. It
// acts on its first frame's update, after the game manager's start-up music, so the scene's own
// track is the one heard.
class SceneMusic : public engine::Behaviour {
public:
    std::string music;

    static std::string TrackFor(const Level* level);

protected:
    void Update() override;

private:
    bool m_started = false;
};
