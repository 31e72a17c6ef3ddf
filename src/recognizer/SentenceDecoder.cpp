// Contents: temporary dictionaries of pseudo-words and frequent words;
// Create (decoder options per search); AddWord (pronunciations, British
// forms); Prepare with the grammar, phone loop and sentence language model
// searches; Begin/Process (own dither); Segments, Hypothesis and Finish;
// the cepstral mean; the word sequence search (SetSequence, SequenceScore).
#include "recognizer/SentenceDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/logmath.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <sstream>

#include "engine/log/Log.h"
#include "recognizer/SentenceLanguageModel.h"
#include "recognizer/SphinxLog.h"
#include "engine/text/CharClass.h"

namespace Vell::Recognizer {
namespace {

using Engine::Log;

// The model's phones; each becomes a one-phone pseudo-word (PhoneName).
constexpr std::array<const char*, 39> ModelPhones = {
    "AA", "AE", "AH", "AO", "AW", "AY", "B", "CH", "D", "DH", "EH", "ER", "EY", "F", "G", "HH", "IH", "IY", "JH", "K",
    "L", "M", "N", "NG", "OW", "OY", "P", "R", "S", "SH", "T", "TH", "UH", "UW", "V", "W", "Y", "Z", "ZH"};

// Writes text to a new file in the temporary folder, named from `prefix`;
// its path, or empty when it cannot be written.
std::string WriteTemporaryFile(const std::string& prefix, const std::string& text) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    // mkstemp replaces the six X characters in place, so it needs a writable buffer, and
    // afterwards `pattern` holds the real path.
    std::string pattern = (dir / (prefix + "-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    // A short write counts as a failure. The file is then removed, so no caller is handed the path
    // of a cut-off dictionary.
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) {
        std::filesystem::remove(pattern, ec);
        return {};
    }
    return pattern;
}

// One temporary file per prefix for the whole process, written again when
// it has gone missing; empty when it cannot be written.
std::string SharedTemporaryFile(const std::string& prefix, const std::string& text) {
    // The lock is held through the check and the write, so two decoders created at once cannot
    // both write the file for one prefix.
    static std::mutex mutex;
    static std::map<std::string, std::string> paths;
    std::lock_guard lock(mutex);
    std::string& path = paths[prefix];
    std::error_code ec;
    // The prefix alone is the key: while the file exists, `text` is not looked at, so a prefix
    // must go with one fixed text. A failed write leaves the path empty, and the next call tries
    // again.
    if (path.empty() || !std::filesystem::exists(path, ec)) path = WriteTemporaryFile(prefix, text);
    return path;
}

// The grammar search starts from a dictionary of the pseudo-words only;
// expected words are added as sentences are prepared.
std::string PseudoWordDictionary() {
    std::string text;
    // One line per phone, such as "_aa AA", so a search can treat a single phone as a word.
    for (const char* phone : ModelPhones) text += PhoneName(phone) + " " + phone + "\n";
    return SharedTemporaryFile("vell-phones", text);
}

// The word sequence search's fillers: silence only. Every filler is
// scored in every state of a sequence, and the model's noise fillers have
// senones of their own; silence is all a stretch between words needs.
std::string SilenceFillerDictionary() {
    return SharedTemporaryFile("vell-fillers", "<s> SIL\n</s> SIL\n<sil> SIL\n");
}

// The sentence language model search starts from the frequent words.
std::string FrequentWordDictionary(const PronunciationDictionary& pronunciations, const std::vector<std::string>& words) {
    // Both are shared for the whole process (FrequentWords, PronunciationDictionary::Shared),
    // so their addresses name them.
    static std::mutex mutex;
    static std::map<std::pair<const PronunciationDictionary*, const std::vector<std::string>*>, std::string> paths;
    std::lock_guard lock(mutex);
    const auto key = std::make_pair(&pronunciations, &words);
    std::error_code ec;
    // A remembered path is used only while its file still exists; temporary folders may be emptied
    // while the process runs.
    if (auto it = paths.find(key); it != paths.end() && std::filesystem::exists(it->second, ec)) return it->second;
    std::string text;
    for (const std::string& word : words) {
        const auto* variants = pronunciations.Find(word);
        // Words without a listed pronunciation are left out here. PrepareLanguageModel later
        // leaves them out of the language model too, by asking the decoder which words it knows.
        if (!variants) continue;
        for (std::size_t v = 0; v < variants->size(); ++v) {
            // The first pronunciation goes under the plain word and further ones under "word(2)",
            // "word(3)" and so on, the library's form for alternates.
            text += (v == 0 ? word : word + "(" + std::to_string(v + 1) + ")") + " " + JoinPhones((*variants)[v]) + "\n";
        }
    }
    std::string path = WriteTemporaryFile("vell-words", text);
    // Only a successful write is remembered, so a failure is tried again next time.
    if (!path.empty()) paths[key] = path;
    return path;
}

// A dictionary name for a word: white space inside a word (possible when
// a sentence holds tabs) is not allowed in names.
std::string NameFor(const std::string& word) {
    // "a<tab>b" becomes "a_b". Prepare records each changed name in _nameToWord so that Segments
    // can report the sentence's own spelling.
    std::string name = word;
    for (char& c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = '_';
    }
    return name;
}

// Turns a penalty in nats into the library's integer log units. Negating it makes a positive
// penalty lower the path's score; a penalty of 0 becomes 0, which costs nothing.
int32 Penalty(logmath_t* logmath, double nats) { return logmath_ln_to_log(logmath, -nats); }

// Fixed to four decimals, so 1.05 gives "1.0500". MakeFrontEnd compares these texts, not the
// numbers, because the text is what the library is given.
std::string WarpParameters(double warp) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", warp);
    return text;
}

// The library keeps its front end's frequency warp in process-wide state.
// A front end that asks for the same warp parameters as the last warped one
// leaves that state as it is, even when an unwarped front end has reset it
// since: the new one is then not warped. So every front end is made under
// one lock, and a warped one right after a throwaway front end with other
// parameters.
template <class Make>
auto MakeFrontEnd(double warp, Make make) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (warp != 1.0) {
        // The throwaway parameters must differ from the wanted ones, or the library would again
        // see no change. 0.5 serves for every warp except one that prints as 0.5000, for which 0.6
        // is used.
        const std::string other = WarpParameters(warp) == WarpParameters(0.5) ? WarpParameters(0.6) : WarpParameters(0.5);
        std::string program = "vell", rate = "-samprate", hz = "16000", type = "-warp_type", inverse = "inverse_linear",
                    params = "-warp_params", value = other;
        // The parser takes non-const char pointers, hence the named strings above, which must live
        // until the configuration is parsed.
        char* argv[] = {program.data(), rate.data(), hz.data(), type.data(), inverse.data(), params.data(), value.data()};
        if (cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), 7, argv, FALSE)) {
            // The front end is freed at once: only the process-wide warp state it leaves behind is
            // wanted.
            if (fe_t* throwaway = fe_init_auto_r(config)) fe_free(throwaway);
            cmd_ln_free_r(config);
        }
    }
    return make();
}

// "~r>l~right" names the near miss r>l of "right".
std::string NearMissConfusion(const std::string& name) {
    // For "~r>l~right" the second "~" is at position 4, so the three characters from position 1
    // are returned: "r>l". A name without the leading or the second "~" gives an empty string.
    if (name.empty() || name.front() != '~') return {};
    const auto second = name.find('~', 1);
    return second == std::string::npos ? std::string{} : name.substr(1, second - 1);
}

}  // namespace

// A confusion with its own entry uses that penalty; one without falls back to the general
// near-miss penalty.
double DecoderSettings::NearMissPenaltyOf(const std::string& confusion) const {
    const auto it = confusionPenalties.find(confusion);
    return it != confusionPenalties.end() ? it->second : nearMissPenalty;
}

// "AA" becomes "_aa". Segments relies on this form in both directions: a leading underscore marks
// a garbage phone, and upper-casing the rest gives the phone back.
std::string PhoneName(const std::string& phone) {
    std::string word = "_";
    for (char c : phone) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// Builds the library's argument list for the chosen kind of search, then loads the decoder from
// it. Null is returned after any failure, and the destructor then releases what was made so far.
// The result cannot decode yet: Prepare has to succeed before Begin will start an utterance.
std::unique_ptr<SentenceDecoder> SentenceDecoder::Create(const DecoderSettings& settings) {
    RouteSphinxLog();
    std::unique_ptr<SentenceDecoder> self(new SentenceDecoder());
    self->_settings = settings;
    std::error_code ec;
    if (!std::filesystem::is_directory(settings.acousticModel, ec)) {
        Log::Error("Recognizer: acoustic model not found: " + settings.acousticModel);
        return nullptr;
    }
    std::vector<std::string> args = {"vell", "-hmm", settings.acousticModel, "-samprate", "16000"};
    // A warp of 1.0 passes no warp arguments at all, matching MakeFrontEnd, which treats 1.0 as
    // unwarped.
    if (settings.warp != 1.0) args.insert(args.end(), {"-warp_type", "inverse_linear", "-warp_params", WarpParameters(settings.warp)});
    if (settings.search == SearchKind::PhoneLoop || settings.search == SearchKind::SentenceGrammar ||
        settings.search == SearchKind::WordSequence) {
        // All start from the phone pseudo-words; the grammar and the word
        // sequences add the sentence's words from the shared dictionary as
        // they need them.
        if (settings.search != SearchKind::PhoneLoop) {
            // The phone loop recognises pseudo-words only and looks up no expected words, so it
            // does without the pronunciation dictionary.
            self->_dictionary = PronunciationDictionary::Shared(settings.dictionary);
            if (!self->_dictionary) return nullptr;
        }
        const std::string phones = PseudoWordDictionary();
        if (phones.empty()) {
            Log::Error("Recognizer: cannot write the phone dictionary to the temporary folder");
            return nullptr;
        }
        args.insert(args.end(), {"-dict", phones});
        if (settings.search == SearchKind::WordSequence) {
            const std::string fillers = SilenceFillerDictionary();
            if (fillers.empty()) {
                Log::Error("Recognizer: cannot write the filler dictionary to the temporary folder");
                return nullptr;
            }
            args.insert(args.end(), {"-fdict", fillers});
        }
    } else if (settings.search == SearchKind::SentenceLanguageModel) {
        self->_dictionary = PronunciationDictionary::Shared(settings.dictionary);
        if (!self->_dictionary) return nullptr;
        // Kept in the decoder because PrepareLanguageModel goes through the same list again for
        // each sentence.
        self->_frequent = FrequentWords(settings.languageModel, settings.frequentWords);
        const std::string words = FrequentWordDictionary(*self->_dictionary, *self->_frequent);
        if (words.empty()) {
            Log::Error("Recognizer: cannot write the word dictionary to the temporary folder");
            return nullptr;
        }
        args.insert(args.end(), {"-dict", words});
    } else {
        // The general search lets the library load the full dictionary and language model itself.
        // _dictionary stays null, which is why Prepare returns for this search before it reaches
        // AddWord.
        args.insert(args.end(), {"-dict", settings.dictionary, "-lm", settings.languageModel});
    }
    // The grammar places its own silences (PrepareGrammar).
    if (settings.search == SearchKind::SentenceGrammar) args.insert(args.end(), {"-fsgusefiller", "no"});
    for (const auto& [name, value] : settings.options) args.insert(args.end(), {name, value});
    // The two language model searches have no list of their own and take only the common options.
    const auto* searchOptions = settings.search == SearchKind::SentenceGrammar ? &settings.grammarOptions
                                : settings.search == SearchKind::PhoneLoop     ? &settings.phoneLoopOptions
                                : settings.search == SearchKind::WordSequence  ? &settings.sequenceOptions
                                                                               : nullptr;
    if (searchOptions) {
        for (const auto& [name, value] : *searchOptions) args.insert(args.end(), {name, value});
    }
    // The pointers are gathered once `args` is complete: adding another string later could move
    // the existing ones and leave these pointers dangling.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The final TRUE asks for strict parsing, so an unknown option or a name given twice makes
    // this fail instead of being passed over.
    cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), TRUE);
    if (!config) {
        Log::Error("Recognizer: invalid decoder configuration");
        return nullptr;
    }
    self->_decoder = MakeFrontEnd(settings.warp, [config] { return ps_init(config); });
    // The decoder holds its own reference to the configuration, so this gives up only ours;
    // ps_get_config goes on working in the methods below.
    cmd_ln_free_r(config);
    if (!self->_decoder) {
        Log::Error("Recognizer: cannot load the speech model from " + settings.acousticModel);
        return nullptr;
    }
    return self;
}

SentenceDecoder::~SentenceDecoder() {
    // The decoder is null when Create gave up before loading the model.
    if (_decoder) {
        if (_inUtterance) ps_end_utt(_decoder);
        ps_free(_decoder);
    }
}

// Makes `word` recognisable under `name`, with its pronunciations, British forms and near misses.
// True means that at least one pronunciation is in the decoder, so a search may use the name. It
// needs _dictionary, which the phone loop and the general search do not have.
bool SentenceDecoder::AddWord(const std::string& word, const std::string& name) {
    // A word that is repeated in the sentence, or known from an earlier one or the starting
    // dictionary, is left as it is. The lookup returns an allocated string that the caller must
    // free.
    if (char* known = ps_lookup_word(_decoder, name.c_str())) {
        std::free(known);
        return true;
    }
    const Pronunciation pronunciation = Pronounce(*_dictionary, word);
    // Both searches add the same words: tell about each word once per decoder.
    const bool firstTime = _warned.insert(word).second;
    if (pronunciation.variants.empty()) {
        if (firstTime) Log::Warning("Recognizer: no pronunciation for \"" + word + "\"; it cannot be heard");
        return false;
    }
    if (pronunciation.derived && firstTime) {
        Log::Warning("Recognizer: word missing in dictionary: \"" + word + "\", pronounced " +
                     JoinPhones(pronunciation.variants.front()) + " (" + pronunciation.how + ")");
    }
    std::vector<Phones> variants = pronunciation.variants;
    if (_settings.britishVariants) {
        for (const Phones& american : pronunciation.variants) {
            std::optional<Phones> british = BritishVariant(american);
            // British forms are compared with everything gathered so far, so two American variants
            // that end in the same British form add it once.
            if (british && std::find(variants.begin(), variants.end(), *british) == variants.end()) {
                variants.push_back(std::move(*british));
            }
        }
    }
    bool added = false;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        // Alternates are numbered from 2: "name", "name(2)", "name(3)". Segments cuts the suffix
        // off again, so they all count as the same word.
        const std::string entry = v == 0 ? name : name + "(" + std::to_string(v + 1) + ")";
        const std::string phones = JoinPhones(variants[v]);
        // FALSE leaves the active search as it is; the search built later for the sentence picks
        // the new words up. One accepted pronunciation is enough for the word to be usable.
        if (ps_add_word(_decoder, entry.c_str(), phones.c_str(), FALSE) >= 0) added = true;
    }
    // A derived pronunciation is itself a guess: its near misses would only
    // be guesses of guesses.
    if (added && _settings.nearMisses && !pronunciation.derived) {
        // Starts with every accepted pronunciation, British ones included, so a near miss that
        // sounds like a correct way to say the word is not entered as a mistake. Each near miss
        // added joins the list, which also drops repeats among them.
        std::vector<Phones> taken = variants;
        std::map<std::string, int> perConfusion;
        std::vector<std::string>& names = _nearMissNames[name];
        for (const Phones& own : pronunciation.variants) {
            for (NearMissVariant& miss : NearMissVariants(own)) {
                if (std::find(taken.begin(), taken.end(), miss.phones) != taken.end()) continue;
                const std::string base = "~" + miss.confusion + "~" + name;
                const int count = ++perConfusion[miss.confusion];
                // The first r>l miss of "right" is "~r>l~right" and the next one "~r>l~right(2)".
                // Counting is per confusion because each confusion has its own base name.
                const std::string entry = count == 1 ? base : base + "(" + std::to_string(count) + ")";
                if (ps_add_word(_decoder, entry.c_str(), JoinPhones(miss.phones).c_str(), FALSE) < 0) continue;
                // Only the base name is recorded: a grammar that uses it gets the numbered
                // alternates with it.
                if (count == 1) names.push_back(base);
                taken.push_back(std::move(miss.phones));
            }
        }
    }
    return added;
}

// Gives the base names that AddWord recorded, without "(2)" suffixes. The list is empty for a word
// with none, such as one whose pronunciation was derived.
std::vector<std::string> SentenceDecoder::NearMissNames(const std::string& name) const {
    const auto it = _nearMissNames.find(name);
    return it == _nearMissNames.end() ? std::vector<std::string>{} : it->second;
}

// Readies the decoder for one sentence: adds its words, then builds the search that fits the
// settings. It must succeed before Begin or SequenceScores will work. Words that cannot be
// pronounced do not make it fail; they are marked and left for the search builders to handle.
bool SentenceDecoder::Prepare(const std::vector<std::string>& expected) {
    // Cleared first, so that after a failure Begin refuses to run on the previous sentence's
    // search.
    _prepared = false;
    if (!_decoder) return false;
    // The library refuses to change searches while an utterance is open, so an unfinished one is
    // ended here and its result dropped.
    if (_inUtterance) {
        ps_end_utt(_decoder);
        _inUtterance = false;
    }
    if (_settings.search == SearchKind::GeneralLanguageModel) {
        _prepared = true;
        return true;
    }
    if (_settings.search == SearchKind::PhoneLoop) {
        // The same loop serves every sentence.
        _prepared = PreparePhoneLoop();
        if (!_prepared) Log::Error("Recognizer: cannot build the phone loop search");
        return _prepared;
    }
    std::vector<std::string> names;
    std::vector<bool> sayable;
    // Holds only the names that NameFor changed, and only for the current sentence.
    _nameToWord.clear();
    for (const std::string& word : expected) {
        names.push_back(NameFor(word));
        if (names.back() != word) _nameToWord[names.back()] = word;
        // Runs parallel to `names`. An unpronounceable word keeps its place, so positions in the
        // grammar still match positions in the sentence.
        sayable.push_back(AddWord(word, names.back()));
    }
    if (_settings.search == SearchKind::WordSequence) {
        // Each sequence builds its own search.
        _prepared = true;
        return true;
    }
    const bool built = _settings.search == SearchKind::SentenceGrammar ? PrepareGrammar(names, sayable)
                                                                        : PrepareLanguageModel(names, sayable);
    if (!built) {
        Log::Error("Recognizer: cannot build the search for the sentence");
        return false;
    }
    _prepared = true;
    return true;
}

// Builds a chain with one step per expected word. Each step can be taken by the word itself, by
// one of its near misses or by a skip, and at each state a detour through garbage phones is
// possible. The penalties make the path prefer the expected words unless the audio speaks clearly
// enough for something else.
bool SentenceDecoder::PrepareGrammar(const std::vector<std::string>& names, const std::vector<bool>& sayable) {
    logmath_t* logmath = ps_get_logmath(_decoder);
    const auto n = static_cast<int32>(names.size());
    // States 0..n lie between words; n+1+i is the garbage loop at state i.
    const int32 states = 2 * (n + 1);
    const float32 lw = cmd_ln_float32_r(ps_get_config(_decoder), "-lw");
    fsg_model_t* fsg = fsg_model_init("sentence", logmath, lw, states);
    fsg->start_state = 0;
    fsg->final_state = n;
    const int32 skip = Penalty(logmath, _settings.skipPenalty);
    // The transition into the loop already consumes one phone, so it carries that phone's penalty
    // as well. Garbage of k phones therefore costs the entry penalty plus k times the phone
    // penalty.
    const int32 enter = Penalty(logmath, _settings.garbageEntryPenalty + _settings.garbagePhonePenalty);
    const int32 phone = Penalty(logmath, _settings.garbagePhonePenalty);
    for (int32 i = 0; i < n; ++i) {
        // A word without a pronunciation gets no transition of its own and can only be skipped,
        // with garbage covering whatever was said.
        if (sayable[static_cast<std::size_t>(i)]) {
            const int32 wid = fsg_model_word_add(fsg, names[static_cast<std::size_t>(i)].c_str());
            // Weight 0 means no penalty: saying the expected word is the free way forward.
            fsg_model_trans_add(fsg, i, i + 1, 0, wid);
            if (_settings.nearMisses) {
                if (auto it = _nearMissNames.find(names[static_cast<std::size_t>(i)]); it != _nearMissNames.end()) {
                    for (const std::string& miss : it->second) {
                        const int32 penalty = Penalty(logmath, _settings.NearMissPenaltyOf(NearMissConfusion(miss)));
                        // Runs between the same two states as the word itself, so a near miss
                        // takes the word's place and the rest of the sentence goes on as usual.
                        fsg_model_trans_add(fsg, i, i + 1, penalty, fsg_model_word_add(fsg, miss.c_str()));
                    }
                }
            }
        }
        // Moves past word i without using any audio. It is added for every word, so the end can be
        // reached even when words are left out.
        fsg_model_null_trans_add(fsg, i, i + 1, skip);
    }
    for (int32 i = 0; i <= n; ++i) {
        const int32 loop = n + 1 + i;
        for (const char* p : ModelPhones) {
            const int32 wid = fsg_model_word_add(fsg, PhoneName(p).c_str());
            fsg_model_trans_add(fsg, i, loop, enter, wid);
            fsg_model_trans_add(fsg, loop, loop, phone, wid);
        }
        // Leaving garbage is free and leads back to the state it was entered from. Stray sounds
        // therefore use up no expected word, and they may come before the first word or after the
        // last.
        fsg_model_null_trans_add(fsg, loop, i, 0);
    }
    // The library scales a silence's probability by the language weight.
    const auto inner = static_cast<float32>(std::exp(-_settings.innerSilencePenalty / std::max(1e-3f, lw)));
    const auto edge = static_cast<float32>(std::exp(-_settings.edgeSilencePenalty / std::max(1e-3f, lw)));
    // Silence loops on the state itself. The first and last states take the edge penalty, the ones
    // in between the inner one; an empty sentence has a single state, which counts as an edge.
    for (int32 i = 0; i <= n; ++i) fsg_model_add_silence(fsg, "<sil>", i, i == 0 || i == n ? edge : inner);
    // The search follows one null transition at a time; chains of skips need
    // their closure.
    glist_free(fsg_model_null_trans_closure(fsg, nullptr));
    // Setting a grammar under the same name replaces the previous sentence's. The search keeps its
    // own reference, so ours is released just below.
    const int setResult = ps_set_fsg(_decoder, "sentence", fsg);
    fsg_model_free(fsg);
    return setResult == 0 && ps_set_search(_decoder, "sentence") == 0;
}

bool SentenceDecoder::PreparePhoneLoop() {
    // The loop does not depend on the sentence, so it is built and selected once per decoder.
    if (_phoneLoopReady) return true;
    logmath_t* logmath = ps_get_logmath(_decoder);
    const float32 lw = cmd_ln_float32_r(ps_get_config(_decoder), "-lw");
    fsg_model_t* fsg = fsg_model_init("phones", logmath, lw, 1);
    // The single state is both start and end, so any run of phones is a complete path and the
    // search can finish after any of them.
    fsg->start_state = 0;
    fsg->final_state = 0;
    const int32 phone = Penalty(logmath, _settings.phoneLoopPenalty);
    for (const char* p : ModelPhones) {
        const int32 wid = fsg_model_word_add(fsg, PhoneName(p).c_str());
        // Every phone pays the same penalty; a higher one leads to fewer, longer phones.
        fsg_model_trans_add(fsg, 0, 0, phone, wid);
    }
    const int setResult = ps_set_fsg(_decoder, "phones", fsg);
    fsg_model_free(fsg);
    _phoneLoopReady = setResult == 0 && ps_set_search(_decoder, "phones") == 0;
    return _phoneLoopReady;
}

// Writes a small language model for this sentence to a temporary file and has the library load it.
// Expected words without a pronunciation are left out, since the decoder has no entry for them.
bool SentenceDecoder::PrepareLanguageModel(const std::vector<std::string>& names, const std::vector<bool>& sayable) {
    std::vector<std::string> sentence;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sayable[i]) sentence.push_back(names[i]);
    }
    std::vector<std::string> others;
    for (const std::string& word : *_frequent) {
        // Keeps the frequent words that the decoder really has; those without a listed
        // pronunciation never got into its dictionary.
        if (char* known = ps_lookup_word(_decoder, word.c_str())) {
            std::free(known);
            others.push_back(word);
        }
    }
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string path = (dir / "vell-sentence-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return false;
    const std::string arpa = SentenceArpa(sentence, others, _settings.sentenceModel);
    const bool written = write(fd, arpa.data(), arpa.size()) == static_cast<ssize_t>(arpa.size());
    close(fd);
    // The model is read completely during this call, so the file can be removed straight
    // afterwards, whether or not loading worked.
    const bool set = written && ps_set_lm_file(_decoder, "sentence", path.c_str()) == 0;
    std::filesystem::remove(path, ec);
    return set && ps_set_search(_decoder, "sentence") == 0;
}

// Starts a new utterance on the prepared search and drops one still open. Process, Hypothesis and
// Finish do nothing useful until this has returned true.
bool SentenceDecoder::Begin() {
    if (!_decoder || !_prepared) return false;
    if (_inUtterance) ps_end_utt(_decoder);
    _inUtterance = false;
    _samples = 0;
    // Starting a stream as well as an utterance resets what the library tracks across utterances,
    // such as its noise estimate and frame numbering.
    if (ps_start_stream(_decoder) < 0 || ps_start_utt(_decoder) < 0) {
        Log::Error("Recognizer: cannot start an utterance");
        return false;
    }
    _inUtterance = true;
    return true;
}

// Copies the samples into _dithered with a little noise added. The caller owns `state`: Process
// passes a member, so the noise runs on from block to block, while the measuring methods start
// from 1 and get the same noise each time. The next call overwrites _dithered, so the result must
// be used before then.
void SentenceDecoder::Dither(std::span<const int16_t> samples, std::uint32_t& state) {
    _dithered.assign(samples.begin(), samples.end());
    const int floor = std::max(0, _settings.noiseFloor);
    for (int16_t& sample : _dithered) {
        // A small linear congruential generator: plenty for noise.
        state = state * 1664525u + 1013904223u;
        if (floor == 0) {
            // With no noise floor, a sample is raised by one when the top two bits are both zero,
            // which is about one sample in four. The largest value is left alone, as adding to it
            // would overflow.
            if ((state >> 30) == 0 && sample < INT16_MAX) ++sample;
            continue;
        }
        // Gives a whole number from -floor to +floor. With a floor of 2 the remainder is 0 to 4,
        // and subtracting 2 makes it -2 to 2. The shift drops the lowest bits, which are the least
        // random ones in this kind of generator.
        const int noise = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(2 * floor + 1)) - floor;
        // The sum is made as an int and limited before narrowing, so loud samples stay at the
        // extreme instead of wrapping to the opposite sign.
        sample = static_cast<int16_t>(std::clamp(sample + noise, -32768, 32767));
    }
}

void SentenceDecoder::Process(std::span<const int16_t> samples) {
    if (!_inUtterance || samples.empty()) return;
    if (_settings.dither) {
        Dither(samples, _ditherState);
        samples = _dithered;
    }
    // The two FALSE values mean that the search runs now, and that this is not the whole
    // utterance. The library therefore normalises with its running mean rather than one taken over
    // the block.
    if (ps_process_raw(_decoder, samples.data(), samples.size(), FALSE, FALSE) < 0) {
        Log::Error("Recognizer: decoding failed");
        return;
    }
    // Counts only audio that was decoded; Begin sets it back to zero.
    _samples += samples.size();
}

// Takes the full entry name, "(2)" suffix included, so each alternate gives its own phones.
// Results are cached because Segments asks for the same entries again at every interim result.
const std::vector<std::string>& SentenceDecoder::EntryPhones(const std::string& entry) {
    if (auto it = _entryPhones.find(entry); it != _entryPhones.end()) return it->second;
    std::vector<std::string> list;
    if (char* phones = ps_lookup_word(_decoder, entry.c_str())) {
        std::istringstream in(phones);
        for (std::string phone; in >> phone;) list.push_back(phone);
        std::free(phones);
    }
    return _entryPhones[entry] = std::move(list);
}

// Turns the library's current best path into heard words, garbage phones and near misses. It works
// both during an utterance and after its end, which is how Hypothesis and Finish share it.
Heard SentenceDecoder::Segments() {
    Heard heard;
    logmath_t* logmath = ps_get_logmath(_decoder);
    // Acoustic scores are kept in the library's log base, shifted right by
    // ten bits.
    const double natsPerUnit = std::log(logmath_get_base(logmath)) * 1024.0;
    for (ps_seg_t* seg = ps_seg_iter(_decoder); seg; seg = ps_seg_next(seg)) {
        const char* name = ps_seg_word(seg);
        if (!name) continue;
        std::string word = name;
        HeardSegment segment;
        ps_seg_frames(seg, &segment.firstFrame, &segment.lastFrame);
        // Silence and noise are left out of the segments, but their frames are added up first.
        if (!word.empty() && (word.front() == '[' || word.front() == '<')) heard.fillerFrames += segment.Frames();
        // "(NULL)" stands for a null transition, such as a skipped word, and covers no speech.
        if (word.empty() || word.front() == '<' || word.front() == '[' || word == "(NULL)") continue;  // silence and noise
        int32 acoustic = 0, language = 0, back = 0;
        ps_seg_prob(seg, &acoustic, &language, &back);
        segment.acoustic = acoustic * natsPerUnit;
        // A garbage phone: `word` becomes the common garbage marker, while `name` and
        // `pronunciation` keep which phone it was, so "_aa" gives "AA".
        if (word.front() == '_') {
            segment.word = GarbageWord;
            segment.name = word;
            std::string phone = word.substr(1);
            for (char& c : phone) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            segment.pronunciation = {phone};
        } else {
            // Looked up before the "(2)" suffix is cut, so these are the phones of the variant
            // that was heard, not of the first one.
            segment.pronunciation = EntryPhones(word);
            // Kept at 1 or more, even when the lookup gives no phones.
            segment.phones = std::max<int>(1, static_cast<int>(segment.pronunciation.size()));
            if (const auto paren = word.find('('); paren != std::string::npos && paren > 0 && word.back() == ')') {
                word.resize(paren);
            }
            segment.name = word;
            if (word.front() == '~') {
                segment.confusion = NearMissConfusion(word);
                if (!segment.confusion.empty()) {
                    // Skips the confusion and its two "~" marks. In "~r>l~right" that is 3 + 2
                    // characters, leaving "right", which is then mapped back to the sentence's
                    // spelling.
                    std::string of = word.substr(segment.confusion.size() + 2);
                    if (auto it = _nameToWord.find(of); it != _nameToWord.end()) of = it->second;
                    word = "~" + segment.confusion + "~" + of;
                }
            } else if (auto it = _nameToWord.find(word); it != _nameToWord.end()) {
                word = it->second;
            }
            // `word` is the lower-case form of what the sentence said, while `name` stays the
            // decoder's own name for the entry.
            segment.word = Engine::Text::ToLower(word);
        }
        heard.segments.push_back(std::move(segment));
    }
    return heard;
}

// Reads the best path so far and leaves the utterance open, so it can be called between blocks of
// audio.
Heard SentenceDecoder::Hypothesis() {
    if (!_inUtterance) return {};
    return Segments();
}

Heard SentenceDecoder::Finish() {
    if (!_inUtterance) return {};
    // The best path so far, wherever it ends: the final result when the
    // grammar's end was not reached (the learner stopped mid-sentence).
    Heard lastPartial = Segments();
    // The partial path has to be read before this call: once the utterance has ended, the library
    // gives a result only if the grammar's final state was reached.
    ps_end_utt(_decoder);
    _inUtterance = false;
    int32 score = 0;
    const char* final = ps_get_hyp(_decoder, &score);
    const double natsPerUnit = std::log(logmath_get_base(ps_get_logmath(_decoder))) * 1024.0;
    lastPartial.pathScore = score * natsPerUnit;
    // No text means that the path did not reach the end, or held nothing but silence, so the path
    // saved above is returned instead.
    if (!final || !*final) return lastPartial;
    Heard heard = Segments();
    heard.pathScore = score * natsPerUnit;
    return heard.segments.empty() ? lastPartial : heard;
}

// Takes over the other decoder's noise generator and cepstral mean, so that this one carries on
// with the same noise and normalisation.
void SentenceDecoder::ContinueFrom(const SentenceDecoder& other) {
    _ditherState = other._ditherState;
    SetCepstralMean(other.CepstralMean());
}

// The library's current running mean, one value per coefficient. It is empty when there is no
// decoder or no normalisation state.
std::vector<float> SentenceDecoder::CepstralMean() const {
    if (!_decoder) return {};
    feat_t* feat = ps_get_feat(_decoder);
    if (!feat || !feat->cmn_struct) return {};
    std::vector<mfcc_t> mean(static_cast<std::size_t>(feat->cmn_struct->veclen));
    cmn_live_get(feat->cmn_struct, mean.data());
    return std::vector<float>(mean.begin(), mean.end());
}

void SentenceDecoder::SetCepstralMean(const std::vector<float>& mean) {
    if (!_decoder) return;
    feat_t* feat = ps_get_feat(_decoder);
    // A mean of another length is ignored. That includes the empty one CepstralMean returns when
    // it has nothing to give, so passing its result on directly is harmless.
    if (!feat || !feat->cmn_struct || mean.size() != static_cast<std::size_t>(feat->cmn_struct->veclen)) return;
    const std::vector<mfcc_t> values(mean.begin(), mean.end());
    // Besides the mean, this resets the running sums behind it, so later adaptation goes on from
    // the given values.
    cmn_live_set(feat->cmn_struct, values.data());
}

void SentenceDecoder::ApplyCepstralMeanForNow(const std::vector<float>& mean) {
    if (!_decoder) return;
    feat_t* feat = ps_get_feat(_decoder);
    if (!feat || !feat->cmn_struct || mean.size() != static_cast<std::size_t>(feat->cmn_struct->veclen)) return;
    // Writes the mean alone and leaves the running sums as they were. The next time the library
    // updates the mean from those sums, this value is replaced.
    for (std::size_t i = 0; i < mean.size(); ++i) feat->cmn_struct->cmn_mean[i] = mean[i];
}

// Measures the mean over all the samples at once, with a front end of its own, so the decoder's
// audio state is not disturbed. The result is empty when there are no samples, no front end or no
// frames.
std::vector<float> SentenceDecoder::UtteranceCepstralMean(std::span<const int16_t> samples) {
    if (!_decoder || samples.empty()) return {};
    // Built from the decoder's own configuration and warp, so that the mean fits the features the
    // decoder computes.
    fe_t* fe = MakeFrontEnd(_settings.warp, [this] { return fe_init_auto_r(ps_get_config(_decoder)); });
    if (!fe) return {};
    if (_settings.dither) {
        std::uint32_t state = 1;
        Dither(samples, state);
        samples = _dithered;
    }
    const auto size = static_cast<std::size_t>(fe_get_output_size(fe));
    constexpr int32 Chunk = 256;
    mfcc_t** cepstra = static_cast<mfcc_t**>(ckd_calloc_2d(Chunk, size, sizeof(mfcc_t)));
    std::vector<double> sum(size, 0.0);
    long frames = 0;
    auto add = [&](const mfcc_t* cepstrum) {
        for (std::size_t i = 0; i < size; ++i) sum[i] += cepstrum[i];
        ++frames;
    };
    const int16* next = samples.data();
    std::size_t left = samples.size();
    fe_start_utt(fe);
    while (left > 0) {
        // Goes in as the room in the buffer and comes out as the number of frames written, so it
        // is set again for each round.
        int32 made = Chunk;
        // Also stops when no frame was made though samples remain, as the loop would otherwise
        // never end.
        if (fe_process_frames(fe, &next, &left, cepstra, &made, nullptr) < 0 || (made == 0 && left > 0)) break;
        for (int32 f = 0; f < made; ++f) add(cepstra[f]);
    }
    std::vector<mfcc_t> last(size);
    int32 made = 0;
    // Samples too few for a full frame may still give one last frame here.
    fe_end_utt(fe, last.data(), &made);
    if (made > 0) add(last.data());
    ckd_free_2d(cepstra);
    fe_free(fe);
    if (frames == 0) return {};
    std::vector<float> mean(size);
    for (std::size_t i = 0; i < size; ++i) mean[i] = static_cast<float>(sum[i] / static_cast<double>(frames));
    return mean;
}

// Builds one grammar for all the sequences and returns the end state of each, in the same order,
// or an empty list on failure. For "a b" and "a c", state 1 follows "a", 2 follows "a b" and 3
// follows "a c", so the result is 2 and 3 and "a" is searched only once.
std::vector<int> SentenceDecoder::SetSequences(const std::vector<std::vector<std::string>>& sequences) {
    logmath_t* logmath = ps_get_logmath(_decoder);
    const float32 lw = cmd_ln_float32_r(ps_get_config(_decoder), "-lw");
    // The sequences share their common beginnings: a tree of states, one
    // per distinct prefix.
    std::map<std::vector<std::string>, int32> prefixes = {{{}, 0}};
    std::vector<std::tuple<int32, int32, std::string>> links;
    std::vector<int> ends;
    int32 states = 1;
    for (const std::vector<std::string>& sequence : sequences) {
        std::vector<std::string> prefix;
        int32 from = 0;
        for (const std::string& name : sequence) {
            prefix.push_back(name);
            // `states` is the next free number. It is taken only if this prefix is new; a known
            // prefix keeps its state and adds no link.
            auto [it, added] = prefixes.try_emplace(prefix, states);
            if (added) {
                links.emplace_back(from, it->second, name);
                ++states;
            }
            from = it->second;
        }
        ends.push_back(from);
    }
    fsg_model_t* fsg = fsg_model_init("sequence", logmath, lw, states);
    fsg->start_state = 0;
    // Only a starting choice: SequenceScores moves the final state to each sequence's end in turn.
    fsg->final_state = ends.empty() ? 0 : ends.front();
    for (const auto& [from, to, name] : links) {
        fsg_model_trans_add(fsg, from, to, 0, fsg_model_word_add(fsg, name.c_str()));
    }
    const int setResult = ps_set_fsg(_decoder, "sequence", fsg);
    fsg_model_free(fsg);
    if (setResult != 0 || ps_set_search(_decoder, "sequence") != 0) return {};
    return ends;
}

// Scores how well the samples fit each word sequence, in nats, with one decoding pass for all of
// them. Entries stay empty for sequences that are empty, hold an unknown name or were not followed
// to their end. Names must already be in the decoder through Prepare. When `paths` is given, it
// receives the segments behind each score.
std::vector<std::optional<double>> SentenceDecoder::SequenceScores(const std::vector<std::vector<std::string>>& sequences,
                                                                   std::span<const int16_t> samples,
                                                                   const std::vector<float>& mean,
                                                                   std::vector<Heard>* paths) {
    std::vector<std::optional<double>> scores(sequences.size());
    if (paths) paths->assign(sequences.size(), Heard{});
    if (!_decoder || !_prepared || _settings.search != SearchKind::WordSequence || samples.empty()) return scores;
    std::vector<std::vector<std::string>> usable;
    std::vector<std::size_t> from;
    for (std::size_t k = 0; k < sequences.size(); ++k) {
        // A sequence is usable only if it has words and the decoder knows every one of them.
        // Freeing a null lookup result does nothing.
        bool known = !sequences[k].empty();
        for (const std::string& name : sequences[k]) {
            char* entry = ps_lookup_word(_decoder, name.c_str());
            known = known && entry;
            std::free(entry);
        }
        if (!known || std::find(usable.begin(), usable.end(), sequences[k]) != usable.end()) continue;
        usable.push_back(sequences[k]);
        // Remembers where each usable sequence stood in the caller's list, so that scores go back
        // to the right place.
        from.push_back(k);
    }
    if (usable.empty()) return scores;
    const std::vector<int> ends = SetSequences(usable);
    if (ends.size() != usable.size()) {
        Log::Error("Recognizer: cannot build a word sequence search");
        return scores;
    }
    // Each pass starts from the given normalisation, or from the model's
    // initial one: never from what the last pass adapted to.
    if (_initialMean.empty()) _initialMean = CepstralMean();
    SetCepstralMean(mean.empty() ? _initialMean : mean);
    if (ps_start_stream(_decoder) < 0 || ps_start_utt(_decoder) < 0) return scores;
    // Starting from the same value each time gives the same samples the same noise, so scores from
    // separate passes can be compared.
    std::uint32_t state = 1;
    if (_settings.dither) {
        Dither(samples, state);
        samples = _dithered;
    }
    const bool processed = ps_process_raw(_decoder, samples.data(), samples.size(), FALSE, FALSE) >= 0;
    ps_end_utt(_decoder);
    if (!processed) return scores;
    // One pass scored every sequence alike; each one's best path is read by
    // making its end the grammar's final state.
    fsg_model_t* fsg = ps_get_fsg(_decoder, "sequence");
    const QuietUnfinishedGrammar quiet;
    logmath_t* logmath = ps_get_logmath(_decoder);
    const double natsPerUnit = std::log(logmath_get_base(logmath)) * 1024.0;
    for (std::size_t k = 0; k < usable.size(); ++k) {
        if (!fsg) break;
        // This is the model the search itself uses, so the change decides which path the next
        // segment iteration traces back.
        fsg->final_state = ends[k];
        double acoustic = 0.0;
        std::vector<std::string> heard;
        Heard path;
        for (ps_seg_t* seg = ps_seg_iter(_decoder); seg; seg = ps_seg_next(seg)) {
            int32 ascr = 0, lscr = 0, lback = 0;
            ps_seg_prob(seg, &ascr, &lscr, &lback);
            // Added before silence is filtered out: the score covers all the audio, so sequences
            // with different pauses stay comparable.
            acoustic += ascr * natsPerUnit;
            const char* raw = ps_seg_word(seg);
            if (!raw) continue;
            std::string word = raw;
            if (word.empty() || word.front() == '<' || word.front() == '[' || word == "(NULL)") continue;
            // Removes the alternate's number, because the sequences hold plain names and are
            // compared with this list below.
            if (const auto paren = word.find('('); paren != std::string::npos && paren > 0 && word.back() == ')') {
                word.resize(paren);
            }
            if (paths) {
                HeardSegment segment;
                ps_seg_frames(seg, &segment.firstFrame, &segment.lastFrame);
                segment.acoustic = ascr * natsPerUnit;
                segment.name = word;
                segment.word = word.front() == '_' ? std::string(GarbageWord) : word;
                path.segments.push_back(std::move(segment));
            }
            heard.push_back(std::move(word));
        }
        // The path must have followed the sequence to its end (the library
        // returns the best partial path otherwise).
        if (heard == usable[k]) {
            scores[from[k]] = acoustic;
            if (paths) (*paths)[from[k]] = std::move(path);
        }
    }
    for (std::size_t k = 0; k < sequences.size(); ++k) {
        // Repeated sequences share the score of their first copy.
        if (auto it = std::find(usable.begin(), usable.end(), sequences[k]); it != usable.end() && !scores[k]) {
            const std::size_t first = from[static_cast<std::size_t>(it - usable.begin())];
            scores[k] = scores[first];
            if (paths) (*paths)[k] = (*paths)[first];
        }
    }
    return scores;
}

std::vector<std::string> Heard::Words() const {
    std::vector<std::string> words;
    for (const HeardSegment& segment : segments) {
        // A run of garbage phones counts as one garbage word: garbage, garbage, "cat", garbage
        // becomes garbage, "cat", garbage.
        if (segment.word == GarbageWord && !words.empty() && words.back() == GarbageWord) continue;
        words.push_back(segment.word);
    }
    return words;
}

std::string TranscriptText(const Heard& heard) { return TranscriptText(heard.Words()); }

std::string TranscriptText(const std::vector<std::string>& heard) {
    std::string text;
    for (const auto& word : heard) {
        // Garbage is not shown, so a result of nothing but garbage gives an empty text. The space
        // is added only after a word that was kept.
        if (word == GarbageWord) continue;
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

}  // namespace Vell::Recognizer
