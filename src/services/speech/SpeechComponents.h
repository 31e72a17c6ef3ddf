#pragma once
// Registers the speech service's scene components: "SpeechController" (field
// "_debugSpeechTester", the desktop input's template) and "SpeechTester"
// (field "_inputField").
namespace Vell::Controllers {

void RegisterSpeechComponents();

}  // namespace Vell::Controllers
