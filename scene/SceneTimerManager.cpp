/*
 * Keeps the named one-shot timers of a scene and their saved form. SceneTimerManager owns heap
 * SceneTimer objects in a name-keyed map. UpdateAll advances every timer by the engine frame time,
 * and RemoveFinished deletes the finished ones. SaveState copies each timer into SceneTimerState
 * records owned by a SceneTimerManagerState, which writes and reads them in binary. LoadState
 * rebuilds every timer from those records.
 */
#include "scene/SceneTimerManager.h"

#include <cmath>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

// A record takes a short string (count and NUL) and two floats at least.
constexpr u64 kSmallestRecord = 2 + 4 + 4;

} // namespace

SceneTimer::SceneTimer(f32 duration, f32 elapsed) : m_elapsed(elapsed), m_duration(duration) {}

SceneTimer::~SceneTimer() = default;

SceneTimerState::SceneTimerState() = default;

SceneTimerState::SceneTimerState(const std::string& name_, f32 elapsed_, f32 duration_)
    : name(name_), elapsed(elapsed_), duration(duration_)
{
}

SceneTimerState::~SceneTimerState() = default;

SceneTimerManagerState::SceneTimerManagerState() = default;

SceneTimerManagerState::~SceneTimerManagerState() { Clear(); }

void SceneTimerManagerState::Clear()
{
    for (SceneTimerState* record : m_records) {
        delete record;
    }
    m_records.clear();
}

void SceneTimerManagerState::Write(FileBinary& file) const
{
    file.WriteUInt32(static_cast<u32>(m_records.size()));
    for (const SceneTimerState* record : m_records) {
        file.WriteString(record->name);
        file.WriteFloat(record->elapsed);
        file.WriteFloat(record->duration);
    }
}

void SceneTimerManagerState::Read(FileBinary& file)
{
    const u32 count = file.ReadUInt32();
    // The count is checked against the bytes left before anything is allocated; for example, 1000
    // timers need at least 10000 bytes.
    if (static_cast<u64>(count) * kSmallestRecord > file.GetRemaining()) {
        throw FileError(L"Failed to read " + std::to_wstring(count) + L" timers from '" + file.GetPath() + L"' file");
    }
    std::vector<SceneTimerState*> records;
    records.reserve(count);
    // If any read throws, the records read so far are deleted and the error is rethrown, with the
    // old records untouched.
    try {
        for (u32 i = 0; i < count; ++i) {
            auto record = std::make_unique<SceneTimerState>();
            record->name = file.ReadString();
            record->elapsed = file.ReadFloat();
            record->duration = file.ReadFloat();
            records.push_back(record.release());
        }
    } catch (...) {
        for (SceneTimerState* record : records) {
            delete record;
        }
        throw;
    }
    // Old records are dropped only after the whole list has been read.
    Clear();
    m_records.swap(records);
}

SceneTimerManager::SceneTimerManager() = default;

SceneTimerManager::~SceneTimerManager() { DeleteAll(); }

void SceneTimerManager::DeleteAll()
{
    for (auto& timer : m_timers) {
        delete timer.second;
    }
    m_timers.clear();
}

void SceneTimerManager::CreateTimer(const std::string& name, const Vector2& bounds)
{
    f32 duration = bounds.x;
    // With bounds (2, 5) the duration is random between them; (3, 0) gives 3, and (4, 4.00005)
    // gives 4.
    if (bounds.y > 0.0001f && std::fabs(bounds.x - bounds.y) > 0.0001f) {
        duration = RandomRange(bounds.x, bounds.y);
    }
    // operator[] makes a null slot for a new name, and deleting null does nothing; an existing
    // timer is replaced and starts again from 0.
    SceneTimer*& slot = m_timers[name];
    delete slot;
    slot = new SceneTimer(duration);
}

bool SceneTimerManager::IsTimerFinished(const std::string& name) const
{
    const SceneTimer* timer = GetTimer(name);
    return timer != nullptr && timer->IsFinished();
}

const SceneTimer* SceneTimerManager::GetTimer(const std::string& name) const
{
    const auto found = m_timers.find(name);
    return found == m_timers.end() ? nullptr : found->second;
}

void SceneTimerManager::UpdateAll()
{
    const TimerManager* timers = TimerManager::Instance();
    // With no timer manager, timers do not advance.
    const f32 step = timers != nullptr ? timers->GetFrameTime() : 0.0f;
    for (auto& timer : m_timers) {
        timer.second->Advance(step);
    }
}

void SceneTimerManager::RemoveFinished()
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second->IsFinished()) {
            delete it->second;
            // erase returns the next iterator, so removing an entry does not skip or invalidate
            // the loop.
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

// The caller owns the returned state.
SceneTimerManagerState* SceneTimerManager::CreateState() const { return new SceneTimerManagerState(); }

void SceneTimerManager::SaveState(SceneTimerManagerState& state) const
{
    // Clearing first keeps repeated saves into one state from piling up records.
    state.Clear();
    for (const auto& timer : m_timers) {
        state.GetRecords().push_back(
            new SceneTimerState(timer.first, timer.second->GetElapsed(), timer.second->GetDuration()));
    }
}

void SceneTimerManager::LoadState(const SceneTimerManagerState& state)
{
    // Every current timer is dropped; if two records share a name, the later one wins.
    DeleteAll();
    for (const SceneTimerState* record : state.GetRecords()) {
        SceneTimer*& slot = m_timers[record->name];
        delete slot;
        slot = new SceneTimer(record->duration, record->elapsed);
    }
}

} // namespace SceneTools
