#pragma once
// Registers the character and staging helpers with the component registry so
// that scene files can name them. Safe to call more than once.
//
// Types and their scene fields:
//   CharacterAvatar        _neutral, _annoyed, _shocked, _happy, _shy, _excited (pictures)
//   CharacterAvatarScript  the same and _nervous, _angry; method setAvatarEmotion is code-only
//   SetEmotionFromDialogue / SetAvatarEmotionFromDialogue
//                          _targets [{_name, _targetController}], reader (ConversationReader)
//   SetFocusTargetFromDialogue  _focusCurve, _targetData [{_targetName, _targetPoint, _zoom}], reader
//   SetFocusTargetFromPoints    _focusCurve, _selectionMethod (0 linear, 1 random), _repeat,
//                          _points [{_point {x, y, z}, _zoom}], _onPointFocused, _onEndReached;
//                          methods DoFocus, AdvancePoint
//   StudyGuidePanel        methods OpenStudyGuideButtonCallback, CloseStudyGuideButtonCallback
//   LifecycleEvents        _onAwake, _onStart, _onEnable, _onUpdate; method Enable
namespace Vell::UI {

void RegisterCharacterComponents();

}  // namespace Vell::UI
