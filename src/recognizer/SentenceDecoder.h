#pragma once
// One PocketSphinx decoder, restricted per sentence to that sentence's words.
//
// Two sentence searches exist; the recogniser runs both and accepts a word
// only when both heard it. The grammar search is a finite-state grammar: from the state before word
// i the decoder may say word i, skip it (a heavy penalty), or wander into a
// loop of single-phone pseudo-words that soaks up anything else said there
// (a penalty to enter and one per phone). A wrong or mispronounced word is
// thus heard as "skipped + garbage" rather than forced onto the expected word.
// The sentence language model search makes the sentence's word pairs very
// likely and lets about a thousand frequent words stand for anything else
// (see SentenceLanguageModel.h). The phone loop search hears any sequence of
// phones: over the frames of a heard word it scores what the best phones
// would have scored, the yardstick of the word confidence check (see
// WordConfidence.h). The word sequence search decodes short stretches of the
// utterance again, forced through a given sequence of the sentence's words
// and phones (see LocalEvidence.h). The general search (a broad language
// model) exists as a baseline for the benchmark. A decoder belongs to one
// thread; never share it.
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "recognizer/Pronunciations.h"
#include "recognizer/SentenceLanguageModel.h"

struct ps_decoder_s;

namespace Vell::Recognizer {

enum class SearchKind { SentenceGrammar, SentenceLanguageModel, GeneralLanguageModel, PhoneLoop, WordSequence };

struct DecoderSettings {
    std::string acousticModel = "/usr/share/pocketsphinx/model/en-us/en-us";
    std::string dictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
    std::string languageModel = "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin";
    SearchKind search = SearchKind::SentenceGrammar;
    // Grammar penalties, in nats of acoustic log-likelihood.
    double skipPenalty = 60.0;
    double garbageEntryPenalty = 30.0;
    double garbagePhonePenalty = 25.0;
    // Silence is free before the first word and after the last; a pause
    // between words costs this much (nats). The library's own fillers
    // (silence and noise at a small cost at every state) are not offered in
    // the grammar search: a pause inside a line should cost more than the
    // lead-in before it, and noise is what the garbage loop is for.
    double innerSilencePenalty = 20.0;
    // The same before the first word and after the last (0: free).
    double edgeSilencePenalty = 0.0;
    // Expected words may also be said in their British (non-rhotic) form.
    bool britishVariants = true;
    // The grammar also offers the near misses (NearMissVariants) of each
    // expected word listed in the dictionary, each at the penalty of its
    // confusion: a word said as its near miss is heard as that, not as the
    // word.
    bool nearMisses = true;
    double nearMissPenalty = 28.0;  // confusions not in the table
    // Synthetic and real voices alike release final stops with a trace of a
    // vowel, so an added vowel needs more evidence. The model seldom prefers
    // an f said as h, a v said as b or a th said as s or t even where it
    // was said (the near-miss tuning voices), so those need less: at these
    // penalties the tuning sets judged as many said words correct.
    std::map<std::string, double> confusionPenalties = {
        {"+vowel", 45.0}, {"f>h", 20.0}, {"v>b", 20.0}, {"th>s", 14.0}, {"th>t", 14.0}};
    double NearMissPenaltyOf(const std::string& confusion) const;
    // Phone loop search: penalty per phone, which keeps it from splitting
    // one phone into many.
    double phoneLoopPenalty = 5.0;
    // Frequent words in the sentence language model, and its weights.
    std::size_t frequentWords = 1000;
    SentenceModelWeights sentenceModel;
    // Further decoder options as name/value pairs ("-beam", "1e-60"), for
    // every search and for the grammar search only. The grammar's skips
    // and garbage carry large penalties: narrow beams would prune them.
    // The library's own silence removal stays off: the frames it drops after
    // a pause leave segment frames that no longer count 10 ms steps of the
    // audio, and the confidence check decodes stretches of the audio by them.
    std::vector<std::pair<std::string, std::string>> options = {{"-fwdflat", "no"}, {"-remove_silence", "no"}};
    // Adds a floor of white noise, uniform within +-noiseFloor sample units
    // (200: about -48 dB below full scale), to all audio. Synthetic voices
    // leave parts of the spectrum and the pauses empty; the cepstra of such
    // frames are far from any the model was trained on, drag the channel
    // normalisation with them, and let silence or garbage outscore every
    // word of some voices. A microphone's own noise lies above this floor,
    // so real recordings hardly change. With a floor of 0, one unit of noise
    // goes to a quarter of the samples instead. Done here rather than by the
    // library, whose random numbers are shared by every decoder of the
    // process: each decoder draws its own, the same for the same audio, so
    // results do not depend on what other threads decode. The floor also
    // blurs the consonants that tell a near miss from its word (f/h, th/s).
    // With the confidence bias placed for at most 5 % of the tuning sets'
    // substituted or omitted words accepted, 200 judged 95.4 % of their said
    // words correct and rejected 53.4 % of the tuning near misses, against
    // 94.1 and 51.1 % at 300; 150 and 250 did worse.
    bool dither = true;
    int noiseFloor = 200;
    // Frequency warp of the front end (the library's inverse linear warp:
    // each frequency divided by this): above 1 for a voice whose formants lie
    // higher than the model's speakers', below 1 for lower ones.
    double warp = 1.0;
    std::vector<std::pair<std::string, std::string>> grammarOptions = {
        {"-beam", "1e-60"}, {"-pbeam", "1e-60"}, {"-wbeam", "1e-50"}};
    // The same for the phone loop search only.
    std::vector<std::pair<std::string, std::string>> phoneLoopOptions = {};
    // The same for the word sequence search only. Its sequences are compared
    // with each other: wide beams keep the losing ones alive to the end.
    std::vector<std::pair<std::string, std::string>> sequenceOptions = {
        {"-bestpath", "no"}, {"-beam", "1e-80"}, {"-pbeam", "1e-80"}, {"-wbeam", "1e-70"}};
};

// Stands for anything heard that is not an expected word; it can never equal
// an expected word (those have no '<').
inline constexpr const char* GarbageWord = "<unk>";

// One stretch of a hypothesis: a word, or one garbage phone.
struct HeardSegment {
    std::string word;       // lower case; GarbageWord for a garbage phone (and any phone of the phone loop)
    int firstFrame = 0;     // 10 ms frames from the start of the utterance, both inclusive
    int lastFrame = 0;
    double acoustic = 0.0;  // acoustic log-likelihood in nats; the library scores each frame
                            // relative to its best-scoring state, so this is at most about 0
    int phones = 1;         // phones of the pronunciation heard
    std::vector<std::string> pronunciation;  // those phones ("R", "IH", ...); a garbage phone's own
    std::string name;       // the decoder's name for it, without a variant's number (a
                            // garbage phone's pseudo-word); usable in a word sequence
    std::string confusion;  // a near miss of an expected word: its confusion ("r>l"); its
                            // word is then "~" confusion "~" the expected word
    int Frames() const { return lastFrame - firstFrame + 1; }
};

// A hypothesis: its segments in time order, silence and noise left out.
struct Heard {
    std::vector<HeardSegment> segments;
    // Frames the search gave to silence and the model's noise fillers.
    int fillerFrames = 0;
    // The best path's score (acoustic and penalties, nats; higher is better):
    // it compares hypotheses of the same audio and search.
    double pathScore = 0.0;
    // The words; each run of garbage phones is one GarbageWord.
    std::vector<std::string> Words() const;
};

class SentenceDecoder {
public:
    // Loads the model. Returns null after logging why when it cannot.
    static std::unique_ptr<SentenceDecoder> Create(const DecoderSettings& settings);
    ~SentenceDecoder();
    SentenceDecoder(const SentenceDecoder&) = delete;
    SentenceDecoder& operator=(const SentenceDecoder&) = delete;

    // Restricts the search to these expected words (lower case, word-index
    // order). Words missing from the dictionary get a derived pronunciation
    // (logged). False, logged, when the search cannot be built.
    bool Prepare(const std::vector<std::string>& expected);

    // Starts an utterance (a fresh stream). False, logged, on failure.
    bool Begin();
    void Process(std::span<const int16_t> samples);
    // What has been heard so far.
    Heard Hypothesis();
    // Ends the utterance and returns the final hypothesis.
    Heard Finish();
    bool InUtterance() const { return _inUtterance; }

    // The decoder names of the near misses offered for the expected word
    // named `name` (a HeardSegment name) once a sentence holding it was
    // prepared; empty when it has none.
    std::vector<std::string> NearMissNames(const std::string& name) const;

    // Seconds of audio processed since Begin.
    double ProcessedSeconds() const { return static_cast<double>(_samples) / 16000.0; }

    // Makes this decoder's noise floor continue from where `other`'s has got
    // to, and its normalisation `other`'s, so that from here on both compute
    // the same features of the same audio (one that replaces another between
    // listening periods).
    void ContinueFrom(const SentenceDecoder& other);

    // The channel normalisation (live cepstral mean) the decoder applies now,
    // and setting it, so that another decoder computes the same features.
    std::vector<float> CepstralMean() const;
    void SetCepstralMean(const std::vector<float>& mean);
    // Applies `mean` until the live normalisation next recomputes its own from
    // the frames it has gathered, which this leaves as they are: the
    // normalisation adapts afterwards exactly as it would have without.
    void ApplyCepstralMeanForNow(const std::vector<float>& mean);
    // The mean of the cepstra of `samples` taken as one utterance: the
    // normalisation the model was trained with. Empty on failure.
    std::vector<float> UtteranceCepstralMean(std::span<const int16_t> samples);

    // Word sequence search: decodes `samples` as one utterance through each
    // of `sequences` (of HeardSegment names; a phone's pseudo-word name is
    // PhoneName), with silence
    // allowed anywhere. All are decoded in one pass, so each frame is scored
    // against the same senones and the scores compare. Per sequence: the
    // acoustic score in nats, or nothing when it could not be followed to
    // its end (or names a word the decoder does not know). The decoder's
    // normalisation is set to `mean` first (when empty: to the model's
    // initial one); the same samples always give the same scores.
    // With `paths`, also each followed sequence's segments (frames from the
    // start of `samples`, silence left out; empty for one not followed).
    std::vector<std::optional<double>> SequenceScores(const std::vector<std::vector<std::string>>& sequences,
                                                      std::span<const int16_t> samples, const std::vector<float>& mean,
                                                      std::vector<Heard>* paths = nullptr);

private:
    SentenceDecoder() = default;
    bool AddWord(const std::string& word, const std::string& name);
    bool PrepareGrammar(const std::vector<std::string>& names, const std::vector<bool>& sayable);
    bool PrepareLanguageModel(const std::vector<std::string>& names, const std::vector<bool>& sayable);
    bool PreparePhoneLoop();
    // The search for SequenceScores; the state each sequence ends in.
    std::vector<int> SetSequences(const std::vector<std::vector<std::string>>& sequences);
    void Dither(std::span<const int16_t> samples, std::uint32_t& state);
    Heard Segments();
    const std::vector<std::string>& EntryPhones(const std::string& entry);

    DecoderSettings _settings;
    ps_decoder_s* _decoder = nullptr;
    std::shared_ptr<const PronunciationDictionary> _dictionary;
    std::shared_ptr<const std::vector<std::string>> _frequent;
    std::map<std::string, std::string> _nameToWord;  // decoder names that differ from the word
    std::map<std::string, std::vector<std::string>> _nearMissNames;  // per word name, its near misses' entries
    std::map<std::string, std::vector<std::string>> _entryPhones;  // per dictionary entry, as looked up
    std::set<std::string> _warned;  // words whose derived pronunciation was logged
    bool _prepared = false;
    // The phone loop is built once; the library's own query of the current
    // search leaks an iterator, so the decoder remembers it here.
    bool _phoneLoopReady = false;
    bool _inUtterance = false;
    std::size_t _samples = 0;
    std::uint32_t _ditherState = 1;
    std::vector<int16_t> _dithered;
    std::vector<float> _initialMean;  // the word sequence search's, before any pass
};

// The name of a model phone ("TH") in the grammar and word sequence
// searches: a one-phone pseudo-word, heard as garbage.
std::string PhoneName(const std::string& phone);

// The words of a hypothesis without garbage, joined by spaces (the interim
// transcript).
std::string TranscriptText(const std::vector<std::string>& heard);
std::string TranscriptText(const Heard& heard);

}  // namespace Vell::Recognizer
