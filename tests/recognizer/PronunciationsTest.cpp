/*
 * Checks how words become phone sequences for the speech model. Pronounce looks a word up in a
 * PronunciationDictionary and otherwise derives its phones, marking the result as derived and
 * naming the rule in how. The helpers it can draw on, such as number spelling and the espeak-ng
 * phoneme mapping, are also tested alone, as are the functions that turn phones into British forms
 * and near misses. Phones are compared as space-separated text through JoinPhones. Two tests
 * depend on the machine: one on espeak-ng, one on the installed pocketsphinx dictionary.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "recognizer/Pronunciations.h"

namespace Vell::Recognizer {
namespace {

// The "(2)" marks a second variant of the same word, not a word of its own. The entries are chosen
// as parts for derived words: "forty" and "two" make 42, and "ten" and "am" make 10am. Removing
// one changes which rule a test case reaches.
const char* SmallDictionary =
    "report R IY P AO R T\n"
    "report(2) R IH P AO R T\n"
    "team T IY M\n"
    "work W ER K\n"
    "box B AA K S\n"
    "ten T EH N\n"
    "forty F AO R T IY\n"
    "two T UW\n"
    "twenty T W EH N T IY\n"
    "first F ER S T\n"
    "am AE M\n"
    "at AE T\n"
    "# a comment line\n";

// An empty sequence counts as a failure, so a derivation that produced no phones cannot pass by
// having nothing to check.
bool AllModelPhones(const Phones& phones) {
    static const std::set<std::string> model = {
        "AA", "AE", "AH", "AO", "AW", "AY", "B", "CH", "D", "DH", "EH", "ER", "EY", "F", "G", "HH", "IH", "IY", "JH", "K",
        "L", "M", "N", "NG", "OW", "OY", "P", "R", "S", "SH", "T", "TH", "UH", "UW", "V", "W", "Y", "Z", "ZH"};
    for (const auto& p : phones) {
        if (!model.count(p)) return false;
    }
    return !phones.empty();
}

TEST(Pronunciations, ListedWordsKeepEveryVariant) {
    auto dictionary = PronunciationDictionary::FromText(SmallDictionary);
    // The variants keep the order of the dictionary lines, so index 1 is the "report(2)" entry.
    // Tests that look at front() rely on this.
    const Pronunciation p = Pronounce(*dictionary, "report");
    EXPECT_FALSE(p.derived);
    ASSERT_EQ(p.variants.size(), 2u);
    EXPECT_EQ(JoinPhones(p.variants[1]), "R IH P AO R T");
}

TEST(Pronunciations, MissingWordsAreDerived) {
    auto dictionary = PronunciationDictionary::FromText(SmallDictionary);
    struct Case { const char* word; const char* phones; const char* how; };
    // Cases with empty phones only require a derived, non-empty pronunciation made of model
    // phones, because the exact result is left open. In the others the ending follows the sound
    // before it: "team" ends in M and takes Z, "report" ends in T and takes S.
    const std::vector<Case> cases = {
        {"team's", "T IY M Z", "known word with -s"},
        {"reports", "R IY P AO R T S", "known word with -s"},
        {"boxes", "", ""},  // not "box" + s: left to the later rules
        {"'team'", "T IY M", "trimmed apostrophes"},
        {"42", "F AO R T IY T UW", "number"},
        {"10am", "T EH N AE M", "number"},
        {"21st", "T W EH N T IY F ER S T", "number"},
        {"teamwork", "", ""},
    };
    for (const Case& c : cases) {
        const Pronunciation p = Pronounce(*dictionary, c.word);
        EXPECT_TRUE(p.derived) << c.word;
        ASSERT_FALSE(p.variants.empty()) << c.word;
        EXPECT_TRUE(AllModelPhones(p.variants.front())) << c.word << ": " << JoinPhones(p.variants.front());
        if (*c.phones) {
            EXPECT_EQ(JoinPhones(p.variants.front()), c.phones) << c.word;
            EXPECT_EQ(p.how, c.how) << c.word;
        }
    }
}

TEST(Pronunciations, NumbersAreSpelledOut) {
    struct Case { const char* text; std::vector<std::string> words; };
    // An empty list means the text is not spelled out: letters that are no ordinal ending, or too
    // many digits, as in the ten-digit case. Zero groups are skipped, so 2024 gives no "hundred",
    // and only the last word of an ordinal changes: 22nd is "twenty second".
    const std::vector<Case> cases = {
        {"0", {"zero"}},
        {"7", {"seven"}},
        {"15", {"fifteen"}},
        {"40", {"forty"}},
        {"305", {"three", "hundred", "five"}},
        {"2024", {"two", "thousand", "twenty", "four"}},
        {"1000000", {"one", "million"}},
        {"1st", {"first"}},
        {"22nd", {"twenty", "second"}},
        {"40th", {"fortieth"}},
        {"12th", {"twelfth"}},
        {"12x", {}},
        {"abc", {}},
        {"1234567890", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberWords(c.text), c.words) << c.text;
}

TEST(Pronunciations, EspeakPhonemesMapToModelPhones) {
    EXPECT_EQ(JoinPhones(EspeakToPhones("h@l'oU")), "HH AH L OW");
    // Two characters can stand for one phone, so "dZ" has to be read as JH before "d" is tried
    // alone. The stress mark and the length mark add no phone.
    EXPECT_EQ(JoinPhones(EspeakToPhones("dZ'VdZ")), "JH AH JH");
    EXPECT_EQ(JoinPhones(EspeakToPhones("T'aNks")), "TH AE NG K S");
    EXPECT_EQ(JoinPhones(EspeakToPhones("sk'EdZu:l")), "S K EH JH UW L");
}

TEST(Pronunciations, BritishFormsDropTheRAndBroadenTheBathVowel) {
    struct Case { const char* american; const char* british; };
    // An empty British form means that BritishVariant returns no value, as the word would not
    // change. Both rules can apply to one word: in "AE F T ER" the AE before F and T becomes AA,
    // and the final ER becomes AH.
    const std::vector<Case> cases = {
        {"R IY P AO R T", "R IY P AO T"},      // report: R before a consonant
        {"M AO R", "M AO"},                    // more: final R
        {"S AH M ER", "S AH M AH"},            // summer: final ER
        {"AE F T ER", "AA F T AH"},            // after
        {"S T AE F", "S T AA F"},              // staff
        {"P L AE N T", "P L AA N T"},          // plant
        {"TH R IY", ""},                       // three: R before a vowel stays
        {"K L AE S IH K", ""},                 // classic: AE before S and a vowel stays
        {"P ER S EH N T", ""},                 // percent: ER inside the word stays
        {"T IY M", ""},                        // team: nothing to change
    };
    auto split = [](const std::string& text) {
        Phones phones;
        std::istringstream in(text);
        for (std::string phone; in >> phone;) phones.push_back(phone);
        return phones;
    };
    for (const Case& c : cases) {
        const std::optional<Phones> british = BritishVariant(split(c.american));
        if (*c.british) {
            ASSERT_TRUE(british.has_value()) << c.american;
            EXPECT_EQ(JoinPhones(*british), c.british) << c.american;
        } else {
            EXPECT_FALSE(british.has_value()) << c.american << " -> " << JoinPhones(british.value_or(Phones{}));
        }
    }
}

TEST(Pronunciations, NearMissesOfTheKindsJapaneseSpeakersMake) {
    auto phones = [](const std::string& text) {
        Phones out;
        std::istringstream in(text);
        for (std::string p; in >> p;) out.push_back(p);
        return out;
    };
    struct Case { const char* word; std::vector<std::pair<std::string, std::string>> misses; };
    // The lists are compared in order, so the order of the confusions is part of what is tested.
    // Each variant carries one kind of change. A D turns into T only at the end of a word, and the
    // added vowel is OW after T or D and UW after the other consonants shown; words ending in a
    // vowel, N or NG get none.
    const std::vector<Case> cases = {
        {"F R AY D EY", {{"r>l", "F L AY D EY"}, {"f>h", "HH R AY D EY"}}},
        {"TH AE NG K S", {{"th>s", "S AE NG K S"}, {"th>t", "T AE NG K S"}, {"+vowel", "TH AE NG K S UW"}}},
        {"S EH N D", {{"d>t", "S EH N T"}, {"+vowel", "S EH N D OW"}}},
        {"DH AH", {{"th>z", "Z AH"}}},
        {"M UW V D", {{"v>b", "M UW B D"}, {"d>t", "M UW V T"}, {"+vowel", "M UW V D OW"}}},
        {"R IH P L AY", {{"r>l", "L IH P L AY"}, {"l>r", "R IH P R AY"}}},
        // An r after its vowel is left as it is.
        {"R IH P AO R T", {{"r>l", "L IH P AO R T"}, {"+vowel", "R IH P AO R T OW"}}},
        {"F AO R", {{"f>h", "HH AO R"}, {"+vowel", "F AO R UW"}}},
        {"S AA R IY", {{"r>l", "S AA L IY"}}},
        {"IH N", {}},
        {"TH IH NG", {{"th>s", "S IH NG"}, {"th>t", "T IH NG"}}},
        {"AY", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const NearMissVariant& miss : NearMissVariants(phones(c.word))) got.emplace_back(miss.confusion, JoinPhones(miss.phones));
        EXPECT_EQ(got, c.misses) << c.word;
    }
}

TEST(Pronunciations, UnknownNamesGetAPronunciationFromEspeak) {
    auto dictionary = PronunciationDictionary::FromText(SmallDictionary);
    // The word is neither listed nor built from listed words, so the derivation has to go as far
    // as espeak-ng. Its exact phones are left open; they only have to belong to the model.
    const Pronunciation p = Pronounce(*dictionary, "vellaria");
    ASSERT_FALSE(p.variants.empty());
    EXPECT_TRUE(AllModelPhones(p.variants.front())) << JoinPhones(p.variants.front());
    EXPECT_EQ(p.how, "espeak-ng");
}

TEST(Pronunciations, DictionaryFilesAreCheckedWhenLoaded) {
    EXPECT_EQ(PronunciationDictionary::Load("/nonexistent/dictionary.dict"), nullptr);
    auto installed = PronunciationDictionary::Shared("/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict");
    ASSERT_NE(installed, nullptr);
    EXPECT_GT(installed->Size(), 100000u);
    // The apostrophe is part of the dictionary key. Without it "i'm" would not be found and its
    // phones would have to be derived.
    ASSERT_NE(installed->Find("i'm"), nullptr);
    EXPECT_EQ(JoinPhones(installed->Find("i'm")->front()), "AY M");
}

}  // namespace
}  // namespace Vell::Recognizer
