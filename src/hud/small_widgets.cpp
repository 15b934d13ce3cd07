/*
 * Drives the small HUD widgets, whose code mostly switches game objects on and off, and the
 * sprites that carry caught rads to the counter. A flight begins in Launch, which takes an entry
 * from FreeFlight and adds its amount to m_inFlight. Step moves it each frame and hands it to
 * Land, which takes the amount off again, starts the counter's pulse and calls onLanded. Since
 * flights end nowhere else, Step has to keep running for the held-back rads to be released.
 */
#include "hud/small_widgets.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_system.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"

// ---- UIInfoLabel ----

void UIInfoLabel::ShowInfo(const std::string& text) {
    engine::Log::Info(text);
    if (engine::Text* label = infoText.get()) label->text = text;
    gameObject()->SetActive(true);
}

void UIInfoLabel::Hide() { gameObject()->SetActive(false); }

// ---- UIMessage ----

void UIMessage::ShowMessage(int monsterOffset) {
    const GameManager* game = GameManager::Instance();
    const MonsterSettings* monster = game ? game->GetMonster(monsterOffset) : nullptr;
    // An unknown offset only leaves the old picture in place; the message still appears with its
    // text.
    if (!monster) engine::Log::Warning("No monster " + std::to_string(monsterOffset) + " for the new-monster message");
    if (engine::Image* picture = image.get(); picture && monster) picture->sprite = monster->GetSprite(monsterIcon);

    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    // The range is tested before the cast to size_t, so a negative offset counts as not bought
    // instead of turning into a huge index.
    const bool bought = data && monsterOffset >= 0 &&
                        monsterOffset < static_cast<int>(data->persistentMonsterData.size()) &&
                        data->persistentMonsterData[static_cast<size_t>(monsterOffset)].bought;
    if (engine::Text* label = text.get()) label->text = bought ? "NEW MONSTER UNLOCKED!" : "NEW MONSTER AVAILABLE!";
    gameObject()->SetActive(true);
}

void UIMessage::ShowNewMonster() {
    gameObject()->SetActive(false);
    engine::SetActiveIfPresent(GUIMonsterScreen.get(), true);
}

// ---- UIFramerateCounter ----

void UIFramerateCounter::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    // Written as a negated test so that a NaN is dropped together with zero and negative times.
    if (!(dt > 0.0f)) return;
    m_elapsed += dt;
    ++m_frames;
    if (m_elapsed < kInterval) return;
    // Dividing by the time really elapsed, not by kInterval, keeps the figure right when a slow
    // frame overshoots: 27 frames in 0.54 s give 50.
    if (engine::Text* text = gameObject()->GetComponent<engine::Text>())
        text->text = "FPS: " + std::to_string(static_cast<int>(std::lround(static_cast<float>(m_frames) / m_elapsed)));
    m_elapsed = 0.0f;
    m_frames = 0;
}

// ---- UIExclamationWidget ----

void UIExclamationWidget::Start() { Refresh(); }

// Nothing here polls the upgrades: after Start the mark changes only when Refresh is called, also
// while its object is inactive. Without an upgrades manager it is hidden.
void UIExclamationWidget::Refresh() {
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    gameObject()->SetActive(upgrades && upgrades->IsUpgradePossible());
}

// ---- RadsFlight ----

namespace {
constexpr float kBendUnits = 260.0f; // how far a flight's curve swings out from the straight line
constexpr float kEndScale = 0.6f;

} // namespace

bool RadsFlight::WorldDraws() {
    engine::World* world = engine::World::Current();
    engine::RenderSystem* render = world ? world->GetSystem<engine::RenderSystem>() : nullptr;
    return render && !render->backendAs<engine::NullRenderBackend>();
}

int RadsFlight::flying() const {
    return static_cast<int>(std::count_if(m_pool.begin(), m_pool.end(), [](const Flight& f) { return f.busy; }));
}

// Reuses the first idle entry that still has its sprite, else grows the pool up to kPoolSize. The
// pointer leads into m_pool, so it holds only until the vector grows again.
RadsFlight::Flight* RadsFlight::FreeFlight() {
    for (Flight& f : m_pool)
        if (!f.busy && f.sprite) return &f;
    engine::GameObject* root = canvasRoot.get();
    if (!root || static_cast<int>(m_pool.size()) >= kPoolSize) return nullptr;
    engine::GameObject* sprite = engine::CreateGameObject("FlyingRad", root);
    auto* rect = sprite->AddComponent<engine::RectTransform>();
    // Both anchors sit in the canvas's lower-left corner, the origin that from, bend and to are
    // measured from.
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->sizeDelta = {kSpriteSize, kSpriteSize};
    auto* image = sprite->AddComponent<engine::Image>();
    image->sprite = kSprite;
    image->preserveAspect = true;
    image->raycastTarget = false;
    sprite->SetActive(false);
    m_pool.push_back({engine::Ref<engine::GameObject>(sprite)});
    return &m_pool.back();
}

bool RadsFlight::Launch(const glm::vec3& worldPosition, int amount) {
    if (amount <= 0 || !drawn) return false;
    const engine::Camera* camera = engine::Camera::main();
    const engine::Text* target = counter.get();
    if (!camera || !target || !canvasRoot) return false;
    const glm::vec3 screen = camera->WorldToScreenPoint(worldPosition);
    const std::optional<engine::UiLayout> root = engine::ComputeUiLayout(canvasRoot.get());
    const std::optional<engine::UiLayout> at = engine::ComputeUiLayout(target->gameObject());
    if (screen.z <= 0.0f || !root || !at) return false;
    // Asked for last, after the other checks, so that a launch that fails them makes no sprite and
    // leaves m_inFlight alone.
    Flight* flight = FreeFlight();
    if (!flight) return false;
    // Screen pixels become canvas units by dividing by the canvas scale: at scale 2, a point 300
    // pixels from the corner lies at 150 units. The floor prevents a division by zero.
    const glm::vec2 perUnit = glm::max(glm::abs(root->scale), glm::vec2(1e-6f));
    const glm::vec2 origin = root->screenRect().min();
    flight->from = (glm::vec2(screen) - origin) / perUnit;
    flight->to = (at->pivotPixels - origin) / perUnit;
    // The curve swings out to one side of the straight line, the side changing with every flight.
    const glm::vec2 line = flight->to - flight->from;
    // The line turned by 90 degrees: (300, 400) gives (-0.8, 0.6), which puts the bend point 208
    // units left of and 156 above the midpoint. The curve itself swings out half as far, 130 units
    // at most. A line of 1 unit or less has no usable direction and takes straight up.
    const glm::vec2 side = glm::length(line) > 1.0f ? glm::normalize(glm::vec2(-line.y, line.x)) : glm::vec2(0.0f, 1.0f);
    flight->bend = (flight->from + flight->to) * 0.5f + side * (m_launches % 2 == 0 ? kBendUnits : -kBendUnits);
    ++m_launches;
    flight->t = 0.0f;
    flight->amount = amount;
    flight->busy = true;
    m_inFlight += amount;
    engine::GameObject* sprite = flight->sprite.get();
    sprite->SetActive(true);
    sprite->transform().SetLocalScale(glm::vec3(1.0f));
    sprite->GetComponent<engine::RectTransform>()->SetAnchoredPosition(flight->from);
    return true;
}

// The flight is closed and m_inFlight lowered before onLanded runs, so the callback already reads
// the new total. It runs inside Step's loop over m_pool and so must not add flights.
void RadsFlight::Land(Flight& flight) {
    flight.busy = false;
    engine::SetActiveIfPresent(flight.sprite.get(), false);
    m_inFlight = std::max(m_inFlight - flight.amount, 0);
    ++m_landings;
    m_pulse = 0.0f;
    if (onLanded) onLanded();
}

void RadsFlight::Step(float dt) {
    for (Flight& f : m_pool) {
        if (!f.busy) continue;
        engine::GameObject* sprite = f.sprite.get();
        f.t = std::min(f.t + dt / kFlightSeconds, 1.0f);
        // A flight whose sprite is gone lands at once; otherwise its rads would stay held back.
        if (!sprite || f.t >= 1.0f) {
            Land(f);
            continue;
        }
        // A quadratic curve through the bend point, quick at the end as if pulled in.
        const float u = f.t * f.t;
        // Halfway in time, t = 0.5 gives u = 0.25, and from, bend and to weigh 0.5625, 0.375 and
        // 0.0625.
        const glm::vec2 p = (1.0f - u) * (1.0f - u) * f.from + 2.0f * u * (1.0f - u) * f.bend + u * u * f.to;
        sprite->GetComponent<engine::RectTransform>()->SetAnchoredPosition(p);
        const float scale = 1.0f + (kEndScale - 1.0f) * f.t;
        sprite->transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
    }
    if (m_pulse < 0.0f) return;
    m_pulse += dt;
    float scale = 1.0f;
    // The last step of a pulse still writes scale 1 below, so the counter does not stay enlarged.
    // The sine peaks halfway, at 0.125 s, with kPulseScale.
    if (m_pulse >= kPulseSeconds) m_pulse = -1.0f;
    else scale = 1.0f + (kPulseScale - 1.0f) * std::sin(3.14159265f * m_pulse / kPulseSeconds);
    if (engine::Text* text = counter.get()) text->transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
}
