/*
 * Tests writing floats as short JSON numbers, reading typed members strictly, building paths for
 * error messages and dumping compact text. Float checks go from value to text and back, since
 * saved numbers must return bit for bit. Reader checks separate a missing member, which gives a
 * default, from one of the wrong type, which throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/json/JsonReader.h"

using namespace Vell::Engine;

TEST(JsonFloat, ShortestDigitsThatReadBackAsTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // A third as a float is 0.3333333432674408 when widened to double; eight digits are enough to
    // find the same float again. Whole values keep ".0" and so stay floating-point in the text.
    for (const Case& c : {Case{1.0f / 3.0f, "0.33333334"}, Case{2.0f / 3.0f, "0.6666667"}, Case{0.1f, "0.1"},
                          Case{1.0f, "1.0"}, Case{0.0f, "0.0"}, Case{0.5f, "0.5"}, Case{100.0f, "100.0"},
                          Case{1e-7f, "1e-07"}}) {
        const std::string text = FloatToJson(c.value).dump();
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_EQ(static_cast<float>(Json::parse(text).get<double>()), c.value) << text;
    }
}

TEST(JsonFloat, EveryFloatStepSurvivesTextAndBack) {
    // Floats near typical progress values, each written and read back.
    for (float start : {0.0f, 0.25f, 1.0f / 3.0f, 0.9999f}) {
        float value = start;
        for (int i = 0; i < 200; ++i) {
            const std::string text = FloatToJson(value).dump();
            ASSERT_EQ(static_cast<float>(Json::parse(text).get<double>()), value) << text;
            ASSERT_EQ(FloatToJson(static_cast<float>(Json::parse(text).get<double>())).dump(), text);
            // Moves to the very next float, so 200 neighbours are tried per start. From 0 these
            // are the tiniest subnormal values.
            value = std::nextafter(value, 2.0f);
        }
    }
}

TEST(JsonReader, IntegersAcceptIntegralNumbersThatFit) {
    // The values d and f are the ends of the 32-bit range, and e is one past the top: refused by
    // Int, accepted by Int64.
    Json json = Json::parse(R"({"a":12,"b":12.0,"c":12.5,"d":2147483647,"e":2147483648,"f":-2147483648,"g":"1"})");
    JsonObjectReader in(json, "");
    EXPECT_EQ(in.Int("a"), 12);
    EXPECT_EQ(in.Int("b"), 12);
    EXPECT_THROW(in.Int("c"), JsonReadError);
    EXPECT_EQ(in.Int("d"), 2147483647);
    EXPECT_THROW(in.Int("e"), JsonReadError);
    EXPECT_EQ(in.Int("f"), std::numeric_limits<std::int32_t>::min());
    EXPECT_THROW(in.Int("g"), JsonReadError);
    EXPECT_EQ(in.Int("missing", 5), 5);
    EXPECT_EQ(in.Int64("e"), 2147483648);
}

TEST(JsonReader, OtherTypesAreStrictAndMissingMembersGiveDefaults) {
    Json json = Json::parse(R"({"s":"x","n":1,"b":true,"o":{"inner":[1]},"nul":null})");
    JsonObjectReader in(json, "/root");
    EXPECT_EQ(in.String("s"), "x");
    EXPECT_EQ(in.String("missing", "d"), "d");
    EXPECT_EQ(in.OptionalString("missing"), std::nullopt);
    EXPECT_THROW(in.String("n"), JsonReadError);
    EXPECT_THROW(in.Bool("n"), JsonReadError);
    EXPECT_THROW(in.Float("b"), JsonReadError);
    // A null member is present, so it counts as a wrong type and not as missing.
    EXPECT_THROW(in.String("nul"), JsonReadError);
    EXPECT_TRUE(in.StringArray("missing").empty());
    try {
        in.Object("o").StringArray("inner");
        FAIL();
    } catch (const JsonReadError& error) {
        // The path grows from the reader's own "/root" through member names to the array index.
        EXPECT_STREQ(error.what(), "/root/o/inner/0: expected a string, found number");
    }
    EXPECT_EQ(in.UnknownMembers({"s", "n", "b"}), (std::vector<std::string>{"o", "nul"}));
}

TEST(JsonReader, PathsEscapeSlashAndTilde) {
    // As in JSON Pointer, "/" becomes "~1" and "~" becomes "~0", so a name cannot be mistaken for
    // two path steps.
    EXPECT_EQ(JsonPathAppend("/a", "b/c~d"), "/a/b~1c~0d");
    EXPECT_EQ(JsonPathAppend("/a", std::size_t{3}), "/a/3");
}

TEST(JsonDump, CompactKeepsOrderAndReplacesInvalidText) {
    Json json = Json::object();
    json["z"] = 1;
    json["a"] = "日本語";
    // The byte 0xFF cannot occur in UTF-8; the dump writes U+FFFD, three bytes, instead of
    // throwing.
    json["bad"] = std::string("\xff");
    EXPECT_EQ(DumpCompact(json), "{\"z\":1,\"a\":\"日本語\",\"bad\":\"\xEF\xBF\xBD\"}");
}
