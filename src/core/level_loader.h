#pragma once
// LevelLoader: the loader of "LoadingScene". It loads the scene named in levelToLoad in the background
// behind a progress bar, a caption and two moving pictures; on the first entry of a run (nothing to
// load yet) it decides where a fresh start goes: the map, or straight into the first level.
#include <memory>
#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"

namespace engine {
class AsyncOperation;
}

class LevelLoader : public engine::Behaviour {
public:
    // The scene to load, kept per world; never cleared: empty only on the first entry of a run.
    static std::string& levelToLoad();

    engine::Ref<engine::Slider> progressBar;      // 0..1
    engine::Ref<engine::Text> loadingText;        // caption
    engine::Ref<engine::RectTransform> gorl;      // monster picture riding up as the bar fills
    engine::Ref<engine::RectTransform> gorlGlow;  // glow sliding along the bar
    float progress = 0.0f;                        // raw load progress 0..1

    void UpdateProgress();

    // What the screen shows (also without its widgets).
    float barValue() const { return m_bar; }
    const std::string& caption() const { return m_caption; }

protected:
    void Start() override;

private:
    engine::Sequence LoadingSequence(std::string sceneName);
    std::shared_ptr<engine::AsyncOperation> m_operation;
    float m_bar = 0.0f;
    std::string m_caption;
};
