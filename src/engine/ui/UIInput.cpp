/*
 * Turns pointer and key events into calls on the widgets' handler interfaces. A pointer event is
 * mapped to canvas units, hit-tested and passed to Down, Move or Up, which share the press state:
 * Down picks the handlers for press, click and drag, Move may turn the press into a drag, and Up
 * delivers the endings and clears the state. PressObject and ReleaseObject join the same path with
 * an object already chosen, after checking what a pointer would meet there. Handlers are kept as
 * weak references because a callback may destroy objects. Keys and text go to the focused input
 * field.
 */
#include "engine/ui/UIInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Toggle.h"
#include "engine/text/Utf8.h"

namespace Vell::Engine {

namespace {

// The nearest active, enabled component implementing T at object or above.
template <class T>
Component* FindHandler(GameObject* object) {
    for (GameObject* at = object; at; at = at->Parent()) {
        // An inactive object or a disabled component does not end the climb; a parent can still
        // take the event.
        if (!at->ActiveInHierarchy()) continue;
        for (auto& component : at->Components()) {
            if (!component->IsActiveAndEnabled()) continue;
            if (dynamic_cast<T*>(component.get())) return component.get();
        }
    }
    return nullptr;
}

// Climbs to the root and answers false at the first enabled group that does not block raycasts. A
// group that ignores its parents ends the climb, but only once the other groups on the same object
// have been looked at, so one of those can still answer false.
bool BlocksRaycastsUpward(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : at->GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            if (!group->BlocksRaycasts()) return false;
            if (group->IgnoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return true;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

UIInput::UIInput(World& world) : _world(world) {}

void UIInput::SetMapping(const CanvasMapping& mapping) {
    // The mapping is captured by copy, so the caller's object need not outlive this call.
    _pixelToCanvas = [mapping](Vector2 pixel) { return mapping.ToCanvas(pixel); };
}

void UIInput::Handle(const InputEvent& event) {
    auto toCanvas = [this](Vector2 pixel) { return _pixelToCanvas ? _pixelToCanvas(pixel) : pixel; };
    switch (event.type) {
        case InputEventType::PointerDown: PointerDown(toCanvas(event.position)); break;
        case InputEventType::PointerUp: PointerUp(toCanvas(event.position)); break;
        case InputEventType::PointerMove: PointerMove(toCanvas(event.position)); break;
        case InputEventType::KeyDown:
            // The returned error text is dropped: a key that no field uses simply has no effect.
            PressKey(event.key, event.modifiers);
            break;
        case InputEventType::TextInput:
            if (InputField* field = InputField::Focused(_world)) field->TypeText(event.text);
            break;
        case InputEventType::TextEditing:
            if (InputField* field = InputField::Focused(_world)) field->SetComposition(event.text, event.editCursor);
            break;
        case InputEventType::Quit:
        case InputEventType::ApplicationPause:
        case InputEventType::ApplicationResume: break;
    }
}

GameObject* UIInput::HitTest(Vector2 point) const {
    // Laid out on each call, so the test sees changes made since the last event.
    Canvas::UpdateAllLayouts(_world);
    auto hits = Canvas::RaycastAll(_world, point);
    return hits.empty() ? nullptr : hits.front().object;
}

void UIInput::PointerDown(Vector2 point) { Down(HitTest(point), point); }

void UIInput::PointerMove(Vector2 point) {
    // Movement counts only during a press; there is no hover handling.
    if (!_down) return;
    Move(HitTest(point), point);
}

void UIInput::PointerUp(Vector2 point) {
    if (!_down) return;
    Up(HitTest(point), point, true);
}

GameObject* UIInput::PressedObject() const {
    Component* handler = _pressHandler.Get();
    return handler ? &handler->Owner() : nullptr;
}

void UIInput::ReleaseFocusUnless(const GameObject* pressed) {
    InputField* focused = InputField::Focused(_world);
    if (!focused) return;
    // Climbs from the pressed object, so a press on a child of the focused field keeps the focus.
    // With null the loop does not run and the focus is dropped.
    for (const GameObject* at = pressed; at; at = at->Parent()) {
        if (at == &focused->Owner()) return;
    }
    focused->DeactivateInputField();
}

void UIInput::Down(GameObject* hit, Vector2 point) {
    // A second down without an up first ends the old press at its last position, without a click,
    // so its handlers hear the end before they are replaced.
    if (_down) Up(nullptr, _lastPosition, false);
    _down = true;
    _dragging = false;
    _eligibleForClick = true;
    _pressPosition = _lastPosition = point;
    Component* press = FindHandler<IPointerDownHandler>(hit);
    _pressHandler = Weak<Component>(press);
    _clickHandler = Weak<Component>(FindHandler<IPointerClickHandler>(hit));
    _dragHandler = Weak<Component>(FindHandler<IDragHandler>(hit));
    // Has to come before OnPointerDown; run afterwards, it could take away focus that the handler
    // had just given to another field.
    ReleaseFocusUnless(press ? &press->Owner() : hit);
    if (press) {
        PointerEventData data{point, _pressPosition, {0, 0}, hit};
        dynamic_cast<IPointerDownHandler*>(press)->OnPointerDown(data);
    }
}

void UIInput::Move(GameObject* hit, Vector2 point) {
    // Built before _lastPosition moves on, because the delta is measured from the previous
    // position.
    PointerEventData data{point, _pressPosition, point - _lastPosition, hit};
    _lastPosition = point;
    Component* drag = _dragHandler.Get();
    if (!drag) return;
    auto* handler = dynamic_cast<IDragHandler*>(drag);
    if (!_dragging) {
        Vector2 travel = point - _pressPosition;
        // The distance is measured in a straight line from the press: with a threshold of 10, a
        // travel of (6, 8) starts the drag and (6, 7), about 9.2, does not.
        bool far = std::hypot(travel.x, travel.y) >= _dragThreshold;
        if (handler->UsesDragThreshold() && !far) return;
        // Without a threshold the pointer must still have moved, so a move event at the press
        // position starts nothing.
        if (!handler->UsesDragThreshold() && travel == Vector2{0, 0}) return;
        _dragging = true;
        // A drag taken by another object (a scroll view around a button) ends the press.
        Component* press = _pressHandler.Get();
        // When one object owns both handlers, as a slider does, the press goes on: its up comes at
        // the release and a click stays possible.
        if (press && &press->Owner() != &drag->Owner()) {
            // Cleared before the call, so PressedObject is already null inside OnPointerUp and the
            // later Up does not send a second one.
            _pressHandler = Weak<Component>();
            _eligibleForClick = false;
            if (auto* up = dynamic_cast<IPointerUpHandler*>(press)) up->OnPointerUp(data);
        }
        // Looked up again because OnPointerUp may have destroyed the drag's owner; the same holds
        // for OnDrag after OnBeginDrag. The move that starts a drag delivers both calls with the
        // same data.
        if (Component* still = _dragHandler.Get()) dynamic_cast<IDragHandler*>(still)->OnBeginDrag(data);
    }
    if (Component* still = _dragHandler.Get()) dynamic_cast<IDragHandler*>(still)->OnDrag(data);
}

void UIInput::Up(GameObject* hit, Vector2 point, bool allowClick) {
    _down = false;
    PointerEventData data{point, _pressPosition, point - _lastPosition, hit};
    _lastPosition = point;
    Component* press = _pressHandler.Get();
    Component* click = _clickHandler.Get();
    // OnEndDrag is sent only if the drag really began; a press that stayed under the threshold has
    // none to end.
    Component* drag = _dragging ? _dragHandler.Get() : nullptr;
    // The release must lead to the same click handler as the press. Down on a button's label and
    // up on its background is a click; up on another button is not. The null test on click
    // matters, since two empty lookups would otherwise compare equal.
    bool clicks = allowClick && _eligibleForClick && click && FindHandler<IPointerClickHandler>(hit) == click;
    // The state is cleared before any handler runs, so a callback that starts a new press does not
    // have it wiped afterwards.
    _pressHandler = _clickHandler = _dragHandler = Weak<Component>();
    _dragging = false;
    // Each handler is looked up again after the ones before it ran: they may destroy things.
    Weak<Component> clickRef(click), dragRef(drag);
    if (auto* up = dynamic_cast<IPointerUpHandler*>(press)) up->OnPointerUp(data);
    if (clicks) {
        if (Component* c = clickRef.Get()) dynamic_cast<IPointerClickHandler*>(c)->OnPointerClick(data);
    }
    if (Component* d = dragRef.Get()) dynamic_cast<IDragHandler*>(d)->OnEndDrag(data);
}

Vector2 UIInput::CenterOf(const GameObject& object) const {
    Rect bounds = ResolvePlacement(object).CanvasBounds();
    return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

// A hit on a descendant counts as the object itself. When nothing at all is hit there is no cover
// either, so an object without a raycast target at its centre can still be pressed.
GameObject* UIInput::CoveringObject(GameObject& object, Vector2 centre) const {
    GameObject* hit = HitTest(centre);
    if (!hit) return nullptr;
    for (GameObject* at = hit; at; at = at->Parent()) {
        if (at == &object) return nullptr;
    }
    // An object above the target that routes to the target's own handler (its
    // parent button, say) is the target as a pointer sees it.
    if (FindHandler<IPointerDownHandler>(hit) == FindHandler<IPointerDownHandler>(&object) &&
        FindHandler<IPointerClickHandler>(hit) == FindHandler<IPointerClickHandler>(&object))
        return nullptr;
    return hit;
}

// No event is sent until all checks have passed, so an error text means that the pointer state is
// unchanged.
std::string UIInput::PressObject(GameObject& object) {
    if (!object.ActiveInHierarchy()) return Quoted(object.Name()) + " is not active";
    Component* handler = FindHandler<IPointerDownHandler>(&object);
    if (!handler) return Quoted(object.Name()) + " cannot be pressed";
    // Only a Selectable can refuse here; other kinds of press handler are not asked.
    if (auto* selectable = dynamic_cast<Selectable*>(handler); selectable && !selectable->IsInteractable())
        return Quoted(object.Name()) + " is not interactable";
    if (!BlocksRaycastsUpward(object)) return Quoted(object.Name()) + " does not take the pointer";
    Canvas::UpdateAllLayouts(_world);
    Vector2 centre = CenterOf(object);
    if (GameObject* cover = CoveringObject(object, centre))
        return Quoted(object.Name()) + " is covered by " + Quoted(cover->Path()) + ", which catches the pointer at its centre";
    // Routing starts at the object itself, not at whatever child lies under its centre.
    Down(&object, centre);
    return {};
}

std::string UIInput::ReleaseObject(GameObject& object) {
    Component* press = _pressHandler.Get();
    bool pressedHere = false;
    // The handler that took the press may sit on a parent, so its owner is searched for from the
    // object upward. If a drag has taken over the press, or the handler is gone, the answer is
    // "not pressed".
    for (GameObject* at = &object; at && press; at = at->Parent()) {
        if (at == &press->Owner()) pressedHere = true;
    }
    if (!_down || !pressedHere) return Quoted(object.Name()) + " is not pressed";
    Canvas::UpdateAllLayouts(_world);
    Vector2 centre = CenterOf(object);
    GameObject* cover = object.ActiveInHierarchy() ? CoveringObject(object, centre) : nullptr;
    if (cover) {
        // The pointer comes up over the cover, as a finger would: the press ends, nothing is clicked.
        Up(cover, centre, false);
        return Quoted(object.Name()) + " is covered by " + Quoted(cover->Path()) +
               ", which catches the pointer at its centre; the press ended without a click";
    }
    // An object that became inactive during the press is released with no hit: the press ends
    // without a click, and the result is still empty.
    Up(object.ActiveInHierarchy() ? &object : nullptr, centre, true);
    return {};
}

std::string UIInput::ClickObject(GameObject& object) {
    std::string error = PressObject(object);
    if (!error.empty()) return error;
    // The cover is tested again here, because handling the press may have changed the scene.
    return ReleaseObject(object);
}

std::string UIInput::ClickButton(Button& button) {
    GameObject& object = button.Owner();
    if (!object.ActiveInHierarchy()) return "Button " + Quoted(object.Name()) + " is not active";
    // Asked of this button directly, since PressObject asks the first press handler it finds on
    // the object, which may be another component.
    if (!button.IsInteractable()) return "Button " + Quoted(object.Name()) + " is not interactable";
    return ClickObject(object);
}

std::string UIInput::LabelOf(const GameObject& object) {
    if (!object.ActiveInHierarchy()) return {};
    for (Component* component : object.GetComponentsInChildren<Component>()) {
        if (!component->Enabled()) continue;
        // The first enabled label decides even when its text is empty; later ones are not read.
        if (auto* label = dynamic_cast<ILabel*>(component)) return label->VisibleText();
    }
    return {};
}

bool UIInput::AnyLabelShows(const World& world, const std::string& text) {
    bool found = false;
    world.ForEachObject([&](GameObject& object) {
        // The walk cannot be stopped from inside, so after a match the remaining visits return at
        // once.
        if (found || !object.ActiveInHierarchy()) return;
        for (auto& component : object.Components()) {
            if (!component->Enabled()) continue;
            auto* label = dynamic_cast<ILabel*>(component.get());
            if (!label || label->VisibleText() != text) continue;
            // Text whose own colour is fully transparent does not count as shown. A label that is
            // not a Graphic has no colour to test and passes on.
            if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->GetColor().a <= 0) continue;
            if (CanvasGroup::EffectiveAlpha(object) <= 0) continue;
            found = true;
            return;
        }
    });
    return found;
}

// One pass sorts the matches into three lists, which are then tried in order: labels, names,
// unusable controls. Names count only when no usable label matches, so two buttons showing "OK"
// give an error even if a third object is named "OK".
UIInput::Lookup UIInput::FindClickable(const std::string& text) const {
    std::vector<Selectable*> byLabel, byName, unusable;
    _world.ForEachObject([&](GameObject& object) {
        // Objects already marked for destruction are passed over, so a dying button neither gets
        // the click nor makes its replacement ambiguous.
        if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return;
        for (auto& component : object.Components()) {
            auto* control = dynamic_cast<Selectable*>(component.get());
            if (!control) continue;
            bool field = dynamic_cast<InputField*>(control) != nullptr;
            if (!(field || dynamic_cast<Button*>(control) || dynamic_cast<Toggle*>(control))) continue;
            // A field's label is what was typed into it: fields go by name only.
            bool labelMatch = !field && LabelOf(object) == text;
            bool nameMatch = object.Name() == text;
            if (!labelMatch && !nameMatch) continue;
            // Unusable matches are kept just for the error text; a disabled twin does not make a
            // usable control ambiguous.
            if (!control->IsInteractable() || !BlocksRaycastsUpward(object)) {
                unusable.push_back(control);
                continue;
            }
            (labelMatch ? byLabel : byName).push_back(control);
        }
    });
    auto several = [&](const std::vector<Selectable*>& found, const std::string& how) {
        std::string paths;
        for (Selectable* control : found) paths += (paths.empty() ? "" : ", ") + control->Owner().Path();
        return Lookup{nullptr, std::to_string(found.size()) + " buttons " + how + " " + Quoted(text) + ": " + paths};
    };
    if (byLabel.size() == 1) return {byLabel.front(), {}};
    if (byLabel.size() > 1) return several(byLabel, "show");
    if (byName.size() == 1) return {byName.front(), {}};
    if (byName.size() > 1) return several(byName, "are named");
    if (!unusable.empty())
        return {nullptr, "The button " + Quoted(text) + " (" + unusable.front()->Owner().Path() + ") is not interactable"};
    return {nullptr, "No active, interactable button shows or is named " + Quoted(text)};
}

std::string UIInput::ClickByLabel(const std::string& text) {
    Lookup found = FindClickable(text);
    if (!found.control) return found.error;
    return ClickObject(found.control->Owner());
}

std::string UIInput::TypeText(const std::string& utf8) {
    InputField* field = InputField::Focused(_world);
    if (!field) return "No input field has the focus";
    if (!field->IsInteractable()) return "The focused input field is not interactable";
    field->TypeText(utf8);
    return {};
}

std::string UIInput::PressKey(Key key, unsigned modifiers) {
    InputField* field = InputField::Focused(_world);
    if (!field) return "No input field has the focus";
    // Tab is handled before the field sees it, so HandleKey is not called for it.
    if (key == Key::Tab) {
        if (!FocusNext((modifiers & KeyModifier::Shift) != 0)) return "No other input field to move to";
        return {};
    }
    if (!field->HandleKey(key, modifiers)) return "The focused input field does not use this key";
    return {};
}

// The order of this list is the tab order: depth first, an object before its children, one root
// canvas after another. An inactive object cuts off its whole subtree.
std::vector<InputField*> UIInput::FocusableFields() const {
    std::vector<InputField*> fields;
    std::function<void(GameObject&)> visit = [&](GameObject& object) {
        if (!object.ActiveInHierarchy()) return;
        for (InputField* field : object.GetComponents<InputField>()) {
            if (field->IsActiveAndEnabled() && field->IsInteractable() && BlocksRaycastsUpward(object))
                fields.push_back(field);
        }
        for (const auto& child : object.Children()) visit(*child);
    };
    for (Canvas* canvas : Canvas::RootCanvases(_world)) visit(canvas->Owner());
    return fields;
}

bool UIInput::FocusNext(bool backwards) {
    std::vector<InputField*> fields = FocusableFields();
    if (fields.empty()) return false;
    InputField* focused = InputField::Focused(_world);
    auto at = std::find(fields.begin(), fields.end(), focused);
    InputField* next = nullptr;
    // With no focus, or with the focus on a field that is not in the list, the move starts at the
    // first field, or at the last when going backwards.
    if (at == fields.end()) {
        next = backwards ? fields.back() : fields.front();
    } else {
        size_t i = size_t(at - fields.begin());
        size_t n = fields.size();
        // Adding n before taking one away keeps the unsigned index from wrapping below zero: with
        // 3 fields, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
        next = fields[backwards ? (i + n - 1) % n : (i + 1) % n];
    }
    // Happens when the focused field is the only one in the list; it is left as it is, without
    // selecting its text.
    if (next == focused) return false;
    next->ActivateInputField();
    // Tabbing into a field selects its text, as desktop fields do.
    next->Select(0, static_cast<int>(Text::Count(next->Text())));
    return true;
}

// Strips modifiers from the front until one name is left: "Shift+Ctrl+V" loses "Shift+", then
// "Ctrl+", and "V" goes to ParseKey. An unknown modifier or key gives no result.
std::optional<std::pair<Key, unsigned>> UIInput::ParseChord(std::string_view chord) {
    unsigned modifiers = 0;
    for (;;) {
        size_t plus = chord.find('+');
        // A plus at the very end is not a separator; it stays in the name, which ParseKey then
        // does not find.
        if (plus == std::string_view::npos || plus + 1 == chord.size()) break;
        std::string_view modifier = chord.substr(0, plus);
        if (modifier == "Shift") {
            modifiers |= KeyModifier::Shift;
        } else if (modifier == "Ctrl") {
            modifiers |= KeyModifier::Control;
        } else {
            return std::nullopt;
        }
        chord.remove_prefix(plus + 1);
    }
    std::optional<Key> key = ParseKey(chord);
    if (!key) return std::nullopt;
    bool letter = *key == Key::A || *key == Key::C || *key == Key::V || *key == Key::X;
    // "V" and "Shift+V" are refused, "Ctrl+V" and "Ctrl+Shift+V" pass.
    if (letter && !(modifiers & KeyModifier::Control)) return std::nullopt;
    return std::pair{*key, modifiers};
}

std::optional<Key> UIInput::ParseKey(std::string_view name) {
    struct Entry {
        const char* name;
        Key key;
    };
    static const Entry kKeys[] = {{"Return", Key::Return},       {"Enter", Key::Return},   {"KeypadEnter", Key::KeypadEnter},
                                  {"Backspace", Key::Backspace}, {"Delete", Key::Delete},  {"Left", Key::Left},
                                  {"Right", Key::Right},         {"Home", Key::Home},      {"End", Key::End},
                                  {"Escape", Key::Escape},       {"Tab", Key::Tab},        {"A", Key::A},
                                  {"C", Key::C},                 {"V", Key::V},            {"X", Key::X}};
    for (const Entry& entry : kKeys) {
        // The match is exact, including case: "return" finds nothing.
        if (name == entry.name) return entry.key;
    }
    return std::nullopt;
}

}  // namespace Vell::Engine
