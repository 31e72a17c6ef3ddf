/*
 * Turns scene and template JSON into game objects in two passes. The first pass walks the JSON
 * recursively, creates objects and components and reads their fields; a field that must wait for
 * other objects is put off through Context::Defer. The second pass, RunFixups, runs those fixups
 * once the whole tree exists. Each source file in use gets a Document, which decides what a path
 * inside it refers to, while a Context carries the JSON position for error messages. Errors travel
 * as exceptions inside the builder and leave the public methods as null plus a text.
 */
#include "engine/core/SceneLoader.h"

#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine {
namespace {

// Counts templates open inside one another, not templates in total: the 16th level still builds
// and the 17th fails, which stops a template that includes itself from recursing without end.
constexpr int kMaxTemplateDepth = 16;

// One source file's objects: paths inside it start at its own top objects,
// named as they were written (an instance may rename its root later).
struct Document {
    std::string file;
    std::vector<std::pair<std::string, GameObject*>> tops;

    // The first segment picks a top object and the rest goes to FindChild. Tops may share a name:
    // for "A/B", an "A" without a child "B" is passed over and the next "A" is tried, while plain
    // "A" gives the first one. Null when nothing matches.
    GameObject* Resolve(const std::string& path) const {
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (auto& [name, object] : tops) {
            if (name != first) continue;
            if (slash == std::string::npos) return object;
            if (GameObject* found = object->FindChild(path.substr(slash + 1))) return found;
        }
        return nullptr;
    }
};

class Builder;

class Context final : public FieldReadContext {
public:
    Context(Builder& builder, const Document& document, std::string path)
        : _builder(builder), _document(document), _path(std::move(path)) {}
    // Gives for example "Scenes/Main.json: /objects/0/name"; an empty path is shown as "/".
    std::string Where() const override { return _document.file + ": " + (_path.empty() ? "/" : _path); }
    void Defer(std::function<void(FieldReadContext&)> fixup) override;
    GameObject* ResolveObject(const std::string& path) const override { return _document.Resolve(path); }
    // The segment is appended as it is, so callers supply the leading slash themselves.
    std::unique_ptr<FieldReadContext> Child(const std::string& segment) override {
        return std::make_unique<Context>(_builder, _document, _path + segment);
    }
    bool ResourceExists(const std::string& path) const override { return Resources::Exists(path); }
    Context At(const std::string& segment) const { return Context(_builder, _document, _path + segment); }

private:
    Builder& _builder;
    const Document& _document;
    std::string _path;
};

// The document is kept with the closure so that a late lookup still searches the file the field
// was written in, and an error still names that file and path.
struct Fixup {
    const Document* document;
    std::string path;
    std::function<void(FieldReadContext&)> run;
};

// Parsed templates of one world, by resource path. A template is read once
// per world; another world (or this one after it is gone) reads it again.
struct TemplateCache {
    std::map<std::string, Json> parsed;
};

// Also sets fileLabel, on a cache hit too, because the caller labels its errors with it. Failed
// reads and parses throw before anything is stored, so a later call tries again.
const Json& CachedTemplate(World& world, const std::string& resourcePath, std::string& fileLabel) {
    auto& cache = world.Services().GetOrEmplace<TemplateCache>().parsed;
    fileLabel = resourcePath + ".json";
    auto it = cache.find(resourcePath);
    if (it != cache.end()) return it->second;
    auto text = Resources::ReadText(resourcePath);
    if (!text) throw SceneLoadError(fileLabel + ": template not found");
    Json parsed;
    try {
        parsed = Json::parse(*text);
    } catch (const Json::exception& error) {  // a syntax error or a number too large for its type
        throw SceneLoadError(fileLabel + ": invalid JSON: " + error.what());
    }
    // BuildInstance keeps this reference while nested templates add entries to the same cache;
    // that works because inserting into a std::map doesn't move existing elements.
    return cache.emplace(resourcePath, std::move(parsed)).first->second;
}

class Builder {
public:
    Builder(World& world, Scene& scene) : _world(world), _scene(scene) {}

    // The returned reference lasts as long as the builder: the vector may grow, but each Document
    // has its own allocation. Contexts and fixups rely on that.
    Document& NewDocument(std::string file) {
        _documents.push_back(std::make_unique<Document>());
        _documents.back()->file = std::move(file);
        return *_documents.back();
    }

    void AddFixup(const Document& document, std::string path, std::function<void(FieldReadContext&)> run) {
        _fixups.push_back(Fixup{&document, std::move(path), std::move(run)});
    }

    void BuildTops(const Json& top, Document& document, GameObject* parent) {
        Context context(*this, document, "");
        // The checks here and below rely on Fail not returning, since the following lines use the
        // value without testing it again.
        if (!top.is_object()) context.Fail("expected an object with \"objects\"");
        auto objects = top.find("objects");
        if (objects == top.end() || !objects->is_array()) context.Fail("expected an \"objects\" list");
        for (size_t i = 0; i < objects->size(); ++i) {
            std::string path = "/objects/" + std::to_string(i);
            GameObject& object = BuildObject((*objects)[i], document, parent, path);
            // Added only after the object and its subtree are built, so during the first pass a
            // lookup can miss later siblings. This is why references across objects have to wait
            // for RunFixups.
            document.tops.emplace_back(object.Name(), &object);
        }
    }

    void RunFixups() {
        // Fixups may add fixups (none do today); index-based on purpose.
        for (size_t i = 0; i < _fixups.size(); ++i) {
            Context context(*this, *_fixups[i].document, _fixups[i].path);
            // Runs a copy, because a fixup that adds another may make the vector reallocate and
            // would destroy the function while it is executing.
            auto run = _fixups[i].run;
            run(context);
        }
    }

    // Handles both forms of object: one with "template" goes to BuildInstance, any other is
    // created here. The name is looked up ahead of the member loop because the object must exist
    // before its other members can be applied, whatever order they come in.
    GameObject& BuildObject(const Json& json, const Document& document, GameObject* parent, const std::string& path) {
        Context context(*this, document, path);
        if (!json.is_object()) context.Fail("expected an object");
        if (json.contains("template")) return BuildInstance(json, document, parent, path);
        auto name = json.find("name");
        if (name == json.end() || !name->is_string()) context.At("/name").Fail("expected the object's name");
        GameObject& object = _world.CreateObjectInScene(_scene, name->get<std::string>(), parent);
        for (auto& [key, value] : json.items()) {
            Context member = context.At("/" + key);
            if (key == "name") continue;
            if (key == "active") {
                ReadActive(value, object, member);
            } else if (key == "rect") {
                ReadRect(value, object.Rect(), member);
            } else if (key == "components") {
                if (!value.is_array()) member.Fail("expected a list");
                for (size_t i = 0; i < value.size(); ++i) {
                    ReadComponent(value[i], object, context.At("/components/" + std::to_string(i)));
                }
            } else if (key == "children") {
                BuildChildren(value, document, &object, path + "/children");
            } else {
                member.Fail("unknown member '" + key + "'");
            }
        }
        return object;
    }

private:
    void BuildChildren(const Json& value, const Document& document, GameObject* parent, const std::string& path) {
        Context context(*this, document, path);
        if (!value.is_array()) context.Fail("expected a list");
        for (size_t i = 0; i < value.size(); ++i) BuildObject(value[i], document, parent, path + "/" + std::to_string(i));
    }

    // Builds the template's object first and then applies the instance's own members on top, so
    // they win over the template's values. Needs "template" to be present, which BuildObject has
    // checked.
    GameObject& BuildInstance(const Json& json, const Document& document, GameObject* parent, const std::string& path) {
        Context context(*this, document, path);
        const Json& templateName = json["template"];
        if (!templateName.is_string()) context.At("/template").Fail("expected a template path");
        std::string resource = templateName.get<std::string>();
        if (!Resources::IsSafeRelativePath(resource)) context.At("/template").Fail("unsafe template path '" + resource + "'");
        // Lowered again once the template's object is built, so siblings don't add up. A throw
        // skips that, which doesn't matter as the whole build is abandoned.
        if (++_depth > kMaxTemplateDepth) context.At("/template").Fail("templates nest too deeply (a template includes itself?)");
        std::string fileLabel;
        const Json& templateJson = CachedTemplate(_world, resource, fileLabel);
        // A fresh Document for each instance, even of the same template: two instances of one
        // template each resolve their inner references to their own copy.
        Document& inner = NewDocument(fileLabel);
        Context innerContext(*this, inner, "");
        auto objects = templateJson.find("objects");
        // Reported through the inner context, so the message names the template file and not the
        // file that uses it.
        if (!templateJson.is_object() || objects == templateJson.end() || !objects->is_array() || objects->size() != 1) {
            innerContext.Fail("a template has exactly one object in \"objects\"");
        }
        GameObject& root = BuildObject((*objects)[0], inner, parent, "/objects/0");
        // Must come before the loop below, which may rename the root: paths written in the
        // template use the name it had there.
        inner.tops.emplace_back(root.Name(), &root);
        --_depth;

        for (auto& [key, value] : json.items()) {
            Context member = context.At("/" + key);
            if (key == "template") continue;
            if (key == "name") {
                if (!value.is_string()) member.Fail("expected a text");
                root.SetName(value.get<std::string>());
            } else if (key == "active") {
                ReadActive(value, root, member);
            } else if (key == "rect") {
                ReadRect(value, root.Rect(), member);
            } else if (key == "overrides") {
                ApplyOverrides(value, root, member);
            } else if (key == "children") {
                // Passes the outer document, since these children are written in the outer file
                // and their references must resolve there. The same holds for overrides, whose
                // context is also the outer one.
                BuildChildren(value, document, &root, path + "/children");
            } else {
                member.Fail("unknown member '" + key + "'");
            }
        }
        return root;
    }

    // Paths are relative to the instance's root, so renaming the root doesn't affect them, and a
    // missing or empty path means the root itself. An entry whose target or component isn't found
    // fails the load.
    void ApplyOverrides(const Json& list, GameObject& root, const Context& context) {
        if (!list.is_array()) context.Fail("expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            Context entry = context.At("/" + std::to_string(i));
            const Json& item = list[i];
            if (!item.is_object()) entry.Fail("expected an object");
            std::string targetPath = item.value("path", "");
            GameObject* target = root.FindChild(targetPath);
            if (!target) entry.At("/path").Fail("no object '" + targetPath + "' in the template");
            // Without "component" the entry changes the object itself: its active flag, its rect
            // or both.
            if (!item.contains("component")) {
                if (item.contains("active")) ReadActive(item["active"], *target, entry.At("/active"));
                if (item.contains("rect")) ReadRect(item["rect"], target->Rect(), entry.At("/rect"));
                continue;
            }
            std::string typeName = item.value("component", "");
            Component* component = target->GetComponentByTypeName(typeName);
            if (!component) entry.At("/component").Fail("no component '" + typeName + "' on '" + targetPath + "'");
            auto fields = item.find("fields");
            if (fields == item.end() || !fields->is_object()) entry.At("/fields").Fail("expected an object");
            ApplyFields(*component, *component->TypeInfo(), *fields, entry.At("/fields"));
        }
    }

    void ReadComponent(const Json& json, GameObject& object, const Context& context) {
        if (!json.is_object()) context.Fail("expected an object");
        auto type = json.find("type");
        if (type == json.end() || !type->is_string()) context.At("/type").Fail("expected the component's type");
        const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(type->get<std::string>());
        if (!info) context.At("/type").Fail("unknown component type '" + type->get<std::string>() + "'");
        std::unique_ptr<Component> component = info->Create();
        // The object takes ownership before the fields are read; ref stays valid because the
        // component itself stays where it was allocated.
        Component& ref = object.AddComponent(std::move(component));
        ApplyFields(ref, *info, json, context);
    }

    // Shared by new components and overrides. Keys that are absent leave the component's current
    // value alone, so an override changes only what it lists; an unknown key fails.
    void ApplyFields(Component& component, const ComponentTypeInfo& info, const Json& json, const Context& context) {
        for (auto& [key, value] : json.items()) {
            if (key == "type") continue;
            Context member = context.At("/" + key);
            if (key == "enabled") {
                bool enabled = true;
                FieldCodec<bool>::Read(value, enabled, member);
                component.SetEnabled(enabled);
                continue;
            }
            const FieldInfo* field = info.FindField(key);
            if (!field) member.Fail("component '" + info.Name() + "' has no field '" + key + "'");
            // The reader may set the field now or defer it through member, in which case the fixup
            // keeps this field's path.
            field->read(component, value, member);
        }
    }

    // Uses the unnotified setter because the object is still being built and must not get
    // lifecycle calls yet.
    static void ReadActive(const Json& value, GameObject& object, const Context& context) {
        bool active = true;
        Context copy = context;
        // The codec gets a mutable copy, as context is const here and deferring isn't a const
        // operation.
        FieldCodec<bool>::Read(value, active, copy);
        object.SetActiveSelfUnnotified(active);
    }

    static void ReadVector(const Json& json, const char* key, Vector2& target, const Context& context) {
        auto it = json.find(key);
        if (it == json.end()) return;
        Context member = context.At(std::string("/") + key);
        FieldCodec<Vector2>::Read(*it, target, member);
    }

    // Merges into the existing rect: a new object given only "size" keeps the default centred
    // anchors, and an instance keeps its template's values. Member names are checked first, so a
    // misspelt one fails before anything is changed.
    static void ReadRect(const Json& json, RectTransform& rect, const Context& context) {
        if (!json.is_object()) context.Fail("expected an object");
        static const char* known[] = {"anchorMin", "anchorMax", "pivot", "position", "size", "scale", "rotation"};
        for (auto& [key, value] : json.items()) {
            bool ok = false;
            for (const char* k : known) ok |= key == k;
            if (!ok) context.At("/" + key).Fail("unknown member '" + key + "'");
        }
        ReadVector(json, "anchorMin", rect.anchorMin, context);
        ReadVector(json, "anchorMax", rect.anchorMax, context);
        ReadVector(json, "pivot", rect.pivot, context);
        ReadVector(json, "position", rect.anchoredPosition, context);
        ReadVector(json, "size", rect.sizeDelta, context);
        ReadVector(json, "scale", rect.localScale, context);
        if (auto it = json.find("rotation"); it != json.end()) {
            Context member = context.At("/rotation");
            FieldCodec<float>::Read(*it, rect.localRotation, member);
        }
    }

    World& _world;
    Scene& _scene;
    std::vector<std::unique_ptr<Document>> _documents;
    std::vector<Fixup> _fixups;
    int _depth = 0;
};

// Defined down here because it calls into Builder, which is only declared where Context is
// defined.
void Context::Defer(std::function<void(FieldReadContext&)> fixup) { _builder.AddFixup(_document, _path, std::move(fixup)); }

}  // namespace

// For "Main" the resource is "Scenes/Main" and errors start with "Scenes/Main.json". The path is
// checked before anything is read. Unlike templates, the scene's JSON isn't cached, so each load
// reads it anew.
std::unique_ptr<Scene> SceneLoader::LoadScene(const std::string& name, std::string& error) {
    std::string resource = "Scenes/" + name;
    std::string fileLabel = resource + ".json";
    if (!Resources::IsSafeRelativePath(resource)) {
        error = fileLabel + ": not a valid scene name";
        return nullptr;
    }
    auto text = Resources::ReadText(resource);
    if (!text) {
        error = fileLabel + ": scene file not found";
        return nullptr;
    }
    Json document;
    try {
        document = Json::parse(*text);
    } catch (const Json::exception& parseError) {  // a syntax error or a number too large for its type
        error = fileLabel + ": invalid JSON: " + parseError.what();
        return nullptr;
    }
    return BuildScene(name, document, fileLabel, error);
}

std::unique_ptr<Scene> SceneLoader::BuildScene(const std::string& name, const Json& document,
                                               const std::string& fileLabel, std::string& error) {
    // Owned here until the build succeeds: on an error the scene and its half-built objects are
    // destroyed on return. A finished scene is handed back not yet live.
    auto scene = std::make_unique<Scene>(name);
    try {
        Builder builder(_world, *scene);
        Document& top = builder.NewDocument(fileLabel);
        builder.BuildTops(document, top, nullptr);
        builder.RunFixups();
    } catch (const SceneLoadError& loadError) {
        // These messages already name their file, so they pass unchanged; other exceptions get the
        // label put in front.
        error = loadError.what();
        return nullptr;
    } catch (const std::exception& other) {
        error = fileLabel + ": " + other.what();
        return nullptr;
    }
    return scene;
}

// Builds into a local scene, so a failure leaves no partial objects in the world: the staging
// scene destroys them when it goes out of scope.
GameObject* SceneLoader::InstantiateTemplate(std::string_view templatePath, GameObject* parent, std::string& error) {
    Scene staging("staging");
    GameObject* root = nullptr;
    try {
        Builder builder(_world, staging);
        Document& top = builder.NewDocument("(instantiate)");
        // Wraps the path in a small instance object, so that it takes the same route through
        // BuildInstance, with the same path check and depth limit, as a template named in a file.
        Json instance = Json::object();
        instance["template"] = std::string(templatePath);
        root = &builder.BuildObject(instance, top, nullptr, "");
        builder.RunFixups();
    } catch (const SceneLoadError& loadError) {
        error = loadError.what();
        return nullptr;
    } catch (const std::exception& other) {
        error = std::string(templatePath) + ": " + other.what();
        return nullptr;
    }
    // Comes after the fixups, so the object enters the world with its references resolved, and
    // before staging ends, which would destroy whatever it still owned.
    _world.MoveIntoWorld(*root, parent);
    return root;
}

}  // namespace Vell::Engine
