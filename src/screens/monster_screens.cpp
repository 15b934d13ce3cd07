/*
 * Fills the monster list with buttons copied from an authored one, draws their state and carries
 * out a click, which buys the monster if needed and then selects it. A button works out its own
 * price and passes it with its id to the list, which checks stars and rads, changes the saved data
 * and refreshes all buttons and the map. The button looks up the roster and the saved record by
 * the id's number, while the list uses the position at which it finds the id. The two agree only
 * while the roster is kept in id order, with one saved record per entry.
 */
#include "screens/monster_screens.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "core/upgrade_screen.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "screens/menu_widgets.h"
#include "screens/window_parts.h"

namespace {
using window_parts::SetShown;
using window_parts::SetText;
void SetSprite(const engine::Ref<engine::Image>& image, const Sprite& sprite) {
    if (engine::Image* i = image.get()) i->sprite = sprite;
}
// Gives null without saved data or for an index outside the records. The pointer leads into the
// saved vector, so use it at once and don't keep it.
const PersistentMonsterData* SavedMonster(const PersistentDataManager* data, int index) {
    if (!data || index < 0 || index >= static_cast<int>(data->persistentMonsterData.size())) return nullptr;
    return &data->persistentMonsterData[static_cast<size_t>(index)];
}
} // namespace

// ---- UIMonstrumScreen ----

void UIMonstrumScreen::UpdateUI() {
    if (UIUpgradeScreen* upgrades = upgradeScreen.get()) upgrades->UpdateUI();
}

// ---- UIMonsterScreen ----

void UIMonsterScreen::Start() {
    // The map screen may be inactive at this moment, so inactive objects are searched as well. The
    // buttons are made before UpdateUI, which only walks the list of those that exist.
    mapUI = engine::Ref<UIMapScreen>(engine::FindObjectOfType<UIMapScreen>(true));
    GenerateMonsterButtons();
    UpdateUI();
}

void UIMonsterScreen::GenerateMonsterButtons() {
    // Forgets the handles only; the button objects stay under the root and are hidden below.
    monsterButtons.clear();
    engine::GameObject* root = buttonsRoot.get();
    if (!root || root->transform().children().empty()) return;
    // Taken before any copy is added, since the copies change which child is last.
    engine::GameObject* last = root->transform().children().back();
    engine::GameObject* templateButton = nullptr;
    for (UIMonsterButtonWidget* button : root->GetComponentsInChildren<UIMonsterButtonWidget>(true)) {
        // The first button found becomes the template. It is hidden with the others and serves
        // only as the source of the copies.
        if (!templateButton) templateButton = button->gameObject();
        button->gameObject()->SetActive(false);
    }
    const GameManager* game = GameManager::Instance();
    if (!templateButton || !game) return;
    for (const engine::Asset<MonsterSettings>& entry : game->monsterData) {
        const MonsterSettings* monster = entry.get();
        if (!monster) continue;
        engine::GameObject* copy = engine::Instantiate(templateButton, root);
        UIMonsterButtonWidget* button = copy ? copy->GetComponent<UIMonsterButtonWidget>() : nullptr;
        if (!button) continue;
        // The id must be set before the first UpdateUI of the button, which looks up its roster
        // entry and discount by it just once.
        button->monsterId = monster->id;
        button->monsterUI = engine::Ref<UIMonsterScreen>(this);
        copy->SetName(std::string(engine::EnumToString(monster->id)));
        copy->SetActive(true);
        monsterButtons.emplace_back(button);
    }
    // The child that stood last goes back behind the new copies, unless it is the hidden template.
    if (last != templateButton) last->transform().SetSiblingIndex(root->transform().childCount() - 1);
    CenterCurrent();
}

void UIMonsterScreen::CenterCurrent() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    std::vector<engine::GameObject*> objects;
    for (const auto& ref : monsterButtons)
        if (UIMonsterButtonWidget* button = ref.get()) objects.push_back(button->gameObject());
    // The selected monster is passed as a position among the live buttons, which fits as long as
    // each roster entry has its button. Without saved data the first one is used.
    CenterButtonInScroll(buttonsRoot.get(), objects, data ? data->selectedMonster : 0);
}

void UIMonsterScreen::UpdateUI() {
    for (const auto& ref : monsterButtons)
        if (UIMonsterButtonWidget* button = ref.get()) button->UpdateUI();
}

void UIMonsterScreen::OnButtonClick(MonsterId monsterId, int radPrice) {
    GameManager* game = GameManager::Instance();
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!game || !data) return;
    // The position of the match, not the id, picks the saved record and is what ChangeMonster
    // receives.
    const auto found = std::find_if(game->monsterData.begin(), game->monsterData.end(), [&](const auto& entry) {
        const MonsterSettings* monster = entry.get();
        return monster && monster->id == monsterId;
    });
    const int index = static_cast<int>(found - game->monsterData.begin());
    if (found == game->monsterData.end() || index >= static_cast<int>(data->persistentMonsterData.size())) {
        engine::Log::Warning("Bad monster offset");
        return;
    }
    PersistentMonsterData& saved = data->persistentMonsterData[static_cast<size_t>(index)];
    UIMapScreen* map = mapUI.get();
    // Remembered before the purchase sets the flag: a click on a monster already owned closes the
    // window below, while a fresh purchase leaves it open.
    const bool owned = saved.bought;
    if (!owned) {
        // Not yet earned by stars: its price is not on offer; the player is told what it takes.
        if (!saved.unlocked) {
            engine::Log::Info(fmt::format("Monster {} is not unlocked yet", index));
            const MonsterSettings* monster = found->get();
            // With 30 stars needed and 27 earned the message asks for 3. The floor of 1 covers a
            // monster still locked although the stars suffice, so the text never asks for 0 or
            // fewer.
            const int missing = std::max(1, monster->starsToUnlock - data->GetStarsCount());
            const std::string name(engine::EnumToString(monster->id));
            if (map) map->ShowInfo(fmt::format("Earn {} more {} to unlock {}", missing, missing == 1 ? "star" : "stars", name));
            return;
        }
        // A balance equal to the price is enough.
        if (data->coinCount < radPrice) {
            engine::Log::Info(fmt::format("Not enough rads to buy monster {}", index));
            UIWindowNoCoins* window = map ? map->windowNoCoins.get() : nullptr;
            if (window) window->Show();
            else if (!m_noParentLogged) {
                // The flag keeps repeated clicks from filling the log with the same warning.
                m_noParentLogged = true;
                engine::Log::Warning("No parent UI");
            }
            return;
        }
        // A negative price counts as 0, so a purchase can't add rads, and the negation is done in
        // 64 bits. With 5000 rads and a price of 699, 4301 remain.
        data->coinCount = SaturatingAdd(data->coinCount, -int64_t{std::max(radPrice, 0)});
        saved.bought = true;
        // Saved after both changes, so the payment and the ownership are written together.
        data->Save();
        if (map) map->UpdateCash();
    }
    game->ChangeMonster(index);
    // Comes after ChangeMonster because the buttons read the selected monster from the saved data
    // to place the frame.
    UpdateUI();
    if (owned && map)
        if (UIMonstrumScreen* container = map->windowMonstrum.get()) container->gameObject()->SetActive(false);
    if (map)
        if (UIImageChanger* preview = map->currentMonsterPreview.get()) preview->UpdateSprite();
}

// ---- UIMonsterButtonWidget ----

std::string UIMonsterButtonWidget::AbilityToString(AbilityType ability) {
    std::string name;
    switch (ability) {
    case AbilityType::Rage: name = "rage"; break;
    case AbilityType::FireBreath: name = "firebreath"; break;
    case AbilityType::MeteorShower: name = "meteor"; break;
    case AbilityType::LaserBot: name = "laserbot"; break;
    case AbilityType::TripleShot: name = "tripleshot"; break;
    default: name = "???"; break;
    }
    // The conversion goes through unsigned char because toupper is undefined for negative values
    // other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

int UIMonsterButtonWidget::GetMonsterPrice() const {
    const MonsterSettings* monster = monsterData.get();
    if (!monster) return 0;
    // A discount outside 0..100 counts as none: the price never goes below 0 or above the full one.
    const int percent = discount >= 0 && discount <= 100 ? discount : 0;
    // The quotient in single precision: a 30 % discount on 1000 comes out as 699.
    const float q = static_cast<float>(percent) / -100.0f;
    // Adding in double keeps the rounding error of the float, and the cast drops the fraction. For
    // 30 % the quotient lies just beyond -0.3, so 1000 gives slightly under 700 and the result is
    // 699; 25 % is exact and gives 750.
    return static_cast<int>((1.0 + static_cast<double>(q)) * static_cast<double>(monster->radsToUnlock));
}

void UIMonsterButtonWidget::UpdateUI() {
    const GameManager* game = GameManager::Instance();
    // The roster entry and the discount are looked up on the first call and kept, so a sale that
    // changes later does not reach an existing button.
    if (!m_refreshed) {
        m_refreshed = true;
        btn = engine::Ref<engine::Button>(gameObject()->GetComponent<engine::Button>());
        const int index = static_cast<int>(monsterId);
        if (game && index >= 0 && index < game->MonsterCount()) monsterData = game->monsterData[static_cast<size_t>(index)];
        const SaleData* sale = game ? game->saleData.get() : nullptr;
        discount = sale ? sale->GetMonsterDiscount(monsterId) : 0;
    }
    const PersistentDataManager* data = PersistentDataManager::Instance();
    const bool selected = data && static_cast<int>(monsterId) == data->selectedMonster;
    SetShown(activeFrame, selected);
    transform().SetLocalScale(selected ? glm::vec3(1.06f, 1.08f, 1.0f) : glm::vec3(1.0f));

    const MonsterSettings* monster = monsterData.get();
    if (monster) {
        SetSprite(monsterPreview, monster->GetSprite(UIPlace::IcoMonsterSelect));
        SetSprite(abilityImage[0], monster->GetSprite(UIPlace::BtnAbility0));
        SetSprite(abilityImage[1], monster->GetSprite(UIPlace::BtnAbility1));
        SetText(abilityText[0], AbilityToString(monster->abilities[0]));
        SetText(abilityText[1], AbilityToString(monster->abilities[1]));
    }

    const PersistentMonsterData* saved = SavedMonster(data, static_cast<int>(monsterId));
    // Without a saved record the panels and price texts stay as they were.
    if (!saved) return;
    // A monster unlocked by stars but not bought stays dark as well; its price is shown whether or
    // not it is unlocked.
    SetShown(blackPanel, !saved->unlocked || !saved->bought);
    SetShown(pricePanel, !saved->bought);
    SetText(priceText, std::to_string(GetMonsterPrice()));
    SetShown(salePanel, !saved->bought && discount > 0);
    SetText(fullPrice, std::to_string(monster ? monster->radsToUnlock : 0));
    SetText(saleDiscount, fmt::format("-{}%", discount));
}

void UIMonsterButtonWidget::OnButtonClick() {
    // The price is worked out again from the kept discount, so the amount charged is the one on
    // the button.
    if (UIMonsterScreen* list = monsterUI.get()) list->OnButtonClick(monsterId, GetMonsterPrice());
}
