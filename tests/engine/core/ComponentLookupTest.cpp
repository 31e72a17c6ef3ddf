/*
 * Looks up components on one object by exact type, base class and plain interface, and checks that
 * results come in the order the components were added. Most expectations compare addresses,
 * because several components can match one query and the first has to win. Destroying a component
 * hides it from the lookups at once, with no world step in between. The last test extends the
 * search to a parent and a child.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"

using namespace Vell::Engine;

namespace {

// Not a Component, so a lookup by this type has to find it by the object's run-time type; the
// virtual destructor makes that possible.
struct Marker {
    virtual ~Marker() = default;
};
class Base : public Component {};
class Derived : public Base {};
class Other : public Component {};
class Marked : public Component, public Marker {};

// One object holding Other, Derived, Base, Marked (in that order).
class ComponentLookup : public ::testing::Test {
protected:
    ComponentLookup() : object(world.CreateObject("Holder")) {
        other = &object.AddComponent<Other>();
        derived = &object.AddComponent<Derived>();
        base = &object.AddComponent<Base>();
        marked = &object.AddComponent<Marked>();
    }
    // Must stay above `object`: members are initialized in declaration order, and the constructor
    // creates the object from this world.
    World world;
    GameObject& object;
    Other* other;
    Derived* derived;
    Base* base;
    Marked* marked;
};

TEST_F(ComponentLookup, FindsExactTypesBaseTypesAndInterfacesInOrder) {
    EXPECT_EQ(object.GetComponent<Other>(), other);
    EXPECT_EQ(object.GetComponent<Derived>(), derived);
    EXPECT_EQ(object.GetComponent<Base>(), static_cast<Base*>(derived));  // a derived type counts, first wins
    EXPECT_EQ(object.GetComponent<Component>(), static_cast<Component*>(other));
    // The cast matters: the Marker part of a Marked need not share the address of the whole
    // component.
    EXPECT_EQ(object.GetComponent<Marker>(), static_cast<Marker*>(marked));
    EXPECT_EQ(object.GetComponents<Base>(), (std::vector<Base*>{derived, base}));
    EXPECT_EQ(object.GetComponents<Marker>(), (std::vector<Marker*>{marked}));
    EXPECT_EQ(object.GetComponents<Component>().size(), 4u);
}

TEST_F(ComponentLookup, AComponentBeingDestroyedIsNotFound) {
    world.Destroy(derived);
    EXPECT_EQ(object.GetComponent<Derived>(), nullptr);
    // With the derived one gone, the component of exact type Base becomes the first match.
    EXPECT_EQ(object.GetComponent<Base>(), base);
    EXPECT_EQ(object.GetComponents<Base>(), (std::vector<Base*>{base}));
    world.Destroy(marked);
    EXPECT_EQ(object.GetComponent<Marker>(), nullptr);
}

TEST_F(ComponentLookup, ForEachComponentVisitsInOrderAndStopsWhenTold) {
    std::vector<Base*> seen;
    object.ForEachComponent<Base>([&](Base& found) {
        seen.push_back(&found);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<Base*>{derived, base}));

    seen.clear();
    object.ForEachComponent<Base>([&](Base& found) {
        seen.push_back(&found);
        return false;
    });
    EXPECT_EQ(seen, (std::vector<Base*>{derived}));

    int visits = 0;
    // The comma expression counts the visit and then returns true to carry on.
    object.ForEachComponent<Derived>([&](Derived&) { return ++visits, true; });
    world.Destroy(derived);
    object.ForEachComponent<Derived>([&](Derived&) { return ++visits, true; });
    // The one visit dates from before the destruction; the second pass finds nothing to call.
    EXPECT_EQ(visits, 1);
}

TEST_F(ComponentLookup, LooksUpTheParentsAndChildren) {
    GameObject& child = object.CreateChild("Child");
    Derived& own = child.AddComponent<Derived>();
    EXPECT_EQ(child.GetComponentInParent<Other>(), other);
    // The search starts at the child itself, so its own Derived wins over the parent's.
    EXPECT_EQ(child.GetComponentInParent<Base>(), static_cast<Base*>(&own));
    EXPECT_EQ(object.GetComponentInChildren<Derived>(), derived);
    // Here too the starting object comes first, then its children.
    EXPECT_EQ(object.GetComponentsInChildren<Derived>(), (std::vector<Derived*>{derived, &own}));
}

}  // namespace
