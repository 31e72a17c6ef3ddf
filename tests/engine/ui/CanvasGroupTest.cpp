/*
 * Checks how canvas groups combine along the path from an object up through its parents. Alphas
 * multiply, one forbidding group is enough to block interaction, and a group that ignores its
 * parents ends the walk after its own object. The button and image on the leaf show the outcome as
 * a state tint.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace Vell::Engine;

namespace {

// Top > Middle > Leaf, each with its own groups; the leaf holds a button on an image.
class CanvasGroupRules : public ::testing::Test {
protected:
    CanvasGroupRules()
        : top(world.CreateObject("Top")), middle(world.CreateObject("Middle", &top)),
          leaf(world.CreateObject("Leaf", &middle)) {
        image = &leaf.AddComponent<Image>();
        button = &leaf.AddComponent<Button>();
    }
    // Every call adds another group, so calling it twice for one object stacks two groups there.
    CanvasGroup& Group(GameObject& object, float alpha, bool interactable = true, bool ignoreParents = false) {
        auto& group = object.AddComponent<CanvasGroup>();
        group.SetAlpha(alpha);
        group.SetInteractable(interactable);
        group.SetIgnoreParentGroups(ignoreParents);
        return group;
    }
    // Must stay declared before the references: members are initialised in this order, and the
    // objects are created from the world.
    World world;
    GameObject& top;
    GameObject& middle;
    GameObject& leaf;
    Image* image;
    Button* button;
};

TEST_F(CanvasGroupRules, AlphasMultiplyUpTheParentsAndOnOneObject) {
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 1);
    Group(top, 0.5f);
    Group(middle, 0.5f);
    Group(middle, 0.8f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.2f);
    // Groups below an object don't count for it: only Top's own 0.5 applies.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(top), 0.5f);
}

TEST_F(CanvasGroupRules, AGroupIgnoringItsParentsStartsAfreshAndADisabledGroupCountsForNothing) {
    Group(top, 0.5f, false);
    Group(middle, 0.4f, true, true);
    Group(middle, 0.5f);  // a second group on the same object still counts
    // 0.4 * 0.5 = 0.2; Top's alpha would have made it 0.1, and its ban on interaction is cut off
    // as well.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.2f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(leaf));
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(top));

    CanvasGroup& off = Group(leaf, 0.1f, false);
    off.SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.2f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(leaf));
}

TEST_F(CanvasGroupRules, AnyGroupForbiddingInteractionOnTheWayUpDisablesTheButton) {
    Group(middle, 1, true);
    Group(middle, 1, false);  // after an interactable group on the same object
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf));
    EXPECT_FALSE(button->IsInteractable());
    // The tint is brought up to date on request here, so it has to be refreshed before it is
    // compared.
    button->RefreshTint();
    EXPECT_EQ(image->StateTint(), button->Colors().disabledColor);

    Group(leaf, 1, false, true);  // a forbidding group that ignores its parents still forbids
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf));
}

TEST_F(CanvasGroupRules, AGroupIgnoringItsParentsShieldsFromAForbiddingGroupAbove) {
    Group(top, 1, false);
    EXPECT_FALSE(button->IsInteractable());
    // The leaf's own group allows interaction and stops the walk, so Top's ban never reaches the
    // button.
    Group(leaf, 1, true, true);
    EXPECT_TRUE(button->IsInteractable());
    button->RefreshTint();
    EXPECT_EQ(image->StateTint(), button->Colors().normalColor);
}

}  // namespace
