/*
 * Exercises a typed key-value store that lives in one JSON file. A Preferences object reads its
 * file on construction, holds changes in memory and writes them on Save, so the tests look at the
 * disk through a second Preferences object or by parsing the raw text. The fixture gives each test
 * its own temporary folder and gathers Error log lines, whose count shows whether a problem was
 * reported, and reported once. The later tests cover files that can't be read or written:
 * unreadable contents are renamed to a numbered ".damaged-N" copy before anything new takes their
 * place.
 */
#include "engine/storage/Preferences.h"

#include "support/TempFolder.h"
#include "engine/log/Log.h"
#include "engine/storage/StoredFile.h"

#include <cmath>
#include <limits>

namespace Vell::Engine {
namespace {

using Names = std::vector<std::string>;

// Collects the text of each Error log line in errors while a test runs, so a test can assert both
// that a failure was logged and that normal use logged nothing.
class PreferencesTest : public Vell::Testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The callback captures this and appends to errors, so the subscription must not outlive
        // the fixture. TearDown disposes of it before the folder is removed.
        _observer = Log::AddObserver([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        _observer.Dispose();
        TempFolderTest::TearDown();
    }
    std::filesystem::path File() const { return Folder() / Preferences::DefaultFileName; }

    // Grows through the whole test. A test that checks several cases has to clear it between them
    // to count lines per case.
    std::vector<std::string> errors;

private:
    Rx::Subscription _observer;
};

TEST_F(PreferencesTest, ValuesSurviveSaveAndReload) {
    {
        Preferences prefs(File());
        EXPECT_TRUE(prefs.SetInt("NumSpeechRequestsSent", 1999));
        // The lowest int checks the edge of the range that GetInt accepts, since values outside it
        // yield the default.
        EXPECT_TRUE(prefs.SetInt("Negative", std::numeric_limits<int>::min()));
        EXPECT_TRUE(prefs.SetFloat("Volume", 0.1f));
        EXPECT_TRUE(prefs.SetFloat("Whole", 2.0f));
        EXPECT_TRUE(prefs.SetString("UserLoginID", "learner@example.com"));
        EXPECT_TRUE(prefs.SetString("Greeting", "こんにちは"));
        // A stored empty string has to stay distinct from a missing key. After the reload HasKey
        // is true and GetString returns "" rather than the given default.
        EXPECT_TRUE(prefs.SetString("Empty", ""));
        EXPECT_TRUE(prefs.HasUnsavedChanges());
        ASSERT_TRUE(prefs.Save());
        EXPECT_FALSE(prefs.HasUnsavedChanges());
    }
    Preferences again(File());
    EXPECT_EQ(again.GetInt("NumSpeechRequestsSent"), 1999);
    EXPECT_EQ(again.GetInt("Negative"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(again.GetFloat("Whole"), 2.0f);  // stays a float, not an integer
    EXPECT_EQ(again.GetString("UserLoginID"), "learner@example.com");
    EXPECT_EQ(again.GetString("Greeting"), "こんにちは");
    EXPECT_TRUE(again.HasKey("Empty"));
    EXPECT_EQ(again.GetString("Empty", "default"), "");
    // Loading isn't a change, so a freshly read store has nothing to save.
    EXPECT_FALSE(again.HasUnsavedChanges());
    EXPECT_TRUE(errors.empty());

    // The file is a plain JSON object with readable numbers.
    Json file = Json::parse(ReadAll(File()));
    // Guards the number's text, not just its value. Widened to double, 0.1f is
    // 0.10000000149011612, and that would be printed if the float were stored by a plain
    // conversion. The file must hold the shortest text that still reads back as the same float.
    EXPECT_EQ(file["Volume"].dump(), "0.1");
    EXPECT_EQ(file["NumSpeechRequestsSent"], 1999);
}

TEST_F(PreferencesTest, MissingFileIsAnEmptyStoreAndNothingIsWrittenBeforeSave) {
    Preferences prefs(File());
    EXPECT_FALSE(prefs.HasKey("UserLoginID"));
    EXPECT_EQ(prefs.GetString("UserLoginID"), "");
    EXPECT_EQ(prefs.GetInt("OldReviewPanel"), 0);
    EXPECT_EQ(prefs.GetInt("OldReviewPanel", 7), 7);
    prefs.SetInt("CheckBoxState", 1);
    // SetInt has changed the store in memory, yet the folder holds no entry at all, not even an
    // empty or temporary file.
    EXPECT_TRUE(FolderNames().empty());
    // A missing file is the normal first run, so it isn't logged as an error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, GetOfAnotherTypeReturnsTheDefault) {
    // The three large numbers are valid JSON but don't fit: 3000000000 is above the int maximum of
    // 2147483647, -3000000000 is below the minimum of -2147483648, and 1e300 is beyond the float
    // maximum of about 3.4e38.
    WriteRaw(File(), R"({"int": 3, "float": 1.5, "text": "12", "flag": true, "list": [1],
                         "big": 3000000000, "tiny": -3000000000, "huge": 1e300})");
    Preferences prefs(File());
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asText;
    };
    // Defaults given: -1, -1.0, "d".
    const Case cases[] = {
        {"int", 3, -1, "d"},     {"float", -1, 1.5f, "d"}, {"text", -1, -1, "12"},
        {"flag", -1, -1, "d"},   {"list", -1, -1, "d"},    {"big", -1, -1, "d"},
        {"tiny", -1, -1, "d"},   {"huge", -1, -1, "d"},    {"absent", -1, -1, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(prefs.GetFloat(c.key, -1), c.asFloat);
        EXPECT_EQ(prefs.GetString(c.key, "d"), c.asText);
    }
    // HasKey asks whether the member exists, whatever its type, so it is true even where all three
    // getters return their defaults.
    EXPECT_TRUE(prefs.HasKey("flag"));
}

TEST_F(PreferencesTest, SettingAnotherTypeReplacesTheValue) {
    Preferences prefs(File());
    prefs.SetString("CheckBoxState", "on");
    prefs.SetInt("CheckBoxState", 1);
    EXPECT_EQ(prefs.GetInt("CheckBoxState"), 1);
    // A key holds one value of one type. If the old string had survived beside the integer, this
    // would return "on".
    EXPECT_EQ(prefs.GetString("CheckBoxState", "none"), "none");
}

TEST_F(PreferencesTest, MembersOfOtherTypesAreWrittenBackUnchanged) {
    // No getter returns a boolean or a nested object, yet Save must carry both through. A store
    // that kept just the types it can read would drop them from the user's file.
    WriteRaw(File(), R"({"flag": true, "nested": {"a": [1, 2]}})");
    Preferences prefs(File());
    prefs.SetInt("count", 2);
    ASSERT_TRUE(prefs.Save());
    Json file = Json::parse(ReadAll(File()));
    EXPECT_EQ(file, Json::parse(R"({"flag": true, "nested": {"a": [1, 2]}, "count": 2})"));
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllAreSaved) {
    {
        Preferences prefs(File());
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        prefs.Save();
        prefs.DeleteKey("a");
        // Deleting an absent key is harmless. The unsaved state checked below is owed to the
        // deletion of "a", which follows a Save.
        prefs.DeleteKey("never there");
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_TRUE(prefs.HasUnsavedChanges());
        prefs.Save();
    }
    {
        Preferences prefs(File());
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b"), 2);
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("b"));
        prefs.Save();
    }
    // Saving after DeleteAll leaves a file with an empty object. The file isn't removed.
    EXPECT_EQ(Json::parse(ReadAll(File())), Json::object());
}

TEST_F(PreferencesTest, ChangesReachTheFileOnlyOnSave) {
    Preferences prefs(File());
    prefs.SetInt("OldReviewPanel", 1);
    prefs.Save();
    prefs.SetInt("OldReviewPanel", 0);
    // The temporary object reads the file afresh, so it sees the saved 1 while prefs already holds
    // 0 in memory.
    EXPECT_EQ(Preferences(File()).GetInt("OldReviewPanel"), 1);
    prefs.Save();
    EXPECT_EQ(Preferences(File()).GetInt("OldReviewPanel"), 0);
}

TEST_F(PreferencesTest, RefusedValuesLeaveTheOldValue) {
    Preferences prefs(File());
    prefs.SetFloat("f", 1.5f);
    prefs.SetString("s", "ok");
    // JSON has no way to write NaN or infinity, so such a value must be refused when it is set,
    // before it can reach Save.
    EXPECT_FALSE(prefs.SetFloat("f", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(prefs.SetFloat("f", std::numeric_limits<float>::infinity()));
    // The bytes 0xff and 0xfe can't occur in UTF-8, and 0xc3 in the next check starts a two-byte
    // character that never finishes. Keys are checked as well as values.
    EXPECT_FALSE(prefs.SetString("s", "bad \xff\xfe text"));
    EXPECT_FALSE(prefs.SetInt("bad key \xc3", 1));
    EXPECT_EQ(prefs.GetFloat("f"), 1.5f);
    EXPECT_EQ(prefs.GetString("s"), "ok");
    // One line for each of the four refused calls.
    EXPECT_EQ(errors.size(), 4u);
    ASSERT_TRUE(prefs.Save());
    // The refused key must be absent from the file too, and the refused values must not have
    // spoilt the Save.
    EXPECT_EQ(Json::parse(ReadAll(File())), Json::parse(R"({"f": 1.5, "s": "ok"})"));
}

TEST_F(PreferencesTest, DamagedFileIsKeptAsideBeforeItIsReplaced) {
    struct Case {
        const char* name;
        std::string contents;
        const char* why;  // in the error line: where or what
    };
    const Case cases[] = {
        {"truncated", "{\"UserLoginID\": \"lea", "not valid JSON at line 1, column 21"},
        {"second line", "{\"a\": 1,\n \"b\": ]}", "not valid JSON at line 2, column 7"},
        {"empty", "", "not valid JSON at line 1, column 1"},
        {"not an object", "[1, 2, 3]", "not a JSON object (/ is array)"},
        {"invalid UTF-8", "{\"k\": \"\xff\"}", "not valid JSON at line 1, column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the name ".damaged-1" for this round. With the last round's copy still there, the
        // next one would be numbered 2 and the path check below would fail.
        std::filesystem::remove_all(Folder() / (std::string(Preferences::DefaultFileName) + ".damaged-1"));
        errors.clear();
        WriteRaw(File(), c.contents);

        // Construction alone moves the damaged file aside, so the copy exists before the first Set
        // or Save.
        Preferences prefs(File());
        EXPECT_FALSE(prefs.HasKey("UserLoginID"));
        auto aside = Folder() / "preferences.json.damaged-1";
        EXPECT_EQ(prefs.DamagedCopyPath(), aside);
        EXPECT_EQ(ReadAll(aside), c.contents);
        // A single line must name the original file, the copy and the reason, so that a user can
        // find the old data from the log.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];

        prefs.SetString("UserLoginID", "new@example.com");
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(Preferences(File()).GetString("UserLoginID"), "new@example.com");
        // Saving the new store must leave the kept copy byte for byte as it was.
        EXPECT_EQ(ReadAll(aside), c.contents);
    }
}

TEST_F(PreferencesTest, FolderInPlaceOfTheFileIsKeptAside) {
    // A folder can't be read as a file, nor replaced by one while it has contents. It is renamed
    // whole, so "inside" turns up under the new name.
    std::filesystem::create_directory(File());
    WriteRaw(File() / "inside", "x");
    Preferences prefs(File());
    prefs.SetInt("a", 1);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(ReadAll(Folder() / "preferences.json.damaged-1" / "inside"), "x");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PreferencesTest, ASecondDamagedFileDoesNotReplaceTheFirstCopy) {
    // Each damaged file takes the next free number. The scope ends the first object before the
    // second file is written, and construction is all that is needed to make the copy.
    WriteRaw(File(), "first {");
    { Preferences prefs(File()); }
    WriteRaw(File(), "second {");
    Preferences prefs(File());
    EXPECT_EQ(ReadAll(Folder() / "preferences.json.damaged-1"), "first {");
    EXPECT_EQ(ReadAll(Folder() / "preferences.json.damaged-2"), "second {");
    EXPECT_EQ(prefs.DamagedCopyPath(), Folder() / "preferences.json.damaged-2");
}

TEST_F(PreferencesTest, DamagedFileThatCannotBeKeptAsideIsNeverOverwritten) {
    // Uses up each allowed copy name, from 1 to MaxDamagedCopies, so there is no free name left to
    // rename the damaged file to.
    for (int n = 1; n <= MaxDamagedCopies; ++n) {
        WriteRaw(Folder() / ("preferences.json.damaged-" + std::to_string(n)), "old");
    }
    WriteRaw(File(), "{ damaged");
    Preferences prefs(File());
    EXPECT_TRUE(prefs.DamagedCopyPath().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("couldn't be kept aside"), std::string::npos) << errors[0];
    prefs.SetInt("a", 1);
    // With no copy made, the damaged file is the sole record of the old data, so Save refuses to
    // replace it. The refusal logs a second error and the change stays pending in memory.
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(ReadAll(File()), "{ damaged");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(prefs.HasUnsavedChanges());
}

TEST_F(PreferencesTest, FailedSaveKeepsTheChangesForALaterSave) {
    // The parent folder doesn't exist yet. Construction treats that like a missing file and logs
    // nothing, which is why the failed Save accounts for the one error below.
    auto folder = Folder() / "later";
    Preferences prefs(folder / "preferences.json");
    prefs.SetInt("NumSpeechRequestsSent", 5);
    EXPECT_FALSE(prefs.Save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Couldn't save preferences"), std::string::npos) << errors[0];
    EXPECT_TRUE(prefs.HasUnsavedChanges());

    std::filesystem::create_directory(folder);
    // The same object saves the change it kept, without a second SetInt, once the folder is there.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Preferences(folder / "preferences.json").GetInt("NumSpeechRequestsSent"), 5);
}

}  // namespace
}  // namespace Vell::Engine
