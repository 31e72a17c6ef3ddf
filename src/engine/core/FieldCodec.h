/*
 * Picks at compile time, from the C++ type of a field, how its JSON value is checked and stored.
 * ComponentDescriber wraps a codec's Read for each described field; lists and described structs
 * call further codecs for their elements through child contexts, so an error names the exact spot.
 * Bad input throws SceneLoadError and can leave a list or struct partly filled. References are
 * written later through the field's address, so whatever holds them must not move until the fixups
 * have run.
 */
#pragma once
// How scene files give values to component fields. A FieldCodec<T> reads one
// JSON value into a field of type T. References to objects and components are
// paths ("Canvas/Panel/OK") resolved after the whole document is built.
//
// Supported: bool, integers, enums (as integers), float, double, std::string,
// Color ("#RRGGBB[AA]"), Vector2 ([x, y]), AnimationCurve, ResourcePath, GameObject*,
// pointers to components ("path" or {"object": "path", "component": "Type"}),
// std::vector of any of these, Json (passed through), and plain structs that
// describe their members with a static Describe(StructDescriber<S>&).
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Types.h"
#include "engine/json/Json.h"
#include "engine/tween/AnimationCurve.h"

namespace Vell::Engine {

class GameObject;
class Component;

// A path to a built-in resource ("Prefabs/Cell", "Images/Office"); checked
// when the scene loads.
struct ResourcePath {
    std::string path;
    bool Empty() const { return path.empty(); }
    friend bool operator==(const ResourcePath&, const ResourcePath&) = default;
};

// Thrown by FieldReadContext::Fail, with the place in front of the message, so a loader can tell
// bad scene data from other runtime errors.
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a codec sees while reading: where it is (for error messages) and how
// to defer work until every object of the document exists.
class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    // "file: /json/path"
    virtual std::string Where() const = 0;
    // Never returns, so codecs need no else or return after it and may rely on the checked
    // condition from the next line on.
    [[noreturn]] void Fail(const std::string& message) const { throw SceneLoadError(Where() + ": " + message); }
    // Runs after the document is built; resolve and fail from there.
    virtual void Defer(std::function<void(FieldReadContext&)> fixup) = 0;
    // Codecs call this from their fixups and treat null as "no such object", which they turn into
    // a load error.
    virtual GameObject* ResolveObject(const std::string& path) const = 0;
    // A context for a member or element below this one ("/0", "/color").
    virtual std::unique_ptr<FieldReadContext> Child(const std::string& segment) = 0;
    virtual bool ResourceExists(const std::string& path) const = 0;
};

template <class S>
class StructDescriber;

// Detects a static Describe that accepts StructDescriber<T>&. The forward declaration above is
// enough, because the expression is never evaluated and passes only a reference.
template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<StructDescriber<T>&>()))>> : std::true_type {};

// The primary template serves types without a specialisation of their own: enums, structs with
// Describe and component pointers.
template <class T>
struct FieldCodec {
    // The condition of the static_assert depends on T, so it stops compilation only when an
    // unsupported field type is actually used.
    static std::string Kind() {
        if constexpr (std::is_enum_v<T>) return "enum";
        else if constexpr (HasDescribe<T>::value) return "struct";
        else if constexpr (std::is_pointer_v<T>) return "component";
        else static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
    }
    // Defined at the end of the header, where StructDescriber is complete.
    static void Read(const Json& value, T& field, FieldReadContext& context);
};

template <>
struct FieldCodec<bool> {
    static std::string Kind() { return "bool"; }
    static void Read(const Json& value, bool& field, FieldReadContext& context) {
        if (!value.is_boolean()) context.Fail("expected true or false");
        field = value.get<bool>();
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldCodec<T> {
    static std::string Kind() { return "int"; }
    static void Read(const Json& value, T& field, FieldReadContext& context) {
        if (!value.is_number_integer()) context.Fail("expected a whole number");
        // The range is tested before the conversion, which would otherwise wrap silently. Unsigned
        // JSON numbers are compared as 64-bit unsigned, so values above the signed maximum are not
        // misread as negative. For a uint8_t field, 300 fails against 255, and -1 takes the signed
        // branch and fails in_range.
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                              : std::in_range<T>(value.get<std::int64_t>());
        if (!fits) context.Fail("number out of range for a " + Kind());
        field = value.get<T>();
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct FieldCodec<T> {
    static std::string Kind() { return "float"; }
    static void Read(const Json& value, T& field, FieldReadContext& context) {
        if (!value.is_number()) context.Fail("expected a number");
        // Only JSON floats need this test: the largest 64-bit integer, about 1.8e19, is far below
        // the float maximum of about 3.4e38. A value of 1e39 fails for a float field but fits a
        // double.
        if (value.is_number_float() && std::abs(value.get<double>()) > static_cast<double>(std::numeric_limits<T>::max())) {
            context.Fail("number out of range for a " + Kind());
        }
        field = value.get<T>();
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string Kind() { return "text"; }
    static void Read(const Json& value, std::string& field, FieldReadContext& context) {
        if (!value.is_string()) context.Fail("expected a text");
        field = value.get<std::string>();
    }
};

template <>
struct FieldCodec<Json> {
    static std::string Kind() { return "json"; }
    // Takes any value unchecked, null included; the component interprets it later.
    static void Read(const Json& value, Json& field, FieldReadContext&) { field = value; }
};

template <>
struct FieldCodec<Color> {
    static std::string Kind() { return "colour"; }
    static void Read(const Json& value, Color& field, FieldReadContext& context);
};

template <>
struct FieldCodec<Vector2> {
    static std::string Kind() { return "vector2"; }
    static void Read(const Json& value, Vector2& field, FieldReadContext& context);
};

template <>
struct FieldCodec<ResourcePath> {
    static std::string Kind() { return "resource"; }
    static void Read(const Json& value, ResourcePath& field, FieldReadContext& context);
};

template <>
struct FieldCodec<AnimationCurve> {
    static std::string Kind() { return "curve"; }
    static void Read(const Json& value, AnimationCurve& field, FieldReadContext& context) {
        std::string error;
        // The parser reports failure through an empty result and puts the reason in error, which
        // becomes part of the load message.
        auto curve = AnimationCurve::FromJson(value, error);
        if (!curve) context.Fail("expected a curve: " + error);
        field = std::move(*curve);
    }
};

template <>
struct FieldCodec<GameObject*> {
    static std::string Kind() { return "object"; }
    static void Read(const Json& value, GameObject*& field, FieldReadContext& context);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    // Kinds nest, so a vector of vectors of int reports "list of list of int".
    static std::string Kind() { return "list of " + FieldCodec<T>::Kind(); }
    static void Read(const Json& value, std::vector<T>& field, FieldReadContext& context) {
        if (!value.is_array()) context.Fail("expected a list");
        field.clear();
        // The list gets its final size before any element is read. Elements that are references
        // hand their address to a fixup, and growing the list inside the loop would move them.
        // Reading ["A", "B"] creates two slots first, then fills each in turn.
        field.resize(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            // This child is destroyed at the end of the pass, so a fixup must use the context it
            // is given and not capture this one.
            auto child = context.Child("/" + std::to_string(i));
            FieldCodec<T>::Read(value[i], field[i], *child);
        }
    }
};

// Reads a component reference ("path" or {"object": "path", "component": "Type"}):
// the object path and the optional type name. Fails on any other form.
void ReadComponentReference(const Json& value, FieldReadContext& context, std::string& path, std::string& typeName);
Component* FindComponentByTypeName(GameObject& object, const std::string& typeName);

// Collects the readable members of S, then applies a JSON object to an instance. The input drives
// the work: a key without a described member fails the load, while a described member missing from
// the input keeps its value. With "x" and "y" described, {"x": 1} sets x and leaves y alone.
template <class S>
class StructDescriber {
public:
    template <class F>
    StructDescriber& Field(std::string name, F S::*member) {
        // Only the member pointer is captured and the instance comes in at read time, so the entry
        // is not tied to one object. The codec follows from the member's type F.
        _fields.push_back({std::move(name), [member](S& target, const Json& value, FieldReadContext& context) {
                               FieldCodec<F>::Read(value, target.*member, context);
                           }});
        return *this;
    }
    void Read(const Json& value, S& target, FieldReadContext& context) const {
        if (!value.is_object()) context.Fail("expected an object");
        for (auto& [key, member] : value.items()) {
            bool known = false;
            // The loop goes on after a match, so a name described twice fills both members.
            for (auto& field : _fields) {
                if (field.name != key) continue;
                auto child = context.Child("/" + key);
                field.read(target, member, *child);
                known = true;
            }
            if (!known) context.Fail("unknown member '" + key + "'");
        }
    }

private:
    struct Entry {
        std::string name;
        std::function<void(S&, const Json&, FieldReadContext&)> read;
    };
    std::vector<Entry> _fields;
};

template <class T>
void FieldCodec<T>::Read(const Json& value, T& field, FieldReadContext& context) {
    if constexpr (std::is_enum_v<T>) {
        if (!value.is_number_integer()) context.Fail("expected a whole number");
        field = static_cast<T>(value.get<long long>());
    } else if constexpr (HasDescribe<T>::value) {
        // The description is rebuilt for each value, so a list of 50 structs calls Describe 50
        // times. Describe should therefore do no more than list members.
        StructDescriber<T> describer;
        T::Describe(describer);
        describer.Read(value, field, context);
    } else if constexpr (std::is_pointer_v<T>) {
        using Target = std::remove_pointer_t<T>;
        static_assert(std::is_base_of_v<Component, Target>, "pointer fields must point at components");
        // Null until the fixup succeeds, so code that runs before then must not count on the
        // reference.
        field = nullptr;
        if (value.is_null()) return;
        std::string path, typeName;
        ReadComponentReference(value, context, path, typeName);
        T* slot = &field;
        // Path and type name are copied because the locals are gone when this runs; only the field
        // itself is reached by address.
        context.Defer([slot, path, typeName](FieldReadContext& later) {
            GameObject* owner = later.ResolveObject(path);
            if (!owner) later.Fail("no object at path '" + path + "'");
            Component* found = nullptr;
            // A given type name is matched against registered names and aliases; without one, the
            // field's own type selects the component.
            if (!typeName.empty()) {
                found = FindComponentByTypeName(*owner, typeName);
            } else {
                found = owner->GetComponent<Target>();
            }
            // The cast checks a component found by name against the field's type. It turns null
            // into null, so a missing component and one of the wrong type end in the same error.
            auto* typed = dynamic_cast<Target*>(found);
            if (!typed) later.Fail("the object has no component of the required type");
            *slot = typed;
        });
    }
}

}  // namespace Vell::Engine
