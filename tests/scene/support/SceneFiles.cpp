#include "scene/support/SceneFiles.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/files/FileManager.h"

namespace SceneTests {

SceneFiles::SceneFiles(const std::string& name) : m_folder(name)
{
    LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(m_folder.Wide(), L"", false));
}

void SceneFiles::Write(const std::string& relative, const std::string& text) const
{
    m_folder.Write(relative, text);
}

std::string Dump(const GameTools::XMLNode<char>* node)
{
    if (node == nullptr) {
        return "<null>";
    }
    std::string text = node->GetName();
    std::vector<std::pair<std::string, std::string>> attributes;
    for (int i = 0; i < node->GetAttributeCount(); ++i) {
        attributes.emplace_back(node->GetAttributeName(i), node->GetAttributeValue(i));
    }
    std::sort(attributes.begin(), attributes.end());
    if (!attributes.empty()) {
        text += "[";
        for (size_t i = 0; i < attributes.size(); ++i) {
            text += (i > 0 ? " " : "") + attributes[i].first + "=" + attributes[i].second;
        }
        text += "]";
    }
    if (!node->GetValue().empty()) {
        text += "=" + node->GetValue();
    }
    std::string children;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        if (!node->GetChild(i)->GetName().empty()) {
            children += (children.empty() ? "" : " ") + Dump(node->GetChild(i));
        }
    }
    if (!children.empty()) {
        text += "(" + children + ")";
    }
    return text;
}

} // namespace SceneTests
