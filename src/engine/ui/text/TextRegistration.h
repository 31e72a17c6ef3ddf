#pragma once
// Registers the rich-text components with the component registry. Safe to
// call more than once.
//
//   Text   color, raycastTarget, text, fontSize, alignment (a TextAnchor name
//          or number), richText, lineSpacing (multiple of the line height)
namespace Vell::Engine {

void RegisterTextComponents();

}  // namespace Vell::Engine
