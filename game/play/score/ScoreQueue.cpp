/*
 * Copies score records both ways between the queue, which owns each record through a unique
 * pointer, and the flat records of the profile's ScoreState, keeping their order.
 */
#include "game/play/score/ScoreQueue.h"

#include "game/session/ScoreState.h"

namespace TheGame {

ScoreQueue::ScoreQueue() = default;

ScoreQueue::~ScoreQueue() = default;

void ScoreQueue::LoadFromState(const ScoreState& state)
{
    // Clearing first keeps a second load from adding to the records already held.
    m_records.clear();
    for (const SavedScoreRecord& saved : state.records) {
        auto record = std::make_unique<ScoreRecord>();
        record->name = saved.name;
        record->value = saved.value;
        record->secondName = saved.secondName;
        record->flag = saved.flag;
        m_records.push_back(std::move(record));
    }
    m_names = state.queueNames;
}

void ScoreQueue::SaveToState(ScoreState& state) const
{
    // The state's old records are dropped so that only the queue's are saved.
    state.records.clear();
    for (const auto& record : m_records) {
        state.records.push_back({record->name, record->secondName, record->value, record->flag});
    }
    state.queueNames = m_names;
}

} // namespace TheGame
