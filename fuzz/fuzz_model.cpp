// Model (LMMLF): read with a software render system, animated over a few frames, drawn, saved and
// read again.

#include <memory>

#include "engine/render/Model.h"
#include "engine/render/RenderSystem.h"
#include "fuzz/FuzzRender.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The render setup hands back the camera that both models here are built against.
    Camera* camera = FuzzSupport::InitRender();
    FuzzSupport::WriteInput("data/m.mlf", data, size);
    FuzzSupport::Run([&] {
        // The unique_ptr frees the model at the end of the lambda.
        std::unique_ptr<Model> model(new Model("data\\m.mlf", camera, 0, true, false));
        RenderSystem* rs = RenderSystem::Instance();
        for (int frame = 0; frame < 3; ++frame) {
            // The clock moves 40 before each Update, so across three frames the model is updated
            // at three later times.
            FuzzSupport::AdvanceTime(40);
            model->Update(false);
            // Each Render call sits between BeginScene and EndScene on the render system's single
            // instance.
            rs->BeginScene();
            model->Render();
            rs->EndScene();
        }
        // The saved model is read back only when Save succeeds, and it gets one Update.
        if (model->Save(L"data\\again.mlf", false)) {
            std::unique_ptr<Model> again(new Model("data\\again.mlf", camera, 0, true, false));
            again->Update(false);
        }
    });
    return 0;
}
