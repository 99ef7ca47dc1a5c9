/*
 * These tests cover Sprite2D and SpriteDescription on top of SpriteFixture, whose keeper holds the
 * named resources ("pages", "box", "pack") and whose gui is the GUI manager the sprites register
 * controls with. Descriptions are read from single XML elements, and sprites built from them
 * through Make are checked for size, UV turns and mirrors, blend factors and clipping. Other tests
 * drive sprites directly: rotation reduced into one turn, positions relative to a parent window,
 * scaling through zero and alpha clamping. Each control type is made and removed through the GUI,
 * and SpriteManager's sprite list shows which sprites still exist.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Error.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gametools/TexturePack.h"
#include "gametools/support/SpriteFixture.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;

namespace {

void ExpectVector(const Vector2& expected, const Vector2& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 0.001f) << what;
    EXPECT_NEAR(expected.y, actual.y, 0.001f) << what;
}

} // namespace

class Sprite2DTest : public SpriteFixture {
protected:
    // Only reads the description against the keeper's resources; no sprite or GUI control is made.
    SpriteDescription Read(const std::string& xml)
    {
        SpriteDescription d;
        d.Read(keeper.get(), *Parse(xml));
        return d;
    }
};

TEST_F(Sprite2DTest, DescriptionReadsEveryAttribute)
{
    const Shader* pages = keeper->GetShader("pages");
    // Each case pairs one element with checks on the description read from it: defaults, when
    // sounds are read, type words, flags, UV quarter turns, materials against video files, and
    // positions.
    const struct {
        const char* xml;
        std::function<void(const SpriteDescription&)> check;
    } cases[] = {
        {"<s/>",
         [](const SpriteDescription& d) {
             EXPECT_EQ(SpriteWindow, d.type);
             EXPECT_EQ("gui_default_button_click", d.sounds.buttonClick);
             EXPECT_EQ("gui_default_edit_box_print", d.sounds.editBoxPrint);
             // With no position attribute the flag stays false, and the size is (0, 0) when there
             // is neither material nor model.
             EXPECT_FALSE(d.positionGiven);
             ExpectVector(Vector2(0.0f, 0.0f), d.size, "size");
         }},
        {"<s type='edit_box' editbox_print_sound='tap'/>",
         [](const SpriteDescription& d) {
             EXPECT_EQ(SpriteEditBox, d.type);
             EXPECT_EQ("tap", d.sounds.editBoxPrint);
         }},
        // Present but empty: a window, and the sounds are read.
        {"<s type='' button_click_sound='c' button_select_sound='s'/>",
         [](const SpriteDescription& d) {
             EXPECT_EQ(SpriteWindow, d.type);
             EXPECT_EQ("c", d.sounds.buttonClick);
             EXPECT_EQ("s", d.sounds.buttonSelect);
         }},
        // Without "type" the sound attributes are not read.
        {"<s button_click_sound='c'/>",
         [](const SpriteDescription& d) { EXPECT_EQ("gui_default_button_click", d.sounds.buttonClick); }},
        {"<s type='check_box'/>", [](const SpriteDescription& d) { EXPECT_EQ(SpriteCheckBox, d.type); }},
        {"<s type='bogus'/>", [](const SpriteDescription& d) { EXPECT_EQ(SpriteWindow, d.type); }},
        {"<s name='door' texture_name='walk' scale='2 3' scale_uv='0.5,4'/>",
         [](const SpriteDescription& d) {
             EXPECT_EQ("door", d.name);
             EXPECT_EQ("walk", d.layerName);
             ExpectVector(Vector2(2.0f, 3.0f), d.scale, "scale");
             ExpectVector(Vector2(0.5f, 4.0f), d.uvScale, "scale_uv");
         }},
        {"<s flip_uv='vh' disable_blend='1' disable_filter='7'/>",
         [](const SpriteDescription& d) {
             // Both letters of "vh" set a mirror, and any non-zero number turns a disable flag on,
             // 7 included.
             EXPECT_TRUE(d.mirrorU);
             EXPECT_TRUE(d.mirrorV);
             EXPECT_TRUE(d.blendingOff);
             EXPECT_TRUE(d.filteringOff);
         }},
        {"<s flip_uv='x' disable_blend='true'/>",
         [](const SpriteDescription& d) {
             EXPECT_FALSE(d.mirrorU);
             EXPECT_FALSE(d.mirrorV);
             EXPECT_FALSE(d.blendingOff); // the word true reads as 0
         }},
        {"<s rotate_uv='-3'/>", [](const SpriteDescription& d) { EXPECT_EQ(-3, d.uvQuarterTurns); }},
        {"<s rotate_uv='7'/>", [](const SpriteDescription& d) { EXPECT_EQ(0, d.uvQuarterTurns); }},
        {"<s rotate_uv='-5'/>", [](const SpriteDescription& d) { EXPECT_EQ(0, d.uvQuarterTurns); }},
        // A material alone: the movement file is read and the size defaults to the texture's.
        {"<s shader='pages' movement_file='m.mvf' video_file='v.ogv'/>",
         [pages](const SpriteDescription& d) {
             // With a material, video_file is dropped while movement_file is kept, and size (-1,
             // -1) asks for the texture's size.
             EXPECT_EQ(pages, d.material);
             EXPECT_EQ("m.mvf", d.movementFile);
             EXPECT_EQ("", d.videoFile);
             ExpectVector(Vector2(-1.0f, -1.0f), d.size, "size");
         }},
        {"<s shader='pages' size='-1 5'/>",
         [](const SpriteDescription& d) { ExpectVector(Vector2(-1.0f, 5.0f), d.size, "size"); }},
        {"<s shader='pages' model='box'/>",
         [this](const SpriteDescription& d) {
             EXPECT_EQ(keeper->GetModel("box"), d.model);
             // With a model the size stays at (0, 0) rather than (-1, -1).
             ExpectVector(Vector2(0.0f, 0.0f), d.size, "size");
         }},
        {"<s movement_file='m.mvf' video_file='v.ogv' diffuse_file='d.png' video_alpha_file='a.ogv' "
         "alpha_mask_file='m.png' sound_name='song'/>",
         [](const SpriteDescription& d) {
             // Without a material the movement file is dropped and the video, alpha video, mask
             // and sound names are kept; video_file wins over diffuse_file.
             EXPECT_EQ("", d.movementFile);
             EXPECT_EQ("v.ogv", d.videoFile);
             EXPECT_EQ("a.ogv", d.alphaVideoFile);
             EXPECT_EQ("m.png", d.alphaMaskFile);
             EXPECT_EQ("song", d.soundName);
         }},
        {"<s diffuse_file='d.png' video_alpha_file='a.ogv'/>",
         [](const SpriteDescription& d) {
             // With no video_file, diffuse_file is taken as the video file.
             EXPECT_EQ("d.png", d.videoFile);
             EXPECT_EQ("a.ogv", d.alphaVideoFile);
         }},
        {"<s video_alpha_file='a.ogv'/>", [](const SpriteDescription& d) { EXPECT_EQ("", d.alphaVideoFile); }},
        {"<s texture_pack='pack' position='12 -4'/>",
         [this](const SpriteDescription& d) {
             EXPECT_EQ(keeper->GetTexturePack("pack"), d.texturePack);
             EXPECT_TRUE(d.positionGiven);
             ExpectVector(Vector2(12.0f, -4.0f), d.position, "position");
         }},
        // A model's name as the position: its world box's lower corner.
        {"<s position='box'/>",
         [](const SpriteDescription& d) {
             EXPECT_TRUE(d.positionGiven);
             // The fixture's model "box" has its world box's lower corner at (3, 4).
             ExpectVector(Vector2(3.0f, 4.0f), d.position, "position");
         }},
    };
    for (const auto& c : cases) {
        // Labels any failure inside the check with the element that caused it.
        SCOPED_TRACE(c.xml);
        c.check(Read(c.xml));
    }
}

TEST_F(Sprite2DTest, BuiltSpritesTakeSizesTurnsAndMirrors)
{
    // A material sprite without "size" takes its first texture's pixel size; [-1, 5] stays.
    auto sized = Make("<s shader='pages'/>");
    // 32 x 32 is the pixel size of the first texture in the fixture's "pages" material.
    ExpectVector(Vector2(32.0f, 32.0f), sized->GetSize(), "texture size");
    EXPECT_EQ(SpriteWindow, sized->GetType());
    EXPECT_NE(nullptr, sized->GetTextureAnimationControl()); // the material's first stage
    ExpectVector(Vector2(-1.0f, 5.0f), Make("<s shader='pages' size='-1 5'/>")->GetSize(), "kept");

    // A model sprite: its scale is its size, then the scale step scales it again.
    auto model = Make("<s model='box' scale='2 2'/>");
    // scale='2 2' first gives the model sprite a 2 x 2 size, and the scale step then doubles it to
    // 4 x 4.
    ExpectVector(Vector2(4.0f, 4.0f), model->GetSize(), "model size");
    ExpectVector(Vector2(2.0f, 2.0f), model->GetScale(), "model scale");
    EXPECT_EQ(model->GetWindow()->GetModel()->GetAnimationControl(), model->GetModelAnimationControl());

    // -3 quarter turns are one turn the other way; 7 are none.
    auto minusThree = Make("<s shader='pages' rotate_uv='-3'/>");
    auto plusOne = Make("<s shader='pages' rotate_uv='1'/>");
    auto seven = Make("<s shader='pages' rotate_uv='7'/>");
    // Over all four corners, -3 turns must match +1, since both come to the same quarter turn
    // modulo 4, and 7 must leave every corner's UV equal to the corner itself.
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            const std::string corner = std::to_string(x) + "," + std::to_string(y);
            ExpectVector(CornerUV(*plusOne->GetWindow(), x, y), CornerUV(*minusThree->GetWindow(), x, y), corner);
            ExpectVector(Vector2(static_cast<f32>(x), static_cast<f32>(y)), CornerUV(*seven->GetWindow(), x, y), corner);
        }
    }
    // Guards the comparison above: if +1 left UVs unchanged, matching -3 against it would prove
    // nothing.
    EXPECT_TRUE(CornerUV(*plusOne->GetWindow(), 0, 0).NotEqual(Vector2(0.0f, 0.0f)));

    // "vh" mirrors both ways; FlipU again turns the left-right mirror back.
    auto both = Make("<s shader='pages' flip_uv='vh'/>");
    EXPECT_TRUE(both->IsMirroredU());
    EXPECT_TRUE(both->IsMirroredV());
    // Mirrored both ways, corner (0, 0) shows UV (1, 1); after FlipU only the vertical mirror
    // remains, giving (0, 1).
    ExpectVector(Vector2(1.0f, 1.0f), CornerUV(*both->GetWindow(), 0, 0), "mirrored corner");
    both->FlipU();
    EXPECT_FALSE(both->IsMirroredU());
    ExpectVector(Vector2(0.0f, 1.0f), CornerUV(*both->GetWindow(), 0, 0), "flipped back");
}

TEST_F(Sprite2DTest, AppliedAttributesAndBlendSettings)
{
    // One element sets every applied attribute at once, and alpha='0.75' replaces the colour's own
    // 0.5 alpha.
    auto sprite = Make("<s shader='pages' size='10 10' position='5 6' color='0.5 0.25 1 0.5' alpha='0.75' "
                       "enabled='0' click_priority='7' blend_mode='add' blend_factor_dst='dst_alpha' clip='1'/>");
    EXPECT_EQ(0.75f, sprite->GetAlpha());
    EXPECT_EQ(0.5f, sprite->GetColor().r);
    EXPECT_FLOAT_EQ(0.75f, sprite->GetWindow()->GetAlpha());
    EXPECT_FALSE(sprite->GetWindow()->IsEnabled());
    EXPECT_EQ(7, sprite->GetWindow()->GetClickPriority());
    // "add" with blend_factor_dst='dst_alpha' gives source 4 (src_alpha) and destination 6
    // (dst_alpha), the indices in the factor list below, and both are copied into the window's
    // material.
    EXPECT_EQ(4, sprite->GetBlendSource());
    EXPECT_EQ(6, sprite->GetBlendDestination());
    Shader* material = sprite->GetWindow()->GetShaderDescriptor();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(4, material->sourceFactor);
    EXPECT_EQ(6, material->destinationFactor);
    ASSERT_NE(nullptr, sprite->GetClipper());
    EXPECT_EQ(sprite->GetClipper(), sprite->GetWindow()->GetClipper());
    // The clip region is the sprite's rectangle from (5, 6) with size 10, so (15, 16) is inside
    // and x = 15.1 is past the edge.
    EXPECT_TRUE(sprite->GetClipper()->ContainsPoint(Vector2(15.0f, 16.0f)));
    EXPECT_FALSE(sprite->GetClipper()->ContainsPoint(Vector2(15.1f, 16.0f)));
    // A child inherits the region; deleting the clipped sprite takes it from the child again.
    Sprite2D child;
    child.SetParent(sprite.get());
    EXPECT_EQ(sprite->GetClipper(), child.GetWindow()->GetClipper());
    // Destroys the clipped sprite while the child still exists.
    sprite.reset();
    EXPECT_EQ(nullptr, child.GetWindow()->GetClipper());

    const struct {
        const char* mode;
        i32 source, destination;
        bool off;
    } modes[] = {{"normal", 4, 5, false}, {"add", 4, 1, false}, {"multiply", 2, 0, false}, {"none", 4, 5, true}};
    for (const auto& m : modes) {
        auto s = Make(std::string("<s shader='pages' blend_mode='") + m.mode + "'/>");
        EXPECT_EQ(m.source, s->GetBlendSource()) << m.mode;
        EXPECT_EQ(m.destination, s->GetBlendDestination()) << m.mode;
        EXPECT_EQ(m.off, s->IsBlendingOff()) << m.mode;
        // The per-frame update sets the material's switches from the flags.
        s->Update();
        EXPECT_EQ(!m.off, s->GetWindow()->GetShaderDescriptor()->blending) << m.mode;
    }
    const char* factors[] = {"zero", "one", "dst_color", "one_minus_dst_color", "src_alpha", "one_minus_src_alpha",
                             "dst_alpha", "one_minus_dst_alpha", "src_alpha_saturate", "src_color",
                             "one_minus_src_color"};
    // Each factor word maps to its index 0 to 10 in this order; the match is case-sensitive, and
    // an unknown word answers -1.
    for (i32 i = 0; i < 11; ++i) {
        EXPECT_EQ(i, Sprite2D::ParseBlendFactor(factors[i]));
    }
    EXPECT_EQ(-1, Sprite2D::ParseBlendFactor("SRC_ALPHA"));

    // Unknown words are fatal and leave nothing behind.
    const u32 windows = static_cast<u32>(gui->GetWindows().size());
    const struct {
        const char* xml;
        const wchar_t* message;
    } bad[] = {
        {"<layer blend_mode='screen'/>", L"wrong blend_mode: screen node: layer"},
        {"<layer blend_factor_src='two'/>", L"wrong blend_factor_src: two node: layer"},
        {"<layer blend_factor_dst=''/>", L"wrong blend_factor_dst:  node: layer"},
    };
    for (const auto& b : bad) {
        try {
            Make(b.xml);
            // Reached only if Make did not throw FatalError.
            ADD_FAILURE() << b.xml;
        } catch (const FatalError& e) {
            EXPECT_EQ(b.message, e.GetMessage());
        }
    }
    EXPECT_EQ(windows, gui->GetWindows().size());
    // The one sprite left registered is child; every sprite made in the loops is gone by now.
    EXPECT_EQ(1u, SpriteManager::Instance()->GetSprites().size());
}

TEST_F(Sprite2DTest, RotationIsReducedIntoOneTurn)
{
    // 370 reduces to 10, and both -90 and -450 to 270. Angles within 0.0001 of 0 or a full turn
    // are stored as given but leave rotation off and the window's transform disabled.
    const struct {
        f32 degrees;
        f32 stored;
        bool on;
    } cases[] = {{370.0f, 10.0f, true}, {-90.0f, 270.0f, true}, {-450.0f, 270.0f, true},
                 {0.00005f, 0.00005f, false}, {359.99995f, 359.99995f, false}, {0.0f, 0.0f, false}};
    // The sprite sits at (10, 20) with size 40 x 20, so its centre is at (30, 30).
    Sprite2D sprite(Vector2(10.0f, 20.0f), Vector2(40.0f, 20.0f));
    for (const auto& c : cases) {
        sprite.SetRotationAbout(c.degrees, Vector2(1.0f, 2.0f));
        EXPECT_NEAR(c.stored, sprite.GetRotation(), 0.0001f) << c.degrees;
        EXPECT_EQ(c.on, sprite.IsRotationOn()) << c.degrees;
        EXPECT_EQ(c.on, sprite.GetWindow()->IsTransformEnabled()) << c.degrees;
    }
    // A quarter turn about the centre maps the unit square onto the turned rectangle.
    sprite.SetRotation(90.0f);
    // The pivot is the half size, (20, 10), measured from the sprite's position.
    ExpectVector(Vector2(20.0f, 10.0f), sprite.GetRotationPivot(), "pivot");
    const Vector3 corner = sprite.GetWindow()->GetTransform().TransformPoint(Vector3(0.0f, 0.0f, 0.0f));
    ExpectVector(Vector2(40.0f, 10.0f), Vector2(corner.x, corner.y), "turned corner");
    // Turned a quarter about (30, 30), the rectangle spans x 20 to 40 and y 10 to 50, so (30, 45)
    // is inside it and (12, 22) is outside it.
    EXPECT_TRUE(sprite.HitTest(Vector2(30.0f, 45.0f)));  // above the unturned rectangle
    EXPECT_FALSE(sprite.HitTest(Vector2(12.0f, 22.0f))); // inside it, outside the turned one
}

TEST_F(Sprite2DTest, PositionScaleAndAlpha)
{
    // The parent window sits at (100, 200), and the sprite's position is relative to it.
    GUIWindow* parent = Quad(Vector2(100.0f, 200.0f), Vector2(10.0f, 10.0f));
    Sprite2D plain(Vector2(1.0f, 2.0f), Vector2(8.0f, 6.0f));
    plain.SetParentWindow(parent);
    ExpectVector(Vector2(101.0f, 202.0f), plain.GetAbsolutePosition(), "absolute");
    plain.SetAbsolutePosition(Vector2(150.0f, 250.0f));
    // Setting absolute (150, 250) under a parent at (100, 200) stores (50, 50).
    ExpectVector(Vector2(50.0f, 50.0f), plain.GetPosition(), "relative");
    EXPECT_EQ(parent, plain.GetParentWindow());
    plain.SetDepth(3);
    EXPECT_EQ(3, plain.GetDepth());

    // A scale through 0 keeps the unscaled size: scaling back restores it.
    plain.SetScale(Vector2(2.0f, 0.5f));
    // The 8 x 6 base size scaled by (2, 0.5) gives 16 x 3.
    ExpectVector(Vector2(16.0f, 3.0f), plain.GetSize(), "scaled");
    plain.SetScale(Vector2(0.0f, 0.0f));
    ExpectVector(Vector2(0.0f, 0.0f), plain.GetSize(), "scale 0");
    EXPECT_FALSE(plain.HitTest(Vector2(151.0f, 251.0f)));
    // The unscaled 8 x 6 survives the zero scale, so (3, 1) gives 24 x 6.
    plain.SetScale(Vector2(3.0f, 1.0f));
    ExpectVector(Vector2(24.0f, 6.0f), plain.GetSize(), "back from 0");

    plain.SetAlpha(0.8f);
    // 0.8 + 0.5 is clamped to 1, and 1 - 1.5 is clamped to 0, which the window's alpha follows.
    EXPECT_FLOAT_EQ(1.0f, plain.ChangeAlpha(0.5f));
    EXPECT_FLOAT_EQ(0.0f, plain.ChangeAlpha(-1.5f));
    EXPECT_FLOAT_EQ(0.0f, plain.GetWindow()->GetAlpha());
    plain.SetColor(Color(1.0f, 0.0f, 0.0f, 0.5f));
    // The colour's alpha becomes the sprite's alpha.
    EXPECT_EQ(0.5f, plain.GetAlpha());
    plain.SetVisible(false);
    EXPECT_FALSE(plain.IsVisible());

    // Another sprite as parent; none detaches.
    Sprite2D child;
    child.SetParent(&plain);
    EXPECT_EQ(plain.GetWindow(), child.GetParentWindow());
    child.SetParent(nullptr);
    EXPECT_EQ(nullptr, child.GetParentWindow());
    // A default-constructed sprite has size (0, 0).
    ExpectVector(Vector2(0.0f, 0.0f), child.GetSize(), "default size");
}

TEST_F(Sprite2DTest, ControlsByTypeAreMadeAndDestroyedThroughTheGUI)
{
    // Sums every control list the GUI keeps, so each type shows as exactly one more whichever list
    // it joins.
    auto count = [this] {
        return gui->GetWindows().size() + gui->GetButtons().size() + gui->GetCheckBoxes().size() +
               gui->GetSliders().size() + gui->GetScrollAreas().size() + gui->GetTextLabels().size() +
               gui->GetEditBoxes().size();
    };
    const size_t before = count();
    const char* types[] = {"window", "button", "check_box", "slider", "scroll_area", "text_label", "edit_box"};
    // The order of the words matches the SpriteType values, so index i must equal the sprite's
    // type.
    for (i32 i = 0; i < 7; ++i) {
        auto sprite = Make(std::string("<s type='") + types[i] + "' button_click_sound='ping' size='4 4'/>");
        EXPECT_EQ(i, sprite->GetType()) << types[i];
        EXPECT_EQ(before + 1, count()) << types[i];
        // Only buttons and check boxes are checked for the click sound.
        if (i == SpriteButton || i == SpriteCheckBox) {
            EXPECT_EQ("ping", static_cast<GUIButton*>(sprite->GetWindow())->GetClickSound());
        }
        sprite.reset();
        // Destroying the sprite must remove its control from the GUI again.
        EXPECT_EQ(before, count()) << types[i];
    }
    EXPECT_EQ(gui->GetButtons().size(), 0u);

    // A type outside 0 to 6 is logged and makes a window.
    SpriteDescription odd;
    // 9 lies outside the seven known types: the constructor logs it once and makes a plain window.
    odd.type = static_cast<SpriteType>(9);
    {
        Sprite2D sprite(odd);
        EXPECT_EQ(1, CountLogLines(L"(Sprite2D::CreateGUIControl): Unknown '9' sprite type"));
        EXPECT_EQ(SpriteWindow, sprite.GetType());
        EXPECT_EQ(before + 1, count());
    }
    // Leaving the scope destroys the sprite, which removes its window and leaves SpriteManager
    // with no sprites.
    EXPECT_EQ(before, count());
    EXPECT_TRUE(SpriteManager::Instance()->GetSprites().empty());
}
