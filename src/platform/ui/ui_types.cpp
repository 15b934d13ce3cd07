/*
 * Ties the C++ members of the interface types to the text names the type registry knows them by.
 * One call to RegisterUiTypes does all of it: Rect and UIBinding go in as records, the rest as
 * components, each through a builder whose Field and Operation calls chain. Two small templates
 * add the fields that graphics and selectables inherit, so those names are spelled once. A
 * registered name is a string of its own, so renaming a C++ member does not change it.
 */
#include "platform/ui/ui_types.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_codecs.h"

namespace engine {
namespace {
// The member pointers belong to Graphic, so T has to be a type built on it. Handing back the same
// builder lets the caller go on chaining the fields of T itself.
template <class T> TypeBuilder<T>& GraphicFields(TypeBuilder<T>& b) {
    return b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}
// Does for the Selectable base what GraphicFields does for Graphic; Button, Toggle and Slider pass
// through it.
template <class T> TypeBuilder<T>& SelectableFields(TypeBuilder<T>& b) { return b.Field("interactable", &Selectable::interactable); }
} // namespace

void RegisterUiTypes() {
    RegisterRecord<Rect>("Rect").Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height);
    // Each argument kind has its own field, so the int, float and string values sit side by side
    // in one record.
    RegisterRecord<UIBinding>("UIBinding")
        .Field("target", &UIBinding::target)
        .Field("call", &UIBinding::call)
        .Field("intArgument", &UIBinding::intArgument)
        .Field("floatArgument", &UIBinding::floatArgument)
        .Field("stringArgument", &UIBinding::stringArgument)
        .Field("passValue", &UIBinding::passValue);

    RegisterComponent<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    RegisterComponent<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("portraitReferenceResolution", &Canvas::portraitReferenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("screenMatchMode", &Canvas::screenMatchMode);
    // Registered by name alone: no field of it can be reached through this registration.
    RegisterComponent<SafeArea>("SafeArea");
    RegisterComponent<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    // The builder is kept in a local because GraphicFields takes it by non-const reference, which
    // a temporary could not bind to. The same holds for the other locals below.
    auto image = RegisterComponent<Image>("Image");
    // "fillAmount" is bound to the stored member m_fillAmount, so the public name and the member
    // name differ here.
    GraphicFields(image)
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::m_fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
    auto raw = RegisterComponent<RawImage>("RawImage");
    GraphicFields(raw).Field("textureAsset", &RawImage::textureAsset).Field("uvRect", &RawImage::uvRect);
    auto text = RegisterComponent<Text>("Text");
    GraphicFields(text)
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("font", &Text::font)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowOffset", &Text::shadowOffset);
    // Does not go through GraphicFields, so "color" and "raycastTarget" are not among the names
    // registered for it here.
    RegisterComponent<RoundedFrame>("RoundedFrame")
        .Field("cornerRadius", &RoundedFrame::cornerRadius)
        .Field("borderWidth", &RoundedFrame::borderWidth)
        .Field("borderColor", &RoundedFrame::borderColor)
        .Field("shade", &RoundedFrame::shade)
        .Field("highlight", &RoundedFrame::highlight)
        .Field("shadowOffset", &RoundedFrame::shadowOffset)
        .Field("shadowColor", &RoundedFrame::shadowColor);

    RegisterComponent<PressScale>("PressScale").Field("pressedScale", &PressScale::pressedScale).Field("seconds", &PressScale::seconds);
    auto button = RegisterComponent<Button>("Button");
    // Operation pairs a name with a method, where Field pairs one with data; "Press" can thus be
    // called by name.
    SelectableFields(button).Field("onClick", &Button::onClick).Operation("Press", &Button::Press);
    auto toggle = RegisterComponent<Toggle>("Toggle");
    // "isOn" points straight at m_isOn, so the binding itself runs no setter code. The "SetIsOn"
    // operation is the separate route that goes through the method.
    SelectableFields(toggle)
        .Field("isOn", &Toggle::m_isOn)
        .Field("group", &Toggle::group)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Operation("SetIsOn", &Toggle::SetIsOn);
    RegisterComponent<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    auto slider = RegisterComponent<Slider>("Slider");
    // As with the toggle, "value" is the raw m_value, while "SetValue" names the method. Keep both
    // when changing either, since they are two different ways in.
    SelectableFields(slider)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::m_value)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Operation("SetValue", &Slider::SetValue);
    RegisterComponent<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("clamped", &ScrollRect::clamped);
    RegisterComponent<PointerEvents>("PointerEvents")
        .Field("onPointerDown", &PointerEvents::onPointerDown)
        .Field("onPointerUp", &PointerEvents::onPointerUp)
        .Field("onPointerClick", &PointerEvents::onPointerClick);
    // Padding is registered as four names, so each side is set on its own.
    RegisterComponent<LayoutGroup>("LayoutGroup")
        .Field("axis", &LayoutGroup::axis)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("paddingLeft", &LayoutGroup::paddingLeft)
        .Field("paddingRight", &LayoutGroup::paddingRight)
        .Field("paddingTop", &LayoutGroup::paddingTop)
        .Field("paddingBottom", &LayoutGroup::paddingBottom)
        .Field("fitContent", &LayoutGroup::fitContent);
}

} // namespace engine
