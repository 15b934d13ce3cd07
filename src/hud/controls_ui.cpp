/*
 * Lets the player choose a steering scheme and teaches steering on a first play; both parts read
 * the saved `controls` value. A button press runs OnSelect, which checks and saves the value, then
 * redraws the buttons from it. The hint reads the value once in Start and from then on only
 * watches the input until the player steers.
 */
#include "hud/controls_ui.h"

#include <cmath>

#include "core/persistent_data_manager.h"
#include "core/settings_records.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace {
const glm::vec3 kNormalScale(1.0f, 1.0f, 1.0f);
const glm::vec3 kSelectedScale(1.1f, 1.1f, 1.0f);
} // namespace

void UIChangeControls::Start() { RefreshButtons(); }

void UIChangeControls::RefreshButtons() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    engine::Button* picked = nullptr;
    switch (data->controls) {
    case static_cast<int>(Controls::ScreenButtons): picked = screenBtn.get(); break;
    case static_cast<int>(Controls::Swipe): picked = swipeBtn.get(); break;
    case static_cast<int>(Controls::Both): picked = bothBtn.get(); break;
    default: engine::Log::Info("Unknown controls value"); return;
    }
    // All three are reset before the picked one is marked, so the previous choice loses its look.
    // An unknown value has returned above and leaves the buttons untouched.
    for (engine::Button* button : {swipeBtn.get(), screenBtn.get(), bothBtn.get()}) {
        if (!button) continue;
        button->interactable = true;
        button->transform().SetLocalScale(kNormalScale);
    }
    if (picked) {
        picked->interactable = false;
        picked->transform().SetLocalScale(kSelectedScale);
    }
}

void UIChangeControls::OnSelect(int option) {
    // The range test relies on Both being the lowest value and ScreenButtons the highest: -1 and 3
    // are refused before anything is saved.
    if (option < static_cast<int>(Controls::Both) || option > static_cast<int>(Controls::ScreenButtons)) {
        engine::Log::Info("Wrong controls option");
        return;
    }
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    data->controls = option;
    data->Save();
    RefreshButtons();
}

void UIControlsTutor::Start() {
    IPlayerControlsProvider* provider = m_controls.Find();
    // A cast across to the component side, because the interface is not itself a component and the
    // handle needs one. If it fails, Update still has touch and axis to go by.
    auto* controls = provider ? dynamic_cast<engine::Component*>(provider->PlayerControls()) : nullptr;
    playerControl = engine::Ref<engine::Component>(controls);
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (!data || !data->FirstPlayMode()) {
        gameObject()->SetActive(false);
        return;
    }
    // Each flag excludes only the opposite scheme, so Both (0) turns on both hints, while Swipe
    // (1) leaves the button parts off.
    const bool swipes = data->controls != static_cast<int>(Controls::ScreenButtons);
    const bool buttons = data->controls != static_cast<int>(Controls::Swipe);
    engine::SetActiveIfPresent(swipeHint.get(), swipes);
    engine::SetActiveIfPresent(keysHint.get(), true);
    engine::SetActiveIfPresent(buttonsHint.get(), buttons);
    engine::SetActiveIfPresent(buttonMarks.get(), buttons);
}

void UIControlsTutor::Update() {
    bool steered = false;
    if (const auto* buttons = dynamic_cast<const IPlayerButtons*>(playerControl.get()))
        steered = buttons->LeftButtonPressed() || buttons->RightButtonPressed();
    // Only a first finger that moves counts, so a plain tap does not dismiss the hint.
    if (engine::Input::touchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Moved) steered = true;
    if (std::abs(engine::Input::GetAxis("Horizontal")) > kAxisThreshold) steered = true;
    if (steered) gameObject()->SetActive(false); // for good: nothing shows it again
}

void RegisterControlsUiTypes() {
    engine::RegisterComponent<UIChangeControls>("UIChangeControls")
        .Field("swipeBtn", &UIChangeControls::swipeBtn)
        .Field("screenBtn", &UIChangeControls::screenBtn)
        .Field("bothBtn", &UIChangeControls::bothBtn)
        .Operation("OnSelect", &UIChangeControls::OnSelect)
        .Operation("RefreshButtons", &UIChangeControls::RefreshButtons);
    engine::RegisterComponent<UIControlsTutor>("UIControlsTutor")
        .Field("swipeHint", &UIControlsTutor::swipeHint)
        .Field("keysHint", &UIControlsTutor::keysHint)
        .Field("buttonsHint", &UIControlsTutor::buttonsHint)
        .Field("buttonMarks", &UIControlsTutor::buttonMarks);
}
