#pragma once
// Scene loading by name: at once, or asynchronously with a progress value. Either way the switch
// happens at the end-of-frame flush: the active scene's objects are removed (with their callbacks),
// objects that survive scene loads stay, and the new scene is built in one creation batch. The latest
// request wins: a later plain or async load supersedes an async load still in progress, whose operation
// then never reports done.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class World;
class Scene;

class AsyncOperation {
public:
    // 0..0.9 while loading; stays at 0.9 until activation is allowed; 1 once the scene is active.
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    float m_progress = 0.0f;
    bool m_done = false;
};

class SceneManager {
public:
    using Builder = std::function<void(World&)>;
    explicit SceneManager(World& world) : m_world(world) {}

    // A scene built in code (tests, generated content). Takes precedence over a scene file.
    void Register(std::string name, Builder builder);
    // Loads scenes that were not registered in code (the scene-file loader installs itself here).
    void SetFallbackLoader(std::function<bool(World&, const std::string&)> loader) { m_fallback = std::move(loader); }
    bool Exists(const std::string& name) const;

    void LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    Scene& GetActiveScene();
    const std::string& pendingScene() const { return m_pending; }

    // Called by the world at its flush point.
    void ApplyPendingSwitch();
    // Builds the named scene now. Only for start-up and tests, outside a frame: called from a component's
    // callback it would free that component while the frame still runs it. Game code uses LoadScene.
    bool LoadNow(const std::string& name);
    // Runs before every scene is built (the saved state's writer finishes the save in flight there).
    void SetBeforeSceneLoad(std::function<void()> hook) { m_beforeLoad = std::move(hook); }
    // The scene whose last load failed (missing or broken); "" after a load that worked.
    const std::string& lastFailedScene() const { return m_lastFailed; }

private:
    World& m_world;
    std::unordered_map<std::string, Builder> m_builders;
    std::function<bool(World&, const std::string&)> m_fallback;
    std::string m_pending;
    std::shared_ptr<AsyncOperation> m_async;
    std::string m_asyncScene;
    std::function<void()> m_beforeLoad;
    std::string m_lastFailed;
};

// On the current world.
namespace Scenes {
void LoadScene(const std::string& name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
const std::string& ActiveSceneName();
} // namespace Scenes

} // namespace engine
