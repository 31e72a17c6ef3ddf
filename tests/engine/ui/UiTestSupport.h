#pragma once
// Building small UI trees in code for the UI tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/storage/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLine.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UiRegistration.h"

namespace Vell::Engine::Testing {

// A rect transform placing an object's top-left corner at (x, y) of its
// parent's rectangle with the given size.
inline RectTransform Box(float x, float y, float w, float h) {
    RectTransform t;
    t.anchorMin = {0, 0};
    t.anchorMax = {0, 0};
    t.pivot = {0, 0};
    t.anchoredPosition = {x, y};
    t.sizeDelta = {w, h};
    return t;
}

inline RectTransform Stretch() {
    RectTransform t;
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.sizeDelta = {0, 0};
    return t;
}

inline bool Near(const Rect& a, const Rect& b, float tolerance = 0.01f) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

inline std::string Show(const Rect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + "}";
}

class UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterUiComponents();
        Resources::SetRoot(VELL_TEST_DATA "/ui");
    }

    UiTest() {
        _canvasObject = &world.CreateObject("Canvas");
        canvas = &_canvasObject->AddComponent<Canvas>();
    }

    GameObject& Root() { return *_canvasObject; }

    GameObject& Make(const std::string& name, GameObject* parent, const RectTransform& rect) {
        GameObject& object = world.CreateObject(name, parent ? parent : _canvasObject);
        object.Rect() = rect;
        return object;
    }

    // A button with a filled image, and optionally a text label child.
    Button& MakeButton(const std::string& name, GameObject* parent, const RectTransform& rect,
                       const std::string& label = {}) {
        GameObject& object = Make(name, parent, rect);
        object.AddComponent<Image>();
        Button& button = object.AddComponent<Button>();
        if (!label.empty()) {
            GameObject& text = Make(name + "Label", &object, Stretch());
            text.AddComponent<TextLine>().SetText(label);
        }
        return button;
    }

    // Counts the event's invocations into count until the fixture ends.
    void Counter(EditorEvent<>& event, int& count) { event.AddListener([&count] { ++count; }).AddTo(listeners); }

    World world;
    UIInput input{world};
    Canvas* canvas = nullptr;
    Rx::DisposeBag listeners;

private:
    GameObject* _canvasObject = nullptr;
};

}  // namespace Vell::Engine::Testing
