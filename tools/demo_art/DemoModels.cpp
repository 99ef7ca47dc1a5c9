#include <fstream>
#include <stdexcept>

#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "tools/demo_art/DemoArt.h"

namespace LumoraTools {

using namespace LumoraEngine;
namespace fs = std::filesystem;

std::vector<std::uint8_t> MovingQuadModel(std::uint32_t frames, float width, float height, float startY, float step)
{
    ModelFileContents model = QuadModelContents(ModelFlags::Visible | ModelFlags::TriangleList, Vector2(0.0f, 0.0f),
                                                Vector2(width, height), 0.0f);
    model.flags = ModelFlags::Morph | ModelFlags::TriangleList | ModelFlags::Visible;
    model.frameCount = frames;
    model.speed = 1.0f;
    model.morph.clear();
    model.boxes.clear();
    for (std::uint32_t f = 0; f < frames; ++f) {
        const f32 y = startY + step * static_cast<f32>(f);
        for (const ModelFileVertex& v : model.vertices) {
            const f32 values[8] = {v.u, v.v, v.normal.x, v.normal.y, v.normal.z, v.position.x, v.position.y + y,
                                   v.position.z};
            model.morph.insert(model.morph.end(), values, values + 8);
        }
        model.boxes.push_back(Vector3(0.0f, y, 0.0f));
        model.boxes.push_back(Vector3(width, y + height, 0.0f));
    }
    model.vertices.clear();
    return BuildModelFile(model);
}

void WriteDemoModels(const fs::path& base)
{
    const struct {
        const char* file;
        std::uint32_t frames;
        float width, height, startY, step;
    } models[] = {
        // The big picture of an inventory item.
        {"inventory/models/default_animation.mlf", 31, 96.0f, 96.0f, 0.0f, 0.0f},
        // The map's title scroll.
        {"map/scroll.mlf", 41, 512.0f, 64.0f, 0.0f, 0.0f},
        // The inventory strip, sliding down from above the screen in ten frames.
        {"ingame_ui/inventory/slide.mlf", 11, 1366.0f, 110.0f, 100.0f, -10.0f},
    };
    for (const auto& model : models) {
        const fs::path path = base / "data" / model.file;
        fs::create_directories(path.parent_path());
        const std::vector<std::uint8_t> bytes =
            MovingQuadModel(model.frames, model.width, model.height, model.startY, model.step);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }
}

} // namespace LumoraTools
