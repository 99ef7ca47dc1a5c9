// Particle-effect file: loaded by the kit, its device objects made through a recording device, its
// first emitter instanced and run. The kit's exception is an expected answer to a bad file.

#include "compat/pyro/Pyro.h"
#include "compat/support/RecordingPyroDevice.h"

using namespace PyroParticles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PyroRecording::RecordingDevice device;
    try {
        std::unique_ptr<IPyroParticleLibrary> library = CreateParticleLibrary(kPyroVersion, 0);
        library->Init(&device, 0);
        MemoryFileIO io(data, size);
        std::unique_ptr<IPyroFile> file = library->LoadPyroFile(&io);
        file->CreateDeviceObjects();
        if (IPyroParticleEmitter* first = file->GetFileEmitter(0)) {
            std::unique_ptr<IPyroParticleEmitter> emitter = file->CreateEmitter(first->GetName());
            for (int i = 0; i < 10; ++i) {
                emitter->Move(i * 0.1f, 0.1f);
                emitter->Emit(i * 0.1f, 0.1f, 10.0f, -20.0f, 0.0f, 1);
            }
            emitter->Render();
            file->DestroyDeviceObjects();
            emitter->Render();
        }
    } catch (const PyroException&) {
    }
    return 0;
}
