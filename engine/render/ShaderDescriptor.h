#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// One texture stage of a material: which texture it names and how its frames are laid out.
struct ShaderTextureStage {
    // Stage kinds.
    enum : i32 { KindSingle = 0, KindFrameSheet = 1, KindNumberedFrames = 2 };

    bool mipMaps = false;
    i32 kind = KindSingle;
    i32 columns = 0;
    i32 rows = 0;
    u16 frameCount = 0;
    f32 frameRate = 0.0f;
    i32 wrap = 0; // non-zero repeats, 0 clamps
    std::string fileName;
};

// The description of a material: filtering, blending and an ordered list of texture stages. It
// never touches the device. Its file is "LMSRF" version 302.
class ShaderDescriptor {
public:
    static constexpr u32 FileVersion = 302;
    static constexpr u32 ReadThreshold = 8388608;
    static constexpr u32 WriteThreshold = 2097152;

    ShaderDescriptor();
    ShaderDescriptor(const ShaderDescriptor& other);
    ShaderDescriptor& operator=(const ShaderDescriptor& other);
    // Reads an LMSRF file; throws Error with the logged message on failure.
    explicit ShaderDescriptor(const std::string& path);
    virtual ~ShaderDescriptor();

    // Replaces this description by the file's. On failure the message is logged, the description is
    // left empty and Error is thrown.
    void Load(const std::string& path);
    // Writes the LMSRF file; false after a logged failure.
    bool Save(const std::wstring& path) const;

    // Each gives the new stage's index.
    u32 AddTexture(const std::string& fileName, bool mipMaps, bool clamp);
    u32 AddNumberedFrames(const std::string& fileName, u16 frameCount, f32 frameRate, bool mipMaps, bool clamp);
    u32 AddFrameSheet(const std::string& fileName, u16 frameCount, const Point& cells, f32 frameRate, bool mipMaps,
                      bool clamp);
    // Blending on with source alpha and one minus source alpha.
    void SetAlphaBlend();

    u32 GetStageCount() const { return static_cast<u32>(m_stages.size()); }
    // The index must be below the stage count.
    ShaderTextureStage* GetStage(u32 index) { return m_stages[index].get(); }
    const ShaderTextureStage* GetStage(u32 index) const { return m_stages[index].get(); }
    // The file name of a frame: numbered frames overwrite the name's last characters with the frame
    // number when it fits; every other stage gives its own name.
    std::string GetFrameFileName(u32 stageIndex, u32 frame) const;

    bool filtering = true;
    bool blending = false;
    i32 sourceFactor = 0;
    i32 destinationFactor = 0;

protected:
    void DeleteStages();
    u32 AppendStage(std::unique_ptr<ShaderTextureStage> stage);

    std::vector<std::unique_ptr<ShaderTextureStage>> m_stages;
};

} // namespace LumoraEngine
