#include "tools/demo_art/DemoArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/render/Image.h"

namespace LumoraTools {

namespace fs = std::filesystem;

const DemoObject* FindDemoObject(const std::string& scene, const std::string& layer)
{
    for (const DemoObject& object : kDemoObjects) {
        if (scene == object.scene && layer == object.layer) {
            return &object;
        }
    }
    return nullptr;
}

namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Scale(const Rgba& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

Rgba FromKey(std::uint32_t key)
{
    return {static_cast<float>((key >> 16) & 0xFF) / 255.0f, static_cast<float>((key >> 8) & 0xFF) / 255.0f,
            static_cast<float>(key & 0xFF) / 255.0f, 1.0f};
}

Rgba Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// Value noise in 0..1, smooth between the lattice points of the given cell size.
float Hash(int x, int y, int seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y, float cell, int seed)
{
    const float fx = x / cell;
    const float fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const float tx = fx - ix;
    const float ty = fy - iy;
    const float sx = tx * tx * (3 - 2 * tx);
    const float sy = ty * ty * (3 - 2 * ty);
    const float top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * sx;
    const float bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Two octaves of noise around 0.5.
float Grain(float x, float y, float cell, int seed)
{
    return 0.65f * Noise(x, y, cell, seed) + 0.35f * Noise(x, y, cell / 3.0f, seed + 7);
}

// A picture with its pixels kept as floats; y grows downwards. Shapes take a paint function of the
// pixel and of a 0..1 shade (1 in the middle of the shape, towards 0 at its rim).
class Canvas {
public:
    using Paint = std::function<Rgba(float x, float y, float shade)>;

    Canvas(int width, int height) : m_w(width), m_h(height), m_px(static_cast<std::size_t>(width) * height) {}

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    Rgba Pixel(int x, int y) const { return At(std::clamp(x, 0, m_w - 1), std::clamp(y, 0, m_h - 1)); }

    void Fill(const Paint& paint)
    {
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                Put(x, y, paint(x + 0.5f, y + 0.5f, 1.0f), false);
            }
        }
    }
    void Rect(float x0, float y0, float x1, float y1, const Paint& paint)
    {
        Shape(x0, y0, x1, y1, [&](float x, float y) {
            const float dx = std::min(x - x0, x1 - x) / std::max(1.0f, (x1 - x0) * 0.5f);
            const float dy = std::min(y - y0, y1 - y) / std::max(1.0f, (y1 - y0) * 0.5f);
            return std::min(dx, dy);
        }, paint);
    }
    void Ellipse(float cx, float cy, float rx, float ry, const Paint& paint)
    {
        Shape(cx - rx, cy - ry, cx + rx, cy + ry, [&](float x, float y) {
            const float dx = (x - cx) / rx;
            const float dy = (y - cy) / ry;
            return 1.0f - std::sqrt(dx * dx + dy * dy);
        }, paint);
    }
    // A convex or concave polygon (even-odd), shaded by the distance to its first edge's side.
    void Polygon(const std::vector<std::pair<float, float>>& points, const Paint& paint)
    {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& p : points) {
            x0 = std::min(x0, p.first);
            y0 = std::min(y0, p.second);
            x1 = std::max(x1, p.first);
            y1 = std::max(y1, p.second);
        }
        const float cx = (x0 + x1) * 0.5f;
        const float cy = (y0 + y1) * 0.5f;
        const float radius = std::max(1.0f, std::max(x1 - x0, y1 - y0) * 0.5f);
        Shape(x0, y0, x1, y1, [&](float x, float y) {
            bool inside = false;
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const auto& a = points[i];
                const auto& b = points[j];
                if ((a.second > y) != (b.second > y) &&
                    x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first) {
                    inside = !inside;
                }
            }
            if (!inside) {
                return -1.0f;
            }
            const float d = std::hypot(x - cx, y - cy) / radius;
            return std::max(0.001f, 1.0f - d);
        }, paint);
    }
    // A thick line with round ends.
    void Line(float ax, float ay, float bx, float by, float width, const Paint& paint)
    {
        const float half = width * 0.5f;
        Shape(std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half, std::max(ay, by) + half,
              [&](float x, float y) {
                  const float vx = bx - ax, vy = by - ay;
                  const float len2 = std::max(1e-6f, vx * vx + vy * vy);
                  const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0f, 1.0f);
                  const float d = std::hypot(x - (ax + vx * t), y - (ay + vy * t));
                  return 1.0f - d / half;
              },
              paint);
    }
    // Darkens the opaque pixels that touch transparent ones (or the picture's edge): an outline.
    void Outline(const Rgba& colour)
    {
        std::vector<bool> edge(m_px.size(), false);
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                if (At(x, y).a < 0.5f) {
                    continue;
                }
                for (int d = 0; d < 4; ++d) {
                    const int nx = x + (d == 0) - (d == 1);
                    const int ny = y + (d == 2) - (d == 3);
                    if (nx < 0 || ny < 0 || nx >= m_w || ny >= m_h || At(nx, ny).a < 0.5f) {
                        edge[Index(x, y)] = true;
                    }
                }
            }
        }
        for (std::size_t i = 0; i < m_px.size(); ++i) {
            if (edge[i]) {
                m_px[i] = Rgba{colour.r, colour.g, colour.b, 1.0f};
            }
        }
    }
    // A soft shadow under everything drawn so far, offset down and right.
    void DropShadow(float offset, float strength)
    {
        std::vector<Rgba> out = m_px;
        const int o = static_cast<int>(offset);
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                const int sx = x - o, sy = y - o;
                if (sx < 0 || sy < 0 || out[Index(x, y)].a > 0.0f) {
                    continue;
                }
                if (At(sx, sy).a > 0.5f) {
                    out[Index(x, y)] = Rgba{0.06f, 0.05f, 0.04f, strength};
                }
            }
        }
        m_px = std::move(out);
    }
    // Clears a disc back to transparent.
    void Hole(float cx, float cy, float r)
    {
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r) {
                    m_px[Index(x, y)] = Rgba{};
                }
            }
        }
    }
    // A disc of one exact colour: the object's key patch.
    void KeyPatch(float cx, float cy, float r, std::uint32_t key)
    {
        const Rgba c = FromKey(key);
        for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y) {
            for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
                if (x >= 0 && y >= 0 && x < m_w && y < m_h && std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r) {
                    Put(x, y, c, true);
                }
            }
        }
    }

    // Saved at the next power-of-two size a side (the texture loader pads other sizes), stretched
    // bilinearly: shown at the layer's size the picture looks as drawn, and the inside of a key
    // patch keeps its exact colour.
    void Save(const fs::path& path) const
    {
        fs::create_directories(path.parent_path());
        const int w = PowerOfTwo(m_w);
        const int h = PowerOfTwo(m_h);
        LumoraEngine::Image image;
        image.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 32, true);
        for (int y = 0; y < h; ++y) {
            const float sy = std::clamp((y + 0.5f) * m_h / h - 0.5f, 0.0f, m_h - 1.0f);
            const int y0 = static_cast<int>(sy);
            const int y1 = std::min(y0 + 1, m_h - 1);
            for (int x = 0; x < w; ++x) {
                const float sx = std::clamp((x + 0.5f) * m_w / w - 0.5f, 0.0f, m_w - 1.0f);
                const int x0 = static_cast<int>(sx);
                const int x1 = std::min(x0 + 1, m_w - 1);
                const Rgba c = Mix(Mix(At(x0, y0), At(x1, y0), sx - x0), Mix(At(x0, y1), At(x1, y1), sx - x0), sy - y0);
                // Rows are stored bottom-up.
                std::uint8_t* p = image.GetData() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
                p[0] = Byte(c.r);
                p[1] = Byte(c.g);
                p[2] = Byte(c.b);
                p[3] = Byte(c.a);
            }
        }
        if (!image.Save(path.wstring())) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }

private:
    static int PowerOfTwo(int v)
    {
        int p = 1;
        while (p < v) {
            p <<= 1;
        }
        return p;
    }
    static std::uint8_t Byte(float v)
    {
        return static_cast<std::uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
    }
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * m_w + x; }
    const Rgba& At(int x, int y) const { return m_px[Index(x, y)]; }
    // Ordinary paint stays within 16..239 a channel: no pure black, white or full primaries.
    void Put(int x, int y, const Rgba& c, bool exact)
    {
        Rgba v = c;
        if (!exact) {
            const float lo = 16.0f / 255.0f, hi = 239.0f / 255.0f;
            v.r = std::clamp(v.r, lo, hi);
            v.g = std::clamp(v.g, lo, hi);
            v.b = std::clamp(v.b, lo, hi);
        }
        Rgba& d = m_px[Index(x, y)];
        const float a = std::clamp(v.a, 0.0f, 1.0f);
        d = Rgba{d.r + (v.r - d.r) * a, d.g + (v.g - d.g) * a, d.b + (v.b - d.b) * a, a + d.a * (1.0f - a)};
    }
    template <typename Distance>
    void Shape(float x0, float y0, float x1, float y1, Distance distance, const Paint& paint)
    {
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
        const int ix1 = std::min(m_w - 1, static_cast<int>(std::ceil(x1)));
        const int iy1 = std::min(m_h - 1, static_cast<int>(std::ceil(y1)));
        for (int y = iy0; y <= iy1; ++y) {
            for (int x = ix0; x <= ix1; ++x) {
                const float d = distance(x + 0.5f, y + 0.5f);
                if (d > 0.0f) {
                    Put(x, y, paint(x + 0.5f, y + 0.5f, std::min(1.0f, d)), false);
                }
            }
        }
    }

    int m_w;
    int m_h;
    std::vector<Rgba> m_px;
};

// Light from the upper left: the shade of a rounded body at a point.
Canvas::Paint Body(Rgba base, float gloss = 0.25f)
{
    return [base, gloss](float, float, float shade) {
        const float s = 0.55f + 0.6f * std::sqrt(shade);
        Rgba c = Scale(base, s);
        if (shade > 0.75f) {
            c = Mix(c, Rgba{1, 1, 1, 1}, gloss * (shade - 0.75f) * 4.0f);
        }
        c.a = 1.0f;
        return c;
    };
}

Canvas::Paint Wood(Rgba base, float cell, int seed)
{
    return [base, cell, seed](float x, float y, float shade) {
        const float ring = 0.5f + 0.5f * std::sin(y * 0.35f + Grain(x, y, cell, seed) * 9.0f);
        Rgba c = Scale(base, 0.75f + 0.3f * ring + 0.15f * shade);
        c.a = 1.0f;
        return c;
    };
}

// Wall of stone blocks: rows of bricks with mortar and noisy faces.
Rgba Stone(float x, float y, Rgba base, float bw, float bh, int seed)
{
    const int row = static_cast<int>(y / bh);
    const float shift = (row % 2) * bw * 0.5f;
    const float bx = std::fmod(x + shift, bw);
    const float by = std::fmod(y, bh);
    if (bx < 3.0f || by < 3.0f) {
        return Scale(base, 0.45f);
    }
    const int col = static_cast<int>((x + shift) / bw);
    const float tone = 0.8f + 0.25f * Hash(col, row, seed) + 0.2f * (Grain(x, y, 9.0f, seed) - 0.5f);
    const float bevel = (bx < 7.0f || by < 7.0f) ? 1.12f : ((bx > bw - 5.0f || by > bh - 5.0f) ? 0.82f : 1.0f);
    return Scale(base, tone * bevel);
}

Rgba Planks(float x, float y, Rgba base, float plank, int seed)
{
    const int row = static_cast<int>(std::floor(x / plank));
    const float px = x - row * plank;
    if (px < 2.0f) {
        return Scale(base, 0.4f);
    }
    const float ring = 0.5f + 0.5f * std::sin(y * 0.05f + Grain(x * 3.0f, y, 40.0f, seed + row) * 8.0f);
    return Scale(base, 0.78f + 0.22f * ring + 0.1f * Hash(row, 0, seed));
}

// A soft vignette towards the picture's corners.
float Vignette(float x, float y, float w, float h)
{
    const float dx = (x / w - 0.5f) * 2.0f;
    const float dy = (y / h - 0.5f) * 2.0f;
    return 1.0f - 0.35f * std::min(1.0f, (dx * dx + dy * dy) * 0.5f);
}

const Rgba kInk = Rgb(26, 20, 18);

// ---- objects (the key patch is drawn last, in the object's own colour) ----

// The key lies in a band of the picture: top and height of the band.
void DrawKey(Canvas& c, std::uint32_t key, float top, float h)
{
    const float w = static_cast<float>(c.Width());
    const float r = h * 0.36f;
    const Rgba iron = Rgb(118, 124, 136);
    c.Line(r * 1.6f, top + h * 0.5f, w - 6.0f, top + h * 0.5f, h * 0.2f, Body(iron));
    c.Rect(w - h * 0.42f, top + h * 0.5f, w - h * 0.3f, top + h * 0.86f, Body(iron));
    c.Rect(w - h * 0.74f, top + h * 0.5f, w - h * 0.62f, top + h * 0.78f, Body(iron));
    c.Ellipse(r + 4.0f, top + h * 0.5f, r, r, Body(iron, 0.4f));
    c.Hole(r + 4.0f, top + h * 0.5f, r * 0.45f);
    c.Outline(kInk);
    c.KeyPatch(r + 4.0f, top + h * 0.5f - r * 0.72f, std::max(2.5f, r * 0.2f), key);
}

// An old coin, its brass dulled to the study's brass fittings.
void DrawCoin(Canvas& c, std::uint32_t key)
{
    const float s = static_cast<float>(c.Width());
    c.Ellipse(s * 0.5f, s * 0.5f, s * 0.46f, s * 0.46f, Body(Rgb(160, 122, 50), 0.3f));
    c.Ellipse(s * 0.5f, s * 0.5f, s * 0.33f, s * 0.33f, [](float x, float y, float shade) {
        const float ridge = 0.5f + 0.5f * std::sin((x + y) * 0.9f);
        return Rgba{0.5f + 0.08f * ridge, 0.38f + 0.06f * ridge, 0.14f + 0.08f * shade, 1.0f};
    });
    c.Outline(Rgb(70, 50, 20));
    c.KeyPatch(s * 0.5f, s * 0.5f, s * 0.14f, key);
}

void DrawFeather(Canvas& c, std::uint32_t key)
{
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    // A grey-brown quill feather, pale as the dry stalks beside it.
    c.Ellipse(w * 0.5f, h * 0.45f, w * 0.36f, h * 0.42f, [w](float x, float y, float shade) {
        const float barb = 0.5f + 0.5f * std::sin((y * 0.8f) + std::fabs(x - w * 0.5f) * 0.6f);
        Rgba v = Mix(Rgb(130, 120, 100), Rgb(200, 192, 170), 0.5f * shade + 0.4f * barb);
        v.a = 1.0f;
        return v;
    });
    c.Line(w * 0.5f, h * 0.1f, w * 0.5f, h * 0.98f, 3.0f, Body(Rgb(120, 100, 70)));
    c.Outline(Rgb(70, 60, 45));
    c.KeyPatch(w * 0.34f, h * 0.45f, 5.0f, key);
}

void DrawLamp(Canvas& c, std::uint32_t key)
{
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const Rgba brass = Rgb(170, 120, 50);
    c.Rect(w * 0.2f, h * 0.86f, w * 0.8f, h * 0.97f, Body(brass));
    c.Ellipse(w * 0.5f, h * 0.72f, w * 0.34f, h * 0.16f, Body(brass, 0.4f));
    c.Rect(w * 0.44f, h * 0.5f, w * 0.56f, h * 0.62f, Body(brass));
    // The glass with the flame inside.
    c.Ellipse(w * 0.5f, h * 0.34f, w * 0.3f, h * 0.24f, [](float, float, float shade) {
        return Rgba{0.75f + 0.2f * shade, 0.7f + 0.2f * shade, 0.45f, 0.8f};
    });
    c.Ellipse(w * 0.5f, h * 0.36f, w * 0.1f, h * 0.14f, Body(Rgb(235, 150, 30), 0.6f));
    c.Rect(w * 0.3f, h * 0.06f, w * 0.7f, h * 0.12f, Body(brass));
    c.Outline(kInk);
    if (key != 0) {
        c.KeyPatch(w * 0.5f, h * 0.38f, std::max(3.0f, w * 0.05f), key);
    }
}

void DrawArrow(Canvas& c, int direction, std::uint32_t key)
{
    // direction: 0 left, 1 right, 2 down.
    const float s = static_cast<float>(c.Width());
    std::vector<std::pair<float, float>> p = {{0.1f, 0.5f}, {0.48f, 0.12f}, {0.48f, 0.34f}, {0.9f, 0.34f},
                                              {0.9f, 0.66f}, {0.48f, 0.66f}, {0.48f, 0.88f}};
    for (auto& pt : p) {
        float x = pt.first, y = pt.second;
        if (direction == 1) {
            x = 1.0f - x;
        } else if (direction == 2) {
            std::swap(x, y);
            y = 1.0f - y;
        }
        pt = {x * s, y * s};
    }
    c.Polygon(p, Body(Rgb(215, 200, 150), 0.3f));
    c.Outline(Rgb(60, 45, 20));
    c.DropShadow(4.0f, 0.45f);
    c.KeyPatch(s * 0.5f, s * 0.5f, s * 0.07f, key);
}

void DrawGate(Canvas& c, std::uint32_t key)
{
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const Rgba iron = Rgb(70, 72, 80);
    // Stone posts, an arch of bars and a lock plate.
    c.Rect(0, h * 0.18f, w * 0.12f, h, [](float x, float y, float) { return Stone(x, y, Rgb(150, 140, 120), 24, 16, 3); });
    c.Rect(w * 0.88f, h * 0.18f, w, h, [](float x, float y, float) { return Stone(x, y, Rgb(150, 140, 120), 24, 16, 4); });
    for (int i = 0; i < 7; ++i) {
        const float x = w * (0.18f + 0.107f * i);
        c.Line(x, h * 0.14f + std::fabs(i - 3) * 8.0f, x, h * 0.98f, 9.0f, Body(iron, 0.5f));
        c.Ellipse(x, h * 0.12f + std::fabs(i - 3) * 8.0f, 8.0f, 10.0f, Body(Rgb(110, 110, 120), 0.5f));
    }
    c.Line(w * 0.12f, h * 0.36f, w * 0.88f, h * 0.36f, 10.0f, Body(iron));
    c.Line(w * 0.12f, h * 0.82f, w * 0.88f, h * 0.82f, 10.0f, Body(iron));
    c.Rect(w * 0.4f, h * 0.5f, w * 0.6f, h * 0.68f, Body(Rgb(120, 90, 50), 0.3f));
    c.Outline(kInk);
    c.Ellipse(w * 0.5f, h * 0.57f, 6.0f, 6.0f, [](float, float, float) { return Rgba{0.07f, 0.07f, 0.07f, 1}; });
    c.KeyPatch(w * 0.5f, h * 0.64f, 5.0f, key);
}

void DrawNiche(Canvas& c, std::uint32_t key)
{
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    c.Rect(0, 0, w, h, [](float x, float y, float) { return Stone(x, y, Rgb(160, 150, 130), 32, 20, 11); });
    // The arched hollow, dark towards its back.
    std::vector<std::pair<float, float>> hollow;
    for (int i = 0; i <= 16; ++i) {
        const float a = 3.14159f * i / 16.0f;
        hollow.emplace_back(w * 0.5f - std::cos(a) * w * 0.3f, h * 0.38f - std::sin(a) * h * 0.22f);
    }
    hollow.emplace_back(w * 0.8f, h * 0.85f);
    hollow.emplace_back(w * 0.2f, h * 0.85f);
    c.Polygon(hollow, [](float, float y, float shade) {
        return Rgba{0.12f + 0.12f * shade, 0.1f + 0.1f * shade, 0.14f + 0.16f * shade + y * 0.0002f, 1.0f};
    });
    c.Rect(w * 0.14f, h * 0.85f, w * 0.86f, h * 0.93f, Body(Rgb(180, 170, 150)));
    c.Outline(kInk);
    c.KeyPatch(w * 0.5f, h * 0.7f, 6.0f, key);
}

void DrawRune(Canvas& c, std::uint32_t key)
{
    const float s = static_cast<float>(c.Width());
    c.Ellipse(s * 0.5f, s * 0.5f, s * 0.46f, s * 0.46f, [](float x, float y, float shade) {
        return Scale(Rgb(120, 120, 130), 0.7f + 0.4f * shade + 0.15f * (Grain(x, y, 6.0f, 5) - 0.5f));
    });
    const Rgba cut = Rgb(40, 60, 50);
    c.Line(s * 0.5f, s * 0.2f, s * 0.5f, s * 0.8f, 5.0f, Body(cut));
    c.Line(s * 0.5f, s * 0.35f, s * 0.72f, s * 0.22f, 5.0f, Body(cut));
    c.Line(s * 0.5f, s * 0.55f, s * 0.3f, s * 0.4f, 5.0f, Body(cut));
    c.Outline(kInk);
    c.KeyPatch(s * 0.5f, s * 0.8f, 4.0f, key);
}

void DrawChest(Canvas& c, std::uint32_t key)
{
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const Rgba oak = Rgb(130, 80, 40);
    c.Ellipse(w * 0.5f, h * 0.32f, w * 0.48f, h * 0.24f, Wood(oak, 30.0f, 8));
    c.Rect(w * 0.02f, h * 0.32f, w * 0.98f, h * 0.98f, Wood(oak, 30.0f, 9));
    for (float x : {0.12f, 0.88f}) {
        c.Rect(w * (x - 0.03f), h * 0.1f, w * (x + 0.03f), h * 0.98f, Body(Rgb(90, 90, 100), 0.5f));
    }
    c.Line(w * 0.02f, h * 0.34f, w * 0.98f, h * 0.34f, 6.0f, Body(Rgb(90, 90, 100), 0.5f));
    c.Rect(w * 0.43f, h * 0.36f, w * 0.57f, h * 0.56f, Body(Rgb(190, 150, 60), 0.5f));
    c.Outline(kInk);
    c.KeyPatch(w * 0.5f, h * 0.47f, 6.0f, key);
}

void DrawBook(Canvas& c, std::uint32_t key)
{
    const float s = static_cast<float>(c.Width());
    c.Rect(s * 0.16f, s * 0.12f, s * 0.86f, s * 0.9f, [](float x, float y, float shade) {
        return Scale(Rgb(120, 40, 40), 0.7f + 0.35f * shade + 0.15f * (Grain(x, y, 5.0f, 2) - 0.5f));
    });
    c.Rect(s * 0.8f, s * 0.16f, s * 0.9f, s * 0.86f, [](float, float y, float) {
        return Scale(Rgb(230, 220, 190), 0.9f + 0.1f * std::sin(y * 2.0f));
    });
    c.Rect(s * 0.16f, s * 0.12f, s * 0.26f, s * 0.9f, Body(Rgb(80, 25, 25)));
    c.Outline(kInk);
    c.KeyPatch(s * 0.52f, s * 0.5f, s * 0.08f, key);
}

void DrawMapButton(Canvas& c, std::uint32_t key)
{
    const float s = static_cast<float>(c.Width());
    c.Polygon({{s * 0.1f, s * 0.2f}, {s * 0.37f, s * 0.12f}, {s * 0.63f, s * 0.2f}, {s * 0.9f, s * 0.12f},
               {s * 0.9f, s * 0.82f}, {s * 0.63f, s * 0.9f}, {s * 0.37f, s * 0.82f}, {s * 0.1f, s * 0.9f}},
              [s](float x, float y, float) {
                  const float fold = (x < s * 0.37f || x > s * 0.63f) ? 1.0f : 0.85f;
                  return Scale(Rgb(220, 200, 150), fold * (0.85f + 0.2f * Grain(x, y, 8.0f, 6)));
              });
    c.Line(s * 0.2f, s * 0.7f, s * 0.45f, s * 0.45f, 3.0f, Body(Rgb(150, 60, 40)));
    c.Line(s * 0.45f, s * 0.45f, s * 0.7f, s * 0.6f, 3.0f, Body(Rgb(150, 60, 40)));
    c.Outline(Rgb(70, 50, 30));
    c.KeyPatch(s * 0.7f, s * 0.6f, s * 0.07f, key);
}

// A jigsaw piece: a square with a knob out at the top and at the right.
void DrawJigsawButton(Canvas& c, std::uint32_t key)
{
    const float s = static_cast<float>(c.Width());
    const Canvas::Paint wood = Wood(Rgb(200, 150, 80), 6.0f, 9);
    c.Rect(s * 0.16f, s * 0.3f, s * 0.74f, s * 0.88f, wood);
    c.Ellipse(s * 0.45f, s * 0.2f, s * 0.12f, s * 0.12f, wood);
    c.Ellipse(s * 0.82f, s * 0.59f, s * 0.12f, s * 0.12f, wood);
    c.Outline(kInk);
    c.KeyPatch(s * 0.45f, s * 0.6f, s * 0.08f, key);
}

void DrawObject(const DemoObject& o, const fs::path& file)
{
    Canvas c(static_cast<int>(o.w), static_cast<int>(o.h));
    const std::string picture = o.picture;
    if (picture == "key") {
        // Across the middle of a square icon, or filling the scene's flat picture.
        const float band = std::min(o.h, o.w * 0.5f);
        DrawKey(c, o.key, (o.h - band) * 0.5f, band);
    } else if (picture == "coin") {
        DrawCoin(c, o.key);
    } else if (picture == "feather") {
        DrawFeather(c, o.key);
    } else if (picture == "lamp") {
        DrawLamp(c, o.key);
    } else if (picture == "arrow_left") {
        DrawArrow(c, 0, o.key);
    } else if (picture == "arrow_right") {
        DrawArrow(c, 1, o.key);
    } else if (picture == "arrow_down") {
        DrawArrow(c, 2, o.key);
    } else if (picture == "gate") {
        DrawGate(c, o.key);
    } else if (picture == "niche") {
        DrawNiche(c, o.key);
    } else if (picture == "rune") {
        DrawRune(c, o.key);
    } else if (picture == "chest") {
        DrawChest(c, o.key);
    } else if (picture == "diary_button") {
        DrawBook(c, o.key);
    } else if (picture == "map_button") {
        DrawMapButton(c, o.key);
    } else if (picture == "jigsaw_button") {
        DrawJigsawButton(c, o.key);
    } else {
        throw std::runtime_error("no drawing for " + picture);
    }
    c.Save(file);
}

// ---- rooms ----

void DrawHall(const fs::path& file)
{
    const float W = kScreenWidth, H = kScreenHeight;
    Canvas c(static_cast<int>(W), static_cast<int>(H));
    const float floor = H * 0.62f;
    c.Fill([&](float x, float y, float) {
        Rgba v = y < floor ? Stone(x, y, Rgb(150, 132, 110), 96, 40, 1)
                           : Planks(x + (x - W * 0.5f) * (y - floor) / H, y, Rgb(140, 96, 56), 80, 2);
        if (y >= floor) {
            v = Scale(v, 0.75f + 0.35f * (y - floor) / (H - floor));
        }
        return Scale(v, Vignette(x, y, W, H));
    });
    // Two doorways with wooden doors under arches.
    for (float dx : {210.0f, 1156.0f}) {
        c.Ellipse(dx, 250.0f, 110.0f, 90.0f, [](float x, float y, float) { return Stone(x, y, Rgb(110, 100, 86), 40, 22, 5); });
        c.Rect(dx - 110.0f, 250.0f, dx + 110.0f, floor + 6.0f, [](float x, float y, float) { return Stone(x, y, Rgb(110, 100, 86), 40, 22, 5); });
        c.Ellipse(dx, 262.0f, 86.0f, 72.0f, Wood(Rgb(100, 60, 30), 24.0f, 6));
        c.Rect(dx - 86.0f, 262.0f, dx + 86.0f, floor + 6.0f, Wood(Rgb(100, 60, 30), 24.0f, 6));
        c.Ellipse(dx + 55.0f, 350.0f, 7.0f, 7.0f, Body(Rgb(190, 160, 80), 0.6f));
    }
    // A table in the middle right, where the key lies.
    c.Rect(840.0f, 410.0f, 1080.0f, 440.0f, Wood(Rgb(120, 75, 40), 20.0f, 7));
    for (float lx : {860.0f, 1050.0f}) {
        c.Rect(lx, 440.0f, lx + 18.0f, 560.0f, Wood(Rgb(95, 60, 30), 14.0f, 8));
    }
    // A tapestry and a window.
    c.Rect(520.0f, 90.0f, 760.0f, 380.0f, [](float x, float y, float) {
        const bool stripe = static_cast<int>((x + y) / 24.0f) % 2 == 0;
        return Scale(stripe ? Rgb(140, 40, 50) : Rgb(170, 130, 60), 0.85f + 0.2f * Grain(x, y, 4.0f, 9));
    });
    c.Ellipse(640.0f, 230.0f, 50.0f, 50.0f, Body(Rgb(200, 170, 80), 0.5f));
    c.Save(file);
}

// ---- the study's clutter ----

// A book standing on a shelf (or lying, when wider than tall): a cloth cover with two gilt bands.
void Book(Canvas& c, float x0, float y0, float x1, float y1, Rgba colour)
{
    c.Rect(x0, y0, x1, y1, [colour](float x, float y, float shade) {
        return Scale(colour, 0.62f + 0.38f * std::sqrt(shade) + 0.12f * (Grain(x, y, 5.0f, 81) - 0.5f));
    });
    const bool lying = x1 - x0 > y1 - y0;
    for (float f : {0.18f, 0.82f}) {
        if (lying) {
            const float x = x0 + (x1 - x0) * f;
            c.Rect(x - 1.5f, y0 + 1.0f, x + 1.5f, y1 - 1.0f, Body(Rgb(150, 125, 70), 0.2f));
        } else {
            const float y = y0 + (y1 - y0) * f;
            c.Rect(x0 + 1.0f, y - 1.5f, x1 - 1.0f, y + 1.5f, Body(Rgb(150, 125, 70), 0.2f));
        }
    }
}

// A row of books on a shelf whose board lies at bottom, from x0 to x1; some lean, a few are short.
void BookRow(Canvas& c, float x0, float x1, float bottom, float tallest, int seed)
{
    const Rgba covers[] = {Rgb(90, 50, 40), Rgb(60, 70, 90), Rgb(110, 80, 45), Rgb(70, 85, 60), Rgb(120, 60, 50),
                           Rgb(85, 65, 80), Rgb(130, 105, 70)};
    float x = x0;
    for (int b = 0; x < x1 - 10.0f; ++b) {
        const float width = 11.0f + 12.0f * Hash(b, 1, seed);
        const float tall = tallest * (0.62f + 0.38f * Hash(b, 2, seed));
        const Rgba colour = covers[static_cast<int>(Hash(b, 3, seed) * 6.99f)];
        if (Hash(b, 4, seed) > 0.86f && x + tall < x1) {
            // A book lying flat, with a small thing on it.
            Book(c, x, bottom - width, x + tall, bottom, colour);
            x += tall + 2.0f;
            continue;
        }
        if (Hash(b, 5, seed) > 0.8f) {
            // A leaning book.
            const float lean = 0.35f * tall;
            c.Polygon({{x, bottom}, {x + width, bottom}, {x + width + lean, bottom - tall * 0.93f}, {x + lean, bottom - tall}},
                      [colour](float px, float py, float shade) {
                          return Scale(colour, 0.6f + 0.4f * std::sqrt(shade) + 0.1f * (Grain(px, py, 5.0f, 82) - 0.5f));
                      });
            x += width + lean + 1.0f;
            continue;
        }
        Book(c, x, bottom - tall, x + width, bottom, colour);
        x += width + 1.0f;
    }
}

// A stoneware jar with a lid, standing on bottom.
void Jar(Canvas& c, float cx, float bottom, float w, float h, Rgba colour)
{
    c.Ellipse(cx, bottom - h * 0.45f, w * 0.5f, h * 0.45f, Body(colour, 0.3f));
    c.Rect(cx - w * 0.3f, bottom - h * 0.98f, cx + w * 0.3f, bottom - h * 0.82f, Body(Scale(colour, 0.8f), 0.2f));
}

// A sheet of paper, its four corners given.
void Paper(Canvas& c, const std::vector<std::pair<float, float>>& corners)
{
    c.Polygon(corners, [](float x, float y, float shade) {
        const float line = std::fmod(y, 9.0f) < 1.2f ? 0.85f : 1.0f;
        return Scale(Rgb(205, 192, 160), line * (0.82f + 0.14f * shade + 0.06f * Grain(x, y, 12.0f, 83)));
    });
}

// A candle in a brass holder, standing on bottom.
void Candle(Canvas& c, float cx, float bottom, float h)
{
    c.Ellipse(cx, bottom - 4.0f, 14.0f, 5.0f, Body(Rgb(150, 110, 50), 0.4f));
    c.Rect(cx - 6.0f, bottom - h, cx + 6.0f, bottom - 4.0f, Body(Rgb(200, 190, 160), 0.2f));
    c.Ellipse(cx, bottom - h - 6.0f, 3.0f, 6.0f, Body(Rgb(230, 170, 70), 0.5f));
}

// A brass disc or boss: the coins' look, scattered round the room so the coins do not stand out.
void BrassDisc(Canvas& c, float cx, float cy, float r)
{
    c.Ellipse(cx, cy, r, r, Body(Rgb(150, 112, 45), 0.35f));
    c.Ellipse(cx, cy, r * 0.6f, r * 0.6f, Body(Rgb(128, 96, 40), 0.2f));
}

// Dry stalks in a bunch, from a common foot, pale as the feather.
void Stalks(Canvas& c, float footX, float footY, int count, float height, int seed)
{
    for (int k = 0; k < count; ++k) {
        const float spread = (Hash(k, 1, seed) - 0.5f) * 70.0f;
        const float tall = height * (0.7f + 0.3f * Hash(k, 2, seed));
        const float tipX = footX + spread, tipY = footY - tall;
        c.Line(footX, footY, tipX, tipY, 2.0f, Body(Rgb(175, 165, 130), 0.1f));
        c.Ellipse(tipX, tipY + 8.0f, 4.0f, 10.0f, Body(Rgb(190, 185, 165), 0.2f));
    }
}

// The study's walls, shelves, desk and floor, crowded with the things of a scholar's room: books in
// rows, lying and leaning, jars, papers, candles, brass fittings and dry stalks in a vase. The objects
// to find lie among them, in the room's colours.
Canvas StudyCanvas()
{
    const float W = kScreenWidth, H = kScreenHeight;
    Canvas c(static_cast<int>(W), static_cast<int>(H));
    const float floor = H * 0.7f;
    c.Fill([&](float x, float y, float) {
        Rgba v;
        if (y < floor) {
            // Panelled walls above a darker wainscot.
            const float panel = std::fmod(x, 170.0f);
            const Rgba wood = y > 380.0f ? Rgb(92, 58, 38) : Rgb(110, 70, 45);
            v = Scale(wood, (panel < 6.0f ? 0.6f : 1.0f) * (0.85f + 0.2f * Grain(x, y, 30.0f, 3)));
            if (std::fabs(y - 380.0f) < 5.0f) {
                v = Scale(Rgb(80, 50, 30), 1.0f);
            }
        } else {
            const bool tile = (static_cast<int>(x / 64.0f) + static_cast<int>(y / 32.0f)) % 2 == 0;
            v = Scale(tile ? Rgb(150, 120, 90) : Rgb(120, 90, 70), 0.85f + 0.15f * Grain(x, y, 10.0f, 4));
        }
        return Scale(v, Vignette(x, y, W, H));
    });
    // A worn rug before the desk.
    c.Rect(150.0f, 560.0f, 1180.0f, 700.0f, [](float x, float y, float) {
        const float border = std::min(std::min(x - 150.0f, 1180.0f - x), std::min(y - 560.0f, 700.0f - y));
        const bool band = border < 14.0f;
        const bool diamond = std::fabs(std::fmod(x - 150.0f, 60.0f) - 30.0f) + std::fabs(std::fmod(y - 560.0f, 40.0f) - 20.0f) < 16.0f;
        const Rgba base = band ? Rgb(110, 80, 50) : (diamond ? Rgb(125, 70, 50) : Rgb(100, 45, 40));
        return Scale(base, 0.8f + 0.25f * Grain(x, y, 6.0f, 84));
    });
    // Bookshelves with rows of books, jars and boxes.
    for (float sx : {60.0f, 1000.0f}) {
        c.Rect(sx, 60.0f, sx + 300.0f, floor, Wood(Rgb(80, 50, 28), 20.0f, 12));
        for (int shelf = 0; shelf < 4; ++shelf) {
            const float top = 80.0f + shelf * 115.0f;
            const int seed = static_cast<int>(sx) + shelf * 7;
            const float gap0 = sx + 14.0f + 60.0f * Hash(shelf, 9, seed), gap1 = gap0 + 70.0f;
            BookRow(c, sx + 12.0f, gap0, top + 95.0f, 88.0f, seed);
            BookRow(c, gap1, sx + 290.0f, top + 95.0f, 88.0f, seed + 3);
            Jar(c, gap0 + 18.0f, top + 95.0f, 28.0f, 40.0f, Rgb(120, 110, 95));
            BrassDisc(c, gap0 + 50.0f, top + 78.0f, 16.0f);
            c.Rect(sx, top + 95.0f, sx + 300.0f, top + 105.0f, Wood(Rgb(70, 45, 25), 10.0f, 13));
        }
    }
    // A framed painting of a dark landscape and a wall shelf crowded with jars and a clock.
    c.Rect(390.0f, 70.0f, 560.0f, 210.0f, Wood(Rgb(140, 100, 45), 8.0f, 85));
    c.Rect(402.0f, 82.0f, 548.0f, 198.0f, [](float x, float y, float) {
        const Rgba sky = Mix(Rgb(70, 80, 90), Rgb(110, 100, 80), (y - 82.0f) / 116.0f);
        const float hill = 160.0f + 15.0f * std::sin(x * 0.05f);
        return y > hill ? Scale(Rgb(60, 70, 45), 0.9f + 0.2f * Grain(x, y, 6.0f, 86)) : sky;
    });
    c.Rect(580.0f, 248.0f, 920.0f, 260.0f, Wood(Rgb(90, 58, 32), 10.0f, 87));
    for (float bx : {600.0f, 880.0f}) {
        c.Polygon({{bx, 260.0f}, {bx + 16.0f, 260.0f}, {bx + 16.0f, 290.0f}}, Wood(Rgb(80, 50, 28), 8.0f, 88));
    }
    Jar(c, 608.0f, 248.0f, 30.0f, 44.0f, Rgb(110, 100, 85));
    Book(c, 630.0f, 188.0f, 648.0f, 248.0f, Rgb(90, 50, 40));
    Book(c, 649.0f, 196.0f, 664.0f, 248.0f, Rgb(60, 70, 90));
    BrassDisc(c, 770.0f, 236.0f, 12.0f);
    Jar(c, 792.0f, 248.0f, 24.0f, 34.0f, Rgb(140, 120, 90));
    // A small clock.
    c.Rect(820.0f, 186.0f, 870.0f, 248.0f, Wood(Rgb(100, 65, 35), 8.0f, 89));
    c.Ellipse(845.0f, 210.0f, 17.0f, 17.0f, Body(Rgb(200, 185, 150), 0.2f));
    c.Line(845.0f, 210.0f, 845.0f, 198.0f, 2.0f, Body(kInk, 0.0f));
    c.Line(845.0f, 210.0f, 855.0f, 214.0f, 2.0f, Body(kInk, 0.0f));
    Candle(c, 898.0f, 248.0f, 30.0f);
    // The writing desk in the middle, with its drawers' brass knobs.
    c.Rect(520.0f, 390.0f, 980.0f, 430.0f, Wood(Rgb(120, 70, 35), 20.0f, 14));
    c.Rect(540.0f, 430.0f, 580.0f, floor + 60.0f, Wood(Rgb(100, 60, 30), 12.0f, 15));
    c.Rect(920.0f, 430.0f, 960.0f, floor + 60.0f, Wood(Rgb(100, 60, 30), 12.0f, 15));
    for (float kx : {650.0f, 750.0f, 850.0f}) {
        BrassDisc(c, kx, 411.0f, 6.0f);
    }
    // On the desk: a pile of books, an open book, papers, an inkwell with its quill, a candle.
    Book(c, 530.0f, 372.0f, 600.0f, 390.0f, Rgb(70, 85, 60));
    Book(c, 536.0f, 356.0f, 594.0f, 372.0f, Rgb(120, 60, 50));
    Book(c, 540.0f, 342.0f, 588.0f, 356.0f, Rgb(85, 65, 80));
    Paper(c, {{604.0f, 388.0f}, {700.0f, 384.0f}, {706.0f, 360.0f}, {612.0f, 364.0f}});
    c.Polygon({{620.0f, 389.0f}, {680.0f, 375.0f}, {740.0f, 389.0f}, {740.0f, 368.0f}, {680.0f, 356.0f}, {620.0f, 368.0f}},
              [](float x, float y, float shade) { return Scale(Rgb(215, 200, 165), 0.8f + 0.15f * shade + 0.05f * Grain(x, y, 8.0f, 90)); });
    c.Line(680.0f, 356.0f, 680.0f, 375.0f, 2.0f, Body(Rgb(120, 100, 70), 0.0f));
    c.Ellipse(770.0f, 380.0f, 14.0f, 10.0f, Body(Rgb(40, 40, 50), 0.5f));
    c.Line(772.0f, 376.0f, 800.0f, 318.0f, 3.0f, Body(Rgb(175, 168, 140), 0.2f));
    c.Ellipse(796.0f, 330.0f, 5.0f, 14.0f, Body(Rgb(185, 180, 160), 0.2f));
    Candle(c, 960.0f, 390.0f, 40.0f);
    // Beside the desk a stand with a tall vase of dry stalks.
    c.Ellipse(490.0f, 446.0f, 48.0f, 8.0f, Wood(Rgb(90, 58, 32), 8.0f, 91));
    c.Rect(485.0f, 450.0f, 495.0f, floor + 20.0f, Wood(Rgb(80, 50, 28), 6.0f, 92));
    Stalks(c, 500.0f, 420.0f, 7, 120.0f, 93);
    // On the floor: a basket of scrolls, scattered papers, a fallen jar, a box.
    c.Rect(70.0f, 590.0f, 190.0f, 660.0f, [](float x, float y, float) {
        const bool weave = (static_cast<int>(x / 8.0f) + static_cast<int>(y / 6.0f)) % 2 == 0;
        return Scale(Rgb(140, 110, 65), weave ? 0.95f : 0.75f);
    });
    for (int k = 0; k < 4; ++k) {
        const float x = 85.0f + k * 26.0f;
        c.Line(x, 595.0f, x + 10.0f, 545.0f, 14.0f, Body(Rgb(200, 188, 155), 0.2f));
    }
    Paper(c, {{330.0f, 600.0f}, {410.0f, 590.0f}, {420.0f, 640.0f}, {338.0f, 652.0f}});
    Paper(c, {{860.0f, 640.0f}, {950.0f, 650.0f}, {940.0f, 690.0f}, {852.0f, 682.0f}});
    Paper(c, {{1100.0f, 570.0f}, {1170.0f, 560.0f}, {1180.0f, 600.0f}, {1108.0f, 608.0f}});
    c.Ellipse(440.0f, 640.0f, 24.0f, 14.0f, Body(Rgb(120, 110, 95), 0.3f));
    c.Rect(960.0f, 560.0f, 1060.0f, 620.0f, Wood(Rgb(110, 75, 40), 10.0f, 94));
    BrassDisc(c, 1010.0f, 590.0f, 14.0f);
    BrassDisc(c, 380.0f, 690.0f, 22.0f);
    BrassDisc(c, 520.0f, 600.0f, 20.0f);
    BrassDisc(c, 1120.0f, 660.0f, 21.0f);
    // A chart pinned to the wall, a shelf of hanging herbs, a globe by the right bookcase and a stool
    // with books by the left one.
    Paper(c, {{590.0f, 72.0f}, {760.0f, 66.0f}, {766.0f, 170.0f}, {596.0f, 176.0f}});
    for (float lx : {620.0f, 660.0f, 700.0f, 740.0f}) {
        c.Line(lx, 80.0f, lx + 10.0f, 160.0f, 2.0f, Body(Rgb(120, 90, 60), 0.0f));
    }
    BrassDisc(c, 596.0f, 78.0f, 5.0f);
    BrassDisc(c, 758.0f, 72.0f, 5.0f);
    c.Rect(880.0f, 120.0f, 990.0f, 128.0f, Wood(Rgb(90, 58, 32), 8.0f, 97));
    for (int k = 0; k < 5; ++k) {
        const float hx = 890.0f + k * 22.0f;
        c.Line(hx, 128.0f, hx, 150.0f, 1.5f, Body(Rgb(150, 130, 90), 0.0f));
        c.Ellipse(hx, 168.0f, 8.0f, 20.0f, Body(Mix(Rgb(90, 100, 60), Rgb(150, 130, 80), Hash(k, 0, 98)), 0.1f));
    }
    c.Rect(958.0f, 470.0f, 966.0f, 536.0f, Wood(Rgb(80, 50, 28), 6.0f, 99));
    c.Ellipse(962.0f, 536.0f, 22.0f, 6.0f, Wood(Rgb(80, 50, 28), 6.0f, 99));
    c.Ellipse(962.0f, 446.0f, 30.0f, 30.0f, [](float x, float y, float shade) {
        const bool land = Grain(x, y, 14.0f, 100) > 0.55f;
        return Scale(land ? Rgb(150, 130, 80) : Rgb(70, 90, 95), 0.7f + 0.4f * std::sqrt(shade));
    });
    c.Line(930.0f, 446.0f, 994.0f, 446.0f, 2.0f, Body(Rgb(150, 112, 45), 0.3f));
    c.Rect(370.0f, 500.0f, 450.0f, 512.0f, Wood(Rgb(100, 65, 35), 8.0f, 101));
    for (float lx : {378.0f, 440.0f}) {
        c.Rect(lx, 512.0f, lx + 6.0f, 570.0f, Wood(Rgb(90, 58, 32), 6.0f, 102));
    }
    // Notes pinned to the wall under the shelf, a trunk under the desk.
    Paper(c, {{604.0f, 282.0f}, {664.0f, 278.0f}, {668.0f, 338.0f}, {606.0f, 342.0f}});
    Paper(c, {{690.0f, 290.0f}, {736.0f, 296.0f}, {730.0f, 350.0f}, {684.0f, 344.0f}});
    BrassDisc(c, 634.0f, 286.0f, 4.0f);
    BrassDisc(c, 712.0f, 296.0f, 4.0f);
    c.Rect(620.0f, 470.0f, 880.0f, 545.0f, Wood(Rgb(95, 62, 35), 14.0f, 103));
    c.Rect(620.0f, 470.0f, 880.0f, 482.0f, Wood(Rgb(75, 48, 28), 10.0f, 104));
    for (float tx : {626.0f, 874.0f}) {
        c.Rect(tx - 6.0f, 470.0f, tx + 6.0f, 545.0f, Body(Rgb(120, 100, 60), 0.3f));
    }
    BrassDisc(c, 750.0f, 505.0f, 10.0f);
    Book(c, 374.0f, 484.0f, 446.0f, 500.0f, Rgb(110, 80, 45));
    Book(c, 380.0f, 470.0f, 436.0f, 484.0f, Rgb(60, 70, 90));
    Jar(c, 420.0f, 470.0f, 20.0f, 28.0f, Rgb(140, 120, 90));
    return c;
}

// What stands in front of the study's objects: a fallen book over the first coin's rim, the vase in
// which the feather stands, a pile of books before the lamp's foot, a jar before the second coin and a
// leaning book before the third. Drawn in a layer of its own above the objects, which takes no input.
Canvas StudyFrontCanvas()
{
    Canvas c(static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
    // coin_1 lies on the rug at 260..316 x 552..608: a book over its left rim.
    c.Polygon({{228.0f, 566.0f}, {270.0f, 558.0f}, {274.0f, 612.0f}, {232.0f, 620.0f}}, [](float x, float y, float shade) {
        return Scale(Rgb(70, 85, 60), 0.62f + 0.38f * std::sqrt(shade) + 0.1f * (Grain(x, y, 5.0f, 95) - 0.5f));
    });
    // The feather (470..534 x 310..438) stands in a vase on the stand.
    c.Ellipse(500.0f, 420.0f, 26.0f, 24.0f, Body(Rgb(120, 95, 70), 0.3f));
    c.Rect(486.0f, 396.0f, 514.0f, 404.0f, Body(Rgb(105, 82, 60), 0.2f));
    // The lamp (840..936 x 260..388) behind a pile of two books at its foot.
    Book(c, 830.0f, 372.0f, 930.0f, 390.0f, Rgb(90, 50, 40));
    Book(c, 846.0f, 358.0f, 916.0f, 372.0f, Rgb(110, 80, 45));
    // coin_2 (690..746 x 192..248) on the wall shelf, a jar before its right rim.
    Jar(c, 748.0f, 248.0f, 30.0f, 42.0f, Rgb(120, 110, 95));
    // coin_3 (1010..1066 x 482..538) before the bookcase's foot, a leaning book over its right rim.
    c.Polygon({{1050.0f, 540.0f}, {1068.0f, 540.0f}, {1086.0f, 470.0f}, {1070.0f, 466.0f}}, [](float x, float y, float shade) {
        return Scale(Rgb(85, 65, 80), 0.62f + 0.38f * std::sqrt(shade) + 0.1f * (Grain(x, y, 5.0f, 96) - 0.5f));
    });
    c.Outline(kInk);
    return c;
}

void DrawStudy(const fs::path& folder)
{
    StudyCanvas().Save(folder / "back.png");
    StudyFrontCanvas().Save(folder / "front.png");
}

void DrawGarden(const fs::path& file)
{
    const float W = kScreenWidth, H = kScreenHeight;
    Canvas c(static_cast<int>(W), static_cast<int>(H));
    const float horizon = H * 0.45f;
    c.Fill([&](float x, float y, float) {
        if (y < horizon) {
            const float t = y / horizon;
            Rgba sky = Mix(Rgb(90, 130, 200), Rgb(200, 210, 220), t);
            const float cloud = std::max(0.0f, Grain(x, y * 2.0f, 80.0f, 21) - 0.55f) * 2.0f;
            return Mix(sky, Rgb(235, 235, 235), cloud);
        }
        const float blades = Grain(x, y * 0.3f, 6.0f, 22);
        return Scale(Mix(Rgb(60, 120, 50), Rgb(110, 160, 70), blades), 0.7f + 0.4f * (y - horizon) / (H - horizon));
    });
    // A garden wall across the back, trees, and a gravel path to the gate.
    c.Rect(0.0f, horizon - 140.0f, W, horizon + 40.0f, [](float x, float y, float) { return Stone(x, y, Rgb(150, 140, 120), 64, 30, 31); });
    for (float tx : {90.0f, 420.0f, 950.0f, 1290.0f}) {
        c.Rect(tx - 12.0f, horizon - 60.0f, tx + 12.0f, horizon + 80.0f, Wood(Rgb(90, 60, 35), 10.0f, 32));
        c.Ellipse(tx, horizon - 110.0f, 90.0f, 80.0f, [](float x, float y, float shade) {
            return Scale(Rgb(50, 110, 45), 0.6f + 0.5f * shade + 0.25f * (Grain(x, y, 9.0f, 33) - 0.5f));
        });
    }
    c.Polygon({{620.0f, H}, {746.0f, H}, {720.0f, horizon + 40.0f}, {646.0f, horizon + 40.0f}},
              [](float x, float y, float) { return Scale(Rgb(170, 160, 140), 0.8f + 0.3f * Hash(static_cast<int>(x / 5), static_cast<int>(y / 5), 34)); });
    // The plinth of the rune lock.
    c.Rect(980.0f, 380.0f, 1244.0f, 500.0f, [](float x, float y, float) { return Stone(x, y, Rgb(130, 125, 115), 44, 24, 35); });
    c.Save(file);
}

void DrawAttic(const fs::path& file)
{
    const float W = kScreenWidth, H = kScreenHeight;
    Canvas c(static_cast<int>(W), static_cast<int>(H));
    c.Fill([&](float x, float y, float) {
        // Sloping roof beams over a planked floor, lit by a round window.
        Rgba v = y > H * 0.6f ? Planks(x, y, Rgb(120, 85, 50), 90, 41) : Planks(y * 1.5f, x, Rgb(100, 70, 45), 60, 42);
        const float light = std::max(0.0f, 1.0f - std::hypot(x - 683.0f, y - 150.0f) / 700.0f);
        return Scale(v, 0.55f + 0.6f * light);
    });
    c.Ellipse(683.0f, 150.0f, 80.0f, 80.0f, [](float x, float y, float) {
        const bool bar = std::fabs(x - 683.0f) < 4.0f || std::fabs(y - 150.0f) < 4.0f;
        return bar ? Rgb(60, 40, 25) : Rgb(200, 215, 230);
    });
    for (float bx : {200.0f, 1166.0f}) {
        c.Line(bx, 0.0f, bx + (bx < 683.0f ? 200.0f : -200.0f), H * 0.6f, 40.0f, Wood(Rgb(90, 60, 35), 16.0f, 43));
    }
    c.Save(file);
}

// The map: parchment with the three places marked; the bonus map shows the attic alone.
void DrawMap(const fs::path& file, bool bonus)
{
    const float W = kScreenWidth, H = kScreenHeight;
    Canvas c(static_cast<int>(W), static_cast<int>(H));
    c.Fill([&](float x, float y, float) {
        return Scale(Rgb(70, 50, 35), 0.8f + 0.3f * Grain(x, y, 12.0f, 51));
    });
    c.Rect(140.0f, 60.0f, W - 140.0f, H - 60.0f, [&](float x, float y, float shade) {
        return Scale(Rgb(225, 205, 160), 0.75f + 0.25f * std::sqrt(shade) + 0.15f * (Grain(x, y, 20.0f, 52) - 0.5f));
    });
    if (!bonus) {
        c.Line(400.0f, 420.0f, 683.0f, 300.0f, 6.0f, Body(Rgb(150, 110, 70)));
        c.Line(683.0f, 300.0f, 966.0f, 420.0f, 6.0f, Body(Rgb(150, 110, 70)));
    }
    c.Save(file);
}

// A slot picture of the map: a small house or tree on a round plate.
void DrawMapSlot(const fs::path& file, int kind)
{
    Canvas c(160, 160);
    c.Ellipse(80.0f, 80.0f, 74.0f, 74.0f, Body(Rgb(190, 170, 130), 0.2f));
    if (kind == 2) {
        c.Ellipse(80.0f, 64.0f, 40.0f, 36.0f, Body(Rgb(60, 120, 50)));
        c.Rect(74.0f, 90.0f, 86.0f, 130.0f, Wood(Rgb(90, 60, 35), 8.0f, 61));
    } else {
        c.Polygon({{40.0f, 80.0f}, {80.0f, 38.0f}, {120.0f, 80.0f}}, Body(Rgb(150, 60, 40)));
        c.Rect(50.0f, 80.0f, 110.0f, 128.0f, [](float x, float y, float) { return Stone(x, y, Rgb(180, 170, 150), 16, 10, 62); });
        c.Rect(72.0f, 100.0f, 88.0f, 128.0f, Wood(Rgb(100, 60, 30), 6.0f, 63));
        if (kind == 1) {
            c.Rect(56.0f, 88.0f, 68.0f, 98.0f, Body(Rgb(230, 200, 90)));
        }
    }
    c.Outline(kInk);
    c.Save(file);
}

// UI pictures: a panel strip, the hint button, the diary page, the glint and the inventory strip.
void DrawPanel(const fs::path& file, int w, int h, Rgba base)
{
    Canvas c(w, h);
    c.Rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), [base](float x, float y, float shade) {
        return Scale(base, 0.7f + 0.35f * std::sqrt(shade) + 0.1f * (Grain(x, y, 7.0f, 71) - 0.5f));
    });
    c.Outline(kInk);
    c.Save(file);
}

void DrawGlint(const fs::path& file)
{
    Canvas c(64, 64);
    c.Fill([](float x, float y, float) {
        const float dx = std::fabs(x - 32.0f), dy = std::fabs(y - 32.0f);
        const float star = std::max(0.0f, 1.0f - std::min(dx, dy) / 3.0f) * std::max(0.0f, 1.0f - std::max(dx, dy) / 30.0f);
        const float glow = std::max(0.0f, 1.0f - std::hypot(dx, dy) / 14.0f);
        return Rgba{0.94f, 0.92f, 0.75f, std::min(1.0f, star + glow * 0.7f)};
    });
    c.Save(file);
}

void DrawHintButton(const fs::path& file)
{
    Canvas c(80, 80);
    c.Ellipse(40.0f, 40.0f, 36.0f, 36.0f, Body(Rgb(60, 90, 140), 0.4f));
    c.Line(40.0f, 22.0f, 40.0f, 46.0f, 8.0f, Body(Rgb(230, 210, 120), 0.5f));
    c.Ellipse(40.0f, 58.0f, 5.0f, 5.0f, Body(Rgb(230, 210, 120), 0.5f));
    c.Outline(kInk);
    c.Save(file);
}

// A round button with a white cross: what closes a window.
void DrawCloseButton(const fs::path& file)
{
    Canvas c(60, 60);
    c.Ellipse(30.0f, 30.0f, 27.0f, 27.0f, Body(Rgb(160, 45, 35), 0.4f));
    c.Line(19.0f, 19.0f, 41.0f, 41.0f, 7.0f, Body(Rgb(235, 225, 210), 0.2f));
    c.Line(41.0f, 19.0f, 19.0f, 41.0f, 7.0f, Body(Rgb(235, 225, 210), 0.2f));
    c.Outline(kInk);
    c.Save(file);
}

// The skip button in the hint button's place while a mini-game is in play: the same disc in green
// with a double arrow.
void DrawSkipButton(const fs::path& file)
{
    Canvas c(80, 80);
    c.Ellipse(40.0f, 40.0f, 36.0f, 36.0f, Body(Rgb(60, 120, 70), 0.4f));
    for (float x : {20.0f, 40.0f}) {
        c.Polygon({{x, 24.0f}, {x + 20.0f, 40.0f}, {x, 56.0f}}, Body(Rgb(230, 210, 120), 0.5f));
    }
    c.Outline(kInk);
    c.Save(file);
}

// The looks of a button, one picture each: normal, hovered (lighter), pressed (darker) and disabled
// (grey).
Rgba ButtonLook(const Rgba& c, int look)
{
    switch (look) {
    case 1:
        return Mix(c, Rgba{1, 1, 1, c.a}, 0.3f);
    case 2:
        return Scale(c, 0.75f);
    case 3: {
        const float grey = (c.r + c.g + c.b) / 3.0f * 0.7f;
        return Rgba{grey, grey, grey, c.a};
    }
    default:
        return c;
    }
}

// The inventory strip's scroll buttons: an arrow on a brass plate, pointing left or right.
void DrawScrollButton(const fs::path& file, bool right, int look)
{
    Canvas c(40, 70);
    c.Rect(0.0f, 0.0f, 40.0f, 70.0f, Body(ButtonLook(Rgb(150, 120, 70), look), 0.2f));
    const float tip = right ? 32.0f : 8.0f, back = right ? 10.0f : 30.0f;
    c.Polygon({{tip, 35.0f}, {back, 17.0f}, {back, 53.0f}}, Body(ButtonLook(Rgb(240, 215, 130), look), 0.5f));
    c.Outline(kInk);
    c.Save(file);
}

// The inventory strip's lock: a padlock, open while the strip slides away and shut while it stays.
void DrawStripLock(const fs::path& file, bool shut, int look)
{
    Canvas c(32, 32);
    const Rgba iron = ButtonLook(Rgb(150, 150, 160), look);
    const float lift = shut ? 0.0f : 5.0f;
    c.Line(9.0f, 16.0f, 9.0f, 9.0f - lift, 3.5f, Body(iron));
    c.Line(9.0f, 9.0f - lift, 16.0f, 3.0f - lift + 1.0f, 3.5f, Body(iron));
    c.Line(16.0f, 4.0f - lift, 23.0f, 9.0f - lift, 3.5f, Body(iron));
    c.Line(23.0f, 9.0f - lift, 23.0f, shut ? 16.0f : 11.0f - lift, 3.5f, Body(iron));
    c.Rect(5.0f, 15.0f, 27.0f, 30.0f, Body(ButtonLook(Rgb(200, 160, 60), look), 0.4f));
    c.Ellipse(16.0f, 21.0f, 2.5f, 2.5f, Body(kInk, 0.0f));
    c.Rect(15.0f, 21.0f, 17.0f, 26.0f, Body(kInk, 0.0f));
    c.Outline(kInk);
    c.Save(file);
}

} // namespace

std::function<std::uint32_t(float x, float y)> StudyPicture()
{
    auto canvas = std::make_shared<const Canvas>(StudyCanvas());
    return [canvas](float x, float y) {
        const Rgba c = canvas->Pixel(static_cast<int>(std::floor(x)), canvas->Height() - 1 - static_cast<int>(std::floor(y)));
        const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); };
        return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    };
}

void WriteDemoArt(const fs::path& base)
{
    const fs::path scenes = base / "data" / "scenes";
    for (const DemoObject& object : kDemoObjects) {
        const std::string scene = object.scene;
        fs::path folder = scene == "icons" ? base / "data" / "inventory" / "icons"
                          : scene == "ui"  ? base / "data" / "ingame_ui"
                                           : scenes / scene;
        // A scene's objects are named by their layer (objects that share a drawing differ in their key
        // colour), icons and buttons by their picture.
        const std::string layer = object.layer;
        const std::string name =
            scene == "icons" || scene == "ui" ? std::string(object.picture) : layer.substr(layer.rfind('/') + 1);
        DrawObject(object, folder / (name + ".png"));
    }
    // The lamp standing in the niche is no clickable object: no key patch.
    Canvas nicheLamp(96, 128);
    DrawLamp(nicheLamp, 0);
    nicheLamp.Save(scenes / "garden" / "niche_lamp.png");
    DrawHall(scenes / "hall" / "back.png");
    DrawStudy(scenes / "study");
    DrawGarden(scenes / "garden" / "back.png");
    DrawAttic(scenes / "attic" / "back.png");
    const fs::path map = base / "data" / "map";
    DrawMap(map / "back.png", false);
    DrawMap(map / "back_ce.png", true);
    for (int kind = 0; kind < 3; ++kind) {
        DrawMapSlot(map / ("slot_" + std::to_string(kind) + ".png"), kind);
    }
    DrawMapSlot(map / "slot_attic.png", 1);
    const fs::path ui = base / "data" / "ingame_ui";
    DrawPanel(ui / "bar.png", 256, 100, Rgb(90, 70, 50));
    DrawHintButton(ui / "hint_button.png");
    DrawSkipButton(ui / "skip_button.png");
    DrawPanel(ui / "comment_box.png", 256, 64, Rgb(60, 45, 35));
    DrawPanel(ui / "strip.png", 256, 110, Rgb(80, 60, 45));
    // The strip's buttons, a picture for each look (the lock's checked looks after its unchecked
    // ones, its two disabled looks last).
    for (int look = 0; look < 4; ++look) {
        DrawScrollButton(ui / ("scroll_left" + std::to_string(look) + ".png"), false, look);
        DrawScrollButton(ui / ("scroll_right" + std::to_string(look) + ".png"), true, look);
    }
    for (int frame = 0; frame < 8; ++frame) {
        const bool shut = frame >= 6 ? frame == 7 : frame >= 3;
        DrawStripLock(ui / ("lock" + std::to_string(frame) + ".png"), shut, frame >= 6 ? 3 : frame % 3);
    }
    DrawPanel(ui / "popup.png", 256, 192, Rgb(225, 205, 160));
    DrawPanel(ui / "ho_list.png", 512, 64, Rgb(225, 205, 160));
    DrawGlint(ui / "hint_runes.png");
    DrawGlint(ui / "gears.png");
    for (int n = 0; n < 3; ++n) {
        DrawGlint(ui / ("flash" + std::to_string(n) + ".png"));
    }
    // The hint arrow and the item list's strike.
    Canvas arrow(128, 64);
    arrow.Polygon({{4.0f, 32.0f}, {48.0f, 4.0f}, {48.0f, 20.0f}, {124.0f, 20.0f}, {124.0f, 44.0f}, {48.0f, 44.0f},
                   {48.0f, 60.0f}},
                  Body(Rgb(235, 200, 80), 0.4f));
    arrow.Outline(kInk);
    arrow.Save(ui / "arrow.png");
    Canvas strike(128, 32);
    strike.Line(4.0f, 18.0f, 124.0f, 14.0f, 4.0f, Body(Rgb(150, 30, 30)));
    strike.Save(ui / "cross_out.png");
    DrawGlint(base / "data" / "scenes" / "common" / "glint.png");

    const fs::path diary = base / "data" / "diary";
    DrawPanel(diary / "page.png", 256, 256, Rgb(225, 210, 170));
    DrawCloseButton(diary / "close.png");
    DrawCloseButton(map / "close.png");
    // The map's title scroll in dark leather: its white title reads on it over the light parchment.
    DrawPanel(map / "scroll.png", 256, 64, Rgb(110, 70, 40));
}

} // namespace LumoraTools
