// The kit's particle simulation. The file gives its curves no meaning; ours reads, per particle
// layer: L1 particles a second (by emitter time), L2 life in seconds, L3 size over the particle's life,
// L4 speed, L5 direction in degrees (0 = right, 90 = up), L6 the spread around it in degrees; the
// colour keys are the colour over the particle's life, times the emitter's colour; the shape's frames
// are shown one after another over the life. A layer with flags bit 1 loops; any other emits for one
// cycle of E1 seconds (E1 at time 0). Flags bit 0 draws additively. Sub-emitters, meshes and instance
// weights are read but not simulated.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "compat/pyro/PyroFile.h"

namespace PyroParticles {

using namespace Data;
using namespace PyroGraphics;

namespace {

constexpr std::uint32_t kMaxParticles = 4096; // live particles of one instance
constexpr std::uint32_t kSeed = 0x2545F491;
constexpr float kPi = 3.14159265358979f;

// Linear between keys (by their time), the end keys' values outside them; `at(a, b, f)` mixes two.
template <class K, class V, class Mix>
V Interpolate(const std::vector<K>& keys, float t, V none, V K::*value, Mix at)
{
    if (keys.empty())
        return none;
    if (!(t > keys.front().time))
        return keys.front().*value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const K& a = keys[i - 1];
        const K& b = keys[i];
        if (t < b.time) {
            const float span = b.time - a.time;
            return at(a.*value, b.*value, span > 0 ? (t - a.time) / span : 1.0f);
        }
    }
    return keys.back().*value;
}

// One key is constant, none is 0.
float Evaluate(const Curve& curve, float t)
{
    return Interpolate(curve.keys, t, 0.0f, &Key::value, [](float a, float b, float f) { return a + (b - a) * f; });
}

// No keys: opaque white.
std::array<float, 4> ColourAt(const ColourKeys& colours, float t)
{
    using Colour = std::array<float, 4>;
    return Interpolate(colours.keys, t, Colour{1, 1, 1, 1}, &ColourKey::colour,
                       [](const Colour& a, const Colour& b, float f) {
                           Colour c;
                           for (int k = 0; k < 4; ++k)
                               c[k] = a[k] + (b[k] - a[k]) * f;
                           return c;
                       });
}

// 0 to 255 from 0 to 1; NaN is 0.
std::uint32_t Byte(float v)
{
    const float c = v > 0 ? (v < 1 ? v : 1) : 0;
    return static_cast<std::uint32_t>(c * 255 + 0.5f);
}

struct Particle {
    float x, y;   // kit space: y grows downward
    float vx, vy; // per second
    float age, life;
};

class EmitterInstance final : public IPyroParticleEmitter {
public:
    EmitterInstance(std::shared_ptr<const FileState> file, const Emitter& emitter, bool logged)
        : m_file(std::move(file)), m_emitter(&emitter), m_logged(logged)
    {
        ResetState();
    }

    ~EmitterInstance() override
    {
        if (m_logged)
            Log("DeleteEmitter " + m_emitter->name);
    }

    const char* GetName() const override { return m_emitter->name.c_str(); }

    void Move(float time, float step) override
    {
        if (m_logged && CallLogOn())
            Log("Move " + LogNumber(time) + " " + LogNumber(step));
        for (std::vector<Particle>& layer : m_layers) {
            for (Particle& p : layer) {
                p.age += step;
                p.x += p.vx * step;
                p.y += p.vy * step;
            }
            const auto dead = std::remove_if(layer.begin(), layer.end(), [](const Particle& p) { return !(p.age < p.life); });
            m_count -= static_cast<std::uint32_t>(layer.end() - dead);
            layer.erase(dead, layer.end());
        }
    }

    void Emit(float time, float step, float x, float y, float z, int flag) override
    {
        if (m_logged && CallLogOn())
            Log("Emit " + LogNumber(time) + " " + LogNumber(step) + " " + LogNumber(x) + " " + LogNumber(y) + " " +
                LogNumber(z) + " " + std::to_string(flag));
        if (flag == 0 || !(step > 0))
            return;
        const float cycle = Evaluate(m_emitter->curves[0], 0);
        for (std::size_t i = 0; i < m_emitter->layers.size(); ++i) {
            const ParticleLayer& layer = m_emitter->layers[i];
            if (!(layer.flags & kLayerLooping) && !(time < cycle))
                continue;
            const float rate = Evaluate(layer.curves[0], time);
            if (!(rate > 0))
                continue;
            // Whole particles now, the fraction carried to the next step; never more than the cap.
            const double due = std::min<double>(m_carry[i] + static_cast<double>(rate) * step, kMaxParticles + 1.0);
            const double whole = std::floor(due);
            m_carry[i] = due - whole;
            for (std::uint32_t n = static_cast<std::uint32_t>(whole); n > 0 && m_count < kMaxParticles; --n)
                Spawn(layer, m_layers[i], time, x, y);
        }
    }

    std::uint32_t GetNumParticles() const override { return m_count; }

    bool HasInfiniteLife() const override
    {
        for (const ParticleLayer& layer : m_emitter->layers)
            if (layer.flags & kLayerLooping)
                return true;
        return false;
    }

    bool HasParticles() const override { return m_count > 0; }

    void Reset() override
    {
        if (m_logged)
            Log("Reset");
        ResetState();
    }

    void Render() override
    {
        if (m_logged)
            Log("Render");
        const Renderer* r = m_file->renderer.get();
        if (r == nullptr || r->device == nullptr || r->buffer == nullptr || r->quads == 0 || !m_file->deviceObjects)
            return;
        for (std::size_t i = 0; i < m_emitter->layers.size(); ++i) {
            const ParticleLayer& layer = m_emitter->layers[i];
            if (layer.shape < 0 || m_layers[i].empty())
                continue;
            const std::vector<DevicePicture>& pictures = m_file->shapeFrames[static_cast<std::size_t>(layer.shape)];
            if (pictures.empty())
                continue;
            const bool additive = (layer.flags & 1) != 0;
            r->device->SetBlendMode(BlendSrcAlpha, additive ? BlendOne : BlendInvSrcAlpha);
            for (std::size_t f = 0; f < pictures.size(); ++f) {
                ITexture* texture = pictures[f].texture.get();
                if (texture != nullptr && texture->IsValid())
                    DrawFrame(*r, layer, m_layers[i], f, pictures.size(), texture);
            }
        }
        r->device->EndRender();
    }

private:
    void ResetState()
    {
        m_layers.assign(m_emitter->layers.size(), {});
        m_carry.assign(m_emitter->layers.size(), 0.0);
        m_count = 0;
        m_random = kSeed;
    }

    // 0 (inclusive) to 1 (exclusive), from the instance's own generator.
    float Random()
    {
        m_random ^= m_random << 13;
        m_random ^= m_random >> 17;
        m_random ^= m_random << 5;
        return static_cast<float>(m_random >> 8) / 16777216.0f;
    }

    void Spawn(const ParticleLayer& layer, std::vector<Particle>& into, float time, float x, float y)
    {
        const float life = Evaluate(layer.curves[1], time);
        const float speed = Evaluate(layer.curves[3], time);
        const float direction = Evaluate(layer.curves[4], time);
        const float spread = Evaluate(layer.curves[5], time);
        const float angle = (direction + (Random() - 0.5f) * spread) * kPi / 180;
        if (!(life > 0))
            return;
        into.push_back({x, y, std::cos(angle) * speed, -std::sin(angle) * speed, 0, life});
        ++m_count;
    }

    static std::size_t FrameOf(const Particle& p, std::size_t frames)
    {
        const float at = p.age / p.life * static_cast<float>(frames);
        return at > 0 ? std::min(frames - 1, static_cast<std::size_t>(std::min(at, 1e9f))) : 0;
    }

    // The particles of one frame of a layer, in batches of the buffer's size.
    void DrawFrame(const Renderer& r, const ParticleLayer& layer, const std::vector<Particle>& particles,
                   std::size_t frame, std::size_t frames, ITexture* texture)
    {
        const std::array<float, 4>& tint = m_emitter->colour;
        std::size_t next = 0;
        for (;;) {
            while (next < particles.size() && FrameOf(particles[next], frames) != frame)
                ++next;
            if (next == particles.size())
                return;
            if (r.buffer->Lock() < 0)
                return;
            auto* out = static_cast<float*>(r.buffer->GetBuffer());
            if (out == nullptr) {
                r.buffer->Unlock();
                return;
            }
            std::uint32_t quads = 0;
            for (; next < particles.size() && quads < r.quads; ++next) {
                const Particle& p = particles[next];
                if (FrameOf(p, frames) != frame)
                    continue;
                const float life = p.age / p.life;
                const float half = Evaluate(layer.curves[2], life) / 2;
                const std::array<float, 4> c = ColourAt(layer.colours, life);
                const std::uint32_t argb = Byte(c[3] * tint[3]) << 24 | Byte(c[0] * tint[0]) << 16 |
                                           Byte(c[1] * tint[1]) << 8 | Byte(c[2] * tint[2]);
                float colour;
                std::memcpy(&colour, &argb, 4);
                const float corners[4][4] = {{p.x - half, p.y - half, 0, 0},
                                             {p.x + half, p.y - half, 1, 0},
                                             {p.x + half, p.y + half, 1, 1},
                                             {p.x - half, p.y + half, 0, 1}};
                for (const auto& k : corners) {
                    const float vertex[7] = {k[0], k[1], 0, 1, colour, k[2], k[3]};
                    std::memcpy(out, vertex, sizeof vertex);
                    out += 7;
                }
                ++quads;
            }
            r.buffer->Unlock();
            r.device->SetTexture(0, texture);
            r.device->DrawQuads(r.buffer.get(), quads, quads);
        }
    }

    std::shared_ptr<const FileState> m_file; // keeps m_emitter and the pictures alive
    const Emitter* m_emitter;
    bool m_logged;
    std::vector<std::vector<Particle>> m_layers;
    std::vector<double> m_carry;
    std::uint32_t m_count = 0;
    std::uint32_t m_random = kSeed;
};

} // namespace

std::unique_ptr<IPyroParticleEmitter> MakeEmitterInstance(std::shared_ptr<const FileState> file,
                                                          const Data::Emitter& emitter, bool logged)
{
    return std::make_unique<EmitterInstance>(std::move(file), emitter, logged);
}

} // namespace PyroParticles
