/*
 * Builds small scenes of images, canvases, groups and masks, turns them into a DrawList with
 * Canvas::BuildFrame and reads the commands back. The order of the commands is the painting order,
 * so a later quad covers an earlier one; colours identify the objects. The last two tests step the
 * world with a UiRuntime attached, which draws and presents a frame and handles posted input
 * during the step.
 */
#include <gtest/gtest.h>

#include <variant>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UiRuntime.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

class CanvasDrawing : public UiTest {
protected:
    // An image with no sprite is drawn as a DrawQuad, which QuadColors can find by its colour. The
    // image is returned so that a test can change it or use its owner as a parent.
    Image& Quad(const std::string& name, GameObject* parent, const RectTransform& rect, Color color) {
        Image& image = Make(name, parent, rect).AddComponent<Image>();
        image.SetColor(color);
        return image;
    }
    // Each call starts from an empty list, so a test can change the scene and draw again without
    // seeing earlier commands.
    DrawList Draw() {
        DrawList list;
        Canvas::BuildFrame(world, list);
        return list;
    }
    // Commands of other kinds, such as clips and sprite images, are skipped; the quads keep their
    // painting order.
    static std::vector<Color> QuadColors(const DrawList& list) {
        std::vector<Color> colors;
        for (auto& command : list.Commands()) {
            if (auto* quad = std::get_if<DrawQuad>(&command)) colors.push_back(quad->color);
        }
        return colors;
    }
};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

TEST_F(CanvasDrawing, DrawsParentsBeforeChildrenAndSiblingsInOrderSkippingInactiveObjects) {
    Image& a = Quad("A", nullptr, Box(0, 0, 100, 100), kRed);
    Quad("A1", &a.Owner(), Box(10, 10, 10, 10), kGreen);
    Quad("B", nullptr, Box(0, 0, 50, 50), kBlue);
    Image& hidden = Quad("Hidden", nullptr, Box(0, 0, 50, 50), kGrey);
    Quad("UnderHidden", &hidden.Owner(), Box(0, 0, 50, 50), kGrey);
    // Only the parent is switched off, and UnderHidden must go with it: neither grey quad may
    // appear.
    hidden.Owner().SetActive(false);
    EXPECT_EQ(QuadColors(Draw()), (std::vector<Color>{kRed, kGreen, kBlue}));

    // Moving A to the end takes its subtree along, so A1 is still drawn straight after A.
    a.Owner().SetAsLastSibling();
    EXPECT_EQ(QuadColors(Draw()), (std::vector<Color>{kBlue, kRed, kGreen}));

    // A disabled graphic is not drawn; its children still are.
    a.SetEnabled(false);
    EXPECT_EQ(QuadColors(Draw()), (std::vector<Color>{kBlue, kGreen}));
}

TEST_F(CanvasDrawing, CanvasGroupAlphasMultiplyDownTheTree) {
    GameObject& outer = Make("Outer", nullptr, Stretch());
    outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Quad("Half", &outer, Box(0, 0, 10, 10), Color{1, 1, 1, 1});
    GameObject& inner = Make("Inner", &outer, Stretch());
    inner.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Quad("Quarter", &inner, Box(0, 0, 10, 10), Color{1, 1, 1, 0.8f});
    auto colors = QuadColors(Draw());
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_FLOAT_EQ(colors[0].a, 0.5f);
    // Both groups and the quad's own alpha count: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(colors[1].a, 0.2f);

    // Alpha 0 draws nothing below the group; values outside 0..1 count as the nearer end.
    outer.GetComponent<CanvasGroup>()->SetAlpha(0);
    EXPECT_TRUE(QuadColors(Draw()).empty());
    outer.GetComponent<CanvasGroup>()->SetAlpha(-2);
    EXPECT_TRUE(QuadColors(Draw()).empty());
    outer.GetComponent<CanvasGroup>()->SetAlpha(3);
    // The first quad is the one directly under Outer, so the clamped 1 shows unchanged. If nothing
    // was drawn, at() throws instead of reading past the end.
    EXPECT_FLOAT_EQ(QuadColors(Draw()).at(0).a, 1);
}

TEST_F(CanvasDrawing, ImagesDrawPicturesOrRoundedQuadsWithTheirRotation) {
    Image& needle = Quad("Needle", nullptr, Box(100, 100, 20, 200), kRed);
    needle.SetSprite(ResourcePath{"Images/dot"});
    // The position is where the pivot sits, so a new pivot needs a new position to keep the box in
    // place: 100 + 0.5 * 20 = 110 across and 100 + 1 * 200 = 300 down.
    needle.Owner().Rect().pivot = {0.5f, 1};
    needle.Owner().Rect().anchoredPosition = {110, 300};
    needle.Owner().Rect().localRotation = 30;
    Image& panel = Quad("Panel", nullptr, Box(0, 400, 300, 100), kBlue);
    panel.SetCornerRadius(12);
    panel.Owner().Rect().pivot = {0.5f, 0.5f};
    panel.Owner().Rect().anchoredPosition = {150, 450};
    panel.Owner().Rect().localScale = {0.5f, 0.5f};

    DrawList list = Draw();
    // One command per image: a sprite replaces the plain quad rather than being drawn over it.
    ASSERT_EQ(list.Size(), 2u);
    auto* image = std::get_if<DrawImage>(&list.Commands()[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->resource, "Images/dot");
    // The rectangle is the one before rotation; the angle and the pivot travel beside it for the
    // renderer to apply.
    EXPECT_TRUE(Near(image->rect, {100, 100, 20, 200})) << Show(image->rect);
    EXPECT_NEAR(image->rotation, 30, 1e-3);
    EXPECT_EQ(image->pivot, (Vector2{0.5f, 1}));
    EXPECT_EQ(image->tint, kRed);

    auto* quad = std::get_if<DrawQuad>(&list.Commands()[1]);
    ASSERT_NE(quad, nullptr);
    // Scaled to half about its own pivot (its centre, 150, 450); the radius scales too.
    EXPECT_TRUE(Near(quad->rect, {75, 425, 150, 50})) << Show(quad->rect);
    EXPECT_FLOAT_EQ(quad->cornerRadius, 6);
}

TEST_F(CanvasDrawing, MasksClipTheirChildrenWithNestedClipsNarrowed) {
    GameObject& mask = Make("Mask", nullptr, Box(100, 100, 200, 200));
    mask.AddComponent<RectMask2D>();
    Quad("Back", &mask, Stretch(), kGrey);
    // Inner's box is relative to Mask, so it covers 250 to 450 on the canvas. Mask ends at 300,
    // which leaves a clip of 50 x 50.
    GameObject& inner = Make("Inner", &mask, Box(150, 150, 200, 200));
    inner.AddComponent<RectMask2D>();
    Quad("Deep", &inner, Stretch(), kRed);

    DrawList list = Draw();
    std::vector<Rect> clips;
    int depth = 0, deepest = 0;
    for (auto& command : list.Commands()) {
        if (auto* push = std::get_if<PushClip>(&command)) {
            clips.push_back(push->rect);
            deepest = std::max(deepest, ++depth);
        } else if (std::holds_alternative<PopClip>(command)) {
            --depth;
        }
    }
    // Every push needs its pop, or the clip would leak onto whatever is drawn next.
    EXPECT_EQ(depth, 0);
    // The inner clip is pushed while the outer one is still open, not after it has been closed.
    EXPECT_EQ(deepest, 2);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_TRUE(Near(clips[0], {100, 100, 200, 200}));
    EXPECT_TRUE(Near(clips[1], {250, 250, 50, 50})) << Show(clips[1]);
}

TEST_F(CanvasDrawing, RootCanvasesDrawBySortingOrder) {
    Quad("Scene", nullptr, Stretch(), kRed);
    GameObject& overlay = world.CreateObject("Overlay");
    overlay.AddComponent<Canvas>().SetSortingOrder(10);
    Quad("Cover", &overlay, Stretch(), kBlue);
    // Created last but drawn first: the sorting order outweighs the order of creation. The red
    // quad's canvas falls between -1 and 10.
    GameObject& under = world.CreateObject("Under");
    under.AddComponent<Canvas>().SetSortingOrder(-1);
    Quad("Backdrop", &under, Stretch(), kGreen);
    EXPECT_EQ(QuadColors(Draw()), (std::vector<Color>{kGreen, kRed, kBlue}));
    // Hits go the other way: the overlay's quad is on top.
    auto hits = Canvas::RaycastAll(world, {375, 667});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits.front().object->Name(), "Cover");
    EXPECT_EQ(hits.back().object->Name(), "Backdrop");
}

// A root canvas is a canvas with no canvas above it, however deep under plain
// objects; one under an inactive object is not drawn, and one under another
// canvas is drawn with that canvas (its sorting order counts for nothing).
TEST_F(CanvasDrawing, RootCanvasesAreFoundUnderPlainObjectsButNotUnderInactiveOnesOrOtherCanvases) {
    Quad("Scene", nullptr, Stretch(), kRed);
    GameObject& holder = world.CreateObject("Holder");
    GameObject& deep = world.CreateObject("Deep", &world.CreateObject("Between", &holder));
    deep.AddComponent<Canvas>().SetSortingOrder(5);
    Quad("DeepQuad", &deep, Stretch(), kBlue);
    GameObject& nested = world.CreateObject("Nested", &deep);
    // If this order counted, green would be drawn first; instead it follows the blue quad of the
    // canvas it sits in.
    nested.AddComponent<Canvas>().SetSortingOrder(-100);
    Quad("NestedQuad", &nested, Stretch(), kGreen);
    GameObject& off = world.CreateObject("Off");
    off.SetActive(false);
    GameObject& hidden = world.CreateObject("Hidden", &off);
    hidden.AddComponent<Canvas>().SetSortingOrder(1);
    Quad("HiddenQuad", &hidden, Stretch(), kGrey);
    EXPECT_EQ(QuadColors(Draw()), (std::vector<Color>{kRed, kBlue, kGreen}));
    auto roots = Canvas::RootCanvases(world);
    // The two roots are the canvas holding Scene and Deep. Nested has a canvas above it, and
    // Hidden is under an inactive object.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(&roots[1]->Owner(), &deep);
    off.SetActive(true);
    // Once active, Hidden's canvas takes its place by order 1, before Deep's 5, although it was
    // created later.
    EXPECT_EQ(QuadColors(Draw()), (std::vector<Color>{kRed, kGrey, kBlue, kGreen}));
    // Only the top of the chain is named, and no step follows, so everything below it must drop
    // out of the very next frame.
    world.Destroy(&holder);
    EXPECT_EQ(QuadColors(Draw()), (std::vector<Color>{kRed, kGrey})) << "a canvas about to be destroyed is drawn";
}

TEST_F(CanvasDrawing, TheRuntimeDrawsInTheRenderPhaseAndHandsTheListOn) {
    Quad("Scene", nullptr, Stretch(), kRed);
    UiRuntime runtime(world);
    int presented = 0;
    size_t commands = 0;
    runtime.SetPresenter([&](const DrawList& list) {
        ++presented;
        commands = list.Size();
    });
    // One step must present exactly once. The presenter gets the list by reference and keeps only
    // its size; the same frame can be read from the runtime afterwards.
    world.Step(1.0 / 60);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(commands, 1u);
    EXPECT_EQ(runtime.Frame().Size(), 1u);
}

TEST_F(CanvasDrawing, PostedEventsAreHandledInTheNextInputPhaseInOrder) {
    UiRuntime runtime(world);
    Button& button = MakeButton("Ok", nullptr, Box(0, 0, 100, 100));
    int clicks = 0;
    Counter(button.OnClick(), clicks);
    runtime.SetMapping(CanvasMapping::Fit(1500, 2668));  // twice the canvas: pixels (100, 100) are (50, 50)
    runtime.Post(InputEvent{InputEventType::PointerDown, {100, 100}});
    runtime.Post(InputEvent{InputEventType::PointerUp, {100, 100}});
    // Post only queues; nothing reaches the button until the world steps.
    EXPECT_EQ(clicks, 0);
    world.Step(1.0 / 60);
    // A press and a release handled in the same step still make a click, provided they are taken
    // in the order posted.
    EXPECT_EQ(clicks, 1);
    world.Step(1.0 / 60);
    // The queue was emptied by the first step, so a second one must not replay the click.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
