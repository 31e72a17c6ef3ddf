/*
 * Binds UI component types to the names scene files use, attaching their fields and callable
 * methods as member pointers through chained calls on the describer that Register returns. Members
 * shared by several types are added by a helper first: DescribeGraphicFields for the drawn types,
 * selectable for the interactive controls and stackFields for the two linear layouts. The strings
 * are the file format, so changing one breaks scenes that use it, while a C++ member can be
 * renamed freely as long as its pointer here follows.
 */
#include "engine/ui/UiRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/EditorEvent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLine.h"
#include "engine/ui/Toggle.h"

namespace Vell::Engine {

void RegisterUiComponents() {
    // Held by reference, so the registrations land in the shared instance and not in a local copy.
    auto& registry = ComponentRegistry::Instance();

    registry.Register<Canvas>("Canvas")
        .Field("referenceResolution", &Canvas::_referenceResolution)
        .Field("sortingOrder", &Canvas::_sortingOrder);
    registry.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::_alpha)
        .Field("interactable", &CanvasGroup::_interactable)
        .Field("blocksRaycasts", &CanvasGroup::_blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
    // There are no fields to describe; the name alone lets a scene add the component.
    registry.Register<RectMask2D>("RectMask2D");

    // The helper adds the fields common to graphics and hands back a describer, so the type's own
    // fields can follow in the same chain.
    Graphic::DescribeGraphicFields(registry.Register<Image>("Image"))
        .Field("sprite", &Image::_sprite)
        .Field("cornerRadius", &Image::_cornerRadius);
    Graphic::DescribeGraphicFields(registry.Register<TextLine>("TextLine"))
        .Field("text", &TextLine::_text)
        .Field("fontSize", &TextLine::_fontSize)
        .Field("alignment", &TextLine::_alignment);

    // The parameter is auto because the component type passed to Register differs per call. The
    // describer is returned so that each control can continue the chain with its own members.
    auto selectable = [](auto describer) {
        // These are pointers to members of the base class, so each type passed through here has to
        // derive from Selectable.
        describer.Field("interactable", &Selectable::_interactable)
            .Field("targetGraphic", &Selectable::_targetGraphic)
            .Field("colors", &Selectable::_colors)
            .Method("SetInteractable", &Selectable::SetInteractable);
        return describer;
    };
    selectable(registry.Register<Button>("Button"))
        .Field("onClick", &Button::_onClick)
        .Field("onPress", &Button::_onPress)
        .Field("onRelease", &Button::_onRelease)
        .Method("Press", &Button::Press);
    // The graphic field is the toggle's own and is separate from the targetGraphic that selectable
    // has already added.
    selectable(registry.Register<Toggle>("Toggle"))
        .Field("isOn", &Toggle::_isOn)
        .Field("graphic", &Toggle::_graphic)
        .Field("onValueChanged", &Toggle::_onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
    // A field is a plain member pointer, so storing into it does not itself run a setter. SetValue
    // is therefore registered separately as the way for an event to change the value.
    selectable(registry.Register<Slider>("Slider"))
        .Field("minValue", &Slider::_minValue)
        .Field("maxValue", &Slider::_maxValue)
        .Field("value", &Slider::_value)
        .Field("wholeNumbers", &Slider::_wholeNumbers)
        .Field("direction", &Slider::_direction)
        .Field("fillRect", &Slider::_fillRect)
        .Field("handleRect", &Slider::_handleRect)
        .Field("onValueChanged", &Slider::_onValueChanged)
        .Field("onDragBegin", &Slider::_onDragBegin)
        .Field("onDragEnd", &Slider::_onDragEnd)
        .Method("SetValue", &Slider::SetValue);
    // The text field and the SetText method are separate entries for the same reason as the
    // slider's value and SetValue.
    selectable(registry.Register<InputField>("InputField"))
        .Field("text", &InputField::_text)
        .Field("characterLimit", &InputField::_characterLimit)
        .Field("contentType", &InputField::_contentType)
        .Field("textComponent", &InputField::_textComponent)
        .Field("placeholder", &InputField::_placeholder)
        .Field("onValueChanged", &InputField::_onValueChanged)
        .Field("onSubmit", &InputField::_onSubmit)
        .Field("onEndEdit", &InputField::_onEndEdit)
        .Method("SetText", &InputField::SetText)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);

    // Registered without the selectable helper, so a scene cannot give it interactable,
    // targetGraphic or colors.
    registry.Register<ScrollRect>("ScrollRect")
        .Field("horizontal", &ScrollRect::_horizontal)
        .Field("vertical", &ScrollRect::_vertical)
        .Field("horizontalNormalizedPosition", &ScrollRect::_horizontalNormalizedPosition)
        .Field("verticalNormalizedPosition", &ScrollRect::_verticalNormalizedPosition)
        .Field("viewport", &ScrollRect::_viewport)
        .Field("content", &ScrollRect::_content)
        .Field("onValueChanged", &ScrollRect::_onValueChanged)
        .Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
        .Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);

    // Padding and alignment come from LayoutGroup and the rest from the base shared by the row and
    // column layouts. The callers below drop the returned describer, so the calls made in here
    // must be enough to complete the registration.
    auto stackFields = [](auto describer) {
        describer.Field("padding", &LayoutGroup::_padding)
            .Field("childAlignment", &LayoutGroup::_childAlignment)
            .Field("spacing", &HorizontalOrVerticalLayoutGroup::_spacing)
            .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::_childControlWidth)
            .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::_childControlHeight)
            .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::_childForceExpandWidth)
            .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::_childForceExpandHeight);
        return describer;
    };
    stackFields(registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup"));
    stackFields(registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup"));
    // The grid cannot use stackFields: its spacing is a different member under the same scene
    // name, and it has none of the child control or expand fields. The two LayoutGroup fields are
    // therefore repeated here.
    registry.Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("padding", &LayoutGroup::_padding)
        .Field("childAlignment", &LayoutGroup::_childAlignment)
        .Field("cellSize", &GridLayoutGroup::_cellSize)
        .Field("spacing", &GridLayoutGroup::_spacing)
        .Field("constraint", &GridLayoutGroup::_constraint)
        .Field("constraintCount", &GridLayoutGroup::_constraintCount);
    // Each axis has its own field, so width and height can be fitted independently.
    registry.Register<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::_horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::_verticalFit);
    registry.Register<LayoutElement>("LayoutElement")
        .Field("preferredWidth", &LayoutElement::_preferredWidth)
        .Field("preferredHeight", &LayoutElement::_preferredHeight)
        .Field("ignoreLayout", &LayoutElement::_ignoreLayout);
}

}  // namespace Vell::Engine
