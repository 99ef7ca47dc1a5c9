/*
 * Writes and reads a snapshot's sub-animation records field by field. The only lengths are the
 * point count and the optional label text. WriteAnimationState and ReadAnimationState walk a layer
 * animation's slots and hand each present record to WriteSubAnimationState or
 * ReadSubAnimationState. Those write the base part first, then pick the kind's fields with a chain
 * of dynamic_casts. Reading fills records that the reading scene already built, so that tree must
 * hold the same slots and kinds as the written one. During reading, ReadBase's type check and
 * ReadPoints' size check are the only checks on the data.
 */
#include "scene/SceneStateRecords.h"

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "gametools/VideoPlayer.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

void WriteBase(FileBinary& file, const SceneSubAnimationState& state)
{
    // The type id comes first so ReadBase can reject a mismatched record before it touches any
    // flag.
    file.WriteInt32(state.typeId);
    file.WriteBool(state.neverStarted);
    file.WriteBool(state.playing);
    file.WriteBool(state.wasPlaying);
    file.WriteBool(state.justFinished);
}

void ReadBase(FileBinary& file, SceneSubAnimationState& state)
{
    const i32 typeId = file.ReadInt32();
    // Example: where the file holds a movement record (3) but this slot holds a model record (1),
    // 3 != 1 and the read throws. The whole Load then fails.
    if (typeId != state.typeId) {
        throw FileError(L"Error reading sub animation state from file " + file.GetPath() +
                        L": Wrong sub animation type '" + std::to_wstring(typeId) + L"'!");
    }
    state.neverStarted = file.ReadBool();
    state.playing = file.ReadBool();
    state.wasPlaying = file.ReadBool();
    state.justFinished = file.ReadBool();
}

void WriteModel(FileBinary& file, const SceneModelSubAnimationState& state)
{
    // Shader records are written through this helper as well, because the Model branch of the
    // dynamic_cast chain catches the derived shader class.
    WriteAnimationControlState(file, state.control);
    file.WriteInt32(state.rangeId);
    file.WriteInt32(state.rangeFirst);
    file.WriteInt32(state.rangeLast);
    file.WriteBool(state.countMode);
    file.WriteUInt32(state.count);
    file.WriteUInt32(state.plays);
    file.WriteString(state.name);
}

void ReadModel(FileBinary& file, SceneModelSubAnimationState& state)
{
    ReadAnimationControlState(file, state.control);
    state.rangeId = file.ReadInt32();
    state.rangeFirst = file.ReadInt32();
    state.rangeLast = file.ReadInt32();
    state.countMode = file.ReadBool();
    state.count = file.ReadUInt32();
    state.plays = file.ReadUInt32();
    state.name = file.ReadString();
}

// From the control to the speed: the part movement and scale share after their leading flags.
void WritePoints(FileBinary& file, const ScenePointsSubAnimationState& state)
{
    WriteAnimationControlState(file, state.control);
    file.WriteUInt32(state.segmentStart);
    file.WriteUInt32(state.segmentEnd);
    file.WriteInt32(state.rangeId);
    file.WriteInt32(state.rangeFirst);
    file.WriteInt32(state.rangeLast);
    file.WriteFloat(state.speed);
    // The point count goes as a u32 prefix, the one length in a points record.
    file.WriteUInt32(static_cast<u32>(state.points.size()));
    for (const Vector2& point : state.points) {
        file.WriteVector2(point);
    }
}

void ReadPoints(FileBinary& file, ScenePointsSubAnimationState& state)
{
    ReadAnimationControlState(file, state.control);
    state.segmentStart = file.ReadUInt32();
    state.segmentEnd = file.ReadUInt32();
    state.rangeId = file.ReadInt32();
    state.rangeFirst = file.ReadInt32();
    state.rangeLast = file.ReadInt32();
    state.speed = file.ReadFloat();
    const u32 count = file.ReadUInt32();
    // The count is widened to u64 so a count near 2^32 cannot overflow when multiplied. Example:
    // 1000 points ask for 8000 bytes; with 500 bytes remaining the read throws before the vector
    // is allocated.
    if (static_cast<u64>(count) * 8 > file.GetRemaining()) {
        throw FileError(L"Failed to read " + std::to_wstring(count) + L" points from '" + file.GetPath() + L"' file");
    }
    // The points are read into a local list and swapped in only at the end. If a ReadVector2
    // throws, state.points keeps its old list, although the fields above are already overwritten.
    std::vector<Vector2> points(count);
    for (Vector2& point : points) {
        point = file.ReadVector2();
    }
    state.points.swap(points);
}

} // namespace

bool ScenePointsSubAnimationState::HasValidIndexes() const
{
    // A never-started record is accepted whatever its indexes hold.
    if (neverStarted) {
        return true;
    }
    const u64 count = points.size();
    // With fewer than two points only the segment indexes are checked, and both must be 0. Range
    // and control frames are not looked at.
    if (count < 2) {
        return segmentStart == 0 && segmentEnd == 0;
    }
    // The lambda takes i64 so both u32 and i32 fields convert without loss, and a negative i32
    // fails the index >= 0 test. Example: with 3 points, segmentEnd 2 passes and segmentEnd 3
    // fails.
    const auto inList = [count](i64 index) { return index >= 0 && static_cast<u64>(index) < count; };
    return inList(segmentStart) && inList(segmentEnd) && inList(rangeFirst) && inList(rangeLast) &&
           rangeFirst <= rangeLast && inList(control.frameA) && inList(control.frameB);
}

// Both special members are defined here, where gametools/VideoPlayer.h is included. The unique_ptr
// member's destructor needs the full VideoPlayerState type, which the header only declares.
SceneVideoSubAnimationState::SceneVideoSubAnimationState(i32 typeId) : SceneSubAnimationState(typeId) {}

SceneVideoSubAnimationState::~SceneVideoSubAnimationState() = default;

void WriteAnimationControlState(FileBinary& file, const AnimationControlState& state)
{
    file.WriteFloat(state.speed);
    file.WriteFloat(state.frame);
    file.WriteBool(state.loop);
    file.WriteBool(state.interpolate);
    file.WriteBool(state.playing);
    file.WriteInt32(state.range);
    file.WriteInt32(state.frameA);
    file.WriteInt32(state.frameB);
    file.WriteFloat(state.fraction);
}

void ReadAnimationControlState(FileBinary& file, AnimationControlState& state)
{
    state.speed = file.ReadFloat();
    state.frame = file.ReadFloat();
    state.loop = file.ReadBool();
    state.interpolate = file.ReadBool();
    state.playing = file.ReadBool();
    state.hold = false;
    state.finished = false;
    state.range = file.ReadInt32();
    state.frameA = file.ReadInt32();
    state.frameB = file.ReadInt32();
    state.fraction = file.ReadFloat();
}

void WriteSubAnimationState(FileBinary& file, const SceneSubAnimationState& state)
{
    WriteBase(file, state);
    // Branch order matters: a record whose class derives from an earlier branch's class takes that
    // branch. A record matching no branch writes only its base part.
    if (const auto* fade = dynamic_cast<const SceneFadeSubAnimationState*>(&state)) {
        file.WriteFloat(fade->time);
        file.WriteFloat(fade->alpha.x);
        file.WriteFloat(fade->alpha.y);
        file.WriteBool(fade->loop);
        file.WriteFloat(fade->startTime);
    } else if (const auto* model = dynamic_cast<const SceneModelSubAnimationState*>(&state)) {
        WriteModel(file, *model);
    } else if (const auto* movement = dynamic_cast<const SceneMovementSubAnimationState*>(&state)) {
        // Movement writes its two flags before the shared points part and its spline start time
        // after it.
        file.WriteBool(movement->spline);
        file.WriteBool(movement->loop);
        WritePoints(file, *movement);
        file.WriteFloat(movement->splineStartTime);
    } else if (const auto* scale = dynamic_cast<const SceneScaleSubAnimationState*>(&state)) {
        file.WriteBool(scale->loop);
        WritePoints(file, *scale);
        // The reserved float is written as 0 and discarded on read.
        file.WriteFloat(0.0f); // reserved
    } else if (const auto* rotate = dynamic_cast<const SceneRotateSubAnimationState*>(&state)) {
        file.WriteFloat(rotate->fromAngle);
        file.WriteFloat(rotate->startTime);
        file.WriteFloat(rotate->toAngle);
        file.WriteVector2(rotate->pivot);
        file.WriteFloat(rotate->speed);
        file.WriteBool(rotate->loop);
    } else if (const auto* video = dynamic_cast<const SceneVideoSubAnimationState*>(&state)) {
        // With no player nothing follows the base part. The reading record must have a player
        // exactly when the written one had, or the next record starts in the wrong place.
        if (video->player != nullptr) {
            video->player->Write(file);
        }
    } else if (const auto* follow = dynamic_cast<const SceneFollowMouseSubAnimationState*>(&state)) {
        file.WriteInt32(follow->state);
        // A zero Vector2 holds a reserved place; extraHeight is not stored at all.
        file.WriteVector2(Vector2(0.0f, 0.0f)); // reserved
        file.WriteVector2(follow->homePosition);
        file.WriteVector2(follow->offset);
        file.WriteVector2(follow->dropStart);
        file.WriteFloat(follow->returnProgress);
    } else if (const auto* label = dynamic_cast<const SceneTextLabelSubAnimationState*>(&state)) {
        file.WriteFloat(label->typingTime);
        file.WriteFloat(label->typingProgress);
        file.WriteBool(label->storeText);
        // The text is present only when the flag is set, and the reader tests the flag it just
        // read.
        if (label->storeText) {
            file.WriteSizedWideString(label->text);
        }
    }
}

void ReadSubAnimationState(FileBinary& file, SceneSubAnimationState& state)
{
    ReadBase(file, state);
    // Each branch mirrors its write branch field for field. Because no field is tagged, a change
    // on one side must be made at the same place on the other.
    if (auto* fade = dynamic_cast<SceneFadeSubAnimationState*>(&state)) {
        fade->time = file.ReadFloat();
        fade->alpha.x = file.ReadFloat();
        fade->alpha.y = file.ReadFloat();
        fade->loop = file.ReadBool();
        fade->startTime = file.ReadFloat();
    } else if (auto* model = dynamic_cast<SceneModelSubAnimationState*>(&state)) {
        ReadModel(file, *model);
    } else if (auto* movement = dynamic_cast<SceneMovementSubAnimationState*>(&state)) {
        movement->spline = file.ReadBool();
        movement->loop = file.ReadBool();
        ReadPoints(file, *movement);
        movement->splineStartTime = file.ReadFloat();
    } else if (auto* scale = dynamic_cast<SceneScaleSubAnimationState*>(&state)) {
        scale->loop = file.ReadBool();
        ReadPoints(file, *scale);
        file.ReadFloat(); // reserved
    } else if (auto* rotate = dynamic_cast<SceneRotateSubAnimationState*>(&state)) {
        rotate->fromAngle = file.ReadFloat();
        rotate->startTime = file.ReadFloat();
        rotate->toAngle = file.ReadFloat();
        rotate->pivot = file.ReadVector2();
        rotate->speed = file.ReadFloat();
        rotate->loop = file.ReadBool();
    } else if (auto* video = dynamic_cast<SceneVideoSubAnimationState*>(&state)) {
        if (video->player != nullptr) {
            video->player->Read(file);
        }
    } else if (auto* follow = dynamic_cast<SceneFollowMouseSubAnimationState*>(&state)) {
        follow->state = file.ReadInt32();
        file.ReadVector2(); // reserved
        follow->homePosition = file.ReadVector2();
        follow->offset = file.ReadVector2();
        follow->dropStart = file.ReadVector2();
        follow->returnProgress = file.ReadFloat();
    } else if (auto* label = dynamic_cast<SceneTextLabelSubAnimationState*>(&state)) {
        label->typingTime = file.ReadFloat();
        label->typingProgress = file.ReadFloat();
        label->storeText = file.ReadBool();
        if (label->storeText) {
            label->text = file.ReadSizedWideString();
        }
    }
}

void WriteAnimationState(FileBinary& file, const SceneAnimationState& state)
{
    // Only filled slots are written, in slot order, with no mark of which slots were filled.
    for (int slot = 0; slot < SceneAnimationState::SlotCount; ++slot) {
        if (const SceneSubAnimationState* record = state.Get(slot)) {
            WriteSubAnimationState(file, *record);
        }
    }
}

void ReadAnimationState(FileBinary& file, SceneAnimationState& state)
{
    // The slots walked here are the reading tree's. A slot filled on one side and empty on the
    // other shifts every later record.
    for (int slot = 0; slot < SceneAnimationState::SlotCount; ++slot) {
        if (SceneSubAnimationState* record = state.Get(slot)) {
            ReadSubAnimationState(file, *record);
        }
    }
}

} // namespace SceneTools
