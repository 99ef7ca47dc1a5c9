#pragma once

#include <vector>

#include "game/play/puzzle/PiecesManagerBase.h"
#include "quest/MiniGameState.h"

namespace TheGame {

class HoPuzzleState;

namespace HoPuzzle {

// The hidden-object jigsaw's pieces: every piece of the layout is dealt, in an order shuffled with the
// C runtime's rand() (in tutorial mode piece 0 stays first). Placed pieces count twice: in total and
// towards the item the lamps are lighting.
class PiecesManager : public PiecesManagerBase {
public:
    PiecesManager(LumoraEngine::GUIWindow* panelWindow, LumoraEngine::GUIWindow* pictureWindow,
                  GameTools::TexturePack* pack, LumoraEngine::u32 slotCount, LumoraEngine::u32 neighbourOrder,
                  LumoraEngine::f32 radius, const GameTools::XMLNode<char>& layoutRoot,
                  GameTools::GameSoundManager* sounds, bool tutorial);

    // One frame; in tutorial mode only piece 0 can be taken up.
    void Update(bool tutorialMode);
    // Places pieces at once, from random panel slots (never slot 0 with the tutorial flag), until no
    // more than count pieces are left unplaced or no slot is eligible; the panel then closes ranks.
    void SetRemainingPieces(LumoraEngine::u32 count);
    // A random panel piece's rectangle on the panel and the one it fills at home, in GUI coordinates;
    // nothing without a panel piece.
    void GetHintRectangles(std::vector<QuestEngine::HintRectangle>& out) const;
    void SaveState(HoPuzzleState& state) const;
    // A state that does not fit the layout and the panel is logged and the jigsaw stays as dealt.
    // Answers whether the state was taken.
    bool LoadState(const HoPuzzleState& state);

    LumoraEngine::u32 GetPlacedCount() const { return m_placedCount; }
    LumoraEngine::u32 GetTowardsItem() const { return m_towardsItem; }
    void SetTowardsItem(LumoraEngine::u32 count) { m_towardsItem = count; }
    bool IsTutorial() const { return m_tutorial; }

private:
    LumoraEngine::u32 m_placedCount = 0;
    LumoraEngine::u32 m_towardsItem = 0;
    bool m_tutorial = false;
    LumoraEngine::GUIWindow* m_pictureWindow = nullptr;
};

} // namespace HoPuzzle
} // namespace TheGame
