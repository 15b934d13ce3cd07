// The shop's rage packs and the no-rads path, and the monster list's prices, purchases and selection.
#include "screens/level_fixture.h"

#include <functional>

#include "core/game_manager.h"
#include "platform/log/log.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "screens/menu_widgets.h"
#include "screens/monster_screens.h"
#include "screens/screen_seams.h"
#include "screens/shop_screen.h"

namespace {
// Keeps each text in the order shown. Reading `shown.back()` is valid only after at least one
// message, which is why tests do so only after a purchase that went through.
struct FakeInfo : engine::Behaviour, IInfoLabel {
    std::vector<std::string> shown;
    void ShowInfo(const std::string& text) override { shown.push_back(text); }
};
} // namespace

// SetUp prepares one level, three monsters and their sale data; MakeMap then builds the interface
// a test needs. The widget pointers stay null until MakeMap runs, and `list` and `monstrum` stay
// null unless it is asked for monsters.
class ShopMonsterTest : public LevelFixture {
protected:
    UIMapScreen* map = nullptr;
    UIShopScreen* shop = nullptr;
    UIWindowNoCoins* noCoins = nullptr;
    UITabSelectorWidget* tabs = nullptr;
    FakeInfo* info = nullptr;
    UIMonsterScreen* list = nullptr;
    engine::GameObject* monstrum = nullptr;

    void SetUp() override {
        LevelFixture::SetUp();
        WriteAsset("L0", R"({"scene": "S0", "unlocked": true})");
        WriteAsset("M0", R"({"id": "Raptor", "radsToUnlock": 0, "abilities": ["Rage", "FireBreath"]})");
        // The one monster with a star requirement: it has to be unlocked before its 1000 rads
        // price matters.
        WriteAsset("M1", R"({"id": "Gorlax", "starsToUnlock": 5, "radsToUnlock": 1000, "abilities": ["Rage", "TripleShot"]})");
        WriteAsset("M2", R"({"id": "Monster03", "radsToUnlock": 1000})");
        // 30 is an ordinary discount; 101 lies beyond 100 and must be treated as no discount.
        WriteAsset("Sale", R"({"monsterDiscounts": [{"id": "Gorlax", "discount": 30}, {"id": "Monster03", "discount": 101}]})");
        MakeManagers({"L0"});
        GameManager* game = GameManager::Instance();
        // The order here is the monster index used everywhere else: in `persistentMonsterData`, in
        // `selectedMonster` and for the buttons.
        game->monsterData = {engine::Asset<MonsterSettings>("M0"), engine::Asset<MonsterSettings>("M1"),
                             engine::Asset<MonsterSettings>("M2")};
        game->saleData = engine::Asset<SaleData>("Sale");
        Data().persistentMonsterData.assign(3, PersistentMonsterData{});
        // Both flags are on, so monster 0 starts out owned and can be the selected one.
        Data().persistentMonsterData[0] = {true, true};
        Data().selectedMonster = 0;
    }
    // The map with its shop (two tabs), no-rads window, info label and monster container.
    void MakeMap(bool withMonsters = false) {
        // Declared first, so the batch stays open until the function returns, when the references
        // are wired and the shop and no-rads windows are switched off.
        engine::CreationBatch batch(*world);
        engine::GameObject* root = world->CreateGameObject("Map");
        map = root->AddComponent<UIMapScreen>();
        map->gameCashText = engine::Ref<engine::Text>(Child(root, "Cash")->AddComponent<engine::Text>());
        engine::GameObject* shopObject = Child(root, "Shop");
        shop = shopObject->AddComponent<UIShopScreen>();
        engine::GameObject* tabsObject = Child(shopObject, "Tabs");
        tabs = tabsObject->AddComponent<UITabSelectorWidget>();
        // A tab and its panel share an index: `tabs[i]` belongs to `tabPanels[i]`, so both lists
        // must grow together.
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* tab = Child(tabsObject, "Tab" + std::to_string(i));
            tabs->tabs.emplace_back(tab->AddComponent<engine::Toggle>());
            Child(tab, "Label")->AddComponent<engine::Text>();
            tabs->tabPanels.emplace_back(Child(shopObject, "Panel" + std::to_string(i)));
        }
        shop->tabSelector = engine::Ref<UITabSelectorWidget>(tabs);
        map->windowShop = engine::Ref<UIShopScreen>(shop);
        engine::GameObject* noCoinsObject = Child(root, "NoCoins");
        noCoins = noCoinsObject->AddComponent<UIWindowNoCoins>();
        // The no-rads window holds its own reference to the shop, which it needs to lead the
        // player there.
        noCoins->windowShop = engine::Ref<UIShopScreen>(shop);
        map->windowNoCoins = engine::Ref<UIWindowNoCoins>(noCoins);
        info = Child(root, "Info")->AddComponent<FakeInfo>();
        // The map refers to its label as a plain component, so the fake can take its place as long
        // as it also implements IInfoLabel.
        map->windowInfo = engine::Ref<engine::Component>(info);
        if (withMonsters) {
            monstrum = Child(root, "Monstrum");
            auto* container = monstrum->AddComponent<UIMonstrumScreen>();
            map->windowMonstrum = engine::Ref<UIMonstrumScreen>(container);
            list = Child(monstrum, "List")->AddComponent<UIMonsterScreen>();
            engine::GameObject* buttons = Child(list->gameObject(), "Buttons");
            list->buttonsRoot = engine::Ref<engine::GameObject>(buttons);
            // Only one button is laid out; after the first frame the tests expect three, one per
            // monster.
            engine::GameObject* button = Child(buttons, "Template");
            button->AddComponent<engine::Button>();
            auto* widget = button->AddComponent<UIMonsterButtonWidget>();
            widget->priceText = engine::Ref<engine::Text>(Child(button, "Price")->AddComponent<engine::Text>());
            widget->pricePanel = engine::Ref<engine::GameObject>(Child(button, "PricePanel"));
            widget->salePanel = engine::Ref<engine::GameObject>(Child(button, "SalePanel"));
            widget->blackPanel = engine::Ref<engine::GameObject>(Child(button, "Black"));
            widget->activeFrame = engine::Ref<engine::GameObject>(Child(button, "Frame"));
            widget->saleDiscount = engine::Ref<engine::Text>(Child(button, "Discount")->AddComponent<engine::Text>());
            // Slot k shows the monster's ability k, so the second slot of monster 1 reads its
            // triple shot.
            for (size_t k = 0; k < 2; ++k)
                widget->abilityText[k] = engine::Ref<engine::Text>(Child(button, "Ability" + std::to_string(k))->AddComponent<engine::Text>());
            Child(buttons, "End");
        }
        shopObject->SetActive(false);
        noCoinsObject->SetActive(false);
    }
    // Valid only after the first frame has filled the list. `at` throws on a bad index, and a
    // negative one becomes a huge size and throws too.
    UIMonsterButtonWidget* Button(int i) { return list->buttons().at(static_cast<size_t>(i)).get(); }
};

TEST_F(ShopMonsterTest, RagePacksChargeTheirPriceAndShortRadsOpenTheNoRadsWindow) {
    MakeMap();
    Frame();
    int shopOperations = 0;
    const engine::Connection counting = shop->onShopOperation.Subscribe([&] { ++shopOperations; });
    struct Case {
        // Holds a pointer to a member function; std::function calls it on the shop passed in.
        std::function<void(UIShopScreen&)> buy;
        int rads;
        int radsAfter;
        int rageAdded;
    };
    // The prices follow from the balances: 1000 for 5 rage, 3900 for 20 and 8000 for 50. At 3899
    // the player is one short and nothing changes; at 3900 the same pack empties the balance.
    const Case cases[] = {
        {&UIShopScreen::Buy5Rage, 1000, 0, 5},
        {&UIShopScreen::Buy20Rage, 3899, 3899, 0},
        {&UIShopScreen::Buy20Rage, 3900, 0, 20},
        {&UIShopScreen::Buy50Rage, 9000, 1000, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rads);
        Data().coinCount = c.rads;
        // Rage carries over from case to case, so each one is measured against the count just
        // before its purchase.
        const int rage = Data().rageCount;
        shop->Show();
        c.buy(*shop);
        EXPECT_FALSE(shop->IsActive()); // closed first, whatever follows
        EXPECT_EQ(Data().coinCount, c.radsAfter);
        EXPECT_EQ(Data().rageCount, rage + c.rageAdded);
        // A case that adds no rage is the one that could not pay, so it alone must open the
        // no-rads window.
        EXPECT_EQ(noCoins->IsActive(), c.rageAdded == 0);
        if (c.rageAdded) {
            EXPECT_EQ(info->shown.back(), "Added +" + std::to_string(c.rageAdded) + " rage");
            EXPECT_EQ(map->gameCashText->text, std::to_string(c.radsAfter)); // through onShopOperation
        }
        // Closed before the next case, which expects it shut, and so that the stopped-clock count
        // can end at 0.
        if (noCoins->IsActive()) noCoins->Hide();
    }
    // Three of the four cases go through, and each must announce itself at least once.
    EXPECT_GE(shopOperations, 3);
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);

    // The no-rads window leads to the shop's second tab.
    noCoins->Show();
    noCoins->OpenShop();
    EXPECT_FALSE(noCoins->IsActive());
    EXPECT_TRUE(shop->IsActive());
    // Both toggles and both panels are checked, since switching the second tab on must also switch
    // the first off.
    EXPECT_TRUE(tabs->tabs[1]->isOn());
    EXPECT_FALSE(tabs->tabs[0]->isOn());
    EXPECT_TRUE(tabs->tabPanels[1]->activeSelf());
    EXPECT_FALSE(tabs->tabPanels[0]->activeSelf());
    shop->Hide();

    Data().coinCount = 10;
    shop->Cheat5000Rads();
    EXPECT_EQ(Data().coinCount, 5010);
}

TEST_F(ShopMonsterTest, AShopWithNoSurroundingInterfaceLogsOnceAndShowsNothing) {
    engine::GameObject* object = world->CreateGameObject("LoneShop");
    // Inactive before the shop is added, so the component is in place before Show switches it on.
    object->SetActive(false);
    auto* lone = object->AddComponent<UIShopScreen>();
    engine::LogCapture log;
    lone->Show();
    // The first purchase cannot be paid, and there is no map to supply a no-rads window; it must
    // simply do nothing.
    Data().coinCount = 0;
    lone->Buy5Rage();
    // Buying closes the shop, even when the rads fall short, so it is shown again for the purchase
    // that can be paid.
    lone->Show();
    Data().coinCount = 2000;
    lone->Buy5Rage();
    // No label to show it in; the purchase itself stands.
    EXPECT_EQ(Data().coinCount, 1000);
    int noParent = 0;
    // Each comparison adds 1 or 0. Across two openings and two purchases the message may appear
    // only once.
    for (const auto& line : log.lines()) noParent += line.text == "No parent UI";
    EXPECT_EQ(noParent, 1);
}

TEST_F(ShopMonsterTest, MonsterPricesFollowTheSaleData) {
    MakeMap(true);
    Frame();
    ASSERT_EQ(list->buttons().size(), 3u);
    struct Case {
        int discount;
        int price;
    };
    // Discounts from 0 to 100 apply; 101 and -5 leave the full price. The price at 30 is 699, not
    // 700, and the purchase test relies on that exact number.
    for (const Case& c : {Case{0, 1000}, Case{30, 699}, Case{50, 500}, Case{100, 0}, Case{101, 1000}, Case{-5, 1000}}) {
        SCOPED_TRACE(c.discount);
        // Overwrites what the sale data gave; the price is worked out from this field at each
        // call, so no refresh is needed in between.
        Button(1)->discount = c.discount;
        EXPECT_EQ(Button(1)->GetMonsterPrice(), c.price);
    }
    // The loop leaves monster 1 with a discount of -5, so the sale checks that follow look at the
    // other buttons.
    list->UpdateUI();
    // Discounts came from the sale data on the first refresh; 101 counts as none.
    EXPECT_EQ(Button(2)->discount, 0);
    EXPECT_FALSE(Button(2)->salePanel->activeSelf());
    EXPECT_FALSE(Button(0)->pricePanel->activeSelf()); // the free monster is owned
    EXPECT_EQ(UIMonsterButtonWidget::AbilityToString(AbilityType::FireBreath), "FIREBREATH");
    EXPECT_EQ(UIMonsterButtonWidget::AbilityToString(AbilityType::TripleShot), "TRIPLESHOT");
    // A value outside the known abilities still yields a printable text.
    EXPECT_EQ(UIMonsterButtonWidget::AbilityToString(static_cast<AbilityType>(9)), "???");
    EXPECT_EQ(Button(1)->abilityText[1]->text, "TRIPLESHOT");
}

TEST_F(ShopMonsterTest, AMonsterIsBoughtOnceUnlockedAndAnOwnedOneIsSelectedAndClosesTheWindow) {
    MakeMap(true);
    Frame();
    ASSERT_EQ(list->buttons().size(), 3u);
    // Gorlax: 30 % off 1000 is 699. Not yet unlocked by stars: not for sale.
    Data().coinCount = 5000;
    // 5000 rads would cover the price, so only the missing unlock can refuse the sale.
    Button(1)->OnButtonClick();
    EXPECT_EQ(Data().coinCount, 5000);
    EXPECT_FALSE(Data().persistentMonsterData[1].bought);
    EXPECT_EQ(Data().selectedMonster, 0);

    // Unlocked by hand, so the test needs no stars.
    Data().persistentMonsterData[1].unlocked = true;
    // One short of 699: the no-rads window opens, and neither balance nor selection changes.
    Data().coinCount = 698;
    Button(1)->OnButtonClick();
    EXPECT_TRUE(noCoins->IsActive());
    EXPECT_EQ(Data().coinCount, 698);
    EXPECT_EQ(Data().selectedMonster, 0);
    noCoins->Hide();

    // 700 less 699 leaves 1, which the map's cash label must show too.
    Data().coinCount = 700;
    Button(1)->OnButtonClick();
    EXPECT_EQ(Data().coinCount, 1);
    EXPECT_TRUE(Data().persistentMonsterData[1].bought);
    EXPECT_EQ(Data().selectedMonster, 1);
    EXPECT_TRUE(monstrum->activeSelf()); // a purchase leaves the list open
    EXPECT_TRUE(Button(1)->activeFrame->activeSelf());
    EXPECT_FALSE(Button(0)->activeFrame->activeSelf());
    // The selected button is marked by its size as well as by its frame.
    EXPECT_FLOAT_EQ(Button(1)->transform().localScale().x, 1.06f);
    EXPECT_FALSE(Button(1)->pricePanel->activeSelf());
    EXPECT_EQ(map->gameCashText->text, "1");

    Button(0)->OnButtonClick(); // owned: re-selected, the window closes
    EXPECT_EQ(Data().selectedMonster, 0);
    EXPECT_FALSE(monstrum->activeSelf());
    EXPECT_EQ(Data().coinCount, 1);

    engine::LogCapture log;
    // None of the three monsters set up here has this id, so the click finds no entry and is
    // logged.
    list->OnButtonClick(MonsterId::RedDragon, 0);
    EXPECT_TRUE(log.Contains("Bad monster offset"));
}
