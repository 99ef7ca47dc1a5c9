/*
 * Builds a graph of quests from an XML quest file, tracks which are solved, and derives a progress
 * percentage and a saved state from it. The constructor walks each group element and the quest
 * elements under it, and CreateQuest builds the kind named by the type attribute. Each quest is
 * owned by name in m_quests, and non-owning pointers to it are listed by group and in a lookup for
 * its kind; an alternative file can add quests to each group. Dependency names become pointers
 * only after every quest exists, so a quest may depend on one declared later. UpdateProgress,
 * SaveState and ApplyState share the demo base count S0 held in m_demoBaseCount.
 */
#include "quest/QuestGraph.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "gametools/LogicalExpression.h"
#include "gametools/xml/XMLParser.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using LumoraEngine::FileBinary;
using LumoraEngine::f32;
using LumoraEngine::i32;
using LumoraEngine::u32;
using Node = GameTools::XMLNode<char>;

void QuestFatal(const std::string& text)
{
    const std::wstring message = LumoraEngine::StringToWide(text);
    LumoraEngine::MessageManager* log = LumoraEngine::MessageManager::Instance();
    // With no message manager yet, the text still reaches the caller inside the FatalError instead
    // of the log.
    if (log == nullptr) {
        throw LumoraEngine::FatalError(LumoraEngine::FatalContext::Apply(message));
    }
    log->LogFatal(message);
}

namespace {

// An attribute's text; absent reads as empty.
std::string Text(const Node& element, const char* name)
{
    const char* value = element.GetAttribute(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Parses an XML file; a file error ends the run with its message.
std::unique_ptr<Node> LoadTree(const std::string& path)
{
    Node* root = nullptr;
    try {
        GameTools::XMLParser().LoadFile(path, root);
    } catch (const LumoraEngine::FileError& error) {
        QuestFatal(LumoraEngine::WideToString(error.GetMessage()));
    }
    // The caller owns the parsed root; both callers check it for null before reading attributes.
    return std::unique_ptr<Node>(root);
}

// Element children only: the reader also hands out text pieces as children without a name.
template <class F>
void ForEachElement(const Node& parent, F&& action)
{
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const Node* child = parent.GetChild(i);
        if (child != nullptr && !child->GetName().empty()) {
            action(*child);
        }
    }
}

} // namespace

void HintTarget::Clear()
{
    layer.clear();
    waste = true;
    inventoryItem.clear();
    interactiveType.clear();
    activeZone.clear();
}

QuestItem::QuestItem(const Node& element, const std::string& group) : m_name(element.GetName()), m_group(group)
{
    // Glint names arrive as one attribute joined by '|'; unprintable characters are removed before
    // splitting.
    std::string glints = Text(element, "glints");
    LumoraEngine::KeepPrintable(glints);
    LumoraEngine::Split(glints, '|', m_glints);
    element.GetAttribute("inactive_for_current_scene_search", m_inactiveForSceneSearch);
    element.GetAttribute("ignore_for_game_progress", m_ignoredForProgress);
    element.GetAttribute("priority", m_priority);
    element.GetAttribute("highlight_layer", m_highlightLayer);
    element.GetAttribute("highlight_inventory_item", m_highlightInventoryItem);
    element.GetAttribute("active_zone", m_activeZone);
    element.GetAttribute("interactive_type", m_interactiveType);
    // Each element child of the dependency element names one quest by its element name.
    // QuestGraph::ResolveDependencies turns these names into pointers once every quest of the
    // graph has been created.
    if (const Node* dependency = element.GetChildByName("dependency")) {
        ForEachElement(*dependency, [this](const Node& child) { m_dependencyNames.push_back(child.GetName()); });
    }
}

QuestItem::~QuestItem() = default;

void QuestItem::GetHintTarget(HintTarget& target) const
{
    target.layer = m_highlightLayer;
    target.inventoryItem = m_highlightInventoryItem;
    target.activeZone = m_activeZone;
    target.interactiveType = m_interactiveType;
}

bool QuestItem::AreDependenciesSolved() const
{
    // Only resolved pointers are checked, so before ResolveDependencies has run the list is empty
    // and this yields true.
    return std::all_of(m_dependencies.begin(), m_dependencies.end(),
                       [](const QuestItem* quest) { return quest->IsSolved(); });
}

CollectInventoryItemQuest::CollectInventoryItemQuest(const Node& element, const std::string& group)
    : QuestItem(element, group), m_item(Text(element, "inventory_item"))
{
}

void CollectInventoryItemQuest::GetHintTarget(HintTarget& target) const
{
    QuestItem::GetHintTarget(target);
    if (target.layer.empty()) {
        target.layer = m_item;
    }
}

ApplyInventoryItemQuest::ApplyInventoryItemQuest(const Node& element, const std::string& group)
    : QuestItem(element, group), m_item(Text(element, "inventory_item")), m_dropZone(Text(element, "drop_zone"))
{
    // The item is required for this kind, while the drop zone may be empty.
    if (m_item.empty()) {
        QuestFatal("Dodive: Quest '" + m_name + "' has empty item name !");
    }
    // Without an explicit highlight layer the drop zone is used, so the base GetHintTarget hands
    // it out as the layer.
    if (m_highlightLayer.empty()) {
        m_highlightLayer = m_dropZone;
    }
}

void ApplyInventoryItemQuest::GetHintTarget(HintTarget& target) const
{
    QuestItem::GetHintTarget(target);
    target.inventoryItem = m_item;
}

DialogQuest::DialogQuest(const Node& element, const std::string& group)
    : QuestItem(element, group), m_dialog(Text(element, "dialog"))
{
}

// m_expression is built from m_condition in the initializer list. This works because m_condition
// is declared before m_expression in the class, so it is already set when the expression is made.
ConditionQuest::ConditionQuest(const Node& element, const std::string& group,
                               SceneTools::SceneVariableManager* variables)
    : QuestItem(element, group), m_condition(Text(element, "condition")), m_variables(variables),
      m_expression(std::make_unique<GameTools::LogicalExpression>(m_condition))
{
    // Unlike click and apply quests, a condition quest has no other layer to fall back on, so the
    // highlight layer must be given.
    if (m_highlightLayer.empty()) {
        QuestFatal("Dodive: Quest '" + m_name + "' has no layer to highlight!");
    }
}

ConditionQuest::~ConditionQuest() = default;

void ConditionQuest::Evaluate()
{
    // Every variable reads as this empty text when the graph was given no variable store.
    static const std::string empty;
    for (u32 i = 0; i < m_expression->GetVariableCount(); ++i) {
        const std::string& name = m_expression->GetVariableName(i);
        m_expression->SetVariableValue(i, m_variables != nullptr ? m_variables->GetVariable(name) : empty);
    }
    // The flag is overwritten on every call, so a condition quest becomes unsolved again once its
    // condition stops holding.
    m_solved = m_expression->Evaluate();
}

ClickQuest::ClickQuest(const Node& element, const std::string& group)
    : QuestItem(element, group), m_layer(Text(element, "click_layer"))
{
    if (m_highlightLayer.empty()) {
        m_highlightLayer = m_layer;
    }
}

CompleteMiniGameQuest::CompleteMiniGameQuest(const Node& element, const std::string& group)
    : QuestItem(element, group), m_miniGame(Text(element, "mini_game_name"))
{
}

std::vector<ConditionToken> TokenizeCondition(const std::string& text, const std::string& delimiters)
{
    // For example, text "a&&b" with delimiters "&" gives Word "a", Delimiter "&", Delimiter "&",
    // Word "b". Empty text yields no tokens.
    std::vector<ConditionToken> tokens;
    std::string word;
    for (const char c : text) {
        if (delimiters.find(c) == std::string::npos) {
            word += c;
            continue;
        }
        if (!word.empty()) {
            tokens.push_back({ConditionToken::Word, word});
            word.clear();
        }
        tokens.push_back({ConditionToken::Delimiter, std::string(1, c)});
    }
    // A word running to the end of the text has no delimiter after it, so it is flushed here.
    if (!word.empty()) {
        tokens.push_back({ConditionToken::Word, word});
    }
    return tokens;
}

QuestGraph::QuestGraph(SceneTools::SceneVariableManager* variables, const std::string& questPath,
                       const std::string& alternativePath)
    : m_variables(variables)
{
    // The tree is read here and freed at the end: nothing needs it after loading.
    const std::unique_ptr<Node> root = LoadTree(questPath);
    // A missing final_quest attribute is fatal, while an unknown final quest name is not (see
    // m_finalQuest below).
    if (root == nullptr || !root->HasAttribute("final_quest")) {
        QuestFatal("final_quest attribute not found in " + questPath);
    }
    m_finalQuestName = Text(*root, "final_quest");

    // Children of the root are groups and their children are quests; the group element's name
    // becomes each quest's group.
    ForEachElement(*root, [&](const Node& group) {
        ForEachElement(group, [&](const Node& quest) {
            if (!quest.HasAttribute("type")) {
                QuestFatal("type attribute not found in " + questPath);
            }
            LumoraEngine::RequireStorableName(quest.GetName(), "Quest", questPath); // the state stream keeps it
            CreateQuest(quest, group.GetName(), false);
        });
        // The alternative file is read once per group, right after that group's own quests. A name
        // already used in the main file is therefore fatal in CreateQuest.
        if (!alternativePath.empty()) {
            LoadAlternativeQuests(alternativePath, group.GetName());
        }
    });

    // This runs after all groups are loaded, so forward references resolve. FindQuest is not null
    // here, because CreateQuest queues a name only for a quest it puts into m_quests.
    for (const std::string& name : m_pendingNames) {
        ResolveDependencies(*FindQuest(name));
    }
    m_pendingNames.clear();
    m_pendingNames.shrink_to_fit();

    // This is null when no quest carries the final_quest name; GetProgress checks for that.
    m_finalQuest = FindQuest(m_finalQuestName);

    // Names in demo_final_quests that are no quest are dropped without a message.
    // max_demo_progress is read only when this list attribute is present.
    if (root->HasAttribute("demo_final_quests")) {
        std::vector<std::string> names;
        LumoraEngine::Split(Text(*root, "demo_final_quests"), '|', names);
        for (const std::string& name : names) {
            if (QuestItem* quest = FindQuest(name)) {
                m_demoFinalQuests.push_back(quest);
            }
        }
        root->GetAttribute("max_demo_progress", m_maxDemoProgress);
    }
}

QuestGraph::~QuestGraph() = default;

void QuestGraph::CreateQuest(const Node& element, const std::string& group, bool alternative)
{
    const std::string& name = element.GetName();
    // Names are unique across the whole graph, across groups and across the main and alternative
    // files.
    if (m_quests.count(name) != 0) {
        QuestFatal("Hint system: Quest '" + name + "' already exist!");
    }
    const std::string type = Text(element, "type");
    std::unique_ptr<QuestItem> quest;
    if (type == "inventory_item") {
        auto collect = std::make_unique<CollectInventoryItemQuest>(element, group);
        // Collect quests are keyed by item name, so each item may have at most one collect quest.
        if (m_collectQuests.count(collect->GetItemName()) != 0) {
            QuestFatal("Hint system: Get inventory item quest with item '" + collect->GetItemName() +
                       "' is already exist!");
        }
        m_collectQuests[collect->GetItemName()] = collect.get();
        quest = std::move(collect);
    } else if (type == "apply_item") {
        auto apply = std::make_unique<ApplyInventoryItemQuest>(element, group);
        m_applyQuests.push_back(apply.get());
        quest = std::move(apply);
    } else if (type == "dialog") {
        auto dialog = std::make_unique<DialogQuest>(element, group);
        m_dialogQuests.push_back(dialog.get());
        quest = std::move(dialog);
    } else if (type == "condition") {
        auto condition = std::make_unique<ConditionQuest>(element, group, m_variables);
        m_conditionQuests.push_back(condition.get());
        quest = std::move(condition);
    } else if (type == "click") {
        auto click = std::make_unique<ClickQuest>(element, group);
        m_clickQuests.push_back(click.get());
        quest = std::move(click);
    } else if (type == "complete_mini_game") {
        auto miniGame = std::make_unique<CompleteMiniGameQuest>(element, group);
        m_miniGameQuests.push_back(miniGame.get());
        quest = std::move(miniGame);
    } else {
        // Nothing is built for an unknown kind: a quest depending on it then reports the missing
        // dependency.
        LumoraEngine::LogErrorText(LumoraEngine::StringToWide("Hints: Unknown quest type '" + type + "'!"));
        return;
    }
    // Only quests that were actually built are queued for dependency resolution.
    m_pendingNames.push_back(name);
    quest->SetAlternative(alternative);
    // The group and kind lists hold non-owning pointers, while m_quests owns each quest, so
    // pointers are taken before the unique_ptr is moved into the map.
    m_groups[group].push_back(quest.get());
    m_quests[name] = std::move(quest);
}

void QuestGraph::LoadAlternativeQuests(const std::string& path, const std::string& group)
{
    LumoraEngine::FileManager* files = LumoraEngine::FileManager::Instance();
    // A missing alternative file is only logged, and the group keeps just its main quests.
    if (files == nullptr || !files->Exists(path)) {
        LumoraEngine::LogErrorText(LumoraEngine::StringToWide(
            "QuestGraph: Loading alternative quest error: could not file: \"" + path + "\"!"));
        return;
    }
    const std::unique_ptr<Node> root = LoadTree(path);
    if (root == nullptr || !root->HasAttribute("active")) {
        QuestFatal("AutoTest: active attribute not found in " + path);
    }
    // Any value other than "1" turns the whole alternative file off.
    if (Text(*root, "active") != "1") {
        return;
    }
    // Only the element named after the current group is read, so other groups in this file wait
    // for their own call.
    const Node* groupElement = root->GetChildByName(group);
    if (groupElement == nullptr) {
        return;
    }
    ForEachElement(*groupElement, [&](const Node& quest) {
        if (!quest.HasAttribute("type")) {
            QuestFatal("AutoTest: type attribute not found in " + path);
        }
        LumoraEngine::RequireStorableName(quest.GetName(), "Quest", path);
        CreateQuest(quest, group, true);
    });
}

void QuestGraph::ResolveDependencies(QuestItem& quest)
{
    std::vector<QuestItem*>& dependencies = quest.GetDependencies();
    for (const std::string& name : quest.GetDependencyNames()) {
        QuestItem* dependency = FindQuest(name);
        if (dependency == nullptr) {
            QuestFatal("Hint system: Can't find '" + name + "' quest to set dependency for '" + quest.GetName() + "'!");
        }
        // Listing the same dependency twice under one quest is fatal.
        if (std::find(dependencies.begin(), dependencies.end(), dependency) != dependencies.end()) {
            QuestFatal("Hint system: Parent quest '" + name + "' for '" + quest.GetName() + "is already exist!");
        }
        dependencies.push_back(dependency);
    }
    // The names are dropped once resolved, so a second call would add nothing.
    quest.GetDependencyNames().clear();
    quest.GetDependencyNames().shrink_to_fit();
}

QuestItem* QuestGraph::FindQuest(const std::string& name) const
{
    const auto found = m_quests.find(name);
    return found == m_quests.end() ? nullptr : found->second.get();
}

CollectInventoryItemQuest* QuestGraph::FindCollectQuest(const std::string& item) const
{
    const auto found = m_collectQuests.find(item);
    return found == m_collectQuests.end() ? nullptr : found->second;
}

ApplyInventoryItemQuest* QuestGraph::FindApplyQuest(const std::string& item, const std::string& dropZone) const
{
    // This is a linear scan. When several apply quests share an item and drop zone, the one
    // created first wins.
    for (ApplyInventoryItemQuest* quest : m_applyQuests) {
        if (quest->GetItemName() == item && quest->GetDropZone() == dropZone) {
            return quest;
        }
    }
    return nullptr;
}

DialogQuest* QuestGraph::FindDialogQuest(const std::string& dialog) const
{
    for (DialogQuest* quest : m_dialogQuests) {
        if (quest->GetDialogName() == dialog) {
            return quest;
        }
    }
    return nullptr;
}

CompleteMiniGameQuest* QuestGraph::FindMiniGameQuest(const std::string& miniGame) const
{
    for (CompleteMiniGameQuest* quest : m_miniGameQuests) {
        if (quest->GetMiniGameName() == miniGame) {
            return quest;
        }
    }
    return nullptr;
}

ClickQuest* QuestGraph::FindClickQuest(const std::string& layer, const std::string& scene) const
{
    for (ClickQuest* quest : m_clickQuests) {
        // The scene is matched against the quest's group, so the same layer name may have one
        // click quest per group.
        if (quest->GetLayerName() == layer && quest->GetGroup() == scene) {
            return quest;
        }
    }
    return nullptr;
}

const std::vector<QuestItem*>* QuestGraph::GetGroupQuests(const std::string& group) const
{
    const auto found = m_groups.find(group);
    return found == m_groups.end() ? nullptr : &found->second;
}

bool QuestGraph::HasAvailableQuestInGroup(const std::string& group) const
{
    const std::vector<QuestItem*>* quests = GetGroupQuests(group);
    if (quests == nullptr) {
        return false;
    }
    // A quest is available when it is unsolved and every dependency it has is solved.
    return std::any_of(quests->begin(), quests->end(),
                       [](const QuestItem* quest) { return !quest->IsSolved() && quest->AreDependenciesSolved(); });
}

void QuestGraph::UpdateConditionQuests()
{
    for (ConditionQuest* quest : m_conditionQuests) {
        quest->Evaluate();
    }
}

QuestItem* QuestGraph::FindLastRequiredQuest(const std::string& goal, std::vector<QuestItem*>& chain)
{
    chain.clear();
    // Marks from the previous walk are cleared first; otherwise they would hide dependencies from
    // this one.
    for (auto& entry : m_quests) {
        entry.second->SetWalkMark(false);
    }
    QuestItem* quest = FindQuest(goal);
    while (quest != nullptr) {
        quest->SetWalkMark(true);
        // Only the goal itself can be solved here, because every later step picks an unsolved
        // dependency.
        if (quest->IsSolved()) {
            return nullptr;
        }
        QuestItem* next = nullptr;
        // This follows the first unsolved dependency not yet visited; the marks stop the walk from
        // looping on a cycle. For example, if goal G needs A (solved) and B, and B needs only C,
        // which has nothing unsolved, then chain is [B, C] and C is returned.
        for (QuestItem* dependency : quest->GetDependencies()) {
            if (!dependency->IsWalkMarked() && !dependency->IsSolved()) {
                next = dependency;
                break;
            }
        }
        if (next == nullptr) {
            return quest;
        }
        chain.push_back(next);
        quest = next;
    }
    // The loop only ends here when the goal names no quest.
    return nullptr;
}

void QuestGraph::UpdateProgress(bool log)
{
    // T counts the quests not ignored for progress and S counts the solved ones among them.
    u32 total = 0;
    u32 solved = 0;
    for (const auto& entry : m_quests) {
        if (!entry.second->IsIgnoredForProgress()) {
            ++total;
            solved += entry.second->IsSolved() ? 1 : 0;
        }
    }
    // This is also true when there are no demo final quests, so such a graph always takes the
    // first formula.
    const bool demoDone = std::all_of(m_demoFinalQuests.begin(), m_demoFinalQuests.end(),
                                      [](const QuestItem* quest) { return quest->IsSolved(); });
    // Signed and clamped: a saved S0 above S or T, or a large max_demo_progress, stays within 0..100.
    const auto toPercent = [](double value) {
        return static_cast<i32>(std::trunc(std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 100.0)));
    };
    const double maxDemo = m_maxDemoProgress;
    if (demoDone) {
        // The first formula gives M + (100 - M)(S - S0)/(T - S0), with S0 taken from the last
        // update before the demo was finished. For example, M = 40, T = 50, S0 = 10 and S = 30
        // give (60·20 + 40·40)/40 = 70. When T equals S0 the result is 0.
        const double divisor = static_cast<double>(total) - static_cast<double>(m_demoBaseCount);
        double value = 0.0;
        if (divisor != 0.0) {
            // One division of exact products: a whole percentage is never a hair below itself.
            value = ((100.0 - maxDemo) * (static_cast<double>(solved) - static_cast<double>(m_demoBaseCount)) +
                     maxDemo * divisor) /
                    divisor;
            m_progress = toPercent(value);
        } else {
            m_progress = 0;
        }
        if (log) {
            LumoraEngine::LogText(LumoraEngine::StringToWide("Progress: " + LumoraEngine::IntToString(m_progress) +
                                                             "(" + LumoraEngine::FloatToString(f32(value), 6) + ")"));
        }
        return;
    }

    // A breadth-first walk from the demo final quests over their dependencies. R counts the quests
    // reached and Rs the solved ones among them; an ignored quest is neither counted nor expanded,
    // and the set visits each quest once.
    u32 reached = 0;
    u32 reachedSolved = 0;
    std::deque<QuestItem*> queue(m_demoFinalQuests.begin(), m_demoFinalQuests.end());
    std::set<const QuestItem*> seen(m_demoFinalQuests.begin(), m_demoFinalQuests.end());
    while (!queue.empty()) {
        QuestItem* quest = queue.front();
        queue.pop_front();
        if (quest->IsIgnoredForProgress()) {
            continue;
        }
        for (QuestItem* dependency : quest->GetDependencies()) {
            if (seen.insert(dependency).second) {
                queue.push_back(dependency);
            }
        }
        ++reached;
        reachedSolved += quest->IsSolved() ? 1 : 0;
    }
    // The second formula gives S·M/(S + R − Rs). For example, M = 40, S = 6, R = 10 and Rs = 6
    // give a divisor of 10, a price of 4 and a progress of 24.
    const double divisor = static_cast<double>(solved) + reached - reachedSolved;
    f32 price = 0.0f;
    double value = 0.0;
    if (divisor != 0.0) {
        // The price is logged as the float it is; the progress is taken from the exact quotient, since
        // solved x a rounded price can fall a hair below a whole percentage and lose a point.
        price = static_cast<f32>(maxDemo / divisor);
        value = static_cast<double>(solved) * maxDemo / divisor;
        m_progress = toPercent(value);
    } else {
        m_progress = 0;
    }
    // S0 keeps moving with S only until the demo final quests are all solved; from then on it
    // stays fixed as the base of the first formula.
    m_demoBaseCount = solved;
    if (log) {
        LumoraEngine::LogText(LumoraEngine::StringToWide(
            "Progress: " + LumoraEngine::IntToString(m_progress) + "(" + LumoraEngine::FloatToString(f32(value), 6) +
            "); Price: " + LumoraEngine::FloatToString(price, 6) + "; Solved: " + LumoraEngine::UIntToString(reachedSolved) +
            "; Total: " + LumoraEngine::UIntToString(reached) + "; Solved total: " + LumoraEngine::UIntToString(solved)));
    }
}

i32 QuestGraph::GetProgress() const
{
    if (m_finalQuest != nullptr && m_finalQuest->IsSolved()) {
        return 100;
    }
    return m_progress;
}

void QuestGraph::SaveState(FileBinary& file)
{
    // Progress is recomputed first so that the S0 written here matches the current solved flags.
    UpdateProgress(false);
    file.WriteUInt32(m_demoBaseCount);
    file.WriteUInt32(static_cast<u32>(m_quests.size()));
    // The map is ordered by name, so the stream lists quests in name order.
    for (const auto& entry : m_quests) {
        file.WriteString(entry.first);
        file.WriteBool(entry.second->IsSolved());
    }
}

void QuestGraph::ReadState(FileBinary& file, QuestGraphStateRecord& record)
{
    record.demoBaseCount = file.ReadUInt32();
    const u32 count = file.ReadUInt32();
    record.solved.clear();
    // Grows with the pairs actually read: a count the bytes cannot hold ends in a short read.
    for (u32 i = 0; i < count; ++i) {
        std::string name = file.ReadString();
        // Any nonzero flag byte counts as solved.
        const bool solved = file.ReadUInt8() != 0;
        record.solved.emplace_back(std::move(name), solved);
    }
}

void QuestGraph::ApplyState(const QuestGraphStateRecord& record)
{
    // Quests not named in the record keep their current flags, and progress is not recomputed
    // here.
    m_demoBaseCount = record.demoBaseCount;
    for (const auto& pair : record.solved) {
        if (QuestItem* quest = FindQuest(pair.first)) {
            quest->SetSolved(pair.second);
        }
    }
}

void QuestGraph::LoadState(FileBinary& file)
{
    // Reading into a separate record first means a read that throws leaves every quest flag and S0
    // unchanged.
    QuestGraphStateRecord record;
    ReadState(file, record);
    ApplyState(record);
}

} // namespace QuestEngine
