#include "compat/pyro/PyroFile.h"

namespace PyroParticles {

namespace {

class EmitterInstance final : public IPyroParticleEmitter {
public:
    EmitterInstance(std::shared_ptr<const FileState> file, const Data::Emitter& emitter)
        : m_file(std::move(file)), m_emitter(&emitter)
    {
    }

    const char* GetName() const override { return m_emitter->name.c_str(); }
    void Move(float, float) override {}
    void Emit(float, float, float, float, float, int) override {}
    std::uint32_t GetNumParticles() const override { return 0; }
    bool HasInfiniteLife() const override
    {
        for (const Data::ParticleLayer& layer : m_emitter->layers)
            if (layer.flags & Data::kLayerLooping)
                return true;
        return false;
    }
    bool HasParticles() const override { return false; }
    void Reset() override {}
    void Render() override {}

private:
    std::shared_ptr<const FileState> m_file; // keeps m_emitter alive
    const Data::Emitter* m_emitter;
};

} // namespace

std::unique_ptr<IPyroParticleEmitter> MakeEmitterInstance(std::shared_ptr<const FileState> file,
                                                          const Data::Emitter& emitter)
{
    return std::make_unique<EmitterInstance>(std::move(file), emitter);
}

} // namespace PyroParticles
