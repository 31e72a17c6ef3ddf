// Which backend client a run gets from --backend and the settings' endpoint.
#include <gtest/gtest.h>

#include "main/AppHostBackend.h"

using Vell::Program::ChooseBackend;

namespace {

// embedded and url are compared for usable rows and errorPart for refused ones, so the other
// fields of a row are just fillers.
struct Case {
    const char* option;
    const char* setting;
    bool usable;
    bool embedded;
    const char* url;
    const char* errorPart;
};

const Case kCases[] = {
    {"", "embedded", true, true, "", ""},
    {"embedded", "http://backend.example:8080", true, true, "", ""},
    {"http://127.0.0.1:8080", "embedded", true, false, "http://127.0.0.1:8080", ""},
    {"https://backend.example/", "embedded", true, false, "https://backend.example", ""},
    {"remote", "http://backend.example:8080", true, false, "http://backend.example:8080", ""},
    {"remote", "embedded", false, false, "", "backendEndpoint"},
    {"remote", "", false, false, "", "backendEndpoint"},
    {"http://", "embedded", false, false, "", "Unknown backend"},
    {"ftp://backend.example", "embedded", false, false, "", "Unknown backend"},
    {"Embedded", "embedded", false, false, "", "Unknown backend"},
};

TEST(BackendChoice, FollowsTheOptionAndTheSetting) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.option) + " / " + c.setting);
        std::string error;
        const auto choice = ChooseBackend(c.option, c.setting, error);
        // A mismatch ends the test here, since the lines below dereference choice on usable rows.
        ASSERT_EQ(choice.has_value(), c.usable) << error;
        if (!choice) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(choice->Embedded, c.embedded);
        EXPECT_EQ(choice->Url, c.url);
    }
}

}  // namespace
