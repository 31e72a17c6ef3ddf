#include "recognizer/SentenceDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/logmath.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/log/Log.h"
#include "recognizer/SentenceLanguageModel.h"
#include "recognizer/SphinxLog.h"
#include "recognizer/WordIndex.h"

namespace Vell::Recognizer {
namespace {

using Engine::Log;

// The model's phones; each becomes a one-phone pseudo-word "_ph".
constexpr std::array<const char*, 39> ModelPhones = {
    "AA", "AE", "AH", "AO", "AW", "AY", "B", "CH", "D", "DH", "EH", "ER", "EY", "F", "G", "HH", "IH", "IY", "JH", "K",
    "L", "M", "N", "NG", "OW", "OY", "P", "R", "S", "SH", "T", "TH", "UH", "UW", "V", "W", "Y", "Z", "ZH"};

std::string PseudoWord(const char* phone) {
    std::string word = "_";
    for (const char* p = phone; *p; ++p) word += static_cast<char>(*p - 'A' + 'a');
    return word;
}

// The grammar search starts from a dictionary of the pseudo-words only;
// expected words are added as sentences are prepared.
std::string PseudoWordDictionary() {
    static std::mutex mutex;
    static std::string path;
    std::lock_guard lock(mutex);
    if (!path.empty() && std::filesystem::exists(path)) return path;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string pattern = (dir / "vell-phones-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    std::string text;
    for (const char* phone : ModelPhones) text += PseudoWord(phone) + " " + phone + "\n";
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) return {};
    path = pattern;
    return path;
}

// The sentence language model search starts from the frequent words.
std::string FrequentWordDictionary(const PronunciationDictionary& pronunciations, const std::vector<std::string>& words) {
    static std::mutex mutex;
    static std::map<const std::vector<std::string>*, std::string> paths;
    std::lock_guard lock(mutex);
    if (auto it = paths.find(&words); it != paths.end() && std::filesystem::exists(it->second)) return it->second;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string pattern = (dir / "vell-words-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    std::string text;
    for (const std::string& word : words) {
        const auto* variants = pronunciations.Find(word);
        if (!variants) continue;
        for (std::size_t v = 0; v < variants->size(); ++v) {
            text += (v == 0 ? word : word + "(" + std::to_string(v + 1) + ")") + " " + JoinPhones((*variants)[v]) + "\n";
        }
    }
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) return {};
    paths[&words] = pattern;
    return pattern;
}

// A dictionary name for a word: white space inside a word (possible when
// a sentence holds tabs) is not allowed in names.
std::string NameFor(const std::string& word) {
    std::string name = word;
    for (char& c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = '_';
    }
    return name;
}

int32 Penalty(logmath_t* logmath, double nats) { return logmath_ln_to_log(logmath, -nats); }

}  // namespace

std::unique_ptr<SentenceDecoder> SentenceDecoder::Create(const DecoderSettings& settings) {
    RouteSphinxLog();
    std::unique_ptr<SentenceDecoder> self(new SentenceDecoder());
    self->_settings = settings;
    if (!std::filesystem::is_directory(settings.acousticModel)) {
        Log::Error("Recognizer: acoustic model not found: " + settings.acousticModel);
        return nullptr;
    }
    std::vector<std::string> args = {"vell", "-hmm", settings.acousticModel, "-samprate", "16000"};
    if (settings.search == SearchKind::SentenceGrammar) {
        self->_dictionary = PronunciationDictionary::Shared(settings.dictionary);
        if (!self->_dictionary) return nullptr;
        const std::string phones = PseudoWordDictionary();
        if (phones.empty()) {
            Log::Error("Recognizer: cannot write the phone dictionary to the temporary folder");
            return nullptr;
        }
        args.insert(args.end(), {"-dict", phones});
    } else if (settings.search == SearchKind::SentenceLanguageModel) {
        self->_dictionary = PronunciationDictionary::Shared(settings.dictionary);
        if (!self->_dictionary) return nullptr;
        self->_frequent = FrequentWords(settings.languageModel, settings.frequentWords);
        const std::string words = FrequentWordDictionary(*self->_dictionary, *self->_frequent);
        if (words.empty()) {
            Log::Error("Recognizer: cannot write the word dictionary to the temporary folder");
            return nullptr;
        }
        args.insert(args.end(), {"-dict", words});
    } else {
        args.insert(args.end(), {"-dict", settings.dictionary, "-lm", settings.languageModel});
    }
    for (const auto& [name, value] : settings.options) args.insert(args.end(), {name, value});
    if (settings.search == SearchKind::SentenceGrammar) {
        for (const auto& [name, value] : settings.grammarOptions) args.insert(args.end(), {name, value});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), TRUE);
    if (!config) {
        Log::Error("Recognizer: invalid decoder configuration");
        return nullptr;
    }
    self->_decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!self->_decoder) {
        Log::Error("Recognizer: cannot load the speech model from " + settings.acousticModel);
        return nullptr;
    }
    return self;
}

SentenceDecoder::~SentenceDecoder() {
    if (_decoder) {
        if (_inUtterance) ps_end_utt(_decoder);
        ps_free(_decoder);
    }
}

bool SentenceDecoder::AddWord(const std::string& word, const std::string& name) {
    if (char* known = ps_lookup_word(_decoder, name.c_str())) {
        std::free(known);
        return true;
    }
    const Pronunciation pronunciation = Pronounce(*_dictionary, word);
    // Both searches add the same words: tell about each word once per run.
    static std::mutex warnedMutex;
    static std::set<std::string> warned;
    bool firstTime = false;
    {
        std::lock_guard lock(warnedMutex);
        firstTime = warned.insert(word).second;
    }
    if (pronunciation.variants.empty()) {
        if (firstTime) Log::Warning("Recognizer: no pronunciation for \"" + word + "\"; it cannot be heard");
        return false;
    }
    if (pronunciation.derived && firstTime) {
        Log::Warning("Recognizer: word missing in dictionary: \"" + word + "\", pronounced " +
                     JoinPhones(pronunciation.variants.front()) + " (" + pronunciation.how + ")");
    }
    bool added = false;
    for (std::size_t v = 0; v < pronunciation.variants.size(); ++v) {
        const std::string entry = v == 0 ? name : name + "(" + std::to_string(v + 1) + ")";
        const std::string phones = JoinPhones(pronunciation.variants[v]);
        if (ps_add_word(_decoder, entry.c_str(), phones.c_str(), FALSE) >= 0) added = true;
    }
    return added;
}

bool SentenceDecoder::Prepare(const std::vector<std::string>& expected) {
    _prepared = false;
    if (!_decoder) return false;
    if (_inUtterance) {
        ps_end_utt(_decoder);
        _inUtterance = false;
    }
    if (_settings.search == SearchKind::GeneralLanguageModel) {
        _prepared = true;
        return true;
    }
    std::vector<std::string> names;
    std::vector<bool> sayable;
    _nameToWord.clear();
    for (const std::string& word : expected) {
        names.push_back(NameFor(word));
        if (names.back() != word) _nameToWord[names.back()] = word;
        sayable.push_back(AddWord(word, names.back()));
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
    const int32 enter = Penalty(logmath, _settings.garbageEntryPenalty + _settings.garbagePhonePenalty);
    const int32 phone = Penalty(logmath, _settings.garbagePhonePenalty);
    for (int32 i = 0; i < n; ++i) {
        if (sayable[static_cast<std::size_t>(i)]) {
            const int32 wid = fsg_model_word_add(fsg, names[static_cast<std::size_t>(i)].c_str());
            fsg_model_trans_add(fsg, i, i + 1, 0, wid);
        }
        fsg_model_null_trans_add(fsg, i, i + 1, skip);
    }
    for (int32 i = 0; i <= n; ++i) {
        const int32 loop = n + 1 + i;
        for (const char* p : ModelPhones) {
            const int32 wid = fsg_model_word_add(fsg, PseudoWord(p).c_str());
            fsg_model_trans_add(fsg, i, loop, enter, wid);
            fsg_model_trans_add(fsg, loop, loop, phone, wid);
        }
        fsg_model_null_trans_add(fsg, loop, i, 0);
    }
    // The search follows one null transition at a time; chains of skips need
    // their closure.
    glist_free(fsg_model_null_trans_closure(fsg, nullptr));
    const int setResult = ps_set_fsg(_decoder, "sentence", fsg);
    fsg_model_free(fsg);
    return setResult == 0 && ps_set_search(_decoder, "sentence") == 0;
}

bool SentenceDecoder::PrepareLanguageModel(const std::vector<std::string>& names, const std::vector<bool>& sayable) {
    std::vector<std::string> sentence;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sayable[i]) sentence.push_back(names[i]);
    }
    std::vector<std::string> others;
    for (const std::string& word : *_frequent) {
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
    const bool set = written && ps_set_lm_file(_decoder, "sentence", path.c_str()) == 0;
    std::filesystem::remove(path, ec);
    return set && ps_set_search(_decoder, "sentence") == 0;
}

bool SentenceDecoder::Begin() {
    if (!_decoder || !_prepared) return false;
    if (_inUtterance) ps_end_utt(_decoder);
    _inUtterance = false;
    _samples = 0;
    if (ps_start_stream(_decoder) < 0 || ps_start_utt(_decoder) < 0) {
        Log::Error("Recognizer: cannot start an utterance");
        return false;
    }
    _inUtterance = true;
    return true;
}

void SentenceDecoder::Process(std::span<const int16_t> samples) {
    if (!_inUtterance || samples.empty()) return;
    if (ps_process_raw(_decoder, samples.data(), samples.size(), FALSE, FALSE) < 0) {
        Log::Error("Recognizer: decoding failed");
        return;
    }
    _samples += samples.size();
}

std::vector<std::string> SentenceDecoder::Words(const char* hypothesis) const {
    std::vector<std::string> words;
    if (!hypothesis) return words;
    std::istringstream in(hypothesis);
    for (std::string word; in >> word;) {
        if (word.front() == '<' || word.front() == '[' || word == "(NULL)") continue;  // silence and noise
        if (word.front() == '_') {
            if (words.empty() || words.back() != GarbageWord) words.emplace_back(GarbageWord);
            continue;
        }
        if (const auto paren = word.find('('); paren != std::string::npos && paren > 0 && word.back() == ')') {
            word.resize(paren);
        }
        if (auto it = _nameToWord.find(word); it != _nameToWord.end()) word = it->second;
        words.push_back(LowerCase(word));
    }
    return words;
}

std::vector<std::string> SentenceDecoder::Hypothesis() {
    if (!_inUtterance) return {};
    int32 score = 0;
    return Words(ps_get_hyp(_decoder, &score));
}

std::vector<std::string> SentenceDecoder::Finish() {
    if (!_inUtterance) return {};
    int32 score = 0;
    // The best path so far, wherever it ends: the final result when the
    // grammar's end was not reached (the learner stopped mid-sentence).
    std::vector<std::string> lastPartial = Words(ps_get_hyp(_decoder, &score));
    ps_end_utt(_decoder);
    _inUtterance = false;
    std::vector<std::string> final = Words(ps_get_hyp(_decoder, &score));
    return final.empty() ? lastPartial : final;
}

std::string TranscriptText(const std::vector<std::string>& heard) {
    std::string text;
    for (const auto& word : heard) {
        if (word == GarbageWord) continue;
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

}  // namespace Vell::Recognizer
