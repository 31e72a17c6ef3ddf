#pragma once
// Pronunciations of expected words in the acoustic model's phone set (CMU
// ARPAbet, upper case, no stress digits). Words missing from the dictionary
// get a derived pronunciation instead of failing: possessives and plurals of
// known words, numbers spelled out, compounds of known words, espeak-ng's
// phonemes, and as a last resort simple letter rules.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vell::Recognizer {

using Phones = std::vector<std::string>;

class PronunciationDictionary {
public:
    // Loads a CMU-format dictionary ("word PH ON ES", alternates "word(2)").
    // Returns null (after logging) when the file cannot be read or is empty.
    static std::shared_ptr<const PronunciationDictionary> Load(const std::string& path);
    // The process-wide copy of `path`, loaded once; thread-safe.
    static std::shared_ptr<const PronunciationDictionary> Shared(const std::string& path);

    // Builds one from text lines (tests).
    static std::shared_ptr<const PronunciationDictionary> FromText(const std::string& text);

    // Listed pronunciations of a lower-case word, or none.
    const std::vector<Phones>* Find(const std::string& word) const;
    std::size_t Size() const { return _words.size(); }

private:
    std::map<std::string, std::vector<Phones>, std::less<>> _words;
};

struct Pronunciation {
    std::vector<Phones> variants;  // at least one when found or derived
    bool derived = false;          // not listed in the dictionary
    std::string how;               // for derived ones: "espeak-ng", "compound", ...
};

// Pronounces one lower-case expected word. Always returns at least one
// variant for a word with at least one letter or digit.
Pronunciation Pronounce(const PronunciationDictionary& dictionary, const std::string& word);

// The British (non-rhotic) form of an American pronunciation, or none when
// it sounds the same: an R not followed by a vowel is not said, a final ER is
// a plain schwa (AH), and AE before F, S or TH (or N with T, S or CH) closing
// a syllable is AA ("after", "staff", "last", "plant").
std::optional<Phones> BritishVariant(const Phones& american);

// A near miss of the kind Japanese speakers make: a pronunciation of a
// word with one confusion applied wherever it can be, and its label
// (expected sound ">" sound said): "r>l", "l>r", "th>s", "th>t", "th>z"
// (DH as Z), "v>b", "f>h", "d>t" (a final D), "+vowel" (a vowel after a
// final consonant: UW, or OW after T and D).
struct NearMissVariant {
    std::string confusion;
    Phones phones;
};
// The near misses of one pronunciation, one per confusion that changes it,
// in the order above.
std::vector<NearMissVariant> NearMissVariants(const Phones& phones);

// Spells an integer written in digits as English words ("42" -> forty two);
// ordinals with st/nd/rd/th too. Empty when the text is not such a number.
std::vector<std::string> NumberWords(const std::string& text);

// Converts espeak-ng's phoneme mnemonics (its -x output) to model phones.
Phones EspeakToPhones(const std::string& mnemonics);

// Asks the espeak-ng program for a word's phonemes (no shell; the word is
// passed as one argument). None when the program is missing or fails.
std::optional<std::string> EspeakPhonemes(const std::string& word);

// Joins phones with spaces.
std::string JoinPhones(const Phones& phones);

}  // namespace Vell::Recognizer
