#pragma once

#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}
namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class SceneVariableManager;
}

namespace QuestEngine {

// The saved state of one mini-game, kept by the game-part state between openings and written as
// "base_info.mgs" into the mini-game's folder: u8 completed, u8 in play, u8 skipped, f32 play time.
class MiniGameStateBase {
public:
    static constexpr LumoraEngine::u32 kFileSize = 7;

    MiniGameStateBase();
    virtual ~MiniGameStateBase();

    // Writes "base_info.mgs" through a temporary file put in place; FileError reaches the caller,
    // the old file then stays whole.
    virtual void Save(const std::wstring& folder);
    // Reads all seven bytes before taking any; a missing or short file is logged as a message and
    // leaves the state as it was.
    virtual void Load(const std::wstring& folder);

    static std::wstring FilePath(const std::wstring& folder) { return folder + L"\\base_info.mgs"; }

    LumoraEngine::u8 inPlay = 0;
    LumoraEngine::u8 completed = 0;
    LumoraEngine::u8 skipped = 0;
    LumoraEngine::f32 playTime = 0.0f;
};

// The saved state of a puzzle played in place of a hidden-object scene; the puzzle's own state
// derives it and writes and reads its file.
class HoAlternativeMinigameState {
public:
    HoAlternativeMinigameState();
    virtual ~HoAlternativeMinigameState();

    virtual void Save(const std::wstring& path);
    virtual void Load(const std::wstring& path);
};

// What a hint shows while the alternative puzzle is played.
struct HintRectangle {
    LumoraEngine::f32 width = 0.0f;
    LumoraEngine::f32 height = 0.0f;
    LumoraEngine::f32 x = 0.0f;
    LumoraEngine::f32 y = 0.0f;
};

// A puzzle played in place of a hidden-object scene. Everything is empty or false here; the game's
// jigsaw gives the behaviour.
class HoAlternativeMinigame {
public:
    HoAlternativeMinigame(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts,
                          SceneTools::SceneVariableManager* variables, GameTools::GameSoundManager* sounds,
                          LumoraEngine::GUIWindow* parent);
    HoAlternativeMinigame(const HoAlternativeMinigame&) = delete;
    HoAlternativeMinigame& operator=(const HoAlternativeMinigame&) = delete;
    virtual ~HoAlternativeMinigame();

    virtual void Update(bool paused);
    virtual void GetHintRectangles(std::vector<HintRectangle>& out);
    virtual bool IsCompleted();
    virtual bool IsItemEarned();
    virtual void SendFireflies(const LumoraEngine::Vector2& point);
    virtual void SetRemainingItems(LumoraEngine::u32 count);
    virtual void Complete();
    virtual HoAlternativeMinigameState* CreateState();
    virtual void SaveState(HoAlternativeMinigameState& state);
    virtual void LoadState(HoAlternativeMinigameState& state);

    bool IsCursorVisible() const { return m_cursorVisible; }
    const std::string& GetCursorName() const { return m_cursorName; }

protected:
    GameTools::DataKeeper* m_keeper = nullptr;
    GUITools::GUITextTool* m_texts = nullptr;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    GameTools::GameSoundManager* m_sounds = nullptr;
    LumoraEngine::GUIWindow* m_parent = nullptr;
    bool m_cursorVisible = true;
    std::string m_cursorName = "default";
};

} // namespace QuestEngine
