// Word rows: children set like words in a line of text.
#include <gtest/gtest.h>

#include "review/WordWrapLayoutGroup.h"

namespace Vell::Testing {
namespace {

using Engine::Rect;
using Engine::Vector2;

TEST(WordWrapLayout, ChildrenFlowIntoRowsThatWrapAtTheInnerWidth) {
    struct Case {
        const char* name;
        std::vector<Vector2> sizes;
        std::vector<Rect> placed;
    };
    // The row runs from x 10 to 110. In the first case the second child starts at 10 + 30 + 8 =
    // 48. Widths 46 + 8 + 46 make exactly 100 and still fit. After a wrap the next row starts
    // below the tallest child: 20 + 14 + 6 = 40.
    const Rect inner{10, 20, 100, 300};
    const std::vector<Case> cases = {
        {"one row", {{30, 10}, {30, 12}}, {{10, 20, 30, 10}, {48, 20, 30, 12}}},
        {"the third wraps; rows as tall as their tallest", {{40, 10}, {40, 14}, {40, 10}},
         {{10, 20, 40, 10}, {58, 20, 40, 14}, {10, 40, 40, 10}}},
        {"exactly the inner width still fits", {{46, 10}, {46, 10}}, {{10, 20, 46, 10}, {64, 20, 46, 10}}},
        {"a child wider than the row has a row of its own", {{20, 10}, {150, 10}, {20, 10}},
         {{10, 20, 20, 10}, {10, 36, 150, 10}, {10, 52, 20, 10}}},
        {"a wide first child starts the first row", {{150, 10}}, {{10, 20, 150, 10}}},
        {"no children", {}, {}},
    };
    UI::WordWrapLayoutGroup group;
    // 8 between neighbours in a row, 6 between rows; neither is added before the first child.
    group.SetSpacing({8, 6});
    for (const Case& c : cases) EXPECT_EQ(group.Arrange(c.sizes, inner), c.placed) << c.name;
}

}  // namespace
}  // namespace Vell::Testing
