#pragma once

#include <memory>
#include <string>
#include <vector>

namespace GameTools {
template <class T>
class XMLNode;
}

namespace QuestEngine {

// The files of one scene: its folder and the scene, glint and hint file paths (data folder + "\" +
// scene folder + "\" + file; the glint and hint paths are empty when the element names none).
class SceneInfoBase {
public:
    SceneInfoBase() = default;
    SceneInfoBase(const SceneInfoBase&) = delete;
    SceneInfoBase& operator=(const SceneInfoBase&) = delete;
    virtual ~SceneInfoBase();

    // Reads "scene_folder" and "scene_file" (both required: fatal with an empty message) and the
    // optional "glints_file" and "hints_file".
    void ReadSceneFiles(const GameTools::XMLNode<char>& element, const std::string& dataFolder);

    const std::string& GetSceneFolder() const { return m_sceneFolder; }
    const std::string& GetSceneFile() const { return m_sceneFile; }
    const std::string& GetGlintsFile() const { return m_glintsFile; }
    const std::string& GetHintsFile() const { return m_hintsFile; }

private:
    std::string m_sceneFolder;
    std::string m_sceneFile;
    std::string m_glintsFile;
    std::string m_hintsFile;
};

// One subscreen of a location: its scene files and its name (the element name).
class SubscreenInfo : public SceneInfoBase {
public:
    SubscreenInfo(const GameTools::XMLNode<char>& element, const std::string& dataFolder);

    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

// A location as its element of the levels file describes it: scene files, place, the item-group
// files of its hidden-object lists and its subscreens.
class LocationInfo : public SceneInfoBase {
public:
    // "place" is required (fatal with an empty message). The item lists come from "items_file" (one
    // list) or else from the children of the "item_groups_file" file that carry "items_file".
    LocationInfo(const GameTools::XMLNode<char>& element, const std::string& dataFolder);
    ~LocationInfo() override;

    const std::string& GetPlace() const { return m_place; }
    const std::vector<std::string>& GetItemListFiles() const { return m_itemListFiles; }
    const std::vector<std::unique_ptr<SubscreenInfo>>& GetSubscreens() const { return m_subscreens; }

private:
    std::string m_place;
    std::vector<std::string> m_itemListFiles;
    std::vector<std::unique_ptr<SubscreenInfo>> m_subscreens;
};

} // namespace QuestEngine
