/*
 * Serves the particle kit's graphics and file interfaces with engine objects. PyroFileIO reads
 * effect files through the file manager, PyroVertexBuffer keeps the kit's raw vertices in memory
 * beside engine vertex and index buffers, and PyroTexture turns a kit bitmap into an engine
 * texture and alpha-blended shader. PyroDevice owns a one-quad GUI model whose render callback
 * asks its Pyro owner's emitter to render; the emitter then calls back SetBlendMode, SetTexture
 * and DrawQuads, and the blend codes and texture stored by the first two are what the next
 * DrawQuads applies while it converts kit vertices into engine vertices and draws them.
 */
#include "scene/PyroDevice_Pyro.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureImage.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "scene/Pyro.h"

namespace SceneTools {

using namespace LumoraEngine;
namespace Graphics = PyroParticles::PyroGraphics;

namespace {

// The kit's particle vertex: x, y, two further floats, colour 0xAARRGGBB, u, v.
constexpr std::uint32_t kKitVertexSize = 28;
// Kit corner k of a quad becomes engine vertex kCornerOrder[k]; the indices 0, 1, 2, 2, 1, 3.
constexpr u32 kCornerOrder[4] = {0, 2, 3, 1};
// Two triangles per quad sharing the edge between vertices 1 and 2; index i of a buffer uses quad
// i / 6 with this pattern.
constexpr u32 kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// The GUI draw list with a fixed depth, coloured vertices, a triangle list.
constexpr u32 kModelFlags = ModelFlags::Static | ModelFlags::TriangleList | 0x10 | ModelFlags::ColouredVertices |
                            ModelFlags::SecondList | ModelFlags::FixedDepth;

// Codes outside 1 to 10 become 0.
u32 BlendCode(std::uint32_t code) { return code >= 1 && code <= 10 ? code : 0; }

// Each texture gets the next number in its name, so names differ for as long as the program runs.
u32 g_textureCounter = 0;

} // namespace

// ---- File reader ---------------------------------------------------------------------------------

PyroFileIO::PyroFileIO(const std::string& path)
{
    try {
        m_file = FileManager::Instance()->OpenRead(path, kThreshold);
    } catch (const FileError& error) {
        // A file error while opening goes to LogFatalText with the path appended.
        LogFatalText(error.GetMessage() + L" file " + StringToWide(path));
    }
}

PyroFileIO::~PyroFileIO() = default;

std::uint32_t PyroFileIO::Read(void* buffer, std::uint32_t size)
{
    u32 read = 0;
    try {
        // The read asks for size items of one byte, so the count read back is in bytes.
        m_file->Read(buffer, 1, size, &read);
    } catch (const FileError&) {
        // Read errors reach the kit as zero bytes read.
        return 0;
    }
    return read;
}

// The kit gets nothing written: every write reports 0 bytes.
std::uint32_t PyroFileIO::Write(const void*, std::uint32_t) { return 0; }

int PyroFileIO::Seek(std::int32_t offset, SeekOrigin origin)
{
    bool done = false;
    switch (origin) {
    case SeekBegin:
        // The kit's three origins map to the engine's codes 0, 2 and 1; the kit receives 0 for
        // success and -1 for failure.
        done = m_file->Seek(0, offset);
        break;
    case SeekCurrent:
        done = m_file->Seek(2, offset);
        break;
    case SeekEnd:
        // The kit counts from the end towards the start with negative offsets.
        done = m_file->Seek(1, -offset);
        break;
    }
    return done ? 0 : -1;
}

std::uint32_t PyroFileIO::Tell() { return m_file->GetPosition(); }

// ---- Vertex buffer -------------------------------------------------------------------------------

PyroVertexBuffer::PyroVertexBuffer(std::uint32_t vertexCount, std::uint32_t vertexSize, std::uint32_t /*flags*/)
    : m_memory(static_cast<std::size_t>(vertexCount) * vertexSize),
      m_vertexCount(vertexCount),
      m_vertexSize(vertexSize)
{
    RenderSystem* renderer = RenderSystem::Instance();
    // The kit's memory is sized in the initialiser list before this check, so it exists even when
    // no engine buffers are made.
    if (renderer == nullptr || vertexCount == 0) {
        return;
    }
    m_vertices.reset(renderer->CreateVertexBuffer(1, 1, vertexCount));
    // Six indices serve each four vertices; 400 vertices give 600 indices, and the product is
    // taken in 64 bits.
    const u32 indexCount = static_cast<u32>(static_cast<u64>(vertexCount) * 6 / 4);
    m_indices.reset(renderer->CreateIndexBuffer(1, indexCount));
    if (m_indices == nullptr) {
        return;
    }
    std::vector<u32> values(indexCount);
    for (u32 i = 0; i < indexCount; ++i) {
        // The pattern is filled once here; for i = 7 the index is 4 + 1 = 5, and DrawQuads later
        // changes only the count used.
        values[i] = 4 * (i / 6) + kQuadIndices[i % 6];
    }
    m_indices->SetIndices(0, indexCount, values.data());
}

PyroVertexBuffer::~PyroVertexBuffer() = default;

// ---- Texture -------------------------------------------------------------------------------------

PyroTexture::PyroTexture(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels)
{
    ShaderManager* shaders = ShaderManager::Instance();
    // Any rejected input returns before a shader is made, so m_shader stays null and Apply does
    // nothing for this texture.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || pixels == nullptr || shaders == nullptr ||
        shaders->GetTextureManager() == nullptr) {
        return;
    }
    const u32 w = NextPowerOfTwo(width);
    const u32 h = NextPowerOfTwo(height);
    auto* image = new Image();
    // The kit's 0xAARRGGBB words lie in memory as B, G, R, A.
    image->Create(w, h, 32, true, 0, Image::FormatBGRA);
    // Zeroing first leaves the padding beyond the bitmap transparent.
    std::memset(image->GetData(), 0, static_cast<std::size_t>(w) * h * 4);
    // Rows are copied one by one because the padded image's rows are w words long while the
    // bitmap's are width words.
    for (u32 row = 0; row < height; ++row) {
        std::memcpy(image->GetData() + static_cast<std::size_t>(row) * w * 4,
                    pixels + static_cast<std::size_t>(row) * width, static_cast<std::size_t>(width) * 4);
    }
    m_name = kNamePrefix + std::to_string(g_textureCounter++);
    TextureManager* textures = shaders->GetTextureManager();
    Texture2D* texture = textures->CreateTexture(false, m_name, image, nullptr, false, -1);
    if (texture == nullptr) {
        return;
    }
    ShaderDescriptor material;
    material.AddTexture(m_name, false, true);
    material.SetAlphaBlend();
    m_shader = shaders->CreateShader(material, ShaderManager::ShareNone, true, false, -1);
    // The material holds the texture now.
    textures->ReleaseTexture(texture);
}

PyroTexture::~PyroTexture()
{
    if (m_shader != nullptr) {
        if (ShaderManager* shaders = ShaderManager::Instance()) {
            shaders->DestroyShader(m_shader);
        }
    }
}

void PyroTexture::Apply(u32 source, u32 destination)
{
    if (m_shader == nullptr) {
        return;
    }
    // Blending and both factors are set immediately before Apply, so each draw uses the device's
    // current blend codes.
    m_shader->blending = true;
    m_shader->sourceFactor = static_cast<i32>(source);
    m_shader->destinationFactor = static_cast<i32>(destination);
    m_shader->Apply();
}

// ---- Device --------------------------------------------------------------------------------------

PyroDevice::PyroDevice(GUIWindow* window, Pyro* owner) : m_window(window), m_owner(owner)
{
    ModelManager* models = ModelManager::Instance();
    GUIManager* gui = GUIManager::Instance();
    if (models == nullptr) {
        // Without a model manager there is no model, and UpdatePlacement and the destructor check
        // for that.
        return;
    }
    const ShaderDescriptor material;
    // The model is a unit quad with four vertices and six indices; its role is to sit in the GUI
    // draw order so that its render callback can draw the particles there.
    m_model = models->CreateModel(kModelFlags, 4, 6, 1, &material, gui != nullptr ? gui->GetCamera() : nullptr, false,
                                  false);
    if (m_model == nullptr) {
        return;
    }
    if (VertexBuffer* vertices = m_model->GetVertexBuffer()) {
        const f32 corners[4][2] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
        auto* v = vertices->LockVertices<ColouredVertex>(0, 4);
        for (int i = 0; i < 4; ++i) {
            v[i] = ColouredVertex{Vector3(corners[i][0], corners[i][1], 0.0f), Vector3(0.0f, 0.0f, 1.0f), 0xFFFFFFFFu,
                                  corners[i][0], corners[i][1]};
        }
        vertices->Unlock();
    }
    if (IndexBuffer* indices = m_model->GetIndexBuffer()) {
        indices->SetIndices(0, 6, kQuadIndices);
    }
    m_model->UpdateBoundingBox();
    if (m_window != nullptr) {
        m_model->SetDepth(m_window->GetDepth());
    }
    // The device passes itself as the callback's data; the destructor clears the callback before
    // destroying the model.
    m_model->SetRenderCallback(&PyroDevice::RenderModel, this);
    m_model->SetVisible(true);
    UpdatePlacement();
}

PyroDevice::~PyroDevice()
{
    if (m_model != nullptr) {
        m_model->ClearRenderCallback();
        if (ModelManager* models = ModelManager::Instance()) {
            models->DestroyModel(m_model);
        }
        m_model = nullptr;
    }
}

void PyroDevice::RenderModel(Model*, void* device)
{
    // The static callback recovers the device from its data pointer; the emitter's Render then
    // issues this device's drawing calls.
    auto* self = static_cast<PyroDevice*>(device);
    if (self->m_owner != nullptr && self->m_owner->GetEmitter() != nullptr) {
        self->m_owner->GetEmitter()->Render();
    }
}

void PyroDevice::UpdatePlacement()
{
    if (m_model == nullptr) {
        return;
    }
    // The window's camera is preferred, and the GUI camera is the fallback.
    Camera* camera = m_window != nullptr ? m_window->GetCamera() : nullptr;
    if (camera == nullptr && GUIManager::Instance() != nullptr) {
        camera = GUIManager::Instance()->GetCamera();
    }
    m_model->SetCamera(camera);
    if (m_window != nullptr) {
        m_model->SetDepth(m_window->GetDepth());
    }
    Vector3 origin(0.0f, 0.0f, 0.0f);
    // With offset movement the model moves to the window's absolute position; without it the
    // translation stays at the origin.
    if (m_owner != nullptr && m_owner->HasOffsetMovement() && m_window != nullptr) {
        const Vector2 position = m_window->GetAbsolutePosition();
        origin = Vector3(position.x, position.y, 0.0f);
    }
    Matrix4 translation;
    Matrix4 scaling;
    MatrixTranslation(&translation, origin);
    MatrixScaling(&scaling, Vector3(1.0f, 1.0f, 1.0f));
    m_model->ResetWorldMatrix();
    m_model->ApplyTransform(translation * scaling);
}

int PyroDevice::SetBlendMode(std::uint32_t source, std::uint32_t destination)
{
    m_source = BlendCode(source);
    m_destination = BlendCode(destination);
    return Graphics::kOk;
}

int PyroDevice::CreateVertexBuffer(Graphics::IVertexBuffer** buffer, std::uint32_t vertexCount,
                                   std::uint32_t vertexSize, std::uint32_t flags)
{
    if (buffer == nullptr) {
        return Graphics::kFailed;
    }
    *buffer = new PyroVertexBuffer(vertexCount, vertexSize, flags);
    return Graphics::kOk;
}

int PyroDevice::CreateVertexBuffer2(Graphics::IVertexBuffer2** buffer, std::uint32_t vertexCount,
                                    std::uint32_t vertexSize, std::uint32_t flags)
{
    if (buffer == nullptr) {
        return Graphics::kFailed;
    }
    Graphics::IVertexBuffer* inner = nullptr;
    // The second-style buffer is a plain buffer wrapped in the kit's adaptor, which DrawQuads2
    // unwraps again.
    CreateVertexBuffer(&inner, vertexCount, vertexSize, flags);
    *buffer = new Graphics::CVertexBuffer2Adaptor(inner, vertexCount, vertexSize);
    return Graphics::kOk;
}

// Loading from a file is refused, so textures must come through CreateTexture from bitmaps.
int PyroDevice::CreateTextureFromFile(Graphics::ITexture**, const char*, std::uint32_t) { return Graphics::kFailed; }

int PyroDevice::CreateTexture(Graphics::ITexture** texture, const Graphics::CBitmap* bitmap, std::uint32_t)
{
    if (texture == nullptr || bitmap == nullptr) {
        return Graphics::kFailed;
    }
    auto made = std::make_unique<PyroTexture>(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPixels());
    // The unique_ptr frees a texture that failed to build.
    if (!made->IsMade()) {
        *texture = nullptr;
        return Graphics::kFailed;
    }
    // The newest texture becomes the current one until SetTexture names another.
    m_texture = made.get();
    *texture = made.release();
    return Graphics::kOk;
}

int PyroDevice::CreateBitmap(Graphics::CBitmap** bitmap, std::uint32_t width, std::uint32_t height,
                             const std::uint32_t* pixels, std::uint32_t flags)
{
    if (bitmap == nullptr) {
        return Graphics::kFailed;
    }
    *bitmap = new Graphics::CBitmap(width, height, pixels, flags);
    return Graphics::kOk;
}

int PyroDevice::SetTexture(std::uint32_t, Graphics::ITexture* texture)
{
    // The cast is unchecked, so the texture passed in must be one that CreateTexture made.
    m_texture = static_cast<PyroTexture*>(texture);
    return Graphics::kOk;
}

int PyroDevice::DrawQuads(Graphics::IVertexBuffer* buffer, std::uint32_t quadCount, std::uint32_t drawCount)
{
    auto* kit = static_cast<PyroVertexBuffer*>(buffer);
    RenderSystem* renderer = RenderSystem::Instance();
    if (kit == nullptr || kit->GetVertices() == nullptr || kit->GetIndices() == nullptr || renderer == nullptr ||
        kit->GetVertexSize() < kKitVertexSize) {
        return Graphics::kFailed;
    }
    // Counts beyond the buffer's quads are clamped to them.
    const u32 quads = kit->GetQuadCount();
    const u32 used = std::min<u32>(quadCount, quads);
    const u32 drawn = std::min<u32>(drawCount, quads);
    if (m_texture != nullptr) {
        m_texture->Apply(m_source, m_destination);
    }
    kit->GetIndices()->SetIndexCount(6 * std::max(used, drawn));

    // Worked value: quadCount 10 and drawCount 8 on a 12-quad buffer give used 10, drawn 8 and
    // copied 10, so 60 indices are set, 40 vertices converted and 16 triangles drawn.
    const u32 copied = std::max(used, drawn);
    const f32 alpha = m_window != nullptr ? m_window->GetTotalAlpha() : 1.0f;
    const auto* from = static_cast<const std::uint8_t*>(kit->GetBuffer());
    auto* to = kit->GetVertices()->LockVertices<ColouredVertex>(0, copied * 4);
    for (u32 q = 0; q < copied; ++q) {
        for (u32 k = 0; k < 4; ++k) {
            f32 kitVertex[7];
            // Copying through memcpy reads the vertex whatever its alignment in the kit's buffer.
            std::memcpy(kitVertex, from + (static_cast<std::size_t>(q) * 4 + k) * kit->GetVertexSize(), kKitVertexSize);
            u32 colour = 0;
            std::memcpy(&colour, &kitVertex[4], 4);
            // The window's total alpha scales each vertex's alpha; 200 at a window alpha of 0.5
            // becomes 100, and the min below keeps results above 255 at 255.
            const u32 a = static_cast<u32>(static_cast<f32>(colour >> 24) * alpha);
            ColouredVertex& v = to[q * 4 + kCornerOrder[k]];
            // The kit's y axis points the other way, so y is negated.
            v.position = Vector3(kitVertex[0], -kitVertex[1], 0.0f);
            v.normal = Vector3(0.0f, 0.0f, 1.0f);
            v.color = (std::min<u32>(a, 255) << 24) | (colour & 0x00FFFFFFu);
            v.u = kitVertex[5];
            v.v = kitVertex[6];
        }
    }
    kit->GetVertices()->Unlock();
    // With nothing to draw the vertices are still converted, but no draw call is made.
    if (drawn > 0) {
        renderer->DrawIndexedPrimitive(PrimitiveTriangleList, kit->GetIndices(), kit->GetVertices(), 2 * drawn);
    }
    return Graphics::kOk;
}

int PyroDevice::DrawQuads2(Graphics::IVertexBuffer2* buffer, std::uint32_t quadCount, std::uint32_t drawCount)
{
    // A buffer that is not the adaptor made by CreateVertexBuffer2 fails the cast and is refused.
    auto* adaptor = dynamic_cast<Graphics::CVertexBuffer2Adaptor*>(buffer);
    return adaptor != nullptr ? DrawQuads(adaptor->GetInner(), quadCount, drawCount) : Graphics::kFailed;
}

} // namespace SceneTools
