#include "fuzz/MediaSeeds.h"

#include <fstream>
#include <string>
#include <vector>

#include "tools/media/VideoWriter.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Put(const fs::path& root, const std::string& target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(root / target);
    std::ofstream f(root / target / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteVideoSeeds(const fs::path& root)
{
    LumoraTools::VideoSpec plain;
    plain.frameCount = 6;
    plain.keyInterval = 3;
    std::vector<LumoraTools::VideoSeekEntry> keys;
    Put(root, "video", "plain.ogv", LumoraTools::WriteVideo(plain, &keys));
    Put(root, "video_seek", "plain.vkf", LumoraTools::WriteSeekFile(keys));
    LumoraTools::VideoSpec other = plain;
    other.width = 40;
    other.height = 24;
    other.secondStream = true;
    Put(root, "video", "two_streams.ogv", LumoraTools::WriteVideo(other));
}

void WriteText(const fs::path& root, const std::string& target, const std::string& name, const std::string& text)
{
    Put(root, target, name, Bytes(text.begin(), text.end()));
}

void WriteAudioListSeeds(const fs::path& root)
{
    WriteText(root, "audio_lists", "audio.xml",
              "<sounds><ui><click file_name=\"a.wav\" count=\"3\"/></ui>"
              "<amb file_name=\"b.ogg\" loop=\"1\" memory=\"1\" save_state=\"1\" track=\"weather\"/></sounds>");
    WriteText(root, "audio_lists", "playlists.xml",
              "<playlists><list name=\"menu\" play_mode=\"loop\" insert_silence=\"1\">"
              "<track music=\"ui/click\"/><silence duration=\"2\"/></list>"
              "<list name=\"credits\" play_mode=\"shuffle\"><track music=\"amb\"/></list></playlists>");
}

} // namespace

void WriteMediaSeeds(const fs::path& root)
{
    WriteVideoSeeds(root);
    WriteAudioListSeeds(root);
}
