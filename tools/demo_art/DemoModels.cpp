#include <algorithm>
#include <functional>

#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/media/FileWriter.h"

namespace LumoraTools {

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// A morph-animated quad of the size: each frame's corners (position and texture coordinate) as place
// moves them from the still quad's, its box around them.
std::vector<std::uint8_t> MorphQuadModel(std::uint32_t frames, float width, float height,
                                         const std::function<void(std::uint32_t frame, ModelFileVertex& corner)>& place)
{
    ModelFileContents model = QuadModelContents(ModelFlags::Visible | ModelFlags::TriangleList, Vector2(0.0f, 0.0f),
                                                Vector2(width, height), 0.0f);
    model.flags = ModelFlags::Morph | ModelFlags::TriangleList | ModelFlags::Visible;
    model.frameCount = frames;
    model.speed = 1.0f;
    model.morph.clear();
    model.boxes.clear();
    for (std::uint32_t f = 0; f < frames; ++f) {
        Vector3 low(1e9f, 1e9f, 0.0f);
        Vector3 high(-1e9f, -1e9f, 0.0f);
        for (ModelFileVertex v : model.vertices) {
            place(f, v);
            const f32 values[8] = {v.u, v.v, v.normal.x, v.normal.y, v.normal.z, v.position.x, v.position.y,
                                   v.position.z};
            model.morph.insert(model.morph.end(), values, values + 8);
            low = Vector3(std::min(low.x, v.position.x), std::min(low.y, v.position.y), 0.0f);
            high = Vector3(std::max(high.x, v.position.x), std::max(high.y, v.position.y), 0.0f);
        }
        model.boxes.push_back(low);
        model.boxes.push_back(high);
    }
    model.vertices.clear();
    return BuildModelFile(model);
}

// The map's title scroll: a quad centred on the model's origin (the map centres the title there) that
// unrolls from nothing in frame 0 to the full width in the last frame, the picture's middle part shown.
std::vector<std::uint8_t> UnrollingScrollModel(std::uint32_t frames, float width, float height)
{
    return MorphQuadModel(frames, width, height, [frames, width](std::uint32_t f, ModelFileVertex& v) {
        const f32 open = frames > 1 ? static_cast<f32>(f) / static_cast<f32>(frames - 1) : 1.0f;
        const f32 side = v.position.x / width - 0.5f; // -0.5 or 0.5
        v.u = 0.5f + side * open;
        v.position.x = side * width * open;
    });
}

} // namespace

std::vector<std::uint8_t> MovingQuadModel(std::uint32_t frames, float width, float height, float startY, float step)
{
    return MorphQuadModel(frames, width, height, [startY, step](std::uint32_t f, ModelFileVertex& v) {
        v.position.y += startY + step * static_cast<f32>(f);
    });
}

void WriteDemoModels(const fs::path& base)
{
    const struct {
        const char* file;
        std::uint32_t frames;
        float width, height, startY, step;
    } models[] = {
        // The inventory strip, sliding down from above the screen in ten frames.
        {"ingame_ui/inventory/slide.mlf", 11, 1366.0f, 110.0f, 100.0f, -10.0f},
    };
    for (const auto& model : models) {
        WriteFileBytes(base / "data" / model.file,
                  MovingQuadModel(model.frames, model.width, model.height, model.startY, model.step));
    }
    // The big picture of an inventory item, centred on the model's origin: the game puts the picture
    // by that point at the middle of the give-item pop-up's item place, on the pointer while the item
    // is held and on a slot's centre at the end of a flight.
    WriteFileBytes(base / "data" / "inventory" / "models" / "default_animation.mlf",
                   MorphQuadModel(31, 96.0f, 96.0f, [](std::uint32_t, ModelFileVertex& v) {
                       v.position.x -= 48.0f;
                       v.position.y -= 48.0f;
                   }));
    // The map's title scroll, as wide as the map asks for its title (its frame count over 512 units).
    WriteFileBytes(base / "data" / "map" / "scroll.mlf", UnrollingScrollModel(41, 512.0f, 44.0f));
}

} // namespace LumoraTools
