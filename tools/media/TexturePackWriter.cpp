/*
 * Builds texture packs by shelf-packing frames into square RGBA pages and recording each
 * placement. The pack file then serialises the layers with those placements in the same
 * layer-then-frame order. WriteTexturePack lays out every page in memory before it writes the pack
 * file, the numbered page PNGs and a ".srf" material that names the pages. EncodeTexturePack also
 * works alone with hand-made places; it relies only on that order.
 */
#include "tools/media/TexturePackWriter.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/core/TextTools.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderDescriptor.h"

namespace LumoraTools {

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void PutF32(Bytes& out, float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// Pads the page number to at least two digits: page 3 gives "base_p03" and page 123 gives
// "base_p123".
std::string PageName(const std::string& base, std::uint32_t page)
{
    const std::string digits = std::to_string(page);
    return base + "_p" + (digits.size() < 2 ? "0" + digits : digits);
}

} // namespace

PackFrame SolidFrame(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     std::uint8_t a)
{
    PackFrame f;
    f.width = width;
    f.height = height;
    f.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < f.rgba.size(); i += 4) {
        f.rgba[i] = r;
        f.rgba[i + 1] = g;
        f.rgba[i + 2] = b;
        f.rgba[i + 3] = a;
    }
    return f;
}

std::vector<std::uint8_t> FrameMask(const PackFrame& frame)
{
    const std::size_t pixels = static_cast<std::size_t>(frame.width) * frame.height;
    // One bit per pixel, rounded up to whole bytes, so 10 x 3 pixels give 30 bits in 4 bytes.
    Bytes mask((pixels + 7) / 8, 0);
    // Stops at the end of rgba when it is shorter than the size says, leaving the remaining bits
    // clear.
    for (std::size_t k = 0; k < pixels && k * 4 + 3 < frame.rgba.size(); ++k) {
        if (frame.rgba[k * 4 + 3] >= 128) {
            // Bit k sits at bit k % 8 of byte k / 8, lowest bit first.
            mask[k / 8] = static_cast<std::uint8_t>(mask[k / 8] | (1u << (k % 8)));
        }
    }
    return mask;
}

std::vector<std::uint8_t> EncodeTexturePack(const PackSpec& spec, const std::vector<PackFramePlace>& places)
{
    Bytes body;
    PutU32(body, static_cast<std::uint32_t>(spec.layers.size()));
    std::size_t index = 0;
    for (const PackLayer& layer : spec.layers) {
        // The length byte counts the terminating zero written after the name.
        body.push_back(static_cast<std::uint8_t>(layer.name.size() + 1));
        body.insert(body.end(), layer.name.begin(), layer.name.end());
        body.push_back(0);
        // The layer speed is written only from version 102.
        if (spec.version >= 102) {
            PutF32(body, layer.speed);
        }
        PutU32(body, static_cast<std::uint32_t>(layer.frames.size()));
        for (const PackFrame& frame : layer.frames) {
            // Places are consumed one per frame across all layers; a missing one becomes page -1
            // with zero coordinates.
            const PackFramePlace place = index < places.size() ? places[index] : PackFramePlace();
            ++index;
            PutU32(body, static_cast<std::uint32_t>(place.page));
            PutF32(body, place.u0);
            PutF32(body, place.v0);
            PutF32(body, place.u1);
            PutF32(body, place.v1);
            if (spec.version >= 103) {
                body.push_back(frame.rotated ? 1 : 0);
            }
            PutF32(body, frame.offsetX);
            PutF32(body, frame.offsetY);
            if (spec.version >= 102) {
                // The reader exchanges a rotated frame's sizes, so they are stored as on the page.
                PutU32(body, frame.rotated ? frame.height : frame.width);
                PutU32(body, frame.rotated ? frame.width : frame.height);
                // The mask is built from the frame's own pixels, not from its turned form on the
                // page.
                const Bytes mask = FrameMask(frame);
                PutU32(body, static_cast<std::uint32_t>(mask.size()));
                body.insert(body.end(), mask.begin(), mask.end());
            }
        }
    }
    // The header and the body byte by byte into reserved room (GCC 12 warns falsely about small
    // inserts into a short vector).
    Bytes out;
    // The header is 13 bytes: the size field, the five tag characters and the version. The size
    // field counts the whole file, itself included.
    out.reserve(13 + body.size());
    PutU32(out, static_cast<std::uint32_t>(13 + body.size()));
    for (const char c : {'G', 'F', 'T', 'P', 'F'}) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    PutU32(out, spec.version);
    for (const std::uint8_t b : body) {
        out.push_back(b);
    }
    return out;
}

std::vector<PackFramePlace> WriteTexturePack(const std::filesystem::path& folder, const std::string& dataFolder,
                                             const std::string& base, const PackSpec& spec,
                                             const std::string& packExtension)
{
    using LumoraEngine::Image;
    const std::uint32_t size = spec.pageSize;
    std::vector<std::unique_ptr<Image>> pages;
    std::vector<PackFramePlace> places;
    // Shelf packing with a one-pixel gap; a frame stored turned takes height x width.
    std::uint32_t x = 1, y = 1, shelf = 0;
    auto newPage = [&] {
        auto page = std::make_unique<Image>();
        page->Create(size, size, 32, true, 0, Image::FormatRGBA);
        std::memset(page->GetData(), 0, page->GetByteSize());
        pages.push_back(std::move(page));
        x = y = 1;
        shelf = 0;
    };
    for (const PackLayer& layer : spec.layers) {
        for (const PackFrame& frame : layer.frames) {
            PackFramePlace place;
            if (frame.noTexture) {
                places.push_back(place);
                continue;
            }
            const std::uint32_t w = frame.rotated ? frame.height : frame.width;
            const std::uint32_t h = frame.rotated ? frame.width : frame.height;
            // Requiring w + 2 keeps the gap on both sides; the rgba check guards the copy loop
            // below.
            if (w + 2 > size || h + 2 > size || frame.rgba.size() < static_cast<std::size_t>(frame.width) * frame.height * 4) {
                throw std::runtime_error("WriteTexturePack: a frame of layer '" + layer.name + "' does not fit a page");
            }
            // Pages are made on demand, so a pack of only untextured frames has no pages.
            if (pages.empty()) {
                newPage();
            }
            // A frame that would cross the right gap starts a new shelf below the tallest frame of
            // this one. On a 256 page, frames of 100 x 50 go to x 1 and x 102, and the third moves
            // to (1, 52).
            if (x + w + 1 > size) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            // When no room is left below, a new page is started, which resets the position.
            if (y + h + 1 > size) {
                newPage();
            }
            Image& page = *pages.back();
            for (std::uint32_t fy = 0; fy < frame.height; ++fy) {
                for (std::uint32_t fx = 0; fx < frame.width; ++fx) {
                    // Stored turned: frame pixel (x, y) sits at page column y, row (width - 1 - x).
                    const std::uint32_t px = x + (frame.rotated ? fy : fx);
                    const std::uint32_t py = y + (frame.rotated ? frame.width - 1 - fx : fy);
                    std::memcpy(page.GetData() + (static_cast<std::size_t>(py) * size + px) * 4,
                                &frame.rgba[(static_cast<std::size_t>(fy) * frame.width + fx) * 4], 4);
                }
            }
            place.page = static_cast<std::int32_t>(pages.size() - 1);
            // Coordinates are fractions of the page size and span the stored size w x h.
            place.u0 = static_cast<float>(x) / size;
            place.v0 = static_cast<float>(y) / size;
            place.u1 = static_cast<float>(x + w) / size;
            place.v1 = static_cast<float>(y + h) / size;
            places.push_back(place);
            x += w + 1;
            shelf = std::max(shelf, h);
        }
    }
    // Nothing touches the disk until every frame is placed, so a frame that does not fit throws
    // before any file is written.
    std::filesystem::create_directories(folder);
    const Bytes pack = EncodeTexturePack(spec, places);
    std::ofstream out(folder / (base + packExtension), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    if (!out) {
        throw std::runtime_error("WriteTexturePack: cannot write the pack '" + base + "'");
    }
    out.close();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::filesystem::path file = folder / (PageName(base, static_cast<std::uint32_t>(i)) + ".png");
        if (!pages[i]->Save(file.wstring())) {
            throw std::runtime_error("WriteTexturePack: cannot write a page of '" + base + "'");
        }
    }
    LumoraEngine::ShaderDescriptor material;
    material.SetAlphaBlend();
    // With no pages, the material keeps only its alpha blending.
    if (!pages.empty()) {
        const std::string prefix = dataFolder.empty() ? std::string() : dataFolder + "\\";
        material.AddNumberedFrames(prefix + PageName(base, 0), static_cast<LumoraEngine::u16>(pages.size()), 0.0f,
                                   false, true);
    }
    if (!material.Save((folder / (base + ".srf")).wstring())) {
        throw std::runtime_error("WriteTexturePack: cannot write the material of '" + base + "'");
    }
    return places;
}

} // namespace LumoraTools
