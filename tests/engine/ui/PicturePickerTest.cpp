// The desktop chooser: a program run on a thread of the picker's, standing in
// here for zenity with a small shell script.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

#include "support/TempFolder.h"
#include "engine/core/World.h"
#include "engine/ui/PicturePicker.h"

namespace Vell::Engine {
namespace {

class PicturePickerDesktop : public ::testing::Test {
protected:
    // A chooser that runs `body` as a shell script.
    std::filesystem::path Chooser(const std::string& body) {
        const auto path = folder / "chooser.sh";
        Testing::WriteFile(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0700);
        return path;
    }

    Testing::TempFolder folder{"vell-picker"};
    World world;
};

TEST_F(PicturePickerDesktop, TheChoiceArrivesOnTheMainThreadInALaterFrame) {
    struct Case {
        const char* script;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"echo /pictures/desk.png", std::string("/pictures/desk.png")},
        {"exit 1", std::nullopt},                        // cancelled
        {"echo /pictures/half.png; exit 5", std::nullopt},  // failed: its output is not a choice
    };
    for (const Case& c : cases) {
        PicturePicker picker(world);
        picker.SetChooserProgram(Chooser(c.script));
        int calls = 0;
        std::optional<std::string> answer = "unset";
        ASSERT_TRUE(picker.Open({"Choose", "image/png", 0}, [&](std::optional<std::string> path) {
            ++calls;
            answer = std::move(path);
        })) << c.script;
        EXPECT_FALSE(picker.Open({}, [](std::optional<std::string>) {})) << "one chooser at a time";
        picker.WaitForChooser();
        EXPECT_EQ(calls, 0) << "not on the chooser's thread";
        world.Step(1.0 / 60);
        EXPECT_EQ(calls, 1) << c.script;
        EXPECT_EQ(answer, c.answer) << c.script;
        EXPECT_FALSE(picker.IsOpen());
    }
}

TEST_F(PicturePickerDesktop, APickerGoneWhileItsChooserIsOpenEndsTheChooserAndAnswersNothing) {
    int calls = 0;
    {
        PicturePicker picker(world);
        // Stays open until it is ended, as a person would leave the dialogue.
        picker.SetChooserProgram(Chooser("exec sleep 600"));
        ASSERT_TRUE(picker.Open({"Choose", "image/png", 0}, [&](std::optional<std::string>) { ++calls; }));
    }  // ends the chooser and joins its thread; a sleep left behind would keep this test waiting
    world.Step(1.0 / 60);
    EXPECT_EQ(calls, 0);
}

TEST_F(PicturePickerDesktop, ANewChooserCanOpenOnceTheLastAnswered) {
    PicturePicker picker(world);
    picker.SetChooserProgram(Chooser("echo /pictures/first.png"));
    std::vector<std::optional<std::string>> answers;
    auto record = [&](std::optional<std::string> path) { answers.push_back(std::move(path)); };
    ASSERT_TRUE(picker.Open({"Choose", "image/png", 0}, record));
    picker.WaitForChooser();
    world.Step(1.0 / 60);
    picker.SetChooserProgram(Chooser("echo /pictures/second.png"));
    ASSERT_TRUE(picker.Open({"Choose", "image/png", 0}, record));
    picker.WaitForChooser();
    world.Step(1.0 / 60);
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::string("/pictures/first.png"),
                                                                 std::string("/pictures/second.png")}));
}

}  // namespace
}  // namespace Vell::Engine
