#include "hud/ingame_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "hud/hud_links.h"
#include "hud/hud_seams.h"
#include "hud/level_task_text.h"
#include "platform/anim/animator.h"
#include "platform/app/build_info.h"
#include "platform/log/log.h"
#include "platform/scene/seam.h"
#include "platform/scene/world.h"
#include "screens/screen_seams.h"
#include "platform/time/sequence.h"
#include "platform/ui/text_format.h"

HudLinks& HudHooks() {
    static HudLinks links;
    return links;
}

namespace {

// The player's body and input through the seams when no link is installed (per world).
struct HudSeams {
    engine::Seam<IPlayerMonsterProvider> body{"player's monster"};
    engine::Seam<IPlayerControlsProvider> controls{"player's input"};
};

std::optional<HudBodyStatus> PlayerBodyStatus() {
    if (HudHooks().playerBody) return HudHooks().playerBody();
    IPlayerMonsterProvider* provider = engine::CurrentContext<HudSeams>().body.Find();
    const IMonsterBodyStatus* body = provider ? provider->PlayerBody() : nullptr;
    if (!body) return std::nullopt;
    const MonsterBodyStatus status = body->BodyStatus();
    return HudBodyStatus{status.hpAmount, status.hpMax, status.score};
}

IPlayerButtons* SeamButtons(engine::Component* control) { return dynamic_cast<IPlayerButtons*>(control); }

std::string CountOrPlus(int count) { return count > 0 ? std::to_string(count) : std::string("+"); }

// The boss bar waits a moment: the boss manager picks the level's boss on its first request.
engine::Sequence ShowBossBarLater(engine::Ref<UIIngameController> hud) {
    co_await engine::WaitSeconds{0.1f};
    UIIngameController* self = hud.get();
    if (!self) co_return;
    self->RefreshUI();
    const bool bossExists = HudHooks().boss && HudHooks().boss().has_value();
    if (engine::Image* bar = self->bossHpBar.get()) engine::SetActiveIfPresent(bar->gameObject()->parentObject(), bossExists);
}

} // namespace

// ---- UIInfoLabel ----

void UIInfoLabel::ShowInfo(const std::string& text) {
    engine::Log::Info(text);
    if (engine::Text* label = infoText.get()) label->text = text;
    gameObject()->SetActive(true);
}

void UIInfoLabel::Hide() { gameObject()->SetActive(false); }

// ---- UIIngameController ----

engine::Color UIIngameController::HpColor(float fill) {
    const float t = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
    return engine::Colors::red + (engine::Colors::white - engine::Colors::red) * t;
}

void UIIngameController::OnEnable() {
    m_monsterConnection = GameManager::onMonsterChanged.Subscribe([this] { UpdateUserControl(); });
}

void UIIngameController::OnDisable() { m_monsterConnection.Reset(); }

void UIIngameController::Start() {
    UpdateUserControl();

    const GameManager* game = GameManager::Instance();
    engine::SetActiveIfPresent(fpsCounter.get(), engine::kDevelopmentBuild || (game && game->cheatMode));

    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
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

void UIIngameController::UpdateHP() {
    engine::Image* bar = hpBar.get();
    engine::Text* text = hpText.get();
    if (!bar || !text) {
        engine::Log::Info("No HP bar");
        return;
    }
    if (const auto body = PlayerBodyStatus()) {
        // A body without a maximum reads as empty rather than dividing by zero.
        const float fill = body->hpMax > 0.0f ? body->hpAmount / body->hpMax : 0.0f;
        bar->SetFillAmount(fill);
        bar->color = HpColor(bar->fillAmount());
        // + 0.0f turns the -0 of a health just below zero into 0.
        text->text = engine::FormatNumber(std::ceil(body->hpAmount) + 0.0f, true) + "/" +
                     engine::FormatNumber(body->hpMax, true);
    }
    if (engine::Image* bossBar = bossHpBar.get()) {
        if (const auto boss = HudHooks().boss ? HudHooks().boss() : std::nullopt)
            bossBar->SetFillAmount(boss->hpMax > 0.0f ? boss->hpAmount / boss->hpMax : 0.0f);
    }
}

void UIIngameController::UpdateCoins() {
    engine::Text* text = coinsText.get();
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (text && data) text->text = std::to_string(data->coinCount);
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

void UIIngameController::UpdateScore() {
    engine::Text* text = scoreText.get();
    if (!text) return;
    if (const auto body = PlayerBodyStatus())
        text->text = "Score: " + std::to_string(body->score);
}

void UIIngameController::UpdateUserControl() {
    engine::Component* control = nullptr;
    if (HudHooks().playerControl) {
        control = HudHooks().playerControl();
    } else {
        if (IPlayerControlsProvider* provider = engine::CurrentContext<HudSeams>().controls.Find()) control = dynamic_cast<engine::Component*>(provider->PlayerControls());
    }
    m_playerControl = engine::Ref<engine::Component>(control);
    if (HudHooks().updateMonsterPictures) {
        if (engine::Button* button = rageButton.get()) HudHooks().updateMonsterPictures(*button->gameObject());
        if (engine::Button* button = fireBreathButton.get()) HudHooks().updateMonsterPictures(*button->gameObject());
    }
    UpdateSpecialAbilityButton();
}

void UIIngameController::OnRageButtonClick() {
    if (engine::Component* control = m_playerControl.get(); control && HudHooks().rageButtonClick)
        HudHooks().rageButtonClick(*control);
    else if (IPlayerButtons* buttons = SeamButtons(m_playerControl.get()))
        buttons->RageButtonClick();
}

void UIIngameController::OnFireBreathButtonClick() {
    if (engine::Component* control = m_playerControl.get(); control && HudHooks().fireBreathButtonClick)
        HudHooks().fireBreathButtonClick(*control);
    else if (IPlayerButtons* buttons = SeamButtons(m_playerControl.get()))
        buttons->FireBreathButtonClick();
}

void UIIngameController::OnLeftButtonDown() {
    if (engine::Component* control = m_playerControl.get(); control && HudHooks().setLeftButtonPressed)
        HudHooks().setLeftButtonPressed(*control, true);
    else if (IPlayerButtons* buttons = SeamButtons(m_playerControl.get()))
        buttons->SetLeftButtonPressed(true);
    SendButtonsToFade();
}

void UIIngameController::OnLeftButtonUp() {
    if (engine::Component* control = m_playerControl.get(); control && HudHooks().setLeftButtonPressed)
        HudHooks().setLeftButtonPressed(*control, false);
    else if (IPlayerButtons* buttons = SeamButtons(m_playerControl.get()))
        buttons->SetLeftButtonPressed(false);
}

void UIIngameController::OnRightButtonDown() {
    if (engine::Component* control = m_playerControl.get(); control && HudHooks().setRightButtonPressed)
        HudHooks().setRightButtonPressed(*control, true);
    else if (IPlayerButtons* buttons = SeamButtons(m_playerControl.get()))
        buttons->SetRightButtonPressed(true);
    SendButtonsToFade();
}

void UIIngameController::OnRightButtonUp() {
    if (engine::Component* control = m_playerControl.get(); control && HudHooks().setRightButtonPressed)
        HudHooks().setRightButtonPressed(*control, false);
    else if (IPlayerButtons* buttons = SeamButtons(m_playerControl.get()))
        buttons->SetRightButtonPressed(false);
}

void UIIngameController::SendButtonsToFade() {
    if (isButtonsPressed) return;
    isButtonsPressed = true;
    for (engine::GameObject* button : {leftButton.get(), rightButton.get()})
        if (engine::Animator* anim = button ? button->GetComponent<engine::Animator>() : nullptr)
            anim->Play(kButtonHideState);
}

void UIIngameController::Reset() {
    auto find = [](const char* name) { return engine::FindGameObject(name); };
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
    children.front()->GetComponentsInChildren(texts, true);
    for (engine::Text* text : texts)
        if (text->gameObject()->name() == "Count") return text;
    return nullptr;
}

// ---- UIMessage ----

void UIMessage::ShowMessage(int monsterOffset) {
    const GameManager* game = GameManager::Instance();
    const MonsterSettings* monster = game ? game->GetMonster(monsterOffset) : nullptr;
    if (!monster) engine::Log::Warning("No monster " + std::to_string(monsterOffset) + " for the new-monster message");
    if (engine::Image* picture = image.get(); picture && monster) picture->sprite = monster->GetSprite(monsterIcon);

    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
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

// ---- UIExclamationWidget ----

void UIExclamationWidget::Start() { Refresh(); }

void UIExclamationWidget::Refresh() {
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    gameObject()->SetActive(upgrades && upgrades->IsUpgradePossible());
}
