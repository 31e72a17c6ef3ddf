#pragma once
// A layout group that sets its children in rows like words in a line of
// text: left to right at their preferred sizes, spacing.x apart, starting a
// new row (spacing.y below, rows as tall as their tallest child) when the
// next child does not fit the inner width; a child wider than the row gets
// a row of its own. Its preferred size keeps the object's width and is as
// tall as the rows. Scene type "WordWrapLayoutGroup": padding, spacing.
#include <vector>

#include "engine/ui/LayoutGroup.h"

namespace Vell::UI {

class WordWrapLayoutGroup : public Engine::LayoutGroup {
public:
    Engine::Vector2 PreferredSize(const Engine::GameObject& object, const Engine::Rect& rect) const override;
    void LayoutChildren(Engine::GameObject& object, const Engine::Rect& rect) override;
    void SetSpacing(Engine::Vector2 spacing) { _spacing = spacing; }

    // Rectangles of children of these sizes in the inner rectangle.
    std::vector<Engine::Rect> Arrange(const std::vector<Engine::Vector2>& sizes, const Engine::Rect& inner) const;

private:
    friend void RegisterReviewComponents();
    std::vector<Engine::Vector2> ChildSizes(const Engine::GameObject& object, const Engine::Rect& rect) const;
    Engine::Vector2 _spacing{8, 8};
};

}  // namespace Vell::UI
