#pragma once
// LevelLoader: the loader of "LoadingScene". It loads the scene named in levelToLoad in the background
// behind a progress bar, a caption and two moving pictures; on the first entry of a run (nothing to
// load yet) it decides where a fresh start goes: the map, or straight into the first level.
// LevelController: applies a level scene's day or night lighting.
#include <memory>
#include <string>

#include "core/settings_records.h"
#include "platform/render/camera.h"
#include "platform/render/color.h"
#include "platform/render/light.h"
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
    static inline std::string levelToLoad; // never cleared: empty only on the first entry of a run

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

class LevelController : public engine::Behaviour {
public:
    engine::Color dayLightColor{1.0f, 0.96f, 0.88f, 1.0f};
    engine::Color nightLightColor{0.45f, 0.5f, 0.75f, 1.0f};
    engine::Color nightFogColor{0.06f, 0.08f, 0.16f, 1.0f};
    engine::Color nightAmbientColor{0.12f, 0.14f, 0.25f, 1.0f};
    bool modifyScene = true; // day lighting is applied actively

    void OnUpdateLighting(DayNightTime mode);
    // Same with the enum's value (developer key, UI bindings).
    void OnUpdateLightingValue(int mode) { OnUpdateLighting(static_cast<DayNightTime>(mode)); }

protected:
    void Start() override;

private:
    engine::Ref<engine::Camera> gameCamera;
    engine::Ref<engine::Light> gameLight;
    engine::Color dayFogColor{0.5f, 0.5f, 0.5f, 1.0f};     // the scene's fog as authored
    engine::Color dayAmbientColor{0.2f, 0.2f, 0.2f, 1.0f}; // the scene's ambient light as authored
};
