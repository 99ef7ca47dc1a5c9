// Text file: read line by line as narrow and as wide text, and whole.

#include <memory>
#include <string>

#include "engine/files/FileTextual.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

// Runs the same input file through three separate passes, each with its own FileTextual opened as
// ANSI: narrow lines, wide lines, then ReadAllW followed by ReadAll on one object.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("t.txt", data, size);
    FuzzSupport::Run([] {
        FileTextual text(std::string("t.txt"), 0, FileTextual::EncodingAnsi);
        std::string line;
        while (text.ReadLine(line)) {
            // Clearing between reads makes each call start from an empty string, whether or not
            // ReadLine appends.
            line.clear();
        }
    });
    FuzzSupport::Run([] {
        FileTextual text(std::string("t.txt"), 0, FileTextual::EncodingAnsi);
        std::wstring line;
        while (text.ReadLineW(line)) {
            line.clear();
        }
    });
    FuzzSupport::Run([] {
        FileTextual text(std::string("t.txt"), 0, FileTextual::EncodingAnsi);
        std::wstring all;
        text.ReadAllW(all);
        std::string rest;
        text.ReadAll(rest);
    });
    return 0;
}
