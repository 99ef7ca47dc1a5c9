/*
 * Builds scene and location descriptions from elements of the levels file. Both kinds read their
 * folder and files through ReadSceneFiles, which joins paths with backslashes. LocationInfo then
 * adds the place, its item-list files and one SubscreenInfo per named child of "subscreens". The
 * item-list files are either named directly or gathered from a separate groups file that it
 * parses. A missing required attribute or an unreadable groups file ends the program through
 * QuestFatal.
 */
#include "quest/LocationInfo.h"

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "quest/QuestGraph.h"

namespace QuestEngine {

using Node = GameTools::XMLNode<char>;

namespace {

// A required attribute; broken level data stops the program with an empty message.
std::string Required(const Node& element, const char* name)
{
    const char* value = element.GetAttribute(name);
    if (value == nullptr) {
        QuestFatal("");
    }
    return value;
}

std::string FileIn(const std::string& dataFolder, const std::string& folder, const char* file)
{
    // Example: data folder "data", folder "loc1" and file "scene.xml" give "data\loc1\scene.xml";
    // a trailing separator on the data folder is not checked here.
    return dataFolder + "\\" + folder + "\\" + file;
}

} // namespace

SceneInfoBase::~SceneInfoBase() = default;

void SceneInfoBase::ReadSceneFiles(const Node& element, const std::string& dataFolder)
{
    m_sceneFolder = Required(element, "scene_folder");
    m_sceneFile = FileIn(dataFolder, m_sceneFolder, Required(element, "scene_file").c_str());
    const char* glints = element.GetAttribute("glints_file");
    m_glintsFile = glints == nullptr ? std::string() : FileIn(dataFolder, m_sceneFolder, glints);
    const char* hints = element.GetAttribute("hints_file");
    m_hintsFile = hints == nullptr ? std::string() : FileIn(dataFolder, m_sceneFolder, hints);
}

SubscreenInfo::SubscreenInfo(const Node& element, const std::string& dataFolder) : m_name(element.GetName())
{
    ReadSceneFiles(element, dataFolder);
}

LocationInfo::LocationInfo(const Node& element, const std::string& dataFolder)
{
    ReadSceneFiles(element, dataFolder);
    m_place = Required(element, "place");

    std::string listFolder = dataFolder;
    // Unlike FileIn, the separator is added only when missing, so "data" and "data\" both lead to
    // "data\<scene folder>\".
    if (listFolder.empty() || listFolder.back() != '\\') {
        listFolder += '\\';
    }
    listFolder += GetSceneFolder() + "\\";
    // "items_file" takes precedence; the groups file is opened only when that attribute is absent.
    if (const char* items = element.GetAttribute("items_file")) {
        m_itemListFiles.push_back(listFolder + items);
    } else if (const char* groups = element.GetAttribute("item_groups_file")) {
        Node* root = nullptr;
        try {
            GameTools::XMLParser().LoadFile(listFolder + groups, root);
        } catch (const LumoraEngine::FileError& error) {
            QuestFatal(LumoraEngine::WideToString(error.GetMessage()));
        }
        // The tree is owned here and freed when the constructor ends; a null root adds no lists,
        // and children without "items_file" are skipped.
        const std::unique_ptr<Node> tree(root);
        for (int i = 0; tree != nullptr && i < tree->GetChildCount(); ++i) {
            const char* file = tree->GetChild(i)->GetAttribute("items_file");
            if (file != nullptr) {
                m_itemListFiles.push_back(listFolder + file);
            }
        }
    }

    if (const Node* subscreens = element.GetChildByName("subscreens")) {
        for (int i = 0; i < subscreens->GetChildCount(); ++i) {
            const Node* child = subscreens->GetChild(i);
            // Children with an empty name produce no subscreen.
            if (!child->GetName().empty()) {
                m_subscreens.push_back(std::make_unique<SubscreenInfo>(*child, dataFolder));
            }
        }
    }
}

LocationInfo::~LocationInfo() = default;

} // namespace QuestEngine
