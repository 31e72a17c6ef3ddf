/*
 * Climbs from an object through its ancestors to combine the rules of the enabled groups it meets,
 * going no higher than an object with a group that ignores its parents.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace Vell::Engine {

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->Parent()) {
        bool stop = false, allowed = true;
        at->ForEachComponent<CanvasGroup>([&](CanvasGroup& group) {
            if (!group.Enabled()) return true;
            if (!group.Interactable()) allowed = false;
            if (group.IgnoreParentGroups()) stop = true;
            return allowed;
        });
        // Refusal is tested before the stop, so a group that ignores its parents can still refuse
        // for itself.
        if (!allowed) return false;
        if (stop) return true;
    }
    return true;
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1;
    for (const GameObject* at = &object; at; at = at->Parent()) {
        bool stop = false;
        at->ForEachComponent<CanvasGroup>([&](CanvasGroup& group) {
            if (!group.Enabled()) return true;
            alpha *= group.Alpha();
            // Alphas of 0.5 here and 0.5 on the parent give 0.25, or 0.5 when this group ignores
            // its parents.
            if (group.IgnoreParentGroups()) stop = true;
            return true;
        });
        if (stop) break;
    }
    return alpha;
}

}  // namespace Vell::Engine
