/*
 * Tests scene animations built from inline scene XML. They cover the sub-animation slots each
 * control type gets, how fades, window and control kinds and text labels apply their elements over
 * time, and how scene variables fill attributes and texts. They also cover how maps subscribe
 * layers to events and how layer and animation state round-trips through state records. Load wraps
 * the XML in <scene>, creates the layers with the fixture's SceneVariableManager under the GUI
 * root window, then parses the animations. Frame steps the GUI timers before updating the layers.
 * Fatal errors are caught through MessageOf and compared as text, and logged errors through
 * ErrorCount.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUITextTool.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneEvent.h"
#include "scene/SceneFadeSubAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneTextLabelSubAnimation.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using namespace SceneTools;
using GameTools::XMLNode;
using LumoraTest::MessageOf;

namespace {

// Turns a wide message into narrow text so it can be compared with string literals.
std::string Text(const std::wstring& message) { return WideToString(message); }

// One scene's layers (controls made from "type", "position" and "size") and its animations.
struct TestScene {
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneLayerContainer> layers;
    std::unique_ptr<SceneAnimationContainer> animations;

    // Paths such as "p/a" or "bar/up" reach nested layers.
    SceneLayer* operator[](const std::string& path) const { return layers->FindLayer(path, ""); }
    SceneAnimationDescription* Animation(const std::string& name) const { return animations->FindAnimation(name); }
    template <class T>
    T* Control(const std::string& path) const
    {
        // dynamic_cast yields null when the layer's window is not a T.
        return dynamic_cast<T*>((*this)[path]->GetWindow());
    }
};

class SceneAnimationTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // The hovered-layer registry is process-wide, so it is cleared on both sides of each test.
        HoveredLayerRegistry::Instance().Clear();
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        HoveredLayerRegistry::Instance().Clear();
        GUIFixture::TearDown();
    }

    // layerContext reaches the container; EditTextIsQuotedOrATextId passes a GUITextTool through
    // it for text ids.
    TestScene Load(const std::string& xml, void* layerContext = nullptr)
    {
        TestScene scene;
        XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString("<scene>" + xml + "</scene>", raw);
        scene.tree.reset(raw);
        scene.layers = std::make_unique<SceneLayerContainer>(raw, nullptr, &variables, layerContext,
                                                             gui->GetRootWindow());
        // EXPECT rather than ASSERT, so the scene is still returned when layer creation fails.
        EXPECT_TRUE(scene.layers->CreateLayers(false));
        scene.animations = std::make_unique<SceneAnimationContainer>(raw);
        return scene;
    }

    // One frame of the given length: the timers, then the layers.
    static void Frame(const TestScene& scene, u32 milliseconds)
    {
        // Timers are stepped before the layer update, so layers see this frame's time.
        StepFrame(milliseconds);
        scene.layers->Update();
    }

    static size_t ErrorCount(const std::string& text)
    {
        // Matches the text anywhere in each error, so each matching error counts once.
        size_t count = 0;
        for (const std::wstring& error : Errors()) {
            count += Text(error).find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    SceneVariableManager variables;
};

// ---------------------------------------------------------------------------------------------
// Framework

TEST_F(SceneAnimationTest, SlotsFollowTheControlType)
{
    // Control type of "type", then the control kind (10 to 15) the layer gets; -1 for none.
    const std::pair<const char*, int> cases[] = {
        {"window", -1},     {"button", SubAnimationButton}, {"check_box", SubAnimationCheckBox},
        {"slider", SubAnimationSlider}, {"scroll_area", SubAnimationScrollArea},
        {"text_label", SubAnimationTextLabel}, {"edit_box", SubAnimationEditBox},
    };
    // For every type the fade and window slots exist; among the control slots only the type's own
    // kind exists, and a plain window has none.
    for (const auto& [type, kind] : cases) {
        SCOPED_TRACE(type);
        TestScene scene = Load(std::string("<layers><a type='") + type + "'/></layers>");
        SceneAnimation* animation = scene["a"]->GetAnimation();
        ASSERT_NE(animation, nullptr);
        EXPECT_NE(animation->GetSubAnimation(SubAnimationFade), nullptr);
        EXPECT_NE(animation->GetSubAnimation(SubAnimationWindow), nullptr);
        for (int id = SubAnimationButton; id <= SubAnimationEditBox; ++id) {
            EXPECT_EQ(animation->GetSubAnimation(id) != nullptr, id == kind) << id;
        }
        // The window kind and the control kind run from the start; the fade waits.
        EXPECT_TRUE(animation->IsPlayingSubAnimation(SubAnimationWindow));
        EXPECT_FALSE(animation->IsPlayingSubAnimation(SubAnimationFade));
        // Text label and edit box kinds are not required to play from the start; every other
        // control kind is.
        if (kind >= 0 && kind != SubAnimationTextLabel && kind != SubAnimationEditBox) {
            EXPECT_TRUE(animation->IsPlayingSubAnimation(kind));
        }
    }
}

TEST_F(SceneAnimationTest, UnsuitableChildIsLoggedAndItsSiblingsPlay)
{
    // Layer a is a plain window, so the button element has no slot. One error is logged, while the
    // fade and window elements still apply, giving cursor "hand".
    TestScene scene = Load("<layers><a/></layers>"
                           "<animations><show><fade time='1' alpha='0 1'/><button selection='b'/>"
                           "<window cursor='hand'/></show></animations>");
    SceneLayer* a = scene["a"];
    a->PlayAnimation(scene.Animation("show"), 0.0f, 0.0f, false);
    EXPECT_EQ(ErrorCount("(SceneAnimation::Change): it's not suitable animation"), 1u);
    EXPECT_TRUE(a->IsSubAnimationPlaying(SubAnimationFade));
    EXPECT_EQ(a->GetCursorName(), "hand");
    EXPECT_TRUE(a->IsAnimationPlaying(scene.Animation("show")));
}

TEST_F(SceneAnimationTest, AttributeReferencesReadSceneVariables)
{
    variables.SetVariable("v", "7.5");
    // A 300-character name checks that long references are not cut short.
    variables.SetVariable(std::string(300, 'n'), "long");
    struct Case {
        const char* value;
        bool withManager;
        std::string expected;
    };
    const std::string longName = "%" + std::string(300, 'n') + "%";
    // "%v%" gives 7.5 and "%%" an empty name, hence "". An unclosed or lone % stays as text, and
    // an unknown name gives "". Without a manager the text is kept, and every case returns true.
    const Case cases[] = {
        {"%v%", true, "7.5"},  {"%%", true, ""},       {"%", true, "%"},         {"%v", true, "%v"},
        {"v%", true, "v%"},    {"%missing%", true, ""}, {"%v%", false, "%v%"}, {longName.c_str(), true, "long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string out = "old";
        // out starts as "old", so a case that wrote nothing would show up.
        EXPECT_TRUE(ReadAttributeValue(c.value, c.withManager ? &variables : nullptr, out));
        EXPECT_EQ(out, c.expected);
    }
    std::string unchanged = "old";
    // A null value returns false and leaves out untouched.
    EXPECT_FALSE(ReadAttributeValue(nullptr, &variables, unchanged));
    EXPECT_EQ(unchanged, "old");

    // Typed values parse the variable's text with the engine's parsers.
    f32 number = 0.0f;
    ReadAttributeValue("%v%", &variables, number);
    EXPECT_FLOAT_EQ(number, 7.5f);
    bool flag = true;
    // Expected results of the typed readers: "true" gives false, "3" gives the vector (3, 0), and
    // "abc" gives a count of 0.
    ReadAttributeValue("true", &variables, flag);
    EXPECT_FALSE(flag);
    Vector2 vector;
    ReadAttributeValue("3", &variables, vector);
    EXPECT_EQ(vector.x, 3.0f);
    EXPECT_EQ(vector.y, 0.0f);
    u32 count = 0;
    ReadAttributeValue("abc", &variables, count);
    EXPECT_EQ(count, 0u);
}

TEST_F(SceneAnimationTest, CompleteIsTrueForExactlyOneUpdate)
{
    // A 0.25 s fade played from 0, with 100 ms frames.
    TestScene scene = Load("<layers><a/></layers><animations><show><fade time='0.25' alpha='0 1'/></show>"
                           "</animations>");
    SceneLayer* a = scene["a"];
    a->PlayAnimation(scene.Animation("show"), 0.0f, 0.0f, false);
    std::vector<bool> complete;
    std::vector<bool> playing;
    for (int i = 0; i < 6; ++i) {
        Frame(scene, 100);
        complete.push_back(a->IsSubAnimationComplete(SubAnimationFade));
        playing.push_back(a->IsAnimationPlaying(scene.Animation("show")));
    }
    // The fade ends in the third update (0.3 s); complete in the fourth only.
    EXPECT_EQ(complete, (std::vector<bool>{false, false, false, true, false, false}));
    // IsAnimationPlaying already turns false in the third update, one update before the complete
    // flag shows.
    EXPECT_EQ(playing, (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_FLOAT_EQ(a->GetAlpha(), 1.0f);

    // A layer update of a completed animation on the same frame: IsAnimationComplete agrees.
    a->PlayAnimation(scene.Animation("show"), 0.0f, 0.0f, true);
    EXPECT_FALSE(a->IsAnimationComplete(scene.Animation("show")));
    Frame(scene, 10);
    EXPECT_TRUE(a->IsAnimationComplete(scene.Animation("show")));
}

TEST_F(SceneAnimationTest, FadeFollowsTheLayerTime)
{
    TestScene scene = Load("<layers><a/></layers><animations><show><fade time='2' alpha='0 1'/></show>"
                           "<loop><fade time='1' alpha='0 1' loop='1'/></loop></animations>");
    SceneLayer* a = scene["a"];
    a->SetLayerTime(10.0f);
    auto* fade = static_cast<SceneFadeSubAnimation*>(a->GetAnimation()->GetSubAnimation(SubAnimationFade));
    // Start 10 plus offset 0.5 makes the 2 s fade run from 10.5 to 12.5: at 10.4 the alpha is 0,
    // at 11.5 it is (11.5 - 10.5) / 2 = 0.5, and at 12.5 it is 1.
    fade->Change(scene.Animation("show")->GetSubAnimation(0)->GetElement(), 10.0f, 0.0f, 0.5f, false);
    const std::pair<f32, f32> table[] = {{10.4f, 0.0f}, {11.5f, 0.5f}, {12.5f, 1.0f}};
    for (const auto& [time, alpha] : table) {
        fade->Update(time);
        EXPECT_NEAR(a->GetAlpha(), alpha, 1e-4f) << time;
    }
    // Still playing at its exact end; the next update past 12.5 stops it.
    EXPECT_TRUE(fade->IsPlaying());
    fade->Update(12.6f);
    EXPECT_FALSE(fade->IsPlaying());

    // A negative start offset draws the start within one fade time.
    SetRandomSeed(5);
    fade->Change(scene.Animation("show")->GetSubAnimation(0)->GetElement(), 10.0f, 0.0f, -1.0f, false);
    EXPECT_GE(fade->GetStartTime(), 10.0f);
    EXPECT_LE(fade->GetStartTime(), 12.0f);

    // Looping: d = 2.3 shows d = 0.3; a whole multiple shows the to alpha; a huge layer time ends.
    fade->Change(scene.Animation("loop")->GetSubAnimation(0)->GetElement(), 0.0f, 0.0f, 0.0f, false);
    fade->Update(2.3f);
    EXPECT_NEAR(a->GetAlpha(), 0.3f, 1e-4f);
    fade->Update(2.0f);
    EXPECT_NEAR(a->GetAlpha(), 1.0f, 1e-4f);
    fade->Update(1e7f);
    EXPECT_TRUE(fade->IsPlaying());

    // Instant: the to alpha at once, and the time stays 0 for a later change without "time".
    fade->Change(scene.Animation("show")->GetSubAnimation(0)->GetElement(), 0.0f, 0.0f, 0.0f, true);
    EXPECT_FLOAT_EQ(a->GetAlpha(), 1.0f);
    EXPECT_FALSE(fade->IsPlaying());
    // The time is 0 even though the element's time is 2: the instant change does not keep it.
    EXPECT_EQ(fade->GetTime(), 0.0f);
}

TEST_F(SceneAnimationTest, SceneDataErrorsAreFatal)
{
    // The name clash alone is enough; the second <a/> has no elements.
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers/><animations><a><fade/></a><a/></animations>"); })),
              "Animation with name 'a' already exist in scene!");
    // Element type names are case-sensitive, so "Fade" is rejected just like "bounce".
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers/><animations><a><Fade/></a></animations>"); })),
              "SceneSubAnimationDescription: Unknown 'Fade' animation type");
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers/><animations><a><bounce/></a></animations>"); })),
              "SceneSubAnimationDescription: Unknown 'bounce' animation type");
    TestScene scene = Load("<layers><a/></layers>");
    // Asking a plain window layer about a control slot it lacks is fatal, and the message names
    // the numeric type.
    EXPECT_EQ(Text(MessageOf([&] { scene["a"]->IsSubAnimationPlaying(SubAnimationButton); })),
              "IsPlayingSubAnimation: Cannot find sub animation with type 10");
    EXPECT_EQ(Text(MessageOf([&] { scene["a"]->IsSubAnimationComplete(SubAnimationEditBox); })),
              "IsSubAnimationComplete: Cannot find sub animation with type 15");
    SceneAnimationContext context;
    // 16 is one past the edit box kind (15), so CreateSubAnimation rejects it.
    EXPECT_EQ(Text(MessageOf([&] { SceneAnimation::CreateSubAnimation(16, context); })),
              "Unknown subanimation type 16");
}

TEST_F(SceneAnimationTest, StateRoundTripsEveryFlagAndField)
{
    TestScene scene = Load("<layers><a/></layers><animations><show><fade time='2' alpha='0.2 0.8' loop='1'/>"
                           "</show></animations>");
    SceneLayer* a = scene["a"];
    // After one 100 ms frame the looping 2 s fade is still playing when the state is saved.
    a->PlayAnimation(scene.Animation("show"), 1.0f, 0.5f, false);
    Frame(scene, 100);
    std::unique_ptr<SceneAnimationState> state = a->GetAnimation()->CreateState();
    a->GetAnimation()->SaveState(*state);
    // The record has a slot for exactly those ids, up to SlotCount, where the animation has a
    // sub-animation.
    for (int id = 0; id < SceneAnimationState::SlotCount; ++id) {
        EXPECT_EQ(state->Get(id) != nullptr, a->GetAnimation()->GetSubAnimation(id) != nullptr) << id;
    }
    auto* fade = dynamic_cast<SceneFadeSubAnimationState*>(state->Get(SubAnimationFade));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->typeId, SubAnimationFade);
    EXPECT_FALSE(fade->neverStarted);
    EXPECT_TRUE(fade->playing);
    EXPECT_TRUE(fade->wasPlaying);
    EXPECT_FALSE(fade->justFinished);
    EXPECT_EQ(fade->time, 2.0f);
    EXPECT_TRUE(fade->loop);

    // Each flag comes back to itself in a fresh scene.
    fade->playing = false;
    fade->justFinished = true;
    // A fresh scene without the show animation still gets the fade's flags and start time from the
    // record.
    TestScene other = Load("<layers><a/></layers>");
    other["a"]->GetAnimation()->LoadState(*state);
    const SceneSubAnimation* restored = other["a"]->GetAnimation()->GetSubAnimation(SubAnimationFade);
    EXPECT_FALSE(restored->IsNeverStarted());
    EXPECT_FALSE(restored->IsPlaying());
    EXPECT_TRUE(restored->WasPlaying());
    EXPECT_TRUE(restored->IsJustFinished());
    EXPECT_EQ(static_cast<const SceneFadeSubAnimation*>(restored)->GetStartTime(), fade->startTime);
}

// A fade that never ran stores the record's defaults, not the layer's alpha it was made with, and a
// never-started record leaves a fade's own values alone.
TEST_F(SceneAnimationTest, NeverStartedFadeKeepsTheRecordDefaults)
{
    TestScene scene = Load("<layers><a alpha='0.3'/></layers>");
    SceneAnimation* animation = scene["a"]->GetAnimation();
    auto* fade = static_cast<SceneFadeSubAnimation*>(animation->GetSubAnimation(SubAnimationFade));
    // The fade starts from the layer's own alpha of 0.3.
    ASSERT_FLOAT_EQ(fade->GetAlpha().x, 0.3f);
    std::unique_ptr<SceneAnimationState> state = animation->CreateState();
    auto* record = dynamic_cast<SceneFadeSubAnimationState*>(state->Get(SubAnimationFade));
    ASSERT_NE(record, nullptr);
    // The record is filled with other values first, so the overwrite is visible: a never-started
    // fade writes time 0, alpha (1, 1), no loop and start 0.
    record->time = 4.0f;
    record->alpha = LumoraEngine::Vector2(0.5f, 0.6f);
    record->loop = true;
    record->startTime = 2.0f;
    animation->SaveState(*state);
    EXPECT_TRUE(record->neverStarted);
    EXPECT_EQ(record->time, 0.0f);
    EXPECT_EQ(record->alpha.x, 1.0f);
    EXPECT_EQ(record->alpha.y, 1.0f);
    EXPECT_FALSE(record->loop);
    EXPECT_EQ(record->startTime, 0.0f);

    // The record is changed again but stays marked never started; LoadState then keeps the fade's
    // 0.3 alpha and time 0.
    record->alpha = LumoraEngine::Vector2(0.5f, 0.6f);
    record->time = 4.0f;
    animation->LoadState(*state);
    EXPECT_TRUE(fade->IsNeverStarted());
    EXPECT_FLOAT_EQ(fade->GetAlpha().x, 0.3f);
    EXPECT_FLOAT_EQ(fade->GetAlpha().y, 0.3f);
    EXPECT_EQ(fade->GetTime(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Layers and event maps

TEST_F(SceneAnimationTest, MapsSubscribeLayersToEvents)
{
    const std::string animations = "<animations><show><fade time='0' alpha='1 0.5'/></show></animations>";
    // maps=' one | two' subscribes a to both maps, despite the spaces. "Open", "open" and "OPEN"
    // are looked up as one event, which gets two subscriptions, x and y, both from a.
    TestScene scene = Load("<layers><a maps=' one | two'/><b/></layers>"
                           "<maps><one><x event='Open' animation='show'/></one>"
                           "<two><y event='open' animation='show' start_time='0,0'/><z event='close' animation='show'/>"
                           "</two></maps>" + animations);
    SceneEventManager events;
    scene.layers->SubscribeLayersToMaps(scene.tree.get(), events, *scene.animations);
    ASSERT_NE(events.FindEvent("OPEN"), nullptr);
    ASSERT_NE(events.FindEvent("close"), nullptr);
    std::vector<SceneLayer*> layers;
    EXPECT_EQ(events.FindEvent("open")->GetSubscriptions(layers), 2u);
    // Firing open plays show (time 0, alpha 1 to 0.5) on a; the alpha is checked after one frame.
    events.FindEvent("open")->Fire(0.0f, "", false);
    Frame(scene, 10);
    EXPECT_FLOAT_EQ(scene["a"]->GetAlpha(), 0.5f);

    // A missing map is fatal for a top-level or a nested layer alike. An entry without an
    // animation gives "Wrong map!", and an unknown animation names the layer.
    const struct {
        std::string xml;
        std::string message;
    } errors[] = {
        {"<layers><a maps='none'/></layers><maps/>", "Layer 'a': Cannot find map 'none'!"},
        {"<layers><p><a maps='m'/></p></layers>", "Layer 'a': Cannot find map 'm'!"},
        {"<layers><a maps='m'/></layers><maps><m><x event='e'/></m></maps>", "Wrong map!"},
        {"<layers><a maps='m'/></layers><maps><m><x event='e' animation='gone'/></m></maps>",
         "Subscribing layer 'a': Unknown animation: gone"},
    };
    for (const auto& e : errors) {
        TestScene bad = Load(e.xml);
        // Each bad scene gets its own event manager, so no earlier subscription carries over.
        SceneEventManager badEvents;
        EXPECT_EQ(Text(MessageOf([&] {
                      bad.layers->SubscribeLayersToMaps(bad.tree.get(), badEvents, *bad.animations);
                  })),
                  e.message);
    }
}

TEST_F(SceneAnimationTest, SliderMapAndVariableManager)
{
    TestScene scene = Load("<layers><s type='slider' tick_count='5' tick='3'/><w/></layers>");
    // Tick and tick count come back as written in the slider's attributes.
    EXPECT_EQ(scene.layers->GetSliderTick("s"), 3u);
    EXPECT_EQ(scene.layers->GetSliderTickCount("s"), 5u);
    // w is a plain window, so asking for its tick is fatal.
    EXPECT_EQ(Text(MessageOf([&] { scene.layers->GetSliderTick("w"); })),
              "SceneLayerContainer::GetSliderTick: Cannot find slider 'w'!");

    SceneVariableManager other;
    // Swapping the manager on the container reaches the slider sub-animation that already exists.
    scene.layers->SetVariableManager(&other);
    EXPECT_EQ(scene["s"]->GetAnimation()->GetSubAnimation(SubAnimationSlider)->GetVariableManager(), &other);
}

TEST_F(SceneAnimationTest, LayerStateRoundTripsEveryField)
{
    const std::string xml = "<layers><p size='100,100'><a size='10,20'/></p><m flip_uv='v'/></layers>";
    TestScene scene = Load(xml);
    SceneLayer* a = scene["p/a"];
    // A 250 ms frame gives the layer a time above 0 to save.
    Frame(scene, 250);
    a->SetVisible(false);
    a->SetEnabled(false);
    a->SetPosition(Vector2(5.0f, 6.0f));
    a->SetScale(Vector2(2.0f, 3.0f));
    a->SetCursorName("hand");
    a->SetColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
    a->SetDepth(4);
    a->SetMirrored(true);
    a->GetSprite()->SetRotationAbout(30.0f, Vector2(1.0f, 2.0f));
    a->SetEmbeddedSceneState("open");
    std::unique_ptr<SceneLayerContainerState> state = scene.layers->CreateState();
    scene.layers->SaveState(*state);

    // A second scene from the same XML, so its layer count and order match the state.
    TestScene other = Load(xml);
    other.layers->LoadState(*state);
    SceneLayer* b = other["p/a"];
    EXPECT_GT(a->GetLayerTime(), 0.0f);
    EXPECT_EQ(b->GetLayerTime(), a->GetLayerTime());
    EXPECT_FALSE(b->GetWindow()->IsOwnVisible());
    EXPECT_FALSE(b->GetWindow()->IsOwnEnabled());
    EXPECT_EQ(b->GetPosition().x, 5.0f);
    EXPECT_EQ(b->GetPosition().y, 6.0f);
    EXPECT_EQ(b->GetScale().y, 3.0f);
    // The size is the stored size times the scale: 10 x 2 = 20.
    EXPECT_EQ(b->GetWindow()->GetSize().x, 20.0f);
    EXPECT_EQ(b->GetCursorName(), "hand");
    EXPECT_FLOAT_EQ(b->GetSprite()->GetColor().b, 0.3f);
    // The colour's alpha of 0.4 is what GetAlpha reports.
    EXPECT_FLOAT_EQ(b->GetAlpha(), 0.4f);
    EXPECT_EQ(b->GetDepthOffset(), 4);
    // Depth is the layer's order plus the saved offset of 4.
    EXPECT_EQ(b->GetDepth(), b->GetOrder() + 4);
    EXPECT_TRUE(b->IsMirrored());
    EXPECT_FLOAT_EQ(b->GetSprite()->GetRotation(), 30.0f);
    EXPECT_EQ(b->GetSprite()->GetRotationPivot().y, 2.0f);
    EXPECT_EQ(b->GetEmbeddedSceneState(), "open");
    // Layer records carry their animation state, including the window slot.
    ASSERT_NE(state->layers[1]->animation, nullptr);
    EXPECT_NE(state->layers[1]->animation->Get(SubAnimationWindow), nullptr);

    // A layer saved unmirrored comes back unmirrored, whatever its current flag.
    EXPECT_TRUE(other["m"]->IsMirrored());
    scene["m"]->SetMirrored(false);
    // Saving into the same state object overwrites its records.
    scene.layers->SaveState(*state);
    other.layers->LoadState(*state);
    EXPECT_FALSE(other["m"]->IsMirrored());

    TestScene fewer = Load("<layers><a/></layers>");
    // A state made from three layers is refused by a one-layer container, and both counts appear
    // in the message.
    EXPECT_EQ(Text(MessageOf([&] { fewer.layers->LoadState(*state); })),
              "Error loading layer container state: Number of layers in container(1) and in state(3) is different! "
              "Probably wrong state object is used to load.");
}

// ---------------------------------------------------------------------------------------------
// GUI control kinds

TEST_F(SceneAnimationTest, ControlKindsApplyTheLayerElement)
{
    variables.SetVariable("ticks", "1");
    TestScene scene = Load(
        "<layers>"
        "<off enabled='0'/>"
        "<high height='3'/>"
        "<s type='slider' tick_count='%ticks%'/>"
        "<s5 type='slider' tick_count='5' tick='9' toddler='./thumb' increase_button='missing'>"
        "<thumb type='button'/></s5>"
        "<area type='scroll_area' scroll_bar_v='bar' scroll_bar_h='hbar' content_window='./content'"
        " content_size='10,300'>"
        "<content/></area>"
        "<bar><up type='button'/><down type='button'/><toddler type='button'/></bar>"
        "<hbar><up type='button'/><down type='button'/><toddler/><background/></hbar>"
        "<b type='button' selection='./frame'><frame/></b>"
        "<c type='check_box' checked='1'/>"
        "<e type='edit_box' max_text_character_count='10' cursor='_'/>"
        "</layers>");
    // enabled='0' disables the layer's window.
    EXPECT_FALSE(scene["off"]->IsEnabled());
    // height='3' adds 3 to the layer's order to give its depth.
    EXPECT_EQ(scene["high"]->GetDepth(), scene["high"]->GetOrder() + 3);
    // tick_count='%ticks%' reads 1 through the variables, and the slider reports 2 ticks for it.
    EXPECT_EQ(scene.Control<GUISlider>("s")->GetTickCount(), 2u);
    // tick 9 on 5 ticks reads back as 4, the last tick index.
    EXPECT_EQ(scene.Control<GUISlider>("s5")->GetTick(), 4u);
    // toddler names the child used as thumb; a missing increase_button leaves the increase button
    // null.
    EXPECT_EQ(scene.Control<GUISlider>("s5")->GetThumbButton(), scene["s5/thumb"]->GetWindow());
    EXPECT_EQ(scene.Control<GUISlider>("s5")->GetIncreaseButton(), nullptr);

    const GUIScrollArea* area = scene.Control<GUIScrollArea>("area");
    EXPECT_EQ(area->GetVerticalSet().backward, scene["bar/up"]->GetWindow());
    EXPECT_EQ(area->GetVerticalSet().forward, scene["bar/down"]->GetWindow());
    EXPECT_EQ(area->GetVerticalSet().thumb, scene["bar/toddler"]->GetWindow());
    // The vertical bar "bar" has no background child, so its bar is null; the horizontal one takes
    // hbar/background.
    EXPECT_EQ(area->GetVerticalSet().bar, nullptr);
    EXPECT_EQ(area->GetHorizontalSet().bar, scene["hbar/background"]->GetWindow());
    EXPECT_EQ(area->GetContent(), scene["area/content"]->GetWindow());

    // selection='./frame' links the button to its child, and the child records b as its selection
    // user.
    EXPECT_EQ(scene.Control<GUIButton>("b")->GetLinkedWindow(), scene["b/frame"]->GetWindow());
    EXPECT_EQ(scene["b/frame"]->GetSelectionUser(), scene["b"]);
    EXPECT_TRUE(scene.Control<GUICheckBox>("c")->IsChecked());

    const GUIEditBox* edit = scene.Control<GUIEditBox>("e");
    // A limit of 10 reads back as 11. The cursor attribute serves both as the caret character and
    // as the layer's cursor name.
    EXPECT_EQ(edit->GetMaxTextCharacterCount(), 11);
    EXPECT_EQ(edit->GetCaretCharacter(), u'_');
    EXPECT_EQ(scene["e"]->GetCursorName(), "_");
}

TEST_F(SceneAnimationTest, WindowKindPlacesTheSprite)
{
    TestScene scene = Load("<layers><a flip='1'/><m flip_uv='v' flip='0'/><s size='10,20' scale='2,3' position='5,6'/>"
                           "</layers><animations><on><window flip='1'/></on><off><window flip='0'/></off>"
                           "<move><window position='7,8' scale='1,1'/></move></animations>");
    SceneLayer* a = scene["a"];
    // flip='1' mirrors the layer, and window elements then switch the sprite's U mirror on and
    // off.
    EXPECT_TRUE(a->IsMirrored());
    a->PlayAnimation(scene.Animation("on"), 0.0f, 0.0f, false);
    EXPECT_TRUE(a->GetSprite()->IsMirroredU());
    a->PlayAnimation(scene.Animation("off"), 0.0f, 0.0f, false);
    EXPECT_FALSE(a->GetSprite()->IsMirroredU());
    // A sprite mirrored by its description comes back with "flip" 0.
    EXPECT_FALSE(scene["m"]->GetSprite()->IsMirroredU());

    SceneLayer* s = scene["s"];
    // The window size is the size times the scale, 10 x 2 = 20 and 20 x 3 = 60, while the sprite
    // takes the position as written.
    EXPECT_EQ(s->GetWindow()->GetSize().x, 20.0f);
    EXPECT_EQ(s->GetWindow()->GetSize().y, 60.0f);
    EXPECT_EQ(s->GetSprite()->GetPosition().x, 5.0f);
    // The move animation sets scale 1,1, so the size goes back to 10 x 20 and the position to (7,
    // 8).
    s->PlayAnimation(scene.Animation("move"), 0.0f, 0.0f, false);
    EXPECT_EQ(s->GetWindow()->GetSize().x, 10.0f);
    EXPECT_EQ(s->GetWindow()->GetSize().y, 20.0f);
    EXPECT_EQ(s->GetSprite()->GetPosition().y, 8.0f);
}

TEST_F(SceneAnimationTest, EditTextIsQuotedOrATextId)
{
    GUITools::GUITextTool texts;
    // A text table with one entry, greeting, whose #name# is filled from the scene variables.
    XMLNode<wchar_t> root("texts", nullptr);
    XMLNode<wchar_t>* greeting = root.AddChild("greeting", nullptr);
    greeting->SetAttribute("v", L"Hello #name#");
    texts.AddTexts(root, "");
    variables.SetVariable("name", "Ann");
    TestScene scene = Load("<layers><q type='edit_box' text=\"'word'\"/><id type='edit_box' text='greeting'/>"
                           "<lone type='edit_box' text=\"'\"/><v type='edit_box' text='%name%'/></layers>",
                           &texts);
    // Single-quoted text is literal and an unquoted value is a text id looked up in the tool; a
    // lone quote and a %name% reference both give ***.
    EXPECT_EQ(scene.Control<GUIEditBox>("q")->GetText(), L"word");
    EXPECT_EQ(scene.Control<GUIEditBox>("id")->GetText(), L"Hello Ann");
    EXPECT_EQ(scene.Control<GUIEditBox>("lone")->GetText(), L"***");
    // The edit text is read as written: no variable reference.
    EXPECT_EQ(scene.Control<GUIEditBox>("v")->GetText(), L"***");
}

// ---------------------------------------------------------------------------------------------
// Text label

TEST_F(SceneAnimationTest, AlignmentFlagsKeepTheLastTexts)
{
    const struct {
        const char* h;
        const char* v;
        u32 flags;
    } table[] = {
        {"left", "center", 6}, {"left right", "", 4}, {"right", "bottom", 0x28}, {"center", "top", 0x11},
        {"", "", 0},
    };
    for (const auto& row : table) {
        EXPECT_EQ(TextAlignmentFlags(row.h, row.v), row.flags) << row.h << "/" << row.v;
    }
    TestScene scene = Load("<layers><t type='text_label' alignment_h='right' alignment_v='top'/></layers>"
                           "<animations><plain><text_label text=\"'x'\"/></plain>"
                           "<left><text_label alignment_h='left'/></left></animations>");
    auto* label = scene.Control<GUITextLabel>("t");
    // The label keeps the alignment words it had last. An animation without alignment attributes
    // leaves 0x18, and one that sets only the horizontal word keeps the earlier vertical one,
    // giving 0x14.
    EXPECT_EQ(label->GetAlignment(), 0x18u);
    scene["t"]->PlayAnimation(scene.Animation("plain"), 0.0f, 0.0f, false);
    EXPECT_EQ(label->GetAlignment(), 0x18u);
    scene["t"]->PlayAnimation(scene.Animation("left"), 0.0f, 0.0f, false);
    EXPECT_EQ(label->GetAlignment(), 0x14u);
}

TEST_F(SceneAnimationTest, TypingRevealsOneCharacterAfterAnother)
{
    // Ten characters over a 2 s typing time: about one character per 0.2 s, so at frame 11 (1.1 s)
    // about 5 are shown and by 2.5 s all 10.
    TestScene scene = Load("<layers><t type='text_label' size='200,20' text=\"'abcdefghij'\"/></layers>"
                           "<animations><type><text_label typing_time='2'/></type></animations>");
    SceneLayer* t = scene["t"];
    auto* label = scene.Control<GUITextLabel>("t");
    t->PlayAnimation(scene.Animation("type"), 0.0f, 0.0f, false);
    // A character counts as shown when its render record's alpha is above 0.5; PrepareText
    // refreshes the records first.
    const auto shown = [&] {
        label->PrepareText();
        int count = 0;
        for (const auto& record : label->GetRenderRecords()) {
            count += record.color.a > 0.5f ? 1 : 0;
        }
        return count;
    };
    int completions = 0;
    int last = 0;
    for (int frame = 1; frame <= 25; ++frame) {
        Frame(scene, 100);
        const int now = shown();
        // A 100 ms frame never hides a character and never reveals more than one.
        EXPECT_GE(now, last);
        EXPECT_LE(now - last, 1);
        if (frame == 11) {
            EXPECT_NEAR(now, 5, 1);
        }
        last = now;
        // Complete reads true in exactly one of the 25 frames.
        completions += t->IsSubAnimationComplete(SubAnimationTextLabel) ? 1 : 0;
    }
    EXPECT_EQ(last, 10);
    EXPECT_EQ(completions, 1);

    // Instant: nothing new is hidden, the typing time stays 0 and the change completes.
    t->PlayAnimation(scene.Animation("type"), 0.0f, 0.0f, true);
    // An instant play leaves the typing time at 0, shows all ten characters after the next frame
    // and reports complete.
    const auto* kind =
        static_cast<const SceneTextLabelSubAnimation*>(t->GetAnimation()->GetSubAnimation(SubAnimationTextLabel));
    EXPECT_EQ(kind->GetTypingTime(), 0.0f);
    Frame(scene, 100);
    EXPECT_EQ(shown(), 10);
    EXPECT_TRUE(t->IsSubAnimationComplete(SubAnimationTextLabel));
}

TEST_F(SceneAnimationTest, AngleTurnsTheLabelAboutItsCentre)
{
    // An angle of 0.00005 leaves the transform off. 3.1416 turns u half round its centre (120,
    // 60), so the point at (100, 50) maps to (140, 70).
    TestScene scene = Load("<layers><t type='text_label' position='100,50' size='40,20' angle='0.00005'/>"
                           "<u type='text_label' position='100,50' size='40,20' angle='3.1416'/></layers>");
    Frame(scene, 10);
    EXPECT_FALSE(scene["t"]->GetWindow()->IsTransformEnabled());
    const GUIWindow* u = scene["u"]->GetWindow();
    ASSERT_TRUE(u->IsTransformEnabled());
    const Vector3 corner = u->GetTransform().TransformPoint(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(corner.x, 140.0f, 1e-2f);
    EXPECT_NEAR(corner.y, 70.0f, 1e-2f);
}

TEST_F(SceneAnimationTest, TextVariablesAreInsertedAtTheirPairs)
{
    variables.SetVariable("count", "3");
    variables.SetVariable("self", "#self#");
    variables.SetVariable("a", "#b#");
    variables.SetVariable("b", "#a#");
    variables.SetVariable("x", "1");
    // A #name# pair is replaced by its value, and "##" is an empty name that gives nothing. A lone
    // # stays, unknown names become empty, and adjacent pairs are each replaced.
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } table[] = {
        {L"Found #count# items", L"Found 3 items"},
        {L"count: #count#", L"count: 3"},
        {L"a##b", L"ab"},
        {L"lone # stays", L"lone # stays"},
        {L"[#missing#]", L"[]"},
        {L"#x##x#", L"11"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(InsertTextVariables(&variables, row.text), row.expected);
    }
    // Without a manager every reference becomes empty.
    EXPECT_EQ(InsertTextVariables(nullptr, L"#count#!"), L"!");
    // Values that name themselves end after the bound, with one warning.
    const std::wstring self = InsertTextVariables(&variables, L"<#self#>");
    // The pair a -> #b# -> #a# that refers back and forth also ends as #a#.
    EXPECT_EQ(self, L"<#self#>");
    EXPECT_EQ(InsertTextVariables(&variables, L"#a#"), L"#a#");
}

TEST_F(SceneAnimationTest, StoredTextRoundTripsThroughTheRecord)
{
    TestScene scene = Load("<layers><t type='text_label' store_text_in_state='1' text=\"'saved'\"/>"
                           "<n type='text_label' text=\"'kept'\"/></layers>");
    // store_text_in_state='1' makes the record carry the label's text, which a fresh scene with
    // different text then takes over.
    std::unique_ptr<SceneAnimationState> state = scene["t"]->GetAnimation()->CreateState();
    scene["t"]->GetAnimation()->SaveState(*state);
    auto* record = dynamic_cast<SceneTextLabelSubAnimationState*>(state->Get(SubAnimationTextLabel));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->typeId, SubAnimationTextLabel);
    EXPECT_TRUE(record->storeText);
    EXPECT_EQ(record->text, L"saved");

    TestScene other = Load("<layers><t type='text_label' text=\"'from file'\"/></layers>");
    other["t"]->GetAnimation()->LoadState(*state);
    EXPECT_EQ(other.Control<GUITextLabel>("t")->GetText(), L"saved");

    // Without the attribute the record still exists but stores no text.
    std::unique_ptr<SceneAnimationState> plain = scene["n"]->GetAnimation()->CreateState();
    scene["n"]->GetAnimation()->SaveState(*plain);
    auto* none = dynamic_cast<SceneTextLabelSubAnimationState*>(plain->Get(SubAnimationTextLabel));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->storeText);
    EXPECT_TRUE(none->text.empty());

    // Edit boxes use the same text-label record type, kept in their own slot.
    TestScene edit = Load("<layers><e type='edit_box' store_text_in_state='1' text=\"'typed'\"/></layers>");
    std::unique_ptr<SceneAnimationState> editState = edit["e"]->GetAnimation()->CreateState();
    edit["e"]->GetAnimation()->SaveState(*editState);
    ASSERT_NE(editState->Get(SubAnimationEditBox), nullptr);
    EXPECT_EQ(editState->Get(SubAnimationEditBox)->typeId, SubAnimationEditBox);
    EXPECT_EQ(dynamic_cast<SceneTextLabelSubAnimationState*>(editState->Get(SubAnimationEditBox))->text, L"typed");
}

} // namespace
