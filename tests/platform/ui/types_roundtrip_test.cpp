/*
 * Checks that objects using the interface, render and audio types survive being saved to text and
 * built again. One world is filled by hand and saved, a second is built from that text and saved
 * in turn, and the two texts must be equal. The types have to be registered and the asset
 * directory set before anything is built, because the objects load meshes, materials and clips by
 * name. A log capture spans both passes, so a complaint from either one fails the test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixtures_dir.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_types.h"
#include "ui_test_util.h"

using namespace engine;

namespace {
// One object per interface, render and audio type, every field off its default where it can be.
std::vector<GameObject*> BuildEverything(World& world) {
    GameObject* canvasObject = uitest::Canvas(world);
    auto* canvas = canvasObject->GetComponent<Canvas>();
    canvas->sortingOrder = 2;
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    group->blocksRaycasts = false;
    auto* tabs = canvasObject->AddComponent<ToggleGroup>();
    tabs->allowSwitchOff = true;

    GameObject* bar = uitest::Panel(canvasObject, "Bar", {300, 40}, {0, -48});
    auto* barRt = bar->GetComponent<RectTransform>();
    barRt->anchorMin = {0, 1};
    barRt->pivot = {0, 0.5f};
    auto* image = bar->GetComponent<Image>();
    image->sprite = "icon";
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    // A quarter is exact in binary, so the saved text can be searched for the literal 0.25 later.
    image->SetFillAmount(0.25f);
    image->color = Colors::yellow;
    auto* slider = bar->AddComponent<Slider>();
    slider->SetValueWithoutNotify(0.3f);
    slider->fillRect = barRt;
    slider->interactable = false;

    GameObject* label = world.CreateGameObject("Label", bar);
    auto* text = label->AddComponent<Text>();
    text->text = "<color=green>LOADING...</color>";
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    label->AddComponent<RawImage>()->textureAsset = "preview";

    Button* ok = uitest::ButtonAt(canvasObject, "OkButton", nullptr);
    // Binding targets are generic object references. This one points at a game object and the next
    // at a component, so both kinds have to survive the round trip, along with integer and float
    // arguments.
    ok->onClick.bindings.push_back({.target = Ref<Object>(bar), .call = "SetActive", .intArgument = 1});
    ok->onClick.bindings.push_back({.target = Ref<Object>(slider), .call = "SetValue", .floatArgument = 0.5f, .passValue = false});
    auto* hold = ok->gameObject()->AddComponent<PointerEvents>();
    hold->onPointerDown.bindings.push_back({.target = Ref<Object>(ok), .call = "Press"});
    auto* toggle = uitest::Panel(canvasObject, "Tab", {80, 80})->AddComponent<Toggle>();
    toggle->SetIsOnWithoutNotify(false);
    // The group sits on the canvas object and the toggle on a child, so this reference crosses
    // objects and must be found again in the rebuilt tree.
    toggle->group = tabs;
    toggle->onValueChanged.bindings.push_back({.target = Ref<Object>(toggle), .call = "SetIsOn"});
    auto* scroll = uitest::Panel(canvasObject, "Scroll", {400, 200})->AddComponent<ScrollRect>();
    scroll->content = barRt;
    scroll->vertical = false;
    auto* layout = scroll->gameObject()->AddComponent<LayoutGroup>();
    layout->axis = LayoutAxis::Vertical;
    layout->spacing = 8;
    layout->fitContent = true;

    GameObject* building = world.CreateGameObject("Building");
    building->AddComponent<MeshFilter>()->SetSharedMesh(Meshes::Load("Cube"));
    auto* renderer = building->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterials({Materials::Load("Building"), Materials::Load("Mirror")});
    renderer->castShadows = false;
    auto* skinned = building->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(Meshes::Load("Sphere"));
    skinned->SetSharedMaterial(Materials::Load("Building"));
    auto* light = building->AddComponent<Light>();
    light->type = LightType::Point;
    light->color = Colors::cyan;
    light->intensity = 0.5f;
    auto* camera = building->AddComponent<Camera>();
    camera->fieldOfView = 45;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Colors::gray;
    // Every bit but bit 4 is set, which as an int is -17, so the mask is neither zero nor a single
    // bit.
    camera->cullingMask = ~(1 << 4);
    camera->rect = {0, 0, 0.5f, 1};
    building->AddComponent<Skybox>()->material = Materials::Load("Mirror");

    GameObject* sound = world.CreateGameObject("Sound0_ClockTick");
    auto* source = sound->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = AudioClips::Load("tick");
    source->outputAudioMixerGroup = AudioMixers::FindGroup("Game/SFX");
    source->SetVolume(0.5f);
    source->SetPitch(1.25f);
    source->loop = true;
    // Only the roots are returned. The bar, label, button and other interface objects hang below
    // the canvas and are reached through it.
    return {canvasObject, building, sound};
}
} // namespace

TEST(RegisteredTypes, SaveLoadSaveIsStable) {
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    Assets::SetDir(std::string(STOMP_TEST_FIXTURES) + "/render/fixtures/assets");
    LogCapture cap;
    std::string first;
    {
        // This world ends with the block, before the second one is made, so the rebuilt objects
        // cannot lean on anything the first world owned.
        World world;
        first = SaveObjectsText(BuildEverything(world));
    }
    std::string second;
    {
        World world;
        std::vector<GameObject*> roots;
        // ordered_json keeps the keys in the order they were written, where the plain json type
        // would sort them. The roots are used right after, so a failed build ends the test here.
        ASSERT_TRUE(BuildFromDocument(world, nlohmann::ordered_json::parse(first), "round trip", nullptr, &roots));
        second = SaveObjectsText(roots);
        // The lookup by name takes no world, so these checks stay inside the block while the
        // second world is alive.
        const auto* source = FindGameObject("Sound0_ClockTick")->GetComponent<AudioSource>();
        ASSERT_TRUE(source->clip);
        // A length can only come from the loaded clip, so this shows that the saved reference led
        // back to the real asset and not just to its name.
        EXPECT_FLOAT_EQ(source->clip->length, 0.1f);
        EXPECT_EQ(source->outputAudioMixerGroup->path(), "Game/SFX");
        EXPECT_EQ(FindGameObject("Building")->GetComponent<MeshRenderer>()->materialCount(), 2);
    }
    EXPECT_EQ(first, second);
    // The message after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
    // Equal texts would not reveal a field that both saves leave out, so a few fields are looked
    // for by name.
    for (const char* field : {"\"onClick\"", "\"fillAmount\": 0.25", "\"materials\"", "\"outputAudioMixerGroup\": \"Game/SFX\"", "\"clearFlags\": \"SolidColor\""})
        EXPECT_NE(first.find(field), std::string::npos) << field;
    // The asset directory outlives this test, so it is put back for the tests that follow.
    Assets::SetDir(STOMP_ASSETS_DIR);
}
