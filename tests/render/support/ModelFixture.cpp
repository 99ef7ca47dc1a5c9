/*
 * Sets up a 64 x 48 window with an orthographic camera sized in pixels and a shader manager. Tests
 * build one-colour quads as models, draw them, and check pixels of the frame read back from the
 * device.
 */
#include "render/support/ModelFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/VertexBuffer.h"

using namespace LumoraEngine;

namespace RenderTest {

void ModelFixture::SetUp()
{
    RenderFixture::SetUp();
    InstallWindow(kWidth, kHeight, 1920, 1080);
    Make();
    cameras = services.Install<CameraManager>(new CameraManager());
    camera = cameras->CreateCamera(1);
    camera->SetNear(1500.0f);
    camera->SetFar(-1500.0f);
    // The view size equals the window in pixels, so quad coordinates can be given in pixels.
    camera->SetViewSize(static_cast<f32>(kWidth), static_cast<f32>(kHeight));
    cameras->Update();
    services.Install<ShaderManager>(new ShaderManager());
    // Blue matches kBlue, so pixels that no quad covers count as kBlue.
    rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
}

Model* ModelFixture::MakeQuad(float x0, float y0, float x1, float y1, const Color& color, u32 flags)
{
    // The caller owns the returned model; nothing here adds it to any list.
    auto* model = new Model(flags, 4, 6, 1, nullptr, camera, false, false);
    VertexBuffer* vertices = model->GetVertexBuffer();
    auto* v = vertices->LockVertices<ColouredVertex>(0, 4);
    // The corners go round the rectangle, so triangles 0-1-2 and 0-2-3 cover it; every vertex has
    // normal +z.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        v[i] = ColouredVertex{Vector3(corners[i][0], corners[i][1], 0.0f), Vector3(0, 0, 1), 0, 0.0f, 0.0f};
    }
    vertices->Unlock();
    const u32 indices[6] = {0, 1, 2, 0, 2, 3};
    model->GetIndexBuffer()->SetIndices(0, 6, indices);
    model->SetColor(color);
    model->UpdateBoundingBox();
    return model;
}

D3D8Test::Image ModelFixture::Draw(const std::vector<Model*>& models)
{
    rs->BeginScene();
    for (Model* model : models) {
        // Models render in list order, so later quads cover earlier ones where they overlap.
        model->Render();
    }
    rs->EndScene();
    rs->SwapBuffers();
    return Frame();
}

D3D8Test::Image ModelFixture::Frame() const { return D3D8Test::ReadPresentedFrame(rs->GetDevice()); }

bool ModelFixture::Filled(const D3D8Test::Image& frame, u32 color, u32 x0, u32 y0, u32 x1, u32 y1)
{
    // The ranges are half-open, and an empty rectangle gives true.
    for (u32 y = y0; y < y1; ++y) {
        for (u32 x = x0; x < x1; ++x) {
            if (frame.At(x, y) != color) {
                return false;
            }
        }
    }
    return true;
}

u32 ModelFixture::Count(const D3D8Test::Image& frame, u32 color)
{
    u32 n = 0;
    for (u32 pixel : frame.pixels) {
        n += pixel == color ? 1 : 0;
    }
    return n;
}

} // namespace RenderTest
