/*
 * Builds a small world from inline scene JSON and reads the widgets' numbers back through their
 * components, to see where out-of-range values end up.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_types.h"

using namespace engine;

// Numbers in a scene file are only type-checked; the widgets bring them into range themselves.
TEST(UIValuesFromFile, SliderValueAndImageFillOutsideTheirRangeAreLimited) {
    // The JSON names its components by type, so the UI types are registered before the build.
    RegisterUiTypes();
    World world;
    const auto doc = nlohmann::ordered_json::parse(R"({"format_version": 1, "objects": [
        {"name": "Bar", "components": [{"type": "Slider", "fields": {"value": 5}}]},
        {"name": "Fill", "components": [{"type": "Image", "fields": {"fillAmount": -2}}]}]})");
    ASSERT_TRUE(BuildFromDocument(world, doc, "values", nullptr));
    // 5 comes back as 1 and -2 as 0, one case for each end.
    EXPECT_FLOAT_EQ(world.FindByName("Bar")->GetComponent<Slider>()->value(), 1.0f);
    EXPECT_FLOAT_EQ(world.FindByName("Fill")->GetComponent<Image>()->fillAmount(), 0.0f);
}
