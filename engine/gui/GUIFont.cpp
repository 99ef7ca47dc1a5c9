/*
 * Loads a bitmap font from an "LMFNT" file into a code-sorted glyph list and a kerning map, and
 * keeps the per-page quad models that text labels draw with. The constructor makes the material
 * first, because the frame count of its first stage's animation decides how many pages exist and
 * so which glyphs survive the read. ReadFile parses the file, and the glyphs are then stably
 * sorted by code so FindGlyph can binary-search them. The three page arrays are sized last. While
 * a label builds its text it calls ResetPages, CountPageCharacter for each character, TakePageQuad
 * and WriteQuad for each character (the page model is built at its first quad), then
 * CollectPageModels.
 */
#include "engine/gui/GUIFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

namespace {

constexpr u16 kSpace = 32;

// Bytes of one glyph record of a version (code, u, v, du, dv, advance; 16 more from 300 on, one
// drawable byte in 202).
u32 GlyphRecordSize(i32 version)
{
    u32 size = 22;
    if (version == 300 || version == 301) {
        size += 16;
    }
    if (version == 202) {
        size += 1;
    }
    return size;
}

} // namespace

GUIFont::GUIFont(Camera* camera, const std::string& path, const ShaderDescriptor& description, bool multiFrame)
    : m_camera(camera), m_path(path)
{
    m_shaderManager = ShaderManager::Instance();
    // The generation recorded here lets the destructor tell whether this same manager is still in
    // force before it touches the stored pointer.
    m_shaderManagerGeneration = ShaderManager::Generation();
    if (m_shaderManager != nullptr) {
        m_material = m_shaderManager->CreateShader(description, ShaderManager::ShareManaged, multiFrame, false, -1);
        // A material without stages counts as unregistered, and the destructor deletes such a
        // material itself once its manager has been replaced.
        m_materialRegistered = m_material->GetStageCount() != 0;
    }
    // One page per frame of the first stage's animation; a material without stages still draws its
    // glyphs on one page.
    u32 pageCount = 1;
    if (m_material != nullptr) {
        if (AnimationControl* animation = m_material->GetStageAnimation(0)) {
            // The max with 1 keeps a zero or negative frame count at one page.
            pageCount = static_cast<u32>(std::max(1, animation->GetFrameCount()));
        }
    }
    // Only Error is caught here, so the page arrays below are still sized after a format failure,
    // and the glyphs pushed before the throw stay usable.
    try {
        ReadFile(pageCount);
    } catch (const Error& error) {
        LogErrorText(error.GetMessage());
    }
    // The sort is stable, so among duplicate codes the first record in the file sorts first and is
    // the one FindGlyph's lower_bound returns.
    std::stable_sort(m_glyphs.begin(), m_glyphs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // These arrays are sized to the same page count ReadFile filtered against, so every page of a
    // kept glyph indexes them in range.
    m_pageCharacters.assign(pageCount, 0);
    m_pageQuads.assign(pageCount, 0);
    m_pageModels.assign(pageCount, nullptr);
}

GUIFont::~GUIFont()
{
    if (m_material == nullptr) {
        return;
    }
    // The stored manager pointer is used only while its generation is still current; otherwise it
    // is left alone.
    if (ShaderManager::IsCurrent(m_shaderManagerGeneration)) {
        m_shaderManager->DestroyShader(m_material);
    } else if (!m_materialRegistered) {
        // A replaced shader manager deleted the shaders it registered, never one without stages.
        delete m_material;
    }
}

void GUIFont::ReadFile(u32 pageCount)
{
    const std::wstring formatError = L"Incorrect '" + StringToWide(m_path) + L"' file format";
    std::unique_ptr<FileBinary> file = OpenDataFile(m_path, ReadThreshold);
    // The header holds a 4-byte total size, five magic bytes with no terminator, and the version;
    // the size field must equal the real file size.
    const u32 size = file->ReadUInt32();
    char magic[5];
    file->ReadCharArray(magic, 5);
    const i32 version = file->ReadInt32();
    if (std::memcmp(magic, "LMFNT", 5) != 0 || size != file->GetSize()) {
        throw FileError(formatError);
    }
    m_version = version;
    // Versions 202 and 203 still load; they are only logged.
    if (version == 202 || version == 203) {
        LogErrorText(L"Deprecated '" + StringToWide(m_path) + L"' format version, current is " +
                     std::to_wstring(CurrentVersion));
    }
    const bool extended = version == 300 || version == 301;

    // Every count is checked against the bytes left before anything is reserved or read.
    const u32 count = file->ReadUInt32();
    // The product is taken in 64 bits so a huge count cannot wrap, and it is checked before
    // reserve so a bogus count allocates nothing. For example, 1000 glyphs at version 301 need
    // 38,000 bytes left.
    if (static_cast<u64>(count) * GlyphRecordSize(version) > file->GetRemaining()) {
        throw FileError(formatError);
    }
    // With a multi-frame material, record i belongs to page i (one glyph per frame); with a single
    // page, every glyph goes on page 0.
    const bool pagesFollowIndex = pageCount > 1;
    u32 beyondPages = 0;
    m_glyphs.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        const u16 code = file->ReadUInt16();
        GUIFontGlyph glyph;
        glyph.u = file->ReadFloat();
        glyph.v = file->ReadFloat();
        glyph.du = file->ReadFloat();
        glyph.dv = file->ReadFloat();
        glyph.advanceFactor = file->ReadFloat();
        if (extended) {
            glyph.xOffset = file->ReadFloat();
            glyph.reserved1 = file->ReadFloat();
            glyph.reserved2 = file->ReadFloat();
            glyph.advanceUnits = file->ReadInt32();
        }
        if (version == 202) {
            glyph.drawable = file->ReadUInt8();
        }
        glyph.page = pagesFollowIndex ? i : 0;
        // A space record is read in full before it is skipped, so the stream stays aligned; as a
        // result FindGlyph(32) always returns null.
        if (code == kSpace) {
            continue; // spaces take the font's space width
        }
        // For example, with 3 pages, record index 5 would sit on page 5 and is dropped and counted
        // instead.
        if (glyph.page >= pageCount) {
            ++beyondPages; // no material frame to draw it from
            continue;
        }
        m_glyphs.emplace_back(code, glyph);
    }
    if (beyondPages != 0) {
        LogErrorText(L"GUIFont: '" + StringToWide(m_path) + L"' has " + std::to_wstring(beyondPages) +
                     L" glyphs beyond the material's " + std::to_wstring(pageCount) + L" frames; they are dropped");
    }

    // The version 300 kerning block is a pair count, then one string per pair whose first two
    // bytes are the codes, then a value count of at least that many; values past the pair count
    // are read and thrown away.
    if (version == 300) {
        const u32 pairs = file->ReadUInt32();
        // Each string takes at least its length byte and its terminator.
        if (static_cast<u64>(pairs) * 2 > file->GetRemaining()) {
            throw FileError(formatError);
        }
        std::vector<std::pair<u16, u16>> codes;
        codes.reserve(pairs);
        for (u32 i = 0; i < pairs; ++i) {
            const std::string text = file->ReadString();
            if (text.size() < 2) {
                throw FileError(formatError);
            }
            // Each byte is widened with its sign.
            codes.emplace_back(static_cast<u16>(static_cast<i16>(static_cast<signed char>(text[0]))),
                               static_cast<u16>(static_cast<i16>(static_cast<signed char>(text[1]))));
        }
        const u32 values = file->ReadUInt32();
        if (values < pairs || static_cast<u64>(values) * 4 > file->GetRemaining()) {
            throw FileError(formatError);
        }
        for (u32 i = 0; i < values; ++i) {
            const i32 value = file->ReadInt32();
            if (i < pairs) {
                // A later duplicate pair overwrites the earlier value.
                m_kerning[codes[i]] = value;
            }
        }
    } else if (version == 301) {
        // The version 301 block is a flat code array, then a pair count, then one value per pair;
        // pair i uses codes 2i and 2i+1, truncated to 16 bits.
        const u32 codeCount = file->ReadUInt32();
        if (static_cast<u64>(codeCount) * 4 > file->GetRemaining()) {
            throw FileError(formatError);
        }
        std::vector<u32> codes(codeCount);
        file->ReadUInt32Array(codes.data(), codeCount);
        const u32 pairs = file->ReadUInt32();
        // For example, 10 codes allow at most 5 pairs.
        if (static_cast<u64>(pairs) * 2 > codeCount || static_cast<u64>(pairs) * 4 > file->GetRemaining()) {
            throw FileError(formatError);
        }
        for (u32 i = 0; i < pairs; ++i) {
            const i32 value = file->ReadInt32();
            m_kerning[{static_cast<u16>(codes[2 * i]), static_cast<u16>(codes[2 * i + 1])}] = value;
        }
    }
    if (extended) {
        // Extended files end in a 32-byte block that is read and discarded.
        u8 trailing[32];
        file->ReadBytes(trailing, sizeof trailing);
    }
}

const GUIFontGlyph* GUIFont::FindGlyph(u16 code) const
{
    // This is a binary search on the code-sorted vector; an absent code, including space, gives
    // null.
    const auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), code,
                                     [](const auto& entry, u16 key) { return entry.first < key; });
    return it != m_glyphs.end() && it->first == code ? &it->second : nullptr;
}

i32 GUIFont::GetKerning(u16 first, u16 second) const
{
    const auto it = m_kerning.find({first, second});
    // Because files before 300 fill no kerning, every pair reads 0 for them.
    return it != m_kerning.end() ? it->second : 0;
}

i32 GUIFont::GetGlyphAdvance(u16 code) const
{
    const GUIFontGlyph* glyph = FindGlyph(code);
    // Only versions 300 and 301 set advanceUnits, so older fonts and missing glyphs both give 0.
    return glyph != nullptr ? glyph->advanceUnits : 0;
}

void GUIFont::ResetPages()
{
    std::fill(m_pageCharacters.begin(), m_pageCharacters.end(), 0u);
    std::fill(m_pageQuads.begin(), m_pageQuads.end(), 0u);
    // The model pointers are only forgotten here; the models are not destroyed, because the caller
    // owns them.
    std::fill(m_pageModels.begin(), m_pageModels.end(), nullptr);
}

void GUIFont::CountPageCharacter(u32 page)
{
    // A character counted on an out-of-range page is ignored, so TakePageQuad later refuses that
    // page.
    if (page < m_pageCharacters.size()) {
        ++m_pageCharacters[page];
    }
}

void GUIFont::TakePageQuad(u32 page, Model*& model, u32& quadIndex)
{
    // The outputs are cleared first, so a refused request leaves the caller with a null model and
    // quad 0.
    model = nullptr;
    quadIndex = 0;
    // For example, a page counted 3 times hands out quads 0, 1 and 2, and every later request in
    // the same pass is refused.
    if (page >= m_pageModels.size() || m_pageQuads[page] >= m_pageCharacters[page]) {
        return; // not counted in this pass
    }
    if (m_pageQuads[page] == 0) {
        // The first quad of a pass builds the model sized to exactly the counted characters of
        // that page.
        m_pageModels[page] = BuildTextModel(m_pageCharacters[page], page);
    }
    model = m_pageModels[page];
    quadIndex = m_pageQuads[page]++;
}

void GUIFont::CollectPageModels(std::vector<Model*>& models) const
{
    // Models are appended to the caller's vector without clearing it, and pages that got no model
    // are skipped.
    for (Model* model : m_pageModels) {
        if (model != nullptr) {
            models.push_back(model);
        }
    }
}

Model* GUIFont::BuildTextModel(u32 quadCount, u32 page)
{
    ModelManager* models = ModelManager::Instance();
    if (models == nullptr) {
        return nullptr;
    }
    // Each quad gets 4 vertices and 6 indices, and the model uses the font's material and camera;
    // with no model manager the result is null.
    Model* model = models->CreateModel(TextModelFlags, 4 * quadCount, 6 * quadCount, 1, m_material, m_camera, false,
                                       true);
    if (Shader* shader = model->GetShaderDescriptor()) {
        if (AnimationControl* animation = shader->GetStageAnimation(0)) {
            // Setting the first stage's frame to the page number makes this model show the texture
            // frame that holds the page's glyphs.
            animation->SetFrame(page);
        }
        shader->Update();
    }
    if (IndexBuffer* indices = model->GetIndexBuffer()) {
        std::vector<u32> values(static_cast<size_t>(6) * quadCount);
        for (u32 i = 0; i < quadCount; ++i) {
            const u32 b = 4 * i;
            // The corners are written by WriteQuad in the order (x0,y1), (x0,y0), (x1,y1),
            // (x1,y0), so the triangles are 0-1-2 and 2-1-3; for example, quad 2 has base 8 and
            // gives 8, 9, 10, 10, 9, 11.
            const u32 quad[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
            std::copy(quad, quad + 6, values.begin() + 6 * i);
        }
        indices->SetIndices(0, static_cast<u32>(values.size()), values.data());
    }
    if (VertexBuffer* vertices = model->GetVertexBuffer()) {
        // Only depth and normal are set here; x, y, texture coordinates and colour come from
        // WriteQuad.
        if (vertices->IsColored() && vertices->GetVertexCount() != 0) {
            auto* v = vertices->LockVertices<ColouredVertex>(0, vertices->GetVertexCount());
            for (u32 i = 0; i < vertices->GetVertexCount(); ++i) {
                v[i].position.z = 0.0f;
                v[i].normal = Vector3(0.0f, 0.0f, 1.0f);
            }
            vertices->Unlock();
        }
    }
    return model;
}

void GUIFont::WriteQuad(const GUIFontGlyph& glyph, Model* model, ColouredVertex* vertices, u32 quadIndex, f32 x,
                        f32 y, f32 width, f32 height, const Color& color)
{
    VertexBuffer* buffer = model->GetVertexBuffer();
    // The 64-bit bound means a quad index past the buffer's end writes nothing.
    if (buffer == nullptr || vertices == nullptr || 4ull * quadIndex + 4 > buffer->GetVertexCount()) {
        return;
    }
    const u32 packed = buffer->PackColor(color);
    // Truncation puts the corners on whole units: x 10.7 with width 8.6 gives x0 10 and x1 19.
    const f32 x0 = std::trunc(x);
    const f32 y0 = std::trunc(y);
    const f32 x1 = std::trunc(x + width);
    const f32 y1 = std::trunc(y + height);
    ColouredVertex* q = vertices + 4 * static_cast<size_t>(quadIndex);
    const struct {
        f32 x, y, u, v;
    } corners[4] = {
        {x0, y1, glyph.u, glyph.v + glyph.dv},
        {x0, y0, glyph.u, glyph.v},
        {x1, y1, glyph.u + glyph.du, glyph.v + glyph.dv},
        {x1, y0, glyph.u + glyph.du, glyph.v},
    };
    for (int i = 0; i < 4; ++i) {
        q[i].position.x = corners[i].x;
        q[i].position.y = corners[i].y;
        q[i].u = corners[i].u;
        q[i].v = corners[i].v;
        q[i].color = packed;
    }
    // The lock ends only when the buffer's final quad is written, so the caller must fill quads up
    // to the last counted index; that is also when the bounding box is recomputed.
    if (4ull * quadIndex + 4 == buffer->GetVertexCount()) {
        buffer->Unlock();
        model->UpdateBoundingBox();
    }
}

} // namespace LumoraEngine
