#pragma once
// Alpha and input rules for an object and everything below it. Alphas of
// nested groups multiply; a group that is not interactable disables every
// selectable below it; a group that does not block raycasts lets the pointer
// pass through its graphics. A group with ignoreParentGroups starts afresh.
// Disabled groups have no effect.
#include "engine/core/Component.h"

namespace Vell::Engine {

class GameObject;

class CanvasGroup : public Component {
public:
    // Always within 0..1 (a scene value outside counts as the nearer end; not a number counts as 1).
    float Alpha() const { return _alpha >= 0 ? (_alpha <= 1 ? _alpha : 1) : (_alpha < 0 ? 0 : 1); }
    void SetAlpha(float alpha) { _alpha = alpha; }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { _ignoreParentGroups = value; }

    // Whether the groups on object and its ancestors allow interaction.
    static bool AllowsInteraction(const GameObject& object);
    // The product of the group alphas on object and its ancestors.
    static float EffectiveAlpha(const GameObject& object);

private:
    friend void RegisterUiComponents();
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace Vell::Engine
