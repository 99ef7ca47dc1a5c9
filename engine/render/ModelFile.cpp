// The "LMMLF" model file: reading (versions 201 to 203) and writing (version 203).

#include <algorithm>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/VertexBuffer.h"

namespace LumoraEngine {

namespace {

// The five magic characters have no terminator; reading compares them with memcmp over exactly
// five bytes, and writing emits the same five bytes.
constexpr char kMagic[5] = {'L', 'M', 'M', 'L', 'F'};

// The bits that say which fields a file holds. They are taken from the file alone: a caller's extra
// flags never change how a file is parsed, and the model never claims data the file did not give.
constexpr u32 kLayoutFlags = ModelFlags::Static | ModelFlags::Morph | ModelFlags::Skeletal | ModelFlags::PreScale;

// A file without vertex data still makes this many vertices at most.
constexpr u32 kMaxVerticesWithoutData = 1u << 20;

// Bytes of a bone record without its name's characters and without the pivot: excluded flag, name
// count, box, link, last descendant.
constexpr u64 kBoneRecordBytes = 1 + 1 + 24 + 2 + 2;

// Floats per vertex of the static layout and per record of the morph layout.
constexpr u32 kVertexFloats = 8;

// Bytes of the smallest skinned vertex: u, v and the influence count.
constexpr u64 kSkinnedVertexBytes = 10;

} // namespace

// The animation control starts with one keyframe and is replaced once ReadFile knows the file's
// frame count; any FileError is logged, the shader is released and an Error is thrown instead,
// which LoadModelUnowned catches.
Model::Model(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures, bool unmanagedShader)
    : m_animation(std::make_unique<AnimationControl>(AnimationControl::Keyframe, 1))
{
    try {
        ReadFile(path, camera, extraFlags, deferTextures, unmanagedShader);
    } catch (const FileError& error) {
        MessageManager::Instance()->LogError(error.GetMessage());
        ReleaseShader();
        throw Error(error.GetMessage());
    }
}

void Model::ReadFile(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures,
                     bool unmanagedShader)
{
    std::unique_ptr<FileBinary> file = OpenDataFile(path, ReadThreshold);

    const std::wstring widePath = CStringToWide(path.c_str());
    const std::wstring formatError = L"Incorrect '" + widePath + L"' file format";
    // The size field must equal the file's real length, so a file that was cut short or padded is
    // rejected before anything else is parsed.
    const u32 storedSize = file->ReadUInt32();
    char magic[5];
    for (char& c : magic) {
        c = file->ReadChar();
    }
    const i32 version = file->ReadInt32();
    // The magic and size are both read before this check, so the version is always read, even from
    // a file that is then rejected.
    if (std::memcmp(magic, kMagic, 5) != 0 || storedSize != file->GetSize()) {
        throw FileError(formatError);
    }
    // All three versions parse the same way except that version 201 bone records carry no pivot.
    if (version != 203 && version != 201 && version != 202) {
        throw FileError(L"Incorrect '" + widePath + L"' format version, current is " + UIntToWString(FileVersion));
    }
    // Nothing may be sized beyond what the file still holds.
    const auto require = [&](u64 bytes) {
        // Each count read from the file is checked against the remaining bytes before anything is
        // sized by it, so a damaged count fails here instead of allocating a huge buffer.
        if (bytes > file->GetRemaining()) {
            throw FileError(formatError);
        }
    };

    const u32 layout = file->ReadUInt32();
    // Layout bits come only from the file; the caller's extra flags add every other bit. For
    // example, a file layout of Static with extra flags Morph and ColouredVertices gives Static
    // and ColouredVertices.
    m_flags = layout | (extraFlags & ~kLayoutFlags);
    if ((m_flags & ModelFlags::Static) == 0) {
        // Without the static layout the vertices are rewritten at run time, so the vertex buffer
        // below is made dynamic.
        m_flags |= ModelFlags::DynamicVertices;
    }
    const bool animated = (layout & (ModelFlags::Morph | ModelFlags::Skeletal)) != 0;

    u32 frameCount = 1;
    f32 speed = 0.0f;
    if (animated) {
        frameCount = file->ReadUInt32();
        speed = file->ReadFloat();
        // Animations count their frames in an i32 and need at least one.
        if (frameCount == 0 || frameCount > 0x7FFFFFFFu) {
            throw FileError(formatError);
        }
    }
    if ((layout & ModelFlags::PreScale) != 0) {
        // Only x and y are scaled; z keeps scale 1, and writing reads the scale back from the
        // matrix's first two diagonal entries.
        const f32 sx = file->ReadFloat();
        const f32 sy = file->ReadFloat();
        MatrixScaling(&m_preTransform, Vector3(sx, sy, 1.0f));
    }

    u16 boneCount = 0;
    if ((layout & ModelFlags::Skeletal) != 0) {
        boneCount = file->ReadUInt16();
        // This is a lower bound, since names add their own characters: 10 bones in version 203
        // need at least 10 × (30 + 12) = 420 bytes left.
        require(boneCount * (kBoneRecordBytes + (version > 201 ? 12 : 0)));
        m_skeleton = std::make_unique<Skeleton>(boneCount);
        for (u32 i = 0; i < boneCount; ++i) {
            Bone& bone = m_skeleton->GetBone(i);
            bone.excluded = file->ReadUInt8() != 0;
            bone.name = file->ReadString();
            if (version > 201) {
                bone.pivot = file->ReadVector3();
            }
            const Vector3 min = file->ReadVector3();
            const Vector3 max = file->ReadVector3();
            bone.box.Set(min, max);
            bone.link = file->ReadUInt16();
            bone.lastDescendant = file->ReadUInt16();
        }
        // The product is taken in 64 bits. Because the size field is a u32 and matches the file, a
        // count that passes the check fits in the u32 passed to ReadFloats.
        const u64 keyFloats = static_cast<u64>(boneCount) * frameCount * kBoneKeyFloats;
        if (keyFloats > 0) {
            require(keyFloats * 4);
            m_boneKeys.resize(static_cast<size_t>(keyFloats));
            file->ReadFloats(m_boneKeys.data(), static_cast<u32>(keyFloats));
        }
    }

    // Indices, each checked against the vertex count.
    const u32 indexCount = file->ReadUInt32();
    const u32 vertexCount = file->ReadUInt32();
    // The width depends on the count, not on the values: 65535 indices take 2 bytes each, 65536 or
    // more take 4.
    const bool wideIndices = indexCount > 0xFFFFu;
    require(static_cast<u64>(indexCount) * (wideIndices ? 4 : 2));
    std::vector<u32> indices(indexCount);
    if (wideIndices) {
        file->ReadUInt32Array(indices.data(), indexCount);
    } else {
        std::vector<u16> narrow(indexCount);
        file->ReadUInt16Array(narrow.data(), indexCount);
        std::copy(narrow.begin(), narrow.end(), indices.begin());
    }
    // With a vertex count of zero, any index at all rejects the file.
    if (std::any_of(indices.begin(), indices.end(), [&](u32 index) { return index >= vertexCount; })) {
        throw FileError(formatError);
    }

    // The vertex data of the layout the file's flags choose: the first of static, morph, skinned.
    u32 vertexLayout = 0;
    // Static wins over Morph, and Morph over Skeletal, so a file flagged Static and Skeletal still
    // reads its bones but stores its vertices as static records with no skin records.
    for (const u32 bit : {u32(ModelFlags::Static), u32(ModelFlags::Morph), u32(ModelFlags::Skeletal)}) {
        if ((layout & bit) != 0) {
            vertexLayout = bit;
            break;
        }
    }
    switch (vertexLayout) {
    case ModelFlags::Static:
        require(static_cast<u64>(vertexCount) * kVertexFloats * 4);
        break;
    case ModelFlags::Morph:
        require(static_cast<u64>(vertexCount) * frameCount * kVertexFloats * 4);
        break;
    case ModelFlags::Skeletal:
        require(static_cast<u64>(vertexCount) * kSkinnedVertexBytes);
        break;
    default:
        // With no layout bit no vertex data is read, so the only bound on the count is this fixed
        // cap of 2^20 vertices.
        if (vertexCount > kMaxVerticesWithoutData) {
            throw FileError(formatError);
        }
        break;
    }

    // Without a render system no buffers are made, but the vertex data is still read so that the
    // file position reaches the boxes.
    RenderSystem* rs = RenderSystem::Instance();
    if (rs != nullptr) {
        m_indexBuffer.reset(rs->CreateIndexBuffer((m_flags & ModelFlags::DynamicIndices) != 0 ? 1 : 0, indexCount));
        m_vertexBuffer.reset(rs->CreateVertexBuffer((m_flags & ModelFlags::DynamicVertices) != 0 ? 1 : 0,
                                                    (m_flags & ModelFlags::ColouredVertices) != 0 ? 1 : 0,
                                                    vertexCount));
    }
    if (m_indexBuffer != nullptr && indexCount != 0) {
        m_indexBuffer->SetIndices(0, indexCount, indices.data());
    }
    // Fields a layout leaves out start at zero (colours white).
    u8* vertexData = nullptr;
    u32 stride = 0;
    // The whole buffer is locked and zeroed once, and each layout below writes only the fields it
    // carries into the locked memory.
    if (m_vertexBuffer != nullptr && vertexCount != 0) {
        stride = m_vertexBuffer->GetStride();
        vertexData = m_vertexBuffer->Lock(0, vertexCount);
        std::memset(vertexData, 0, static_cast<size_t>(vertexCount) * stride);
        m_vertexBuffer->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    // Positions sit at byte 0 and normals at byte 12; the texture coordinates follow at 24, or at
    // 28 when the coloured stride puts a colour between.
    const u32 uvOffset = stride == kColoredVertexStride ? 28 : 24;

    // Morph frames and skin records exist only when the file holds them; a model whose vertices come
    // in the static layout keeps them as read.
    if (vertexLayout == ModelFlags::Morph) {
        m_morph.assign(static_cast<size_t>(vertexCount) * frameCount * kVertexFloats, 0.0f);
    } else if (vertexLayout == ModelFlags::Skeletal) {
        m_skin.assign(vertexCount, SkinRecord());
    }

    if (vertexLayout == ModelFlags::Static) {
        // The records are read even when there is no buffer to fill, so the loop below may copy
        // nothing while the file still advances.
        std::vector<f32> records(static_cast<size_t>(vertexCount) * kVertexFloats);
        file->ReadFloats(records.data(), static_cast<u32>(records.size()));
        for (u32 i = 0; vertexData != nullptr && i < vertexCount; ++i) {
            const f32* r = records.data() + static_cast<size_t>(i) * kVertexFloats;
            u8* v = vertexData + static_cast<size_t>(i) * stride;
            // The file order is u, v, normal, position, and each part is copied to its own offset
            // in the vertex.
            std::memcpy(v + uvOffset, r, 2 * sizeof(f32));
            std::memcpy(v + 12, r + 2, 3 * sizeof(f32));
            std::memcpy(v, r + 5, 3 * sizeof(f32));
        }
    } else if (vertexLayout == ModelFlags::Morph) {
        // Morph frames are kept whole in m_morph and not copied into the vertex buffer here.
        file->ReadFloats(m_morph.data(), static_cast<u32>(m_morph.size()));
    } else if (vertexLayout == ModelFlags::Skeletal) {
        for (u32 i = 0; i < vertexCount; ++i) {
            f32 uv[2];
            uv[0] = file->ReadFloat();
            uv[1] = file->ReadFloat();
            if (vertexData != nullptr) {
                std::memcpy(vertexData + static_cast<size_t>(i) * stride + uvOffset, uv, sizeof(uv));
            }
            SkinRecord& record = m_skin[i];
            record.influenceCount = file->ReadUInt16();
            // The influence count is checked before it indexes the fixed influence array, and each
            // bone index is checked against the bones read above, so a record cannot point past
            // either.
            if (record.influenceCount > kMaxSkinInfluences) {
                throw FileError(formatError);
            }
            for (u32 k = 0; k < record.influenceCount; ++k) {
                SkinInfluence& influence = record.influences[k];
                influence.bone = file->ReadUInt16();
                if (influence.bone >= boneCount) {
                    throw FileError(formatError);
                }
                influence.weight = file->ReadFloat();
                influence.bindNormal = file->ReadVector3();
                influence.bindPosition = file->ReadVector3();
            }
        }
    }
    if (vertexData != nullptr) {
        // Unlock pairs with the Lock above and runs only when a lock was taken.
        m_vertexBuffer->Unlock();
    }

    // The Morph bit in m_flags can only come from the file, so this matches the layout that was
    // read.
    if ((m_flags & ModelFlags::Morph) != 0) {
        require(static_cast<u64>(frameCount) * 24);
        m_frameBoxes.resize(frameCount);
        for (BoundingBox& box : m_frameBoxes) {
            const Vector3 min = file->ReadVector3();
            const Vector3 max = file->ReadVector3();
            box.Set(min, max);
        }
        // The animated check guarantees at least one frame, so frame 0 always exists here.
        m_box = m_frameBoxes[0];
    } else {
        const Vector3 min = file->ReadVector3();
        const Vector3 max = file->ReadVector3();
        m_box.Set(min, max);
    }
    // The file is closed before the material is loaded.
    file.reset();

    if (m_skeleton != nullptr) {
        // The skeleton is posed at frame 0 and its box replaces the one read from the file, for
        // both skinned and morph-plus-skinned models.
        m_skeleton->Interpolate(m_boneKeys, 0, 0, 0.0f);
        m_box = m_skeleton->GetBox();
    }
    // The frame count was checked to fit an i32 when it was read.
    m_animation = std::make_unique<AnimationControl>(AnimationControl::Keyframe, static_cast<i32>(frameCount));
    m_animation->SetSpeed(speed);

    // The material is looked for next to the model under the same name with the srf extension;
    // without it a default shader is made from an empty descriptor, always with managed sharing.
    std::string materialPath = path;
    ChangeExtension(materialPath, "srf");
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        if (DataFileExists(materialPath)) {
            m_shader = shaders->LoadShader(materialPath,
                                           unmanagedShader ? ShaderManager::ShareUnmanaged : ShaderManager::ShareManaged,
                                           !deferTextures, false, -1);
        } else {
            m_shader = shaders->CreateShader(ShaderDescriptor(), ShaderManager::ShareManaged, true, false, -1);
        }
        NoteShaderOwner();
    }
    SetCamera(camera);
    m_depth = 0.0f;
    m_lastFramesValid = false;
    // TriangleList is not a layout bit, so either the file or the caller's extra flags can pick a
    // list; otherwise the model draws a strip.
    m_primitiveKind = (m_flags & ModelFlags::TriangleList) != 0 ? PrimitiveTriangleList : PrimitiveTriangleStrip;
    ComputePrimitiveCount();
    m_drawnPrimitiveCount = 0;
}

// ---- Writing -------------------------------------------------------------------------------------

bool Model::Save(const std::wstring& path, bool alsoMaterial)
{
    // A FileError while writing logs and returns false, and the material is then not saved.
    try {
        std::unique_ptr<FileBinary> file = CreateDataFile(path, WriteThreshold);
        WriteFile(*file);
        // The final position is the file's length, written over the placeholder at the start so
        // the reader's size check passes.
        const u32 length = file->GetPosition();
        file->Seek(0, 0);
        file->WriteUInt32(length);
        file->Close();
    } catch (const FileError& error) {
        MessageManager::Instance()->LogError(error.GetMessage());
        return false;
    }
    if (alsoMaterial && m_shader != nullptr) {
        std::wstring materialPath = path;
        ChangeExtensionW(materialPath, L"srf");
        // The model's result is true here, so the material save decides what Save answers.
        return m_shader->Save(materialPath);
    }
    return true;
}

BoundingBox Model::RestPoseBox() const
{
    // The pose is computed on a copy, so the model's current pose is kept; it must only be called
    // when the model has a skeleton.
    Skeleton rest(*m_skeleton);
    rest.ResetPose();
    rest.Interpolate(m_boneKeys, 0, 0, 0.0f);
    return rest.GetBox();
}

// Every count written is the count of the data that follows it, so whatever was changed at run time
// (flags added, buffers resized) the file reads back.
void Model::WriteFile(FileBinary& file)
{
    // Placeholder for the size, which Save fills in after the whole file is written.
    file.WriteUInt32(0);
    file.WriteBytes(kMagic, 5);
    file.WriteInt32(static_cast<i32>(FileVersion));
    // All of m_flags is written, including flags added at run time, and the reader keeps every one
    // of these bits.
    file.WriteUInt32(m_flags);

    // At least one frame is written, matching the reader, which rejects a frame count of zero.
    const u32 frameCount = static_cast<u32>(std::max(m_animation->GetFrameCount(), 1));
    if ((m_flags & (ModelFlags::Morph | ModelFlags::Skeletal)) != 0) {
        file.WriteUInt32(frameCount);
        file.WriteFloat(m_animation->GetSpeed());
    }
    if ((m_flags & ModelFlags::PreScale) != 0) {
        file.WriteFloat(m_preTransform(0, 0));
        file.WriteFloat(m_preTransform(1, 1));
    }

    u16 boneCount = 0;
    if ((m_flags & ModelFlags::Skeletal) != 0) {
        // A Skeletal flag without a skeleton writes zero bones, and then zero keys.
        boneCount = m_skeleton != nullptr ? m_skeleton->GetBoneCount() : 0;
        file.WriteUInt16(boneCount);
        for (u32 i = 0; i < boneCount; ++i) {
            const Bone& bone = m_skeleton->GetBone(i);
            file.WriteUInt8(bone.excluded ? 1 : 0);
            file.WriteString(bone.name);
            file.WriteVector3(bone.pivot);
            // The bone's own box, not where the current pose has put it.
            file.WriteVector3(bone.box.GetMin());
            file.WriteVector3(bone.box.GetMax());
            file.WriteUInt16(bone.link);
            file.WriteUInt16(bone.lastDescendant);
        }
        // Keys are cut or zero-padded to exactly bones × frames × kBoneKeyFloats, which is how
        // many the reader reads.
        const size_t keyFloats = static_cast<size_t>(boneCount) * frameCount * kBoneKeyFloats;
        std::vector<f32> keys(keyFloats, 0.0f);
        std::copy_n(m_boneKeys.begin(), std::min(keyFloats, m_boneKeys.size()), keys.begin());
        file.WriteFloats(keys.data(), static_cast<u32>(keys.size()));
    }

    IndexBuffer* indices = GetIndexBuffer();
    VertexBuffer* vertices = GetVertexBuffer();
    // The count is held to the buffer's capacity, so GetIndex is only asked for indices the buffer
    // holds.
    const u32 indexCount = indices != nullptr ? std::min(indices->GetIndexCount(), indices->GetCapacity()) : 0;
    const u32 vertexCount = vertices != nullptr ? vertices->GetVertexCount() : 0;
    file.WriteUInt32(indexCount);
    file.WriteUInt32(vertexCount);
    // The width follows the count, as the reader expects it, whatever width the buffer was made with.
    if (indexCount > 0xFFFFu) {
        std::vector<u32> values(indexCount);
        for (u32 i = 0; i < indexCount; ++i) {
            values[i] = indices->GetIndex(i);
        }
        file.WriteUInt32Array(values.data(), indexCount);
    } else {
        std::vector<u16> values(indexCount);
        for (u32 i = 0; i < indexCount; ++i) {
            values[i] = static_cast<u16>(indices->GetIndex(i));
        }
        file.WriteUInt16Array(values.data(), indexCount);
    }

    // Without a vertex buffer the vertex count is zero, so the null data pointer is never read
    // below.
    const u8* data = vertices != nullptr ? vertices->GetVertexData() : nullptr;
    const u32 stride = vertices != nullptr ? vertices->GetStride() : 0;
    const u32 uvOffset = stride == kColoredVertexStride ? 28 : 24;
    // Layouts are tried in the same order as the reader, Static first, then Morph, then Skeletal.
    if ((m_flags & ModelFlags::Static) != 0) {
        std::vector<f32> records(static_cast<size_t>(vertexCount) * kVertexFloats);
        for (u32 i = 0; i < vertexCount; ++i) {
            const u8* v = data + static_cast<size_t>(i) * stride;
            f32* r = records.data() + static_cast<size_t>(i) * kVertexFloats;
            // The exact reverse of the copy made when reading: u and v, then normal, then
            // position.
            std::memcpy(r, v + uvOffset, 2 * sizeof(f32));
            std::memcpy(r + 2, v + 12, 3 * sizeof(f32));
            std::memcpy(r + 5, v, 3 * sizeof(f32));
        }
        file.WriteFloats(records.data(), static_cast<u32>(records.size()));
    } else if ((m_flags & ModelFlags::Morph) != 0) {
        // Morph data is cut or zero-padded to vertices × frames × 8 floats, the size the reader
        // requires.
        const size_t morphFloats = static_cast<size_t>(vertexCount) * frameCount * kVertexFloats;
        std::vector<f32> morph(morphFloats, 0.0f);
        std::copy_n(m_morph.begin(), std::min(morphFloats, m_morph.size()), morph.begin());
        file.WriteFloats(morph.data(), static_cast<u32>(morph.size()));
    } else if ((m_flags & ModelFlags::Skeletal) != 0) {
        const SkinRecord empty;
        for (u32 i = 0; i < vertexCount; ++i) {
            f32 uv[2];
            std::memcpy(uv, data + static_cast<size_t>(i) * stride + uvOffset, sizeof(uv));
            file.WriteFloats(uv, 2);
            // Vertices past the skin records get a default record, and every count is clamped to
            // kMaxSkinInfluences so the reader's check accepts it.
            const SkinRecord& record = i < m_skin.size() ? m_skin[i] : empty;
            const u16 count = static_cast<u16>(std::min<u32>(record.influenceCount, kMaxSkinInfluences));
            file.WriteUInt16(count);
            for (u32 k = 0; k < count; ++k) {
                const SkinInfluence& influence = record.influences[k];
                file.WriteUInt16(influence.bone);
                file.WriteFloat(influence.weight);
                file.WriteVector3(influence.bindNormal);
                file.WriteVector3(influence.bindPosition);
            }
        }
    }

    if ((m_flags & ModelFlags::Morph) != 0) {
        for (u32 f = 0; f < frameCount; ++f) {
            // A frame with no stored box gets the model's overall box.
            const BoundingBox& box = f < m_frameBoxes.size() ? m_frameBoxes[f] : m_box;
            file.WriteVector3(f < m_frameBoxes.size() ? box.GetWorldMin() : box.GetMin());
            file.WriteVector3(f < m_frameBoxes.size() ? box.GetWorldMax() : box.GetMax());
        }
    } else {
        // A skeletal model's box is the one its rest pose gives (what reading makes of it), not the
        // box of whatever pose it is in now.
        const BoundingBox box = (m_flags & ModelFlags::Skeletal) != 0 && m_skeleton != nullptr ? RestPoseBox() : m_box;
        file.WriteVector3(box.GetMin());
        file.WriteVector3(box.GetMax());
    }
}

} // namespace LumoraEngine
