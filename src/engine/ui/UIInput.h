#pragma once
// The UI's input: pointer and keyboard events in, widget events out.
//
// The program feeds the window's InputEvents (window pixels) to Handle during
// the frame's Input phase (UiRuntime does this for events posted to it). Pointer
// positions are mapped to canvas units with the mapping given (the renderer's
// scale and letterbox offset), the canvases are laid out, and the pointer is
// hit-tested top-most first (reverse draw order over all root canvases;
// inactive objects, disabled graphics, graphics that are not raycast targets
// and canvas groups that do not block raycasts are passed over). Event
// routing follows PointerEvents.h. Only one pointer is tracked.
//
// Keyboard: text, input-method compositions and keys go to the focused input
// field (InputField::Focused(world)); a pointer press anywhere but on the
// focused field takes its focus away. Tab (Shift+Tab) moves the focus to the
// next (previous) active, interactable field in draw order, wrapping around,
// and selects its text.
//
// Entry points for code and the script driver work in the same terms, on
// objects instead of positions, and answer with an error text (empty on
// success). They hit-test the object's centre like a pointer: when another
// object catches the pointer there (an overlay), they fail naming it.
//   PressObject / ReleaseObject   pointer down / up on an object (by the
//                                 handlers on it or above it); a release
//                                 over the pressed object also clicks
//   ClickObject / ClickButton     down and up on it
//   FindClickable / ClickByLabel  the one active, interactable button (or
//                                 toggle) whose visible label, or else whose
//                                 object name, is the given text; an input
//                                 field by its object name (a click focuses it)
//   TypeText / PressKey           into the focused input field
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/render/CanvasMapping.h"
#include "engine/core/InputEvent.h"
#include "engine/ui/PointerEvents.h"

namespace Vell::Engine {

class Button;
class Component;
class GameObject;
class InputField;
class Selectable;
class World;

class UIInput {
public:
    explicit UIInput(World& world);
    UIInput(const UIInput&) = delete;
    UIInput& operator=(const UIInput&) = delete;

    // Window pixels -> canvas units. Without one, pixels are canvas units.
    void SetPixelToCanvas(std::function<Vector2(Vector2)> map) { _pixelToCanvas = std::move(map); }
    void SetMapping(const CanvasMapping& mapping);

    // One event from the window.
    void Handle(const InputEvent& event);

    // The pointer in canvas units.
    void PointerDown(Vector2 canvasPoint);
    void PointerMove(Vector2 canvasPoint);
    void PointerUp(Vector2 canvasPoint);
    bool IsPointerDown() const { return _down; }
    // The object whose handler took the current press (null when none).
    GameObject* PressedObject() const;

    std::string PressObject(GameObject& object);
    std::string ReleaseObject(GameObject& object);
    std::string ClickObject(GameObject& object);
    std::string ClickButton(Button& button);

    struct Lookup {
        Selectable* control = nullptr;  // a Button or a Toggle
        std::string error;
    };
    Lookup FindClickable(const std::string& labelOrName) const;
    std::string ClickByLabel(const std::string& labelOrName);

    std::string TypeText(const std::string& utf8);
    std::string PressKey(Key key, unsigned modifiers = 0);
    // Moves the keyboard focus on (see above); false when there is no other field.
    bool FocusNext(bool backwards = false);
    // "Return", "Enter", "KeypadEnter", "Backspace", "Delete", "Left", "Right",
    // "Home", "End", "Escape", "Tab", and the shortcut letters "A", "C", "V", "X".
    static std::optional<Key> ParseKey(std::string_view name);
    // A key with modifiers: "Shift+Left", "Ctrl+V", "Shift+Tab"; letters need Ctrl.
    static std::optional<std::pair<Key, unsigned>> ParseChord(std::string_view chord);

    // The visible label text of a control: the first active label at or below its object.
    static std::string LabelOf(const GameObject& object);
    // Whether an active label whose canvas-group alpha is above 0 shows exactly text.
    static bool AnyLabelShows(const World& world, const std::string& text);

    // Canvas units of movement before a drag begins.
    void SetDragThreshold(float units) { _dragThreshold = units; }

private:
    void Down(GameObject* hit, Vector2 point);
    void Up(GameObject* hit, Vector2 point, bool allowClick);
    void Move(GameObject* hit, Vector2 point);
    GameObject* HitTest(Vector2 point) const;
    std::vector<InputField*> FocusableFields() const;
    Vector2 CenterOf(const GameObject& object) const;
    // What catches the pointer at the centre instead of object (null when object or nothing does).
    GameObject* CoveringObject(GameObject& object, Vector2 centre) const;
    void ReleaseFocusUnless(const GameObject* pressed);

    World& _world;
    std::function<Vector2(Vector2)> _pixelToCanvas;
    float _dragThreshold = 10;

    bool _down = false;
    Vector2 _pressPosition;
    Vector2 _lastPosition;
    Weak<Component> _pressHandler;  // took the down (receives the up)
    Weak<Component> _clickHandler;  // would take the click
    Weak<Component> _dragHandler;
    bool _dragging = false;
    bool _eligibleForClick = false;
};

}  // namespace Vell::Engine
