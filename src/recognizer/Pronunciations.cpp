// Contents: dictionary parsing and phone classes; the -s ending, compounds
// and letter rules; number words; dictionary loading; British forms; espeak-ng
// phonemes and their mapping; Pronounce, which tries each source in turn.
#include "recognizer/Pronunciations.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/log/Log.h"

// Handed to posix_spawnp below, so that espeak-ng runs with this process's environment.
extern char** environ;

namespace Vell::Recognizer {
namespace {

using Engine::Log;

// Strips stress digits and upper-cases one dictionary phone.
std::string CleanPhone(std::string phone) {
    while (!phone.empty() && std::isdigit(static_cast<unsigned char>(phone.back()))) phone.pop_back();
    for (char& c : phone) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return phone;
}

// Reads one entry per line, a word followed by its phones, and adds it to what `words` already
// holds. Text after '#' is dropped, and a line without phones adds nothing, so every word in the
// map has at least one variant. Combine and Pronounce rely on that. Words are stored in the case
// they are written in.
void ParseInto(std::istream& in, std::map<std::string, std::vector<Phones>, std::less<>>& words) {
    std::string line;
    while (std::getline(in, line)) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word)) continue;
        // A further pronunciation is written with a number in brackets: "read(2)" is filed under
        // "read". An entry that begins with the bracket keeps its name, as cutting there would
        // leave nothing.
        if (const auto paren = word.find('('); paren != std::string::npos && paren > 0 && word.back() == ')') {
            word.resize(paren);
        }
        Phones phones;
        for (std::string phone; fields >> phone;) phones.push_back(CleanPhone(phone));
        if (phones.empty()) continue;
        auto& variants = words[word];
        // Variants that differed only in stress are equal once CleanPhone has run, and are kept
        // once. The order of the dictionary is preserved, which matters because Combine takes the
        // first.
        if (std::find(variants.begin(), variants.end(), phones) == variants.end()) variants.push_back(std::move(phones));
    }
}

const std::vector<Phones>* FindVariants(const PronunciationDictionary& dictionary, const std::string& word) {
    return dictionary.Find(word);
}

bool IsVowel(const std::string& phone) {
    static const std::array<std::string_view, 15> vowels = {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER",
                                                            "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
    return std::find(vowels.begin(), vowels.end(), phone) != vowels.end();
}

// S, SH and CH are voiceless too but are left out, because WithSEnding tests for sibilants first.
bool IsVoiceless(const std::string& phone) {
    static const std::array<std::string_view, 6> voiceless = {"P", "T", "K", "F", "TH", "HH"};
    return std::find(voiceless.begin(), voiceless.end(), phone) != voiceless.end();
}

bool IsSibilant(const std::string& phone) {
    static const std::array<std::string_view, 6> sibilants = {"S", "Z", "SH", "ZH", "CH", "JH"};
    return std::find(sibilants.begin(), sibilants.end(), phone) != sibilants.end();
}

// The -s ending (plural, possessive) after a pronunciation.
Phones WithSEnding(Phones phones) {
    const std::string last = phones.empty() ? std::string() : phones.back();
    // The sibilant test has to come first, or "bus" would end in S Z. So "bus" gains IH Z, "cat"
    // gains S and "dog" gains Z; vowels count as voiced.
    if (IsSibilant(last)) {
        phones.push_back("IH");
        phones.push_back("Z");
    } else {
        phones.push_back(IsVoiceless(last) ? "S" : "Z");
    }
    return phones;
}

// Joins the first variant of each part into one pronunciation, rather than multiplying out all the
// combinations. No part may be empty, since front() is taken unchecked; callers drop such parts
// beforehand.
std::vector<Phones> Combine(const std::vector<std::vector<Phones>>& parts) {
    Phones joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.front().begin(), part.front().end());
    return {joined};
}

// Splits a word into the fewest known pieces (each of two letters or more).
std::optional<std::vector<std::string>> SplitCompound(const PronunciationDictionary& dictionary, const std::string& word) {
    // Works along the word from left to right: pieces[e] is the fewest known pieces that cover the
    // first e letters, and from[e] is where the last of them starts. With "bed" and "room" listed,
    // "bedroom" gets pieces[3] = 1, then pieces[7] = 2 with from[7] = 3.
    const std::size_t n = word.size();
    if (n < 4) return std::nullopt;
    constexpr int None = 1 << 20;
    std::vector<int> pieces(n + 1, None);
    std::vector<std::size_t> from(n + 1, 0);
    pieces[0] = 0;
    for (std::size_t end = 2; end <= n; ++end) {
        for (std::size_t start = 0; start + 2 <= end; ++start) {
            // The letters before `start` cannot be covered, so no piece may begin here.
            if (pieces[start] == None) continue;
            if (start == 0 && end == n) continue;  // the whole word is not listed
            if (!dictionary.Find(word.substr(start, end - start))) continue;
            // Strictly fewer, so on a tie the earliest start stays, which is the split with the
            // longest last piece.
            if (pieces[start] + 1 < pieces[end]) {
                pieces[end] = pieces[start] + 1;
                from[end] = start;
            }
        }
    }
    if (pieces[n] == None) return std::nullopt;
    std::vector<std::string> parts;
    // Follows the starts back from the end of the word, hence each piece is put in at the front.
    for (std::size_t end = n; end > 0; end = from[end]) parts.insert(parts.begin(), word.substr(from[end], end - from[end]));
    return parts;
}

// Last resort: one or two phones per letter.
Phones LetterPhones(const std::string& word) {
    // Digraphs are tried before single letters, otherwise "th" would come out as T HH. "quick"
    // becomes K W from "qu", IH, then K from "ck". Only lower-case letters match; other characters
    // are passed over without a sound.
    static const std::array<std::pair<std::string_view, std::string_view>, 14> digraphs = {{
        {"th", "TH"}, {"sh", "SH"}, {"ch", "CH"}, {"ph", "F"}, {"ng", "NG"}, {"ck", "K"}, {"ee", "IY"},
        {"oo", "UW"}, {"ea", "IY"}, {"ai", "EY"}, {"ou", "AW"}, {"oa", "OW"}, {"qu", "K W"}, {"wh", "W"},
    }};
    static const std::array<std::string_view, 26> letters = {
        "AE", "B", "K", "D", "EH", "F", "G", "HH", "IH", "JH", "K", "L", "M",
        "N", "AA", "P", "K", "R", "S", "T", "AH", "V", "W", "K S", "Y", "Z"};
    Phones phones;
    auto append = [&](std::string_view text) {
        std::istringstream in{std::string(text)};
        for (std::string phone; in >> phone;) phones.push_back(phone);
    };
    for (std::size_t i = 0; i < word.size();) {
        bool matched = false;
        for (const auto& [graph, sound] : digraphs) {
            if (word.compare(i, 2, graph) == 0) {
                append(sound);
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        const char c = word[i];
        if (c >= 'a' && c <= 'z') {
            // A doubled consonant is one sound.
            if (!(i > 0 && word[i - 1] == c && std::string_view("aeiou").find(c) == std::string_view::npos)) {
                // Reached once for the "ll" of "bell", which gives B EH L. Doubled vowels are not
                // merged here; "ee" and "oo" have already been taken as digraphs.
                append(letters[static_cast<std::size_t>(c - 'a')]);
            }
        }
        ++i;
    }
    return phones;
}

const std::array<std::string_view, 20> Ones = {
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
    "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit. Digits 0 and 1 are never looked up, because SpellBelowThousand takes
// values under 20 from Ones.
const std::array<std::string_view, 10> Tens = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Appends the words for 0 to 999; a larger value would index past Ones. 342 gives "three hundred
// forty two", without an "and". Zero gives "zero", so NumberWords skips groups that are zero.
void SpellBelowThousand(long value, std::vector<std::string>& out) {
    if (value >= 100) {
        out.emplace_back(Ones[static_cast<std::size_t>(value / 100)]);
        out.emplace_back("hundred");
        value %= 100;
        // A round hundred ends here, otherwise 300 would be read as "three hundred zero".
        if (value == 0) return;
    }
    if (value < 20) {
        out.emplace_back(Ones[static_cast<std::size_t>(value)]);
        return;
    }
    out.emplace_back(Tens[static_cast<std::size_t>(value / 10)]);
    if (value % 10) out.emplace_back(Ones[static_cast<std::size_t>(value % 10)]);
}

std::string Ordinal(const std::string& cardinal) {
    static const std::map<std::string, std::string, std::less<>> irregular = {
        {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"},
        {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
    // The irregular forms are looked up first; after that "twenty" becomes "twentieth" and
    // "hundred" becomes "hundredth".
    if (auto it = irregular.find(cardinal); it != irregular.end()) return it->second;
    if (cardinal.size() > 1 && cardinal.back() == 'y') return cardinal.substr(0, cardinal.size() - 1) + "ieth";
    return cardinal + "th";
}

}  // namespace

// Returns null both for a file that cannot be opened and for one without a single usable entry, so
// a dictionary from here is never empty. FromText makes no such check.
std::shared_ptr<const PronunciationDictionary> PronunciationDictionary::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("Recognizer: cannot open pronunciation dictionary " + path);
        return nullptr;
    }
    auto dictionary = std::make_shared<PronunciationDictionary>();
    ParseInto(in, dictionary->_words);
    if (dictionary->_words.empty()) {
        Log::Error("Recognizer: pronunciation dictionary " + path + " holds no words");
        return nullptr;
    }
    return dictionary;
}

// One dictionary per path, kept for the life of the process and shared by its callers. The lock is
// held while loading, so threads asking for the same path at once wait for one parse instead of
// each doing their own.
std::shared_ptr<const PronunciationDictionary> PronunciationDictionary::Shared(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const PronunciationDictionary>> loaded;
    std::lock_guard lock(mutex);
    auto& slot = loaded[path];
    // A failed load leaves the slot null, so the next call tries the file again.
    if (!slot) slot = Load(path);
    return slot;
}

std::shared_ptr<const PronunciationDictionary> PronunciationDictionary::FromText(const std::string& text) {
    auto dictionary = std::make_shared<PronunciationDictionary>();
    std::istringstream in(text);
    ParseInto(in, dictionary->_words);
    return dictionary;
}

// Matches the exact spelling, including case. The pointer refers into the dictionary and is good
// only while that lives.
const std::vector<Phones>* PronunciationDictionary::Find(const std::string& word) const {
    auto it = _words.find(word);
    return it == _words.end() ? nullptr : &it->second;
}

std::string JoinPhones(const Phones& phones) {
    std::string out;
    for (const auto& phone : phones) {
        if (!out.empty()) out += ' ';
        out += phone;
    }
    return out;
}

// Derives a British form by three rules applied from left to right, each looking at the American
// phones and not at what has been written so far. Returns nothing when no rule applied, so a
// caller never gets a duplicate of the form it passed in.
std::optional<Phones> BritishVariant(const Phones& american) {
    Phones british;
    const std::size_t n = american.size();
    auto vowelAt = [&](std::size_t i) { return i < n && IsVowel(american[i]); };
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& phone = american[i];
        // An R is kept only at the start or before a vowel: "four", F AO R, becomes F AO, while
        // "very" keeps its R. ER counts as a vowel here.
        if (phone == "R" && i > 0 && !vowelAt(i + 1)) continue;
        // A final ER is weakened, so "water" ends in T AH. A word that is nothing but ER keeps it.
        if (phone == "ER" && i + 1 == n && i > 0) {
            british.emplace_back("AH");
            continue;
        }
        // The broad A of "bath" and "plant". The phone after the consonant must not be a vowel, so
        // "pass" changes but "passage" does not.
        if (phone == "AE" && i + 1 < n && !vowelAt(i + 2)) {
            const std::string& next = american[i + 1];
            const bool fricative = next == "F" || next == "S" || next == "TH";
            // N alone is not enough: "plant" and "answer" change, but "man", where nothing follows
            // the N, keeps its AE.
            const bool nasalCluster = next == "N" && i + 2 < n &&
                                      (american[i + 2] == "T" || american[i + 2] == "S" || american[i + 2] == "CH");
            if (fricative || nasalCluster) {
                british.emplace_back("AA");
                continue;
            }
        }
        british.push_back(phone);
    }
    if (british == american || british.empty()) return std::nullopt;
    return british;
}

// Builds one variant per confusion, with every place it applies to changed together and no two
// confusions mixed. "right", R AY T, gives L AY T under "r>l" and R AY T OW under "+vowel". A
// confusion that changes nothing is left out, so no variant equals the input.
std::vector<NearMissVariant> NearMissVariants(const Phones& phones) {
    struct Swap { const char* confusion; const char* from; const char* to; };
    static const std::array<Swap, 7> swaps = {{{"r>l", "R", "L"}, {"l>r", "L", "R"}, {"th>s", "TH", "S"},
                                               {"th>t", "TH", "T"}, {"th>z", "DH", "Z"}, {"v>b", "V", "B"},
                                               {"f>h", "F", "HH"}}};
    std::vector<NearMissVariant> variants;
    if (phones.empty()) return variants;
    for (const Swap& swap : swaps) {
        // An r after its vowel ("four", "quarter") is what a Japanese
        // speaker leaves out, as the British forms do, not an l.
        const bool onlyBeforeVowel = std::string_view(swap.from) == "R";
        Phones changed = phones;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            // Looks at the original phones, so a replacement made earlier in the loop cannot
            // affect the test.
            const bool beforeVowel = i + 1 < phones.size() && IsVowel(phones[i + 1]);
            if (changed[i] == swap.from && (!onlyBeforeVowel || beforeVowel)) changed[i] = swap.to;
        }
        if (changed != phones) variants.push_back({swap.confusion, std::move(changed)});
    }
    // Only a D at the very end is devoiced: "send" gives S EH N T. A word of one phone is left
    // alone.
    if (phones.back() == "D" && phones.size() > 1) {
        Phones changed = phones;
        changed.back() = "T";
        variants.push_back({"d>t", std::move(changed)});
    }
    // Japanese has a final n of its own: "in" is not said "innu".
    const bool nasal = phones.back() == "N" || phones.back() == "NG";
    if (!IsVowel(phones.back()) && !nasal && phones.size() > 1) {
        Phones changed = phones;
        // The added vowel depends on the last consonant: OW after T or D, UW after the others.
        // "send" gives S EH N D OW, and "book" gives B UH K UW.
        changed.emplace_back(phones.back() == "T" || phones.back() == "D" ? "OW" : "UW");
        variants.push_back({"+vowel", std::move(changed)});
    }
    return variants;
}

// Spells a run of digits, with an optional ordinal suffix, as separate words that Pronounce then
// looks up one by one. Returns nothing for any other text.
std::vector<std::string> NumberWords(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // Nine digits are the most the millions group can spell, and the value then also fits a 32-bit
    // long.
    if (digits == 0 || digits > 9) return {};
    const std::string suffix = text.substr(digits);
    const bool ordinal = suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th";
    if (!suffix.empty() && !ordinal) return {};
    const long value = std::stol(text.substr(0, digits));
    std::vector<std::string> out;
    if (value == 0) {
        out.emplace_back("zero");
    } else {
        // Splits the value into groups of three digits: 1250 gives thousands = 1 and rest = 250,
        // read as "one thousand two hundred fifty".
        const long millions = value / 1000000, thousands = (value / 1000) % 1000, rest = value % 1000;
        if (millions) { SpellBelowThousand(millions, out); out.emplace_back("million"); }
        if (thousands) { SpellBelowThousand(thousands, out); out.emplace_back("thousand"); }
        if (rest) SpellBelowThousand(rest, out);
    }
    // Only the last word takes the ordinal form: "21st" gives "twenty first". `out` is never empty
    // here, since zero was given a word of its own.
    if (ordinal) out.back() = Ordinal(out.back());
    return out;
}

Phones EspeakToPhones(const std::string& mnemonics) {
    // espeak-ng's English phoneme names, longest first within each prefix.
    static const std::vector<std::pair<std::string_view, std::string_view>> table = [] {
        std::vector<std::pair<std::string_view, std::string_view>> t = {
            {"aI@", "AY ER"}, {"aI3", "AY ER"}, {"aU@", "AW ER"}, {"i@3", "IH R"}, {"3:r", "ER"},
            {"aI", "AY"}, {"aU", "AW"}, {"eI", "EY"}, {"oU", "OW"}, {"OI", "OY"}, {"e@", "EH R"},
            {"i@", "IH R"}, {"U@", "UH R"}, {"A@", "AA R"}, {"O@", "AO R"}, {"o@", "AO R"}, {"O:", "AO"},
            {"A:", "AA"}, {"i:", "IY"}, {"u:", "UW"}, {"3:", "ER"}, {"@L", "AH L"}, {"@2", "AH"},
            {"@5", "AH"}, {"a#", "AH"}, {"I#", "IH"}, {"I2", "IH"}, {"E2", "EH"}, {"aa", "AE"}, {"tS", "CH"},
            {"dZ", "JH"}, {"t#", "T"}, {"d#", "D"}, {"n-", "N"}, {"l-", "L"}, {"r-", "R"}, {"@", "AH"},
            {"3", "ER"}, {"a", "AE"}, {"A", "AA"}, {"0", "AA"}, {"O", "AO"}, {"o", "OW"}, {"e", "EH"},
            {"E", "EH"}, {"i", "IY"}, {"I", "IH"}, {"u", "UW"}, {"U", "UH"}, {"V", "AH"}, {"p", "P"},
            {"b", "B"}, {"t", "T"}, {"d", "D"}, {"k", "K"}, {"g", "G"}, {"f", "F"}, {"v", "V"}, {"T", "TH"},
            {"D", "DH"}, {"s", "S"}, {"z", "Z"}, {"S", "SH"}, {"Z", "ZH"}, {"h", "HH"}, {"m", "M"},
            {"n", "N"}, {"N", "NG"}, {"l", "L"}, {"L", "L"}, {"r", "R"}, {"w", "W"}, {"j", "Y"}, {"x", "K"},
            {"C", "HH"}, {"y", "IY"}, {"Y", "UW"}, {"W", "UW"}};
        // The loop below takes the first name that matches, so longer ones must come first.
        // Otherwise "aI" would be read as "a" followed by "I", AE IH instead of AY.
        std::stable_sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return t;
    }();
    Phones phones;
    for (std::size_t i = 0; i < mnemonics.size();) {
        bool matched = false;
        for (const auto& [name, sound] : table) {
            // Matching is case-sensitive, as "s" and "S" are different sounds. "h@l'oU" gives HH
            // AH L OW: the stress mark matches no name and is skipped, and "oU" is taken as a
            // whole.
            if (mnemonics.compare(i, name.size(), name) == 0) {
                std::istringstream in{std::string(sound)};
                for (std::string phone; in >> phone;) phones.push_back(phone);
                i += name.size();
                matched = true;
                break;
            }
        }
        if (!matched) ++i;  // stress, length and boundary marks
    }
    return phones;
}

// Runs espeak-ng without a shell, with its standard output on a pipe, and returns the trimmed
// output. Blocks until the program ends. Returns nothing if it cannot be started, exits with an
// error or prints nothing, and Pronounce then goes on to its next source.
std::optional<std::string> EspeakPhonemes(const std::string& word) {
    // A word with a leading '-' would be taken by the program as an option.
    if (word.empty() || word.front() == '-') return std::nullopt;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pipe's output end is already duplicated onto descriptor 1, so the child needs neither
    // original.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    // Held in named strings because argv takes pointers to writable characters, which must stay
    // valid until the spawn call returns.
    std::string program = "espeak-ng", quiet = "-q", phonemes = "-x", voiceFlag = "-v", voice = "en-us";
    std::string argument = word;
    char* argv[] = {program.data(), quiet.data(), phonemes.data(), voiceFlag.data(), voice.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own writing end, or the read below would never see the end of
    // the output.
    close(pipeFds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[256];
        // Reads to the end before waiting for the child; waiting first could hang both, with the
        // child stuck on a full pipe. A read interrupted by a signal is repeated.
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(pipeFds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // Collects the child so that it does not remain a zombie, and tries again if a signal
    // interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back()))) output.pop_back();
    while (!output.empty() && std::isspace(static_cast<unsigned char>(output.front()))) output.erase(output.begin());
    if (output.empty()) return std::nullopt;
    return output;
}

// Tries the sources from most to least reliable and returns at the first that yields phones; `how`
// records which one it was. Calls itself for the pieces of a word and for spelled-out numbers.
// Those inputs no longer contain the white space or digits that led to the call, so the recursion
// ends.
Pronunciation Pronounce(const PronunciationDictionary& dictionary, const std::string& word) {
    Pronunciation result;
    if (const auto* listed = FindVariants(dictionary, word)) {
        result.variants = *listed;
        return result;
    }
    // From here on the word itself is not listed, so even a form found by trimming apostrophes is
    // marked as derived.
    result.derived = true;

    // Apostrophes at the edges ('til, students') do not change the sound.
    std::string core = word;
    while (!core.empty() && core.front() == '\'') core.erase(core.begin());
    while (!core.empty() && core.back() == '\'') core.pop_back();
    if (core.empty()) return result;
    if (core != word) {
        if (const auto* listed = FindVariants(dictionary, core)) {
            result.variants = *listed;
            result.how = "trimmed apostrophes";
            return result;
        }
    }

    // Pieces separated by white space other than spaces are said in turn.
    if (core.find_first_of("\t\n\r\v\f") != std::string::npos) {
        std::vector<std::vector<Phones>> parts;
        std::string piece;
        std::istringstream in(core);
        while (in >> piece) {
            Pronunciation part = Pronounce(dictionary, piece);
            // A piece that yields no phones is dropped, which also keeps Combine from meeting an
            // empty part.
            if (!part.variants.empty()) parts.push_back(part.variants);
        }
        if (!parts.empty()) {
            result.variants = Combine(parts);
            result.how = "pieces";
        }
        return result;
    }

    // Possessives and plurals of known words.
    for (std::string_view ending : {std::string_view("'s"), std::string_view("s")}) {
        // "'s" is tried before "s", so that "dog's" is looked up as "dog" and not as "dog'". The
        // base must have at least two letters, so "as" is not taken for a plural of "a".
        if (core.size() > ending.size() + 1 && core.ends_with(ending)) {
            if (const auto* base = FindVariants(dictionary, core.substr(0, core.size() - ending.size()))) {
                // The ending is added to each variant separately, since it depends on that
                // variant's last phone.
                for (const auto& variant : *base) result.variants.push_back(WithSEnding(variant));
                result.how = "known word with -s";
                return result;
            }
        }
    }

    // Numbers, alone or glued to letters ("10am"): spell out each run.
    if (std::any_of(core.begin(), core.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        // Cuts the word into alternating runs of digits and other characters: "10am" becomes "10",
        // said as "ten", and "am", each pronounced by a call of its own.
        std::vector<std::vector<Phones>> parts;
        std::size_t i = 0;
        while (i < core.size()) {
            const bool digit = std::isdigit(static_cast<unsigned char>(core[i]));
            std::size_t j = i;
            while (j < core.size() && static_cast<bool>(std::isdigit(static_cast<unsigned char>(core[j]))) == digit) ++j;
            std::string run = core.substr(i, j - i);
            // An ordinal suffix belongs to its number.
            if (digit && j + 2 <= core.size()) {
                const std::string suffix = core.substr(j, 2);
                // The suffix counts only at the end of the word or before another digit. "21st" is
                // one ordinal, but in "5thousand" the "th" stays with the letters after it.
                if ((suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th") &&
                    (j + 2 == core.size() || std::isdigit(static_cast<unsigned char>(core[j + 2])))) {
                    run += suffix;
                    j += 2;
                }
            }
            if (digit) {
                for (const std::string& spelled : NumberWords(run)) {
                    Pronunciation part = Pronounce(dictionary, spelled);
                    if (!part.variants.empty()) parts.push_back(part.variants);
                }
            } else {
                Pronunciation part = Pronounce(dictionary, run);
                if (!part.variants.empty()) parts.push_back(part.variants);
            }
            i = j;
        }
        // If no run gave any phones, as with a lone number of more than nine digits, the word goes
        // on to espeak-ng as it stands.
        if (!parts.empty()) {
            result.variants = Combine(parts);
            result.how = "number";
            return result;
        }
    }

    if (auto mnemonics = EspeakPhonemes(core)) {
        Phones phones = EspeakToPhones(*mnemonics);
        if (!phones.empty()) {
            result.variants.push_back(std::move(phones));
            result.how = "espeak-ng";
            return result;
        }
    }

    // Comes after espeak-ng, so known pieces are joined only when that program is absent, fails or
    // gives no phones that can be mapped.
    if (auto parts = SplitCompound(dictionary, core)) {
        std::vector<std::vector<Phones>> pieces;
        // Every piece was found in this same dictionary by SplitCompound, so the pointer is not
        // null.
        for (const auto& part : *parts) pieces.push_back(*dictionary.Find(part));
        result.variants = Combine(pieces);
        result.how = "compound";
        return result;
    }

    Phones letters = LetterPhones(core);
    if (!letters.empty()) {
        result.variants.push_back(std::move(letters));
        result.how = "letter rules";
    }
    // The variants can still be empty here, for a word without any letters from a to z that the
    // other sources could not handle either.
    return result;
}

}  // namespace Vell::Recognizer
