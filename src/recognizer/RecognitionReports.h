#pragma once
// Where a recogniser sends its reports. Called on the recogniser's own thread;
// an implementation hands them on to the main thread (the speech service posts
// them as main-thread messages to the object named "SpeechController").
#include <string>

namespace Vell::Recognizer {

class IRecognitionReports {
public:
    virtual ~IRecognitionReports() = default;
    // Word `index` (word-index numbering of the sentence) was said correctly.
    virtual void CorrectWordIndex(int index) = 0;
    // Word `index` was not said, or said wrong.
    virtual void InCorrectWordIndex(int index) = 0;
    // What has been heard so far, while the learner speaks.
    virtual void RealtimeSpeechResult(const std::string& transcript) = 0;
};

}  // namespace Vell::Recognizer
