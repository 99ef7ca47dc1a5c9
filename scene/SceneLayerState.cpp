/*
 * Saves and restores layer snapshots in a binary file. A layer record's fields are written in one
 * fixed order and read back in the same order, so Write and Read must change together. The
 * container record writes its layers back to back with no count and reads into the records it
 * already holds. The reader must therefore first build one record per layer, with matching names
 * and animation objects.
 */
#include "scene/SceneLayerState.h"

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "scene/SceneStateRecords.h"

using namespace LumoraEngine;

namespace SceneTools {

SceneLayerState::SceneLayerState() = default;

SceneLayerState::SceneLayerState(const std::string& name_, std::unique_ptr<SceneAnimationState> animation_)
    : name(name_), animation(std::move(animation_))
{
}

SceneLayerState::~SceneLayerState() = default;

void SceneLayerState::Write(FileBinary& file) const
{
    file.WriteString(name);
    file.WriteFloat(layerTime);
    file.WriteFloat(alpha);
    file.WriteBool(visible);
    file.WriteBool(enabled);
    file.WriteVector2(position);
    file.WriteVector2(scale);
    file.WriteString(cursorName);
    file.WriteFloat(colour.r);
    file.WriteFloat(colour.g);
    file.WriteFloat(colour.b);
    file.WriteFloat(colour.a);
    file.WriteUInt32(depthOffset);
    file.WriteBool(mirrored);
    file.WriteFloat(rotationAngle);
    file.WriteVector2(rotationPivot);
    file.WriteString(embeddedSceneState);
    // No flag marks the animation records, so a reader must hold an animation exactly when the
    // writer did; otherwise every later field is misread.
    if (animation != nullptr) {
        WriteAnimationState(file, *animation);
    }
}

void SceneLayerState::Read(FileBinary& file)
{
    const std::string stored = file.ReadString();
    // The name is checked before any field is assigned, so a mismatch leaves this record
    // unchanged.
    if (stored != name) {
        throw FileError(L"Can't load layer '" + StringToWide(name) + L"' state - wrong name '" + StringToWide(stored) +
                        L"'");
    }
    layerTime = file.ReadFloat();
    alpha = file.ReadFloat();
    visible = file.ReadBool();
    enabled = file.ReadBool();
    position = file.ReadVector2();
    scale = file.ReadVector2();
    cursorName = file.ReadString();
    colour.r = file.ReadFloat();
    colour.g = file.ReadFloat();
    colour.b = file.ReadFloat();
    colour.a = file.ReadFloat();
    depthOffset = file.ReadUInt32();
    mirrored = file.ReadBool();
    rotationAngle = file.ReadFloat();
    rotationPivot = file.ReadVector2();
    embeddedSceneState = file.ReadString();
    if (animation != nullptr) {
        ReadAnimationState(file, *animation);
    }
}

SceneLayerContainerState::SceneLayerContainerState() = default;

SceneLayerContainerState::~SceneLayerContainerState() = default;

void SceneLayerContainerState::Write(FileBinary& file) const
{
    for (const auto& layer : layers) {
        layer->Write(file);
    }
}

void SceneLayerContainerState::Read(FileBinary& file)
{
    // Reads one record per existing entry; any data after the last one is left in the file.
    for (const auto& layer : layers) {
        layer->Read(file);
    }
}

} // namespace SceneTools
