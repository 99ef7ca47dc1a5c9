/*
 * Tests the Lua bindings a scene script sees: layer handles from get_layer, animation-control
 * handles, the engine object's time and cursor calls, and listener registration for frame, click
 * and hover events, including an embedded scene that enters, exits and leaves its handles empty.
 * SetUp writes the scripts and scene XML into a scratch folder, builds the listener manager, Lua
 * scene player, script initialiser, data keeper, creator and scene group in dependency order, then
 * adds and starts the room scene. Scripts report through the Lua "trace" function, whose "@" lines
 * Trace() collects and clears. Frame() advances 100 ms and updates the scenes before the
 * listeners.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/play/level/ScenePlayerCreator.h"
#include "game/play/lua/LuaEventListenerManager.h"
#include "game/play/lua/LuaSceneLayer.h"
#include "game/play/lua/LuaScenePlayer.h"
#include "game/play/lua/LuaScriptInitialiser.h"
#include "gametools/DataKeeper.h"
#include "gametools/ScriptStorage.h"
#include "gametools/xml/XMLParser.h"
#include "gametools/Sprite2D.h"
#include "gui/support/GUIFixture.h"
#include "quest/support/QuestFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneLookSubAnimations.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using QuestTest::LoggedLines;
using QuestTest::PressingControls;

namespace {

// The scripts' trace since the last call (the log is cleared).
std::string Trace()
{
    // The expectations show each traced line joined to the next by one space.
    const std::string trace = QuestTest::ScriptTrace();
    // Clearing here also drops logged errors, so Errors() after a later call counts only what that
    // call logged.
    MessageManager::Instance()->ClearMessages();
    return trace;
}

// Shared by every test scene: "trace" writes its arguments as one "@" line; the callback traces
// the scene's tag, the event and its argument.
const char* const kCommon = R"(
E = _lumora_engine
function trace(...)
    local parts = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        if type(v) == 'number' then v = string.format('%g', v) end
        parts[#parts + 1] = tostring(v)
    end
    Write('@' .. table.concat(parts, ' '))
end
function _event_listener_callback(s, event, argument)
    if type(argument) == 'number' then argument = string.format('%.1f', argument) end
    trace(TAG .. ':' .. event .. (argument and (':' .. argument) or ''))
end
)";

// The room: a picture with a child, a plain window and a door that embeds the cupboard scene.
const char* const kRoomScript = R"(
TAG = 'room'
E:add_listener(scene, 'on_enter')
E:add_listener(scene, 'on_exit')
function layer_calls(s)
    local l, p = E:get_layer(s, 'pic/child')
    trace(p, l:is_nil(), l:get_name(), l:get_full_path())
    l:set_position(12, 34) trace(l:get_position())
    l:set_alpha(0.5) trace(l:get_alpha())
    l:set_enabled(false) trace(l:get_enabled()) l:set_enabled(true) trace(l:get_enabled())
    trace(l:get_size())
    l:set_scale(2, 3) trace(l:get_scale())
    l:set_height(7.9) trace(l:get_height())
    l:set_color(0.25, 0.5, 0.75) trace(l:get_color()) trace(l:get_alpha())
    l:set_rotate(90, 5, 6) trace(l:get_rotate())
    trace(l:get_shader():is_nil(), l:get_model():is_nil())
    trace(l:is_text_layer(), tolua.type(l:get_text()), l:get_text_a_a_b_b())
end
function missing(s)
    local l, p = E:get_layer(s, 'nope/x')
    trace(l:is_nil(), p, l:is_text_layer(), tolua.type(l:get_text()), l:get_text_a_a_b_b())
    trace(E:get_layer(nil, 'pic'):is_nil())
    trace('before') l:get_name() trace('after')
end
function nil_control(s)
    local c = E:get_layer(s, 'pic'):get_shader()
    trace(c:is_nil()) c:play(0, 3, 1) trace('after')
end
function engine_calls(s)
    trace(string.format('%.2f', E:get_elapsed_time(s)), E:get_cursor_position(s))
end
function listen_frame(s) trace(E:add_listener(s, 'on_frame')) E:add_listener(s, 'on_frame') end
function listen_click(s)
    E:add_listener(s, 'click_on_layer', 'pic') E:add_listener(s, 'click_on_layer', 'pic')
    E:add_listener(s, 'on_click')
end
function listen_hover(s) E:add_listener(s, 'mouse_on_layer', 'pic') E:add_listener(s, 'mouse_out_layer', 'pic') end
function listen_bad(s) E:add_listener(s, 'click_on_layer') E:add_listener(s, 'mouse_on_layer', 'nope') end
function stop(s) E:remove_listeners_by_scene(s) end
)";

// The cupboard registers all three scene events while its script loads, so it traces as soon as
// the door opens it.
const char* const kCupboardScript = R"(
TAG = 'cupboard'
E:add_listener(scene, 'on_enter')
E:add_listener(scene, 'on_exit')
E:add_listener(scene, 'on_frame')
)";

// Each test starts with the room loaded and started, its load-time listeners for "on_enter" and
// "on_exit" still pending.
class LuaInterfaceTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("lua_interface");
        // Rooted at the scratch folder, so the relative "data\\scenes\\..." paths below resolve to
        // the files written here.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        controls = new PressingControls();
        Controls::Instance(controls);
        // The registry is process-wide; clearing it keeps hover state from an earlier test out of
        // this one.
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        folder->Write("data/scenes/common.lua", kCommon);
        folder->Write("data/scenes/room.lua", kRoomScript);
        folder->Write("data/scenes/cupboard.lua", kCupboardScript);
        // room.xml includes this list, which is how the door's scene_player='cupboard' finds
        // cupboard.xml.
        folder->Write("data/scenes/list.xml", "<list><cupboard file_name='cupboard.xml'/></list>");
        folder->Write("data/scenes/room.xml",
                      "<room include='list.xml'><layers><pic position='10 20' size='40 30'><child position='1 2' size='5 6'/></pic>"
                      "<door position='100 100' size='50 50' scene_player='cupboard'/></layers><maps/>"
                      "<scripts><s file_name='room.lua'><e file_name='common.lua'/></s></scripts></room>");
        folder->Write("data/scenes/cupboard.xml",
                      "<cupboard><layers><shelf position='0 0' size='10 10'/></layers><maps/>"
                      "<scripts><s file_name='cupboard.lua'><e file_name='common.lua'/></s></scripts></cupboard>");
        // The order matters: the engine needs the listeners, the initialiser needs the storage and
        // engine, the creator needs the keeper, variables, initialiser and listeners, and the
        // group needs the creator and events.
        listeners = std::make_unique<TheGame::LuaEventListenerManager>();
        engine = std::make_unique<TheGame::LuaScenePlayer>(listeners.get());
        initialiser = std::make_unique<TheGame::LuaScriptInitialiser>(&storage, engine.get());
        keeper = std::make_unique<GameTools::DataKeeper>();
        creator = std::make_unique<TheGame::ScenePlayerCreator>(keeper.get(), nullptr, nullptr, &variables, nullptr,
                                                                initialiser.get(), listeners.get());
        group = std::make_unique<SceneTools::ScenePlayersGroup>(creator.get(), &events);
        MessageManager::Instance()->ClearMessages();
        // The returned player belongs to the group and stays valid until the group is reset in
        // TearDown.
        room = group->AddScene("room", "data\\scenes\\room.xml", nullptr, nullptr);
        room->Start();
    }
    void TearDown() override
    {
        // Exactly the reverse of construction, so nothing outlives what it points to; the group
        // goes first because its scenes refer to the creator and listeners.
        group.reset();
        creator.reset();
        keeper.reset();
        initialiser.reset();
        engine.reset();
        listeners.reset();
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        // Replaces the PressingControls instance so later code does not read this test's pressed
        // keys.
        Controls::Instance(new Controls());
        folder.reset();
        GUIFixture::TearDown();
    }

    // One frame of 100 ms: the scenes, then the listeners.
    void Frame()
    {
        // The 100 ms step is why every "on_frame" traces the argument 0.1.
        StepFrame(100);
        // Scenes update before listeners: a scene opened during the group update gets its first
        // "on_frame" in the same Frame().
        group->Update();
        listeners->Update();
    }
    void Call(const std::string& function) { room->CallScriptFunction(function); }
    static std::vector<std::string> Errors() { return LoggedLines(MessageManager::LevelError); }
    void SetDoor(const std::string& state) { room->FindLayer("door")->SetEmbeddedSceneState(state); }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    PressingControls* controls = nullptr;
    SceneTools::SceneVariableManager variables;
    SceneTools::SceneEventManager events;
    GameTools::ScriptStorage storage;
    std::unique_ptr<TheGame::LuaEventListenerManager> listeners;
    std::unique_ptr<TheGame::LuaScenePlayer> engine;
    std::unique_ptr<TheGame::LuaScriptInitialiser> initialiser;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<TheGame::ScenePlayerCreator> creator;
    std::unique_ptr<SceneTools::ScenePlayersGroup> group;
    SceneTools::ScenePlayer* room = nullptr;
};

} // namespace

TEST_F(LuaInterfaceTest, LayerFunctionsAndTheEngineObject)
{
    Call("layer_calls");
    // The height reads back as 7 from 7.9, and set_color leaves the alpha at the 0.5 set before
    // it; both shader and model handles are empty because the layer has no animations.
    EXPECT_EQ(Trace(), "pic/child false child pic/child "
                       "12 34 0.5 false true 5 6 2 3 7 0.25 0.5 0.75 0.5 90 5 6 true true "
                       "false std::wstring 0 0 0 0");
    // The Lua calls reached the C++ layer: the sprite position and depth hold what the script set.
    SceneTools::SceneLayer* child = room->FindLayer("pic/child");
    EXPECT_EQ(child->GetSprite()->GetPosition().x, 12.0f);
    EXPECT_EQ(child->GetDepth(), 7);

    // An empty handle: the error ends the call, reported by the host.
    Call("missing");
    // On an empty handle is_nil, is_text_layer, get_text and get_text_a_a_b_b answer without an
    // error and the path still comes back, but get_name raises, so "after" is never traced.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("holds no layer"), std::string::npos) << Errors()[0];
    EXPECT_EQ(Trace(), "true nope/x false std::wstring 0 0 0 0 true before");

    // play on an empty control handle raises as well; only the is_nil result reaches the trace.
    Call("nil_control");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("no animation control"), std::string::npos) << Errors()[0];
    EXPECT_EQ(Trace(), "true");

    // The 25 ms step shows as 0.03 under the script's "%.2f" format.
    StepFrame(25);
    GUIManager::Instance()->SetCursorPosition(Vector2(30.0f, 40.0f), 0);
    Call("engine_calls");
    EXPECT_EQ(Trace(), "0.03 30 40");
}

TEST_F(LuaInterfaceTest, AnimationControlPlaysOnceFromTheRangesFirstFrame)
{
    // Ten texture frames, looped and parked at frame 6 before the handle plays it.
    AnimationControl control(AnimationControl::TextureFrames, 10);
    control.SetLooped(true);
    control.SetFrame(6.0f);
    TheGame::LuaEventListenerManager lives;
    TheGame::LuaAnimationControl handle(&control, lives.GetSceneLife(room));
    // The range bounds 2.9 and 4.2 become frames 2 and 4, as GetRange shows below.
    handle.play(nullptr, 2.9, 4.2, 10.0f);
    EXPECT_TRUE(handle.is_playing(nullptr));
    EXPECT_FALSE(handle.is_complete(nullptr));
    EXPECT_EQ(handle.get_current_frame(nullptr), 0);
    EXPECT_EQ(handle.get_frames_count(nullptr), 10);
    u32 first = 0;
    u32 last = 0;
    ASSERT_TRUE(control.GetRange(0, &first, &last));
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 4u);
    // Ten steps of 0.1 s at 10 frames per second cover ten frames, more than the three in the
    // range, and the control ends complete despite SetLooped(true).
    for (int i = 0; i < 10; ++i) {
        control.UpdateBy(0.1f);
    }
    EXPECT_TRUE(handle.is_complete(nullptr));
    EXPECT_FALSE(handle.is_playing(nullptr));

    // Lua numbers to integers as the math types convert.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Truncation toward zero; NaN and values past the int32 range such as 1e12 both give
    // INT32_MIN.
    EXPECT_EQ(TheGame::LuaNumberToInt(-3.7), -3);
    EXPECT_EQ(TheGame::LuaNumberToInt(nan), INT32_MIN);
    EXPECT_EQ(TheGame::LuaNumberToInt(1e12), INT32_MIN);
    EXPECT_EQ(TheGame::LuaNumberToUnsigned(5.9), 5u);
}

TEST_F(LuaInterfaceTest, FrameClickAndHoverListeners)
{
    // add_listener gives back the event and the path.
    Call("listen_frame");
    // The path part is empty for a scene event, hence the trailing space; the second identical
    // "on_frame" request adds nothing, leaving three pending.
    EXPECT_EQ(Trace(), "on_frame ");
    EXPECT_EQ(listeners->GetPending().size(), 3u); // on_enter, on_exit and one on_frame
    listeners->FireEnter();
    EXPECT_EQ(Trace(), "room:on_enter:room");
    // The first "on_frame" comes with the next update, once.
    Frame();
    // That update also moved every pending listener to the active list.
    EXPECT_EQ(Trace(), "room:on_frame:0.1");
    EXPECT_EQ(listeners->GetPending().size(), 0u);

    Call("listen_click");
    Call("listen_hover");
    Frame();
    EXPECT_EQ(Trace(), "room:on_frame:0.1");
    SceneTools::SceneLayer* pic = room->FindLayer("pic");
    pic->GetWindow()->SetHovered(true);
    Frame();
    // Layer events trace with the layer name in the event, "mouse_on_pic", and no argument.
    EXPECT_EQ(Trace(), "room:on_frame:0.1 room:mouse_on_pic");
    controls->Press("MOUSE1", true);
    Frame();
    // Both identical "click_on_layer" registrations fire, while "on_click" carries the clicked
    // layer's name as its argument.
    EXPECT_EQ(Trace(), "room:on_frame:0.1 room:click_on_pic room:click_on_pic room:on_click:pic");
    controls->Press("MOUSE1", false);
    pic->GetWindow()->SetHovered(false);
    Frame();
    EXPECT_EQ(Trace(), "room:on_frame:0.1 room:mouse_out_pic");

    // Layer events without a layer are refused.
    Call("listen_bad");
    // Both requests fail: "click_on_layer" with no layer and "mouse_on_layer" naming a layer the
    // scene lacks, one error each.
    EXPECT_EQ(listeners->GetPending().size(), 0u);
    EXPECT_EQ(Errors().size(), 2u);

    // Removal reaches active listeners only.
    Call("listen_click");
    Call("stop");
    EXPECT_EQ(listeners->GetActive().size(), 0u);
    EXPECT_EQ(listeners->GetPending().size(), 2u);
    listeners->FireExit();
    // The room's own "on_exit" was among the removed active listeners, so firing the exit traces
    // nothing.
    EXPECT_EQ(Trace(), "");
}

TEST_F(LuaInterfaceTest, EmbeddedSceneEntersExitsAndItsHandlesDie)
{
    listeners->FireEnter();
    Frame();
    // The room has no "on_frame" listener in this test, so the frame adds nothing to the trace.
    EXPECT_EQ(Trace(), "room:on_enter:room");
    SetDoor("open");
    Frame();
    ASSERT_NE(room->GetEmbeddedScene(0)->player, nullptr);
    // Opened by the room's update: "on_enter" at once, its "on_frame" from the listeners' update.
    EXPECT_EQ(Trace(), "cupboard:on_enter:room/door cupboard:on_frame:0.1");
    Frame();
    EXPECT_EQ(Trace(), "cupboard:on_frame:0.1");
    // A handle into the cupboard, as its host's script could keep one.
    std::string path = "shelf";
    // Looked up from C++ with the embedded player, just as the Lua get_layer would with that
    // scene.
    const TheGame::LuaSceneLayer kept = engine->get_layer(room->GetEmbeddedScene(0)->player, &path);
    EXPECT_FALSE(kept.is_nil());

    SetDoor("close");
    Frame();
    EXPECT_EQ(room->GetEmbeddedScene(0)->player, nullptr);
    // One "on_exit" and, in the next frame, no more "on_frame": the cupboard's listeners went with
    // it.
    EXPECT_EQ(Trace(), "cupboard:on_exit:room/door");
    Frame();
    EXPECT_EQ(Trace(), "");

    // The kept handle now answers as an empty one instead of reaching the deleted layer.
    EXPECT_TRUE(kept.is_nil());
    EXPECT_EQ(kept.GetLayer(), nullptr);
    EXPECT_EQ(kept.get_text_a_a_b_b(), "0 0 0 0");

    // The room's own "on_exit" when the level goes.
    listeners->FireExit();
    EXPECT_EQ(Trace(), "room:on_exit:room");
}

// A handle to a layer's material animation whose material a "shader" sub-animation swapped (the
// private copy deleted) finds out that its control is gone and answers as an empty handle; the
// model's control, still there, keeps answering.
TEST_F(LuaInterfaceTest, AHandleWhoseAnimationControlWentAnswersAsAnEmptyOne)
{
    ShaderDescriptor frames;
    // Four numbered frames starting at f00.png, played at 10 frames per second.
    frames.AddNumberedFrames("f00.png", 4, 10.0f, false, true);
    keeper->DeclareShader("frames", frames, false, false, -1, false, true);
    keeper->DeclareShader("plain", ShaderDescriptor(), false, false, -1, false, true);
    folder->Write("data/scenes/gallery.lua", R"(
TAG = 'gallery'
function keep(s)
    local l = E:get_layer(s, 'ani')
    SHADER, MODEL = l:get_shader(), l:get_model()
    trace(SHADER:is_nil(), MODEL:is_nil())
end
function use(s)
    trace(SHADER:is_nil(), MODEL:is_nil(), MODEL:get_frames_count())
    SHADER:play(0, 3, 1)
    trace('after')
end
)");
    // The layer starts on "plain"; the first change gives it the "frames" copy whose control the
    // script keeps.
    folder->Write("data/scenes/gallery.xml",
                  "<gallery><layers><ani shader='plain' position='0 0' size='10 10'/></layers><maps/>"
                  "<scripts><s file_name='gallery.lua'><e file_name='common.lua'/></s></scripts></gallery>");
    SceneTools::ScenePlayer* gallery = group->AddScene("gallery", "data\\scenes\\gallery.xml", nullptr, nullptr);
    gallery->Start();
    // The cast fails, and the assert stops the test, if the layer's shader sub-animation is of
    // another type.
    auto* shader = dynamic_cast<SceneTools::SceneShaderSubAnimation*>(
        gallery->FindLayer("ani")->GetAnimation()->GetSubAnimation(SceneTools::SubAnimationShader));
    ASSERT_NE(shader, nullptr);
    // Parses one XML element and applies it to the shader sub-animation at once, all times zero.
    const auto change = [&](const char* xml) {
        GameTools::XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString(xml, raw);
        const std::unique_ptr<GameTools::XMLNode<char>> element(raw);
        shader->Change(element.get(), 0.0f, 0.0f, 0.0f, false);
    };
    change("<shader shader='frames'/>"); // the layer's own copy of "frames"
    gallery->CallScriptFunction("keep");
    EXPECT_EQ(Trace(), "false false");
    change("<shader shader='plain'/>"); // the copy goes
    gallery->CallScriptFunction("use");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("no longer exists"), std::string::npos) << Errors()[0];
    // The model handle still counts one frame while the shader handle is empty, and its play
    // raises before "after".
    EXPECT_EQ(Trace(), "true false 1");
}
