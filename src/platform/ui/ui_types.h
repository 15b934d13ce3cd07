#pragma once
// Registers the interface component types (RectTransform, Canvas, CanvasGroup, Image, RawImage,
// Text, Button, Toggle, ToggleGroup, Slider, ScrollRect, PointerEvents, LayoutGroup) and the
// binding record with the type registry.
namespace engine {
void RegisterUiTypes();
}
