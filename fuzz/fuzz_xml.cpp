// XML: the input read as a file into the 8-bit and the wide tree; the 8-bit tree is written back
// and must read again (the writer escapes what its reader would refuse).

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;
using GameTools::XMLNode;
using GameTools::XMLParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    FuzzSupport::WriteInput("in.xml", data, size);
    FuzzSupport::Run([] {
        XMLNode<wchar_t>* wide = nullptr;
        try {
            XMLParser().LoadFile("in.xml", wide);
        } catch (const Error&) {
        }
        delete wide;

        XMLNode<char>* raw = nullptr;
        XMLParser().LoadFile("in.xml", raw);
        std::unique_ptr<XMLNode<char>> tree(raw);
        if (tree == nullptr) {
            return;
        }
        std::unique_ptr<XMLNode<char>> copy(tree->CopyDeep());
        XMLParser().SaveFile(*copy, L"out.xml");
        XMLNode<char>* again = nullptr;
        try {
            XMLParser().LoadFile("out.xml", again);
        } catch (const Error& error) {
            std::fprintf(stderr, "written tree does not read back: %s\n", WideToString(error.GetMessage()).c_str());
            std::abort();
        }
        delete again;
    });
    return 0;
}
