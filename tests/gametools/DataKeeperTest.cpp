/*
 * Checks how the keeper stores models by name. A second model under a name already taken is
 * dropped and the first is kept, and a null model is never registered. Any unknown name returns
 * one shared fallback model, and each such lookup logs a message.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/MessageManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "gametools/DataKeeper.h"
#include "render/support/ModelFixture.h"

using namespace LumoraEngine;

class DataKeeperModels : public RenderTest::ModelFixture {
};

TEST_F(DataKeeperModels, NamedModelsAndTheDefault)
{
    ModelManager::Instance(new ModelManager());
    GameTools::DataKeeper keeper;
    Model* first = MakeQuad(0, 0, 1, 1, Color(1, 1, 1, 1));
    keeper.AddModel("ui/door", first);
    keeper.AddModel("ui/door", MakeQuad(0, 0, 2, 2, Color(1, 1, 1, 1))); // deleted, first kept
    keeper.AddModel("none", nullptr);
    EXPECT_TRUE(keeper.HasModel("ui/door"));
    EXPECT_FALSE(keeper.HasModel("none"));
    EXPECT_EQ(keeper.GetModel("ui/door"), first);

    // Messages are cleared here so the two lookups below account for exactly the two messages
    // counted.
    MessageManager::Instance()->ClearMessages();
    Model* fallback = keeper.GetModel(std::string("missing"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(keeper.GetModel("other"), fallback);
    ASSERT_EQ(MessageManager::Instance()->GetMessageCount(), 2u);
    EXPECT_NE(MessageManager::Instance()->GetMessage(0).text.find(L"(DataKeeper::GetModel): There is no 'missing' resource"),
              std::wstring::npos);
}
