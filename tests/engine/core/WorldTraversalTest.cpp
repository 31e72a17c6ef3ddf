/*
 * Checks that walking a world's active objects visits the same objects, in the same order, as
 * filtering the full walk. The fixture builds one scene and a tree that outlives scenes, and Visit
 * records names while handing the test's own answer back to the world, which uses it to decide
 * whether to go below an object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace Vell::Engine;

namespace {

// Active scene:  A (B (C), D off (E)), F      Surviving: G (H)
class WorldTraversal : public ::testing::Test {
protected:
    WorldTraversal() {
        world.NewScene("Start");
        GameObject& a = world.CreateObject("A");
        GameObject& b = world.CreateObject("B", &a);
        world.CreateObject("C", &b);
        GameObject& d = world.CreateObject("D", &a);
        world.CreateObject("E", &d);
        // E's own flag is left on, so E is inactive through its parent alone.
        d.SetActive(false);
        world.CreateObject("F");
        GameObject& g = world.CreateObject("G");
        world.CreateObject("H", &g);
        world.DontDestroyOnLoad(g);
    }
    std::vector<std::string> Visit(const std::function<bool(GameObject&)>& descend) {
        std::vector<std::string> names;
        world.VisitActiveObjects([&](GameObject& object) {
            // Recorded before descend is asked, so an object that stops the walk still appears in
            // the list.
            names.push_back(object.Name());
            return descend(object);
        });
        return names;
    }
    World world;
};

// The active objects in ForEachObject's order: what a filter on
// ActiveInHierarchy over ForEachObject gives, without walking inactive subtrees.
TEST_F(WorldTraversal, VisitsTheActiveObjectsInTheOrderOfEveryObject) {
    std::vector<std::string> filtered;
    world.ForEachObject([&](GameObject& object) {
        if (object.ActiveInHierarchy()) filtered.push_back(object.Name());
    });
    EXPECT_EQ(filtered, (std::vector<std::string>{"A", "B", "C", "F", "G", "H"}));
    EXPECT_EQ(Visit([](GameObject&) { return true; }), filtered);
}

TEST_F(WorldTraversal, AVisitorThatStopsAtAnObjectSkipsItsChildrenOnly) {
    EXPECT_EQ(Visit([](GameObject& object) { return object.Name() != "B" && object.Name() != "G"; }),
              (std::vector<std::string>{"A", "B", "F", "G"}));
    // Switching D on brings E back as well, between C and F.
    world.Find("D", true)->SetActive(true);
    EXPECT_EQ(Visit([](GameObject&) { return true; }), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H"}));
}

}  // namespace
