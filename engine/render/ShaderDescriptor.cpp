/*
 * Reads and writes a material description as a binary file and builds its texture stages in
 * memory. The file holds its total size, a five-byte signature and a version, then filtering,
 * blending, the two blend factors and a stage count, then one record per stage. Load and Save keep
 * the same field order, and the Add helpers append stages through AppendStage. The descriptor owns
 * its stages through unique pointers, and a copy duplicates each one. Stage file names are stored
 * bare when they sit in the material's own folder, and Load puts the folder back.
 */
#include "engine/render/ShaderDescriptor.h"

#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/render/RenderFiles.h"

namespace LumoraEngine {

namespace {

// Written right after the stored size and compared byte for byte on load, with no terminator.
constexpr char Magic[5] = {'L', 'M', 'S', 'R', 'F'};
// mip-maps, kind, columns, rows, frame count, frame rate, wrap, and an empty name (two bytes).
constexpr u32 SmallestStage = 1 + 4 + 4 + 4 + 2 + 4 + 4 + 2;

// The text before the last '\' or '/', or empty.
std::string NarrowFolderPart(const std::string& path)
{
    // Either separator counts, so "a/b\\c.t" gives "a/b" and a name with no separator gives an
    // empty folder.
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Wide twin of NarrowFolderPart, used by Save because its path is wide.
std::wstring WideFolderPart(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// "dir\\x.png" gives "x.png", and a name with no separator comes back whole.
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ShaderDescriptor::ShaderDescriptor() = default;

// Each stage is copied into a new object, so the two descriptors never share stage records.
ShaderDescriptor::ShaderDescriptor(const ShaderDescriptor& other)
    : filtering(other.filtering),
      blending(other.blending),
      sourceFactor(other.sourceFactor),
      destinationFactor(other.destinationFactor)
{
    m_stages.reserve(other.m_stages.size());
    for (const auto& stage : other.m_stages) {
        m_stages.push_back(std::make_unique<ShaderTextureStage>(*stage));
    }
}

ShaderDescriptor& ShaderDescriptor::operator=(const ShaderDescriptor& other)
{
    if (this != &other) {
        // Copying first and swapping after leaves this object unchanged if the copy throws.
        ShaderDescriptor copy(other);
        filtering = copy.filtering;
        blending = copy.blending;
        sourceFactor = copy.sourceFactor;
        destinationFactor = copy.destinationFactor;
        m_stages.swap(copy.m_stages);
    }
    return *this;
}

ShaderDescriptor::ShaderDescriptor(const std::string& path)
{
    Load(path);
}

ShaderDescriptor::~ShaderDescriptor()
{
    DeleteStages();
}

void ShaderDescriptor::DeleteStages()
{
    m_stages.clear();
}

u32 ShaderDescriptor::AppendStage(std::unique_ptr<ShaderTextureStage> stage)
{
    m_stages.push_back(std::move(stage));
    // The index of the stage just appended: the first stage gets 0.
    return static_cast<u32>(m_stages.size() - 1);
}

void ShaderDescriptor::Load(const std::string& path)
{
    // Defaults are set before reading, so a failed load leaves a plain filtered, unblended
    // material with no stages.
    filtering = true;
    blending = false;
    sourceFactor = 0;
    destinationFactor = 0;
    DeleteStages();
    const std::wstring widePath = StringToWide(path);
    try {
        std::unique_ptr<FileBinary> file = OpenDataFile(path, ReadThreshold);
        const u32 storedSize = file->ReadUInt32();
        char magic[5];
        file->ReadBytes(magic, 5);
        const u32 version = file->ReadUInt32();
        // Save patches the size in after writing, so a truncated or extended file fails this
        // check.
        if (std::memcmp(magic, Magic, 5) != 0 || storedSize != file->GetSize()) {
            throw FileError(L"Incorrect '" + widePath + L"' file format");
        }
        if (version != FileVersion) {
            throw FileError(L"Incorrect '" + widePath + L"' format version, current is " +
                            std::to_wstring(FileVersion));
        }
        filtering = file->ReadBool();
        blending = file->ReadBool();
        sourceFactor = file->ReadInt32();
        destinationFactor = file->ReadInt32();
        const u32 count = file->ReadUInt32();
        // A count the remaining bytes cannot hold is a short file; refuse it before allocating.
        if (static_cast<u64>(count) * SmallestStage > file->GetRemaining()) {
            throw FileError(L"Failed to read " + std::to_wstring(count) + L" stages from '" + widePath + L"' file");
        }
        m_stages.reserve(count);
        for (u32 i = 0; i < count; ++i) {
            auto stage = std::make_unique<ShaderTextureStage>();
            stage->mipMaps = file->ReadBool();
            stage->kind = file->ReadInt32();
            stage->columns = file->ReadInt32();
            stage->rows = file->ReadInt32();
            // On disk the frame count is 16 bits, and the other integers are 32.
            stage->frameCount = file->ReadUInt16();
            stage->frameRate = file->ReadFloat();
            stage->wrap = file->ReadInt32();
            stage->fileName = file->ReadString();
            AppendStage(std::move(stage));
        }
    } catch (const FileError& error) {
        // The message is logged, the defaults are restored and it is thrown again as a general
        // Error.
        LogErrorText(error.GetMessage());
        filtering = true;
        blending = false;
        sourceFactor = 0;
        destinationFactor = 0;
        DeleteStages();
        throw Error(error.GetMessage());
    }
    // Bare names live beside the material file. A material file without a folder leaves them bare.
    const std::string folder = NarrowFolderPart(path);
    if (!folder.empty()) {
        for (auto& stage : m_stages) {
            // Only names without any separator are joined. With material "data\\m" and stage
            // "rock.png", the stage becomes "data\\rock.png".
            if (!stage->fileName.empty() && stage->fileName.find_first_of("\\/") == std::string::npos) {
                stage->fileName = folder + "\\" + stage->fileName;
            }
        }
    }
}

bool ShaderDescriptor::Save(const std::wstring& path) const
{
    try {
        std::unique_ptr<FileBinary> file = CreateDataFile(path, WriteThreshold);
        file->WriteUInt32(0);
        file->WriteBytes(Magic, 5);
        file->WriteUInt32(FileVersion);
        file->WriteBool(filtering);
        file->WriteBool(blending);
        file->WriteInt32(sourceFactor);
        file->WriteInt32(destinationFactor);
        file->WriteUInt32(static_cast<u32>(m_stages.size()));
        const std::wstring folder = WideFolderPart(path);
        for (const auto& stage : m_stages) {
            file->WriteBool(stage->mipMaps);
            file->WriteInt32(stage->kind);
            file->WriteInt32(stage->columns);
            file->WriteInt32(stage->rows);
            file->WriteUInt16(stage->frameCount);
            file->WriteFloat(stage->frameRate);
            file->WriteInt32(stage->wrap);
            // A name in the material file's own folder is stored bare; reading restores the folder.
            if (!stage->fileName.empty() && WideFolderPart(StringToWide(stage->fileName)) == folder) {
                file->WriteString(FileNamePart(stage->fileName));
            } else {
                file->WriteString(stage->fileName);
            }
        }
        const u32 size = file->GetPosition();
        file->Seek(0, 0);
        file->WriteUInt32(size);
        file->Close();
        return true;
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        return false;
    }
}

u32 ShaderDescriptor::AddTexture(const std::string& fileName, bool mipMaps, bool clamp)
{
    auto stage = std::make_unique<ShaderTextureStage>();
    stage->mipMaps = mipMaps;
    stage->kind = ShaderTextureStage::KindSingle;
    stage->columns = 1;
    stage->rows = 1;
    stage->frameCount = 1;
    stage->frameRate = 0.0f;
    // The wrap value is 0 for clamping and 1 otherwise; Shader::Apply passes it to both texture
    // axes.
    stage->wrap = clamp ? 0 : 1;
    stage->fileName = fileName;
    return AppendStage(std::move(stage));
}

u32 ShaderDescriptor::AddNumberedFrames(const std::string& fileName, u16 frameCount, f32 frameRate, bool mipMaps,
                                        bool clamp)
{
    auto stage = std::make_unique<ShaderTextureStage>();
    stage->mipMaps = mipMaps;
    stage->kind = ShaderTextureStage::KindNumberedFrames;
    // Numbered frames use one cell. The frame picks a file slot, not a sheet cell.
    stage->columns = 1;
    stage->rows = 1;
    stage->frameCount = frameCount;
    stage->frameRate = frameRate;
    stage->wrap = clamp ? 0 : 1;
    stage->fileName = fileName;
    return AppendStage(std::move(stage));
}

u32 ShaderDescriptor::AddFrameSheet(const std::string& fileName, u16 frameCount, const Point& cells, f32 frameRate,
                                    bool mipMaps, bool clamp)
{
    auto stage = std::make_unique<ShaderTextureStage>();
    stage->mipMaps = mipMaps;
    stage->kind = ShaderTextureStage::KindFrameSheet;
    // cells.x sets the columns and cells.y sets the rows; Shader::ShowAnimationFrame divides the
    // texture by them.
    stage->columns = cells.x;
    stage->rows = cells.y;
    stage->frameCount = frameCount;
    stage->frameRate = frameRate;
    stage->wrap = clamp ? 0 : 1;
    stage->fileName = fileName;
    return AppendStage(std::move(stage));
}

void ShaderDescriptor::SetAlphaBlend()
{
    blending = true;
    // These raw factor values reach RenderSystem::SetBlend unchanged through Shader::Apply.
    sourceFactor = 4;
    destinationFactor = 5;
}

std::string ShaderDescriptor::GetFrameFileName(u32 stageIndex, u32 frame) const
{
    // stageIndex must be below the stage count, because it indexes the vector directly.
    const ShaderTextureStage& stage = *m_stages[stageIndex];
    std::string name = stage.fileName;
    if (name.empty() || stage.kind != ShaderTextureStage::KindNumberedFrames) {
        return name;
    }
    const std::string digits = std::to_string(frame);
    if (name.size() >= digits.size()) {
        // The frame number overwrites the name's last characters. "fire000" with frame 12 becomes
        // "fire012", and with frame 5 it becomes "fire005". A name shorter than the digits is
        // returned unchanged.
        name.replace(name.size() - digits.size(), digits.size(), digits);
    }
    return name;
}

} // namespace LumoraEngine
