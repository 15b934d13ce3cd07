#pragma once
// One row of the win window's task list; the win window fills it.
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"

class UITaskStatWidget : public engine::Behaviour {
public:
    engine::Ref<engine::Text> taskText;
    engine::Ref<engine::Text> incomeText;
    engine::Ref<engine::Image> imgTask;
    engine::Ref<engine::GameObject> doneImage;
    engine::Ref<engine::GameObject> failedImage;
    engine::Ref<engine::GameObject> starImage;
};
