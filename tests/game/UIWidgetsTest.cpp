/*
 * Checks the HUD widgets each on its own. These are Dialog on a small scene written by the
 * fixture, CommentBox, MiniGameDescription on the fixture's description scene, HintRuneRing, and
 * MiniGamesFactory with its script stub. Scene writes the given layers to one test file and starts
 * a ScenePlayer on the fixture's keeper, texts and variables. Step advances time, sets the mouse,
 * updates the dialog and ends the frame in that order, so a press counts as a button going down.
 * Timing is checked by counting fixed-length frames; states and errors are checked through
 * getters, the variables and the fatal and log capture helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/hud/CommentBox.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HintRuneRing.h"
#include "game/play/hud/MiniGameDescription.h"
#include "game/play/level/MiniGamesFactory.h"
#include "game/play/level/ScriptStubMiniGame.h"
#include "game/support/UIFixture.h"
#include "gametools/Sprite2D.h"
#include "quest/GamePartState.h"
#include "quest/support/QuestFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace {

using namespace LumoraEngine;
using namespace TheGame;
using QuestTest::FatalOf;
using QuestTest::LoggedLines;

// Holds the scene the latest MakeDialog built, so that scene outlives the dialog made on it.
class UIWidgetsTest : public GameTest::UIFixture {
protected:
    void TearDown() override
    {
        // The dialog scene goes before the fixture's keeper, texts and variables that it was built
        // on.
        dialogScene.reset();
        UIFixture::TearDown();
    }
    // A scene of the layers on the gameplay variables, in a fresh window.
    std::unique_ptr<SceneTools::ScenePlayer> Scene(const std::string& layers)
    {
        // Every call rewrites the same file, so each scene reflects only the layers just given.
        folder->Write("data/ingame_ui/test.xml", "<t><layers>" + layers + "</layers><maps/></t>");
        auto scene = std::make_unique<SceneTools::ScenePlayer>("data\\ingame_ui\\test.xml", keeper.get(),
                                                               gui->CreateChildWindow(nullptr), texts.get(), nullptr,
                                                               variables.get(), nullptr, nullptr, false, false);
        scene->Start();
        return scene;
    }
    std::unique_ptr<Dialog> MakeDialog()
    {
        // Dialog needs dialog_text_area, a text label, inside dialog_text_parent.
        dialogScene = Scene("<dialog_text_parent><dialog_text_area type='text_label' size='500,60'/>"
                            "</dialog_text_parent>");
        return std::make_unique<Dialog>(keeper.get(), dialogScene.get(), texts.get(), variables.get());
    }
    // One frame of the dialog; a click is MOUSE1 going down in it.
    void Step(Dialog& dialog, bool click = false, u32 milliseconds = 50)
    {
        // The press is set after time advances and before Update, and EndFrame comes after it.
        // This way a click is seen as going down in exactly this frame.
        StepFrame(milliseconds);
        controls->Press("MOUSE1", click);
        dialog.Update(false);
        controls->EndFrame();
    }
    // Frames until the dialog's state leaves the given one (at most 100).
    int FramesWhile(Dialog& dialog, i32 state)
    {
        // Capped at 100 frames, so a state that never ends makes the count 100 and fails the test
        // rather than hanging it.
        int frames = 0;
        while (dialog.GetState() == state && frames < 100) {
            Step(dialog);
            ++frames;
        }
        return frames;
    }
    std::string Var(const std::string& name) const { return variables->GetVariable(name); }

    std::unique_ptr<SceneTools::ScenePlayer> dialogScene;
};

// ---- dialog -----------------------------------------------------------------------------------------

TEST_F(UIWidgetsTest, DialogAdvancesPhraseByPhraseOnClicks)
{
    std::unique_ptr<Dialog> dialog = MakeDialog();
    // The text window is invisible until a dialog starts.
    EXPECT_EQ(dialog->GetTextWindow()->GetAlpha(), 0.0f);
    dialog->StartDialog("intro", false);
    EXPECT_TRUE(dialog->IsRunning());
    EXPECT_EQ(dialog->GetPhraseIds(), (std::vector<std::string>{"a", "b", "c"}));
    const wchar_t* phrases[] = {L"Hello", L"Who is there?", L"Only me."};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(dialog->GetLabel()->GetText(), phrases[p]);
        EXPECT_EQ(Var("_current_dialog_phrase"), dialog->GetPhraseIds()[static_cast<size_t>(p)]);
        EXPECT_EQ(dialog->GetState(), Dialog::FadingIn);
        // A third of a second at 3 units a second: 7 frames of 50 ms.
        EXPECT_EQ(FramesWhile(*dialog, Dialog::FadingIn), 7);
        EXPECT_EQ(dialog->GetTextWindow()->GetAlpha(), 1.0f);
        // Without a click or a script request, a shown phrase stays shown.
        Step(*dialog); // shown, no click
        EXPECT_EQ(dialog->GetState(), Dialog::Shown);
        Step(*dialog, true);
        EXPECT_EQ(dialog->GetState(), Dialog::FadingOut);
        EXPECT_EQ(FramesWhile(*dialog, Dialog::FadingOut), 7);
    }
    // After the last phrase, the index stays on it while the phrase variable and the window's
    // alpha are cleared.
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->GetState(), Dialog::Idle);
    EXPECT_EQ(dialog->GetPhraseIndex(), 2);
    EXPECT_EQ(Var("_current_dialog_phrase"), "");
    EXPECT_EQ(dialog->GetTextWindow()->GetAlpha(), 0.0f);

    // A click while the phrase fades in queues its fade-out at once.
    dialog->StartDialog("intro", false);
    // One frame of fading in, then a click, moves straight to fading out from the partial alpha.
    Step(*dialog);
    Step(*dialog, true);
    EXPECT_EQ(dialog->GetState(), Dialog::FadingOut);
    const f32 before = dialog->GetAlpha();
    Step(*dialog);
    EXPECT_LT(dialog->GetAlpha(), before);
    // Paused, nothing moves.
    const f32 held = dialog->GetAlpha();
    StepFrame(50);
    // Update(true) is the paused call, so the alpha holds.
    dialog->Update(true);
    EXPECT_EQ(dialog->GetAlpha(), held);
}

// In a modal dialog, clicks do nothing. Only _show_next_dialog_phrase moves on, and it is cleared
// after one use.
TEST_F(UIWidgetsTest, ModalDialogWaitsForTheScriptRequest)
{
    std::unique_ptr<Dialog> dialog = MakeDialog();
    dialog->StartDialog("intro", true);
    FramesWhile(*dialog, Dialog::FadingIn);
    Step(*dialog, true);
    Step(*dialog, true);
    EXPECT_EQ(dialog->GetState(), Dialog::Shown);
    variables->SetVariable("_show_next_dialog_phrase", "1");
    Step(*dialog);
    EXPECT_EQ(dialog->GetState(), Dialog::FadingOut);
    // The request counts for one frame.
    EXPECT_EQ(Var("_show_next_dialog_phrase"), "");
    FramesWhile(*dialog, Dialog::FadingOut);
    EXPECT_EQ(Var("_current_dialog_phrase"), "b");
}

TEST_F(UIWidgetsTest, StopEndsTheDialogAfterTheShownPhrase)
{
    std::unique_ptr<Dialog> dialog = MakeDialog();
    // Stopping a dialog that is not running does not set the stopping state.
    dialog->StopDialog(); // not running: nothing
    EXPECT_FALSE(dialog->IsStopping());
    dialog->StartDialog("intro", false);
    FramesWhile(*dialog, Dialog::FadingIn);
    Step(*dialog, true);
    FramesWhile(*dialog, Dialog::FadingOut);
    FramesWhile(*dialog, Dialog::FadingIn);
    ASSERT_EQ(dialog->GetPhraseIndex(), 1);
    // Stopping fades out the current phrase at once and clears the phrase variable. The label
    // keeps its text after the dialog goes idle.
    dialog->StopDialog();
    EXPECT_EQ(dialog->GetState(), Dialog::FadingOut);
    EXPECT_EQ(Var("_current_dialog_phrase"), "");
    QuestEngine::DialogRecord record;
    dialog->SaveToRecord(record);
    EXPECT_FALSE(record.running); // a stopping dialog is not resumed
    FramesWhile(*dialog, Dialog::FadingOut);
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->GetState(), Dialog::Idle);
    EXPECT_EQ(dialog->GetLabel()->GetText(), L"Who is there?");
    EXPECT_EQ(Var("_current_dialog_phrase"), "");
}

// Saving an idle dialog writes running false and clears a stale name. Restoring clamps the phrase
// index: -1, 3 (one past the last of three phrases) and 1 << 30 fall back to phrase 0. An unknown
// name leaves the dialog idle with one error.
TEST_F(UIWidgetsTest, DialogRecordRoundTripAndRestoresOfBadRecords)
{
    std::unique_ptr<Dialog> dialog = MakeDialog();
    QuestEngine::DialogRecord record;
    record.dialogName = "stale";
    dialog->SaveToRecord(record);
    EXPECT_FALSE(record.running);
    EXPECT_EQ(record.dialogName, "");

    dialog->StartDialog("intro", true);
    FramesWhile(*dialog, Dialog::FadingIn);
    variables->SetVariable("_show_next_dialog_phrase", "1");
    FramesWhile(*dialog, Dialog::Shown);
    FramesWhile(*dialog, Dialog::FadingOut);
    dialog->SaveToRecord(record);
    EXPECT_TRUE(record.running);
    EXPECT_TRUE(record.modal);
    EXPECT_EQ(record.dialogName, "intro");
    EXPECT_EQ(record.phraseIndex, 1);

    const struct {
        const char* name;
        i32 index;
        bool running;
        i32 phrase;
        const wchar_t* text;
    } cases[] = {
        {"intro", 1, true, 1, L"Who is there?"},
        {"intro", 2, true, 2, L"Only me."},
        {"intro", -1, true, 0, L"Hello"},
        {"intro", 3, true, 0, L"Hello"},
        {"intro", 1 << 30, true, 0, L"Hello"},
        {"gone", 0, false, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        std::unique_ptr<Dialog> restored = MakeDialog();
        // The label is cleared first, so its text afterwards shows what the restore set.
        restored->GetLabel()->SetText(L"");
        MessageManager::Instance()->ClearMessages();
        QuestEngine::DialogRecord saved;
        saved.running = true;
        saved.modal = true;
        saved.dialogName = c.name;
        saved.phraseIndex = c.index;
        restored->RestoreFromRecord(saved);
        EXPECT_EQ(restored->IsRunning(), c.running);
        EXPECT_EQ(restored->GetLabel()->GetText(), c.text);
        if (c.running) {
            EXPECT_EQ(restored->GetPhraseIndex(), c.phrase);
            EXPECT_TRUE(restored->IsModal());
            // A restored dialog starts its phrase by fading in, as a new one does.
            EXPECT_EQ(restored->GetState(), Dialog::FadingIn);
        } else {
            EXPECT_EQ(restored->GetState(), Dialog::Idle);
            EXPECT_EQ(LoggedLines(MessageManager::LevelError).size(), 1u);
            // A click on a dialog that failed to restore does not start it.
            Step(*restored, true);
            EXPECT_FALSE(restored->IsRunning());
        }
    }
    // An inactive record leaves the dialog alone.
    QuestEngine::DialogRecord idle;
    std::unique_ptr<Dialog> fresh = MakeDialog();
    // A default record leaves the new dialog idle.
    fresh->RestoreFromRecord(idle);
    EXPECT_FALSE(fresh->IsRunning());
}

TEST_F(UIWidgetsTest, DialogFatalData)
{
    const struct {
        const char* layers;
        const char* fatal;
    } cases[] = {
        {"<dialog_text_parent/>", "Dialog: Cannot find layer 'dialog_text_area'!"},
        {"<dialog_text_parent><dialog_text_area/></dialog_text_parent>",
         "Dialog: layer 'dialog_text_area' is not a text label!"},
        {"<box><dialog_text_area type='text_label'/></box>", "Dialog: Cannot find layer 'dialog_text_parent'!"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SceneTools::ScenePlayer> scene = Scene(c.layers);
        EXPECT_EQ(FatalOf([&] { Dialog(keeper.get(), scene.get(), texts.get(), variables.get()); }), c.fatal);
    }
    std::unique_ptr<Dialog> dialog = MakeDialog();
    // Starting a dialog name that has no phrases is fatal.
    EXPECT_EQ(FatalOf([&] { dialog->StartDialog("gone", false); }), "Dialog list 'gone' is empty!");
}

// ---- comment box ------------------------------------------------------------------------------------

TEST_F(UIWidgetsTest, CommentStaysForItsLengthAndFades)
{
    // Forty characters shown with 2.0 give 4 s on screen.
    CommentBox box(keeper.get(), gui->CreateChildWindow(nullptr));
    const std::wstring text(40, L'x');
    box.Show(text, 2.0f, false);
    EXPECT_FLOAT_EQ(box.GetRemainingTime(), 4.0f);
    EXPECT_EQ(box.GetLabel()->GetText(), text);
    std::vector<std::pair<f32, f32>> frames; // remaining time, alpha
    // 100 ms frames until the time runs out, capped at 100 frames. The background and label follow
    // the box's alpha on every frame.
    while (box.GetRemainingTime() >= 0.0001f && frames.size() < 100) {
        StepFrame(100);
        controls->Press("MOUSE1", true); // not dismissible: clicks do nothing
        box.Update();
        controls->EndFrame();
        frames.emplace_back(box.GetRemainingTime(), box.GetAlpha());
        EXPECT_EQ(box.GetBackground()->GetAlpha(), box.GetAlpha());
        EXPECT_EQ(box.GetLabel()->GetAlpha(), box.GetAlpha());
    }
    EXPECT_NEAR(static_cast<f32>(frames.size()), 40.0f, 1.0f);
    // The alpha rises 0.3 per 100 ms frame, so 0.3 then 0.6.
    EXPECT_NEAR(frames[0].second, 0.3f, 1e-5f);
    EXPECT_NEAR(frames[1].second, 0.6f, 1e-5f);
    for (size_t i = 1; i < frames.size(); ++i) {
        const auto [remaining, alpha] = frames[i];
        // The box is fully opaque between 1 s and 0.3 s left, and falls on every frame within the
        // last 0.3 s.
        if (remaining > 0.3001f && remaining <= 1.0f) {
            EXPECT_EQ(alpha, 1.0f) << remaining;
        }
        if (remaining <= 0.2999f) {
            EXPECT_LT(alpha, frames[i - 1].second) << remaining;
        }
    }
    // The text stays for the frame the time runs out and is cleared on the frame after, together
    // with the background's alpha.
    EXPECT_EQ(box.GetLabel()->GetText(), text);
    StepFrame(100);
    box.Update();
    EXPECT_EQ(box.GetLabel()->GetText(), L"");
    EXPECT_EQ(box.GetBackground()->GetAlpha(), 0.0f);
}

TEST_F(UIWidgetsTest, ClickCutsADismissibleCommentOnceHalfVisible)
{
    for (bool dismissible : {true, false}) {
        CommentBox box(keeper.get(), gui->CreateChildWindow(nullptr));
        box.Show(L"Nothing to see here.", 2.0f, dismissible);
        for (int frame = 0; frame < 2; ++frame) {
            StepFrame(100);
            controls->Press("MOUSE1", true);
            box.Update();
            controls->EndFrame();
            // At 0.3 the click is too early; at 0.6 it counts.
            const bool cut = dismissible && frame == 1;
            // A dismissible box reaches an alpha of 0.6 by the second frame, and the click then
            // jumps its remaining time to the fade-out time. At 0.3 on the first frame, and for a
            // box that is not dismissible, nothing changes.
            EXPECT_EQ(box.GetRemainingTime() == CommentBox::kFadeOutTime, cut) << frame;
        }
    }
}

TEST_F(UIWidgetsTest, CommentLinesLiftTheBox)
{
    GUIWindow* window = gui->CreateChildWindow(nullptr);
    CommentBox box(keeper.get(), window);
    const f32 left = gui->GetViewLeft();
    const f32 width = gui->GetViewRight() - left;
    const struct {
        const wchar_t* text;
        f32 windowY;
        f32 labelY;
        f32 labelHeight;
    } cases[] = {
        {L"One line", 0.0f, 24.0f, 55.0f},
        {L"First\nsecond", -40.0f, 16.0f, 110.0f},
        {L"a\nb\nc", -60.0f, 8.0f, 165.0f},
    };
    // The expected layouts are as follows. The label keeps a 20 unit margin on each side of the
    // view. Each line adds 55 to the label's height and moves the label up by 8. The window moves
    // up 40 for two lines and 60 for three.
    for (const auto& c : cases) {
        box.Show(c.text, 1.0f, false);
        EXPECT_EQ(window->GetPosition().y, c.windowY);
        EXPECT_EQ(box.GetLabel()->GetPosition().x, left + 20.0f);
        EXPECT_EQ(box.GetLabel()->GetPosition().y, c.labelY);
        EXPECT_EQ(box.GetLabel()->GetSize().x, width - 40.0f);
        EXPECT_EQ(box.GetLabel()->GetSize().y, c.labelHeight);
    }
}

// ---- mini-game description --------------------------------------------------------------------------

TEST_F(UIWidgetsTest, DescriptionSlidesInWithItsOvershootAndHidesOnceOut)
{
    WriteDescriptionScene(DescriptionScene());
    MiniGameDescription panel(keeper.get(), texts.get(), variables.get(), gui->CreateChildWindow(nullptr));
    // The expected constants give A + B = −100, the offset checked at 1. They also give B² / (−4A)
    // = 5, the peak the slide-in must reach.
    EXPECT_NEAR(panel.GetCurveA(), -110.0f - 2.0f * std::sqrt(525.0f), 1e-3f);
    EXPECT_NEAR(panel.GetCurveB(), 10.0f + 2.0f * std::sqrt(525.0f), 1e-3f);
    EXPECT_NEAR(panel.Offset(1.0f), -100.0f, 1e-3f);
    StepFrame(10);
    panel.Update();
    // Before it is first shown, an update keeps the panel's parent hidden.
    EXPECT_FALSE(panel.GetParentWindow()->IsVisible());
    panel.SetText(L"Open the safe");

    panel.SetShown(true);
    f32 peak = -1000.0f;
    int frames = 0;
    // Shown over about 0.25 s of 10 ms frames. Along the way the background passes its resting y
    // of 0 to about 5 and comes back, with the parent visible throughout.
    while (panel.GetHiddenProgress() > 0.0f && frames < 100) {
        StepFrame(10);
        panel.Update();
        ++frames;
        peak = std::max(peak, panel.GetBackgroundWindow()->GetPosition().y);
        EXPECT_TRUE(panel.GetParentWindow()->IsVisible());
    }
    EXPECT_NEAR(frames, 25, 1); // 0.25 s
    EXPECT_NEAR(peak, 5.0f, 0.1f);
    EXPECT_NEAR(panel.GetBackgroundWindow()->GetPosition().y, 0.0f, 1e-3f);
    EXPECT_EQ(panel.GetLabel()->GetText(), L"Open the safe");

    panel.SetShown(false);
    // When hidden, the parent stays visible until the hidden progress reaches 1. Only then is it
    // hidden, with the background at −100.
    while (panel.GetHiddenProgress() <= 0.9999f && frames < 200) {
        EXPECT_TRUE(panel.GetParentWindow()->IsVisible());
        StepFrame(10);
        panel.Update();
        ++frames;
    }
    EXPECT_FALSE(panel.GetParentWindow()->IsVisible());
    EXPECT_NEAR(panel.GetBackgroundWindow()->GetPosition().y, -100.0f, 1e-3f);
}

TEST_F(UIWidgetsTest, DescriptionFatalData)
{
    const struct {
        std::string scene;
        const char* fatal;
    } cases[] = {
        {"<d><layers><other/></layers><maps/></d>", "ui_minigame_description: cant find layer parent"},
        {"<d><layers><parent/></layers><maps/></d>", "ui_minigame_description: cant find layer parent/background"},
        {"<d><layers><parent><background/></parent></layers><maps/></d>",
         "ui_minigame_description: cant find layer parent/background/text"},
        {DescriptionScene(""), "ui_minigame_description: cant find layer parent/background/text"},
    };
    // Each layer is required in turn, and the error names the first one missing from
    // parent/background/text.
    for (const auto& c : cases) {
        WriteDescriptionScene(c.scene);
        EXPECT_EQ(FatalOf([&] {
                      MiniGameDescription(keeper.get(), texts.get(), variables.get(), gui->CreateChildWindow(nullptr));
                  }),
                  c.fatal);
    }
}

// ---- hint rune ring ---------------------------------------------------------------------------------

TEST_F(UIWidgetsTest, RuneRingStartRadiusAndTarget)
{
    GUIWindow* window = gui->CreateChildWindow(nullptr);
    HintRuneRing ring(keeper.get(), window);
    EXPECT_FALSE(ring.IsActive());
    EXPECT_EQ(ring.GetRunes().size(), HintRuneRing::kRuneCount);
    // The expected values follow two patterns. The target radius is at least 80, so 30 and 79
    // become 80. The start radius equals the largest of x, 1024 − x, y and 768 − y for the centre;
    // for example (500, 40) gives 768 − 40 = 728.
    const struct {
        Vector2 centre;
        f32 radius;
        f32 start;
        f32 target;
    } cases[] = {
        {Vector2(512.0f, 384.0f), 100.0f, 512.0f, 100.0f},
        {Vector2(0.0f, 0.0f), 30.0f, 1024.0f, 80.0f},
        {Vector2(1024.0f, 768.0f), 80.0f, 1024.0f, 80.0f},
        {Vector2(100.0f, 700.0f), 79.0f, 924.0f, 80.0f},
        {Vector2(500.0f, 40.0f), 200.0f, 728.0f, 200.0f},
    };
    GUIWindow* parent = gui->CreateChildWindow(nullptr);
    for (const auto& c : cases) {
        // Starting again moves the same ring to the new parent window and resets both radii.
        ring.Start(c.centre, c.radius, parent);
        EXPECT_TRUE(ring.IsActive());
        EXPECT_EQ(ring.GetStartRadius(), c.start);
        EXPECT_EQ(ring.GetTargetRadius(), c.target);
        EXPECT_EQ(ring.GetWindow()->GetParent(), parent);
    }
}

TEST_F(UIWidgetsTest, RuneRingSpiralsInHoldsAndSpreadsOutInFiveSeconds)
{
    HintRuneRing ring(keeper.get(), gui->CreateChildWindow(nullptr));
    const Vector2 centre(400.0f, 300.0f);
    ring.Start(centre, 100.0f, ring.GetWindow()->GetParent());
    int frames = 0;
    std::vector<i32> phases;
    // 100 ms frames while the ring is active, capped at 100. The phase is recorded on every frame
    // for the checks after the loop.
    while (ring.IsActive() && frames < 100) {
        StepFrame(100);
        ring.Update();
        ++frames;
        phases.push_back(ring.GetPhase());
        const f32 alpha = ring.GetRunes()[0]->GetAlpha();
        // Rune 0 is still fading in on the fourth frame and is opaque from the fifth until the
        // spread begins.
        if (frames == 4) {
            EXPECT_LT(alpha, 1.0f);
        }
        if (frames >= 5 && frames < 40) {
            EXPECT_EQ(alpha, 1.0f) << frames;
        }
        if (frames == 20) {
            EXPECT_EQ(ring.GetPhase(), HintRuneRing::Hold);
            EXPECT_NEAR(ring.GetRadius(), 100.0f, 1e-3f);
        }
        if (frames >= 44) { // 0.5 s into the spread
            EXPECT_NEAR(alpha, 0.0f, 1e-5f) << frames;
        }
        // Every rune is centred on the circle, a twentieth of a turn after the one before.
        for (size_t i : {size_t{0}, size_t{5}}) {
            const Matrix4& transform = ring.GetRunes()[i]->GetWindow()->GetTransform();
            // The transform maps the window's middle, (0.5, 0.5), into view coordinates.
            const Vector3 middle = transform.TransformPoint(Vector3(0.5f, 0.5f, 0.0f));
            const f32 angle = ring.GetAngle() + static_cast<f32>(i) * 6.2831853f / 20.0f;
            EXPECT_NEAR(middle.x, centre.x + ring.GetRadius() * std::cos(angle), 0.01f);
            EXPECT_NEAR(middle.y, centre.y + ring.GetRadius() * std::sin(angle), 0.01f);
        }
    }
    // The ring runs 50 frames, or 5 s, in total. It spirals in until frame 19, holds from frame 20
    // to 39 and spreads from frame 40, reaching an alpha of 0 by frame 44.
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(phases[18], HintRuneRing::SpiralIn);
    EXPECT_EQ(phases[38], HintRuneRing::Hold);
    EXPECT_EQ(phases[39], HintRuneRing::Spread);
    EXPECT_NEAR(ring.GetRadius(), 312.0f, 1e-3f); // half the start radius of 624 from (400, 300)
    EXPECT_NEAR(ring.GetAngle(), 15.0f, 1e-3f);
    // Finished: no further change.
    StepFrame(100);
    // A finished ring ignores further updates.
    ring.Update();
    EXPECT_NEAR(ring.GetAngle(), 15.0f, 1e-3f);
}

// ---- mini-game factory and the script stub ----------------------------------------------------------

TEST_F(UIWidgetsTest, ScriptStubCompletesThroughItsVariable)
{
    const auto good = QuestTest::ParseText("<safe type='script_stub' complete_mini_game_variable='safe_done'/>");
    const auto bad = QuestTest::ParseText("<lock type='script_stub'/>");
    MiniGamesFactory factory;
    QuestEngine::MiniGameSetup setup;
    setup.variables = variables.get();
    setup.config = good.get();
    // An unknown type, or a stub with no completion variable, is fatal with the messages shown.
    EXPECT_EQ(FatalOf([&] { factory.CreateMiniGame("jigsaw", setup); }), "Unknown mini game type 'jigsaw'!");
    setup.config = bad.get();
    EXPECT_EQ(FatalOf([&] { factory.CreateMiniGame("script_stub", setup); }),
              "Mini game 'lock' has no complete_mini_game_variable in levels.xml!");

    setup.config = good.get();
    MessageManager::Instance()->ClearMessages();
    std::unique_ptr<QuestEngine::MiniGameBase> game(factory.CreateMiniGame("script_stub", setup));
    ASSERT_NE(dynamic_cast<ScriptStubMiniGame::Gameplay*>(game.get()), nullptr);
    // A stub is made without a line in the log.
    EXPECT_EQ(LoggedLines(MessageManager::LevelMessage), std::vector<std::string>{});
    // The stub completes once its variable is non-empty, and it then rewrites that variable to
    // "1".
    game->Update(false);
    EXPECT_FALSE(game->IsCompleted());
    variables->SetVariable("safe_done", "x");
    game->Update(false);
    EXPECT_TRUE(game->IsCompleted());
    EXPECT_FALSE(game->WasSkipped());
    EXPECT_FALSE(game->IsInPlay());
    EXPECT_EQ(variables->GetVariable("safe_done"), "1");

    // Skipped by the game: out of play, the variable set for the scripts.
    variables->SetVariable("safe_done", "");
    std::unique_ptr<QuestEngine::MiniGameBase> skipped(factory.CreateMiniGame("script_stub", setup));
    // Completing with true marks the game skipped and takes it out of play. It also sets the
    // variable, just as normal completion does.
    skipped->Complete(true);
    EXPECT_TRUE(skipped->WasSkipped());
    EXPECT_FALSE(skipped->IsInPlay());
    EXPECT_EQ(variables->GetVariable("safe_done"), "1");
}

} // namespace
