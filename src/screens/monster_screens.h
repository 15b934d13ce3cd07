#pragma once
// The map's monster screens: the container window (monster list and upgrade list), the monster list
// and one button per monster with its picture, abilities and, until it is owned, its price with any
// sale discount. A click buys the monster if needed and selects it.
#include <array>
#include <string>
#include <vector>

#include "core/game_enums.h"
#include "core/settings_records.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

class UIMapScreen;
class UIMonsterScreen;
class UIUpgradeScreen;

class UIMonstrumScreen : public engine::Behaviour {
public:
    engine::Ref<UIMonsterScreen> monsterScreen;
    engine::Ref<UIUpgradeScreen> upgradeScreen;

    // Refreshes the upgrade list (the map's rads refresh calls it).
    void UpdateUI();
};

class UIMonsterButtonWidget;

class UIMonsterScreen : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> buttonsRoot; // the buttons' container inside the scroll view

    void GenerateMonsterButtons();
    void CenterCurrent();
    void UpdateUI();
    void OnButtonClick(MonsterId monsterId, int radPrice);

    const std::vector<engine::Ref<UIMonsterButtonWidget>>& buttons() const { return monsterButtons; }

protected:
    void Start() override;

private:
    engine::Ref<UIMapScreen> mapUI;
    std::vector<engine::Ref<UIMonsterButtonWidget>> monsterButtons;
    bool m_noParentLogged = false;
};

class UIMonsterButtonWidget : public engine::Behaviour {
public:
    engine::Ref<engine::Image> monsterPreview;
    engine::Ref<engine::GameObject> blackPanel; // over a monster not available to play
    engine::Ref<engine::GameObject> activeFrame; // the selected monster
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::GameObject> pricePanel;
    std::array<engine::Ref<engine::Image>, 2> abilityImage;
    std::array<engine::Ref<engine::Text>, 2> abilityText;
    engine::Ref<engine::GameObject> salePanel;
    engine::Ref<engine::Text> fullPrice;    // before the discount
    engine::Ref<engine::Text> saleDiscount;
    int discount = 0; // percent off, 0..100; replaced by the sale data on the first refresh

    // Set by the list when it makes the button.
    MonsterId monsterId = MonsterId::Raptor;
    engine::Ref<UIMonsterScreen> monsterUI;

    void UpdateUI();
    void OnButtonClick();
    int GetMonsterPrice() const;
    static std::string AbilityToString(AbilityType ability);

private:
    engine::Ref<engine::Button> btn;
    engine::Asset<MonsterSettings> monsterData; // the roster's entry
    bool m_refreshed = false;
};
