/*
 * Builds the stage and level tables from the levels XML. Load clears the old records and parses
 * the file into m_root. It then walks the stage elements and their child elements, getting each
 * record from CreateStageRecord or CreateLevelRecord and filling it through ReadStage or
 * ReadLevel. Records point into the parsed tree, so Clear frees the records and the tree together.
 * Lookups answer null, or an empty list, for indices out of range.
 */
#include "framework/LevelManagerBase.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace GameFramework {

namespace {

// Child elements only: the parser keeps the text between elements as nameless nodes.
std::vector<const XMLNode<char>*> ChildElements(const XMLNode<char>& node)
{
    std::vector<const XMLNode<char>*> elements;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const XMLNode<char>* child = node.GetChild(i);
        if (child != nullptr && !child->GetName().empty()) {
            elements.push_back(child);
        }
    }
    return elements;
}

} // namespace

StageRecord::~StageRecord() = default;
LevelRecord::~LevelRecord() = default;

LevelManagerBase::LevelManagerBase() = default;

LevelManagerBase::~LevelManagerBase()
{
    Clear();
}

void LevelManagerBase::Clear()
{
    // Records are owned here and deleted through their virtual destructors, so derived record
    // classes are destroyed whole.
    for (StageRecord* stage : m_stages) {
        delete stage;
    }
    m_stages.clear();
    for (std::vector<LevelRecord*>& levels : m_levels) {
        for (LevelRecord* level : levels) {
            delete level;
        }
    }
    m_levels.clear();
    // The tree goes last, after every record that pointed into it.
    delete m_root;
    m_root = nullptr;
}

void LevelManagerBase::GetLevelResources(const LevelRecord*, std::vector<std::string>&) {}

void LevelManagerBase::Load()
{
    // Reloading frees the previous records and tree first, so pointers from an earlier GetStage,
    // GetLevel or GetRoot become invalid.
    Clear();
    i32 levelTotal = 0;
    try {
        GameTools::XMLParser().LoadFile(LevelsFile, m_root);
        if (m_root == nullptr) {
            throw FileError(L"Incorrect \"data\\levels\\levels.xml\" file format");
        }
        const std::vector<const XMLNode<char>*> stageElements = ChildElements(*m_root);
        m_stages.reserve(stageElements.size());
        m_levels.reserve(stageElements.size());
        for (size_t i = 0; i < stageElements.size(); ++i) {
            StageRecord* stage = CreateStageRecord();
            // Each record is stored before ReadStage or ReadLevel fills it, so a read that throws
            // still leaves it for Clear to free.
            m_stages.push_back(stage);
            m_levels.emplace_back();
            stage->stageIndex = static_cast<i32>(i);
            ReadStage(stage, stageElements[i]);
            const std::vector<const XMLNode<char>*> levelElements = ChildElements(*stageElements[i]);
            // Set after ReadStage, which resets it to 0, so the count always equals the number of
            // child elements, whatever a derived ReadStage wrote.
            stage->levelCount = static_cast<i32>(levelElements.size());
            std::vector<LevelRecord*>& levels = m_levels.back();
            levels.reserve(levelElements.size());
            for (size_t j = 0; j < levelElements.size(); ++j) {
                LevelRecord* level = CreateLevelRecord();
                levels.push_back(level);
                level->stageIndex = static_cast<i32>(i);
                level->levelIndex = static_cast<i32>(j);
                ReadLevel(level, levelElements[j]);
            }
            levelTotal += stage->levelCount;
        }
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    // Counts whatever stages were stored, including any read before a FileError.
    LogText(L"Level Manager: Found " + std::to_wstring(m_stages.size()) + L" stages with " +
            std::to_wstring(levelTotal) + L" levels...\n");
}

void LevelManagerBase::ReadStage(StageRecord* stage, const XMLNode<char>* element)
{
    stage->element = element;
    stage->levelCount = 0;
}

void LevelManagerBase::ReadLevel(LevelRecord* level, const XMLNode<char>* element)
{
    level->element = element;
}

StageRecord* LevelManagerBase::GetStage(i32 stage) const
{
    return stage >= 0 && stage < GetStageCount() ? m_stages[static_cast<size_t>(stage)] : nullptr;
}

LevelRecord* LevelManagerBase::GetLevel(i32 stage, i32 level) const
{
    if (stage < 0 || stage >= GetStageCount()) {
        return nullptr;
    }
    const std::vector<LevelRecord*>& levels = m_levels[static_cast<size_t>(stage)];
    return level >= 0 && static_cast<size_t>(level) < levels.size() ? levels[static_cast<size_t>(level)] : nullptr;
}

const std::vector<LevelRecord*>& LevelManagerBase::GetLevels(i32 stage) const
{
    // A shared empty list, so callers can loop over the result for a bad stage index without a
    // null check.
    static const std::vector<LevelRecord*> none;
    return stage >= 0 && stage < GetStageCount() ? m_levels[static_cast<size_t>(stage)] : none;
}

i32 LevelManagerBase::GetTotalLevelCount() const
{
    // Sums each stage's levelCount, so after a completed Load it matches the total Load logged.
    i32 total = 0;
    for (const StageRecord* stage : m_stages) {
        total += stage->levelCount;
    }
    return total;
}

} // namespace GameFramework
