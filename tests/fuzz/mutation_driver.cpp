// Runs a libFuzzer-style target (LLVMFuzzerTestOneInput) without libFuzzer: inputs made by
// mutating the seeds of a corpus folder at random, for a bounded time, under the build's
// sanitizers. For targets clang cannot build (qpdf's headers do not compile with clang 14 in
// C++20 mode against this standard library). An input that crashes is written to
// `crash-input` in the working folder first.
//   <target> CORPUS_DIR SECONDS [RANDOM_SEED]
#include <sanitizer/common_interface_defs.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the target linked with this driver; its return value is ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run. It is global because the death callback takes no arguments, and it must be
// set before each call of the target.
std::string current;

// Runs while the process is dying, so it only writes the raw bytes and gives up quietly if the
// file cannot be opened. An earlier crash-input is overwritten.
void saveCurrent() {
    if (std::FILE* f = std::fopen("crash-input", "wb")) {
        std::fwrite(current.data(), 1, current.size(), f);
        std::fclose(f);
    }
}

// Tokens the content scanner and the decoders care about, spliced in whole.
const char* const kTokens[] = {" Tj ",
                               " TJ ",
                               " ' ",
                               " \" ",
                               " Tf ",
                               " Td ",
                               " TD ",
                               " Tm ",
                               " T* ",
                               " Tc ",
                               " Tw ",
                               " Tz ",
                               " TL ",
                               " Ts ",
                               " BT ",
                               " ET ",
                               " q ",
                               " Q ",
                               " cm ",
                               " Do ",
                               " BI ",
                               " ID ",
                               " EI ",
                               " re ",
                               " f ",
                               " W n ",
                               " /F1 ",
                               " /F2 ",
                               " /F3 ",
                               " /F4 ",
                               " /F5 ",
                               " /Im1 ",
                               " /Fm1 ",
                               " <0001> ",
                               " (\\101) ",
                               " [",
                               "] ",
                               " <<",
                               ">> ",
                               " 1e308 ",
                               " -0 ",
                               " 99999999999 ",
                               " /W 2 /H 2 /BPC 8 /CS /G ",
                               " d0 ",
                               " d1 ",
                               " BDC ",
                               " EMC "};

// Applies one to four random changes in a row. The input is taken by value, so the seed in the
// corpus stays as it was. The corpus must not be empty, since its size is used as a divisor.
std::string mutate(std::string input, const std::vector<std::string>& corpus, std::mt19937& rng) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        // May equal the size, so that an insertion can append. The cases that need an existing
        // byte reduce it again, so position 10 of 10 wraps to 0; they skip empty input to avoid
        // dividing by zero.
        const std::size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
        switch (rng() % 7) {
            case 0:  // flip a bit
                if (!input.empty()) {
                    input[at % input.size()] ^= static_cast<char>(1u << (rng() % 8));
                }
                break;
            case 1:  // set a byte
                if (!input.empty()) {
                    input[at % input.size()] = static_cast<char>(rng());
                }
                break;
            case 2:  // erase a run
                if (!input.empty()) {
                    // erase stops at the end of the string: position 8 of 10 removes two bytes
                    // whatever the run length.
                    input.erase(at % input.size(), 1 + rng() % 16);
                }
                break;
            case 3:  // repeat a run
                if (!input.empty()) {
                    const std::size_t from = at % input.size();
                    // The run is copied out before the insertion shifts the string. From "abcd",
                    // two bytes at 1 give "abcbcd".
                    const std::string run = input.substr(from, 1 + rng() % 32);
                    input.insert(from, run);
                }
                break;
            case 4:  // splice a token
                // Works on an empty input as well, so an empty seed can still grow.
                input.insert(at, kTokens[rng() % std::size(kTokens)]);
                break;
            case 5: {  // splice part of another seed
                // This may be the very seed the input came from.
                const std::string& other = corpus[rng() % corpus.size()];
                if (!other.empty()) {
                    const std::size_t from = rng() % other.size();
                    input.insert(at, other.substr(from, 1 + rng() % 64));
                }
                break;
            }
            default:  // an interesting number in the first bytes (the target's options)
                if (!input.empty()) {
                    static const unsigned char kBytes[] = {0, 1, 0x7f, 0x80, 0xff, 16, 48, 200};
                    // Five positions at most, which covers the header read by the page fuzzer:
                    // three option bytes and the two-byte content length.
                    input[rng() % std::min<std::size_t>(input.size(), 5)] =
                        static_cast<char>(kBytes[rng() % std::size(kBytes)]);
                }
                break;
        }
    }
    // Bounds the cost of a run by dropping the tail. Only mutated inputs pass through here; the
    // seeds themselves run at full length.
    if (input.size() > 8192) {
        input.resize(8192);
    }
    return input;
}

}  // namespace

// Exits with 2 for missing arguments or an empty corpus, and with 0 once the time is used up. A
// fault ends the process inside the target, so it never reaches the last message.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR SECONDS [RANDOM_SEED]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> corpus;
    // The listing order is unspecified, so a random seed repeats the same inputs only where the
    // files are listed in the same order.
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Has to precede the loop below, which takes a remainder by the corpus size.
    if (corpus.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    // Text that is no number gives 0, and then only the unmodified seeds are run.
    const double seconds = std::strtod(argv[2], nullptr);
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))
                                   : std::random_device{}();
    std::printf("mutation driver: seed %u, %zu seeds, %.0f s\n", seed, corpus.size(), seconds);
    // Flushed at once because a crash may end the process without writing buffered output, and the
    // seed is needed to repeat the run.
    std::fflush(stdout);
    // Registered before the first run, so that a failing seed is saved too.
    __sanitizer_set_death_callback(saveCurrent);
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long runs = 0;
    // Every seed runs once unmodified, even past the deadline; their time counts against the
    // limit, which was fixed above.
    for (const std::string& input : corpus) {
        current = input;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(current.data()),
                               current.size());
        ++runs;
    }
    while (std::chrono::steady_clock::now() < end) {
        // Each input starts from a seed, not from the previous mutation, so changes do not pile up
        // over a long run. The clock is read only between runs, and a slow input can overshoot the
        // limit.
        current = mutate(corpus[rng() % corpus.size()], corpus, rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(current.data()),
                               current.size());
        ++runs;
    }
    std::printf("mutation driver: %lld runs, no fault\n", runs);
    return 0;
}
