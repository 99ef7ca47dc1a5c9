/*
 * Support for scene tests. SceneFiles installs a new file manager over a scratch folder, so file
 * reads made after its construction go to that folder. MovingBoneModel builds the bytes of a small
 * skeletal model through the engine's model writer. Dump turns an XML subtree into one string, so
 * two trees compare as strings.
 */
#include "scene/support/SceneFiles.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/files/FileManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"

namespace SceneTests {

using namespace LumoraEngine;

std::vector<u8> MovingBoneModel(u32 boneCount)
{
    ModelFileContents model;
    model.flags = ModelFlags::Skeletal | ModelFlags::TriangleList | ModelFlags::Visible;
    model.frameCount = 5;
    model.speed = 1.0f;
    for (u32 b = 0; b < boneCount; ++b) {
        ModelFileBone bone;
        bone.name = "camera";
        bone.boxMin = Vector3(-1.0f);
        bone.boxMax = Vector3(1.0f);
        model.bones.push_back(bone);
    }
    for (u32 f = 0; f < model.frameCount; ++f) {
        for (u32 b = 0; b < boneCount; ++b) {
            // Frame f gives every bone the same ten-value key whose first value is 10 × f, so over
            // five frames it runs 0, 10, 20, 30, 40; keys are stored frame by frame, bones in
            // order inside a frame.
            const f32 key[10] = {10.0f * f32(f), 0, 0, 0, 0, 0, 1, 1, 1, 1};
            model.boneKeys.insert(model.boneKeys.end(), key, key + 10);
        }
    }
    model.vertexCount = 3;
    model.indices = {0, 1, 2};
    for (u32 v = 0; v < 3; ++v) {
        ModelFileVertex vertex;
        // The three vertices always exist, but only with at least one bone does each get one
        // full-weight influence on bone 0; boneCount 0 leaves them unbound.
        if (boneCount > 0) {
            vertex.influences = {{0, 1.0f, Vector3(0, 0, 1), Vector3(f32(v), 1, 0)}};
        }
        model.vertices.push_back(vertex);
    }
    model.boxes = {Vector3(0, 0, 0), Vector3(2, 1, 0)};
    return BuildModelFile(model);
}

SceneFiles::SceneFiles(const std::string& name) : m_folder(name)
{
    LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(m_folder.Wide(), L"", false));
}

void SceneFiles::Write(const std::string& relative, const std::string& text) const
{
    m_folder.Write(relative, text);
}

// Pairs sort by name, then by value for equal names, so source order never shows; e.g. node a with
// y=2 and x=1, value v and one child b gives "a[x=1 y=2]=v(b)".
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
