// Builds an "LMPAK" archive from a folder tree.
//
//   pack_builder [--keep-case] <folder> <archive.pak>
//   pack_builder [--keep-case] --append <folder> <executable>
//
// Names are lower-cased unless --keep-case is given (the engine looks names up in lower case,
// byte for byte). Hidden entries are skipped. --append puts the archive at the end of the
// executable, followed by its size and "APC", replacing an archive appended earlier.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/PackWriter.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: pack_builder [--keep-case] [--append] <folder> <archive or executable>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool keepCase = false;
    bool append = false;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep-case") {
            keepCase = true;
        } else if (arg == "--append") {
            append = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2) {
        return Usage();
    }
    try {
        const std::wstring folder = LumoraEngine::StringToWide(operands[0]);
        const std::wstring target = LumoraEngine::StringToWide(operands[1]);
        const std::vector<LumoraEngine::PackSource> sources = LumoraEngine::CollectPackSources(folder, keepCase);
        const std::vector<LumoraEngine::u8> archive = LumoraEngine::BuildPackArchive(sources);
        if (append) {
            LumoraEngine::AppendPackToExecutable(target, archive);
        } else {
            LumoraEngine::WritePackFile(target, archive);
        }
        std::printf("%zu files, %zu bytes\n", sources.size(), archive.size());
    } catch (const LumoraEngine::Error& error) {
        std::fprintf(stderr, "pack_builder: %s\n", LumoraEngine::WideToString(error.GetMessage()).c_str());
        return 1;
    }
    return 0;
}
