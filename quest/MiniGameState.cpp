/*
 * Writes and reads a mini-game's seven-byte base state file. Also gives the alternative puzzle a
 * do-nothing base class whose only visible effect is logging its construction and destruction.
 */
#include "quest/MiniGameState.h"

#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "quest/SideFiles.h"

namespace QuestEngine {

using LumoraEngine::u8;

MiniGameStateBase::MiniGameStateBase() = default;

MiniGameStateBase::~MiniGameStateBase() = default;

void MiniGameStateBase::Save(const std::wstring& folder)
{
    // The file order is completed, in play, skipped, then play time, which is not the field
    // declaration order; Load reads these at offsets 0, 1, 2 and 3.
    WriteSideFile(FilePath(folder), [this](LumoraEngine::FileBinary& file) {
        file.WriteUInt8(completed);
        file.WriteUInt8(inPlay);
        file.WriteUInt8(skipped);
        file.WriteFloat(playTime);
    });
}

void MiniGameStateBase::Load(const std::wstring& folder)
{
    try {
        // Reading into a local buffer first means that a throw from the open or the read leaves
        // every member untouched.
        u8 bytes[kFileSize];
        OpenSideFile(FilePath(folder))->ReadBytes(bytes, kFileSize);
        completed = bytes[0] != 0 ? 1 : 0;
        inPlay = bytes[1] != 0 ? 1 : 0;
        skipped = bytes[2] != 0 ? 1 : 0;
        // The play time is copied with memcpy because offset 3 is not float-aligned in the buffer.
        std::memcpy(&playTime, bytes + 3, sizeof(playTime));
    } catch (const LumoraEngine::FileError& error) {
        LumoraEngine::LogText(error.GetMessage());
    }
}

HoAlternativeMinigameState::HoAlternativeMinigameState() = default;

HoAlternativeMinigameState::~HoAlternativeMinigameState() = default;

void HoAlternativeMinigameState::Save(const std::wstring&) {}

void HoAlternativeMinigameState::Load(const std::wstring&) {}

HoAlternativeMinigame::HoAlternativeMinigame(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts,
                                             SceneTools::SceneVariableManager* variables,
                                             GameTools::GameSoundManager* sounds, LumoraEngine::GUIWindow* parent)
    : m_keeper(keeper), m_texts(texts), m_variables(variables), m_sounds(sounds), m_parent(parent)
{
    LumoraEngine::LogText(L"HoAlternativeMinigame");
}

HoAlternativeMinigame::~HoAlternativeMinigame() { LumoraEngine::LogText(L"~HoAlternativeMinigame"); }

void HoAlternativeMinigame::Update(bool) {}

void HoAlternativeMinigame::GetHintRectangles(std::vector<HintRectangle>&) {}

bool HoAlternativeMinigame::IsCompleted() { return false; }

bool HoAlternativeMinigame::IsItemEarned() { return false; }

void HoAlternativeMinigame::SendFireflies(const LumoraEngine::Vector2&) {}

void HoAlternativeMinigame::SetRemainingItems(LumoraEngine::u32) {}

void HoAlternativeMinigame::Complete() {}

// The caller owns the returned state.
HoAlternativeMinigameState* HoAlternativeMinigame::CreateState() { return new HoAlternativeMinigameState(); }

void HoAlternativeMinigame::SaveState(HoAlternativeMinigameState&) {}

void HoAlternativeMinigame::LoadState(HoAlternativeMinigameState&) {}

} // namespace QuestEngine
