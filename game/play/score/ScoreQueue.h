#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Types.h"

namespace TheGame {

class ScoreState;

// One record of the score queue.
struct ScoreRecord {
    std::string name;
    LumoraEngine::i32 value = 0;
    std::string secondName;
    bool flag = false;
};

// An ordered queue of score records with a set of names; carried from level to level through the
// profile's score state.
class ScoreQueue {
public:
    ScoreQueue();
    ScoreQueue(const ScoreQueue&) = delete;
    ScoreQueue& operator=(const ScoreQueue&) = delete;
    ~ScoreQueue();

    // The queue is emptied and refilled with copies of the state's records; the names are copied.
    void LoadFromState(const ScoreState& state);
    // The state's records and queue names become copies of the queue's.
    void SaveToState(ScoreState& state) const;

    std::deque<std::unique_ptr<ScoreRecord>>& GetRecords() { return m_records; }
    std::set<std::string>& GetNames() { return m_names; }

private:
    std::deque<std::unique_ptr<ScoreRecord>> m_records;
    std::set<std::string> m_names;
};

} // namespace TheGame
