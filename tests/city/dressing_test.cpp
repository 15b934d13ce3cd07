// Scene dressing and ambient effects: randomisers (repeatable under the seeded stream), object
// groups, free-mode hiding, the cheat button, the texture scroller, tilt, timed disable, the
// animator and the mirror.
#include "city/city_fixture.h"

#include "city/ambient_effects.h"
#include "city/scene_dressing.h"
#include "core/game_manager.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"

namespace {

// Builds small scenes of dressing components and checks what they leave behind after a few frames.
// Where a component acts as soon as it awakens, the test adds it inside a CreationBatch, which
// holds the awakening back until the batch ends, so its fields and child objects are in place
// first. Other components get their fields right after being added, and Frame() then steps the
// world. Tests that need a random draw to repeat reseed the engine's stream first; the others
// assert on ranges or make the draw certain.
class DressingTest : public CityFixture {
protected:
    // Pastes the object text unchanged between the brackets of a template file, so it must be
    // valid JSON on its own. The name goes in without its extension. Clearing the cache afterwards
    // keeps an earlier load from hiding the file just written.
    void WriteTemplate(const std::string& name, const std::string& objectJson) {
        WriteFile(root / "assets" / "templates" / (name + ".json"),
                  R"({"format_version": 1, "objects": [)" + objectJson + "]}");
        engine::Assets::ClearCache();
    }
    engine::MeshFilter* AddQuad(engine::GameObject* object) {
        auto* filter = object->AddComponent<engine::MeshFilter>();
        filter->SetSharedMesh(engine::MakePrimitive(engine::PrimitiveType::Quad));
        return filter;
    }
};

TEST_F(DressingTest, CarRandomizerSwapsThePlaceholderRepeatably) {
    MakeCityGame();
    WriteTemplate("ModelA", R"({"id": 1, "name": "ModelA", "position": [0, 0.5, 0]})");
    WriteTemplate("ModelB", R"({"id": 1, "name": "ModelB", "position": [0, 0.5, 0]})");
    auto makeCar = [&] {
        // The batch lasts until the lambda returns, so the randomiser awakens with its placeholder
        // attached and its template list filled.
        engine::CreationBatch batch(*world);
        engine::GameObject* car = world->CreateGameObject("Car");
        car->transform().SetPosition(glm::vec3(5, 0, 0));
        world->CreateGameObject("Placeholder", car);
        car->AddComponent<CarRandomizer>()->carTemplates = {{"ModelA"}, {"ModelB"}};
        return car;
    };
    std::vector<std::string> first, second;
    for (auto* picks : {&first, &second}) {
        // Reseeding before each pass of eight cars makes both passes draw from the same point of
        // the stream; without it the second pass would carry on where the first stopped and the
        // lists could differ.
        engine::Random::InitState(99);
        for (int i = 0; i < 8; ++i) {
            engine::GameObject* car = makeCar();
            // Gives the removed placeholder a frame to disappear, so that one child means swapped
            // and two would mean the model was merely added.
            Frame();
            ASSERT_EQ(car->transform().childCount(), 1);
            engine::GameObject* model = car->transform().GetChild(0)->gameObject();
            // The car stands at x = 5, so a local position of (0, 0.5, 0) shows that the
            // template's offset is kept relative to the car.
            EXPECT_EQ(model->transform().localPosition(), glm::vec3(0, 0.5f, 0));
            picks->push_back(model->name());
        }
    }
    EXPECT_EQ(first, second);
    // Accepts the name with or without the clone suffix. A zero sum would mean that none of the
    // eight draws picked ModelA.
    EXPECT_NE(std::count(first.begin(), first.end(), "ModelA(Clone)") + std::count(first.begin(), first.end(), "ModelA"), 0);

    // No templates: the placeholder stays; no child: nothing to remove, the model is added.
    engine::GameObject* bare = world->CreateGameObject("Bare");
    world->CreateGameObject("Placeholder", bare);
    bare->AddComponent<CarRandomizer>();
    engine::GameObject* empty = world->CreateGameObject("Empty");
    {
        // The object already exists, but the component is added inside the batch so that its list
        // is set before it runs. The bare object above needs no batch, because an empty list is
        // the case it tests.
        engine::CreationBatch batch(*world);
        empty->AddComponent<CarRandomizer>()->carTemplates = {{"ModelA"}};
    }
    Frame();
    EXPECT_EQ(bare->transform().GetChild(0)->gameObject()->name(), "Placeholder");
    EXPECT_EQ(empty->transform().childCount(), 1);
}

TEST_F(DressingTest, ColourAndTemplateRandomizersWithEmptyListsDoNothing) {
    MakeCityGame();
    engine::GameObject* car = world->CreateGameObject("Car");
    auto* renderer = car->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<engine::Material>("Paint"));
    {
        engine::CreationBatch batch(*world);
        auto* paint = world->CreateGameObject("Paint")->AddComponent<CarColorRandomizer>();
        // With the mesh assigned, the empty colour list is the one thing left that can keep the
        // renderer unchanged.
        paint->carMesh = renderer;
        world->CreateGameObject("Spot")->AddComponent<TemplateRandomizer>();
    }
    Frame();
    EXPECT_FALSE(renderer->HasPropertyBlock());
    EXPECT_EQ(engine::FindGameObject("Spot")->transform().childCount(), 0);

    const engine::Color red{1, 0, 0, 1};
    auto* paint = world->CreateGameObject("Paint2")->AddComponent<CarColorRandomizer>();
    (void)paint; // Awake already ran with no colours: a fresh one with a list
    engine::GameObject* painted = world->CreateGameObject("Painted");
    {
        engine::CreationBatch batch(*world);
        auto* p = painted->AddComponent<CarColorRandomizer>();
        p->carMesh = renderer;
        // A list of one makes the random choice certain, so the colour can be compared exactly
        // without a seed.
        p->colors = {red};
    }
    // No frame is needed here: the randomiser ran when the batch closed. Both colour properties
    // must be set.
    EXPECT_EQ(renderer->propertyBlock().GetColor("_Color"), red);
    EXPECT_EQ(renderer->propertyBlock().GetColor("_MainColor"), red);
    EXPECT_NE(renderer->sharedMaterial()->color(), red); // the shared material is untouched
}

TEST_F(DressingTest, ContainerMeshesZeroAndOneShareAnOffset) {
    MakeCityGame();
    int independentDraws = 0;
    // The third mesh can draw the shared offset by chance, so one attempt would prove nothing;
    // over ten, at least one must differ.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::vector<engine::MeshFilter*> filters;
        glm::vec2 base{0.0f};
        {
            engine::CreationBatch batch(*world); // the randomiser runs once the meshes are all there
            engine::GameObject* container = world->CreateGameObject("Container");
            filters = {AddQuad(container)};
            filters.push_back(AddQuad(world->CreateGameObject("Door", container)));
            filters.push_back(AddQuad(world->CreateGameObject("Roof", container)));
            // Copied before the batch ends, because the randomiser then shifts the coordinates.
            // One base serves all three meshes since they are the same quad.
            base = filters[0]->sharedMesh()->uv()[0];
            container->AddComponent<ContainerRandomizer>();
        }
        std::vector<float> shift;
        for (auto* f : filters) {
            const float dy = f->sharedMesh()->uv()[0].y - base.y;
            shift.push_back(dy);
            // Offsets come in sixths: 0.5 gives 3 and passes, while 0.4 gives 2.4 and fails.
            EXPECT_NEAR(dy * 6.0f, std::round(dy * 6.0f), 1e-4f);
            EXPECT_GE(dy, 0.0f);
            EXPECT_LE(dy, 1.0f + 1e-5f);
        }
        EXPECT_FLOAT_EQ(shift[0], shift[1]);
        if (shift[2] != shift[0]) ++independentDraws;
    }
    EXPECT_GT(independentDraws, 0); // the third mesh draws its own
}

TEST_F(DressingTest, GroupSwitchFreeModeHiderAndCheatButton) {
    MakeCityGame();
    engine::GameObject* a = world->CreateGameObject("A");
    engine::GameObject* b = world->CreateGameObject("B");
    b->SetActive(false);
    engine::GameObject* switchObject = world->CreateGameObject("Switch");
    // Switched off before the component is added, so that the later activation is the first time
    // it is enabled, with its list already filled. The null entry in that list must be skipped.
    switchObject->SetActive(false);
    switchObject->AddComponent<MultipleObjectsEnabler>()->objects = {a, b, nullptr};
    switchObject->SetActive(true);
    EXPECT_TRUE(a->activeSelf() && b->activeSelf());
    switchObject->SetActive(false);
    EXPECT_FALSE(a->activeSelf() || b->activeSelf());

    for (LevelModeEnum mode : {LevelModeEnum::free, LevelModeEnum::normal, LevelModeEnum::hard2}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The mode is set before the hider is created, and each mode gets a fresh object, so no
        // earlier hiding carries over.
        LevelDataClass::levelMode() = mode;
        engine::GameObject* hidden = world->CreateGameObject("Hidden");
        hidden->AddComponent<FreeModeHider>();
        Frame();
        EXPECT_EQ(hidden->activeSelf(), mode != LevelModeEnum::free);
    }

    auto* cheat = world->CreateGameObject("Cheat")->AddComponent<CheatModeEnabler>();
    cheat->requiredPresses = 3;
    // Three locked levels give the unlock loop below something to check; over an empty list it
    // would pass without testing anything.
    Data().levelData.assign(3, {});
    engine::LogCapture log;
    cheat->OnCheatButton();
    cheat->OnCheatButton();
    EXPECT_FALSE(Game().cheatMode);
    cheat->OnCheatButton();
    EXPECT_TRUE(Game().cheatMode);
    for (const auto& level : Data().levelData) EXPECT_TRUE(level.unlocked);
    // Cleared by hand so that a fourth press switching it on again would show.
    Game().cheatMode = false;
    cheat->OnCheatButton();
    EXPECT_FALSE(Game().cheatMode); // presses beyond the number do nothing more
    EXPECT_EQ(log.Count("Cheat Mode enabled"), 1);
}

TEST_F(DressingTest, ScrollerMovesOnlyVisibleTextures) {
    MakeCityGame();
    engine::GameObject* water = world->CreateGameObject("Water");
    water->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>("Water"));
    auto* scroller = water->AddComponent<UVScroller>();
    Frame();
    const glm::vec2 start = scroller->offsetValue();
    EXPECT_GE(start.y, 0.0f);
    EXPECT_LE(start.y, 1.0f);
    Frame(100);
    EXPECT_EQ(scroller->offsetValue(), start); // never drawn: never changes
    // The scroller's start value is random, yet the material still has a zero offset: the start
    // value is not written to it while the texture goes undrawn.
    EXPECT_EQ(water->GetComponent<engine::Renderer>()->sharedMaterial()->mainTextureOffset(), glm::vec2(0.0f));
}

TEST_F(DressingTest, RandomRotatorTiltsHeadsAndSizesRepeatably) {
    MakeCityGame();
    auto place = [&](uint64_t seed, bool useScale) {
        // Each call restarts the stream, so two props with the same seed and flag must match
        // exactly.
        engine::Random::InitState(seed);
        engine::GameObject* prop = world->CreateGameObject("Prop");
        prop->AddComponent<RandomRotator>()->useScale = useScale;
        Frame();
        return prop;
    };
    engine::GameObject* a = place(5, true);
    engine::GameObject* b = place(5, true);
    EXPECT_EQ(a->transform().localRotation(), b->transform().localRotation());
    EXPECT_EQ(a->transform().localScale(), b->transform().localScale());
    const float s = a->transform().localScale().x;
    EXPECT_TRUE(s >= 0.75f && s <= 1.25f);
    EXPECT_EQ(place(5, false)->transform().localScale(), glm::vec3(1.0f));
    const glm::vec3 up = a->transform().up();
    // The y part of the up vector is the cosine of the tilt, whatever the turn about the vertical,
    // so this limits the lean to 19.5 degrees.
    EXPECT_GE(up.y, std::cos(glm::radians(19.5f)));
}

TEST_F(DressingTest, TimedDisableSwitchesOffAfterItsTimeAndRestarts) {
    MakeCityGame();
    engine::GameObject* flash = world->CreateGameObject("Flash");
    flash->AddComponent<TimedDisable>()->time = 1.0f;
    int frames = 0;
    // The cap of 200 frames ends the loop if the object never switches off.
    while (flash->activeSelf() && frames < 200) { Frame(); ++frames; }
    EXPECT_EQ(frames, 52); // 50 frames of 0.02 s use up the second; off on the first frame after
    flash->SetActive(true);
    // Staying on for 50 more frames shows that reactivation starts the full second again; a timer
    // left at its end would switch off almost at once.
    Frame(50);
    EXPECT_TRUE(flash->activeSelf());
    Frame(2);
    EXPECT_FALSE(flash->activeSelf());
}

TEST_F(DressingTest, BobbingReversesEveryTwoPhasesAndPulseFlips) {
    MakeCityGame();
    engine::GameObject* buoy = world->CreateGameObject("Buoy");
    auto* anim = buoy->AddComponent<AnimationScript>();
    anim->isAnimated = anim->isFloating = true;
    anim->floatSpeed = 0.01f;
    anim->floatRate = 1.0f;
    std::vector<float> z{buoy->transform().localPosition().z};
    for (int i = 0; i < 460; ++i) {
        Frame();
        z.push_back(buoy->transform().localPosition().z);
    }
    // Runs of frames moving the same way: after the first phase, two seconds each way.
    std::vector<int> runs{1};
    // Compares the direction of each step with the one before, which takes three samples, hence
    // the start at 2. Heights 0, 1, 2, 1 step up, up, down and give runs of 2 and 1. The first run
    // is half as long as the rest, so the buoy swings about its starting point.
    for (size_t i = 2; i < z.size(); ++i) {
        if ((z[i] > z[i - 1]) == (z[i - 1] > z[i - 2])) ++runs.back();
        else runs.push_back(1);
    }
    ASSERT_GE(runs.size(), 4u);
    EXPECT_NEAR(runs[0], 50, 2); // a phase ends on the frame the float timer reaches 1
    EXPECT_NEAR(runs[1], 100, 2);
    EXPECT_NEAR(runs[2], 100, 2);
    EXPECT_NEAR(runs[3], 100, 2);

    anim->isFloating = false;
    anim->isScaling = true;
    anim->startScale = glm::vec3(1.0f);
    anim->endScale = glm::vec3(2.0f);
    anim->scaleSpeed = 1.0f;
    anim->scaleRate = 1.0f;
    // At 0.02 s a frame this is 1.04 s, just past the scale phase of one second, so the direction
    // has flipped while the size is still well above its start.
    Frame(52);
    EXPECT_GT(buoy->transform().localScale().x, 1.3f);
    EXPECT_FALSE(anim->scalingUp());
}

TEST_F(DressingTest, MirrorDrawsOneReflectionAndNeverInsideOne) {
    MakeCityGame();
    engine::GameObject* cameraObject = world->CreateGameObject("Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition(glm::vec3(0, 5, -10));
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    engine::GameObject* mirrorObject = world->CreateGameObject("Mirror");
    auto material = std::make_shared<engine::Material>("Mirror");
    // The slot starts at null, so finding a picture in it later shows that the mirror put it
    // there.
    material->SetTexture("_ReflectionTex", nullptr);
    mirrorObject->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    auto* mirror = mirrorObject->AddComponent<MirrorReflection>();
    mirror->m_TextureSize = 64;
    Frame();
    // Called directly, standing in for the renderer about to draw the mirror for this camera.
    mirror->OnWillRenderObject(*camera);
    ASSERT_NE(mirror->reflectionTexture(), nullptr);
    EXPECT_EQ(mirror->reflectionTexture()->width(), 64);
    engine::Camera* reflection = mirror->ReflectionCameraFor(*camera);
    ASSERT_NE(reflection, nullptr);
    // The reflection camera stays disabled so that it does not draw as an ordinary camera; the
    // mirror drives it.
    EXPECT_FALSE(reflection->enabled());
    EXPECT_EQ(reflection->cullingMask & (1 << 4), 0);
    EXPECT_TRUE(reflection->gameObject()->dontSave());
    EXPECT_EQ(material->GetTexture("_ReflectionTex")->renderTexture.get(), mirror->reflectionTexture());
    // The camera stands mirrored below the plane while drawing, and is put back afterwards.
    EXPECT_EQ(reflection->transform().position(), cameraObject->transform().position());
    // A second draw for the same camera must reuse its reflection camera, so the count stays at
    // one.
    mirror->OnWillRenderObject(*camera);
    EXPECT_EQ(mirror->reflectionCameraCount(), 1u);

    // Disabled, it frees its picture and cameras.
    engine::Ref<engine::GameObject> reflectionObject(reflection->gameObject());
    // From here the raw reflection pointer must not be used. The Ref taken above can still be
    // tested, and reads false once the following frame has carried out the destruction.
    mirror->SetEnabled(false);
    Frame();
    EXPECT_EQ(mirror->reflectionTexture(), nullptr);
    EXPECT_FALSE(reflectionObject);
}

TEST(MirrorMath, ReflectionMatrixMirrorsThroughThePlane) {
    // The first three numbers are the plane's normal and the last is minus its distance from the
    // origin. The point at y = 5 lies 3 above the plane, so it lands 3 below: 5 - 2 * (5 - 2) =
    // -1, with x and z unchanged.
    const glm::mat4 m = CalculateReflectionMatrix(glm::vec4(0, 1, 0, -2)); // the plane y = 2
    const glm::vec3 p = glm::vec3(m * glm::vec4(1, 5, 3, 1));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, -1.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}

} // namespace
