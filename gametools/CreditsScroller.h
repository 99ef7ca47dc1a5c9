#pragma once

#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine
namespace GUITools {
class GUITextTool;
}

namespace GameTools {

struct CreditsScrollerSettings {
    LumoraEngine::f32 speed = 0.0f; // GUI units per second
    bool loop = false;              // start again after the last line has left
    bool showEndTitle = false;      // after the last block show "credits/block_end/title" and hold it
    // The bands of y from the bottom: alpha rises over the first, is 1 over the second, falls over
    // the third.
    LumoraEngine::f32 fadeInHeight = 0.0f;
    LumoraEngine::f32 fullHeight = 0.0f;
    LumoraEngine::f32 fadeOutHeight = 0.0f;
    // Extra scroll distances before the next line.
    LumoraEngine::f32 lineSpacing = 0.0f;
    LumoraEngine::f32 titleSpacing = 0.0f;
    LumoraEngine::f32 blockGap = 0.0f;
    std::string titleFont;
    std::string textFont;
};

// The credits: lines of text and logo images read block by block from the text table
// ("credits/block_NN/title", "credits/block_NN/text_NN", "credits/block_NN/image" naming a file under
// "logos\"), rising from the bottom of a band, fading in, staying, fading out and destroyed.
class CreditsScroller {
public:
    CreditsScroller(const CreditsScrollerSettings& settings, GUITools::GUITextTool* texts,
                    const LumoraEngine::Vector2& position, LumoraEngine::GUIWindow* parent);
    CreditsScroller(const CreditsScroller&) = delete;
    CreditsScroller& operator=(const CreditsScroller&) = delete;
    ~CreditsScroller();

    // Once a frame, with the timer manager's frame time.
    void Update();
    void SetVisible(bool visible);
    bool IsVisible() const;
    bool IsFinished() const { return m_finished; }

    const std::vector<LumoraEngine::GUITextLabel*>& GetLines() const { return m_lines; }
    const std::vector<LumoraEngine::GUIWindow*>& GetImages() const { return m_images; }
    LumoraEngine::GUIWindow* GetContainer() const { return m_container; }

private:
    enum class LineKind { Text, Title, EndTitle };

    bool AddNextBlock();
    void AddLine(const std::wstring& text, LineKind kind);
    std::string BlockId(const std::string& tail) const;
    std::string LineId(LumoraEngine::i32 line) const;
    LumoraEngine::f32 AlphaAt(LumoraEngine::f32 y, LumoraEngine::f32 lowestBandY) const;
    void TestThreshold();

    CreditsScrollerSettings m_settings;
    GUITools::GUITextTool* m_texts = nullptr;
    LumoraEngine::GUIWindow* m_container = nullptr;
    std::vector<LumoraEngine::GUITextLabel*> m_lines;
    std::vector<LumoraEngine::GUIWindow*> m_images;
    LumoraEngine::GUITextLabel* m_endTitle = nullptr;
    LumoraEngine::i32 m_block = -1;
    LumoraEngine::i32 m_line = 0;
    LumoraEngine::f32 m_distance = 0.0f;
    LumoraEngine::f32 m_threshold = 0.0f;
    bool m_endTitleShown = false;
    bool m_noMore = false;
    bool m_finished = false;
};

} // namespace GameTools
