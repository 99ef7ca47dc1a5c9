// WAV through the engine's sound reader: opened, read to the end, rewound, sought and read again.

#include <vector>

#include "engine/platform/SoundBuffer.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

namespace {

// Reads in 16384-byte pieces until the reader reports the end or returns nothing; the zero check
// stops a reader that never sets the end flag from looping forever.
void ReadToEnd(SoundFileReader& reader)
{
    // Static, so the 16 KB buffer does not sit on the stack; what is read is discarded.
    static u8 buffer[16384];
    for (;;) {
        u32 read = 0;
        bool end = false;
        reader.Read(buffer, sizeof(buffer), read, end);
        if (end || read == 0) {
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("s.wav", data, size);
    FuzzSupport::Run([] {
        SoundFileReaderWAV reader("s.wav");
        reader.Open();
        ReadToEnd(reader);
        // Rewinding after a read to the end, then reading again, exercises a second full pass.
        reader.Rewind();
        ReadToEnd(reader);
        const f32 duration = reader.GetDuration();
        reader.Seek(duration / 2.0f);
        ReadToEnd(reader);
        // Positions before the start and far past the end (four times the length plus one second,
        // 9 s for a 2 s file) test the seek bounds; nothing is read after them.
        reader.Seek(-1.0f);
        reader.Seek(duration * 4.0f + 1.0f);
        reader.Close();
    });
    return 0;
}
