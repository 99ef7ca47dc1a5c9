/*
 * Tests the scene effects: a factory that maps a layer's effect word to an eye, a flashlight in
 * one of four modes or a Gaussian blur; a manager that files effects by kind and runs them; the
 * stack blur and its radius parsing; and each effect's window, picture and script variables.
 * SceneEffectsTest builds a layer container from an XML snippet, giving each layer a window from
 * its position and size. ScreenEffectsTest adds pixel helpers and a temporary data tree for the
 * pictures the effects load. Scripts talk to the effects through variables such as _blur_capture
 * and _hole_position, which the effects read and then empty.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Image.h"
#include "render/support/TempDataTree.h"
#include "scene/SceneEffectTexture.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "scene/Eye.h"
#include "scene/Flashlight.h"
#include "scene/GaussianBlur.h"
#include "scene/SceneEffectBase.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/SceneEffectsManager.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/ScenePlayer.h"
#include "scene/support/SceneFiles.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using GameTools::XMLNode;
using SceneTools::SceneEffectBase;
using SceneTools::SceneEffectsFactoryBase;
using SceneTools::SceneEffectsManager;
using SceneTools::SceneLayer;
using SceneTools::SceneLayerContainer;
using SceneTools::SceneVariableManager;
using SceneTools::Eye;
using SceneTools::Flashlight;
using SceneTools::GaussianBlur;

namespace {

// Records its updates, notifications and destruction into a shared log.
class LoggingEffect : public SceneEffectBase {
public:
    // The log is held by reference, so it must outlive the effect; each test declares it before
    // the managers that own the effects.
    LoggingEffect(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    // The destructor's entry lets tests check when, and in what order, a manager deletes its
    // effects.
    ~LoggingEffect() override { m_log.push_back("~" + m_name); }
    void Update(bool paused) override { m_log.push_back(m_name + (paused ? " paused" : " running")); }
    void Notify(i32 value) override { m_log.push_back(m_name + " " + std::to_string(value)); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class SceneEffectsTest : public GUITest::GUIFixture {
protected:
    // The layers of the "layers" section, each on a plain window from its "position" and "size".
    void Load(const std::string& layersXml)
    {
        XMLNode<char>* raw = nullptr;
        // The snippet is wrapped in scene and layers elements; the parser hands back the root
        // through raw, and tree then owns it.
        GameTools::XMLParser().ParseString("<scene><layers>" + layersXml + "</layers></scene>", raw);
        tree.reset(raw);
        layers = std::make_unique<SceneLayerContainer>(raw, nullptr, nullptr, nullptr, gui->GetRootWindow());
        // Layers without a position or size attribute start from zero vectors.
        for (int i = 0; i < layers->GetLayerCount(); ++i) {
            SceneLayer* layer = layers->GetLayer(i);
            Vector2 position(0.0f, 0.0f);
            Vector2 size(0.0f, 0.0f);
            layer->GetElement()->GetAttribute("position", position);
            layer->GetElement()->GetAttribute("size", size);
            layer->SetWindow(Quad(position, size));
        }
    }
    SceneLayer* Layer(const std::string& path) const { return layers->FindLayer(path, ""); }

    // One variable store, shared by the factory and every effect the tests build by hand.
    SceneVariableManager variables;
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneLayerContainer> layers;
};

// Only exact words make an effect: "Blur", "EYE" and "night " (trailing space) give nothing, as do
// an empty attribute, a missing attribute and an unknown word. Four words select flashlight modes.
TEST_F(SceneEffectsTest, FactoryMakesEffectsByExactWord)
{
    Load("<a effect='eye' image='eye.png'/><b effect='orpheuseye'/><c effect='night'/><d effect='hole'/>"
         "<e effect='static_eye'/><f effect='blur'/><g effect='Blur'/><h effect='EYE'/><i effect='night '/>"
         "<j effect=''/><k/><l effect='sparkle'/>");
    SceneEffectsFactoryBase factory(nullptr, &variables);
    struct Row {
        const char* layer;
        const char* kind; // "" = no effect
        i32 mode;
    };
    const Row rows[] = {
        {"a", "eye", 0},         {"b", "flashlight", SceneTools::Flashlight::ModeOrpheusEye},
        {"c", "flashlight", SceneTools::Flashlight::ModeNight},
        {"d", "flashlight", SceneTools::Flashlight::ModeHole},
        {"e", "flashlight", SceneTools::Flashlight::ModeStaticEye},
        {"f", "blur", 0},        {"g", "", 0}, {"h", "", 0}, {"i", "", 0}, {"j", "", 0}, {"k", "", 0}, {"l", "", 0},
    };
    for (const Row& row : rows) {
        std::unique_ptr<SceneEffectBase> effect(factory.CreateEffect(Layer(row.layer)));
        const std::string kind = row.kind;
        if (kind.empty()) {
            EXPECT_EQ(effect, nullptr) << row.layer;
        } else if (kind == "eye") {
            EXPECT_NE(dynamic_cast<SceneTools::Eye*>(effect.get()), nullptr) << row.layer;
        } else if (kind == "blur") {
            EXPECT_NE(dynamic_cast<SceneTools::GaussianBlur*>(effect.get()), nullptr) << row.layer;
        } else {
            auto* flashlight = dynamic_cast<SceneTools::Flashlight*>(effect.get());
            ASSERT_NE(flashlight, nullptr) << row.layer;
            EXPECT_EQ(flashlight->GetMode(), row.mode) << row.layer;
        }
    }
    // A null layer gives a null effect.
    EXPECT_EQ(factory.CreateEffect(nullptr), nullptr);
    // Creating binds the effects' variables, empty.
    EXPECT_EQ(variables.GetVariableCount(), 6u);
    EXPECT_EQ(variables.GetVariable("_blur_capture"), "");
}

TEST_F(SceneEffectsTest, AnEyeWithoutImageIsFatal)
{
    Load("<a effect='eye'/><b effect='eye' image=''/>");
    SceneEffectsFactoryBase factory(nullptr, &variables);
    // Both a missing and an empty image attribute throw; the delete only matters if an effect were
    // ever returned.
    EXPECT_THROW(delete factory.CreateEffect(Layer("a")), FatalError);
    EXPECT_THROW(delete factory.CreateEffect(Layer("b")), FatalError);
}

// CreateLayerEffect returns null for an unknown word and files nothing. An eye with non-empty
// sparkles is filed under "sparkles", while one with empty sparkles stays under "eye".
TEST_F(SceneEffectsTest, ManagerFilesByKindAndUpdatesInNameThenInsertionOrder)
{
    Load("<first effect='blur'/><eye effect='eye' image='x.png' sparkles='gold'/><second effect='blur'/>"
         "<dull effect='eye' image='x.png' sparkles=''/><none effect='unknown'/>");
    SceneEffectsFactoryBase factory(nullptr, &variables);
    SceneEffectsManager manager;
    std::vector<SceneEffectBase*> made;
    for (int i = 0; i < layers->GetLayerCount(); ++i) {
        made.push_back(manager.CreateLayerEffect(factory, *layers->GetLayer(i)));
    }
    EXPECT_EQ(made[4], nullptr);
    EXPECT_EQ(manager.GetEffectCount(), 4u);
    std::vector<SceneEffectBase*> found;
    manager.GetEffects("blur", found);
    EXPECT_EQ(found, (std::vector<SceneEffectBase*>{made[0], made[2]}));
    found.clear();
    manager.GetEffects("sparkles", found);
    EXPECT_EQ(found, (std::vector<SceneEffectBase*>{made[1]}));
    found.clear();
    manager.GetEffects("eye", found);
    EXPECT_EQ(found, (std::vector<SceneEffectBase*>{made[3]}));

    std::vector<std::string> log;
    SceneEffectsManager own;
    own.AddEffect("b", new LoggingEffect("b1", log));
    own.AddEffect("a", new LoggingEffect("a1", log));
    own.AddEffect("b", new LoggingEffect("b2", log));
    own.AddEffect("a", new LoggingEffect("a2", log));
    // A null effect adds no entry; no log line appears for it below.
    own.AddEffect("a", nullptr);
    // Effects run grouped by name ("a" before "b", though "b" was added first) and, within a name,
    // in the order they were added.
    own.UpdateAll(false);
    own.UpdateAll(true);
    own.NotifyAll(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a1 running", "a2 running", "b1 running", "b2 running", "a1 paused",
                                             "a2 paused", "b1 paused", "b2 paused", "a1 7", "a2 7", "b1 7", "b2 7"}));
    log.clear();
    // Clear deletes in the same order and leaves the manager empty.
    own.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"~a1", "~a2", "~b1", "~b2"}));
    EXPECT_EQ(own.GetEffectCount(), 0u);
    // This one is deleted when own goes out of scope at the end of the test, after the checks.
    own.AddEffect("z", new LoggingEffect("z", log));
    log.clear();
    { SceneEffectsManager gone; gone.AddEffect("y", new LoggingEffect("y", log)); }
    EXPECT_EQ(log, (std::vector<std::string>{"~y"}));
}

// ---- blur -------------------------------------------------------------------------------------------

// A 32-bit image from rows of grey values given top row first (each value in all three channels,
// alpha 0), and back.
void GreyImage(Image& image, const std::vector<std::vector<u32>>& rows)
{
    // Rows must be non-empty and of equal length. Memory holds the bottom row first, so row y of
    // the input goes to memory row h - 1 - y. Alpha 0 lets tests see whether the blur made a pixel
    // opaque.
    const u32 h = static_cast<u32>(rows.size());
    const u32 w = static_cast<u32>(rows[0].size());
    image.Create(w, h, 32, true);
    for (u32 y = 0; y < h; ++y) {
        for (u32 x = 0; x < w; ++x) {
            // With 2 rows of width 3, rows[0][1] lands at ((2 - 1 - 0) × 3 + 1) × 4 = byte 16.
            u8* p = image.GetData() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            p[0] = p[1] = p[2] = static_cast<u8>(rows[y][x]);
            p[3] = 0;
        }
    }
}

// The inverse of GreyImage: it returns channel 0 per pixel, top row first, and reports whether all
// three colour channels matched and whether every alpha was 255.
std::vector<std::vector<u32>> GreyRows(const Image& image, bool& channelsEqual, bool& opaque)
{
    std::vector<std::vector<u32>> rows(image.GetHeight(), std::vector<u32>(image.GetWidth()));
    channelsEqual = opaque = true;
    for (u32 y = 0; y < image.GetHeight(); ++y) {
        for (u32 x = 0; x < image.GetWidth(); ++x) {
            const u8* p = image.GetData() + (static_cast<size_t>(image.GetHeight() - 1 - y) * image.GetWidth() + x) * 4;
            rows[y][x] = p[0];
            channelsEqual = channelsEqual && p[1] == p[0] && p[2] == p[0];
            opaque = opaque && p[3] == 255;
        }
    }
    return rows;
}

TEST(StackBlur, WeightsTheNeighbourhoodAndRepeatsEdges)
{
    struct Case {
        const char* what;
        i32 radius;
        std::vector<std::vector<u32>> in, out;
    };
    // With truncating integer division: radius 1 weights 1, 2, 1 over 4, so 255 × 2 / 4 = 127 and
    // 255 / 4 = 63. The 3 × 3 case runs that across then down: the centre is 127 × 2 / 4 = 63 and
    // the corners 63 / 4 = 15. Radius 2 weights 1, 2, 3, 2, 1 over 9: 85, 56 and 28.
    const Case cases[] = {
        {"one row, radius 1", 1, {{0, 0, 255, 0, 0}}, {{0, 63, 127, 63, 0}}},
        {"centre of 3 x 3", 1, {{0, 0, 0}, {0, 255, 0}, {0, 0, 0}}, {{15, 31, 15}, {31, 63, 31}, {15, 31, 15}}},
        {"edges repeat: a flat picture stays", 3, {{90, 90}, {90, 90}}, {{90, 90}, {90, 90}}},
        {"radius 2 over one row", 2, {{0, 0, 0, 255, 0, 0, 0}}, {{0, 28, 56, 85, 56, 28, 0}}},
    };
    for (const Case& c : cases) {
        Image image;
        GreyImage(image, c.in);
        GaussianBlur::StackBlur(image, c.radius);
        bool equal = false, opaque = false;
        EXPECT_EQ(GreyRows(image, equal, opaque), c.out) << c.what;
        EXPECT_TRUE(equal) << c.what;
        EXPECT_TRUE(opaque) << c.what;
    }
    // Radius 0 (and below) leaves the picture, alpha too.
    for (i32 radius : {0, -4}) {
        Image image;
        GreyImage(image, {{0, 0, 255, 0, 0}});
        GaussianBlur::StackBlur(image, radius);
        bool equal = false, opaque = true;
        EXPECT_EQ(GreyRows(image, equal, opaque), (std::vector<std::vector<u32>>{{0, 0, 255, 0, 0}}));
        EXPECT_FALSE(opaque);
    }
    // Channels stay in their places.
    Image colour;
    colour.Create(2, 1, 32, true);
    const u8 pixels[8] = {200, 100, 50, 0, 200, 100, 50, 0};
    std::memcpy(colour.GetData(), pixels, 8);
    GaussianBlur::StackBlur(colour, 5);
    EXPECT_EQ(std::vector<u8>(colour.GetData(), colour.GetData() + 8), (std::vector<u8>{200, 100, 50, 255, 200, 100, 50, 255}));
    // A huge radius is held to the largest one: the sums stay in range and the stack small.
    Image big;
    GreyImage(big, {{255, 0, 255, 0}, {0, 255, 0, 255}});
    GaussianBlur::StackBlur(big, 100000);
    bool equal = false, opaque = false;
    const auto rows = GreyRows(big, equal, opaque);
    EXPECT_TRUE(opaque);
    for (const auto& row : rows) {
        for (u32 v : row) {
            EXPECT_GE(v, 126u);
            EXPECT_LE(v, 128u);
        }
    }
}

TEST(StackBlur, RadiusTextIsHeldToItsRange)
{
    // Empty, non-numeric and negative text give 0; values above 2900, including ones too long for
    // an integer, give 2900; a leading space and trailing text are tolerated (" 12px" gives 12).
    const std::pair<const char*, i32> cases[] = {{"4", 4},     {"", 0},       {"abc", 0},          {"-5", 0},
                                                 {"2900", 2900}, {"2901", 2900}, {"99999999999", 2900}, {" 12px", 12}};
    for (const auto& [text, radius] : cases) {
        EXPECT_EQ(GaussianBlur::ParseRadius(text), radius) << text;
    }
}

class ScreenEffectsTest : public SceneEffectsTest {
protected:
    // Assumes 32 bits and reads row y straight from memory with no flip, unlike GreyImage.
    static u8 AlphaAt(const Image& image, i64 x, i64 y)
    {
        return image.GetData()[(static_cast<size_t>(y) * image.GetWidth() + static_cast<size_t>(x)) * 4 + 3];
    }
    // Pixels whose alpha is not 255.
    static std::vector<std::pair<i64, i64>> Holes(const Image& image)
    {
        std::vector<std::pair<i64, i64>> out;
        for (u32 y = 0; y < image.GetHeight(); ++y) {
            for (u32 x = 0; x < image.GetWidth(); ++x) {
                if (AlphaAt(image, x, y) != 255) {
                    out.emplace_back(x, y);
                }
            }
        }
        return out;
    }
    // A picture file of the size and depth, every pixel made by fn(x, y) as R, G, B, A.
    template <class Fn>
    static void WritePicture(const std::wstring& path, u32 w, u32 h, u32 bits, Fn fn)
    {
        Image image;
        image.Create(w, h, bits, true);
        for (u32 y = 0; y < h; ++y) {
            for (u32 x = 0; x < w; ++x) {
                const std::array<u8, 4> c = fn(x, y);
                u8* p = image.GetData() + (static_cast<size_t>(y) * w + x) * (bits / 8);
                for (u32 k = 0; k < bits / 8; ++k) {
                    p[k] = c[k];
                }
            }
        }
        ASSERT_TRUE(path.ends_with(L".tga") ? image.SaveTGA(path) : image.SavePNG(path));
    }
    // A 4 x 4 hole: value 16 x (row x 4 + column) + 1.
    static void WriteHole() { WritePicture(L"fx\\hole.tga", 4, 4, 8, [](u32 x, u32 y) { return std::array<u8, 4>{static_cast<u8>(16 * (y * 4 + x) + 1), 0, 0, 0}; }); }

    RenderTests::TempDataTree data{"screen_effects"};
};

// A blur layer with no radius attribute reports 16, and radius='99999' is held to kMaxRadius. The
// effect has no window until its first update. It then puts a window under the layer's window at x
// = 0, covering 800 × 600, with a 512 × 256 picture in which no pixel is opaque.
TEST_F(ScreenEffectsTest, BlurWindowCoversTheViewAndAFailedCaptureStillAnswers)
{
    Load("<blur effect='blur' size='800,600'/><strong effect='blur' radius='99999' size='800,600'/>");
    SceneEffectsFactoryBase factory(nullptr, &variables);
    std::unique_ptr<SceneEffectBase> effect(factory.CreateEffect(Layer("blur")));
    auto* blur = static_cast<GaussianBlur*>(effect.get());
    EXPECT_EQ(blur->GetRadius(), 16);
    EXPECT_EQ(GaussianBlur(Layer("strong"), nullptr, &variables).GetRadius(), GaussianBlur::kMaxRadius);
    EXPECT_FALSE(blur->IsReady());
    blur->Update(false);
    ASSERT_TRUE(blur->IsReady());
    GUIWindow* window = blur->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), Layer("blur")->GetWindow());
    EXPECT_EQ(window->GetPosition().x, 0.0f);
    EXPECT_EQ(window->GetSize().x, 800.0f);
    EXPECT_EQ(window->GetSize().y, 600.0f);
    Image* picture = SceneTools::GetEffectPicture(window);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 512u);
    EXPECT_EQ(picture->GetHeight(), 256u);
    EXPECT_EQ(Holes(*picture).size(), 512u * 256u);
    EXPECT_EQ(AlphaAt(*picture, 100, 100), 0);

    // Nothing was presented: the capture fails (logged), the picture stays, the flag is still set.
    variables.SetVariable("_blur_radius", "junk");
    variables.SetVariable("_blur_capture", "now");
    MessageManager::Instance()->ClearMessages();
    blur->Update(true);
    EXPECT_EQ(blur->GetRadius(), 0);
    EXPECT_EQ(variables.GetVariable("_blur_radius"), "");
    EXPECT_EQ(variables.GetVariable("_blur_capture"), "");
    EXPECT_EQ(variables.GetVariable("_blur_active"), "1");
    EXPECT_EQ(Errors(), (std::vector<std::wstring>{L"\nFailed to print image from screen!"}));
    EXPECT_EQ(AlphaAt(*SceneTools::GetEffectPicture(window), 100, 100), 0);

    // Hidden layer: released, flag emptied; a request waits until the layer shows again.
    Layer("blur")->GetWindow()->SetAlpha(0.0f);
    blur->Update(false);
    EXPECT_FALSE(blur->IsReady());
    EXPECT_EQ(blur->GetWindow(), nullptr);
    EXPECT_EQ(variables.GetVariable("_blur_active"), "");
    variables.SetVariable("_blur_capture", "again");
    blur->Update(false);
    EXPECT_EQ(variables.GetVariable("_blur_capture"), "again");
    Layer("blur")->GetWindow()->SetAlpha(1.0f);
    blur->Update(false);
    EXPECT_TRUE(blur->IsReady());
    EXPECT_EQ(variables.GetVariable("_blur_capture"), "");
    EXPECT_EQ(variables.GetVariable("_blur_active"), "1");
}

// With the view letterboxed inside a wider window, the blur window starts at the view's left edge
// and spans exactly the view's width, not the full screen.
TEST_F(ScreenEffectsTest, BlurWindowCoversALetterboxedViewExactly)
{
    // Full screen at 1366 x 768 on a 4:3 desktop: the view is the middle 1024 units.
    InstallWindow(1366, 768, 1024, 768, true);
    gui->SetResolution(1366.0f, 768.0f);
    ASSERT_GT(gui->GetViewLeft(), 100.0f);
    Load("<blur effect='blur'/>");
    GaussianBlur blur(Layer("blur"), nullptr, &variables);
    blur.Update(false);
    ASSERT_NE(blur.GetWindow(), nullptr);
    EXPECT_EQ(blur.GetWindow()->GetPosition().x, gui->GetViewLeft());
    EXPECT_EQ(blur.GetWindow()->GetPosition().y, 0.0f);
    EXPECT_EQ(blur.GetWindow()->GetSize().x, gui->GetViewRight() - gui->GetViewLeft());
    EXPECT_EQ(blur.GetWindow()->GetSize().y, 768.0f);
}

// ---- flashlight ------------------------------------------------------------------------------------

TEST_F(ScreenEffectsTest, HoleMaskFollowsTheSquareOfTheDistance)
{
    // A hole radius of 127 gives a 256 × 256 8-bit mask centred at (128, 128): 0 at the centre,
    // rising with the square of the distance to 255 at the radius and beyond. At half the radius
    // it reads about a quarter of 255.
    Load("<hole effect='hole' radius='127'/><small effect='hole' radius='64.5'/><huge effect='hole' radius='1e9'/>"
         "<night effect='night' radius='3'/>");
    Flashlight hole(Flashlight::ModeHole, Layer("hole"), nullptr, &variables);
    EXPECT_EQ(hole.GetRadius(), 127.0f);
    hole.BuildHoleMask();
    const Image* mask = hole.GetHoleImage();
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->GetWidth(), 256u);
    ASSERT_EQ(mask->GetHeight(), 256u);
    ASSERT_EQ(mask->GetBits(), 8u);
    // The mask is one byte per pixel with a 256-byte row stride; offsets are relative to its
    // centre.
    auto at = [&](i32 dx, i32 dy) { return mask->GetData()[static_cast<size_t>(128 + dy) * 256 + (128 + dx)]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(64, 0), 64);
    EXPECT_EQ(at(0, -64), 64);
    EXPECT_EQ(at(89, 89), 247);
    EXPECT_EQ(at(126, 0), 251);
    EXPECT_EQ(at(127, 0), 255);
    EXPECT_EQ(at(-128, -128), 255);

    // A fractional radius is kept, a huge one is held to 2048, and night mode reports 127 despite
    // radius='3'.
    EXPECT_EQ(Flashlight(Flashlight::ModeHole, Layer("small"), nullptr, &variables).GetRadius(), 64.5f);
    EXPECT_EQ(Flashlight(Flashlight::ModeHole, Layer("huge"), nullptr, &variables).GetRadius(), 2048.0f);
    EXPECT_EQ(Flashlight(Flashlight::ModeNight, Layer("night"), nullptr, &variables).GetRadius(), 127.0f);
    // A negative radius becomes 0, and the mask rebuilt from it is a single opaque pixel; NaN also
    // becomes 0.
    hole.SetRadius(-5.0f);
    EXPECT_EQ(hole.GetRadius(), 0.0f);
    hole.BuildHoleMask();
    EXPECT_EQ(hole.GetHoleImage()->GetWidth(), 1u);
    EXPECT_EQ(hole.GetHoleImage()->GetData()[0], 255);
    hole.SetRadius(1.0e30f);
    EXPECT_EQ(hole.GetRadius(), 2048.0f);
    hole.SetRadius(std::nanf(""));
    EXPECT_EQ(hole.GetRadius(), 0.0f);

    // A script's radius rebuilds the mask at the next update and empties the variable.
    Flashlight scripted(Flashlight::ModeHole, Layer("hole"), nullptr, &variables);
    scripted.Update(false);
    ASSERT_TRUE(scripted.IsReady());
    EXPECT_EQ(scripted.GetHoleImage()->GetWidth(), 256u);
    variables.SetVariable("_flashlight_radius", "64");
    scripted.Update(false);
    EXPECT_EQ(scripted.GetHoleImage()->GetWidth(), 128u);
    EXPECT_EQ(scripted.GetHoleImage()->GetHeight(), 128u);
    EXPECT_EQ(variables.GetVariable("_flashlight_radius"), "");
    // The back image is opaque black at powers of two of the virtual size; the mask's centre clears it.
    variables.SetVariable("_flashlight_position", "300 200");
    scripted.Update(false);
    EXPECT_EQ(variables.GetVariable("_flashlight_position"), "");
    const Image* picture = SceneTools::GetEffectPicture(scripted.GetWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 1024u);
    EXPECT_EQ(picture->GetHeight(), 1024u);
    EXPECT_EQ(AlphaAt(*picture, 300, 200), 0);
    EXPECT_EQ(AlphaAt(*picture, 364, 200), 255);
    EXPECT_EQ(AlphaAt(*picture, 300 + 32, 200), 63);
    EXPECT_EQ(picture->GetData()[(200 * 1024 + 300) * 4], 0);
}

TEST_F(ScreenEffectsTest, NightFollowsTheCursorAndStaticEyeItsVariables)
{
    // The hole is written before the layers load; the night layer uses only that hole image.
    WriteHole();
    Load("<night effect='night' hole_image='fx\\hole.tga'/><static effect='static_eye' back_image='fx\\back.png' "
         "hole_image='fx\\hole.tga'/>");
    // A 24-bit back image: read as 32 bits, opaque, in the texture's byte order.
    WritePicture(L"fx\\back.png", 64, 32, 24, [](u32, u32) { return std::array<u8, 4>{200, 100, 50, 0}; });
    Flashlight night(Flashlight::ModeNight, Layer("night"), nullptr, &variables);
    gui->SetCursorPosition(Vector2(100.0f, 50.0f), 0);
    night.Update(false);
    const Image* picture = SceneTools::GetEffectPicture(night.GetWindow());
    ASSERT_NE(picture, nullptr);
    // Checks that every pixel of the 4 × 4 square with its top-left at (left, top), clipped to
    // non-negative coordinates, carries the hole's own value as alpha, and that these are the only
    // non-opaque pixels.
    auto holeAt = [&](const Image& image, i64 left, i64 top) {
        std::vector<std::pair<i64, i64>> expected;
        for (i64 y = std::max<i64>(top, 0); y < top + 4; ++y) {
            for (i64 x = std::max<i64>(left, 0); x < left + 4; ++x) {
                EXPECT_EQ(AlphaAt(image, x, y), 16 * ((y - top) * 4 + (x - left)) + 1) << x << ", " << y;
                expected.emplace_back(x, y);
            }
        }
        EXPECT_EQ(Holes(image), expected);
    };
    // Cursor (100, 50) puts the hole's top-left at (98, 48), two units up and left, so the 4 × 4
    // hole is centred on the cursor.
    holeAt(*picture, 98, 48);
    gui->SetCursorPosition(Vector2(400.5f, 300.0f), 0);
    night.Update(false);
    // At x = 400.5 the fraction is dropped: 400 − 2 = 398.
    holeAt(*SceneTools::GetEffectPicture(night.GetWindow()), 398, 298);

    Flashlight still(Flashlight::ModeStaticEye, Layer("static"), nullptr, &variables);
    still.Update(false);
    picture = SceneTools::GetEffectPicture(still.GetWindow());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 64u);
    // Pixel 40 of the first row shows the swapped byte order and the alpha forced to 255.
    EXPECT_EQ(std::vector<u8>(picture->GetData() + 40 * 4, picture->GetData() + 41 * 4), (std::vector<u8>{50, 100, 200, 255}));
    // Before any script position, the static eye's hole sits centred on (0, 0), so only its
    // lower-right 2 × 2 part is cut; it does not follow the cursor.
    holeAt(*picture, -2, -2);
    gui->SetCursorPosition(Vector2(10.0f, 10.0f), 0);
    // "20 12" puts the top-left at (18, 10), and the variable is emptied; the cursor moved to (10,
    // 10) is ignored.
    variables.SetVariable("_hole_position", "20 12");
    still.Update(false);
    EXPECT_EQ(variables.GetVariable("_hole_position"), "");
    holeAt(*SceneTools::GetEffectPicture(still.GetWindow()), 18, 10);
    // _flashlight_position with a comma separator also moves this hole: "40,20" gives (38, 18).
    variables.SetVariable("_flashlight_position", "40,20");
    still.Update(false);
    still.Update(false);
    holeAt(*SceneTools::GetEffectPicture(still.GetWindow()), 38, 18);
    // Wholly outside, or far beyond any integer: no pixel changes.
    for (const char* far : {"-100 -100", "62 40", "1e30 -1e30", "3e38 3e38"}) {
        variables.SetVariable("_hole_position", far);
        still.Update(false);
        EXPECT_TRUE(Holes(*SceneTools::GetEffectPicture(still.GetWindow())).empty()) << far;
    }
    // The corner overlaps: the part inside is cut.
    variables.SetVariable("_hole_position", "63 31");
    still.Update(false);
    picture = SceneTools::GetEffectPicture(still.GetWindow());
    EXPECT_EQ(Holes(*picture), (std::vector<std::pair<i64, i64>>{{61, 29}, {62, 29}, {63, 29}, {61, 30}, {62, 30},
                                                                 {63, 30}, {61, 31}, {62, 31}, {63, 31}}));
    EXPECT_EQ(AlphaAt(*picture, 61, 29), 1);
}

TEST_F(ScreenEffectsTest, FlashlightReloadsItsImagesWhenShownAgainAndMissingOnesAreFatal)
{
    WriteHole();
    WritePicture(L"fx\\back.png", 16, 16, 32, [](u32, u32) { return std::array<u8, 4>{10, 20, 30, 128}; });
    Load("<eye effect='orpheuseye' back_image='fx\\back.png' hole_image='fx\\hole.tga'/>"
         "<noback effect='orpheuseye' back_image='fx\\none.png' hole_image='fx\\hole.tga'/>"
         "<nohole effect='static_eye' back_image='fx\\back.png' hole_image='fx\\none.png'/>");
    // The cursor is far off the picture, so no hole touches pixel 0. That pixel keeps the 32-bit
    // back's alpha of 128 with red and blue swapped.
    Flashlight light(Flashlight::ModeOrpheusEye, Layer("eye"), nullptr, &variables);
    gui->SetCursorPosition(Vector2(-500.0f, -500.0f), 0);
    light.Update(false);
    const Image* picture = SceneTools::GetEffectPicture(light.GetWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::vector<u8>(picture->GetData(), picture->GetData() + 4), (std::vector<u8>{30, 20, 10, 128}));
    // Hiding the layer releases the window. The back file is then rewritten, and showing the layer
    // again loads the new file (3, 2, 1, 255) instead of reusing the old picture.
    Layer("eye")->GetWindow()->SetAlpha(0.0f);
    light.Update(false);
    EXPECT_FALSE(light.IsReady());
    EXPECT_EQ(light.GetWindow(), nullptr);
    WritePicture(L"fx\\back.png", 16, 16, 32, [](u32, u32) { return std::array<u8, 4>{1, 2, 3, 255}; });
    Layer("eye")->GetWindow()->SetAlpha(1.0f);
    light.Update(false);
    ASSERT_TRUE(light.IsReady());
    picture = SceneTools::GetEffectPicture(light.GetWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::vector<u8>(picture->GetData(), picture->GetData() + 4), (std::vector<u8>{3, 2, 1, 255}));

    // A missing back or hole image does not fail at construction; the first update throws
    // FatalError.
    Flashlight noBack(Flashlight::ModeOrpheusEye, Layer("noback"), nullptr, &variables);
    EXPECT_THROW(noBack.Update(false), FatalError);
    Flashlight noHole(Flashlight::ModeStaticEye, Layer("nohole"), nullptr, &variables);
    EXPECT_THROW(noHole.Update(false), FatalError);
}

// ---- eye ---------------------------------------------------------------------------------------------

TEST_F(ScreenEffectsTest, EyeLooksTowardsTheCursor)
{
    WritePicture(L"fx\\pupil.png", 8, 6, 32, [](u32, u32) { return std::array<u8, 4>{0, 0, 0, 255}; });
    Load("<socket effect='eye' image='fx\\pupil.png' position='100,100' size='40,40'/>"
         "<wide effect='eye' image='fx\\pupil.png' radius='25' position='0,0' size='10,10'/>"
         "<lost effect='eye' image='fx\\lost.png'/>");
    // With no radius attribute the eye reports 10. The pupil's centre, measured from the layer,
    // lies 10 units from the layer's position (the base, 100, 100) towards the cursor. A cursor
    // exactly on the base gives (10, 0); (40, 40) gives the direction (−60, −60), scaled to length
    // 10.
    Eye eye(Layer("socket"), nullptr);
    EXPECT_EQ(eye.GetRadius(), 10.0f);
    struct Case {
        Vector2 cursor;
        Vector2 centre; // relative to the layer
    };
    const Case cases[] = {{{300.0f, 100.0f}, {10.0f, 0.0f}},
                          {{100.0f, 100.0f}, {10.0f, 0.0f}},
                          {{100.0f, 180.0f}, {0.0f, 10.0f}},
                          {{40.0f, 40.0f}, {-7.0710678f, -7.0710678f}}};
    for (const Case& c : cases) {
        gui->SetCursorPosition(c.cursor, 0);
        eye.Update(false);
        ASSERT_NE(eye.GetWindow(), nullptr);
        EXPECT_EQ(eye.GetBasePosition().x, 100.0f);
        // The pupil picture is 8 × 6, so (4, 3) moves from the window's top-left to its centre.
        const Vector2 centre = eye.GetWindow()->GetPosition() + Vector2(4.0f, 3.0f);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-4f) << c.cursor.x << ", " << c.cursor.y;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-4f) << c.cursor.x << ", " << c.cursor.y;
        EXPECT_EQ(eye.GetWindow()->GetSize().x, 8.0f);
    }
    // Two eyes share the pupil's texture: the second one's picture is dropped by the cache, its size kept.
    Eye second(Layer("wide"), nullptr);
    gui->SetCursorPosition(Vector2(0.0f, -100.0f), 0);
    for (int i = 0; i < 3; ++i) {
        eye.Update(false);
        second.Update(false);
    }
    EXPECT_EQ(SceneTools::GetEffectTexture(eye.GetWindow()), SceneTools::GetEffectTexture(second.GetWindow()));
    EXPECT_NEAR(second.GetWindow()->GetPosition().x, -4.0f, 1e-4f);
    EXPECT_NEAR(second.GetWindow()->GetPosition().y, -28.0f, 1e-4f);
    // Hiding the second eye's layer releases only its window; the first eye still holds the shared
    // texture.
    Layer("wide")->GetWindow()->SetAlpha(0.0f);
    second.Update(false);
    EXPECT_EQ(second.GetWindow(), nullptr);
    eye.Update(false);
    EXPECT_NE(SceneTools::GetEffectTexture(eye.GetWindow()), nullptr);

    // A missing pupil picture throws FatalError at the first update, not at construction.
    Eye lost(Layer("lost"), nullptr);
    EXPECT_THROW(lost.Update(false), FatalError);
}

// ---- in a scene -------------------------------------------------------------------------------------

// A scene with a blur, a flashlight and an eye on its own variable store, destroyed while every effect
// holds its window: the effects go before the layers, windows and the store (clean under the sanitizer).
TEST_F(SceneEffectsTest, SceneWithEffectsIsDestroyedCleanly)
{
    SceneTests::SceneFiles files("scene_effects");
    // Turns a path relative to the scene's folder into a full wide path.
    const auto path = [&](const char* relative) { return (files.Folder().Path() / relative).wstring(); };
    Image pupil;
    pupil.Create(8, 6, 32, true);
    ASSERT_TRUE(pupil.SavePNG(path("pupil.png")));
    Image hole;
    hole.Create(4, 4, 8, true);
    ASSERT_TRUE(hole.SaveTGA(path("hole.tga")));
    // Four effect layers: a blur, a night flashlight and two eyes sharing one pupil picture.
    files.Write("data/scenes/fx.xml", "<fx><layers><blur effect='blur' size='800,600'/>"
                                      "<night effect='night' hole_image='hole.tga' size='10,10'/>"
                                      "<eye effect='eye' image='pupil.png' size='10,10'/>"
                                      "<twin effect='eye' image='pupil.png' size='10,10'/></layers><maps/></fx>");
    // Recorded before the player exists, so the last check can show that every window the scene
    // and its effects made is gone.
    const size_t windowsBefore = gui->GetWindows().size();
    auto player = std::make_unique<SceneTools::ScenePlayer>("data\\scenes\\fx.xml", nullptr, gui->GetRootWindow(),
                                                            nullptr, nullptr, nullptr, nullptr, nullptr, false, false);
    player->Start();
    // Within two 100 ms frames, the blur consumes the capture request and sets _blur_active.
    player->GetVariableManager()->SetVariable("_blur_capture", "1");
    for (int i = 0; i < 2; ++i) {
        StepFrame(100);
        player->Update();
    }
    EXPECT_EQ(player->GetVariableManager()->GetVariable("_blur_active"), "1");
    EXPECT_EQ(player->GetVariableManager()->GetVariable("_blur_capture"), "");
    SceneEffectsManager* effects = player->GetEffectsManager();
    ASSERT_NE(effects, nullptr);
    std::vector<SceneEffectBase*> found;
    // GetEffects appends without clearing, so found ends as the blur, the night flashlight, then
    // both eyes in the order they were added.
    for (const char* name : {"blur", "night", "eye"}) {
        effects->GetEffects(name, found);
    }
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(static_cast<GaussianBlur*>(found[0])->IsReady());
    EXPECT_TRUE(static_cast<Flashlight*>(found[1])->IsReady());
    EXPECT_NE(static_cast<Flashlight*>(found[1])->GetWindow(), nullptr);
    for (size_t i = 2; i < 4; ++i) {
        ASSERT_NE(static_cast<Eye*>(found[i])->GetWindow(), nullptr);
        EXPECT_EQ(static_cast<Eye*>(found[i])->GetWindow()->GetSize().x, 8.0f);
    }
    // The player is destroyed while every effect still holds its window.
    player.reset();
    EXPECT_EQ(gui->GetWindows().size(), windowsBefore);
}

} // namespace
