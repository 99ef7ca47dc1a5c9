// Particle system (LMPSF): the file reader on its own, then a system loaded through the manager,
// its capacity computed and a few frames simulated.

#include <memory>

#include "engine/files/FileBinary.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/SpriteGroupManager.h"
#include "fuzz/FuzzRender.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Camera* camera = FuzzSupport::InitRender();
    // The static initialiser runs once per process. It makes the sprite group manager before the
    // particle manager, and every input reuses both.
    static ParticleSystemManager* manager = [] {
        SpriteGroupManager::Instance(new SpriteGroupManager());
        return ParticleSystemManager::Instance(new ParticleSystemManager());
    }();
    FuzzSupport::WriteInput("data/p.psf", data, size);
    FuzzSupport::Run([] {
        // The raw file reader runs on its own here. It gets the particle system's ReadThreshold as
        // the file's third argument.
        FileBinary file(std::string("data/p.psf"), 0, ParticleSystem::ReadThreshold);
        ReadParticleFile(file, L"data\\p.psf");
    });
    FuzzSupport::Run([&] {
        ParticleSystem* system = manager->LoadParticleSystem("data\\p.psf", camera, true);
        // The capacity is computed before StartAndWatch hands the system to the manager.
        system->ComputeCapacity();
        manager->StartAndWatch(system);
        // There are four Update calls with 50 between them, 200 in all, so particles are simulated
        // over several steps.
        for (int frame = 0; frame < 4; ++frame) {
            FuzzSupport::AdvanceTime(50);
            manager->Update();
        }
        // The system is given back to the manager that loaded it, not deleted here.
        manager->DestroyParticleSystem(system);
    });
    return 0;
}
