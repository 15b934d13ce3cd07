/*
 * Draws the in-level display and passes button presses on to the player's controls. The Update...
 * methods pull current numbers through the seams or from the persistent data and write them into
 * widgets, skipping widgets that are not set. Start binds the controls, prepares the rads flight
 * and starts a short sequence that does the first full RefreshUI. After that, other code calls the
 * single refreshes, while Update polls only what moves by itself: the flying rads and the boss
 * warning. A change of monster, heard between OnEnable and OnDisable, binds the controls again.
 */
#include "hud/ingame_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "hud/hud_seams.h"
#include "hud/level_task_text.h"
#include "platform/anim/animator.h"
#include "platform/app/build_info.h"
#include "platform/log/log.h"
#include "platform/scene/seam.h"
#include "platform/scene/world.h"
#include "screens/screen_seams.h"
#include "platform/time/sequence.h"
#include "platform/time/time.h"
#include "platform/ui/text_format.h"

namespace {

const engine::Seam<IPlayerMonsterProvider> kPlayerMonster{"player's monster"};
const engine::Seam<IBossProvider> kBoss{"boss manager"};
const engine::Seam<IPlayerControlsProvider> kPlayerControls{"player's controls"};

// The numbers of the player's body or the boss; false when there is none.
bool PlayerBody(MonsterBodyStatus& out) {
    // The provider and the body can each be missing. `out` is written only when a body exists, so
    // callers must test the result before they use the numbers.
    IPlayerMonsterProvider* provider = kPlayerMonster.Require();
    const IMonsterBodyStatus* body = provider ? provider->PlayerBody() : nullptr;
    if (body) out = body->BodyStatus();
    return body != nullptr;
}
bool BossBody(MonsterBodyStatus& out) {
    IBossProvider* provider = kBoss.Find();
    const IMonsterBodyStatus* body = provider ? provider->Boss() : nullptr;
    if (body) out = body->BodyStatus();
    return body != nullptr;
}

// The numbers read as the shop shows them: 60/120 rather than a constant 1/1.
float HealthScale() {
    const UpgradesManager* upgrades = UpgradesManager::InstanceOrNull();
    return upgrades ? upgrades->HealthScale() : 1.0f;
}

// The level's boss as the player reads it: "RED DRAGON" (the level's boss record, else the RedDragon).
std::string BossTitle() {
    // Each step may find nothing: no session, no level, or a level without a boss record all end
    // at the fallback id.
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    const MonsterSettings* boss = level ? level->boss.get() : nullptr;
    const std::string_view id = engine::EnumToString(boss ? boss->id : MonsterId::RedDragon);
    std::string title;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        // A space goes in only where a capital follows a small letter, so "RedDragon" splits
        // before its second D, while a run of capitals stays together.
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(id[i - 1]))) title += ' ';
        title += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return title;
}

// A count of zero or below reads as "+" instead of a number.
std::string CountOrPlus(int count) { return count > 0 ? std::to_string(count) : std::string("+"); }

// The boss bar waits a moment: the boss manager picks the level's boss on its first request.
engine::Sequence ShowBossBarLater(engine::Ref<UIIngameController> hud) {
    // The HUD can be destroyed during the wait, so the sequence holds a handle and looks it up
    // again afterwards instead of keeping a raw pointer.
    co_await engine::WaitSeconds{0.1f};
    UIIngameController* self = hud.get();
    if (!self) co_return;
    self->RefreshUI();
    MonsterBodyStatus boss;
    const bool bossExists = BossBody(boss);
    // The parent object is switched, not the bar alone, so whatever else sits in that parent goes
    // with it when the level has no boss.
    if (engine::Image* bar = self->bossHpBar.get()) engine::SetActiveIfPresent(bar->gameObject()->parentObject(), bossExists);
    if (engine::Text* name = self->bossName.get(); name && bossExists) name->text = BossTitle();
}

} // namespace

// ---- UIIngameController ----

engine::Color UIIngameController::HpColor(float fill) {
    // A fill that is not finite counts as empty, because clamp would let a NaN through into the
    // colour. A fill of 0.25 keeps red at 1 and gives green and blue 0.25.
    const float t = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
    return engine::Colors::red + (engine::Colors::white - engine::Colors::red) * t;
}

// The callback captures `this`, so the connection is held in a member and OnDisable drops it. A
// disabled HUD therefore misses changes of monster.
void UIIngameController::OnEnable() {
    m_monsterConnection = GameManager::onMonsterChanged().Subscribe([this] { UpdateUserControl(); });
}

void UIIngameController::OnDisable() { m_monsterConnection.Reset(); }

void UIIngameController::Start() {
    UpdateUserControl();
    // The flight takes its own copy of the counter's handle here, so coinsText has to be set
    // before Start runs.
    m_radsFlight.drawn = RadsFlight::WorldDraws();
    m_radsFlight.canvasRoot = engine::Ref<engine::GameObject>(gameObject());
    m_radsFlight.counter = coinsText;
    m_radsFlight.onLanded = [this] { UpdateCoins(); }; // the flight lives and dies with this HUD

    const GameManager* game = GameManager::Instance();
    engine::SetActiveIfPresent(fpsCounter.get(), engine::kDevelopmentBuild || (game && game->cheatMode));

    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    // With swipe control the turn buttons have no use; their parent objects are hidden, so the
    // holders go too.
    if (data && data->controls == static_cast<int>(Controls::Swipe)) {
        engine::SetActiveIfPresent(leftButton ? leftButton->parentObject() : nullptr, false);
        engine::SetActiveIfPresent(rightButton ? rightButton->parentObject() : nullptr, false);
    }

    // A window left open by the previous scene must not keep this level's clock stopped.
    UIBaseWindow::ResetTimeStoppedCounter();

    StartSequence(ShowBossBarLater(engine::Ref<UIIngameController>(this)));
}

void UIIngameController::RefreshUI() {
    UpdateHP();
    UpdateCoins();
    UpdateRageButton();
    UpdateSpecialAbilityButton();
    UpdateScore();
}

// Needs both the player's bar and its text: if either is missing it returns before the boss bar is
// reached. Without a player body the old player numbers stay, and the boss bar is still updated.
void UIIngameController::UpdateHP() {
    engine::Image* bar = hpBar.get();
    engine::Text* text = hpText.get();
    if (!bar || !text) {
        engine::Log::Info("No HP bar");
        return;
    }
    if (MonsterBodyStatus body; PlayerBody(body)) {
        // A body without a maximum reads as empty rather than dividing by zero.
        const float fill = body.hpMax > 0.0f ? body.hpAmount / body.hpMax : 0.0f;
        bar->SetFillAmount(fill);
        // The colour follows the fill the bar reports after the write, so the two cannot disagree.
        bar->color = HpColor(bar->fillAmount());
        // + 0.0f turns the -0 of a health just below zero into 0.
        // Scaled numbers lose their float noise first (0.6 x 100 is 60.000002, not a 61 to round up to).
        const float scale = HealthScale();
        auto scaled = [scale](float value) { return scale == 1.0f ? value : std::round(value * scale * 1000.0f) / 1000.0f; };
        // Current health is rounded up, so a small remainder does not read as zero: 0.004 at scale
        // 100 becomes 0.4 and shows as 1. The maximum is scaled but not rounded up.
        text->text = engine::FormatNumber(std::ceil(scaled(body.hpAmount)) + 0.0f, true) + "/" +
                     engine::FormatNumber(scaled(body.hpMax), true);
    }
    if (engine::Image* bossBar = bossHpBar.get()) {
        if (MonsterBodyStatus boss; BossBody(boss))
            bossBar->SetFillAmount(boss.hpMax > 0.0f ? boss.hpAmount / boss.hpMax : 0.0f);
    }
}

void UIIngameController::Update() {
    // Unscaled time keeps the rads flying while the game clock is slowed or stopped.
    m_radsFlight.Step(engine::Time::unscaledDeltaTime());
    ShowBossWarning();
}

// Works on the edges of the warning. The first frame saves the name's colour and frames the text,
// later frames only change the colour, and the first frame without a warning restores both. A boss
// that disappears counts as no warning, so the name is restored then as well.
void UIIngameController::ShowBossWarning() {
    engine::Text* name = bossName.get();
    if (!name) return;
    MonsterBodyStatus boss;
    const float warning = BossBody(boss) ? boss.warning : 0.0f;
    if (warning > 0.0f) {
        if (!m_bossWarningShown) {
            m_bossWarningShown = true;
            // Saved once per warning, before the blinking starts; saving it on every frame would
            // store a blink colour as the one to restore.
            m_bossNameColor = name->color;
            name->text = "! " + BossTitle() + " !";
        }
        // Each sixth of a unit of `warning` is one blink, red in the first half of the cycle. At
        // 0.4 the product is 2.4, fraction 0.4, so red; at 0.3 it is 1.8, fraction 0.8, so white.
        const bool red = std::fmod(warning * 6.0f, 1.0f) < 0.5f; // three blinks over the wind-up
        name->color = red ? engine::Color(1.0f, 0.2f, 0.15f, 1.0f) : engine::Colors::white;
    } else if (m_bossWarningShown) {
        m_bossWarningShown = false;
        name->color = m_bossNameColor;
        name->text = BossTitle();
    }
}

void UIIngameController::RadsFlyFrom(const glm::vec3& worldPosition, int amount) { m_radsFlight.Launch(worldPosition, amount); }

void UIIngameController::UpdateCoins() {
    engine::Text* text = coinsText.get();
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    // Rads still flying to the counter are counted when they land.
    if (text && data) text->text = std::to_string(data->coinCount - std::min(m_radsFlight.inFlight(), data->coinCount));
}

void UIIngameController::UpdateRageButton() {
    engine::Text* count = CountText(rageButton.get());
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (count && data) count->text = CountOrPlus(data->rageCount);
}

void UIIngameController::UpdateSpecialAbilityButton() {
    engine::Text* count = CountText(fireBreathButton.get());
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (count && data) count->text = CountOrPlus(data->SpecialAbilityCount());
}

// The score belongs to the player's body, so without a body the last text stays.
void UIIngameController::UpdateScore() {
    engine::Text* text = scoreText.get();
    if (!text) return;
    if (MonsterBodyStatus body; PlayerBody(body)) text->text = "Score: " + std::to_string(body.score);
}

UIIngameController* UIIngameController::Find() {
    GameManager* game = GameManager::Instance();
    // The game manager knows the HUD only by its interface. The cast gives nullptr when there is
    // no HUD or when it is of another class.
    return game ? dynamic_cast<UIIngameController*>(game->IngameUI()) : nullptr;
}

bool UIIngameController::IsLootboxOfferShown() const {
    // Tests the whole chain of parents: an offer that is switched on inside a hidden parent does
    // not count as shown.
    const engine::Button* offer = lootboxButton.get();
    return offer && offer->gameObject()->activeInHierarchy();
}

// The handle stores a plain component, so the interface is recovered on each call. The result can
// be nullptr, and the click handlers test it and then drop the press.
IPlayerButtons* UIIngameController::playerControl() const { return dynamic_cast<IPlayerButtons*>(m_playerControl.get()); }

void UIIngameController::UpdateUserControl() {
    IPlayerControlsProvider* provider = kPlayerControls.Require();
    IPlayerButtons* control = provider ? provider->PlayerControls() : nullptr;
    // The provider hands out an interface, but a handle needs a component, hence the cast across.
    // Controls that are not a component leave the handle empty.
    m_playerControl = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(control));
    // The pictures on both ability buttons depend on the current monster, so they are refreshed
    // along with the controls, and the ability's count after them.
    for (engine::Button* button : {rageButton.get(), fireBreathButton.get()}) {
        if (!button) continue;
        for (IMonsterPictureSwitcher* picture : button->gameObject()->GetComponentsInChildren<IMonsterPictureSwitcher>(true))
            picture->ShowMonsterPicture();
    }
    UpdateSpecialAbilityButton();
}

void UIIngameController::OnRageButtonClick() {
    if (IPlayerButtons* control = playerControl()) control->RageButtonClick();
}

void UIIngameController::OnFireBreathButtonClick() {
    if (IPlayerButtons* control = playerControl()) control->FireBreathButtonClick();
}

// The press reaches the controls before the fade starts; the release handler only clears the press
// and starts no fade.
void UIIngameController::OnLeftButtonDown() {
    if (IPlayerButtons* control = playerControl()) control->SetLeftButtonPressed(true);
    SendButtonsToFade();
}

void UIIngameController::OnLeftButtonUp() {
    if (IPlayerButtons* control = playerControl()) control->SetLeftButtonPressed(false);
}

void UIIngameController::OnRightButtonDown() {
    if (IPlayerButtons* control = playerControl()) control->SetRightButtonPressed(true);
    SendButtonsToFade();
}

void UIIngameController::OnRightButtonUp() {
    if (IPlayerButtons* control = playerControl()) control->SetRightButtonPressed(false);
}

void UIIngameController::SendButtonsToFade() {
    // The fade plays once per HUD, at the first press of either side. Nothing in this class clears
    // the flag again.
    if (isButtonsPressed) return;
    isButtonsPressed = true;
    for (engine::GameObject* button : {leftButton.get(), rightButton.get()})
        if (engine::Animator* anim = button ? button->GetComponent<engine::Animator>() : nullptr)
            anim->Play(kButtonHideState);
}

void UIIngameController::Reset() {
    auto find = [](const char* name) { return engine::FindGameObject(name); };
    // A name that is not found leaves its field as it was, so references already set survive.
    if (engine::GameObject* o = find("RageButton")) rageButton = engine::Ref<engine::Button>(o->GetComponent<engine::Button>());
    if (engine::GameObject* o = find("TextRadiationCounter")) coinsText = engine::Ref<engine::Text>(o->GetComponent<engine::Text>());
    if (engine::GameObject* o = find("GameScoreText")) scoreText = engine::Ref<engine::Text>(o->GetComponent<engine::Text>());
    if (engine::GameObject* o = find("FramerateCounter")) fpsCounter = engine::Ref<engine::GameObject>(o);
}

engine::Text* UIIngameController::CountText(const engine::Button* button) const {
    if (!button) return nullptr;
    const auto& children = button->transform().children();
    if (children.empty()) return nullptr;
    std::vector<engine::Text*> texts;
    // Only the first child's subtree is searched, so a "Count" text under a later child is not
    // found. Callers treat nullptr as nothing to draw.
    children.front()->GetComponentsInChildren(texts, true);
    for (engine::Text* text : texts)
        if (text->gameObject()->name() == "Count") return text;
    return nullptr;
}
