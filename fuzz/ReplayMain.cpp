// The fuzz targets' main where libFuzzer is not at hand (a g++ build), in one program for all of them:
//
//   fuzz_replay <target> [input file or folder...]
//
// The target is a fuzz/fuzz_<target>.cpp name without "fuzz_". Every file named, and every file of
// every folder named, goes once through the target, after an empty input, as libFuzzer's "-runs=0"
// over a corpus does. Arguments that start with '-' are libFuzzer's options and are ignored.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// The game's targets share the game's start (FuzzGame.cpp), which libFuzzer calls before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

#define LM_FUZZ_TARGET(name, game) extern "C" int LmFuzzInput_##name(const std::uint8_t* data, std::size_t size);
#include "ReplayTargets.inc"
#undef LM_FUZZ_TARGET

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int (*input)(const std::uint8_t*, std::size_t);
    bool game;
};

constexpr Target kTargets[] = {
#define LM_FUZZ_TARGET(name, game) {#name, &LmFuzzInput_##name, (game) != 0},
#include "ReplayTargets.inc"
#undef LM_FUZZ_TARGET
};

} // namespace

int main(int argc, char** argv)
{
    const Target* target = nullptr;
    if (argc >= 2) {
        for (const Target& candidate : kTargets) {
            if (std::strcmp(candidate.name, argv[1]) == 0) {
                target = &candidate;
            }
        }
    }
    if (target == nullptr) {
        std::fprintf(stderr, "usage: %s <target> [input file or folder...]\ntargets:", argv[0]);
        for (const Target& candidate : kTargets) {
            std::fprintf(stderr, " %s", candidate.name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target's own argument list, as its libFuzzer program would have it.
    argv[1] = argv[0];
    --argc;
    ++argv;
    if (target->game) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            continue;
        }
        const fs::path named = argv[i];
        std::error_code error;
        if (fs::is_directory(named, error)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(named, error)) {
                if (entry.is_regular_file(error)) {
                    inputs.push_back(entry.path());
                }
            }
        } else if (fs::is_regular_file(named, error)) {
            inputs.push_back(named);
        } else {
            std::fprintf(stderr, "replay: no file or folder \"%s\"\n", argv[i]);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    target->input(nullptr, 0);
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "replay: cannot read \"%s\"\n", path.c_str());
            return 1;
        }
        target->input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "replay: %s: %zu input(s) and the empty one passed\n", target->name, inputs.size());
    return 0;
}
