/*
 * Tests CameraManager and the Direct3D 8 camera on the test device. It checks the perspective and
 * orthographic matrices, widening in full screen on a 16:9 desktop, limits on zoom and pan, camera
 * id reuse and the caching of SetTransform calls. It also checks world-screen round trips, frustum
 * containment, pixels drawn where WorldToScreen predicts and the extra view transform. Each test
 * calls Cameras first, which installs a window with a 1920 × 1080 desktop, creates the device and
 * installs a new CameraManager as the instance. ScreenDepth recomputes a point's depth the way
 * ScreenToWorld expects it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "compat/d3d8/D3D8Test.h"
#include "engine/render/CameraManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/d3d8/Camera_D3D8.h"
#include "render/support/RenderFixture.h"

using namespace LumoraEngine;
using RenderTest::RenderFixture;

namespace {

class CameraFixture : public RenderFixture {
protected:
    CameraManager* Cameras(int modeWidth = 800, int modeHeight = 600, bool fullScreen = false)
    {
        // The window comes first, then the device, then the manager; the manager reads the
        // viewport and mode from what is already there.
        InstallWindow(modeWidth, modeHeight, 1920, 1080, fullScreen);
        Make();
        cameras = new CameraManager();
        CameraManager::Instance(cameras);
        return cameras;
    }

    // The depth a point gets on the screen (0 near, 1 far), as ScreenToWorld takes it.
    static f32 ScreenDepth(const Camera* camera, const Vector3& p)
    {
        Matrix4 m = camera->GetView() * camera->GetProjection();
        // After transposing, elements 8 to 11 and 12 to 15 are the rows that give a point's clip z
        // and w.
        m.Transpose();
        const f32 z = m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11];
        const f32 w = m.m[12] * p.x + m.m[13] * p.y + m.m[14] * p.z + m.m[15];
        // The camera's projection yields z / w from -1 to 1, which this maps to 0 to 1: a z / w of
        // 0 gives depth 0.5.
        return z / w * 0.5f + 0.5f;
    }

    CameraManager* cameras = nullptr;
};

TEST_F(CameraFixture, PerspectiveCameraNumbersOnA4To3Mode)
{
    Cameras(800, 600);
    auto* camera = static_cast<Camera_D3D8*>(cameras->GetDefaultCamera());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(cameras->GetViewportWidth(), 800u);
    cameras->Update();
    // top = tan 30° ≈ 0.57735, and right = top × 800 / 600 ≈ 0.7698. The device projection's
    // element 5 is 1 / top ≈ 1.7321.
    EXPECT_NEAR(camera->GetExtents().top, 0.57735f, 1e-5f);
    EXPECT_NEAR(camera->GetExtents().right, 0.7698f, 1e-4f);
    EXPECT_NEAR(camera->GetExtents().left, -0.7698f, 1e-4f);
    EXPECT_NEAR(camera->GetDeviceProjection().m[5], 1.7321f, 1e-4f);
    EXPECT_NEAR(camera->GetDeviceProjection().m[10], 1000.0f / 999.0f, 1e-5f);
    // The device projection has +1 in element 11, while the camera's own projection has -1, so the
    // two use opposite z directions. The z-biased device projection differs only slightly in
    // element 10.
    EXPECT_EQ(camera->GetDeviceProjection().m[11], 1.0f);
    EXPECT_NEAR(camera->GetDeviceZBiasedProjection().m[10], 1001.0f / 1000.0f, 1e-5f);
    EXPECT_EQ(camera->GetProjection().m[11], -1.0f);
    // Identity orientation: the axes are the world's, looking along +z as the third column says.
    EXPECT_EQ(camera->GetRight().x, 1.0f);
    EXPECT_EQ(camera->GetUp().y, 1.0f);
    EXPECT_EQ(camera->GetDirection().z, 1.0f);
}

TEST_F(CameraFixture, OrthographicCameraAndItsFullScreenMargins)
{
    Cameras(1024, 768);
    Camera* gui = cameras->CreateCamera(1);
    gui->SetNear(1500);
    gui->SetFar(-1500);
    gui->SetViewSize(1024, 768);
    cameras->Update();
    const Matrix4& p = gui->GetProjection();
    // The orthographic scale is 2 / width and 2 / height, and element 10 is 1 / (1500 − (−1500)) =
    // 1 / 3000. The offsets -1, -1 put the origin at the bottom-left corner, and z 0 lands at
    // depth 0.5.
    EXPECT_NEAR(p.m[0], 2.0f / 1024, 1e-7f);
    EXPECT_NEAR(p.m[5], 2.0f / 768, 1e-7f);
    EXPECT_NEAR(p.m[10], 1.0f / 3000, 1e-7f);
    EXPECT_EQ(p.m[12], -1.0f);
    EXPECT_EQ(p.m[13], -1.0f);
    EXPECT_EQ(p.m[14], 0.5f);
    EXPECT_EQ(p.m[15], 1.0f);
    Rect rect = gui->GetViewRect();
    EXPECT_EQ(rect.min.x, 0.0f);
    EXPECT_EQ(rect.max.y, 768.0f);

    // Full screen on a 16:9 desktop: the view widens sideways to fill it.
    window->ChangeDisplayMode(1920, 1080, true, false);
    cameras->Update();
    rect = gui->GetViewRect();
    // The height stays 768, so the width becomes 768 × 16 / 9 ≈ 1365.33. The extra ≈ 341.33 is
    // split evenly: -170.667 to 1024 + 170.667 = 1194.667.
    EXPECT_NEAR(rect.min.x, -170.667f, 1e-2f);
    EXPECT_NEAR(rect.max.x, 1194.667f, 1e-2f);
    EXPECT_NEAR(rect.min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(rect.max.y, 768.0f, 1e-3f);
    EXPECT_EQ(cameras->FindOrthographicCamera(), gui);
}

TEST_F(CameraFixture, ZoomAndPanStayWithinTheirBounds)
{
    Cameras();
    Camera* camera = cameras->CreateCamera(1);
    camera->SetViewSize(800, 600);
    camera->SetZoom(3.0f, Vector2(0, 0));
    // Zoom is clamped to the range 1 to 2.5. Falling back to 1 also resets the pan to 0.
    EXPECT_EQ(camera->GetZoom(), 2.5f);
    camera->SetZoom(0.5f, Vector2(100, 100));
    EXPECT_EQ(camera->GetZoom(), 1.0f);
    EXPECT_FALSE(camera->IsZoomed());
    EXPECT_EQ(camera->GetPan().x, 0.0f);

    camera->SetZoom(2.0f, Vector2(400, 300));
    // The focus keeps its place on the screen.
    const Vector3 focus = camera->GetZoomMatrix().TransformPoint(Vector3(400, 300, 0));
    EXPECT_NEAR(focus.x, 400.0f, 1e-3f);
    EXPECT_NEAR(focus.y, 300.0f, 1e-3f);
    camera->SetPan(Vector2(-1000, 10));
    // At zoom 2 on an 800 × 600 view, pan x stops at -(2 − 1) × 800 = -800, and the positive y of
    // 10 is clamped to 0.
    EXPECT_EQ(camera->GetPan().x, -800.0f);
    EXPECT_EQ(camera->GetPan().y, 0.0f);
}

TEST_F(CameraFixture, CamerasApplyOncePerFrameAndReuseFreedIds)
{
    Cameras();
    Camera* a = cameras->CreateCamera(0);
    Camera* b = cameras->CreateCamera(2);
    // The default camera holds id 0, so a and b get 1 and 2. Only a camera created with exactly 1
    // counts as orthographic.
    EXPECT_EQ(cameras->GetCameraIds(), (std::vector<u32>{0, 1, 2}));
    EXPECT_EQ(cameras->FindOrthographicCamera(), nullptr); // 2 is not exactly 1
    cameras->DestroyCamera(a);
    // The freed id 1 is reused for c, which is listed after the surviving ids. Destroying null is
    // accepted.
    Camera* c = cameras->CreateCamera(1);
    EXPECT_EQ(cameras->GetCamera(1), c);
    EXPECT_EQ(cameras->GetCameraIds(), (std::vector<u32>{0, 2, 1}));
    cameras->DestroyCamera(nullptr);

    cameras->Update();
    // Only SetTransform calls made after this mark are counted.
    const std::size_t mark = D3D8Test::CallLog().size();
    cameras->ApplyCamera(b, false);
    cameras->ApplyCamera(b, false);
    // The projection; the identity view equals the cached one and is not sent again.
    EXPECT_EQ(CallsSince(mark, D3D8Test::Call::SetTransform).size(), 1u);
    cameras->ApplyCamera(b, true);
    EXPECT_EQ(CallsSince(mark, D3D8Test::Call::SetTransform).size(), 2u); // the z-biased projection
    // Update makes the next apply send the projection again, even for the camera that was last
    // applied.
    cameras->Update();
    cameras->ApplyCamera(b, true);
    EXPECT_EQ(CallsSince(mark, D3D8Test::Call::SetTransform).size(), 3u);
}

TEST_F(CameraFixture, WorldAndScreenRoundTrip)
{
    Cameras(800, 600);
    Camera* fresh = cameras->CreateCamera(0); // identity view and projection until updated
    // With identity matrices, the viewport's centre at depth 0.5 maps to z / w = 0, which is the
    // world origin.
    const Vector3 origin = cameras->ScreenToWorld(fresh, Vector3(400, 300, 0.5f));
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-5f);

    Camera* camera = cameras->GetDefaultCamera();
    camera->SetPosition(Vector3(1, 2, 10));
    const f32 half = 0.3f;
    // The quaternion (0, sin 0.3, 0, cos 0.3) turns the camera by 0.6 radians about y.
    camera->SetOrientation(Quaternion(0, std::sin(half), 0, std::cos(half)));
    cameras->Update();
    const Vector3 points[] = {{1.5f, 2.3f, 0}, {-3, 0, -5}, {4, 5, 2}, {0, 0, 0}};
    for (const Vector3& p : points) {
        const Vector2 s = cameras->WorldToScreen(camera, p);
        const f32 depth = ScreenDepth(camera, p);
        // Depth must lie strictly between 0 and 1, so each point is between the near and far
        // planes before it is projected back.
        ASSERT_GT(depth, 0.0f);
        ASSERT_LT(depth, 1.0f);
        const Vector3 back = cameras->ScreenToWorld(camera, Vector3(s.x, s.y, depth));
        EXPECT_NEAR(back.x, p.x, 2e-3f);
        EXPECT_NEAR(back.y, p.y, 2e-3f);
        EXPECT_NEAR(back.z, p.z, 2e-3f);
    }
    // Straight ahead of an unrotated camera lies the viewport's centre.
    camera->SetOrientation(Quaternion());
    cameras->Update();
    // With the camera at (1, 2, 10) and unrotated, a point with the same x and y at a lower z lies
    // straight ahead.
    const Vector2 centre = cameras->WorldToScreen(camera, Vector3(1, 2, -20));
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
}

TEST_F(CameraFixture, FrustumHoldsWhatTheCameraSees)
{
    Cameras();
    Camera* camera = cameras->GetDefaultCamera();
    cameras->Update();
    const Frustum& f = camera->GetFrustum();
    // The default camera sits at the origin and sees points with negative z.
    EXPECT_TRUE(f.IsPointInside(Vector3(0, 0, -10)));
    EXPECT_FALSE(f.IsPointInside(Vector3(0, 0, 10)));    // behind
    EXPECT_FALSE(f.IsPointInside(Vector3(0, 0, -0.5f))); // before the near plane
    EXPECT_FALSE(f.IsPointInside(Vector3(0, 0, -2000))); // beyond the far plane
    EXPECT_FALSE(f.IsPointInside(Vector3(100, 0, -10))); // off to the right
    EXPECT_TRUE(f.IsBoxVisible(BoundingBox(Vector3(-1, -1, -11), Vector3(1, 1, -9))));
    EXPECT_TRUE(f.IsBoxVisible(BoundingBox(Vector3(7, -1, -11), Vector3(9.5f, 1, -9)))); // straddles the side
    EXPECT_FALSE(f.IsBoxVisible(BoundingBox(Vector3(-1, -1, 9), Vector3(1, 1, 11))));
    EXPECT_FALSE(f.IsBoxVisible(BoundingBox(Vector3(0, 0, -10), Vector3(0.0005f, 0, -10)))); // too small
}

TEST_F(CameraFixture, OrthographicCameraDrawsWhereWorldToScreenSays)
{
    Cameras(64, 48);
    Camera* gui = cameras->CreateCamera(1);
    gui->SetNear(1500);
    gui->SetFar(-1500);
    gui->SetViewSize(64, 48);
    cameras->Update();
    cameras->ApplyCamera(gui, false);

    std::unique_ptr<VertexBuffer> vertices(rs->CreateVertexBuffer(0, 1, 4));
    std::unique_ptr<IndexBuffer> indices(rs->CreateIndexBuffer(0, 6));
    auto* v = vertices->LockVertices<ColouredVertex>(0, 4);
    // The quad covers x 10 to 30 and y 8 to 20 on a 64 × 48 viewport.
    const float corners[4][2] = {{10, 8}, {30, 8}, {30, 20}, {10, 20}}; // y grows upward
    for (int i = 0; i < 4; ++i) {
        v[i] = ColouredVertex{Vector3(corners[i][0], corners[i][1], 0), Vector3(0, 0, 1), 0, 0, 0};
    }
    vertices->Unlock();
    vertices->SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    const u32 quad[6] = {0, 1, 2, 0, 2, 3};
    indices->SetIndices(0, 6, quad);
    rs->BeginScene();
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices.get(), vertices.get(), 2);
    rs->EndScene();
    rs->SwapBuffers();

    const Vector2 low = cameras->WorldToScreen(gui, Vector3(10, 8, 0));
    const Vector2 high = cameras->WorldToScreen(gui, Vector3(30, 20, 0));
    EXPECT_NEAR(low.x, 10.0f, 1e-4f);
    EXPECT_NEAR(low.y, 8.0f, 1e-4f);
    EXPECT_NEAR(high.x, 30.0f, 1e-4f);
    EXPECT_NEAR(high.y, 20.0f, 1e-4f);
    // The device's rows count from the top: GUI y 8..20 are rows 28..39.
    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(rs->GetDevice());
    ASSERT_EQ(frame.width, 64u);
    const u32 green = 0xFF00FF00u;
    // Rows are 48 − y: y 20 gives the top row 28, and y 8 gives row 40, exclusive. The filled
    // pixels are columns 10 to 29 and rows 28 to 39.
    EXPECT_EQ(frame.At(10, 28), green);
    EXPECT_EQ(frame.At(29, 39), green);
    EXPECT_NE(frame.At(10, 27), green);
    EXPECT_NE(frame.At(10, 40), green);
    EXPECT_NE(frame.At(9, 30), green);
    EXPECT_NE(frame.At(30, 30), green);
}

TEST_F(CameraFixture, PerspectiveCameraDrawsWhereWorldToScreenSays)
{
    Cameras(64, 48);
    Camera* camera = cameras->GetDefaultCamera();
    camera->SetPosition(Vector3(0, 0, 10));
    const f32 half = 0.1f;
    camera->SetOrientation(Quaternion(0, std::sin(half), 0, std::cos(half)));
    cameras->Update();
    cameras->ApplyCamera(camera, false);

    const Vector3 targets[] = {{1.0f, 0.5f, 0.0f}, {-2.5f, -1.0f, 2.0f}};
    for (const Vector3& target : targets) {
        std::unique_ptr<VertexBuffer> vertices(rs->CreateVertexBuffer(0, 1, 4));
        std::unique_ptr<IndexBuffer> indices(rs->CreateIndexBuffer(0, 6));
        auto* v = vertices->LockVertices<ColouredVertex>(0, 4);
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            v[i] = ColouredVertex{target + Vector3(corners[i][0], corners[i][1], 0), Vector3(0, 0, 1), 0, 0, 0};
        }
        vertices->Unlock();
        vertices->SetColor(Color(1.0f, 1.0f, 0.0f, 1.0f));
        const u32 quad[6] = {0, 1, 2, 0, 2, 3};
        indices->SetIndices(0, 6, quad);
        rs->BeginScene();
        rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices.get(), vertices.get(), 2);
        rs->EndScene();
        rs->SwapBuffers();

        // The device's picture of the point is where the manager's conversion puts it (rows from the top).
        const Vector2 s = cameras->WorldToScreen(camera, target);
        // The projected centre must stay more than 2 pixels inside the 64 × 48 frame, so the
        // checked pixel lies on the drawn square.
        ASSERT_GT(s.x, 2.0f);
        ASSERT_LT(s.x, 62.0f);
        ASSERT_GT(s.y, 2.0f);
        ASSERT_LT(s.y, 46.0f);
        const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(rs->GetDevice());
        const u32 x = static_cast<u32>(s.x);
        // The manager's y grows upward, so it is turned into a row from the top.
        const u32 y = static_cast<u32>(48.0f - s.y);
        EXPECT_EQ(frame.At(x, y), 0xFFFFFF00u) << s.x << ", " << s.y;
    }
}

TEST_F(CameraFixture, FullScreenWidensTheNearRectangleAndExtraTransformMovesTheView)
{
    Cameras(1024, 768, true); // 4:3 mode on a 16:9 desktop
    Camera* camera = cameras->GetDefaultCamera();
    cameras->Update();
    // widen = (1920 / 1080) / (1024 / 768) ≈ 1.3333. Only the sideways extents grow; top stays as
    // it was.
    const f32 widen = (1920.0f / 1080.0f) / (1024.0f / 768.0f);
    EXPECT_NEAR(camera->GetAdjustedExtents().right, camera->GetExtents().right * widen, 1e-5f);
    EXPECT_EQ(camera->GetAdjustedExtents().top, camera->GetExtents().top);
    const Rect rect = camera->GetViewRect();
    EXPECT_NEAR(rect.max.x, camera->GetExtents().right * widen, 1e-5f);

    Matrix4 move;
    // A zero translation is the identity matrix, which the camera does not count as an extra
    // transform.
    MatrixTranslation(&move, Vector3(0, 0, 0));
    camera->SetExtraTransform(move);
    EXPECT_FALSE(camera->HasExtraTransform()); // the identity is no extra transform
    MatrixTranslation(&move, Vector3(0, 0, -5));
    camera->SetExtraTransform(move);
    EXPECT_TRUE(camera->HasExtraTransform());
    cameras->Update();
    // Translation in the device's row-vector layout: elements 12 to 14.
    EXPECT_EQ(camera->GetView().m[14], -5.0f);
    EXPECT_EQ(camera->GetView().m[11], 0.0f);
}

} // namespace
