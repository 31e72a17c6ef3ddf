/*
 * Reads colours, vectors, resource paths, object references and event calls from JSON, and throws
 * through the context when the form is wrong. Plain values are stored at once. References are
 * checked for form first, while the lookup is queued with Defer and writes its result once the
 * objects exist. Failures of bound calls at run time are logged instead of thrown.
 */
#include "engine/core/FieldCodec.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine {

void FieldCodec<Color>::Read(const Json& value, Color& field, FieldReadContext& context) {
    if (value.is_string()) {
        auto color = Color::FromHex(value.get<std::string>());
        // Fail throws, so the dereference below is reached only with a parsed colour.
        if (!color) context.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        field = *color;
        return;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // The fourth channel starts at 1, so [0.2, 0.4, 0.6] becomes {0.2, 0.4, 0.6, 1}, an opaque
        // colour.
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) context.Fail("expected numbers in the colour");
            channels[i] = value[i].get<float>();
        }
        field = Color{channels[0], channels[1], channels[2], channels[3]};
        return;
    }
    context.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
}

void FieldCodec<Vector2>::Read(const Json& value, Vector2& field, FieldReadContext& context) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        context.Fail("expected [x, y]");
    }
    field = Vector2{value[0].get<float>(), value[1].get<float>()};
}

void FieldCodec<ResourcePath>::Read(const Json& value, ResourcePath& field, FieldReadContext& context) {
    if (value.is_null()) {
        field = {};
        return;
    }
    if (!value.is_string()) context.Fail("expected a resource path");
    std::string path = value.get<std::string>();
    // An empty text means "no resource", just like null, and skips the existence check.
    if (path.empty()) {
        field = {};
        return;
    }
    // This test comes before the lookup, so ResourceExists is asked only about paths that passed
    // it.
    if (!Resources::IsSafeRelativePath(path)) context.Fail("unsafe resource path '" + path + "'");
    if (!context.ResourceExists(path)) context.Fail("no resource '" + path + "'");
    field = ResourcePath{path};
}

void FieldCodec<GameObject*>::Read(const Json& value, GameObject*& field, FieldReadContext& context) {
    // The field stays null until the fixup runs, and for good when the JSON value is null.
    field = nullptr;
    if (value.is_null()) return;
    if (!value.is_string()) context.Fail("expected an object path");
    std::string path = value.get<std::string>();
    GameObject** slot = &field;
    // The lambda outlives this call, so it copies the path and keeps the address of the field. The
    // field must not move before the fixup has run.
    context.Defer([slot, path](FieldReadContext& later) {
        GameObject* object = later.ResolveObject(path);
        if (!object) later.Fail("no object at path '" + path + "'");
        *slot = object;
    });
}

// An empty typeName on return tells the caller to choose the component by the field's own C++
// type.
void ReadComponentReference(const Json& value, FieldReadContext& context, std::string& path, std::string& typeName) {
    if (value.is_string()) {
        path = value.get<std::string>();
        typeName.clear();
        return;
    }
    if (value.is_object() && value.contains("object") && value["object"].is_string()) {
        path = value["object"].get<std::string>();
        typeName = value.contains("component") && value["component"].is_string()
                       ? value["component"].get<std::string>()
                       : std::string();
        return;
    }
    context.Fail("expected a component reference: \"path\" or {\"object\": \"path\", \"component\": \"Type\"}");
}

Component* FindComponentByTypeName(GameObject& object, const std::string& typeName) {
    return object.GetComponentByTypeName(typeName);
}

// Works in two phases: the form of each entry is checked now, while target, component and method
// are resolved in a fixup that hands the finished call to add. An empty list binds nothing.
void ReadPersistentCalls(const Json& value, FieldReadContext& context, bool eventPassesArgument,
                         std::function<void(PersistentCall)> add) {
    if (!value.is_array()) context.Fail("expected a list of calls");
    for (size_t i = 0; i < value.size(); ++i) {
        auto entry = context.Child("/" + std::to_string(i));
        const Json& item = value[i];
        if (!item.is_object() || !item.contains("target") || !item["target"].is_string() ||
            !item.contains("component") || !item["component"].is_string() || !item.contains("method") ||
            !item["method"].is_string()) {
            entry->Fail("expected {\"target\": path, \"component\": type, \"method\": name}");
        }
        PersistentCall call;
        call.targetPath = item["target"].get<std::string>();
        call.componentType = item["component"].get<std::string>();
        call.methodName = item["method"].get<std::string>();
        // A missing "argument" and an explicit null end up the same, since a default Json is null.
        if (item.contains("argument")) call.argument = item["argument"];
        // The lambda is mutable because it moves its own copy of the call into add, so it must run
        // only once.
        entry->Defer([call, add, eventPassesArgument](FieldReadContext& later) mutable {
            GameObject* object = later.ResolveObject(call.targetPath);
            if (!object) later.Fail("no object at path '" + call.targetPath + "'");
            Component* component = object->GetComponentByTypeName(call.componentType);
            if (!component) later.Fail("object '" + call.targetPath + "' has no component '" + call.componentType + "'");
            // The type info cannot be null here: GetComponentByTypeName matches only components
            // that have one.
            const MethodInfo* method = component->TypeInfo()->FindMethod(call.methodName);
            if (!method) later.Fail("component '" + call.componentType + "' has no method '" + call.methodName + "'");
            // A method taking an int, bound without an argument, fails here for EditorEvent<> but
            // passes for EditorEvent<int>, whose Invoke supplies the value.
            if (method->takesArgument && call.argument.is_null() && !eventPassesArgument) {
                later.Fail("method '" + call.methodName + "' needs an \"argument\"");
            }
            // Held weakly, so Invoke can skip the call once the component is gone.
            call.target = Weak<Component>(component);
            call.method = method;
            add(std::move(call));
        });
    }
}

// Called from the catch block in EditorEvent::Invoke, which then goes on with the next call.
void ReportFailedCall(const PersistentCall& call, const std::string& what) {
    Log::Error("Event call " + call.componentType + "." + call.methodName + " on '" + call.targetPath +
               "' failed: " + what);
}

}  // namespace Vell::Engine
