/*
 * Builds seed inputs for the game tools' media readers and stores each under root/<target>/<name>.
 * Some groups come from the tools' own encoders: video and seek file, texture packs and movement
 * tracks. The audio, playlist and resource lists are written as literal XML text. All writes go
 * through Put, which creates the target folder and overwrites any earlier file of the same name.
 * The groups share nothing but the root folder, so WriteMediaSeeds could run them in any order.
 */
#include "fuzz/MediaSeeds.h"

#include <fstream>
#include <string>
#include <vector>

#include "tools/media/MovementWriter.h"
#include "tools/media/TexturePackWriter.h"
#include "tools/media/VideoWriter.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Put(const fs::path& root, const std::string& target, const std::string& name, const Bytes& bytes)
{
    // create_directories builds every missing level and does nothing when the folder exists, so
    // Put works on a brand-new corpus folder and on a rerun.
    fs::create_directories(root / target);
    // Binary mode keeps the bytes unchanged, and trunc drops the old contents first, so a shorter
    // seed never keeps the tail of a longer one from an earlier run.
    std::ofstream f(root / target / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteVideoSeeds(const fs::path& root)
{
    LumoraTools::VideoSpec plain;
    // Six frames with a key interval of three give the video more than one interval.
    plain.frameCount = 6;
    plain.keyInterval = 3;
    std::vector<LumoraTools::VideoSeekEntry> keys;
    // The entries collected through &keys feed the seek-file seed, so plain.vkf describes
    // plain.ogv.
    Put(root, "video", "plain.ogv", LumoraTools::WriteVideo(plain, &keys));
    Put(root, "video_seek", "plain.vkf", LumoraTools::WriteSeekFile(keys));
    // Copies plain, so the second video differs only in size and in having a second stream.
    LumoraTools::VideoSpec other = plain;
    other.width = 40;
    other.height = 24;
    other.secondStream = true;
    // No seek list is asked for here, so this video gets no seek file.
    Put(root, "video", "two_streams.ogv", LumoraTools::WriteVideo(other));
}

void WriteText(const fs::path& root, const std::string& target, const std::string& name, const std::string& text)
{
    // The bytes are the string's characters without a terminating zero.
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

void WriteTexturePackSeeds(const fs::path& root)
{
    // Each version gets the same layers and placements, so the four packs differ only in how that
    // version encodes them.
    for (std::uint32_t version : {101u, 102u, 103u, 104u}) {
        LumoraTools::PackSpec spec;
        spec.version = version;
        LumoraTools::PackFrame turned = LumoraTools::SolidFrame(6, 3, 1, 2, 3, 200);
        // One frame of the "walk" layer is marked rotated and the other is not.
        turned.rotated = true;
        spec.layers.push_back({"walk", 8.0f, {LumoraTools::SolidFrame(5, 4, 9, 9, 9, 128), turned}});
        spec.layers.push_back({"idle", 0.0f, {LumoraTools::SolidFrame(3, 3, 0, 0, 0, 0)}});
        const std::vector<LumoraTools::PackFramePlace> places = {{0, 0.0f, 0.0f, 0.5f, 0.5f},
                                                                  {1, 0.5f, 0.5f, 1.0f, 1.0f},
                                                                  {-1, 0.0f, 0.0f, 0.0f, 0.0f}};
        Put(root, "texture_pack", "v" + std::to_string(version) + ".tpf",
            LumoraTools::EncodeTexturePack(spec, places));
    }
}

void WriteResourceListSeeds(const fs::path& root)
{
    WriteText(root, "resource_list", "res.xml",
              "<resources><ui><buttons><shader name=\"ok\" texture_name=\"ok\" alpha_blend=\"1\" "
              "frame_count=\"3\" temporary_textures=\"0\"/></buttons></ui>"
              "<model name=\"crate\" file_name=\"crate.mdl\" animation_speed=\"2\"/>"
              "<particles name=\"fx\" file_name=\"\\data\\fx.psf\"/>"
              "<shader name=\"sheet\" texture_name=\"s\" frame_count=\"4\" net_size=\"2 2\"/>"
              "<texture_pack name=\"p\" file_name=\"p.tpf\" temporary_textures=\"0\"/></resources>");
}

void WriteMovementSeeds(const fs::path& root)
{
    // Three frames and then an empty list, so the movement reader sees both a filled encoding and
    // one of zero frames.
    const std::vector<LumoraTools::MovementFrame> frames = {{0, 0, 10, 10}, {4, 2, 12, 10}, {8, 4, 14, 10}};
    Put(root, "movement", "three.mvf", LumoraTools::EncodeMovementFile(frames));
    Put(root, "movement", "empty.mvf", LumoraTools::EncodeMovementFile({}));
}

} // namespace

void WriteMediaSeeds(const fs::path& root)
{
    WriteMovementSeeds(root);
    WriteTexturePackSeeds(root);
    WriteResourceListSeeds(root);
    WriteVideoSeeds(root);
    WriteAudioListSeeds(root);
}
