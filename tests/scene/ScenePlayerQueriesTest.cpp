/*
 * These tests check the query side of ScenePlayer: layer positions found by a piece of their path,
 * keys and controls gated by the input flag, clicks on the hovered layer, animation queries by
 * sub-animation kind, event subscribers, and the fatal messages of bad queries. Each test writes
 * its scene and builds a player through PlayerFixture's Make. MakeControls writes and starts the
 * scene "q", which several tests share. SetUp installs PressingControls as the global controls so
 * keys can be held or pressed, and TearDown installs a plain Controls again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneSubAnimation.h"
#include "scene/support/PlayerFixture.h"

using namespace LumoraEngine;
using LumoraTest::MessageOf;
using SceneTests::PressingControls;
using SceneTests::Scene;
using SceneTools::SceneLayer;
using SceneTools::ScenePlayer;

namespace {

class ScenePlayerQueriesTest : public SceneTests::PlayerFixture {
protected:
    ScenePlayerQueriesTest() : PlayerFixture("scene_queries") {}

    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The fixture keeps the pointer for Hold and Press, and Controls::Instance makes the
        // object global until TearDown replaces it.
        controls = new PressingControls();
        Controls::Instance(controls);
    }
    void TearDown() override
    {
        Controls::Instance(new Controls());
        PlayerFixture::TearDown();
    }

    // A scene "q" with controls, a text label, a slider and a fade animation; started.
    std::unique_ptr<ScenePlayer> MakeControls()
    {
        // "label" subscribes to "show" through map "m", while "plain" subscribes to both "show"
        // and "hide" through "both"; the subscriber tests count on these links. The button and
        // check box have a size so a click one unit inside lands on them.
        Write("data/scenes/q.xml",
              "<q><layers><ok type='button' size='10,10'/><box type='check_box' size='10,10'/>"
              "<name type='edit_box' text=\"'Anna'\"/><label type='text_label' maps='m'/>"
              "<volume type='slider' tick_count='5' tick='3'/><plain maps='both'/></layers>"
              "<maps><m><e event='show' animation='appear'/></m>"
              "<both><e event='show' animation='appear'/><e event='hide' animation='appear'/></both></maps>"
              "<animations><appear><fade time='0.25' alpha='0 1'/></appear></animations></q>");
        auto player = Make("data\\scenes\\q.xml");
        player->Start();
        return player;
    }

    // A press and a release over the layer's window: its one-update click.
    static void Click(SceneLayer& layer)
    {
        GUIWindow& window = *layer.GetWindow();
        // A point one unit right of and below the window's absolute position lies inside any
        // window at least that big, wherever the window sits.
        const Vector2 over = window.GetAbsolutePosition() + Vector2(1.0f, 1.0f);
        // One update with both flags set, then one with both cleared, makes the press and release
        // of a single click.
        window.Update(over, true, true);
        window.Update(over, false, false);
    }

    PressingControls* controls = nullptr;
};

} // namespace

TEST_F(ScenePlayerQueriesTest, LayerPositionsTakeTheFirstPathContainingTheText)
{
    Write("data/scenes/p.xml", Scene("p", "<front position='1,2'/><backdoor position='30,40'><frame position='5,6'/>"
                                          "</backdoor><door position='70,80'/>"));
    auto player = Make("data\\scenes\\p.xml");
    // Layer positions come back in scene coordinates, so the scene's own 100,200 is added to the
    // sum of the offsets along the layer path.
    player->SetPosition(Vector2(100.0f, 200.0f));
    EXPECT_FLOAT_EQ(player->GetPosition().y, 200.0f);
    // "door" is found first inside "backdoor", in document order.
    EXPECT_FLOAT_EQ(player->GetLayerPosX("door"), 130.0f);
    EXPECT_FLOAT_EQ(player->GetLayerPosY("door"), 240.0f);
    // "frame" is reached through "backdoor/frame", so x is 100+30+5=135; on the next line
    // "kdoor/fr" matches that same path, giving y 200+40+6=246.
    EXPECT_FLOAT_EQ(player->GetLayerPosX("frame"), 135.0f);
    EXPECT_FLOAT_EQ(player->GetLayerPosY("kdoor/fr"), 246.0f);
    // When no path contains the text, both coordinates are 0 and nothing is logged.
    EXPECT_FLOAT_EQ(player->GetLayerPosX("window"), 0.0f);
    EXPECT_FLOAT_EQ(player->GetLayerPosY("window"), 0.0f);
    // FindLayer wants the whole path.
    EXPECT_EQ(player->FindLayer("frame"), nullptr);
    EXPECT_NE(player->FindLayer("backdoor/frame"), nullptr);
    EXPECT_FALSE(player->IsLayer("/door"));
}

TEST_F(ScenePlayerQueriesTest, KeysAndControlsAnswerThroughTheInputGate)
{
    auto player = MakeControls();
    // SPACE is held from before, so it counts as pressed but not as pressed once, while A is
    // pressed in this frame and counts as both.
    controls->Hold("SPACE", true);
    controls->Press("A", true);
    // Box is clicked before ok, and each click happens while input is still enabled.
    Click(*player->FindLayer("box"));
    Click(*player->FindLayer("ok"));

    struct Case {
        const char* what;
        std::function<bool()> query;
        bool on;
    };
    const std::vector<Case> cases = {
        {"held key", [&] { return player->IsKeyPressed("space"); }, true},
        {"held key, once", [&] { return player->IsKeyPressedOnce("space"); }, false},
        {"pressed key", [&] { return player->IsKeyPressed("A"); }, true},
        {"pressed key, once", [&] { return player->IsKeyPressedOnce("a"); }, true},
        {"any key", [&] { return player->IsAnyKeyPressed(); }, true},
        {"any key, once", [&] { return player->IsAnyKeyPressedOnce(); }, true},
        {"clicked button", [&] { return player->IsButtonPushed("ok"); }, true},
        // A check box is a button; the click flipped its checked flag.
        {"clicked check box", [&] { return player->IsButtonPushed("box"); }, true},
        {"check box state", [&] { return player->GetCheckBoxState("box"); }, true},
        {"edit box", [&] { return player->GetEditBoxValue("name") == "Anna"; }, true},
        // Off, no layer is looked for: a missing path is no error.
        {"missing button", [&] { return player->IsButtonPushed("missing"); }, false},
    };
    // The same cases run with input enabled and then disabled; when disabled, every gated query
    // answers false, whatever the state of keys or controls.
    for (bool enabled : {true, false}) {
        player->SetInputEnabled(enabled);
        EXPECT_EQ(player->IsInputEnabled(), enabled);
        for (const Case& c : cases) {
            // With input enabled, a button that does not exist would be fatal, so that case runs
            // only with input disabled.
            if (enabled && std::string(c.what) == "missing button") {
                continue;
            }
            // For example, "held key, once" expects false in both passes, and "clicked button"
            // expects true only in the enabled pass.
            EXPECT_EQ(c.query(), enabled && c.on) << c.what << (enabled ? " (on)" : " (off)");
        }
    }
    // Input is still disabled here, so the edit box reads as empty text.
    EXPECT_EQ(player->GetEditBoxValue("name"), "");
    // Not one of the disabled queries, the missing button included, logged a message.
    EXPECT_EQ(MessageManager::Instance()->GetMessageCount(), 0u);

    // Not gated: the cursor and the slider.
    gui->SetCursorPosition(Vector2(12.5f, 7.25f), 0);
    EXPECT_FLOAT_EQ(player->GetCursorPosX(), 12.5f);
    EXPECT_FLOAT_EQ(player->GetCursorPosY(), 7.25f);
    // The slider answers both as text and, through the Value forms, as numbers.
    EXPECT_EQ(player->GetSliderTick("volume"), "3");
    EXPECT_EQ(player->GetSliderTickCount("volume"), "5");
    EXPECT_EQ(player->GetSliderTickValue("volume"), 3u);
    EXPECT_EQ(player->GetSliderTickCountValue("volume"), 5u);
}

TEST_F(ScenePlayerQueriesTest, ClickedOnLayerNeedsTheHoveredLayersWholePath)
{
    Write("data/scenes/h.xml", Scene("h", "<a><b><c/></b></a>"));
    auto player = Make("data\\scenes\\h.xml");
    player->Start();
    // The hovered flag is set on the innermost layer; the frame that follows lets the player take
    // it up before the mouse button is pressed.
    player->FindLayer("a/b/c")->GetWindow()->SetHovered(true);
    Frame(*player);
    controls->Press("MOUSE1", true);
    // Although c lies inside b, the click counts only for the hovered layer's own path.
    EXPECT_FALSE(player->IsClickedOnLayer("a/b"));
    EXPECT_TRUE(player->IsClickedOnLayer("a/b/c"));
    EXPECT_EQ(player->GetLayerUnderCursor(), player->FindLayer("a/b/c"));
}

TEST_F(ScenePlayerQueriesTest, AnimationsPlayedOnLayersAndAskedForByKind)
{
    auto player = MakeControls();
    SceneLayer* plain = player->FindLayer("plain");
    // Playing the named animation starts its fade sub-animation, which is queried by kind and
    // layer; no movement sub-animation was started.
    player->PlayAnimationOnLayer("appear", "plain");
    EXPECT_TRUE(player->IsPlayingAnimation("fade", "plain"));
    EXPECT_FALSE(player->IsAnimationComplete("fade", "plain"));
    EXPECT_FALSE(player->IsPlayingAnimation("movement", "plain"));
    std::vector<bool> complete;
    // The 0.25 s fade reads as complete only after the fourth frame, and alpha ends at 1, the
    // second value of "0 1".
    for (int i = 0; i < 4; ++i) {
        Frame(*player);
        complete.push_back(player->IsAnimationComplete("fade", "plain"));
    }
    EXPECT_EQ(complete, (std::vector<bool>{false, false, false, true}));
    EXPECT_FLOAT_EQ(plain->GetAlpha(), 1.0f);

    // From an element: played at once, the element's own values.
    GameTools::XMLNode<char> element("custom", "");
    GameTools::XMLNode<char>* fade = element.AddChild("fade", "");
    fade->SetAttribute("time", "1");
    fade->SetAttribute("alpha", "0.5 0.5");
    player->PlayAnimationOnLayer(&element, "plain");
    EXPECT_TRUE(player->IsPlayingAnimation("fade", "plain"));
    Frame(*player);
    EXPECT_FLOAT_EQ(plain->GetAlpha(), 0.5f);

    // Silent: complete and not playing, asked of nothing.
    player->SetSilent(true);
    EXPECT_TRUE(player->IsAnimationComplete("window", "missing"));
    EXPECT_FALSE(player->IsPlayingAnimation("window", "missing"));
}

TEST_F(ScenePlayerQueriesTest, EventsAndTheirSubscribers)
{
    auto player = MakeControls();
    std::vector<SceneLayer*> layers;
    // Event names match without regard to case ("SHOW" finds "show"). The count is returned, and
    // the vector is filled in layer order: label, then plain.
    EXPECT_EQ(player->GetLayersSubscribedToEvent("SHOW", layers), 2u);
    EXPECT_EQ(layers, (std::vector<SceneLayer*>{player->FindLayer("label"), player->FindLayer("plain")}));
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Only "plain" is subscribed to more than one event, and it is listed once for each event.
    EXPECT_EQ(player->FindMultiplySubscribedLayers(), (Pairs{{"plain", "show"}, {"plain", "hide"}}));

    // A name no map mentions: a warning, and the scene goes on.
    EXPECT_EQ(player->FireEvent("nobody", 2.0f), nullptr);
    const MessageManager& log = *MessageManager::Instance();
    ASSERT_EQ(log.GetMessageCount(), 1u);
    EXPECT_EQ(log.GetMessage(0).level, MessageManager::LevelWarning);
    // The log adds its own "!" to a warning.
    EXPECT_EQ(TrimCopy(WideToString(log.GetMessage(0).text)),
              "Scene 'q': Trying to fire event 'nobody', but there are no layers subscribed to this event!!");
    // A frame passes so the next check does not depend on state left by the warning.
    Frame(*player);
    // The filter "lab" keeps the event to layers whose path contains it, so "label" plays the fade
    // and "plain" does not, although both subscribe to "show". The filter and the time value 2 are
    // stored on the event.
    SceneTools::SceneEvent* show = player->FireEventOnLayers("Show", "lab", 2.0f);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->GetFilter(), "lab");
    EXPECT_FLOAT_EQ(show->GetTimeValue(), 2.0f);
    EXPECT_TRUE(player->IsPlayingAnimation("fade", "label"));
    EXPECT_FALSE(player->IsPlayingAnimation("fade", "plain"));
}

TEST_F(ScenePlayerQueriesTest, FatalMessages)
{
    auto player = MakeControls();
    std::vector<SceneLayer*> layers;
    // Each action is paired with the exact fatal message it must raise; the actions change
    // nothing, so they can run in any order against the same player.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { player->IsButtonPushed("nothing"); },
         "Scene 'q'. Function IsButtonPushed(): Can't find button 'nothing' in scene!"},
        {[&] { player->IsButtonPushed("name"); }, "Scene 'q'. Function IsButtonPushed(): Layer 'name' is not a button!"},
        {[&] { player->GetCheckBoxState("nothing"); },
         "Scene 'q'. Function GetCheckBoxState(): Can't find layer 'nothing' in scene!"},
        {[&] { player->GetCheckBoxState("ok"); },
         "Scene 'q'. Function GetCheckBoxState(): Layer 'ok' is not a checkbox!"},
        {[&] { player->GetEditBoxValue("nothing"); },
         "Scene 'q'. Function GetEditBoxValue(): Can't find layer 'nothing' in scene!"},
        {[&] { player->GetEditBoxValue("label"); },
         "Scene 'q'. Function GetEditBoxValue(): Layer 'label' is not an editbox!"},
        {[&] { player->PlayAnimationOnLayer("appear", "nothing"); },
         "Scene 'q'. Function PlayAnimationOnLayer(): Can't find layer with name 'nothing'!"},
        {[&] { player->PlayAnimationOnLayer("vanish", "plain"); },
         "Scene 'q' . Function PlayAnimationOnLayer(): Can't find animation with name 'vanish'!"},
        {[&] { player->IsAnimationComplete("fade", "nothing"); },
         "Scene 'q'. Function IsAnimationComplete(): Cannot find layer 'nothing'!"},
        {[&] { player->IsPlayingAnimation("fade", "nothing"); },
         "Scene 'q'. Function IsPlayingAnimation(): Cannot find layer 'nothing'!"},
        // A sub-animation kind, but not one a scene asks about.
        {[&] { player->IsAnimationComplete("window", "plain"); },
         "Scene 'q'. Function IsAnimationComplete(): Unknown sub animation type 'window'!"},
        {[&] { player->IsPlayingAnimation("Fade", "plain"); },
         "Scene 'q'. Function IsPlayingAnimation(): Unknown sub animation type 'Fade'!"},
        {[&] { player->GetLayersSubscribedToEvent("nobody", layers); },
         "GetLayersSubscribedToEvent(): Cannot find event 'nobody'!"},
        {[&] { player->GetSliderTick("plain"); }, "SceneLayerContainer::GetSliderTick: Cannot find slider 'plain'!"},
    };
    // MessageOf runs the action and returns the fatal message it raised.
    for (const auto& [action, message] : cases) {
        EXPECT_EQ(WideToString(MessageOf(action)), message);
    }
}
