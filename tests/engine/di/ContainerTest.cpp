/*
 * Tests the dependency container from binding to disposal, using small types that count their
 * constructions or write their lifecycle calls into one shared list. A binding describes how to
 * get an instance; Resolve makes it on first use and keeps it, InitializeAll then runs the start
 * hooks, and disposing or destroying the container runs the end hooks in reverse. Order is checked
 * by comparing the whole call list, and identity by comparing addresses. Failures are checked
 * through ResolveError and its text.
 */
#include "engine/di/Container.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Vell::Engine::Di {
namespace {

using Calls = std::vector<std::string>;

// A stand-in for the start-up graph: reducers, an initializable root and a
// manager that needs the root and reads it in its own Initialize.
struct Reducers {
    Reducers() { ++made; }
    // Static, so the count carries over between tests; the fixture's SetUp sets it back to 0.
    static inline int made = 0;
};

struct Root : IInitializable, ILateDisposable {
    // Resolving from inside the constructor nests one making in another, which is how the
    // container learns what needed a missing type.
    explicit Root(Container& c) : reducers(c.Resolve<Reducers>()), calls(c.Resolve<Calls>()) {}
    void Initialize() override {
        calls.push_back("Root.Initialize");
        // Stays 0 until this runs, so a reader that sees 42 proves that Root was initialized
        // first.
        store = 42;
    }
    void LateDispose() override { calls.push_back("Root.LateDispose"); }
    Reducers& reducers;
    Calls& calls;
    int store = 0;
};

struct IDataManager {
    virtual ~IDataManager() = default;
    virtual int Read() const = 0;
};

// Two bases before the interface, so the interface pointer differs from the
// object's address and a wrong cast would show.
struct Padding {
    virtual ~Padding() = default;
    double padding = 1;
};

struct DataManager : Padding, IDataManager, IInitializable, ILateDisposable {
    // Takes its dependencies directly instead of a container, so its bindings supply a method that
    // resolves both.
    DataManager(Root& root, Calls& calls) : root(root), calls(calls) {}
    void Initialize() override {
        calls.push_back("DataManager.Initialize saw store " + std::to_string(root.store));
    }
    void LateDispose() override { calls.push_back("DataManager.LateDispose"); }
    int Read() const override { return root.store; }
    Root& root;
    Calls& calls;
};

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reducers::made = 0;
        // The container borrows this vector, so objects that resolve Calls write into the very
        // list the tests compare.
        container.BindInstance(calls);
    }
    void BindStartUp() {
        container.Bind<Reducers>();
        container.Bind<Root>();
        container.Bind<DataManager, IDataManager>().FromMethod([](Container& c) {
            return std::make_shared<DataManager>(c.Resolve<Root>(), c.Resolve<Calls>());
        });
    }

    // Must stay declared before container. Members are destroyed in reverse, and the container's
    // end runs LateDispose on objects that still write here.
    Calls calls;
    Container container;
};

TEST_F(ContainerTest, SingleInstanceIsMadeOnceOnFirstResolve) {
    container.Bind<Reducers>();
    // Binding alone constructs nothing.
    EXPECT_EQ(Reducers::made, 0);
    Reducers& first = container.Resolve<Reducers>();
    Reducers& second = container.Resolve<Reducers>();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Reducers::made, 1);
}

TEST_F(ContainerTest, DependenciesAreResolvedByTypeAndContractsShareTheInstance) {
    BindStartUp();
    auto& manager = container.Resolve<DataManager>();
    IDataManager& asInterface = container.Resolve<IDataManager>();
    // The cast applies the offset of the IDataManager base, so the two are equal here, while the
    // raw addresses compared next differ because Padding comes first in the object.
    EXPECT_EQ(&asInterface, static_cast<IDataManager*>(&manager));
    EXPECT_NE(static_cast<void*>(&asInterface), static_cast<void*>(&manager));
    // Root and Reducers were made as a side effect of making the manager; resolving them
    // afterwards must return those same instances.
    EXPECT_EQ(&manager.root, &container.Resolve<Root>());
    EXPECT_EQ(&manager.root.reducers, &container.Resolve<Reducers>());
    EXPECT_EQ(Reducers::made, 1);
}

TEST_F(ContainerTest, InitializeAllRunsInBindingOrderWhateverTheOrderOfMaking) {
    BindStartUp();
    container.Resolve<IDataManager>();  // makes DataManager, and Root inside it
    container.InitializeAll();
    // Had DataManager been initialized first, its entry would say "saw store 0".
    EXPECT_EQ(calls, (Calls{"Root.Initialize", "DataManager.Initialize saw store 42"}));
    EXPECT_EQ(container.Resolve<IDataManager>().Read(), 42);

    // Once each, also when called again after a further binding.
    struct Late : IInitializable {
        explicit Late(Container& c) : calls(c.Resolve<Calls>()) {}
        void Initialize() override { calls.push_back("Late.Initialize"); }
        Calls& calls;
    };
    container.Bind<Late>();
    // The first two entries stay single: this second call reaches Late and leaves the objects
    // already initialized alone.
    container.InitializeAll();
    EXPECT_EQ(calls, (Calls{"Root.Initialize", "DataManager.Initialize saw store 42", "Late.Initialize"}));
}

struct Eager {
    Eager() { ++made; }
    static inline int made = 0;
};

TEST_F(ContainerTest, InitializeAllMakesInitializablesAndNonLazyInstancesOnly) {
    Eager::made = 0;  // counted across the whole program otherwise
    container.Bind<Reducers>();
    container.Bind<Root>();
    container.Bind<Eager>().NonLazy();
    container.InitializeAll();
    EXPECT_EQ(Eager::made, 1);
    EXPECT_EQ(Reducers::made, 1);  // made because Root needs it
    // Root was never resolved by the test; InitializeAll made it because it is an IInitializable.
    EXPECT_EQ(calls, Calls{"Root.Initialize"});

    // Here Reducers has neither a hook, nor NonLazy, nor anything that needs it, so InitializeAll
    // leaves it unmade and the count stays at 1 from above.
    Container lazy;
    lazy.Bind<Reducers>();
    lazy.InitializeAll();
    EXPECT_EQ(Reducers::made, 1);
}

TEST_F(ContainerTest, MissingBindingNamesTheTypeAndWhatNeededIt) {
    container.Bind<Root>();  // Reducers is not bound
    try {
        container.Resolve<Root>();
        FAIL() << "expected a ResolveError";
    } catch (const ResolveError& error) {
        // Compared in full, so renaming these structs or moving them to another namespace changes
        // the expected text.
        EXPECT_STREQ(error.what(),
                     "No binding for Vell::Engine::Di::(anonymous namespace)::Reducers "
                     "(needed while making Vell::Engine::Di::(anonymous namespace)::Root)");
    }
    // Nothing half-made is kept: binding the dependency later makes it work.
    container.Bind<Reducers>();
    EXPECT_NO_THROW(container.Resolve<Root>());
    // For a type with no binding, Resolve throws, whereas TryResolve reports the same state as
    // null.
    EXPECT_THROW(container.Resolve<IDataManager>(), ResolveError);
    EXPECT_EQ(container.TryResolve<IDataManager>(), nullptr);
    EXPECT_FALSE(container.HasBinding<IDataManager>());
    EXPECT_TRUE(container.HasBinding<Root>());
}

TEST_F(ContainerTest, SeveralBindingsOfOneContractAreAmbiguousButAllResolve) {
    struct Named {
        std::string name;
    };
    auto first = std::make_shared<Named>(Named{"first"});
    auto second = std::make_shared<Named>(Named{"second"});
    container.Bind<Named>().FromInstance(first);
    container.Bind<Named>().FromInstance(second);
    // Resolve refuses to pick between two candidates; ResolveAll returns both in binding order.
    EXPECT_THROW(container.Resolve<Named>(), ResolveError);
    auto all = container.ResolveAll<Named>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, "first");
    EXPECT_EQ(all[1]->name, "second");
}

struct CycleB;
struct CycleA {
    explicit CycleA(Container& c);
};
struct CycleB {
    explicit CycleB(Container& c) { c.Resolve<CycleA>(); }
};
// Defined down here because the two constructors name each other's type.
CycleA::CycleA(Container& c) { c.Resolve<CycleB>(); }

TEST_F(ContainerTest, ConstructorCycleIsAnErrorNamingTheChain) {
    container.Bind<CycleA>();
    container.Bind<CycleB>();
    try {
        // CycleA's constructor asks for CycleB, whose constructor asks for CycleA again while the
        // first is still being built. There is no finished object to hand back, so the chain is
        // reported instead of recursing without end.
        container.Resolve<CycleA>();
        FAIL() << "expected a ResolveError";
    } catch (const ResolveError& error) {
        std::string text = error.what();
        EXPECT_NE(text.find("Circular dependency: "), std::string::npos) << text;
        EXPECT_NE(text.find("CycleA -> Vell::Engine::Di::(anonymous namespace)::CycleB -> "), std::string::npos)
            << text;
    }
}

struct Left;
struct Right {
    // Runs once the object exists, which is what lets two types hold pointers to each other where
    // constructors could not.
    void Inject(Container& c) { left = &c.Resolve<Left>(); }
    Left* left = nullptr;
};
struct Left {
    void Inject(Container& c) { right = &c.Resolve<Right>(); }
    Right* right = nullptr;
};

TEST_F(ContainerTest, InjectMethodsMayReferToEachOther) {
    container.Bind<Left>();
    container.Bind<Right>();
    // Making Left calls its Inject, which makes Right; Right's Inject then asks for Left and gets
    // the instance already under way, so both pointers are set when this returns.
    Left& left = container.Resolve<Left>();
    ASSERT_NE(left.right, nullptr);
    EXPECT_EQ(left.right->left, &left);
    EXPECT_EQ(left.right, &container.Resolve<Right>());
}

struct NeedsReducers {
    void Inject(Container& c) { reducers = &c.Resolve<Reducers>(); }
    Reducers* reducers = nullptr;
};

TEST_F(ContainerTest, InjectFillsAnObjectTheContainerDidNotMake) {
    container.Bind<Reducers>();
    NeedsReducers outside;
    // The container sets the pointer but does not take over the object, which remains a local of
    // the test.
    container.Inject(outside);
    EXPECT_EQ(outside.reducers, &container.Resolve<Reducers>());
    Reducers plain;
    container.Inject(plain);  // no Inject member: nothing to do
}

TEST_F(ContainerTest, LateDisposeRunsInReverseBindingOrderForInstancesHandedOut) {
    {
        // A container of its own, so that the closing brace triggers disposal while calls is still
        // there to be checked.
        Container scoped;
        scoped.BindInstance(calls);
        scoped.Bind<Reducers>();
        scoped.Bind<Root>();
        scoped.Bind<DataManager, IDataManager>().FromMethod([](Container& c) {
            return std::make_shared<DataManager>(c.Resolve<Root>(), c.Resolve<Calls>());
        });
        // Bound but not resolved. Disposal must not create it just to dispose of it, and would
        // fail the test if it did.
        struct NeverMade : ILateDisposable {
            void LateDispose() override { ADD_FAILURE() << "not handed out"; }
        };
        scoped.Bind<NeverMade>();
        scoped.Resolve<Root>();
        scoped.Resolve<DataManager>();  // made after Root, bound after it
        calls.clear();
    }
    EXPECT_EQ(calls, (Calls{"DataManager.LateDispose", "Root.LateDispose"}));
}

TEST_F(ContainerTest, FailingLateDisposeIsLoggedAndTheOthersStillRun) {
    // Bound after Root, so in reverse order it is disposed first. Root's entry in calls therefore
    // shows that disposal went on past the exception.
    struct Throws : ILateDisposable {
        void LateDispose() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> errors;
    Rx::Subscription observer = Log::AddObserver([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    container.Bind<Reducers>();
    container.Bind<Root>();
    container.Bind<Throws>();
    container.Resolve<Root>();
    container.Resolve<Throws>();
    container.Dispose();
    observer.Dispose();
    EXPECT_EQ(calls, Calls{"Root.LateDispose"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    // Root is still bound and was resolved before, yet a disposed container no longer hands it
    // out.
    EXPECT_THROW(container.Resolve<Root>(), ResolveError);
}

TEST_F(ContainerTest, BorrowedInstancesAreNotDestroyedWithTheContainer) {
    struct Tracked {
        // Writes through the pointer on destruction, so the flag must outlive the object and its
        // copies.
        ~Tracked() { *alive = false; }
        bool* alive;
    };
    bool alive = true;
    {
        Tracked tracked{&alive};
        {
            Container scoped;
            scoped.BindInstance(tracked);
            EXPECT_EQ(&scoped.Resolve<Tracked>(), &tracked);
        }
        EXPECT_TRUE(alive);
    }
    EXPECT_FALSE(alive);

    bool sharedAlive = true;
    // The object is copied from a temporary, whose destructor clears the flag; it has to be set
    // again before the real check.
    auto shared = std::make_shared<Tracked>(Tracked{&sharedAlive});
    sharedAlive = true;  // the temporary above has gone
    {
        Container scoped;
        scoped.Bind<Tracked>().FromInstance(shared);
        scoped.Resolve<Tracked>();
    }
    EXPECT_TRUE(sharedAlive);
    // The container held a share while it lived and has given it back, leaving the test's pointer
    // as the sole owner.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(ContainerTest, FactoryMakesAFreshProductOnEveryCall) {
    struct Item {
        int number;
        Root* root;
    };
    container.Bind<Reducers>();
    container.Bind<Root>();
    int count = 0;
    // Captures count by reference, so the numbers 1 and 2 show one run of the method per product.
    // Root, in contrast, is resolved and so shared by both.
    container.BindFactory<std::unique_ptr<Item>>([&count](Container& c) {
        return std::make_unique<Item>(Item{++count, &c.Resolve<Root>()});
    });
    auto first = container.Create<std::unique_ptr<Item>>();
    // The factory is itself resolvable, and reaches the same method as Create on the container.
    auto second = container.Resolve<Factory<std::unique_ptr<Item>>>().Create();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(second->number, 2);
    EXPECT_EQ(first->root, &container.Resolve<Root>());
}

// A scene stand-in for the component lookup hook.
struct GameDataManager {
    int id = 7;
};
struct Downloads {};

TEST_F(ContainerTest, ComponentsComeFromTheNamedObjectThroughTheFinder) {
    GameDataManager component;
    std::map<std::string, GameDataManager*> scene{{"Game Controller", &component}};
    int lookups = 0;
    // Returns an untyped pointer, so it must check the requested type first: handing back a
    // component of another type would be read as the wrong class.
    container.SetComponentFinder([&](const std::string& name, std::type_index type) -> void* {
        ++lookups;
        if (type != std::type_index(typeid(GameDataManager))) return nullptr;
        auto found = scene.find(name);
        return found == scene.end() ? nullptr : found->second;
    });
    container.Bind<GameDataManager>().FromComponentOnObject("Game Controller");
    container.Bind<Downloads>().FromComponentOnObject("Game Controller");
    // Binding does not search. The first Resolve does, and its result is kept, so two resolves
    // cost one lookup.
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(&container.Resolve<GameDataManager>(), &component);
    EXPECT_EQ(&container.Resolve<GameDataManager>(), &component);
    EXPECT_EQ(lookups, 1);
    try {
        // The object exists, but the finder answers null for this type, and the error names both
        // the component and the object.
        container.Resolve<Downloads>();
        FAIL() << "expected a ResolveError";
    } catch (const ResolveError& error) {
        EXPECT_STREQ(error.what(),
                     "Couldn't find a Vell::Engine::Di::(anonymous namespace)::Downloads component on the "
                     "object named \"Game Controller\"");
    }
}

TEST_F(ContainerTest, ComponentLookupWithoutAFinderIsAnError) {
    container.Bind<GameDataManager>().FromComponentOnObject("Game Controller");
    // The binding is accepted without a finder; the error comes when the component is needed.
    EXPECT_THROW(container.Resolve<GameDataManager>(), ResolveError);
}

TEST_F(ContainerTest, ComponentLookupWithAFinderOfItsOwn) {
    GameDataManager component;
    // A finder given with the binding returns a typed pointer and gets just the name, so it has no
    // type to check and no shared hook is needed.
    container.Bind<GameDataManager>().FromComponentOnObject(
        "Game Controller", [&](const std::string& name) { return name == "Game Controller" ? &component : nullptr; });
    container.Bind<Downloads>().FromComponentOnObject("Elsewhere",
                                                      [](const std::string&) -> Downloads* { return nullptr; });
    EXPECT_EQ(&container.Resolve<GameDataManager>(), &component);
    EXPECT_THROW(container.Resolve<Downloads>(), ResolveError);
}

TEST_F(ContainerTest, BindingOfAnInterfaceWithoutASourceIsAnError) {
    // An abstract type cannot be constructed, so such a binding needs a method, an instance or a
    // concrete type to draw on.
    container.Bind<IDataManager>();
    try {
        container.Resolve<IDataManager>();
        FAIL() << "expected a ResolveError";
    } catch (const ResolveError& error) {
        EXPECT_NE(std::string(error.what()).find("has no source"), std::string::npos) << error.what();
    }
}

TEST_F(ContainerTest, ChildContainerOverridesAndFallsBackToItsParent) {
    BindStartUp();
    struct Substitute : IDataManager {
        int Read() const override { return -1; }
    };
    // Declared in the test body, so it ends before the fixture's container that it refers to.
    Container scene(&container);
    scene.Bind<Substitute, IDataManager>();
    EXPECT_EQ(scene.Resolve<IDataManager>().Read(), -1);
    // The child has no binding for Root and passes the request up, getting the parent's instance
    // and not a second one.
    EXPECT_EQ(&scene.Resolve<Root>(), &container.Resolve<Root>());
    // The override is invisible from the parent, which still gives DataManager; that reads 0
    // because Root was never initialized here.
    EXPECT_EQ(container.Resolve<IDataManager>().Read(), 0);
    // Unlike Resolve, ResolveAll counts the child's Substitute and the parent's DataManager
    // together, without calling that ambiguous.
    EXPECT_EQ(scene.ResolveAll<IDataManager>().size(), 2u);
}

}  // namespace
}  // namespace Vell::Engine::Di
