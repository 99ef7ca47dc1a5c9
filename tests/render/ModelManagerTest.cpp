/*
 * Tests ModelManager's frame cycle through a fixture that makes a fresh manager for each test.
 * Frame() runs Update, Render and Present in that order, and Marker registers fixed-depth models
 * whose render callback appends them to drawn. Comparing drawn with the two lists shows the order
 * in which models are actually drawn. The tests cover depth sorting with near ties, the frame
 * skipped when the device first becomes ready, the counters across culling and device loss, the
 * placeholder box given for a missing or malformed file, and which models DestroyModel removes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/MessageManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/VertexBuffer.h"
#include "render/support/ModelFixture.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTest::ModelFixture;

namespace {

class ModelManagerTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        manager = std::make_unique<ModelManager>();
    }
    void TearDown() override
    {
        // The manager is released before the base teardown, the reverse of the order in SetUp.
        manager.reset();
        ModelFixture::TearDown();
    }

    // A registered model drawn only through a callback that records it, at a fixed depth.
    Model* Marker(f32 depth, bool firstList)
    {
        // The two zero counts give the model no vertices or indices, so only the callback records
        // it; the list flag decides which list it sorts into.
        Model* model = manager->CreateModel(ModelFlags::Visible | ModelFlags::FixedDepth |
                                                (firstList ? ModelFlags::FirstList : ModelFlags::SecondList),
                                            0, 0, 1, nullptr, camera, false, false);
        model->SetDepth(depth);
        // The lambda captures nothing, so it converts to a plain function pointer; the fixture
        // travels as the user pointer and is cast back inside.
        model->SetRenderCallback([](Model* m, void* user) { static_cast<ModelManagerTest*>(user)->drawn.push_back(m); },
                                 this);
        return model;
    }

    void Frame()
    {
        manager->Update();
        manager->Render();
        manager->Present();
    }

    std::unique_ptr<ModelManager> manager;
    // Appended to in callback order over every frame of a test and never cleared.
    std::vector<Model*> drawn;
};

TEST_F(ModelManagerTest, ListsSortByDepthAndTieByAddress)
{
    // First list ascending, second descending; depths closer than 0.000001 go by address.
    Model* f5 = Marker(-5.0f, true);
    Model* f2 = Marker(-2.0f, true);
    Model* fTieA = Marker(-3.0f, true);
    // -3.0000002f differs from -3.0f by about 2.4e-7, inside the tie distance, so the pair is
    // ordered by address.
    Model* fTieB = Marker(-3.0000002f, true);
    Model* s5 = Marker(-5.0f, false);
    Model* s2 = Marker(-2.0f, false);
    Model* sTieA = Marker(-4.0f, false);
    Model* sTieB = Marker(-4.0000002f, false);
    // std::minmax orders the tied pairs by address. The first list puts the lower address first,
    // and the second list, sorted the other way, puts the higher address first.
    const auto [fLow, fHigh] = std::minmax(fTieA, fTieB);
    const auto [sLow, sHigh] = std::minmax(sTieA, sTieB);

    Frame(); // the first ready frame draws nothing
    Frame();
    const std::vector<Model*> first{f5, fLow, fHigh, f2};
    const std::vector<Model*> second{s2, sHigh, sLow, s5};
    EXPECT_EQ(manager->GetFirstList(), first);
    EXPECT_EQ(manager->GetSecondList(), second);
    std::vector<Model*> order = first;
    order.insert(order.end(), second.begin(), second.end());
    // Callbacks run over the whole first list before the second, so drawn is the two lists joined.
    EXPECT_EQ(drawn, order);

    // A model without either list flag goes to the second list.
    Model* plain = Marker(-1.0f, false);
    plain->RemoveFlags(ModelFlags::FirstList | ModelFlags::SecondList);
    Frame();
    // Depth -1 is the greatest in the descending second list, so the unflagged model lands at its
    // front.
    EXPECT_EQ(manager->GetSecondList().front(), plain);
}

TEST_F(ModelManagerTest, ChainOfNearDepthsKeepsEveryModelOnce)
{
    // Neighbours lie within the tie distance, the ends do not: the order is not transitive there.
    std::vector<Model*> models;
    for (int i = 0; i < 200; ++i) {
        // 37 and 200 share no factor, so (i * 37) % 200 takes each value 0 to 199 exactly once.
        // Depths therefore step by 9.0e-7 from 1.0, but the models are created out of depth order;
        // even i go to the first list.
        models.push_back(Marker(1.0f + static_cast<f32>((i * 37) % 200) * 9.0e-7f, i % 2 == 0));
    }
    // One frame is enough, because the lists are built even on the first ready frame, which draws
    // nothing.
    Frame();
    std::vector<Model*> listed = manager->GetFirstList();
    listed.insert(listed.end(), manager->GetSecondList().begin(), manager->GetSecondList().end());
    // Sorting both sides by pointer compares them as sets, so a model lost or listed twice by the
    // sort fails the check.
    std::sort(listed.begin(), listed.end());
    std::sort(models.begin(), models.end());
    EXPECT_EQ(listed, models);
}

TEST_F(ModelManagerTest, FirstReadyFrameDrawsNothing)
{
    Model* quad = manager->AddModel(MakeQuad(10, 8, 30, 20, Color(1, 0, 0, 1)));
    IDirect3DDevice8* device = rs->GetDevice();

    // A frame with the device lost: nothing updated, nothing begun, counters 0, skip flag kept.
    D3D8Test::SetDeviceState(device, D3D8Test::DeviceState::Lost);
    rs->Update();
    ASSERT_FALSE(rs->IsDeviceReady());
    // Marking the log size lets CallsSince see only the calls this frame makes.
    std::size_t mark = D3D8Test::CallLog().size();
    Frame();
    EXPECT_EQ(manager->GetVisibleModelCount(), 0u);
    EXPECT_TRUE(CallsSince(mark, D3D8Test::Call::BeginScene).empty());
    EXPECT_EQ(quad->GetDrawnPrimitiveCount(), 0u);

    D3D8Test::SetDeviceState(device, D3D8Test::DeviceState::NotReset);
    rs->Update();
    ASSERT_TRUE(rs->IsDeviceReady());

    // The first ready frame: lists built, scene begun and ended, nothing drawn.
    mark = D3D8Test::CallLog().size();
    Frame();
    EXPECT_EQ(manager->GetSecondList().size(), 1u);
    EXPECT_EQ(manager->GetRenderedModelCount(), 1u);
    EXPECT_EQ(CallsSince(mark, D3D8Test::Call::BeginScene).size(), 1u);
    EXPECT_EQ(CallsSince(mark, D3D8Test::Call::EndScene).size(), 1u);
    EXPECT_TRUE(CallsSince(mark, D3D8Test::Call::DrawIndexedPrimitiveUP).empty());
    // The qualified call reaches the base fixture's Frame, which returns the captured image; the
    // fixture's own Frame hides it.
    EXPECT_EQ(Count(this->ModelFixture::Frame(), kRed), 0u);

    // From then on the model is drawn.
    Frame();
    // The quad spans x 10..30 and y 8..20, which is 20 by 12 pixels.
    EXPECT_EQ(Count(this->ModelFixture::Frame(), kRed), 20u * 12u);
}

TEST_F(ModelManagerTest, CountersCullingAndCallbacks)
{
    Frame(); // spend the skipped frame
    Model* onScreen = manager->AddModel(MakeQuad(10, 8, 30, 20, Color(1, 0, 0, 1)));
    // This quad lies outside the frame, so it counts as visible but draws no primitives.
    Model* offScreen = manager->AddModel(MakeQuad(200, 200, 220, 220, Color(0, 1, 0, 1)));
    Model* hidden = manager->AddModel(MakeQuad(0, 0, 5, 5, Color(0, 1, 0, 1)));
    hidden->SetVisible(false);
    // The callback model is counted as visible but not as rendered; only the on-screen quad adds
    // to the rendered counts.
    Model* callbackOnly = Marker(0.0f, false);
    Frame();
    // Visible: the two quads and the callback model; drawn: the quad on screen only.
    EXPECT_EQ(manager->GetVisibleModelCount(), 3u);
    EXPECT_EQ(manager->GetRenderedModelCount(), 1u);
    // Two primitives are the on-screen quad's two triangles.
    EXPECT_EQ(manager->GetRenderedPrimitiveCount(), 2u);
    EXPECT_EQ(offScreen->GetDrawnPrimitiveCount(), 0u);
    EXPECT_EQ(manager->GetSecondList().size(), 2u);
    EXPECT_EQ(drawn, std::vector<Model*>{callbackOnly});
    EXPECT_EQ(onScreen->GetDrawnPrimitiveCount(), 2u);

    // Losing the device zeroes the counters and keeps the lists.
    D3D8Test::SetDeviceState(rs->GetDevice(), D3D8Test::DeviceState::Lost);
    rs->Update();
    // A manager Update on its own, with no Render, is enough to zero the counters.
    manager->Update();
    EXPECT_EQ(manager->GetVisibleModelCount(), 0u);
    EXPECT_EQ(manager->GetRenderedPrimitiveCount(), 0u);
    EXPECT_EQ(manager->GetSecondList().size(), 2u);
}

TEST_F(ModelManagerTest, UnreadableFileGivesThePlaceholderBox)
{
    RenderTests::TempDataTree tree("model_placeholder");
    tree.WriteFile("data\\bad.mlf", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l', '!', '!', '!'});
    // Cleared so that Errors() holds only the two load failures below.
    MessageManager::Instance()->ClearMessages();
    for (const char* path : {"data\\missing.mlf", "data\\bad.mlf"}) {
        SCOPED_TRACE(path);
        Model* box = manager->LoadModel(path, camera, ModelFlags::ColouredVertices, false, false);
        ASSERT_NE(box, nullptr);
        // Each placeholder carries the box's fixed flag set plus the ColouredVertices flag that
        // was asked for.
        EXPECT_EQ(box->GetFlags(), 0x422C9u | ModelFlags::ColouredVertices);
        // 24 vertices are four for each of the six faces, and 36 indices are the three for each of
        // the 12 triangles.
        EXPECT_EQ(box->GetVertexBuffer()->GetVertexCount(), 24u);
        EXPECT_EQ(box->GetIndexBuffer()->GetIndexCount(), 36u);
        EXPECT_EQ(box->GetPrimitiveCount(), 12u);
        EXPECT_EQ(box->GetBoundingBox().GetMin().x, -1.0f);
        EXPECT_EQ(box->GetBoundingBox().GetMax().z, 1.0f);
        EXPECT_EQ(box->GetCamera(), camera);
    }
    // There is one error per path, and the second one names the malformed file.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_NE(Errors()[1].find(L"Incorrect 'data\\bad.mlf' file format"), std::wstring::npos);
    std::vector<Model*> all;
    manager->GetAllModels(all);
    EXPECT_EQ(all.size(), 2u);

    // The unowned twin gives the same box, unregistered.
    std::unique_ptr<Model> unowned(manager->LoadModelUnowned("data\\missing.mlf", nullptr, 0, false, false));
    EXPECT_EQ(unowned->GetPrimitiveCount(), 12u);
    // all still holds two models after this second call, so GetAllModels replaces the vector's
    // contents rather than appending to it.
    manager->GetAllModels(all);
    EXPECT_EQ(all.size(), 2u);
    manager->DestroyModel(unowned.get()); // not registered: left alone
    EXPECT_EQ(unowned->GetPrimitiveCount(), 12u);
    // A registered model is removed, and the null pointer is ignored, leaving one model.
    manager->DestroyModel(all[0]);
    manager->DestroyModel(nullptr);
    manager->GetAllModels(all);
    EXPECT_EQ(all.size(), 1u);
}

} // namespace
