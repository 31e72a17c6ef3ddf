// A world's service table, and what two worlds in one process keep apart.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine {
namespace {

struct Speaker {
    std::string name;
};

// Records its destruction into a shared list.
struct Tracked {
    std::vector<std::string>* log;
    std::string name;
    // Declaring a destructor means no implicit move, so "moving" a Tracked copies it and leaves
    // the name intact. Temporaries passed to a table therefore log their names too, and the tests
    // clear the list after adding entries.
    ~Tracked() { log->push_back(name); }
};
// A type of its own, because the table holds one entry per type and a second Tracked would replace
// the first.
struct OtherTracked : Tracked {};

// A component that takes its Speaker from its world when it wakes.
class Listener : public Component {
public:
    const Speaker* heard = nullptr;

protected:
    // The lookup happens once, while AddComponent runs, so the service has to be in the world
    // before the component is added.
    void Awake() override { heard = GetWorld().Services().TryGet<Speaker>(); }
};

TEST(ServiceTable, BorrowedAndOwnedEntriesByType) {
    ServiceTable services;
    EXPECT_EQ(services.TryGet<Speaker>(), nullptr);
    // Get treats a missing entry as an error and throws, where TryGet answers null.
    EXPECT_THROW(services.Get<Speaker>(), std::logic_error);
    Speaker lent{"lent"};
    services.Set<Speaker>(lent);
    EXPECT_EQ(&services.Get<Speaker>(), &lent);
    Speaker& owned = services.Emplace<Speaker>(Speaker{"owned"});  // replaces the borrowed one
    EXPECT_EQ(&services.Get<Speaker>(), &owned);
    EXPECT_EQ(lent.name, "lent");
    // An entry is present, so it is returned and no new Speaker is made.
    EXPECT_EQ(&services.GetOrEmplace<Speaker>(), &owned);
    services.Remove<Speaker>();
    EXPECT_FALSE(services.Has<Speaker>());
}

TEST(ServiceTable, ClearDestroysOwnedEntriesLastSetFirst) {
    std::vector<std::string> log;
    {
        ServiceTable services;
        services.Emplace<Tracked>(Tracked{&log, "first"});
        services.Emplace<OtherTracked>(OtherTracked{{&log, "second"}});
        log.clear();  // the moved-from temporaries
        // Entries go in reverse order of setting, so a later service can still use an earlier one
        // while it is being destroyed. The table's own destructor runs at the end of this block
        // and must find nothing left, which the size check after it confirms.
        services.Clear();
        EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
        EXPECT_FALSE(services.Has<Tracked>());
    }
    EXPECT_EQ(log.size(), 2u) << "nothing destroyed twice";
}

TEST(ServiceTable, ScopedEntryGoesWithItsHandleUnlessReplacedAndSurvivesTheTable) {
    Speaker a{"a"};
    Speaker b{"b"};
    ServiceTable services;
    // The table borrows a, and the handle decides how long the entry stays.
    Rx::Subscription handle = services.SetScoped<Speaker>(a);
    EXPECT_EQ(services.TryGet<Speaker>(), &a);
    handle.Dispose();
    EXPECT_EQ(services.TryGet<Speaker>(), nullptr);

    handle = services.SetScoped<Speaker>(a);
    // Replaces the entry while the old handle is still live. Disposing of that handle must remove
    // its own entry or nothing; removing by type alone would take b away.
    services.Set<Speaker>(b);
    handle.Dispose();  // a was replaced: b stays
    EXPECT_EQ(services.TryGet<Speaker>(), &b);

    Rx::Subscription outliving;
    {
        ServiceTable gone;
        outliving = gone.SetScoped<Speaker>(a);
    }
    outliving.Dispose();  // the table is gone: nothing to do, no crash
    EXPECT_TRUE(outliving.IsDisposed());
}

TEST(WorldServices, EachComponentSeesTheServicesOfItsOwnWorld) {
    World one;
    World two;
    one.Services().Emplace<Speaker>(Speaker{"one"});
    two.Services().Emplace<Speaker>(Speaker{"two"});
    // Has no Speaker at all. Its listener must see null, not a service found in one of the other
    // worlds.
    World bare;
    auto& inOne = one.CreateObject("L").AddComponent<Listener>();
    auto& inTwo = two.CreateObject("L").AddComponent<Listener>();
    auto& inBare = bare.CreateObject("L").AddComponent<Listener>();
    ASSERT_NE(inOne.heard, nullptr);
    ASSERT_NE(inTwo.heard, nullptr);
    EXPECT_EQ(inOne.heard->name, "one");
    EXPECT_EQ(inTwo.heard->name, "two");
    EXPECT_EQ(inBare.heard, nullptr);
}

TEST(WorldServices, OwnedServicesGoWithTheirWorld) {
    // Declared outside the block so that it outlives the world, whose Tracked service writes to it
    // while being destroyed.
    std::vector<std::string> log;
    {
        World world;
        world.Services().Emplace<Tracked>(Tracked{&log, "service"});
        log.clear();
        world.CreateObject("L").AddComponent<Listener>();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"service"}));
}

// Registration is idempotent and may run from several threads at once.
TEST(ComponentRegistryRegistration, RepeatedAndConcurrentRegistrationKeepsOneDescription) {
    auto& registry = ComponentRegistry::Instance();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&registry] {
            for (int n = 0; n < 50; ++n) {
                // Four threads do this 50 times each, 200 registrations under one name. The check
                // inside the loop also has lookups running alongside registrations.
                registry.Register<Listener>("WorldServicesListener").Alias("OldListenerName");
                EXPECT_NE(registry.Find("WorldServicesListener"), nullptr);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const ComponentTypeInfo* info = registry.Find("OldListenerName");
    ASSERT_NE(info, nullptr);
    // Comparing pointers shows that the alias leads to the same description, not to an equal copy.
    EXPECT_EQ(info, registry.Find("WorldServicesListener"));
    int count = 0;
    // The comparison adds 1 for a match and 0 otherwise, so a duplicate entry would bring the
    // count to 2.
    for (const ComponentTypeInfo* type : registry.Types()) count += type->Name() == "WorldServicesListener";
    EXPECT_EQ(count, 1);
}

// A template read by one world is read again by the next: a change on disk
// between the two is seen, while a world keeps the copy it read.
class TemplateCache : public ::testing::Test {
protected:
    void SetUp() override {
        // Combined with the process id, this gives each test its own folder, even when several
        // test processes run at once.
        static std::atomic<int> counter{0};
        _folder = std::filesystem::temp_directory_path() /
                  ("vell-template-cache-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(_folder / "Prefabs");
        Resources::SetRoot(_folder);
    }
    void TearDown() override {
        // The resource root is shared by the whole process, so it is pointed back at the common
        // test data before the temporary folder is deleted.
        Resources::SetRoot(VELL_TEST_DATA "/core");
        std::filesystem::remove_all(_folder);
    }
    void WriteTemplate(const std::string& rootName) {
        // Opening replaces the previous contents, and the temporary stream closes at the end of
        // the statement, so the file is complete before the next read. With "Old" it holds
        // {"objects": [{"name": "Old"}]}. The name is inserted without JSON escaping, so it must
        // not contain quotes or backslashes.
        std::ofstream(_folder / "Prefabs" / "Cell.json") << R"({"objects": [{"name": ")" << rootName << R"("}]})";
    }
    std::filesystem::path _folder;
};

TEST_F(TemplateCache, AChangedTemplateIsReadAgainByTheNextWorld) {
    WriteTemplate("Old");
    {
        World first;
        GameObject* made = first.Instantiate("Prefabs/Cell");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Name(), "Old");
        // The file changes while the first world is alive and has already read it. That world
        // keeps answering "Old", and the second, made after the change, reads "New".
        WriteTemplate("New");
        GameObject* again = first.Instantiate("Prefabs/Cell");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Name(), "Old") << "a world reads a template once";

        World second;  // alive at the same time: its own cache
        GameObject* fresh = second.Instantiate("Prefabs/Cell");
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->Name(), "New");
    }
    // Both earlier worlds are gone by now, so this checks that nothing they read lingers in the
    // process for a later world to pick up.
    WriteTemplate("Newest");
    World third;
    GameObject* latest = third.Instantiate("Prefabs/Cell");
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->Name(), "Newest");
}

}  // namespace
}  // namespace Vell::Engine
