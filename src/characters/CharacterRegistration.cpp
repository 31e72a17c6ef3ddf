/*
 * Binds the string names used in scene files to the component types, their fields and their
 * callable methods. The strings are a contract with those files: renaming a C++ member is harmless
 * while its string stays, but changing a string breaks the scenes that use it.
 */
#include "characters/CharacterRegistration.h"

#include "characters/CharacterAvatar.h"
#include "characters/EmotionFromDialogue.h"
#include "characters/FocusTargets.h"
#include "characters/StudyGuideAndLifecycle.h"
#include "challenge/ConversationReader.h"
#include "engine/core/ComponentRegistry.h"

namespace Vell::UI {

void RegisterCharacterComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // CharacterAvatar is the first type registered below, so its presence stands for the whole
    // batch. If it were registered elsewhere beforehand, none of the other types would be added
    // here.
    if (registry.Find("CharacterAvatar")) return;
    using A = CharacterAvatar;
    registry.Register<A>("CharacterAvatar")
        .Field("_neutral", &A::_neutral)
        .Field("_annoyed", &A::_annoyed)
        .Field("_shocked", &A::_shocked)
        .Field("_happy", &A::_happy)
        .Field("_shy", &A::_shy)
        .Field("_excited", &A::_excited);
    using S = CharacterAvatarScript;
    // The shared names are bound again because the two avatar classes each declare their own
    // fields.
    registry.Register<S>("CharacterAvatarScript")
        .Field("_neutral", &S::_neutral)
        .Field("_annoyed", &S::_annoyed)
        .Field("_shocked", &S::_shocked)
        .Field("_happy", &S::_happy)
        .Field("_shy", &S::_shy)
        .Field("_excited", &S::_excited)
        .Field("_nervous", &S::_nervous)
        .Field("_angry", &S::_angry);
    // The scene name "reader" has no underscore although the member is _reader; the same holds for
    // each type here that takes a reader.
    registry.Register<SetEmotionFromDialogue>("SetEmotionFromDialogue")
        .Field("_targets", &SetEmotionFromDialogue::_targets)
        .Field("reader", &SetEmotionFromDialogue::_reader);
    registry.Register<SetAvatarEmotionFromDialogue>("SetAvatarEmotionFromDialogue")
        .Field("_targets", &SetAvatarEmotionFromDialogue::_targets)
        .Field("reader", &SetAvatarEmotionFromDialogue::_reader);
    using D = SetFocusTargetFromDialogue;
    // _focusCurve is inherited, so &D::_focusCurve has the type of a pointer to a member of
    // SetFocusTarget, which Field must accept for D.
    registry.Register<D>("SetFocusTargetFromDialogue")
        .Field("_focusCurve", &D::_focusCurve)
        .Field("_targetData", &D::_targetData)
        .Field("reader", &D::_reader);
    using P = SetFocusTargetFromPoints;
    // _currentIndex is not bound, so a series begins at its default of 0 whatever the scene says.
    registry.Register<P>("SetFocusTargetFromPoints")
        .Field("_focusCurve", &P::_focusCurve)
        .Field("_selectionMethod", &P::_selectionMethod)
        .Field("_repeat", &P::_repeat)
        .Field("_points", &P::_points)
        .Field("_onPointFocused", &P::_onPointFocused)
        .Field("_onEndReached", &P::_onEndReached)
        .Method("DoFocus", &P::DoFocus)
        .Method("AdvancePoint", &P::AdvancePoint);
    // Has no fields to bind, because the panel looks up its slider itself in Start.
    registry.Register<StudyGuidePanel>("StudyGuidePanel")
        .Method("OpenStudyGuideButtonCallback", &StudyGuidePanel::OpenStudyGuideButtonCallback)
        .Method("CloseStudyGuideButtonCallback", &StudyGuidePanel::CloseStudyGuideButtonCallback);
    using L = LifecycleEvents;
    registry.Register<L>("LifecycleEvents")
        .Field("_onAwake", &L::_onAwake)
        .Field("_onStart", &L::_onStart)
        .Field("_onEnable", &L::_onEnable)
        .Field("_onUpdate", &L::_onUpdate)
        .Method("Enable", &L::Enable);
}

}  // namespace Vell::UI
