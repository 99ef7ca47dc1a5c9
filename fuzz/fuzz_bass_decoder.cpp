// The sound stand-in's decoders (WAV and Ogg Vorbis, recognised by content), from memory: decoded
// to the end, sought and decoded again.

#include <memory>

#include "compat/bass/Decoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

void DecodeToEnd(bass_compat::Decoder& decoder)
{
    static float frames[2 * 4096];
    while (decoder.Read(frames, 4096) != 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::Run([&] {
        std::unique_ptr<bass_compat::Decoder> decoder =
            bass_compat::OpenDecoder(std::make_unique<bass_compat::MemorySource>(data, size));
        if (decoder == nullptr) {
            return;
        }
        DecodeToEnd(*decoder);
        const std::uint64_t frames = decoder->Frames();
        if (decoder->Seek(frames / 2)) {
            DecodeToEnd(*decoder);
        }
        decoder->Seek(frames + 10);
        if (decoder->Seek(0)) {
            DecodeToEnd(*decoder);
        }
    });
    return 0;
}
