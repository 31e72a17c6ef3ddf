/*
 * Builds labelled speech for testing a recogniser: sentences, each said rightly or with a known
 * mistake, spoken by synthetic voices under chosen recording conditions. MakeSet crosses the
 * learners with the sentence tables and gives each utterance the text to say, a mark for every
 * expected word and the index of its learner. NoiseBed then makes the noise a condition needs, and
 * MakeAudio takes the utterance, its learner and that noise and returns the samples. Choices that
 * look random come from table positions or a hash of the text and voice, so table order is part of
 * the result.
 */
#include "BenchSets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/media/capture/WavFile.h"
#include "engine/text/LineWords.h"

namespace Vell::Bench {
namespace {

namespace Text = Engine::Text;
using Testing::Synthesiser;
using Testing::Voice;

// A sentence with its two planned mistakes. Both positions count from 0 over the words left by
// NormaliseLine and SplitAtSpaces: in the first line below, 5 is "report", said as "invoice", and
// 3 is "me", left out. They must stay below the word count, as MakeSet indexes with them
// unchecked.
struct Line {
    std::string sentence;
    int substituteAt;
    std::string substitute;
    int omitAt;
    // Sends the line to the set "espeak-new-lines" for the plain tuning voices and keeps it from
    // tuning voices with a recording condition.
    bool heldOut = false;
};

// A line's index decides which learners hear it and which other line it is paired with, so
// inserting or moving a line changes the sets.
const std::vector<Line> Lines = {
    {"Could you send me the report by Friday?", 5, "invoice", 3},
    {"I'm fine, thanks. And how are you?", 1, "tired", 3},
    {"We need the final report today.", 3, "first", 2},
    {"The meeting has been moved to Thursday afternoon.", 6, "Monday", 7},
    {"Please book a table for four people.", 1, "find", 3},
    {"Our sales increased by ten percent last quarter.", 4, "twenty", 6},
    {"Let me check my schedule and call you back.", 4, "calendar", 5},
    {"The client wants a discount on the new order.", 1, "manager", 7},
    {"I will be out of the office next week.", 6, "country", 7},
    {"Can we discuss the budget after lunch?", 4, "contract", 3},
    {"Thank you for your quick reply.", 4, "kind", 3},
    {"The shipment will arrive on Monday morning.", 1, "package", 6},
    {"Would you like to join our team?", 4, "meet", 5},
    {"Please sign the contract and return it to me.", 3, "letter", 4},
    {"Our new product launches in April.", 2, "office", 1},
    {"I am sorry for the delay in my response.", 5, "mistake", 4},
    // Held out: never used while tuning.
    {"Please send the invoice to our accounting department.", 3, "package", 5, true},
    {"The train to Boston leaves at nine.", 3, "Chicago", 4, true},
    {"Can you print ten copies of this document?", 3, "five", 6, true},
    {"We should hire more staff for the summer.", 2, "train", 3, true},
    {"My flight was delayed because of the storm.", 3, "cancelled", 2, true},
    {"Who is responsible for the marketing plan?", 5, "sales", 2, true},
    {"The price includes breakfast and free parking.", 3, "lunch", 5, true},
    {"I have attached the agenda for tomorrow's meeting.", 4, "minutes", 3, true},
};

// A word said the way a Japanese speaker might: the confusion names the
// expected sound and the one said instead.
struct NearMiss {
    // The sentence expected, with the word at position at (from 0) replaced by said.
    std::string sentence;
    int at;
    std::string said;
    // Expected sound, then the one said: "th>t" for "tanks". "+vowel" marks a vowel added at the
    // end, as in "booku". It is copied to the utterance as a label only.
    std::string confusion;
};

const std::vector<NearMiss> NearMisses = {
    {"I'm fine, thanks. And how are you?", 2, "tanks", "th>t"},
    {"Could you send me the report by Friday?", 2, "sent", "d>t"},
    {"Could you send me the report by Friday?", 7, "Fliday", "r>l"},
    {"I'm fine, thanks. And how are you?", 1, "hine", "f>h"},
    {"We need the final report today.", 2, "za", "th>z"},
    {"The meeting has been moved to Thursday afternoon.", 4, "mubed", "v>b"},
    {"The meeting has been moved to Thursday afternoon.", 6, "Sursday", "th>s"},
    {"Please book a table for four people.", 1, "booku", "+vowel"},
    {"Let me check my schedule and call you back.", 2, "checku", "+vowel"},
    {"Thank you for your quick reply.", 5, "repry", "l>r"},
    {"Would you like to join our team?", 2, "rike", "l>r"},
    {"I will be out of the office next week.", 6, "ohhice", "f>h"},
    {"Please send the invoice to our accounting department.", 3, "inboice", "v>b"},
    {"The train to Boston leaves at nine.", 1, "tlain", "r>l"},
    {"My flight was delayed because of the storm.", 1, "fright", "l>r"},
    {"The price includes breakfast and free parking.", 1, "plice", "r>l"},
    {"The price includes breakfast and free parking.", 5, "hree", "f>h"},
    {"I have attached the agenda for tomorrow's meeting.", 1, "hab", "v>b"},
    {"Can you print ten copies of this document?", 6, "zis", "th>z"},
    {"Thank you for your quick reply.", 0, "Sank", "th>s"},
    {"Our sales increased by ten percent last quarter.", 7, "quartaru", "+vowel"},
    {"Can we discuss the budget after lunch?", 6, "runch", "l>r"},
};

Voice Espeak(std::string name, int wpm) { return Voice{std::move(name), wpm, Synthesiser::Espeak}; }
Voice Festival(std::string name) { return Voice{std::move(name), 0, Synthesiser::Festival}; }

// Each string is one sox argument, so an effect and its values are separate items: {"tempo",
// "0.85", "pitch", "-250"} slows the speech and then lowers it by 250 cents.
Condition Sox(std::vector<std::string> effects) { return Condition{std::move(effects)}; }
// snr must be above 0: NoiseBed and MakeAudio take 0 or less to mean no noise under the speech.
Condition Noise(double snr, std::string colour) {
    Condition c;
    c.snrDb = snr;
    c.noiseColour = std::move(colour);
    return c;
}
// The colour matters here even with no noise under the speech, since the lead-in itself may be
// noise.
Condition Lead(Condition::LeadIn leadIn, std::string colour = "pinknoise") {
    Condition c;
    c.leadIn = leadIn;
    c.noiseColour = std::move(colour);
    return c;
}

// Gives the words with single spaces between them, so sentences with a mistake are spoken from
// normalised text, while right and different ones keep their punctuation.
std::string JoinWords(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

}  // namespace

// Utterances refer to a learner by its index in this list, and MakeSet uses the parity of that
// index to share out lines, so a new entry in the middle changes what later learners say. The set
// name is also read as a rule: "tune" and names beginning with "tune" or "near-miss" are handled
// apart.
const std::vector<Learner>& Learners() {
    static const std::vector<Learner> learners = {
        {"tune", Espeak("en-us", 160), {}},
        {"tune", Espeak("en-us+f3", 140), {}},
        {"tune", Espeak("en-gb-x-rp", 175), {}},
        {"tune", Espeak("en-us+m3", 195), {}},
        {"tune", Espeak("en-us+klatt", 165), {}},
        {"tune", Espeak("en-gb-x-gbcwmd", 150), {}},
        {"tune", Espeak("en-us+Andy", 180), {}},
        {"tune", Espeak("en-gb+Annie", 145), {}},
        {"espeak-voices", Espeak("en-us+f4", 170), {}},
        {"espeak-voices", Espeak("en-gb-x-gbclan", 150), {}},
        {"espeak-voices", Espeak("en-gb-scotland", 165), {}},
        {"espeak-voices", Espeak("en-029+m2", 155), {}},
        {"festival", Festival("kal_diphone"), {}},
        {"festival", Festival("ked_diphone"), {}},
        {"festival", Festival("cmu_us_slt_arctic_hts"), {}},
        {"speed-pitch", Espeak("en-us+f4", 170), Sox({"tempo", "1.2"})},
        {"speed-pitch", Espeak("en-gb-x-gbclan", 150), Sox({"pitch", "300"})},
        {"speed-pitch", Espeak("en-gb-scotland", 165), Sox({"tempo", "0.85", "pitch", "-250"})},
        {"reverb", Espeak("en-us+f4", 170), Sox({"reverb", "50", "50", "70"})},
        {"reverb", Festival("cmu_us_slt_arctic_hts"), Sox({"reverb", "40", "50", "50"})},
        {"noise-20db", Espeak("en-gb-x-gbclan", 150), Noise(20, "pinknoise")},
        {"noise-20db", Festival("ked_diphone"), Noise(20, "brownnoise")},
        {"noise-10db", Espeak("en-029+m2", 155), Noise(10, "pinknoise")},
        {"noise-10db", Festival("cmu_us_slt_arctic_hts"), Noise(10, "brownnoise")},
        {"lead-in", Espeak("en-us+f4", 170), Lead(Condition::LeadIn::Alternate)},
        {"lead-in", Espeak("en-gb-scotland", 165), Lead(Condition::LeadIn::LowNoise)},
        {"lead-in", Festival("kal_diphone"), Lead(Condition::LeadIn::Alternate)},
        // Tuning voices in recording conditions unlike the held-out ones
        // (white noise, other rooms, another tempo, other pitches, a lead-in
        // of white noise or silence); tuning lines only.
        {"tune-noise", Espeak("en-us+f3", 140), Noise(15, "whitenoise")},
        {"tune-noise", Espeak("en-us+m3", 195), Noise(25, "whitenoise")},
        {"tune-noise", Espeak("en-gb+Annie", 145), Noise(25, "whitenoise")},
        {"tune-noise", Espeak("en-gb-x-rp", 175), Noise(15, "whitenoise")},
        {"tune-reverb", Espeak("en-us", 160), Sox({"reverb", "30", "80", "90"})},
        {"tune-reverb", Espeak("en-us+Andy", 180), Sox({"reverb", "65", "30", "35", "100", "15"})},
        {"tune-tempo", Espeak("en-us+klatt", 165), Sox({"tempo", "1.1"})},
        {"tune-pitch", Espeak("en-us+m3", 195), Sox({"pitch", "250"})},
        {"tune-pitch", Espeak("en-us+f3", 140), Sox({"pitch", "-300"})},
        {"tune-pitch", Espeak("en-gb-x-rp", 175), Sox({"tempo", "1.15", "pitch", "-200"})},
        {"tune-lead-in", Espeak("en-us+m3", 195), Lead(Condition::LeadIn::Alternate, "whitenoise")},
        {"tune-lead-in", Espeak("en-gb-x-gbcwmd", 150), Lead(Condition::LeadIn::LowNoise, "whitenoise")},
        {"near-miss-tune", Espeak("en-us", 160), {}},
        {"near-miss-tune", Espeak("en-us+f3", 140), {}},
        {"near-miss-tune", Espeak("en-gb-x-rp", 175), {}},
        {"near-miss-tune", Espeak("en-us+m3", 195), {}},
        {"near-miss-tune", Espeak("en-us+klatt", 165), {}},
        {"near-miss-tune", Espeak("en-gb-x-gbcwmd", 150), {}},
        {"near-miss-tune", Espeak("en-us+Andy", 180), {}},
        {"near-miss-tune", Espeak("en-gb+Annie", 145), {}},
        {"near-miss", Espeak("en-us+f4", 170), {}},
        {"near-miss", Espeak("en-gb-x-gbclan", 150), {}},
        {"near-miss", Festival("kal_diphone"), {}},
        {"near-miss", Festival("cmu_us_slt_arctic_hts"), {}},
    };
    return learners;
}

// Covers "tune", "tune-noise" and the like. "espeak-new-lines" is not a tuning set, although the
// tuning voices speak it.
bool IsTuning(const std::string& set) { return set.starts_with("tune") || set == "near-miss-tune"; }

// An empty list asks for every set. Near-miss learners give one utterance per table entry; the
// others give four per line: right, one word substituted, one word left out, and a different line.
// The order follows the learners, then the table.
std::vector<Utterance> MakeSet(const std::vector<std::string>& sets) {
    std::vector<Utterance> out;
    const auto& learners = Learners();
    for (std::size_t v = 0; v < learners.size(); ++v) {
        const Learner& learner = learners[v];
        const bool tuningVoice = learner.set == "tune";
        // True for tuning voices with a recording condition, such as "tune-reverb". Near-miss
        // learners leave the loop body before this is used.
        const bool tuningCondition = !tuningVoice && IsTuning(learner.set);
        auto wanted = [&](const std::string& set) {
            return sets.empty() || std::find(sets.begin(), sets.end(), set) != sets.end();
        };
        if (learner.set.starts_with("near-miss")) {
            if (!wanted(learner.set)) continue;
            for (const NearMiss& miss : NearMisses) {
                std::vector<std::string> words = Text::SplitAtSpaces(Text::NormaliseLine(miss.sentence));
                // truth has one mark per expected word: 1 said, 0 not said, -1 unclear. It starts
                // as all 1, and only the misspoken word is cleared below.
                Utterance u{learner.set, miss.sentence, "", std::vector<int>(words.size(), 1), Kind::NearMiss, v};
                words[static_cast<std::size_t>(miss.at)] = miss.said;
                u.said = JoinWords(words);
                u.truth[static_cast<std::size_t>(miss.at)] = 0;
                u.wrongAt = miss.at;
                u.confusion = miss.confusion;
                out.push_back(std::move(u));
            }
            continue;
        }
        for (std::size_t l = 0; l < Lines.size(); ++l) {
            const Line& line = Lines[l];
            if (tuningCondition && line.heldOut) continue;
            // The tuning voices' held-out lines are a held-out set of their own.
            const std::string set = tuningVoice && line.heldOut ? "espeak-new-lines" : learner.set;
            // Tested after the set is named, so asking for "espeak-new-lines" alone still reaches
            // the tuning voices.
            if (!wanted(set)) continue;
            // Held-out voices in a recording condition hear every other line.
            if (!tuningVoice && learner.set != "espeak-voices" && learner.set != "festival" && (l + v) % 2) continue;
            const std::vector<std::string> words = Text::SplitAtSpaces(Text::NormaliseLine(line.sentence));
            const std::size_t n = words.size();
            // Starts from every word said; each kind below then clears the marks it breaks. The
            // marks follow the expected sentence, whatever is said.
            auto make = [&](std::string said, Kind kind) {
                return Utterance{set, line.sentence, std::move(said), std::vector<int>(n, 1), kind, v};
            };
            out.push_back(make(line.sentence, Kind::Right));

            std::vector<std::string> substituted = words;
            substituted[static_cast<std::size_t>(line.substituteAt)] = line.substitute;
            Utterance sub = make(JoinWords(substituted), Kind::Substituted);
            sub.truth[static_cast<std::size_t>(line.substituteAt)] = 0;
            sub.wrongAt = line.substituteAt;
            out.push_back(sub);

            std::vector<std::string> omitted = words;
            // Only the spoken words get shorter. truth keeps n entries, with a 0 where the missing
            // word was expected.
            omitted.erase(omitted.begin() + line.omitAt);
            Utterance omit = make(JoinWords(omitted), Kind::Omitted);
            omit.truth[static_cast<std::size_t>(line.omitAt)] = 0;
            out.push_back(omit);

            // A wholly different line of the same group (tuning or held-out
            // lines): its words are not said, except the ones the other line
            // happens to share (unclear either way).
            std::vector<std::size_t> group;
            for (std::size_t k = 0; k < Lines.size(); ++k) {
                if (Lines[k].heldOut == line.heldOut) group.push_back(k);
            }
            const std::size_t at = static_cast<std::size_t>(std::find(group.begin(), group.end(), l) - group.begin());
            const Line& other = Lines[group[(at + group.size() / 2 + 1) % group.size()]];
            const std::vector<std::string> otherWords = Text::ExpectedWords(other.sentence);
            const std::set<std::string> shared(otherWords.begin(), otherWords.end());
            const std::vector<std::string> expected = Text::ExpectedWords(line.sentence);
            Utterance different = make(other.sentence, Kind::Different);
            for (std::size_t i = 0; i < n; ++i) different.truth[i] = shared.count(expected[i]) ? -1 : 0;
            out.push_back(different);
        }
    }
    return out;
}

std::vector<int16_t> NoiseBed(const Condition& condition) {
    // An empty bed means no noise. The same comes back when sox or reading the file fails, and
    // MakeAudio then leaves the speech without noise.
    if (condition.snrDb <= 0 && condition.leadIn == Condition::LeadIn::None) return {};
    const std::string folder = Testing::MakeTempFolder("vell-noise");
    const std::string path = folder + "/noise.wav";
    std::vector<int16_t> noise;
    // 20 s of 16 kHz mono, with -R so that sox repeats the same noise on each run. The volume is
    // not critical, since MakeAudio scales by the measured level.
    if (Testing::RunProgram({"sox", "-q", "-R", "-n", "-r", "16000", "-b", "16", "-c", "1", path, "synth", "20",
                             condition.noiseColour, "vol", "0.3"})) {
        Engine::Media::WavDecodeResult wav = Engine::Media::ReadWavFile(path);
        if (wav.ok) noise = std::move(wav.samples);
    }
    std::error_code ec;
    // The error code form does not throw, so a folder that cannot be removed does not lose the
    // noise.
    std::filesystem::remove_all(folder, ec);
    return noise;
}

namespace {

// Covers from up to but not including to; an empty range gives 0.
double Rms(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Mean power of the louder half of 20 ms frames: the speech, not its pauses.
double SpeechRms(const std::vector<int16_t>& samples) {
    std::vector<double> frames;
    // 320 samples are 20 ms at 16 kHz. A shorter tail is dropped, and audio shorter than one frame
    // gives 0.
    for (std::size_t at = 0; at + 320 <= samples.size(); at += 320) frames.push_back(Rms(samples, at, at + 320));
    if (frames.empty()) return 0.0;
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    // With 5 sorted frames this takes the loudest 3 and divides by 5 - 2 = 3. Squares are averaged
    // before the root, so the result compares directly with Rms of the noise.
    for (std::size_t i = frames.size() / 2; i < frames.size(); ++i) sum += frames[i] * frames[i];
    return std::sqrt(sum / static_cast<double>(frames.size() - frames.size() / 2));
}

void MixNoise(std::vector<int16_t>& samples, const std::vector<int16_t>& noise, std::size_t offset, double gain) {
    if (noise.empty()) return;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The noise is read in a circle, so any offset works and speech longer than the bed
        // repeats it.
        const double mixed = samples[i] + gain * noise[(offset + i) % noise.size()];
        // Loud sums are held at the 16-bit limits; a plain cast would not keep them there.
        samples[i] = static_cast<int16_t>(std::clamp(mixed, -32768.0, 32767.0));
    }
}

}  // namespace

// The order of steps matters. Effects come first so that they do not alter the noise, the speech
// level is measured after them, and the lead-in is added last so that it neither counts in that
// level nor gets the noise meant for the speech. Empty audio comes back if synthesis or the
// effects give none.
std::vector<int16_t> MakeAudio(const Utterance& utterance, const Learner& learner, const std::vector<int16_t>& noise) {
    std::vector<int16_t> audio = Testing::Synthesise(utterance.said, learner.voice);
    if (audio.empty()) return audio;
    const Condition& c = learner.condition;
    if (!c.soxEffects.empty()) audio = Testing::SoxEffects(audio, c.soxEffects);
    if (audio.empty()) return audio;
    const double speech = SpeechRms(audio);
    const double noiseRms = noise.empty() ? 0.0 : Rms(noise, 0, noise.size());
    // The condition is not part of the hash, so the same words from the same voice start at the
    // same place in a bed of equal length whatever the condition.
    const std::size_t seed = std::hash<std::string>{}(utterance.said + learner.voice.name);
    if (c.snrDb > 0 && noiseRms > 0) {
        // Brings the noise to the speech level, then down by the ratio. At 20 dB the divisor is
        // 10: speech at 2000 and noise at 4000 give a gain of 0.05, which puts the noise at 200.
        MixNoise(audio, noise, seed % noise.size(), speech / noiseRms / std::pow(10.0, c.snrDb / 20.0));
    }
    if (c.leadIn != Condition::LeadIn::None) {
        // 0.2-0.5 s before the speech, the length and kind fixed per utterance.
        const std::size_t samples = 3200 + (seed / 7) % 4801;
        // The length runs from 3200 to 8000 samples. It starts as pure zeros and stays so unless
        // low noise is mixed in below.
        std::vector<int16_t> lead(samples, 0);
        // Alternate gives noise for an odd seed and silence for an even one.
        const bool low = c.leadIn == Condition::LeadIn::LowNoise || (c.leadIn == Condition::LeadIn::Alternate && seed % 2);
        // Always 30 dB under the speech, about a 32nd of its level, whatever snrDb says. Without a
        // noise bed the lead-in stays silent.
        if (low && noiseRms > 0) MixNoise(lead, noise, seed % noise.size(), speech / noiseRms / std::pow(10.0, 30.0 / 20.0));
        audio.insert(audio.begin(), lead.begin(), lead.end());
    }
    return audio;
}

}  // namespace Vell::Bench
