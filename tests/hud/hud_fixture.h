#pragma once
// A level HUD built in code on top of the game-core fixture: managers with levels written by the
// test, the HUD controller with its widgets and windows, and the task display with its slots.
// The monster body, boss and input are stand-ins that answer the HUD's seams from the fixture's values.
#include <optional>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "hud/hud_types.h"
#include "screens/screen_types.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "platform/anim/anim_types.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/animator_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

// The monster folder as the HUD sees it: the player's body and the boss read the fixture's values
// when asked (none while the value is empty), the controls are whatever the fixture points at.
class StandInMonsters : public engine::Behaviour,
                        public IPlayerMonsterProvider,
                        public IBossProvider,
                        public IPlayerControlsProvider {
public:
    // BodyStatus dereferences both the pointer and the optional without a check, so a body must be
    // obtained through PlayerBody or Boss, which return it only while a value is there.
    struct Body : IMonsterBodyStatus {
        // Points at the fixture's optional instead of copying it, so an assignment or reset in a
        // test is seen at the next query.
        const std::optional<MonsterBodyStatus>* value = nullptr;
        MonsterBodyStatus BodyStatus() const override { return **value; }
    };
    Body player, boss;
    IPlayerButtons* controls = nullptr;

    // Two things can be absent: the pointer, before InstallMonsterHooks sets it, and the value
    // behind it, after a test resets the optional. Either gives null.
    IMonsterBodyStatus* PlayerBody() override { return player.value && *player.value ? &player : nullptr; }
    IMonsterBodyStatus* Boss() override { return boss.value && *boss.value ? &boss : nullptr; }
    IPlayerButtons* PlayerControls() override { return controls; }
};

// Plain pointers that own nothing. They are not cleared when a test destroys the HUD, so BuildHud
// must run again before they are used.
struct HudScene {
    UIIngameController* hud = nullptr;
    UILevelTaskText* tasks = nullptr;
    UIInfoLabel* info = nullptr;
    UIToastLabel* toast = nullptr;
    engine::Text* rageCount = nullptr;
    engine::Text* specialCount = nullptr;
    engine::GameObject* bossBarParent = nullptr;
    std::vector<BuildingsCounterWidget*> slots;
};

class HudFixture : public CoreFixture {
protected:
    // Health, maximum health and score, in that order; tests start with a full 10 of 10 and no
    // score.
    std::optional<MonsterBodyStatus> playerBody = MonsterBodyStatus{10.0f, 10.0f, 0};
    std::optional<MonsterBodyStatus> boss;
    FakeUserControl* control = nullptr;
    StandInMonsters* monsters = nullptr;
    HudScene scene;

    void SetUp() override {
        CoreFixture::SetUp();
        engine::RegisterAnimTypes();
        RegisterScreenTypes();
        RegisterHudTypes();
        world->AddSystem<engine::AnimatorSystem>();
        using engine::AnimatorControllers::AddFromText;
        // The state names matter, as tests ask for them by name: the shown state loops, while the
        // hide state is a single run of 0.3 s.
        AddFromText("test_button", R"({"format_version": 1, "layers": [{"name": "Base Layer", "states": [
            {"name": "ControlButton_Shown", "length": 1, "loop": true}, {"name": "ControlButton_Hide", "length": 0.3}]}]})");
        AddFromText("test_slot", R"({"format_version": 1, "layers": [{"name": "Base Layer", "states": [
            {"name": "Idle", "length": 1, "loop": true}, {"name": "Blink", "length": 0.5}]}]})");
        // The event at the end of the one-second show state asks for the next task, and the exit
        // transition returns to Idle when nothing restarts the sentence.
        AddFromText("test_sentence", R"({"format_version": 1, "layers": [{"name": "Base Layer", "states": [
            {"name": "Idle", "length": 1, "loop": true},
            {"name": "TextTaskNew_Show", "length": 1, "events": [{"functionName": "TriggerNextTask", "normalizedTime": 1.0}]}],
            "transitions": [{"from": "TextTaskNew_Show", "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1}]}]})");
    }
    void TearDown() override {
        // The controllers added from text live in a cache outside the world, so they are dropped
        // here to keep them from reaching the next test.
        engine::AnimatorControllers::ClearCache();
        CoreFixture::TearDown();
    }

    // Levels whose task lists are given as JSON arrays, plus a spare last level without tasks; the
    // first is unlocked. The monster M0 has `special` as its second ability.
    void MakeLevels(std::vector<std::string> taskLists, const std::string& special = "MeteorShower", int bossLevel = -1) {
        // The list is taken by value, so adding the spare level leaves the caller's list alone.
        // One task list therefore gives two levels, L0 and L1, with L1 the spare.
        taskLists.push_back("[]");
        ManagerSetup setup;
        for (size_t i = 0; i < taskLists.size(); ++i) {
            const std::string name = "L" + std::to_string(i);
            // The default of -1 matches no index, so no level is in boss mode unless a test names
            // one.
            const bool boss = static_cast<int>(i) == bossLevel;
            WriteAsset(name, R"({"scene": "S", "unlocked": )" + std::string(i == 0 ? "true" : "false") +
                                 R"(, "bossMode": )" + (boss ? "true" : "false") + R"(, "tasks": )" + taskLists[i] + "}");
            setup.levels.push_back(name);
        }
        WriteAsset("M0", R"({"abilities": ["Rage", ")" + special + R"("], "uiIcons": ["ab1", "ab0", "", "", "", "", "",
            "", "", "", "", "", "select0", ""]})");
        setup.monsters.push_back("M0");
        // The assets named in the setup are written by now. The monster is chosen and the
        // session's counts are cleared only after the managers exist and have run a frame.
        MakeManagers(setup);
        Frame();
        Data().selectedMonster = 0;
        Session().ResetStats();
    }

    // Plays level `index` in `mode`; not a first play unless asked (a second level is unlocked).
    void PlayLevel(int index, LevelModeEnum mode, bool firstPlay = false) {
        Session().currentLevel = index;
        LevelDataClass::levelMode() = mode;
        // Writes the flag both ways, so a first play also closes a spare level that an earlier
        // call had opened.
        Data().levelData.back().unlocked = !firstPlay; // two levels open: not a first play
    }

    // The stand-in monster folder; its controls are the input component BuildHud makes.
    void InstallMonsterHooks() {
        // Call this before BuildHud, which hands over the controls only if the monster folder
        // already exists. The two values are fixture members and outlive the HUD.
        monsters = Add<StandInMonsters>("Monsters", nullptr);
        monsters->player.value = &playerBody;
        monsters->boss.value = &boss;
    }

    template <class T> T* Add(const char* name, engine::GameObject* parent) {
        return world->CreateGameObject(name, parent)->AddComponent<T>();
    }
    engine::Animator* AddAnimator(engine::GameObject* object, const char* controller) {
        auto* anim = object->AddComponent<engine::Animator>();
        anim->controller = controller;
        return anim;
    }
    // A missing animator counts as not playing. Layer 0 is the single layer each test controller
    // has.
    static bool Playing(engine::Animator* anim, const char* state) {
        return anim && anim->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    // The object must have a parent; there is no check for a root object.
    static engine::GameObject* Parent(engine::GameObject* o) { return o->transform().parent()->gameObject(); }

    // The whole level HUD in one creation batch; its first frame runs at the next Frame().
    HudScene& BuildHud(int slotCount = 5) {
        // The batch object lives until the function returns, so the widgets and the fields linking
        // them are all set up inside the one batch.
        engine::CreationBatch batch(*world);
        engine::GameObject* canvas = world->CreateGameObject("IngameUI");
        control = Add<FakeUserControl>("MonsterSelector", nullptr);
        // Tests of the task display build the HUD without a monster folder, and then there is
        // nothing to attach the controls to.
        if (monsters) monsters->controls = control;
        UIIngameController* hud = canvas->AddComponent<UIIngameController>();
        scene.hud = hud;

        auto* rage = Add<engine::Button>("RageButton", canvas);
        scene.rageCount = Add<engine::Text>("Count", rage->gameObject());
        auto* fire = Add<engine::Button>("FireBreathButton", canvas);
        engine::GameObject* badge = world->CreateGameObject("Badge", fire->gameObject());
        scene.specialCount = Add<engine::Text>("Count", badge); // the text may sit deeper in the first child
        hud->rageButton = rage;
        hud->fireBreathButton = fire;
        hud->coinsText = Add<engine::Text>("TextRadiationCounter", canvas);
        hud->scoreText = Add<engine::Text>("GameScoreText", canvas);
        hud->hpBar = Add<engine::Image>("HpBar", canvas);
        hud->hpText = Add<engine::Text>("HpText", canvas);
        engine::GameObject* fps = world->CreateGameObject("FramerateCounter", canvas);
        // Starts hidden, so a test that finds it active knows that it was turned on later.
        fps->SetActive(false);
        hud->fpsCounter = fps;

        scene.info = Add<UIInfoLabel>("InfoLabel", canvas);
        scene.info->infoText = Add<engine::Text>("InfoText", scene.info->gameObject());
        scene.info->gameObject()->SetActive(false);
        hud->windowInfo = scene.info;

        scene.toast = Add<UIToastLabel>("Toast", canvas);
        scene.toast->toastText = Add<engine::Text>("ToastText", scene.toast->gameObject());
        scene.toast->rageImage = Add<engine::Image>("RageImage", scene.toast->gameObject());
        scene.toast->specialAbilityImage = Add<engine::Image>("SpecialImage", scene.toast->gameObject());
        scene.toast->gameObject()->SetActive(false);
        hud->windowCollect = scene.toast;

        // Each tuple carries the address of a HUD field, so one loop body fills both button
        // fields. The holder is a separate object because the tests look for hiding on the parent,
        // not on the button.
        for (auto [parentName, buttonName, field] :
             {std::tuple{"LeftHolder", "LeftButton", &hud->leftButton}, {"RightHolder", "RightButton", &hud->rightButton}}) {
            engine::GameObject* holder = world->CreateGameObject(parentName, canvas);
            engine::GameObject* button = world->CreateGameObject(buttonName, holder);
            AddAnimator(button, "test_button");
            *field = button;
        }
        // The parent starts active; hiding it when there is no boss is left to the controller.
        scene.bossBarParent = world->CreateGameObject("BossBar", canvas);
        hud->bossHpBar = Add<engine::Image>("BossHp", scene.bossBarParent);

        UILevelTaskText* tasks = Add<UILevelTaskText>("Tasks", canvas);
        scene.tasks = tasks;
        tasks->txt = Add<engine::Text>("Headline", tasks->gameObject());
        engine::Text* sentence = Add<engine::Text>("Sentence", tasks->gameObject());
        AddAnimator(sentence->gameObject(), "test_sentence");
        // The trigger sits on the animated object, where it receives the TriggerNextTask event and
        // links it to the task display.
        sentence->gameObject()->AddComponent<UITextTaskTrigger>()->levelTaskUI = tasks;
        tasks->tasksText = sentence;
        tasks->taskImages.resize(kLevelTaskTypeCount);
        // Each picture name carries its task type's number, so a test can tell from the sprite
        // which type a slot shows: "ico2" is the picture for type 2.
        for (int t = 0; t < kLevelTaskTypeCount; ++t) tasks->taskImages[static_cast<size_t>(t)] = "ico" + std::to_string(t);
        // A test may build several HUDs in turn; without this, slot 0 would still be the widget of
        // the first one.
        scene.slots.clear();
        for (int i = 0; i < slotCount; ++i) {
            auto* slot = Add<BuildingsCounterWidget>(("Slot" + std::to_string(i)).c_str(), tasks->gameObject());
            slot->imgTask = Add<engine::Image>("Img", slot->gameObject());
            slot->imgStar = world->CreateGameObject("Star", slot->gameObject());
            slot->imgStar->SetActive(false);
            slot->raizedCounter = Add<engine::Text>("Counter", slot->gameObject());
            slot->anim = AddAnimator(slot->gameObject(), "test_slot");
            // Both lists are filled in the same order, so a slot index means the same widget to
            // the task display and to the test helpers.
            tasks->counters.emplace_back(slot);
            scene.slots.push_back(slot);
        }
        return scene;
    }

    engine::Text* Sentence() const { return scene.tasks->tasksText.get(); }
    // The slot helpers do not check their index; it must be below the slotCount given to BuildHud.
    engine::Text* CounterText(int slot) const { return scene.slots[static_cast<size_t>(slot)]->raizedCounter.get(); }
    bool SlotShown(int slot) const { return scene.slots[static_cast<size_t>(slot)]->gameObject()->activeSelf(); }
    bool StarShown(int slot) const { return scene.slots[static_cast<size_t>(slot)]->imgStar->activeSelf(); }

    // Counts destroyed objects while the level clock has time left.
    void Crash(LevelTaskType type, int times = 1) {
        // Reports the objects one by one, as separate hits, so the count passes through each value
        // on its way to the target.
        for (int i = 0; i < times; ++i) Session().OnCrashed(type);
    }
};
