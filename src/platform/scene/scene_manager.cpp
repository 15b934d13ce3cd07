/*
 * Turns a scene request into a switch in two steps: a request only stores a name, and
 * ApplyPendingSwitch later hands it to LoadNow, which clears the active scene and builds the new
 * one. LoadNow tries the builders registered in code first, then the fallback loader. The Scenes
 * functions forward to the current world's manager and have a plain answer ready when there is no
 * world.
 */
#include "platform/scene/scene_manager.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace engine {

void SceneManager::Register(std::string name, Builder builder) { m_builders[std::move(name)] = std::move(builder); }

bool SceneManager::Exists(const std::string& name) const {
    return m_builders.count(name) > 0 || static_cast<bool>(m_fallback);
}

// The latest request wins: a plain load drops an async one still in progress, and the other way round.
void SceneManager::LoadScene(const std::string& name) {
    m_pending = name;
    m_async.reset();
    m_asyncScene.clear();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    m_pending.clear();
    m_async = std::make_shared<AsyncOperation>();
    m_asyncScene = name;
    return m_async;
}

Scene& SceneManager::GetActiveScene() { return m_world.activeScene(); }

bool SceneManager::LoadNow(const std::string& name) {
    if (m_beforeLoad) m_beforeLoad();
    // The clear comes before the name is looked up, so a failed load doesn't bring the previous
    // scene back.
    m_world.ClearActiveScene(name, -1);
    CreationBatch batch(m_world);
    m_lastFailed.clear();
    if (auto it = m_builders.find(name); it != m_builders.end()) {
        it->second(m_world);
        return true;
    }
    if (m_fallback && m_fallback(m_world, name)) return true;
    Log::Error("Scene '" + name + "' couldn't be loaded");
    m_lastFailed = name;
    return false;
}

void SceneManager::ApplyPendingSwitch() {
    if (m_async) {
        // Loading takes a few frames; the progress holds at 0.9 until activation is allowed.
        std::shared_ptr<AsyncOperation> op = m_async;
        // Starting from 0, three flushes give 0.3, 0.6 and 0.9, so the fourth is the earliest that
        // can activate.
        if (op->m_progress < 0.9f) {
            op->m_progress = std::min(0.9f, op->m_progress + 0.3f);
        } else if (op->allowSceneActivation) {
            const std::string name = m_asyncScene;
            // Dropped before the build, so an async request made while the scene is being built
            // isn't wiped afterwards. The local op keeps the operation alive for its last updates.
            m_async.reset();
            LoadNow(name);
            op->m_progress = 1.0f;
            op->m_done = true;
        }
    }
    if (!m_pending.empty()) {
        const std::string name = m_pending;
        m_pending.clear();
        LoadNow(name);
    }
}

void Scenes::LoadScene(const std::string& name) {
    if (World* w = World::Current()) w->sceneManager().LoadScene(name);
}
std::shared_ptr<AsyncOperation> Scenes::LoadSceneAsync(const std::string& name) {
    World* w = World::Current();
    return w ? w->sceneManager().LoadSceneAsync(name) : std::make_shared<AsyncOperation>();
}
const std::string& Scenes::ActiveSceneName() {
    static const std::string none;
    World* w = World::Current();
    return w ? w->activeScene().name() : none;
}

} // namespace engine
