#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace Vell::Engine {

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : at->GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            if (!group->Interactable()) return false;
            if (group->IgnoreParentGroups()) stop = true;
        }
        if (stop) return true;
    }
    return true;
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1;
    for (const GameObject* at = &object; at; at = at->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : at->GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            alpha *= group->Alpha();
            if (group->IgnoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return alpha;
}

}  // namespace Vell::Engine
