// The about panel and its contact form in the real "Start" scene, with the
// report manager on the Game Controller sending through a recording transport.
#include <fstream>
#include <iterator>

#include "backend/UserReportClient.h"
#include "backend/UserReportingManager.h"
#include "engine/ui/PicturePicker.h"
#include "menus/AboutMenuView.h"
#include "menus/ContactFormView.h"
#include "MenuWorld.h"
#include "store/actions/LoginActions.h"

namespace Vell::Testing {
namespace {

using Form = UI::ContactFormView;

// Holds each report post until the test answers it.
struct HeldTransport : Backend::IFeedbackTransport {
    // The parsed body of a report together with the callback that will receive its reply.
    struct Post {
        Engine::Json body;
        std::function<void(const Backend::FeedbackReply&)> answer;
    };
    std::vector<Post> reports;
    std::vector<std::string> durable;
    // Only posts to the report path are kept. Others are dropped and their callbacks never run, so
    // indices into the list count reports alone.
    void Post(const std::string& path, const std::string& body, const std::string&,
              std::function<void(const Backend::FeedbackReply&)> onDone) override {
        if (path == Backend::UserReportClient::ReportPath) reports.push_back({Engine::Json::parse(body), std::move(onDone)});
    }
    // Notes the path only; the failure test uses it to see that a report was handed over for
    // durable sending.
    void PostDurable(const std::string& path, const std::string&, const std::string&) override { durable.push_back(path); }
    // Runs the held callback at once, so the form's status can be checked on the next line. Status
    // 0 stands for a connection that failed and carries the error "down". An index with no report
    // throws.
    void Answer(std::size_t index, int status) { reports.at(index).answer(Backend::FeedbackReply{status, "{}", status ? "" : "down"}); }
};

// A separate encoder, so that the attachment is not checked against the code that produced it.
// Three bytes form 24 bits, which give four digits of 6 bits; '=' fills the places of missing
// bytes. The single byte "M" (0x4D) gives 19 and 16, hence "TQ==".
std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The casts matter: a plain char may be signed, and a byte above 0x7F would then set the
        // bits of the bytes before it.
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

std::string Field(const Engine::Json& report, const std::string& name) {
    for (const auto& field : report["fields"])
        if (field["name"] == name) return field["value"];
    return "<none>";
}

class ContactForm : public MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        // The client is registered before the menu opens, so that reports made in the scene go
        // through the recording transport.
        world->Services().Set<Backend::UserReportClient>(client);
        picture = std::string(VELL_TEST_DATA) + "/render/resources/Images/Badge.png";
        OpenMenu();
        // Logs in without the form, since the about panel is reached from the menu behind it.
        App().Dispatch(Actions::ForceLoginAction("learner"));
        SettleSlides();
        Menu().AboutBtnCallback();
        SettleSlides();
        auto& browser = UI::SystemBrowser::Of(*world);
        // Replaces the launcher so that links are recorded and no program is started. Returning
        // true reports a successful launch.
        browser.SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }

    // Paths are relative to the about panel. An unknown path throws instead of giving null, so a
    // false from Shown means that the object exists and is hidden.
    Engine::GameObject& Object(const std::string& path) {
        Engine::GameObject* found = world->Find("AboutView", true)->FindChild(path);
        if (!found) throw std::runtime_error("no object AboutView/" + path);
        return *found;
    }
    // Presses the button component directly, not through pointer input, so nothing else would stop
    // a press on a hidden button. The check stands in for that.
    void Click(const std::string& path) {
        auto& object = Object(path);
        ASSERT_TRUE(object.ActiveInHierarchy()) << path << " is not shown";
        object.GetComponent<Engine::Button>()->Press();
    }
    Form& View() { return *Object("ContactForm").GetComponent<Form>(); }
    Backend::UserReportingManager& Manager() { return Container().Resolve<Backend::UserReportingManager>(); }
    bool Shown(const std::string& path) { return Object(path).ActiveInHierarchy(); }
    void OpenForm() {
        Click("ContactButton");
        Frames(1);
    }
    // Sets all three inputs outright, so it can be called again for each case without clearing the
    // form first.
    void Fill(const std::string& subject, const std::string& message, bool accept) {
        Object("ContactForm/SubjectField").GetComponent<Engine::InputField>()->SetText(subject);
        Object("ContactForm/MessageField").GetComponent<Engine::InputField>()->SetText(message);
        Object("ContactForm/AcceptToggle").GetComponent<Engine::Toggle>()->SetIsOn(accept);
    }
    void AttachPicture() {
        // The picture must be queued before the click, because the picker takes its answer from
        // here.
        Engine::PicturePicker::Of(*world).ChooseNext(picture);
        Click("ContactForm/AttachButton");
        Frames(2);  // the picker answers in a later frame
    }
    std::string Status() { return View().StatusText(); }

    HeldTransport transport;
    // Holds a pointer to the transport, which is therefore declared first: members are built in
    // order and destroyed in reverse.
    Backend::UserReportClient client{&transport, [] { return std::vector<Backend::UserReportNamedValue>{{"Platform", "Linux"}}; }};
    std::string picture;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(ContactForm, TheContactButtonShowsTheFormAndOpeningTheAboutPanelAgainHidesIt) {
    EXPECT_FALSE(Shown("ContactForm"));
    OpenForm();
    EXPECT_TRUE(Shown("ContactForm"));
    EXPECT_FALSE(Shown("ContactForm/ContactStatusPanel"));
    EXPECT_FALSE(Shown("ContactForm/Attachment"));
    // The panel is left with the form still open, so that its being hidden afterwards is the work
    // of opening the panel again.
    Menu().BackBtnCallback();
    SettleSlides();
    Menu().AboutBtnCallback();
    SettleSlides();
    EXPECT_TRUE(Shown("ContactButton"));
    EXPECT_FALSE(Shown("ContactForm"));
}

TEST_F(ContactForm, ValidationComesBeforeSendingAndOnlyAValidFormSends) {
    struct Case {
        const char* subject;
        const char* message;
        bool accept;
        const char* status;
        bool sends;
    } cases[] = {
        {"Audio", "It stops", false, Form::AcceptTermsText, false},
        {"Audio", "", false, Form::AcceptTermsText, false},  // the terms are checked first
        {"Audio", "", true, Form::EnterMessageText, false},
        {"", "It stops", true, Form::SubmittingText, true},  // a subject is not required
        {"Audio", "   ", true, Form::SubmittingText, true},  // spaces count as a message
    };
    OpenForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("subject '") + c.subject + "', message '" + c.message + "'");
        // Reports pile up over the cases, so each is measured against the count before it.
        const std::size_t before = transport.reports.size();
        Fill(c.subject, c.message, c.accept);
        Click("ContactForm/SendButton");
        Frames(2);
        EXPECT_EQ(Status(), c.status);
        EXPECT_TRUE(Shown("ContactForm/ContactStatusPanel"));
        // The OK button is missing while a report is on its way, so the panel cannot be closed
        // before the answer. A validation message has it at once.
        EXPECT_EQ(Shown("ContactForm/ContactStatusPanel/Card/StatusOKButton"), !c.sends);
        ASSERT_EQ(transport.reports.size(), before + (c.sends ? 1 : 0));
        if (c.sends) {
            EXPECT_EQ(transport.reports.back().body["summary"], c.subject);
            EXPECT_EQ(Field(transport.reports.back().body, "Description"), c.message);
            // The report of this case is the last in the list. Answering it ends the send, without
            // which the next case could not send.
            transport.Answer(transport.reports.size() - 1, 200);
            EXPECT_EQ(Status(), Form::SuccessText);
            Click("ContactForm/ContactStatusPanel/Card/StatusOKButton");
            OpenForm();  // the success reset hid it
        } else {
            Click("ContactForm/ContactStatusPanel/Card/StatusOKButton");
            EXPECT_FALSE(Shown("ContactForm/ContactStatusPanel"));
            // The cleared status is a single space, not an empty text.
            EXPECT_EQ(Status(), " ");
        }
    }
}

TEST_F(ContactForm, ASuccessfulSendCarriesThePictureAndOkResetsTheForm) {
    OpenForm();
    Fill("Audio", "It stops after the first line", true);
    AttachPicture();
    EXPECT_TRUE(Shown("ContactForm/Attachment"));
    EXPECT_FALSE(Shown("ContactForm/AttachButton"));
    // The set-up logged in as "learner". Changing the name just before the click shows that the
    // report takes it from the state when it is sent.
    WritableState().UserData.Username = "aiko.tanaka";
    Click("ContactForm/SendButton");
    Frames(2);
    ASSERT_EQ(transport.reports.size(), 1u);
    // A reference into the transport's list, valid only while no further report is added.
    const Engine::Json& report = transport.reports[0].body;
    EXPECT_EQ(Field(report, "Username"), "aiko.tanaka");
    ASSERT_EQ(report["attachments"].size(), 1u);
    // The name is fixed and does not follow the chosen file, which is Badge.png.
    EXPECT_EQ(report["attachments"][0]["fileName"], "Screenshot.png");
    EXPECT_EQ(report["attachments"][0]["contentType"], "image/png");
    std::ifstream file(picture, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(report["attachments"][0]["data"], Base64(bytes));
    transport.Answer(0, 200);
    EXPECT_EQ(Status(), Form::SuccessText);
    EXPECT_TRUE(View().SubmittedSuccessfully());
    Click("ContactForm/ContactStatusPanel/Card/StatusOKButton");
    EXPECT_FALSE(Shown("ContactForm"));
    // Both fields are reset to one space, like the status text.
    EXPECT_EQ(Object("ContactForm/SubjectField").GetComponent<Engine::InputField>()->Text(), " ");
    EXPECT_EQ(Object("ContactForm/MessageField").GetComponent<Engine::InputField>()->Text(), " ");
    EXPECT_FALSE(Object("ContactForm/AcceptToggle").GetComponent<Engine::Toggle>()->IsOn());
    EXPECT_FALSE(View().HasAcceptedTerms);
    EXPECT_FALSE(View().SubmittedSuccessfully());
    // The marker is gone, and so is the picture: the next report carries none.
    EXPECT_EQ(Manager().ScreenshotPath(), "");
    OpenForm();
    EXPECT_TRUE(Shown("ContactForm/AttachButton"));
    EXPECT_FALSE(Shown("ContactForm/Attachment"));
}

TEST_F(ContactForm, AFailedSendSaysSoKeepsTheFormAndCanBeSentAgain) {
    OpenForm();
    Fill("Audio", "It stops", true);
    Click("ContactForm/SendButton");
    Frames(2);
    // Status 0 plays a connection that is down, as opposed to a server's refusal.
    transport.Answer(0, 0);
    EXPECT_EQ(Status(), Form::FailText);
    EXPECT_FALSE(View().SubmittedSuccessfully());
    // The failed report is also handed over for durable sending, independently of the learner
    // sending the form again.
    EXPECT_EQ(transport.durable, std::vector<std::string>{Backend::UserReportClient::ReportPath});
    Click("ContactForm/ContactStatusPanel/Card/StatusOKButton");
    EXPECT_TRUE(Shown("ContactForm"));
    EXPECT_EQ(Object("ContactForm/MessageField").GetComponent<Engine::InputField>()->Text(), "It stops");
    // The text and the accepted terms are still in place, so the second send passes validation
    // without filling anything in.
    Click("ContactForm/SendButton");
    Frames(2);
    EXPECT_EQ(transport.reports.size(), 2u);
}

// There are two stretches in which a second send must do nothing: while the report is being made,
// before anything is posted, and while the posted report waits for its answer. Calling the handler
// directly reaches both, whatever the panel covers.
TEST_F(ContactForm, ASecondSendWhileOneIsInFlightSendsNothingMore) {
    OpenForm();
    Fill("Audio", "It stops", true);
    Click("ContactForm/SendButton");
    View().OnSubmitButtonClicked();  // the same frame, while the report is being made
    Frames(2);
    View().OnSubmitButtonClicked();  // while it is being sent
    Frames(2);
    ASSERT_EQ(transport.reports.size(), 1u);
    EXPECT_EQ(Status(), Form::SubmittingText);
    transport.Answer(0, 200);
    EXPECT_EQ(Status(), Form::SuccessText);
    // Gives a send that had only been queued the frames it would need to show up after the first
    // has succeeded.
    Frames(2);
    EXPECT_EQ(transport.reports.size(), 1u);
}

// An automatic report being sent when the learner sends: the form waits for
// it, does not take its result for its own, and then sends its own.
TEST_F(ContactForm, TheFormWaitsForAnotherReportAndShowsOnlyItsOwnResult) {
    // Starts the automatic report and lets it reach the transport, so that it is in flight when
    // the form sends.
    Manager().CreateUserReport("Progress failed limit", "Progress update failed 2 times");
    Frames(2);
    ASSERT_EQ(transport.reports.size(), 1u);
    OpenForm();
    Fill("Audio", "It stops", true);
    Click("ContactForm/SendButton");
    Frames(2);
    // Still one: the form already shows that it is submitting, but its own report has not been
    // posted.
    EXPECT_EQ(transport.reports.size(), 1u);
    transport.Answer(0, 200);
    EXPECT_EQ(Status(), Form::SubmittingText);
    Frames(3);
    ASSERT_EQ(transport.reports.size(), 2u);
    EXPECT_EQ(transport.reports[1].body["summary"], "Audio");
    // The two reports get opposite answers, success for the automatic one and failure for the
    // form's. The failure text can therefore only come from the form's own result.
    transport.Answer(1, 0);
    EXPECT_EQ(Status(), Form::FailText);
}

TEST_F(ContactForm, DeletingThePictureAsksFirstAndTheNextReportCarriesNone) {
    OpenForm();
    AttachPicture();
    // Fatal, because without an attached picture the deletion checks below would prove nothing.
    ASSERT_EQ(Manager().ScreenshotPath(), picture);
    Click("ContactForm/Attachment/DeleteButton");
    EXPECT_TRUE(Shown("ContactForm/ConfirmDeletePanel"));
    // Cancelling keeps both the stored path and the shown attachment; only the confirm button
    // removes them.
    Click("ContactForm/ConfirmDeletePanel/Card/CancelDeleteButton");
    EXPECT_FALSE(Shown("ContactForm/ConfirmDeletePanel"));
    EXPECT_EQ(Manager().ScreenshotPath(), picture);
    EXPECT_TRUE(Shown("ContactForm/Attachment"));
    Click("ContactForm/Attachment/DeleteButton");
    Click("ContactForm/ConfirmDeletePanel/Card/ConfirmDeleteButton");
    EXPECT_FALSE(Shown("ContactForm/ConfirmDeletePanel"));
    EXPECT_FALSE(Shown("ContactForm/Attachment"));
    EXPECT_TRUE(Shown("ContactForm/AttachButton"));
    EXPECT_EQ(Manager().ScreenshotPath(), "");
    Fill("Audio", "It stops", true);
    Click("ContactForm/SendButton");
    Frames(2);
    ASSERT_EQ(transport.reports.size(), 1u);
    EXPECT_TRUE(transport.reports[0].body["attachments"].empty());
}

// Two ways to end up without a picture: a pick that returns no path stays silent, while the
// manager's selection event with no picture behind it shows the failure text and an OK button.
TEST_F(ContactForm, APickThatGivesNoPathSaysTheFileCouldNotBeAttached) {
    OpenForm();
    Click("ContactForm/AttachButton");  // nothing chosen beforehand: a headless picker answers without a path
    Frames(2);
    EXPECT_FALSE(Shown("ContactForm/ContactStatusPanel"));  // a cancelled pick changes nothing
    View().OnScreenshotSelected();  // the manager's event with no picture
    EXPECT_EQ(Status(), Form::AttachFailedText);
    EXPECT_TRUE(Shown("ContactForm/ContactStatusPanel/Card/StatusOKButton"));
}

TEST_F(ContactForm, TheLinksOpenTheSettingsAddressesInTheBrowserAsOneArgument) {
    Click("WebsiteButton");
    OpenForm();
    Click("ContactForm/PrivacyPolicyLink");
    // Each launch is a list of two arguments, the program and the whole address, in the order in
    // which the links were pressed.
    const std::vector<std::vector<std::string>> expected = {{"xdg-open", "https://vell.example/"},
                                                            {"xdg-open", "https://vell.example/privacy"}};
    EXPECT_EQ(launched, expected);
}

// An accepted address begins with http or https, names something after the slashes and has no
// blank or line break. It reaches the program as one argument, so characters such as & and $( )
// arrive as written.
TEST(SystemBrowser, OpensOnlyWebAddressesAndHandsThemOverUnchanged) {
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://vell.example/privacy?lang=ja&x=$(id)", true},
        {"http://vell.example/", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://vell.example/a b", false},
        {"https://vell.example/\n--x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // A new browser and an empty record for each case, so a launch in one cannot count for the
        // next.
        UI::SystemBrowser browser;
        std::vector<std::vector<std::string>> launched;
        browser.SetLauncher([&](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
        EXPECT_EQ(browser.Open(c.address), c.opened);
        if (c.opened) {
            EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", c.address}}));
        } else {
            EXPECT_TRUE(launched.empty());
        }
    }
    UI::SystemBrowser quiet;
    bool called = false;
    // Assigns and returns true in one expression, so the launcher would succeed if it were called.
    quiet.SetLauncher([&](const std::vector<std::string>&) { return called = true; });
    quiet.SetLaunching(false);
    // With launching switched off, a valid address still reports success, but the launcher is not
    // run.
    EXPECT_TRUE(quiet.Open("https://vell.example/"));
    EXPECT_FALSE(called);
    UI::SystemBrowser broken;
    broken.SetLauncher([](const std::vector<std::string>&) { return false; });
    // A launcher that fails makes Open return false even for a valid address, so callers can tell
    // that nothing was opened.
    EXPECT_FALSE(broken.Open("https://vell.example/"));
}

}  // namespace
}  // namespace Vell::Testing
