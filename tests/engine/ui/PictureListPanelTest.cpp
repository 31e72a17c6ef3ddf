// The in-app file list, driven by label through UIInput on a folder of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include "UiTestSupport.h"
#include "engine/ui/PictureListPanel.h"
#include "engine/ui/ScrollRect.h"
#include "support/TempFolder.h"

namespace Vell::Engine::Testing {
namespace {

using Vell::Testing::TempFolder;
using Vell::Testing::WriteFile;

// Each test gets a fresh folder tree and collects in answers whatever the panel's callback hands
// over. The helpers find the panel by object name in the world, so they also notice when it has
// gone.
class PictureList : public UiTest {
protected:
    PictureList() {
        // Holiday, Work and .secret exist only through the files written into them. The set mixes
        // what the list shows with what it leaves out: a capital extension, hidden names, and
        // c.png.txt, which has ".png" only in the middle.
        for (const char* file : {"a.png", "B.PNG", "notes.txt", ".hidden.png", "Holiday/beach.png",
                                 "Holiday/Deeper/deep.png", ".secret/inside.png", "Work/readme.txt", "c.png.txt",
                                 "shot10.png", "shot2.png", "shot02b.png"}) {
            WriteFile(folder / file, "x");
        }
        std::filesystem::create_directory(folder / "Empty");
    }

    PictureListPanel& Open(const std::filesystem::path& start) {
        // Answers are appended rather than overwritten, so a test can tell one answer from two.
        return PictureListPanel::Open(world, "Select a PNG image", start, [this](std::optional<std::string> path) {
            answers.push_back(path);
        });
    }

    // The row labels shown, top to bottom.
    std::vector<std::string> Rows() const {
        std::vector<std::string> labels;
        GameObject* panel = world.Find("PictureListPanel");
        // Without a panel the result is an empty list, which no folder with a parent can give, as
        // that has at least "../".
        if (!panel) return labels;
        for (Button* button : panel->GetComponentsInChildren<Button>()) {
            // Only objects named PictureListRow count, so any other button under the panel stays
            // out of the comparison.
            if (button->Owner().Name() == "PictureListRow") labels.push_back(UIInput::LabelOf(button->Owner()));
        }
        return labels;
    }

    // The tests run a frame before they look for a panel that should be gone.
    void Frame() { world.Step(1.0 / 60); }

    std::string FolderLine() const {
        GameObject* line = world.Find("PictureListFolder");
        // A missing line gives an empty text, so the ends_with checks fail with a message instead
        // of following a null pointer.
        return line && line->GetComponent<TextLine>() ? line->GetComponent<TextLine>()->Text() : "";
    }

    TempFolder folder{"vell-pictures"};
    // A nullopt entry is an answer without a picture; an empty vector means that no answer came.
    std::vector<std::optional<std::string>> answers;
};

TEST_F(PictureList, ListsFoldersThenPicturesAndLeavesOutHiddenAndOtherFiles) {
    Open(folder.Path());
    EXPECT_TRUE(UIInput::AnyLabelShows(world, "Select a PNG image"));
    // Case is ignored, or B.PNG would come before a.png. Digits count as numbers: plain text order
    // would give shot02b, shot10, shot2, but here 2 and 02 are equal, "." then sorts before "b",
    // and 10 comes last.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../", "Empty/", "Holiday/", "Work/", "a.png", "B.PNG", "shot2.png", "shot02b.png", "shot10.png"}));
    EXPECT_TRUE(FolderLine().ends_with(folder.Path().filename().string())) << FolderLine();
    // ClickByLabel returns an empty string when the click went through and an error text
    // otherwise.
    ASSERT_EQ(input.ClickByLabel("Holiday/"), "");
    EXPECT_TRUE(FolderLine().ends_with("/Holiday")) << FolderLine();
}

TEST_F(PictureList, FoldersOpenAndAPictureIsTheAnswer) {
    Open(folder.Path());
    ASSERT_EQ(input.ClickByLabel("Holiday/"), "");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../", "Deeper/", "beach.png"}));
    ASSERT_EQ(input.ClickByLabel("Deeper/"), "");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../", "deep.png"}));
    // Two steps up, from Deeper to Holiday and on to the start folder, which must list the same
    // rows as at first.
    ASSERT_EQ(input.ClickByLabel("../"), "");
    ASSERT_EQ(input.ClickByLabel("../"), "");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../", "Empty/", "Holiday/", "Work/", "a.png", "B.PNG", "shot2.png", "shot02b.png", "shot10.png"}));
    ASSERT_EQ(input.ClickByLabel("Empty/"), "");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../"}));
    EXPECT_TRUE(UIInput::AnyLabelShows(world, "No PNG pictures here."));
    ASSERT_EQ(input.ClickByLabel("../"), "");
    ASSERT_EQ(input.ClickByLabel("Holiday/"), "");
    // Seven folder rows were clicked by now, and none of them counts as an answer.
    EXPECT_TRUE(answers.empty());

    ASSERT_EQ(input.ClickByLabel("beach.png"), "");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (folder.Path() / "Holiday" / "beach.png").string());
    Frame();
    EXPECT_EQ(world.Find("PictureListPanel", true), nullptr);
    // The panel's own end must not add a nullopt after the choice, as its destruction from outside
    // does.
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(PictureList, CancelAnswersNothingOnce) {
    Open(folder.Path());
    ASSERT_EQ(input.ClickByLabel("PictureListCancelButton"), "");
    Frame();
    // Comparing the whole vector checks the value and that it came only once.
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(world.Find("PictureListPanel", true), nullptr);
}

TEST_F(PictureList, ItCoversWhatIsBelowIt) {
    MakeButton("Below", nullptr, Box(0, 0, 750, 1334), "Below");
    Open(folder.Path());
    // The panel catches the pointer at the centre of the button below, so the click is refused
    // with an error text.
    EXPECT_NE(input.ClickByLabel("Below"), "");
    ASSERT_EQ(input.ClickByLabel("Cancel"), "");
}

TEST_F(PictureList, AFolderThatCannotBeReadSaysSo) {
    Open(folder.Path());
    // The folder goes after the list was built, so its row is still there to click.
    std::filesystem::remove_all(folder / "Work");
    ASSERT_EQ(input.ClickByLabel("Work/"), "");
    EXPECT_TRUE(UIInput::AnyLabelShows(world, "This folder cannot be read."));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../"}));
    ASSERT_EQ(input.ClickByLabel("../"), "");
    // Going up reads the folder again: Work/ has now left the list.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../", "Empty/", "Holiday/", "a.png", "B.PNG", "shot2.png", "shot02b.png", "shot10.png"}));
    if (::geteuid() != 0) {  // the superuser reads any folder
        // The row stays clickable because only reading the folder itself is barred, not listing it
        // in its parent.
        std::filesystem::permissions(folder / "Holiday", std::filesystem::perms::none);
        ASSERT_EQ(input.ClickByLabel("Holiday/"), "");
        EXPECT_TRUE(UIInput::AnyLabelShows(world, "This folder cannot be read."));
    }
    EXPECT_TRUE(answers.empty());
}

TEST_F(PictureList, TheTopOfTheFileSystemHasNoParentRow) {
    Open("/");
    const auto rows = Rows();
    // front() on an empty vector is undefined, so the test stops here if nothing is listed.
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows.front(), "../");
}

TEST_F(PictureList, ALongListScrolls) {
    // Counting from 100 keeps the numbers at three digits, many100 to many129.
    for (int i = 0; i < 30; ++i) WriteFile(folder / ("many" + std::to_string(100 + i) + ".png"), "x");
    Open(folder.Path());
    GameObject* panel = world.Find("PictureListPanel");
    auto* scroll = panel->GetComponentInChildren<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    auto row = [&](const std::string& label) -> GameObject* {
        for (Button* button : panel->GetComponentsInChildren<Button>()) {
            if (UIInput::LabelOf(button->Owner()) == label) return &button->Owner();
        }
        return nullptr;
    };
    ASSERT_NE(row("a.png"), nullptr);
    ASSERT_NE(row("many129.png"), nullptr);
    // The rows get their places from the layout, so it is brought up to date before any rectangle
    // is read.
    Canvas::UpdateAllLayouts(world);
    const Rect view = ResolvePlacement(*scroll->Viewport()).CanvasBounds();
    EXPECT_GT(ResolvePlacement(*row("many129.png")).CanvasBounds().y, view.y + view.height);  // out of view

    const Rect start = ResolvePlacement(*row("a.png")).CanvasBounds();
    const Vector2 grip{start.x + start.width / 2, start.y + start.height / 2};
    input.PointerDown(grip);
    // Ten moves of 300 drag the row up by 3000, far past the end of the list, so the position has
    // to stop at its limit.
    for (int step = 1; step <= 10; ++step) input.PointerMove({grip.x, grip.y - 300.0f * step});
    input.PointerUp({grip.x, grip.y - 3000});
    // 0 is the bottom of the list.
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    EXPECT_TRUE(answers.empty());  // a drag is not a click
    Canvas::UpdateAllLayouts(world);
    // The three shot pictures sort after many129.png, so the check is that this row lies inside
    // the view, not that it ends it. The half unit allows for rounding.
    const Rect last = ResolvePlacement(*row("many129.png")).CanvasBounds();
    EXPECT_GE(last.y, view.y);
    EXPECT_LE(last.y + last.height, view.y + view.height + 0.5f);
    ASSERT_EQ(input.ClickByLabel("many129.png"), "");
    EXPECT_EQ(answers.back(), (folder / "many129.png").string());
}

TEST_F(PictureList, DestroyedFromOutsideItAnswersNothingAndDismissedNotAtAll) {
    Open(folder.Path());
    world.Destroy(world.Find("PictureListPanel"));
    Frame();
    // Whoever opened the panel still gets an answer when something else destroys it.
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt}));

    answers.clear();
    Open(folder.Path()).Dismiss();
    Frame();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(world.Find("PictureListPanel", true), nullptr);
}

TEST_F(PictureList, AsAWayItAnswersChosenOrCancelled) {
    std::vector<PickAnswer> replies;
    {
        PictureListWay way(world, folder.Path());
        way.Start({"Select a PNG image", "image/png", 512}, [&](PickAnswer a) { replies.push_back(a); });
        ASSERT_EQ(input.ClickByLabel("a.png"), "");
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Outcome, PickOutcome::Chosen);
    EXPECT_EQ(replies[0].Path, (folder / "a.png").string());
    // The answered panel has to go before the next one opens, or two buttons could show the same
    // label and ClickByLabel would refuse.
    Frame();
    {
        PictureListWay way(world, folder.Path());
        way.Start({"Select a PNG image", "image/png", 512}, [&](PickAnswer a) { replies.push_back(a); });
        ASSERT_EQ(input.ClickByLabel("Cancel"), "");
    }
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].Outcome, PickOutcome::Cancelled);
    Frame();
    {
        PictureListWay way(world, folder.Path());
        way.Start({"Select a PNG image", "image/png", 512}, [&](PickAnswer a) { replies.push_back(a); });
        ASSERT_NE(world.Find("PictureListPanel"), nullptr);
    }  // the way ends before an answer: the panel goes, no reply
    Frame();
    EXPECT_EQ(world.Find("PictureListPanel", true), nullptr);
    EXPECT_EQ(replies.size(), 2u);
}

TEST(PictureListStart, ThePicturesFolderComesFromTheEnvironment) {
    TempFolder home{"vell-home"};
    // Unset and set to an empty text are different states, so the flag is kept apart from the
    // value for the restore.
    const bool savedHome = std::getenv("HOME"), savedPictures = std::getenv("XDG_PICTURES_DIR"),
               savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned.
    const std::string keepHome = savedHome ? std::getenv("HOME") : "";
    const std::string keepPictures = savedPictures ? std::getenv("XDG_PICTURES_DIR") : "";
    const std::string keepConfig = savedConfig ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    ::unsetenv("XDG_PICTURES_DIR");
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    // Each step below adds one source and shows which wins: the variable, then the user-dirs file,
    // then Pictures, then home. EXPECT is used throughout, so a failed check still reaches the
    // restore.
    EXPECT_EQ(PictureListWay::DefaultStartFolder(), home.Path());  // no Pictures folder: home
    std::filesystem::create_directory(home / "Pictures");
    EXPECT_EQ(PictureListWay::DefaultStartFolder(), home / "Pictures");
    WriteFile(home / "config" / "user-dirs.dirs", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PictureListWay::DefaultStartFolder(), home / "Pictures");  // named but missing
    std::filesystem::create_directory(home / "Bilder");
    EXPECT_EQ(PictureListWay::DefaultStartFolder(), home / "Bilder");
    std::filesystem::create_directory(home / "Mine");
    ::setenv("XDG_PICTURES_DIR", (home / "Mine").c_str(), 1);
    EXPECT_EQ(PictureListWay::DefaultStartFolder(), home / "Mine");

    auto restore = [](const char* name, bool saved, const std::string& value) {
        if (saved) {
            ::setenv(name, value.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    restore("HOME", savedHome, keepHome);
    restore("XDG_PICTURES_DIR", savedPictures, keepPictures);
    restore("XDG_CONFIG_HOME", savedConfig, keepConfig);
}

}  // namespace
}  // namespace Vell::Engine::Testing
