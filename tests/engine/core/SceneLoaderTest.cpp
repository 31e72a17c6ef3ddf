/*
 * Loads scene and template JSON from the test data folder and checks the objects, field values,
 * references and event calls that come out. A probe component with many kinds of field is
 * registered once for the suite, under the names the JSON uses; the tests then load into a world
 * of their own. The remaining tests cover the text of load errors, the old scene staying after a
 * failed load, the independence of template copies, and the moment a deferred load takes effect.
 */
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

using namespace Vell::Engine;

namespace {

struct Shape {
    int width = 0;
    int height = 0;
    // Pairs JSON keys with members, which lets a field of this type be read as a nested object.
    static void Describe(StructDescriber<Shape>& d) { d.Field("width", &Shape::width).Field("height", &Shape::height); }
};

// Carries one field for each kind of value the scene test reads: plain values, a resource path,
// object and component references, a list, a nested struct and an event. The members calls and
// awoken are not registered, so they change through code alone.
struct Probe : Component {
    std::string _label;
    int _count = 0;
    float _speed = 0;
    Color _tint;
    Vector2 _offset;
    ResourcePath _picture;
    GameObject* _buddy = nullptr;
    Probe* _partner = nullptr;
    std::vector<GameObject*> _friends;
    Shape _shape;
    EditorEvent<> _onPoke;
    int calls = 0;
    bool awoken = false;
    void Awake() override { awoken = true; }
    void Count() { ++calls; }
    void SetLabel(const std::string& label) { _label = label; }
};

class SceneLoading : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The resource root and the component registry
    // are shared by the process, while the world below is made anew for each test. VELL_TEST_DATA
    // has to be a string literal, as it is joined to "/core" at compile time.
    static void SetUpTestSuite() {
        Resources::SetRoot(VELL_TEST_DATA "/core");
        // The names given here are the keys in the scene files and the ones quoted in load errors;
        // the leading underscore of the members is not part of them. Methods must be listed too
        // before an event can call them by name.
        ComponentRegistry::Instance()
            .Register<Probe>("Probe")
            .Field("label", &Probe::_label)
            .Field("count", &Probe::_count)
            .Field("speed", &Probe::_speed)
            .Field("tint", &Probe::_tint)
            .Field("offset", &Probe::_offset)
            .Field("picture", &Probe::_picture)
            .Field("buddy", &Probe::_buddy)
            .Field("partner", &Probe::_partner)
            .Field("friends", &Probe::_friends)
            .Field("shape", &Probe::_shape)
            .Field("onPoke", &Probe::_onPoke)
            .Method("Count", &Probe::Count)
            .Method("SetLabel", &Probe::SetLabel);
    }
    World world;
};

TEST_F(SceneLoading, BuildsObjectsFieldsReferencesTemplatesAndEvents) {
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow("Demo", &error)) << error;
    GameObject* canvas = world.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    Probe* probe = canvas->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->awoken);
    EXPECT_EQ(probe->_label, "canvas");
    EXPECT_EQ(probe->_count, 3);
    EXPECT_FLOAT_EQ(probe->_speed, 1.5f);
    EXPECT_EQ(probe->_tint.ToHex(), "#F08000FF");
    EXPECT_EQ(probe->_offset, (Vector2{4, -2}));
    EXPECT_EQ(probe->_picture.path, "Images/dot");
    EXPECT_EQ(probe->_shape.width, 3);
    EXPECT_EQ(probe->_shape.height, 4);
    EXPECT_EQ(canvas->Rect().anchorMax, (Vector2{1, 1}));

    GameObject* button = canvas->FindChild("Panel/Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(probe->_buddy, button);
    // A component reference ends up as the Probe on the referenced object, where the field above
    // holds the object itself.
    EXPECT_EQ(probe->_partner, button->GetComponent<Probe>());
    ASSERT_EQ(probe->_friends.size(), 2u);
    EXPECT_EQ(probe->_friends[0], canvas->FindChild("Panel"));
    // Inactive in the file: not awake until activated.
    EXPECT_FALSE(canvas->FindChild("Panel")->ActiveSelf());
    EXPECT_FALSE(button->GetComponent<Probe>()->awoken);

    // One Invoke makes two calls on the button: Count, and SetLabel with the text "poked" stored
    // in the scene. Both work although the button has not woken.
    probe->_onPoke.Invoke();
    EXPECT_EQ(button->GetComponent<Probe>()->calls, 1);
    EXPECT_EQ(button->GetComponent<Probe>()->_label, "poked");

    // The template instance: renamed, its own reference resolved inside it, an override applied.
    GameObject* cell = canvas->FindChild("FirstCell");
    ASSERT_NE(cell, nullptr);
    // The reference written inside the template has to point at this instance's own Label, not at
    // one belonging to another copy.
    EXPECT_EQ(cell->GetComponent<Probe>()->_buddy, cell->FindChild("Label"));
    EXPECT_EQ(cell->FindChild("Label")->GetComponent<Probe>()->_label, "first");
    EXPECT_EQ(cell->Rect().anchoredPosition, (Vector2{0, 100}));
    EXPECT_EQ(cell->Rect().sizeDelta, (Vector2{200, 80}));
}

TEST_F(SceneLoading, ErrorsNameTheFileAndTheJsonPath) {
    struct Case {
        const char* scene;
        // Looked for anywhere in the error, so an entry may be a whole message or just its telling
        // part. The JSON paths count from zero: /objects/0/components/0/count is the count field
        // of the first component of the first object. The last entry points at the template
        // folder, and is refused for its name before any file is reported missing.
        const char* expected;
    };
    const Case cases[] = {
        {"MissingRef", "Scenes/MissingRef.json: /objects/0/children/0/components/0/buddy: no object at path 'Canvas/Nowhere'"},
        {"BadMethod", "Scenes/BadMethod.json: /objects/0/components/0/onPoke/0: component 'Probe' has no method 'Fly'"},
        {"UnknownField", "Scenes/UnknownField.json: /objects/0/components/0/colour: component 'Probe' has no field 'colour'"},
        {"WrongType", "Scenes/WrongType.json: /objects/0/components/0/count: expected a whole number"},
        {"UnknownType", "Scenes/UnknownType.json: /objects/0/components/0/type: unknown component type 'Rocket'"},
        {"SelfTemplate", "templates nest too deeply"},
        {"MissingPicture", "Scenes/MissingPicture.json: /objects/0/components/0/picture: no resource 'Images/none'"},
        {"Broken", "Scenes/Broken.json: invalid JSON"},
        {"HugeNumber", "Scenes/HugeNumber.json: invalid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        {"HugeTemplate", "Prefabs/HugeNumber.json: invalid JSON: [json.exception.out_of_range.406]"},
        {"TooLargeForItsType", "Scenes/TooLargeForItsType.json: /objects/0/components/0/count: number out of range for a int"},
        {"Absent", "Scenes/Absent.json: scene file not found"},
        {"../Prefabs/Cell", "not a valid scene name"},
    };
    Log::SetStderrEnabled(false);
    for (const Case& c : cases) {
        // Fresh for every case, so a message left by an earlier one cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(world.LoadSceneNow(c.scene, &error)) << c.scene;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.scene << " gave: " << error;
    }
    Log::SetStderrEnabled(true);
}

TEST_F(SceneLoading, AFailedLoadKeepsTheCurrentScene) {
    ASSERT_TRUE(world.LoadSceneNow("Demo"));
    Log::SetStderrEnabled(false);
    // The file exists but has a reference that cannot be resolved. The failure must come before
    // the current scene is given up, so Demo and its Canvas are still there afterwards.
    EXPECT_FALSE(world.LoadSceneNow("MissingRef"));
    Log::SetStderrEnabled(true);
    EXPECT_EQ(world.ActiveScene().Name(), "Demo");
    EXPECT_NE(world.Find("Canvas"), nullptr);
}

TEST_F(SceneLoading, InstantiatedTemplatesAreIndependentCopies) {
    GameObject& parent = world.CreateObject("List");
    GameObject* first = world.Instantiate("Prefabs/Cell", &parent);
    GameObject* second = world.Instantiate("Prefabs/Cell", &parent);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(parent.ChildCount(), 2u);
    EXPECT_EQ(first->Parent(), &parent);
    EXPECT_TRUE(first->GetComponent<Probe>()->awoken);
    EXPECT_EQ(second->GetComponent<Probe>()->_buddy, second->FindChild("Label"));
    // Writes to one copy and reads the other. If the two shared anything below their roots, the
    // second label would read "changed" as well.
    first->FindChild("Label")->GetComponent<Probe>()->_label = "changed";
    EXPECT_EQ(second->FindChild("Label")->GetComponent<Probe>()->_label, "cell label");
    Log::SetStderrEnabled(false);
    // An unknown template gives null, so callers have to check the result before using it.
    EXPECT_EQ(world.Instantiate("Prefabs/Nothing", &parent), nullptr);
    Log::SetStderrEnabled(true);
}

TEST_F(SceneLoading, DeferredSceneLoadHappensAtTheEndOfTheFrame) {
    ASSERT_TRUE(world.LoadSceneNow("Demo"));
    world.LoadScene("Demo");
    // Fetched after the request but before the step, so this is still the Canvas of the old scene.
    // LoadScene merely asks; the exchange happens within Step.
    GameObject* before = world.Find("Canvas");
    world.Step(0.1);
    GameObject* after = world.Find("Canvas");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(before, after);
}

}  // namespace
