// The user data record, its stored form and the user data file.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include <functional>
#include <limits>

#include "engine/json/JsonReader.h"
#include "store/UserData.h"
#include "store/UserDataFile.h"

using namespace Vell;
using namespace Vell::DataContainers;
using Vell::Engine::LogLevel;

// Goes from text to record and back. Equal bytes require that member order, table order and the
// way numbers are written all survive the trip.
TEST(UserDataStoredForm, SampleFileRoundTripsByteForByte) {
    const std::string text = Testing::ReadFile(Testing::Fixture("userData_sample.json"));
    InMemoryCredentialStore credentials;
    UserData userData = Store::ReadUserDataText(text, "sample", &credentials);
    EXPECT_EQ(ToJsonText(UserDataSerializable(userData)), text);
}

// The default shipped in the resources must already be in the form the writer produces. No
// credential store is needed for reading, so null is passed.
TEST(UserDataStoredForm, BuiltInDefaultRoundTripsByteForByte) {
    const std::string text = Testing::ReadFile(std::filesystem::path(VELL_SOURCE_RESOURCES) / "JsonFiles/userData.json");
    UserData userData = Store::ReadUserDataText(text, "default", nullptr);
    EXPECT_EQ(ToJsonText(UserDataSerializable(userData)), text);
}

// Tables keep the order in which entries were read: key 4 stays ahead of 1, 2 and 3. Sorting them
// would change the file on the next save.
TEST(UserDataStoredForm, ReadsTablesInFileOrder) {
    UserData userData = Store::ReadUserDataText(Testing::ReadFile(Testing::Fixture("userData_sample.json")), "s", nullptr);
    std::vector<int> progressOrder;
    for (const auto& [id, value] : userData.LevelProgress) progressOrder.push_back(id);
    EXPECT_EQ(progressOrder, (std::vector<int>{4, 1, 2, 3}));
    // An exact comparison: the decimal in the file must read back as the very float nearest to one
    // third.
    EXPECT_EQ(userData.GetLevelProgress(4), 1.0f / 3.0f);
    EXPECT_EQ(userData.GetLevelProgress(1), 1.0f);
    // An ID without an entry reads as 0 and is not an error.
    EXPECT_EQ(userData.GetLevelProgress(99), 0.0f);
    std::vector<int> rewardOrder;
    for (const auto& [id, flags] : userData.ChallengeRewardsViewed) rewardOrder.push_back(id);
    EXPECT_EQ(rewardOrder, (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(userData.MeetingStatus, MeetingStatus::Decide_now);
    EXPECT_EQ(userData.TargetTOEICLevel, TargetTOEICLevel::TOEIC_730);
    EXPECT_EQ(userData.VocabData[0].Japanese, "議題");
}

// Pins the exact text of the file. The password set in memory is written as an empty string, and
// 0.1f is written as 0.1, not with the extra digits it would show if widened to a double.
TEST(UserDataStoredForm, WritesMembersInOrderCompactWithEmptyPassword) {
    UserData userData;
    userData.Password = "secret";
    userData.LevelProgress.Set(3, 0.1f);
    const std::string text = ToJsonText(UserDataSerializable(userData));
    EXPECT_EQ(text,
              R"({"VocabData":[],"SkillData":[],"ChallengeRewardsViewed":[],"DwTotalLevels":0,"MeetingStatus":0,)"
              R"("HasViewedTutorial":false,"TargetTOEICLevel":0,"MostRecentlyCompletedChallenge":"",)"
              R"("LevelProgress":[{"_key":3,"_value":0.1}],"NumAssetBundlesOnline":0,"NumAudioFilesOnline":0,)"
              R"("Username":"","Password":""})");
}

// Lets files with fewer or additional members load. A missing member takes its default without a
// warning, while an unknown one is skipped and reported by its path.
TEST(UserDataStoredForm, MissingMembersReadAsDefaultsAndUnknownOnesAreIgnored) {
    auto result = ParseUserData(Testing::ReadFile(Testing::Fixture("userData_partial.json")));
    EXPECT_TRUE(result.Stored.SkillData.empty());
    EXPECT_EQ(result.Stored.DwTotalLevels, 0);
    EXPECT_EQ(result.Stored.MostRecentlyCompletedChallenge, "");
    EXPECT_EQ(result.Stored.Username, "learner");
    ASSERT_EQ(result.Stored.LevelProgress.size(), 1u);
    EXPECT_EQ(result.Warnings, std::vector<std::string>{"unknown member ignored: /FavouriteColour"});
}

// A text that must be refused as a whole, and the part of the message that tells where it went
// wrong.
struct BadText {
    const char* name;
    std::string text;
    std::string expectedInMessage;
};

class UserDataBadText : public ::testing::TestWithParam<BadText> {};

// Only JsonReadError is caught, so any other exception type fails the test. FAIL is reached when
// the parser returns normally.
TEST_P(UserDataBadText, IsRefusedNamingTheLocation) {
    try {
        ParseUserData(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const Engine::JsonReadError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().expectedInMessage), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    StoredForm, UserDataBadText,
    ::testing::Values(
        BadText{"truncated", R"({"VocabData":[{"_english":"a")", "not valid JSON at line 1, column 30"},
        BadText{"secondLine", "{\"VocabData\":[],\n\"SkillData\":x}", "not valid JSON at line 2, column 13"},
        BadText{"numberForText", R"({"VocabData":[{"_english":42}]})", "/VocabData/0/_english: expected a string"},
        BadText{"textForNumber", R"({"DwTotalLevels":"12"})", "/DwTotalLevels: expected an integer"},
        BadText{"fraction", R"({"MeetingStatus":0.5})", "/MeetingStatus: expected an integer"},
        BadText{"nullProgress", R"({"LevelProgress":[{"_key":1,"_value":null}]})",
                "/LevelProgress/0/_value: expected a number"},
        BadText{"objectForArray", R"({"LevelProgress":{"_key":1}})", "/LevelProgress: expected an array"},
        BadText{"pairNotObject", R"({"LevelProgress":[1,2]})", "/LevelProgress/0: expected an object"},
        BadText{"flagNotBool", R"({"ChallengeRewardsViewed":[{"_key":1,"_value":[true,1]}]})",
                "/ChallengeRewardsViewed/0/_value/1: expected a boolean"},
        BadText{"nullText", R"({"Username":null})", "/Username: expected a string"},
        BadText{"notObject", R"([])", "expected an object"}),
    [](const auto& info) { return info.param.name; });

// A number of the right type but out of range for its member is an error for
// that member only: it is clamped or defaulted (or its table entry left out)
// and every other member is kept.
struct OutOfRange {
    const char* name;
    std::string members;  // joined with "Username":"kept" into the file
    // Path of the member at fault, with which the only error must begin.
    std::string errorPath;
    // Inspects what was kept, since the outcome differs by member: a clamped number, a default or
    // a missing entry.
    std::function<void(const UserDataSerializable&)> check;
};

class UserDataOutOfRange : public ::testing::TestWithParam<OutOfRange> {};

// Unlike a wrong type, a value out of range does not throw: it is collected in Errors and reading
// goes on. The Username placed after the bad member shows that the rest of the file is still read.
TEST_P(UserDataOutOfRange, IsAnErrorForThatMemberOnly) {
    const auto& c = GetParam();
    UserDataReadResult result;
    ASSERT_NO_THROW(result = ParseUserData("{" + c.members + R"(,"Username":"kept"})"));
    EXPECT_EQ(result.Stored.Username, "kept");
    ASSERT_EQ(result.Errors.size(), 1u);
    // Finding the text at position 0 means that the error starts with it. The colon keeps a longer
    // path with the same beginning from matching.
    EXPECT_EQ(result.Errors[0].rfind(c.errorPath + ": ", 0), 0u) << result.Errors[0];
    c.check(result.Stored);
}

// Progress is clamped to 0 to 1, so 1e39, which is beyond the largest float, becomes 1 and -1e39
// becomes 0. Integers are clamped to 32 bits: 4294967296 becomes 2147483647, where cutting off the
// upper bits would give 0. Unknown enumeration numbers fall back to 0, as there is no nearest
// meaning to clamp to.
INSTANTIATE_TEST_SUITE_P(
    StoredForm, UserDataOutOfRange,
    ::testing::Values(
        OutOfRange{"progressPastFloat", R"("LevelProgress":[{"_key":1,"_value":1e39},{"_key":2,"_value":0.5}])",
                   "/LevelProgress/0/_value",
                   [](const UserDataSerializable& s) {
                       // The clamped entry stays in its place and its neighbour is untouched.
                       ASSERT_EQ(s.LevelProgress.size(), 2u);
                       EXPECT_EQ(s.LevelProgress[0], IntFloatKeyValuePair(1, 1.0f));
                       EXPECT_EQ(s.LevelProgress[1], IntFloatKeyValuePair(2, 0.5f));
                   }},
        OutOfRange{"progressAboveOne", R"("LevelProgress":[{"_key":1,"_value":1.5}])", "/LevelProgress/0/_value",
                   [](const UserDataSerializable& s) { EXPECT_EQ(s.LevelProgress.at(0).Value(), 1.0f); }},
        OutOfRange{"progressNegative", R"("LevelProgress":[{"_key":1,"_value":-1e39}])", "/LevelProgress/0/_value",
                   [](const UserDataSerializable& s) { EXPECT_EQ(s.LevelProgress.at(0).Value(), 0.0f); }},
        OutOfRange{"countPast32Bits", R"("NumAudioFilesOnline":4294967296)", "/NumAudioFilesOnline",
                   [](const UserDataSerializable& s) { EXPECT_EQ(s.NumAudioFilesOnline, 2147483647); }},
        OutOfRange{"levelsBelow32Bits", R"("DwTotalLevels":-1e12)", "/DwTotalLevels",
                   [](const UserDataSerializable& s) { EXPECT_EQ(s.DwTotalLevels, -2147483647 - 1); }},
        OutOfRange{"unknownMeetingStatus", R"("MeetingStatus":7)", "/MeetingStatus",
                   [](const UserDataSerializable& s) { EXPECT_EQ(s.MeetingStatus, 0); }},
        OutOfRange{"unknownTargetLevel", R"("TargetTOEICLevel":-1)", "/TargetTOEICLevel",
                   [](const UserDataSerializable& s) { EXPECT_EQ(s.TargetTOEICLevel, 0); }},
        OutOfRange{"skillProgressPast32Bits", R"("SkillData":[{"_headerText":"Talk","_progressValue":1e20}])",
                   "/SkillData/0/_progressValue",
                   [](const UserDataSerializable& s) {
                       ASSERT_EQ(s.SkillData.size(), 1u);
                       // Only the number is clamped; the text in the same entry is kept.
                       EXPECT_EQ(s.SkillData[0].HeaderText, "Talk");
                       EXPECT_EQ(s.SkillData[0].ProgressValue, 2147483647);
                   }},
        OutOfRange{"progressKeyPast32Bits", R"("LevelProgress":[{"_key":1e10,"_value":1},{"_key":3,"_value":1}])",
                   "/LevelProgress/0/_key",
                   [](const UserDataSerializable& s) {
                       // An entry whose key is out of range is left out, not clamped, because a
                       // clamped key would attach the progress to a different ID. Entry 3 moves up
                       // to index 0.
                       ASSERT_EQ(s.LevelProgress.size(), 1u);
                       EXPECT_EQ(s.LevelProgress[0].Key(), 3);
                   }},
        OutOfRange{"rewardKeyPast32Bits", R"("ChallengeRewardsViewed":[{"_key":4294967296,"_value":[true]}])",
                   "/ChallengeRewardsViewed/0/_key",
                   [](const UserDataSerializable& s) { EXPECT_TRUE(s.ChallengeRewardsViewed.empty()); }}),
    [](const auto& info) { return info.param.name; });

// JSON has no infinity or NaN, and a null in their place would be refused on the next read,
// costing the user the whole file. The writer therefore has to bring each progress value into 0 to
// 1 itself.
TEST(UserDataStoredForm, NoNonFiniteNumberIsEverWritten) {
    struct Case {
        const char* name;
        float inMemory;
        float written;
    };
    // NaN has no nearest bound, so it needs an outcome of its own and is written as 0.
    const Case cases[] = {
        {"+inf", std::numeric_limits<float>::infinity(), 1.0f},
        {"-inf", -std::numeric_limits<float>::infinity(), 0.0f},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"past one", 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserData userData;
        userData.LevelProgress.Set(1, c.inMemory);
        const std::string text = ToJsonText(UserDataSerializable(userData));
        EXPECT_EQ(text.find("null"), std::string::npos) << text;
        const auto read = ParseUserData(text);
        ASSERT_EQ(read.Stored.LevelProgress.size(), 1u);
        EXPECT_EQ(read.Stored.LevelProgress[0].Value(), c.written);
        // No errors on reading back shows that the value was corrected when written and not
        // repaired by the reader.
        EXPECT_TRUE(read.Errors.empty());
    }
}

// The later 0.25 replaces 0.5 for key 1, and the warning names index 2, where the key came up
// again.
TEST(UserDataStoredForm, DuplicateKeyKeepsTheLaterValueWithAWarning) {
    auto result = ParseUserData(R"({"LevelProgress":[{"_key":1,"_value":0.5},{"_key":2,"_value":1},{"_key":1,"_value":0.25}]})");
    UserData userData(result.Stored, nullptr);
    EXPECT_EQ(userData.GetLevelProgress(1), 0.25f);
    // The entry keeps its first position: moving it to the end would put key 2 in front.
    EXPECT_EQ(userData.LevelProgress.begin()->first, 1);
    ASSERT_EQ(result.Warnings.size(), 1u);
    EXPECT_NE(result.Warnings[0].find("duplicate key 1 at /LevelProgress/2"), std::string::npos);
}

// Tables with the same pairs in a different order are different records, which fits a stored form
// that keeps their order. For hashes only the required direction is checked, that equal records
// have equal hashes.
TEST(UserDataEquality, TableOrderMattersAndEqualRecordsHashAlike) {
    UserData a;
    a.LevelProgress.Set(1, 0.5f);
    a.LevelProgress.Set(2, 1.0f);
    UserData b;
    b.LevelProgress.Set(2, 1.0f);
    b.LevelProgress.Set(1, 0.5f);
    EXPECT_NE(a, b);
    UserData c = a;
    EXPECT_EQ(a, c);
    EXPECT_EQ(a.GetHashCode(), c.GetHashCode());
    // The name in a new record is absent, which is not the same as an empty one.
    c.Username = "";
    EXPECT_NE(a, c);  // absent and empty names differ
    c = a;
    c.ChallengeRewardsViewed.Set(1, {true});
    EXPECT_NE(a, c);
}

// A password in the file is used first and the credential store only when the stored one is empty.
// With neither, the password ends up empty and loading still works.
TEST(UserDataPassword, StoredPasswordWinsElseCredentialStore) {
    InMemoryCredentialStore credentials;
    credentials.Set(PasswordCredentialKey, "from-store");
    UserDataSerializable stored;
    stored.Password = "";
    EXPECT_EQ(UserData(stored, &credentials).Password, "from-store");
    stored.Password = "from-file";
    EXPECT_EQ(UserData(stored, &credentials).Password, "from-file");
    stored.Password = "";
    EXPECT_EQ(UserData(stored, nullptr).Password, "");
}

// Gives each test its own folder, credential store and log, so no saved file or password carries
// over to the next.
class UserDataFileTest : public ::testing::Test {
protected:
    Testing::TempFolder folder;
    InMemoryCredentialStore credentials;
    Testing::LogCapture log;
    // Asks the production code for the path, so the tests write to the very file that
    // LoadUserDataFile looks for in the folder.
    std::filesystem::path File() const { return Store::UserDataPath(folder.Path()); }
};

// Follows a password from a file that still holds it in plain text, through a save that moves it
// to the credential store, to a reload and a log-out.
TEST_F(UserDataFileTest, SaveMovesThePasswordToTheCredentialStore) {
    std::filesystem::copy_file(Testing::Fixture("userData_legacyPassword.json"), File());
    auto loaded = Store::LoadUserDataFile(folder.Path(), &credentials);
    EXPECT_EQ(loaded.Source, Store::UserDataSource::File);
    EXPECT_EQ(loaded.UserData.Password, "hunter2");
    ASSERT_TRUE(Store::SaveUserDataFile(File(), loaded.UserData, &credentials));
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), "hunter2");
    const std::string saved = Testing::ReadFile(File());
    // The member stays in the file with an empty value, which on the next load sends the reader to
    // the credential store.
    EXPECT_NE(saved.find(R"("Password":"")"), std::string::npos);
    EXPECT_EQ(saved.find("hunter2"), std::string::npos);

    auto reloaded = Store::LoadUserDataFile(folder.Path(), &credentials);
    EXPECT_EQ(reloaded.UserData.Password, "hunter2");  // from the credential store

    // Saving an empty password must remove the stored credential. If it were left there, the next
    // load would bring the old password back.
    reloaded.UserData.Password = "";  // log-out
    reloaded.UserData.Username = "";
    ASSERT_TRUE(Store::SaveUserDataFile(File(), reloaded.UserData, &credentials));
    EXPECT_EQ(credentials.Get(PasswordCredentialKey), std::nullopt);
    // The password must not turn up in any log line of the whole sequence.
    for (const auto& line : log.Texts()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

// The old content is far longer than the new, so writing over it without cutting the rest off
// would leave a tail of x characters and fail the comparison.
TEST_F(UserDataFileTest, SaveLeavesNoTemporaryFileAndReplacesTheWholeFile) {
    Testing::WriteFile(File(), std::string(10000, 'x'));
    UserData userData;
    ASSERT_TRUE(Store::SaveUserDataFile(File(), userData, &credentials));
    EXPECT_EQ(Testing::ReadFile(File()), ToJsonText(UserDataSerializable(userData)));
    // Counts each name beginning with userData, so a temporary file left beside the real one under
    // such a name would make it two.
    EXPECT_EQ(Testing::FilesStartingWith(folder.Path(), "userData").size(), 1u);
}

// Loading falls back to the resources without writing anything; the file first comes into being
// with a save. The 12 levels come from the built-in default, as a plain new record has 0.
TEST_F(UserDataFileTest, MissingFileUsesTheBuiltInDefault) {
    auto loaded = Store::LoadUserDataFile(folder.Path(), &credentials);
    EXPECT_EQ(loaded.Source, Store::UserDataSource::BuiltInDefault);
    EXPECT_EQ(loaded.UserData.DwTotalLevels, 12);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// Runs each test once per damaged fixture file, with the parameter being the fixture's name.
class DamagedUserDataFile : public UserDataFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedUserDataFile, IsKeptBesideUnderANewNameAndTheDefaultIsUsed) {
    const std::string damaged = Testing::ReadFile(Testing::Fixture(GetParam()));
    Testing::WriteFile(File(), damaged);
    // Occupies the first name, so the loader has to go on to number 2 and must not replace the
    // earlier copy.
    Testing::WriteFile(folder.Path() / "userData.json.damaged-1", "an earlier damaged copy");

    auto loaded = Store::LoadUserDataFile(folder.Path(), &credentials);
    EXPECT_EQ(loaded.Source, Store::UserDataSource::BuiltInDefault);
    // Stops here if no copy was kept, since the lines below dereference the optional path.
    ASSERT_TRUE(loaded.KeptDamagedFile);
    EXPECT_EQ(loaded.KeptDamagedFile->filename(), "userData.json.damaged-2");
    EXPECT_EQ(Testing::ReadFile(*loaded.KeptDamagedFile), damaged);
    EXPECT_EQ(Testing::ReadFile(folder.Path() / "userData.json.damaged-1"), "an earlier damaged copy");
    // The damaged file is moved out of the way, not merely copied, so its name is free for the
    // next save.
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_TRUE(log.Has(LogLevel::Error, "could not be read"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "userData.json.damaged-2"));
}

// One file is broken JSON and the other is valid JSON with a number where text belongs. Both count
// as damage to the whole file, unlike a value that is only out of range.
INSTANTIATE_TEST_SUITE_P(File, DamagedUserDataFile,
                         ::testing::Values("userData_truncated.json", "userData_numberForText.json"));

TEST_P(DamagedUserDataFile, IsLoggedWithTheFileAndWhereInIt) {
    Testing::WriteFile(File(), Testing::ReadFile(Testing::Fixture(GetParam())));
    Store::LoadUserDataFile(folder.Path(), &credentials);
    // The place is given differently by kind of damage: line and column when the syntax is broken,
    // a member path when the type is wrong.
    const std::string where = std::string(GetParam()) == "userData_truncated.json" ? "not valid JSON at line 1, column"
                                                                                    : "/VocabData/0/_english";
    bool named = false;
    for (const auto& line : log.Texts()) {
        // Both parts must be in the same line, so that the message alone tells which file is
        // damaged and where.
        named = named || (line.find(File().string()) != std::string::npos && line.find(where) != std::string::npos);
    }
    EXPECT_TRUE(named) << "no error line names " << File() << " and " << where;
}

TEST_F(UserDataFileTest, AValueOutOfRangeSurvivesASaveAndTheNextStart) {
    // A hand-edited progress past the float range, among progress worth keeping.
    Testing::WriteFile(File(), R"({"VocabData":[{"_english":"agenda","_japanese":"a","_audioLocation":""}],)"
                               R"("LevelProgress":[{"_key":1,"_value":1e39},{"_key":2,"_value":0.5}],)"
                               R"("Username":"mika"})");
    // Progress 1e39 is an error for that entry only, so the file still counts as the source and is
    // not set aside as damaged.
    auto loaded = Store::LoadUserDataFile(folder.Path(), &credentials);
    EXPECT_EQ(loaded.Source, Store::UserDataSource::File);
    EXPECT_FALSE(loaded.KeptDamagedFile);
    EXPECT_EQ(loaded.UserData.GetLevelProgress(1), 1.0f);
    EXPECT_EQ(loaded.UserData.GetLevelProgress(2), 0.5f);
    EXPECT_TRUE(log.Has(LogLevel::Error, "/LevelProgress/0/_value"));
    // Writes the corrected 1 back, so the saved file no longer holds the number that was out of
    // range.
    ASSERT_TRUE(Store::SaveUserDataFile(File(), loaded.UserData, &credentials));
    EXPECT_EQ(Testing::ReadFile(File()).find("null"), std::string::npos);

    auto restarted = Store::LoadUserDataFile(folder.Path(), &credentials);
    EXPECT_EQ(restarted.Source, Store::UserDataSource::File);
    // The correction is stable: a second load gives the same record, with the vocabulary, the name
    // and the other progress intact.
    EXPECT_EQ(restarted.UserData, loaded.UserData);
    EXPECT_EQ(restarted.UserData.VocabData.size(), 1u);
    EXPECT_EQ(restarted.UserData.Username, "mika");
    EXPECT_TRUE(Testing::FilesStartingWith(folder.Path(), "userData.json.damaged").empty());
}

// With no name left to keep it under, the damaged file stays where it is and holds the only copy
// of the user's data. The program runs on the default, and saving has to fail, because it would
// replace that copy.
TEST_F(UserDataFileTest, DamagedFileThatCannotBeKeptIsNeverOverwritten) {
    Testing::WriteFile(File(), "{damaged");
    // Every name it could be kept under is taken already.
    for (int n = 1; n <= 1000; ++n) Testing::WriteFile(folder.Path() / ("userData.json.damaged-" + std::to_string(n)), "");
    auto loaded = Store::LoadUserDataFile(folder.Path(), &credentials);
    EXPECT_FALSE(loaded.KeptDamagedFile);
    EXPECT_EQ(loaded.Source, Store::UserDataSource::BuiltInDefault);
    // The refusal is reported to the caller through the return value as well as in the log, and
    // the bytes of the file stay as they were.
    EXPECT_FALSE(Store::SaveUserDataFile(File(), loaded.UserData, &credentials));
    EXPECT_EQ(Testing::ReadFile(File()), "{damaged");
    EXPECT_TRUE(log.Has(LogLevel::Error, "will not overwrite"));
}
