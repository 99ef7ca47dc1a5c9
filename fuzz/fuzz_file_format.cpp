// Common binary file header: the input read as a checksummed file, as a file without sums, and with
// any version accepted; the body behind an accepted header is read to its end.

#include <vector>

#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/FileFormat.h"

using namespace LumoraEngine;
using GameTools::FileFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    FuzzSupport::WriteInput("in.bin", data, size);
    const struct {
        const char* magic;
        u32 version;
        bool checksums;
        bool anyVersion;
    } readers[] = {{"KTWPF", 100, true, false}, {"STOR", 100, false, false}, {"GFTPF", 101, false, true}};
    for (const auto& reader : readers) {
        FuzzSupport::Run([&] {
            FileFormat format(reader.magic, reader.version, reader.checksums);
            u32 version = 0;
            std::unique_ptr<FileBinary> file = format.OpenRead("in.bin", reader.anyVersion, &version);
            std::vector<u8> body(file->GetRemaining());
            file->ReadBytes(body.data(), static_cast<u32>(body.size()));
            format.Close(file.get());
        });
    }
    return 0;
}
