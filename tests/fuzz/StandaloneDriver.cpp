// Runs a fuzz target without libFuzzer (any compiler, under the sanitizers of
// the build): every file of the given corpus folders once, then a fixed
// number of mutated inputs made from them with a fixed seed, so a run is
// repeatable: a finding is replayed by running again with the same seed.
//   usage: PROGRAM [-runs=N] [-seed=S] [-dict=FILE] CORPUS_DIR_OR_FILE...
//   VELL_FUZZ_SAVE=FILE keeps the input being run in FILE (see Run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

using Bytes = std::string;

Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// libFuzzer dictionary lines: name="value" with \\, \" and \xNN escapes.
std::vector<Bytes> ReadDictionary(const std::filesystem::path& file) {
    std::vector<Bytes> words;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto open = line.find('"');
        auto close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        Bytes word;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                char next = line[++i];
                if (next == 'x' && i + 2 < close) {
                    word.push_back(static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                } else {
                    word.push_back(next);
                }
            } else {
                word.push_back(line[i]);
            }
        }
        words.push_back(word);
    }
    return words;
}

class Mutator {
public:
    Mutator(unsigned seed, std::vector<Bytes> dictionary) : _random(seed), _dictionary(std::move(dictionary)) {}

    Bytes Mutate(Bytes input, const std::vector<Bytes>& corpus) {
        const int steps = 1 + Below(4);
        for (int i = 0; i < steps; ++i) Step(input, corpus);
        return input;
    }

private:
    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(_random); }

    void Step(Bytes& input, const std::vector<Bytes>& corpus) {
        static const char interesting[] = {0, '\x7f', '\xff', '\x80', '"', '\\', '{', '}', '[', ']', ',', ':', '-',
                                           '0', '9', 'e', '.', '\n', ' ', '/'};
        switch (Below(8)) {
            case 0:  // flip a bit
                if (!input.empty()) input[Below(input.size())] ^= static_cast<char>(1u << Below(8));
                break;
            case 1:  // set an interesting byte
                if (!input.empty()) input[Below(input.size())] = interesting[Below(sizeof interesting)];
                break;
            case 2:  // insert an interesting byte
                input.insert(input.begin() + static_cast<long>(Below(input.size() + 1)),
                             interesting[Below(sizeof interesting)]);
                break;
            case 3: {  // erase a run
                if (input.empty()) break;
                size_t at = Below(input.size());
                input.erase(at, 1 + Below(std::min<size_t>(16, input.size() - at)));
                break;
            }
            case 4:  // truncate
                input.resize(Below(input.size() + 1));
                break;
            case 5: {  // duplicate a run
                if (input.empty()) break;
                size_t at = Below(input.size());
                Bytes run = input.substr(at, 1 + Below(32));
                input.insert(Below(input.size() + 1), run);
                break;
            }
            case 6: {  // splice with another corpus input
                if (corpus.empty()) break;
                const Bytes& other = corpus[Below(corpus.size())];
                input = input.substr(0, Below(input.size() + 1)) + other.substr(Below(other.size() + 1));
                break;
            }
            default:  // insert a dictionary word
                if (_dictionary.empty()) break;
                input.insert(Below(input.size() + 1), _dictionary[Below(_dictionary.size())]);
                break;
        }
        if (input.size() > kMaxSize) input.resize(kMaxSize);
    }

    static constexpr size_t kMaxSize = 1 << 16;
    std::mt19937 _random;
    std::vector<Bytes> _dictionary;
};

// With VELL_FUZZ_SAVE=FILE each input is written there before it runs, so
// the input of a crash is left behind.
void Run(const Bytes& input) {
    static const char* save = std::getenv("VELL_FUZZ_SAVE");
    if (save) std::ofstream(save, std::ios::binary | std::ios::trunc) << input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 0;
    unsigned seed = 1;
    std::vector<Bytes> dictionary;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) {
            runs = std::stol(arg.substr(6));
        } else if (arg.rfind("-seed=", 0) == 0) {
            seed = static_cast<unsigned>(std::stoul(arg.substr(6)));
        } else if (arg.rfind("-dict=", 0) == 0) {
            dictionary = ReadDictionary(arg.substr(6));
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) corpus.push_back(ReadFile(file));
        } else if (std::filesystem::is_regular_file(arg)) {
            corpus.push_back(ReadFile(arg));
        } else {
            std::fprintf(stderr, "no such corpus file or folder: %s\n", arg.c_str());
            return 2;
        }
    }
    if (corpus.empty()) corpus.emplace_back();
    for (const Bytes& input : corpus) Run(input);
    Mutator mutator(seed, dictionary);
    std::mt19937 pick(seed);
    for (long run = 0; run < runs; ++run) {
        const Bytes& base = corpus[std::uniform_int_distribution<size_t>(0, corpus.size() - 1)(pick)];
        Run(mutator.Mutate(base, corpus));
    }
    std::printf("%zu corpus inputs and %ld mutated inputs ran (seed %u)\n", corpus.size(), runs, seed);
    return 0;
}
