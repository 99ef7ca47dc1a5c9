/*
 * Builds the device-side form of a read effect and hands out emitter instances over it. A PyroFile
 * owns a FileState that it shares with every emitter instance it makes; the state holds the
 * effect, the renderer and device, one vertex buffer per instanced object, and the decoded shape
 * and material pictures. The constructor clears the frames of shapes UsedShapes marks unused
 * (unless keepUnused), fills the mesh buffers and makes one unlogged instance per emitter.
 * CreateDeviceObjects then decodes and uploads the pictures, and DestroyDeviceObjects or the
 * destructor drops them. Failures are reported by throwing PyroException.
 */
#include "compat/pyro/PyroFile.h"

#include <cstring>
#include <limits>
#include <set>

#include "compat/pyro/PyroReader.h"

namespace PyroParticles {

using namespace Data;
using namespace PyroGraphics;

namespace {

// Decodes a picture and hands it to the device as a bitmap and a texture; throws message when the
// device refuses either.
void MakePicture(IDevice* device, DevicePicture& picture, const char* message)
{
    if (device == nullptr)
        throw PyroException(message);
    const DecodedBitmap& d = picture.decoded;
    CBitmap* bitmap = nullptr;
    // A negative result or a null bitmap both count as refusal, and any bitmap left behind is
    // deleted. Once stored in picture.bitmap, the bitmap stays there even if the texture step
    // throws.
    if (device->CreateBitmap(&bitmap, d.width, d.height, d.pixels.data(), 0) < 0 || bitmap == nullptr) {
        delete bitmap;
        throw PyroException(message);
    }
    picture.bitmap.reset(bitmap);
    ITexture* texture = nullptr;
    if (device->CreateTexture(&texture, bitmap, 0) < 0 || texture == nullptr) {
        delete texture;
        throw PyroException(message);
    }
    picture.texture.reset(texture);
}

// Flattens the faces into three corners each, five floats per corner: x, y, z from vertices, then
// u, v from the first texture channel, or 0, 0 when the channel has fewer faces. Two faces give 30
// floats.
std::vector<float> MeshVertices(const Object& object)
{
    std::vector<float> v;
    v.reserve(object.faces.size() * 3 * 5);
    const TextureChannel* channel = object.channels.empty() ? nullptr : &object.channels[0];
    for (std::size_t f = 0; f < object.faces.size(); ++f) {
        for (int corner = 0; corner < 3; ++corner) {
            const auto& p = object.vertices[object.faces[f][corner]];
            v.insert(v.end(), p.begin(), p.end());
            if (channel != nullptr && f < channel->faces.size()) {
                const auto& uv = channel->coords[channel->faces[f][corner]];
                v.insert(v.end(), uv.begin(), uv.end());
            } else {
                v.insert(v.end(), {0.0f, 0.0f});
            }
        }
    }
    return v;
}

} // namespace

PyroFile::PyroFile(Effect effect, std::shared_ptr<Renderer> renderer, bool keepUnused)
    : m_state(std::make_shared<FileState>())
{
    FileState& s = *m_state;
    s.effect = std::move(effect);
    // The device is copied out before the renderer pointer is moved into the state. The renderer
    // must not be null.
    s.device = renderer->device;
    s.renderer = std::move(renderer);
    if (!keepUnused) {
        const std::vector<bool> used = UsedShapes(s.effect);
        // Only the frames are cleared; the shape entries remain, so resolved shape indices stay
        // valid, and CreateDeviceObjects makes no pictures for these shapes.
        for (std::size_t i = 0; i < used.size(); ++i)
            if (!used[i])
                s.effect.shapes[i].frames.clear();
    }
    MakeMeshes();
    for (const Emitter& emitter : s.effect.emitters)
        m_emitters.push_back(MakeEmitterInstance(m_state, emitter, false));
}

PyroFile::~PyroFile()
{
    Log("DeleteFile");
    FreeDeviceObjects();
}

void PyroFile::MakeMeshes()
{
    FileState& s = *m_state;
    const Geometry& g = s.effect.geometry;
    // One slot per object, by resolved index. An object shared by several instances gets one
    // buffer, because a filled slot is skipped.
    s.meshes.resize(g.objects.size());
    for (const Instance& instance : g.instances) {
        if (instance.object < 0 || s.meshes[static_cast<std::size_t>(instance.object)])
            continue;
        const Object& object = g.objects[static_cast<std::size_t>(instance.object)];
        if (object.faces.empty())
            continue;
        const std::vector<float> vertices = MeshVertices(object);
        // Vertices are three per face, so 1000 faces give 3000. That count times the vertex size
        // must fit in 32 bits.
        const std::uint64_t count = object.faces.size() * 3;
        if (s.device == nullptr || count * kMeshVertexSize > std::numeric_limits<std::uint32_t>::max())
            throw PyroException(kMeshBufferMessage);
        IVertexBuffer2* buffer = nullptr;
        if (s.device->CreateVertexBuffer2(&buffer, static_cast<std::uint32_t>(count), kMeshVertexSize, 0) < 0 ||
            buffer == nullptr) {
            delete buffer;
            throw PyroException(kMeshBufferMessage);
        }
        // The buffer is stored before locking, so the state owns it even when the copy throws.
        s.meshes[static_cast<std::size_t>(instance.object)].reset(buffer);
        void* memory = buffer->Lock(0, static_cast<std::uint32_t>(count));
        if (memory == nullptr)
            throw PyroException(kMeshCopyMessage);
        std::memcpy(memory, vertices.data(), vertices.size() * sizeof(float));
        if (buffer->Unlock() < 0)
            throw PyroException(kMeshCopyMessage);
    }
}

void PyroFile::CreateDeviceObjects()
{
    Log("CreateDeviceObjects");
    // Freeing first makes a repeated call rebuild the pictures instead of adding to them.
    FreeDeviceObjects();
    FileState& s = *m_state;
    s.deviceObjects = true;
    // Indexed like effect.shapes, so a layer's resolved shape index picks its pictures.
    s.shapeFrames.resize(s.effect.shapes.size());
    for (std::size_t i = 0; i < s.effect.shapes.size(); ++i) {
        const Shape& shape = s.effect.shapes[i];
        std::vector<DevicePicture>& pictures = s.shapeFrames[i];
        if (shape.flags & kShapeExternal) {
            // A picture the device may find by name; without it the shape is not drawn.
            ITexture* texture = nullptr;
            if (s.device != nullptr &&
                s.device->CreateTextureFromFile(&texture, shape.externalName.c_str(), 0) >= 0 && texture != nullptr) {
                pictures.emplace_back();
                pictures.back().texture.reset(texture);
            } else {
                delete texture;
            }
            continue;
        }
        // One picture per frame. Shapes whose frames were cleared get an empty list, which Render
        // skips.
        pictures.resize(shape.frames.size());
        for (std::size_t f = 0; f < shape.frames.size(); ++f) {
            const std::vector<std::uint8_t>& data = shape.frames[f].data;
            if (!DecodeBitmap(data.data(), data.size(), pictures[f].decoded))
                throw PyroException(kBadBitmapMessage);
            MakePicture(s.device, pictures[f], kShapeTextureMessage);
        }
    }
    // The pictures of the materials of instanced meshes.
    const Geometry& g = s.effect.geometry;
    // A std::set keeps each image once, even when several materials map it, and visits them in
    // ascending index order.
    std::set<int> images;
    for (const Instance& instance : g.instances) {
        if (instance.object < 0)
            continue;
        const int material = g.objects[static_cast<std::size_t>(instance.object)].material;
        if (material >= 0 && g.materials[static_cast<std::size_t>(material)].mapImage >= 0)
            images.insert(g.materials[static_cast<std::size_t>(material)].mapImage);
    }
    // Indexed like geometry.images; images that no instanced material maps stay null.
    s.meshPictures.resize(g.images.size());
    for (int index : images) {
        const EmbeddedImage& image = g.images[static_cast<std::size_t>(index)];
        auto picture = std::make_unique<DevicePicture>();
        if (!DecodeBitmap(image.data.data(), image.data.size(), picture->decoded))
            throw PyroException(kMeshBitmapMessage);
        // Stored before MakePicture, so the state owns the picture if MakePicture throws.
        DevicePicture& kept = *(s.meshPictures[static_cast<std::size_t>(index)] = std::move(picture));
        MakePicture(s.device, kept, kMeshBitmapMessage);
    }
}

void PyroFile::DestroyDeviceObjects()
{
    Log("DestroyDeviceObjects");
    FreeDeviceObjects();
}

void PyroFile::FreeDeviceObjects()
{
    FileState& s = *m_state;
    // Clearing these releases the textures and bitmaps the pictures hold. The mesh buffers in
    // s.meshes are kept.
    s.shapeFrames.clear();
    s.meshPictures.clear();
    s.deviceObjects = false;
}

std::uint32_t PyroFile::GetNumEmitters() const
{
    return static_cast<std::uint32_t>(m_emitters.size());
}

IPyroParticleEmitter* PyroFile::GetFileEmitter(std::uint32_t index)
{
    // An index past the last emitter gives null.
    return index < m_emitters.size() ? m_emitters[index].get() : nullptr;
}

std::unique_ptr<IPyroParticleEmitter> PyroFile::CreateEmitter(const char* name)
{
    // A null name is treated as empty. The first emitter with that exact name is used, and its
    // instance logs its calls, unlike the file's own instances.
    const std::string wanted = name != nullptr ? name : "";
    Log("CreateEmitter " + wanted);
    for (const Emitter& emitter : m_state->effect.emitters)
        if (emitter.name == wanted)
            return MakeEmitterInstance(m_state, emitter, true);
    throw PyroException(MissingEmitterMessage(wanted));
}

} // namespace PyroParticles
