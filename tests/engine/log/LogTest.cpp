/*
 * Checks that log observers receive level and text while their subscription handle lives, and that
 * ending one leaves others running. The fixture silences stderr, a setting shared by the whole
 * program, and restores it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"

using namespace Vell::Engine;

namespace {

class LogObservers : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderrEnabled(false); }
    void TearDown() override { Log::SetStderrEnabled(true); }
};

TEST_F(LogObservers, AnObserverSeesLinesUntilItsHandleEnds) {
    std::vector<std::string> seen;
    {
        // The inner scope ends this handle, so the later warning must not reach seen.
        Rx::Subscription observer = Log::AddObserver([&seen](LogLevel level, std::string_view line) {
            seen.push_back(std::string(ToString(level)) + " " + std::string(line));
        });
        Log::Info("first");
        Log::Error("second");
    }
    Log::Warning("after the handle");
    EXPECT_EQ(seen, (std::vector<std::string>{"INFO first", "ERROR second"}));
}

TEST_F(LogObservers, EndingOneObserverLeavesTheOthers) {
    std::vector<std::string> first, second;
    Rx::Subscription a = Log::AddObserver([&first](LogLevel, std::string_view line) { first.emplace_back(line); });
    Rx::Subscription b = Log::AddObserver([&second](LogLevel, std::string_view line) { second.emplace_back(line); });
    Log::Info("both");
    // Ends the first observer early by an explicit call; its list stops at one line while the
    // second gets both.
    a.Dispose();
    Log::Info("only the second");
    EXPECT_EQ(first, (std::vector<std::string>{"both"}));
    EXPECT_EQ(second, (std::vector<std::string>{"both", "only the second"}));
}

}  // namespace
