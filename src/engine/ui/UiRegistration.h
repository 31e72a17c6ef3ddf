#pragma once
// Registers the UI components with the component registry so that scene
// files can name them. Safe to call more than once.
//
// Types and their scene fields (lowerCamelCase):
//   Canvas               referenceResolution, sortingOrder
//   CanvasGroup          alpha, interactable, blocksRaycasts, ignoreParentGroups
//   RectMask2D           -
//   Image                color, raycastTarget, sprite, cornerRadius
//   TextLine             color, raycastTarget, text, fontSize, alignment
//   Button               interactable, targetGraphic, colors, onClick, onPress, onRelease
//   Toggle               interactable, targetGraphic, colors, isOn, graphic, onValueChanged
//   Slider               interactable, targetGraphic, colors, minValue, maxValue, value,
//                        wholeNumbers, direction, fillRect, handleRect,
//                        onValueChanged, onDragBegin, onDragEnd
//   InputField           interactable, targetGraphic, colors, text, characterLimit,
//                        contentType, textComponent, placeholder,
//                        onValueChanged, onSubmit, onEndEdit
//   ScrollRect           horizontal, vertical, horizontalNormalizedPosition,
//                        verticalNormalizedPosition, viewport, content, onValueChanged
//   VerticalLayoutGroup / HorizontalLayoutGroup
//                        padding {left, right, top, bottom}, childAlignment, spacing,
//                        childControlWidth, childControlHeight,
//                        childForceExpandWidth, childForceExpandHeight
//   GridLayoutGroup      padding, childAlignment, cellSize, spacing, constraint, constraintCount
//   ContentSizeFitter    horizontalFit, verticalFit
//   LayoutElement        preferredWidth, preferredHeight, ignoreLayout
// Methods callable from scene-bound events: Button.Press; Toggle.SetIsOn(bool);
// Slider.SetValue(float); InputField.SetText(text), ActivateInputField,
// DeactivateInputField; ScrollRect.SetVerticalNormalizedPosition(float),
// SetHorizontalNormalizedPosition(float); Selectable types: SetInteractable(bool).
namespace Vell::Engine {

void RegisterUiComponents();

}  // namespace Vell::Engine
