// The script-variable names the code declares once (game/session/GameVariables.h,
// quest/QuestVariables.h) against the demo data that uses them: each name appears in its data file as
// a whole name (a prefix as the start of one), so a misspelt constant or a renamed variable in the data
// is found here rather than by a screen that never reacts.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/session/GameVariables.h"
#include "game/session/NoticeVariables.h"
#include "quest/QuestVariables.h"
#include "tools/menu/MenuDemoData.h"

namespace {

using namespace TheGame;
using namespace QuestEngine;

// Characters that may continue a name: lowercase letters, digits, '_' and '-'. Uppercase letters
// and punctuation do not count, so a name that touches one of them still counts as whole.
bool IsNameCharacter(char c)
{
    // std::islower and std::isdigit need a value that fits in unsigned char. A plain char above
    // 0x7F, such as a UTF-8 byte in the data, would be negative, so it is widened through unsigned
    // char first.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::islower(u) || std::isdigit(u) || c == '_' || c == '-';
}

// Whether the text holds the name whole: nothing of a name around it, unless the name is a prefix
// (it ends in "-" or "_") that the data completes.
bool HoldsName(const std::string& text, const std::string& name)
{
    // A prefix is completed by the data, so its end is not checked. For example "collected_" in
    // "collected_key" is followed by 'k', a name character, and still counts.
    const bool prefix = name.back() == '-' || name.back() == '_';
    // Each occurrence is tried in turn, with the next search starting one past the last. For "_a"
    // in "x_a _a", the hit at 1 is refused because 'x' comes before it, and the hit at 4 follows a
    // space and ends the text, so it counts.
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const bool startOk = at == 0 || !IsNameCharacter(text[at - 1]);
        const size_t end = at + name.size();
        // A full name must end the text or be followed by a character that is not part of a name,
        // so "kMap" is not found inside "kMapState".
        const bool endOk = prefix || end == text.size() || !IsNameCharacter(text[end]);
        if (startOk && endOk) {
            return true;
        }
    }
    // No occurrence stood alone, or the name never appeared at all.
    return false;
}

// Each constant is paired with one data file that uses it. The file is read whole and searched
// with HoldsName, so a constant whose text drifts from the data fails here and names both sides.
TEST(ScriptVariables, EveryNameTheDemoDataUsesIsSpelledAsTheCodeSpellsIt)
{
    const struct {
        const char* name;
        const char* file; // under demo/data
    } kUses[] = {
        {GameVars::kActivateMainMenu, "ui/gui.lua"},
        {GameVars::kCanCloseHoListOnPrefix, "scenes/study/study.lua"},
        {GameVars::kChangeHintButtonMode, "ingame_ui/ui.lua"},
        {GameVars::kClickOnMap, "ingame_ui/ui.lua"},
        {GameVars::kCollectedPrefix, "scenes/study/hints.xml"},
        {GameVars::kCurrentDialogPhrase, "scenes/common/closing_talk.lua"},
        {GameVars::kCurrentScene, "ingame_ui/ui.lua"},
        {GameVars::kDemoBuild, "ui/gui.lua"},
        {QuestVars::kDiaryClosePrefix, "diary/diary.lua"},
        {GameVars::kEngineAddProfile, "ui/main_menu.lua"},
        {GameVars::kEngineCreateGameLogic, "ui/gui.lua"},
        {GameVars::kEngineDeleteProfile, "ui/main_menu.lua"},
        {GameVars::kEngineDestroyGameLogic, "ui/gui.lua"},
        {GameVars::kEngineGameExit, "ui/main_menu.lua"},
        {GameVars::kEngineGameLogicState, "ui/gui.lua"},
        {GameVars::kEngineIsAnyProfile, "ui/main_menu.lua"},
        {GameVars::kEngineIsMainMenu, "ui/gui.lua"},
        {GameVars::kEngineIsProfileCorrupted, "ui/gui.lua"},
        {GameVars::kEngineIsProfileNameConflict, "ui/main_menu.lua"},
        {GameVars::kEngineIsProfileNameEmpty, "ui/main_menu.lua"},
        {GameVars::kEngineIsSaveFailed, "ui/gui.lua"},
        {GameVars::kEngineLoadingGameLogicDataState, "ui/gui.lua"},
        {GameVars::kEngineProfileNameRefused, "ui/main_menu.lua"},
        {GameVars::kEnginePauseWindowState, "ui/gui.lua"},
        {GameVars::kEngineRecreateGameLogic, "ui/gui.lua"},
        {GameVars::kEngineRestoredProfiles, "ui/gui.lua"},
        {GameVars::kEngineSaveFailedReason, "texts/menu_texts.xml"},
        {GameVars::kEngineSetStartLocationCe, "ui/main_menu.lua"},
        {GameVars::kEngineTrackDeleteProfile, "ui/main_menu.lua"},
        {GameVars::kEngineTrackGameLogicMenu, "ui/gui.lua"},
        {GameVars::kEngineTrackMainMenuOptions, "ui/main_menu.lua"},
        {GameVars::kEngineTrackNewProfile, "ui/main_menu.lua"},
        {GameVars::kEngineTrackProfiles, "ui/main_menu.lua"},
        {GameVars::kEngineTrackWelcome, "ui/main_menu.lua"},
        {GameVars::kEngineUserFolder, "ui/gui.lua"},
        {GameVars::kEngineUserFolderReason, "texts/menu_texts.xml"},
        {GameVars::kEngineUserFolderKeepsProfiles, "ui/gui.lua"},
        {GameVars::kExtrasConceptSave, "ui/main_menu.lua"},
        {GameVars::kExtrasMusicSave, "ui/main_menu.lua"},
        {GameVars::kExtrasWallpaperSave, "ui/main_menu.lua"},
        {GameVars::kExtrasWallpaperSet, "ui/main_menu.lua"},
        {GameVars::kGameIsOver, "scenes/common/closing_talk.lua"},
        {GameVars::kGameplayType, "ui/main_menu.lua"},
        {GameVars::kGlIsEscapePressed, "ui/gui.lua"},
        {GameVars::kHiddenCompletedPrefix, "scenes/study/study.lua"},
        {GameVars::kHoAlternativeMinigameActive, "scenes/study/study.lua"},
        {GameVars::kHoListCloseRequestSentPrefix, "scenes/study/study.lua"},
        {GameVars::kIsCheatBuild, "ui/gui.lua"},
        {GameVars::kIsCollectorsEdition, "ui/gui.lua"},
        {GameVars::kIsGiveItemPopupWindowClose, "ingame_ui/ui_inventory.lua"},
        {GameVars::kIsInCreditsWnd, "ui/gui.lua"},
        {GameVars::kIsInExtrasWindow, "ui/main_menu.lua"},
        {GameVars::kLumoraEngine, "scenes/garden/garden.lua"},
        {QuestVars::kMapCloseButtonPressed, "map/map.lua"},
        {QuestVars::kMapGoToPlace, "map/map.lua"},
        {QuestVars::kMapState, "map/map.lua"},
        {GameVars::kNeedToCloseCredits, "ui/gui.lua"},
        {GameVars::kRequestCloseHoListPrefix, "scenes/study/study.lua"},
        {GameVars::kSeGameplayWasCompleted, "ui/main_menu.lua"},
        {GameVars::kShowComment, "ingame_ui/ui.lua"},
        {GameVars::kShowCongratsWindow, "ui/gui.lua"},
        {GameVars::kStartDialog, "scenes/garden/garden.lua"},
        {GameVars::kSurveyBuild, "ui/gui.lua"},
        {GameVars::kTooManyProfiles, "ui/main_menu.lua"},
        {GameVars::kUiOpenDiary, "ingame_ui/ui.lua"},
    };
    // The table's paths are relative to this folder, which the tools code supplies.
    const std::filesystem::path data = LumoraTools::MenuDemoTextFolder();
    for (const auto& use : kUses) {
        // Binary mode reads the file byte for byte, with no newline translation.
        std::ifstream in(data / use.file, std::ios::binary);
        // A file that cannot be opened stops the test and reports its path, since the table itself
        // would then be wrong.
        ASSERT_TRUE(in) << use.file;
        std::ostringstream text;
        // The stream buffer copies the whole file into the string in one step.
        text << in.rdbuf();
        // EXPECT rather than ASSERT, so every missing name is reported in one run and not only the
        // first.
        EXPECT_TRUE(HoldsName(text.str(), use.name)) << use.name << " is not in " << use.file;
    }
}

} // namespace
