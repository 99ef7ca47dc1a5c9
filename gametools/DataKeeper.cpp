#include "gametools/DataKeeper.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"

using namespace LumoraEngine;

namespace GameTools {

DataKeeper::DataKeeper()
{
    if (ModelManager* models = ModelManager::Instance()) {
        m_defaultModel = models->CreateBoxModelUnowned(Vector3(-1.0f), Vector3(1.0f), nullptr, nullptr, 0);
    }
}

DataKeeper::~DataKeeper()
{
    for (auto& entry : m_models) {
        delete entry.second;
    }
    delete m_defaultModel;
}

void DataKeeper::AddModel(const std::string& name, Model* model)
{
    if (model == nullptr) {
        return;
    }
    Model*& slot = m_models[name];
    if (slot != nullptr) {
        LogErrorText(L"(DataKeeper::AddModel): Model '" + StringToWide(name) + L"' is duplicated");
        delete model;
        return;
    }
    slot = model;
}

bool DataKeeper::HasModel(const std::string& name) const { return m_models.count(name) != 0; }

bool DataKeeper::HasModel(const char* name) const { return HasModel(std::string(name != nullptr ? name : "")); }

Model* DataKeeper::GetModel(const std::string& name) const
{
    const auto found = m_models.find(name);
    if (found == m_models.end()) {
        LogErrorText(L"(DataKeeper::GetModel): There is no '" + StringToWide(name) + L"' resource");
        return m_defaultModel;
    }
    return found->second;
}

Model* DataKeeper::GetModel(const char* name) const { return GetModel(std::string(name != nullptr ? name : "")); }

} // namespace GameTools
