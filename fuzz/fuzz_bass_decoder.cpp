// The sound stand-in's decoders (WAV and Ogg Vorbis, recognised by content), from memory: decoded
// to the end, sought and decoded again. Then a sound they open, as a file streamed the game's way: the
// sound system's stream over the file layer (the stand-in's user-file source calling the engine's
// read, seek, length and close), mixed offline, sought and freed.

#include <memory>

#include "compat/bass/Decoder.h"
#include "compat/bass/bass.h"
#include "engine/platform/SoundSystem_BASS.h"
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
    bool opened = false;
    FuzzSupport::Run([&] {
        std::unique_ptr<bass_compat::Decoder> decoder =
            bass_compat::OpenDecoder(std::make_unique<bass_compat::MemorySource>(data, size));
        if (decoder == nullptr) {
            return;
        }
        opened = true;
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

    static const bool mixer = [] {
        FuzzSupport::InstallFileManager();
        BASS_CompatSetOffline(1);
        return BASS_Init(-1, 44100, 0, nullptr, nullptr) != 0;
    }();
    // Only a sound the decoders open is streamed: the stream opens its decoder over the same bytes.
    if (!mixer || !opened) {
        return 0;
    }
    FuzzSupport::WriteInput("sound.bin", data, size);
    FuzzSupport::Run([] {
        const std::uint32_t stream = LumoraEngine::SoundSystem_BASS::OpenStream("sound.bin");
        if (stream == 0) {
            return;
        }
        static float mixed[2 * 4096];
        BASS_ChannelPlay(stream, 0);
        for (int i = 0; i < 4 && BASS_ChannelIsActive(stream) != 0; ++i) {
            BASS_CompatRender(mixed, 4096);
        }
        BASS_ChannelSetPosition(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE) / 2, BASS_POS_BYTE);
        BASS_ChannelPlay(stream, 0);
        BASS_CompatRender(mixed, 4096);
        BASS_StreamFree(stream);
    });
    return 0;
}
