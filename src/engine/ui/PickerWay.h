#pragma once
// One way of choosing a picture file: the desktop portal's file chooser,
// zenity, or the in-app file list. PicturePicker tries its ways in order.
//
// Contract: Start is called once, on the main thread. The way answers once
// through reply, from any thread:
//   Chosen       path is a local file the learner picked
//   Cancelled    the learner said no (reason, when set, says why the pick
//                was refused); no further way is tried
//   Unavailable  this way cannot open here (reason says why); the picker
//                goes on to the next way
// Destroying the way ends the choice (closing its dialog); once the
// destructor has returned, reply is never called.
#include <functional>
#include <memory>
#include <string>

namespace Vell::Engine {

struct PictureRequest {
    std::string Title;
    std::string MimeType = "image/png";
    int MaxSize = 0;  // 0: any size
};

enum class PickOutcome { Chosen, Cancelled, Unavailable };

struct PickAnswer {
    PickOutcome Outcome = PickOutcome::Unavailable;
    std::string Path;
    std::string Reason;
};

class IPickerWay {
public:
    using Reply = std::function<void(PickAnswer)>;
    virtual ~IPickerWay() = default;
    virtual void Start(const PictureRequest& request, Reply reply) = 0;
};

// A way as the picker holds it: a name for the log and a maker run at each Open.
struct PickerWay {
    std::string Name;
    std::function<std::unique_ptr<IPickerWay>()> Make;
};

}  // namespace Vell::Engine
