/*
 * Builds and runs a 2D sprite as a GUI control. A description, read from an XML element or filled
 * in by a constructor, picks one of four sources: a model or material, a video player, a
 * texture-pack layer, or a bare control. Init then asks the GUI manager for a control of the
 * sprite's type and registers the sprite with the sprite manager. Placement keeps a base position
 * apart from per-frame offsets for pack layers and movement tracks, and UpdateTransform rebuilds
 * the rotation matrix after each change. Each frame, UpdateAnimationFrame advances pack animation
 * and hover, then Update applies the pack or track frame, the video and the blend flags; Release
 * undoes Init.
 */
#include "gametools/Sprite2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/BoundingBox.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureImage.h"
#include "gametools/DataKeeper.h"
#include "gametools/SpriteManager.h"
#include "gametools/SpriteMovement.h"
#include "gametools/TexturePack.h"
#include "gametools/VideoPlayer.h"
#include "gametools/xml/XMLNode.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// Turns degrees into radians in UpdateTransform.
constexpr f32 kPi = 3.14159265358979f;

// Sprite type names in the order of the SpriteType values that Read casts each index to.
const char* const kTypeNames[] = {"window", "button", "check_box", "slider", "scroll_area", "text_label", "edit_box"};

// ParseBlendFactor returns a position in this table. The numbers blend_mode sets index it as well:
// 0 zero, 1 one, 2 dst_color, 4 src_alpha, 5 one_minus_src_alpha.
const char* const kBlendFactorNames[] = {"zero",          "one",
                                         "dst_color",     "one_minus_dst_color",
                                         "src_alpha",     "one_minus_src_alpha",
                                         "dst_alpha",     "one_minus_dst_alpha",
                                         "src_alpha_saturate", "src_color",
                                         "one_minus_src_color"};

// Lets Init skip setting the uv scale or scale when both components are already 1.
bool DiffersFromOne(const Vector2& v) { return v.NotEqual(Vector2(1.0f, 1.0f)); }

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The texture of a slot of the material's first stage, when the stage holds that slot.
Texture2D* StageTexture(Shader* shader, i32 slot)
{
    // A null shader, a shader without stages, or a negative slot has no texture.
    if (shader == nullptr || shader->GetStageCount() == 0 || slot < 0) {
        return nullptr;
    }
    // A stage whose frame count is 0 still offers slot 0. For example, frameCount 4 accepts slots
    // 0 to 3, and slot 4 gives null.
    const u32 slots = shader->GetStage(0)->frameCount > 0 ? shader->GetStage(0)->frameCount : 1u;
    if (static_cast<u32>(slot) >= slots) {
        return nullptr;
    }
    return shader->GetStageTexture(slot, 0);
}

// Clears a clip region that is about to be deleted from the windows that still use it.
void ForgetClipper(GUIWindow* window, const ModelClipper* clipper)
{
    if (window == nullptr) {
        return;
    }
    // The search does not go below a window that held the clipper.
    if (window->GetClipper() == clipper) {
        window->SetClipper(nullptr);
        return;
    }
    for (u32 i = 0; i < window->GetChildCount(); ++i) {
        ForgetClipper(window->GetChild(i), clipper);
    }
}

} // namespace

// ---- description ----------------------------------------------------------------------------------

void SpriteDescription::Read(DataKeeper* keeper, const XMLNode<char>& element)
{
    // The three sound names are read only when a type attribute is present.
    if (element.HasAttribute("type")) {
        std::string typeName;
        element.GetAttribute("type", typeName);
        // An empty name gives a window. A name matching no entry leaves the type already in the
        // description.
        if (typeName.empty()) {
            type = SpriteWindow;
        }
        for (i32 i = 0; i < 7; ++i) {
            if (typeName == kTypeNames[i]) {
                type = static_cast<SpriteType>(i);
            }
        }
        element.GetAttribute("button_click_sound", sounds.buttonClick);
        element.GetAttribute("button_select_sound", sounds.buttonSelect);
        element.GetAttribute("editbox_print_sound", sounds.editBoxPrint);
    }
    element.GetAttribute("name", name);
    element.GetAttribute("texture_name", layerName);
    element.GetAttribute("scale", scale);
    element.GetAttribute("scale_uv", uvScale);
    std::string flip;
    // The letter 'v' sets mirrorU and 'h' sets mirrorV, so "hv" sets both.
    if (element.GetAttribute("flip_uv", flip)) {
        mirrorU = flip.find('v') != std::string::npos;
        mirrorV = flip.find('h') != std::string::npos;
    }
    element.GetAttribute("disable_blend", blendingOff);
    element.GetAttribute("disable_filter", filteringOff);
    int turns = 0;
    if (element.GetAttribute("rotate_uv", turns)) {
        // Turns outside -4..4 become 0. For example, 6 gives 0, while -3 is kept and Init applies
        // it as three counter-clockwise turns.
        uvQuarterTurns = (turns >= 5 || turns <= -5) ? 0 : turns;
    }

    std::string resource;
    if (element.GetAttribute("model", resource)) {
        // Without a keeper, a named model, shader or pack becomes null.
        model = keeper != nullptr ? keeper->GetModel(resource) : nullptr;
    }
    // A shader excludes the video attributes, and movement_file is read only with a shader.
    if (element.GetAttribute("shader", resource)) {
        material = keeper != nullptr ? keeper->GetShader(resource) : nullptr;
        element.GetAttribute("movement_file", movementFile);
    } else if (element.GetAttribute("video_file", videoFile) || element.GetAttribute("diffuse_file", videoFile)) {
        element.GetAttribute("video_alpha_file", alphaVideoFile);
        element.GetAttribute("alpha_mask_file", alphaMaskFile);
        element.GetAttribute("sound_name", soundName);
    }
    if (element.GetAttribute("texture_pack", resource)) {
        texturePack = keeper != nullptr ? keeper->GetTexturePack(resource) : nullptr;
    }
    if (element.GetAttribute("position", resource)) {
        positionGiven = true;
        // The attribute may name a model in the keeper, whose bounds' lower corner then gives x
        // and y; otherwise it is parsed as a vector.
        if (keeper != nullptr && keeper->HasModel(resource)) {
            BoundingBox box;
            keeper->GetModel(resource)->ComputeBounds(box, true);
            position = Vector2(box.GetMin().x, box.GetMin().y);
        } else {
            element.GetAttribute("position", position);
        }
    }
    const bool sizeGiven = element.GetAttribute("size", size);
    if (!sizeGiven) {
        // With no size, a material-only sprite gets (-1,-1), which Init reads as the first stage
        // texture's pixel size. Every other source gets (0,0).
        size = (material != nullptr && model == nullptr && texturePack == nullptr) ? Vector2(-1.0f, -1.0f)
                                                                                  : Vector2(0.0f, 0.0f);
    }
}

// ---- construction ---------------------------------------------------------------------------------

Sprite2D::Sprite2D(DataKeeper* keeper, const XMLNode<char>* element)
{
    SpriteDescription description;
    // With no element, the sprite is a bare window from a default description.
    if (element == nullptr) {
        description.positionGiven = true;
        Build(description);
        return;
    }
    description.Read(keeper, *element);
    Build(description);
    // Attributes need the built control. If they throw, Release undoes Build, because the
    // destructor does not run for a constructor that throws.
    try {
        ApplyElementAttributes(*element);
    } catch (...) {
        Release();
        throw;
    }
}

Sprite2D::Sprite2D(const Model* model, const ShaderDescriptor* material, const Vector2& position, const Vector2& scale)
{
    SpriteDescription description;
    // For a model, Init passes the scale to the control where the other sources pass a size, and
    // then also applies it through SetScale.
    description.model = model;
    description.material = material;
    description.positionGiven = true;
    description.position = position;
    description.scale = scale;
    description.size = Vector2(1.0f, 1.0f);
    Build(description);
}

Sprite2D::Sprite2D(const ShaderDescriptor* material, const Vector2& position, const Vector2& size,
                   const Vector2& uvScale)
{
    SpriteDescription description;
    description.material = material;
    description.positionGiven = true;
    description.position = position;
    description.size = size;
    description.uvScale = uvScale;
    Build(description);
}

Sprite2D::Sprite2D(TexturePack* pack, const std::string& layer)
{
    // No position is given, so Init places the layer at its first frame's offset.
    SpriteDescription description;
    description.texturePack = pack;
    description.layerName = layer;
    Build(description);
}

Sprite2D::Sprite2D(TexturePack* pack, const std::string& layer, const Vector2& position)
{
    SpriteDescription description;
    description.texturePack = pack;
    description.layerName = layer;
    description.positionGiven = true;
    description.position = position;
    Build(description);
}

Sprite2D::Sprite2D(const Vector2& position, const Vector2& size)
{
    SpriteDescription description;
    description.positionGiven = true;
    description.position = position;
    description.size = size;
    Build(description);
}

Sprite2D::Sprite2D(const SpriteDescription& description) { Build(description); }

Sprite2D::Sprite2D()
{
    SpriteDescription description;
    description.positionGiven = true;
    Build(description);
}

Sprite2D::~Sprite2D() { Release(); }

// A throw partway through Init releases the control, animation and registration made so far, then
// passes the exception on.
void Sprite2D::Build(const SpriteDescription& description)
{
    try {
        Init(description);
    } catch (...) {
        Release();
        throw;
    }
}

void Sprite2D::Init(const SpriteDescription& d)
{
    // Resets the state the other methods read. The mirrors start false because FlipU and FlipV
    // below toggle them.
    m_scale = Vector2(1.0f, 1.0f);
    m_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    m_packBase = Vector2(0.0f, 0.0f);
    m_trackBase = Vector2(0.0f, 0.0f);
    m_name = d.name;
    m_type = d.type;
    m_pack = nullptr;
    m_blendingOff = d.blendingOff;
    m_filteringOff = d.filteringOff;
    m_blendSource = d.blendSource;
    m_blendDestination = d.blendDestination;
    m_rotationOn = false;
    m_angle = 0.0f;
    m_pivot = Vector2(0.0f, 0.0f);
    m_mirrorU = false;
    m_mirrorV = false;

    if (d.model != nullptr) {
        m_control = CreateGUIControl(d.position, d.scale, d.model, d.material, d.sounds);
    } else if (d.material != nullptr) {
        m_control = CreateGUIControl(d.position, d.size, nullptr, d.material, d.sounds);
        // Only the (-1,-1) marker from Read has both components below -kEpsilon. The control then
        // takes the stage-0 texture's size, or 0x0 without one.
        if (m_control != nullptr && d.size.x < -kEpsilon && d.size.y < -kEpsilon) {
            Texture2D* texture = StageTexture(ControlShader(), 0);
            m_control->SetSize(texture != nullptr ? Vector2(static_cast<f32>(texture->GetWidth()),
                                                            static_cast<f32>(texture->GetHeight()))
                                                  : Vector2(0.0f, 0.0f));
        }
        if (m_control != nullptr && !d.movementFile.empty()) {
            // The movement track is read once the control has its material; its offsets are
            // relative to the description's position.
            ReadMovementFile(d.movementFile, d.position);
        }
    } else if (!d.videoFile.empty()) {
        const VideoPlayerFiles files{d.videoFile, d.alphaVideoFile, d.alphaMaskFile, d.soundName};
        // The player owns this window. The type becomes window so that Release reaches its default
        // case, which leaves the window to the player.
        m_video = std::make_unique<VideoPlayer>(files, nullptr, d.position, d.size, nullptr);
        m_control = m_video->GetWindow();
        m_type = SpriteWindow;
        m_video->SetVisible(true);
    } else if (d.texturePack != nullptr) {
        m_pack = d.texturePack;
        m_layerName = d.layerName;
        // m_layer points into the pack. frames.at(0) throws on an empty layer, and Build then
        // releases the sprite.
        m_layer = &m_pack->GetLayer(d.layerName);
        m_lastFrame = -1;
        const TexturePackFrame& first = m_layer->frames.at(0);
        // A first frame on texture page -1 makes the control without a material.
        const ShaderDescriptor* material = first.texturePage == -1 ? nullptr : m_pack->GetShader();
        m_control = CreateGUIControl(d.position, d.size, nullptr, material, d.sounds);
        // Without a given position, the base is the first frame's offset. For example, offset
        // (12,8) places the sprite at (12,8).
        m_packBase = d.positionGiven ? d.position : first.offset;
        if (m_control != nullptr) {
            // Hovered only over an opaque pixel of the frame, decided in the GUI's own hit test.
            m_control->SetHoverSetByOwner(true);
            // The hover test captures this, so it is valid only while the control lives, and
            // Release destroys the control.
            m_control->SetHoverTest([this](const Vector2& cursor) { return IsPixelOpaque(cursor); });
        }
    } else {
        m_control = CreateGUIControl(d.position, d.size, nullptr, nullptr, d.sounds);
    }
    // Every branch except video returns null only when there is no GUI manager.
    if (m_control == nullptr) {
        throw Error(L"(Sprite2D::Init): There is no GUI manager to make the sprite's control");
    }

    if (DiffersFromOne(d.uvScale)) {
        m_control->SetUVScale(d.uvScale);
    }
    // The size at scale 1 is recorded before scaling. m_scale is still 1 here, so SetScale divides
    // by 1 and keeps it.
    m_unscaledSize = m_control->GetSize();
    if (DiffersFromOne(d.scale)) {
        SetScale(d.scale);
    }
    Model* model = m_control->GetModel();
    m_modelAnimation = model != nullptr ? model->GetAnimationControl() : nullptr;
    if (m_pack != nullptr) {
        // A layer the pack does not hold shows the fallback layer's first frame, without animation.
        const i32 frames = m_pack->HasLayer(m_layerName) ? static_cast<i32>(m_layer->frames.size()) : 1;
        // One animation frame per layer frame. For example, an 8-frame layer loops frames 0 to 7
        // at the layer's speed.
        m_ownAnimation = std::make_unique<AnimationControl>(AnimationControl::TextureFrames, frames);
        m_ownAnimation->SetLooped(true);
        m_ownAnimation->SetSpeed(m_layer->speed);
        m_ownAnimation->SetFrame(0u);
        // A button's frames are its states, chosen by the button; other layers run at their speed.
        if (frames > 1 && !IsButtonControl()) {
            m_ownAnimation->Play();
        }
        // Links before the first frame is applied, so a button and CurrentFrame both read the
        // sprite's own animation.
        m_frameAnimation = m_ownAnimation.get();
        LinkButtonFrames();
        ApplyTexturePackFrame();
    } else {
        Shader* shader = ControlShader();
        // Non-pack sprites follow the stage-0 animation of their material, which
        // ApplyMovementFrame and SetPosition index tracks by.
        m_frameAnimation = shader != nullptr && shader->GetStageCount() > 0 ? shader->GetStageAnimation(0) : nullptr;
    }
    // Applied after the first pack frame's coordinates are written, so the flags FlipU and FlipV
    // set are what later frames reapply.
    if (d.mirrorU) {
        FlipU();
    }
    if (d.mirrorV) {
        FlipV();
    }
    // Each step turns by one quarter. -3 gives three counter-clockwise turns.
    const i32 turns = d.uvQuarterTurns < 0 ? -d.uvQuarterTurns : d.uvQuarterTurns;
    for (i32 i = 0; i < turns; ++i) {
        RotateUV(d.uvQuarterTurns > 0);
    }
    // The flag lets Release remove the sprite only when it was added.
    if (SpriteManager* sprites = SpriteManager::Instance()) {
        sprites->AddSprite(this);
        m_registered = true;
    }
}

void Sprite2D::Release()
{
    // The pointer is cleared before the animation it may point to is freed.
    m_frameAnimation = nullptr;
    m_ownAnimation.reset();
    if (m_control != nullptr) {
        GUIManager* gui = GUIManager::Instance();
        // Without a GUI manager the control went with it.
        if (m_clipper != nullptr && gui != nullptr) {
            // The clipper is removed from the control's windows while they still exist; the
            // clipper itself is freed last.
            ForgetClipper(m_control, m_clipper.get());
        }
        // Destroys the control by the type it was made as. CreateGUIControl turns an unknown type
        // into window so that this matches.
        switch (m_type) {
        case SpriteButton:
            if (gui != nullptr) {
                gui->DestroyButton(static_cast<GUIButton*>(m_control));
            }
            break;
        case SpriteCheckBox:
            if (gui != nullptr) {
                gui->DestroyCheckBox(static_cast<GUICheckBox*>(m_control));
            }
            break;
        case SpriteSlider:
            if (gui != nullptr) {
                gui->DestroySlider(static_cast<GUISlider*>(m_control));
            }
            break;
        case SpriteScrollArea:
            if (gui != nullptr) {
                gui->DestroyScrollArea(static_cast<GUIScrollArea*>(m_control));
            }
            break;
        case SpriteTextLabel:
            if (gui != nullptr) {
                gui->DestroyTextLabel(static_cast<GUITextLabel*>(m_control));
            }
            break;
        case SpriteEditBox:
            if (gui != nullptr) {
                gui->DestroyEditBox(static_cast<GUIEditBox*>(m_control));
            }
            break;
        default:
            // A video sprite's window belongs to the player and is freed with it below.
            if (m_video == nullptr && gui != nullptr) {
                gui->DestroyWindow(m_control);
            }
            break;
        }
        m_control = nullptr;
    }
    // The player owns its window.
    m_video.reset();
    if (m_registered) {
        if (SpriteManager* sprites = SpriteManager::Instance()) {
            sprites->RemoveSprite(this);
        }
        m_registered = false;
    }
    m_clipper.reset();
}

GUIWindow* Sprite2D::CreateGUIControl(const Vector2& position, const Vector2& size, const Model* model,
                                      const ShaderDescriptor* material, const SpriteGUISoundNames& sounds)
{
    // A null result makes Init throw.
    GUIManager* gui = GUIManager::Instance();
    if (gui == nullptr) {
        return nullptr;
    }
    switch (m_type) {
    case SpriteWindow:
        return gui->CreateWindow(position, size, model, material, nullptr);
    case SpriteButton: {
        GUIButton* button = gui->CreateButton(position, size, model, material, nullptr);
        button->SetClickSound(sounds.buttonClick);
        button->SetSelectSound(sounds.buttonSelect);
        return button;
    }
    case SpriteCheckBox: {
        GUICheckBox* box = gui->CreateCheckBox(position, size, model, material, nullptr);
        box->SetClickSound(sounds.buttonClick);
        box->SetSelectSound(sounds.buttonSelect);
        return box;
    }
    case SpriteSlider:
        return gui->CreateSlider(position, size, model, material, nullptr);
    case SpriteScrollArea:
        return gui->CreateScrollArea(position, size, model, material, nullptr);
    case SpriteTextLabel:
        return gui->CreateTextLabel(position, size, model, material, nullptr);
    case SpriteEditBox: {
        GUIEditBox* box = gui->CreateEditBox(position, size, model, material, nullptr);
        box->SetPrintSound(sounds.editBoxPrint);
        return box;
    }
    }
    // Reached only for a type value outside every case above.
    LogErrorText(L"(Sprite2D::CreateGUIControl): Unknown '" + std::to_wstring(static_cast<i32>(m_type)) +
                 L"' sprite type");
    // The control is a window, and is destroyed as one.
    m_type = SpriteWindow;
    return gui->CreateWindow(position, size, model, material, nullptr);
}

void Sprite2D::ApplyElementAttributes(const XMLNode<char>& element)
{
    Color color;
    if (element.GetAttribute("color", color)) {
        SetColor(color);
    }
    f32 alpha = 1.0f;
    if (element.GetAttribute("alpha", alpha)) {
        SetAlpha(alpha);
    }
    bool enabled = true;
    if (element.GetAttribute("enabled", enabled)) {
        m_control->SetEnabled(enabled);
    }
    int priority = 0;
    if (element.GetAttribute("click_priority", priority)) {
        m_control->SetClickPriority(priority);
    }
    const std::wstring node = L" node: " + StringToWide(element.GetName());
    std::string text;
    // Each preset sets source and destination factors. "none" keeps the factors and turns blending
    // off, which Update applies each frame.
    if (element.GetAttribute("blend_mode", text)) {
        if (text == "normal") {
            m_blendSource = 4;
            m_blendDestination = 5;
        } else if (text == "add") {
            m_blendSource = 4;
            m_blendDestination = 1;
        } else if (text == "multiply") {
            m_blendSource = 2;
            m_blendDestination = 0;
        } else if (text == "none") {
            m_blendingOff = true;
        } else {
            // After an unknown mode is logged, the current factors are set again unchanged.
            LogFatalText(L"wrong blend_mode: " + StringToWide(text) + node);
        }
        SetBlendFactors(m_blendSource, m_blendDestination);
    }
    // Read after blend_mode, so an explicit source or destination factor overrides the preset.
    if (element.GetAttribute("blend_factor_src", text)) {
        const i32 factor = ParseBlendFactor(text);
        if (factor < 0) {
            LogFatalText(L"wrong blend_factor_src: " + StringToWide(text) + node);
        }
        SetBlendFactors(factor, m_blendDestination);
    }
    if (element.GetAttribute("blend_factor_dst", text)) {
        const i32 factor = ParseBlendFactor(text);
        if (factor < 0) {
            LogFatalText(L"wrong blend_factor_dst: " + StringToWide(text) + node);
        }
        SetBlendFactors(m_blendSource, factor);
    }
    bool clip = false;
    // Clips to the rectangle the control covers when the attributes are applied.
    if (element.GetAttribute("clip", clip) && clip) {
        SetClipToOwnRectangle();
    }
}

i32 Sprite2D::ParseBlendFactor(const std::string& name)
{
    // 11 is the number of entries in kBlendFactorNames.
    for (i32 i = 0; i < 11; ++i) {
        if (name == kBlendFactorNames[i]) {
            return i;
        }
    }
    return -1;
}

void Sprite2D::SetBlendFactors(i32 source, i32 destination)
{
    // Kept on the sprite so that a later call can change one factor and reuse the other.
    m_blendSource = source;
    m_blendDestination = destination;
    if (Shader* shader = ControlShader()) {
        shader->sourceFactor = source;
        shader->destinationFactor = destination;
    }
}

void Sprite2D::SetClipToOwnRectangle()
{
    // The clipper is owned here and shared with the control. SetParentWindow recomputes its
    // rectangle after a move to a new parent.
    m_clipper = std::make_unique<ModelClipper>(OwnRectangle());
    m_control->SetClipper(m_clipper.get());
}

BoundingBox Sprite2D::OwnRectangle() const
{
    // The rectangle is in absolute coordinates with zero depth.
    const Vector2 origin = m_control->GetAbsolutePosition();
    const Vector2 end = origin + m_control->GetSize();
    return BoundingBox(Vector3(origin.x, origin.y, 0.0f), Vector3(end.x, end.y, 0.0f));
}

void Sprite2D::ReadMovementFile(const std::string& file, const Vector2& base)
{
    Shader* shader = ControlShader();
    std::string imageFile;
    if (Texture2D* texture = StageTexture(shader, 0)) {
        if (const TextureImage* image = texture->GetTextureImage()) {
            imageFile = image->GetImageFileName();
        }
    }
    // The movement file is resolved relative to the stage-0 image's file name, which is empty when
    // there is no texture.
    const std::string path = ResolveRelativePath(imageFile, file);
    // A material without stages has no frame count to match.
    const i64 frames = shader != nullptr && shader->GetStageCount() > 0 ? shader->GetStage(0)->frameCount : -1;
    try {
        SpriteMovementTrack track = ReadMovementTrack(path, frames);
        m_trackPositions = std::move(track.positions);
        m_trackSizes = std::move(track.sizes);
        m_trackBase = base;
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        throw Error(error.GetMessage());
    }
}

// ---- placement ------------------------------------------------------------------------------------

Shader* Sprite2D::ControlShader() const { return m_control != nullptr ? m_control->GetShaderDescriptor() : nullptr; }

const TexturePackFrame* Sprite2D::CurrentFrame() const
{
    if (m_layer == nullptr || m_layer->frames.empty()) {
        return nullptr;
    }
    // Pack sprites index by their own animation, or by a material's after SetShader.
    i32 index = m_frameAnimation != nullptr ? m_frameAnimation->GetFrameIndex() : 0;
    // Another material's animation may count past the layer.
    if (index < 0 || static_cast<size_t>(index) >= m_layer->frames.size()) {
        index = 0;
    }
    return &m_layer->frames[static_cast<size_t>(index)];
}

void Sprite2D::SetVisible(bool visible) { m_control->SetVisible(visible); }

bool Sprite2D::IsVisible() const { return m_control->IsVisible(); }

void Sprite2D::SetParent(Sprite2D* parent) { SetParentWindow(parent != nullptr ? parent->m_control : nullptr); }

void Sprite2D::SetParentWindow(GUIWindow* parent)
{
    m_control->SetParent(parent);
    if (m_clipper != nullptr) {
        m_clipper->SetClipRegion(OwnRectangle());
    }
    UpdateTransform();
}

GUIWindow* Sprite2D::GetParentWindow() const { return m_control->GetParent(); }

void Sprite2D::SetDepth(i32 layer) { m_control->SetLayer(layer); }

i32 Sprite2D::GetDepth() const { return m_control->GetLayer(); }

// Pack and track sprites store the base and shift the control by the current frame's offset.
void Sprite2D::SetPosition(const Vector2& position)
{
    if (m_pack != nullptr) {
        m_packBase = position;
        const TexturePackFrame* frame = CurrentFrame();
        // The control sits at the base plus the current frame's offset minus the first frame's.
        // For example, base (100,50) with offsets (2,3) and (5,3) gives (103,50). Init required at
        // least one frame, so CurrentFrame is not null.
        m_control->SetPosition(position + frame->offset - m_layer->frames[0].offset);
    } else if (!m_trackPositions.empty()) {
        m_trackBase = position;
        const i32 index = m_frameAnimation != nullptr ? m_frameAnimation->GetFrameIndex() : 0;
        const bool inTrack = index >= 0 && static_cast<size_t>(index) < m_trackPositions.size();
        // A frame index outside the track places the control at the base itself.
        m_control->SetPosition(inTrack ? position + m_trackPositions[static_cast<size_t>(index)] : position);
    } else {
        m_control->SetPosition(position);
    }
    UpdateTransform();
}

Vector2 Sprite2D::GetPosition() const
{
    // Returns the base, not the control's offset position, so that SetPosition and GetPosition
    // round-trip.
    if (m_pack != nullptr) {
        return m_packBase;
    }
    if (!m_trackPositions.empty()) {
        return m_trackBase;
    }
    return m_control->GetPosition();
}

// The parent's origin converts between parent-relative and absolute coordinates.
Vector2 Sprite2D::GetAbsolutePosition() const { return GetPosition() + m_control->GetParentOrigin(); }

void Sprite2D::SetAbsolutePosition(const Vector2& position) { SetPosition(position - m_control->GetParentOrigin()); }

Vector2 Sprite2D::GetSize() const { return m_control->GetSize(); }

void Sprite2D::SetScale(const Vector2& scale)
{
    const Vector2 size = m_control->GetSize();
    // The size at scale 1 from the current size, unless the old scale cannot give it back (0 or not
    // finite): then the size kept from before stays.
    const f32 x = size.x / m_scale.x;
    const f32 y = size.y / m_scale.y;
    if (m_scale.x != 0.0f && std::isfinite(x)) {
        m_unscaledSize.x = x;
    }
    if (m_scale.y != 0.0f && std::isfinite(y)) {
        m_unscaledSize.y = y;
    }
    m_scale = scale;
    m_control->SetSize(m_unscaledSize * scale);
    UpdateTransform();
}

void Sprite2D::SetColor(const Color& color)
{
    m_color = color;
    m_control->SetColor(color);
}

void Sprite2D::SetAlpha(f32 alpha)
{
    m_color.a = alpha;
    m_control->SetAlpha(alpha);
}

f32 Sprite2D::ChangeAlpha(f32 delta)
{
    // Alpha stays in 0..1, and the result is returned.
    m_color.a = Clamp01(m_color.a + delta);
    m_control->SetAlpha(m_color.a);
    return m_color.a;
}

void Sprite2D::SetShader(const ShaderDescriptor& material)
{
    m_control->SetShader(material);
    Shader* shader = ControlShader();
    // The frame animation now follows the new material. For a pack sprite, CurrentFrame then reads
    // it and clamps out-of-range indices to 0.
    m_frameAnimation = shader != nullptr && shader->GetStageCount() > 0 ? shader->GetStageAnimation(0) : nullptr;
    LinkButtonFrames();
}

void Sprite2D::SetShaderCopy(const ShaderDescriptor& material)
{
    m_control->SetShaderCopy(material);
    Shader* shader = ControlShader();
    m_frameAnimation = shader != nullptr && shader->GetStageCount() > 0 ? shader->GetStageAnimation(0) : nullptr;
    LinkButtonFrames();
}

bool Sprite2D::IsHovered() const { return m_control->IsHovered(); }

bool Sprite2D::IsButtonControl() const { return m_type == SpriteButton || m_type == SpriteCheckBox; }

void Sprite2D::LinkButtonFrames()
{
    // The sprite's own texture-pack animation is the button's frame animation; a material set later
    // brings its own animation, which the button then drives as any material's.
    if (IsButtonControl()) {
        AnimationControl* own = m_ownAnimation.get();
        // The button gets the sprite's animation only while that is still the frame animation;
        // otherwise it gets null.
        static_cast<GUIButton*>(m_control)->SetFrameAnimation(own != nullptr && m_frameAnimation == own ? own : nullptr);
    }
}

bool Sprite2D::HitTest(const Vector2& point) const
{
    // Pack sprites hit only on opaque mask pixels inside the control.
    return m_control->ContainsPoint(point) && (m_pack == nullptr || IsPixelOpaque(point));
}

void Sprite2D::FlipU()
{
    m_control->FlipTextureU();
    // The flags toggle, so two flips cancel and ApplyTexturePackFrame reapplies the net mirror.
    m_mirrorU = !m_mirrorU;
}

void Sprite2D::FlipV()
{
    m_control->FlipTextureV();
    m_mirrorV = !m_mirrorV;
}

void Sprite2D::RotateUV(bool clockwise) { m_control->RotateTexture(clockwise); }

// Turns about the centre of the current size.
void Sprite2D::SetRotation(f32 degrees) { SetRotationAbout(degrees, m_control->GetSize() * 0.5f); }

void Sprite2D::SetRotationAbout(f32 degrees, const Vector2& pivot)
{
    m_pivot = pivot;
    // Brings the angle into 0..360. For example, -90 keeps trunc(-0.25)=0, leaving -90, plus 360
    // gives 270; 725 gives 5.
    f32 angle = degrees - std::trunc(degrees / 360.0f) * 360.0f;
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    m_angle = angle;
    // An angle within kEpsilon of 0 or 360 turns the transform off.
    m_rotationOn = !(angle < kEpsilon || 360.0f - angle < kEpsilon);
    UpdateTransform();
}

void Sprite2D::UpdateTransform()
{
    m_control->SetTransformEnabled(m_rotationOn);
    if (!m_rotationOn) {
        return;
    }
    // The transform combines a scaling to the control's size, a turn of m_angle about the pivot
    // and a move to the absolute position. IsPixelOpaque inverts it and multiplies by the size to
    // get back to pixels.
    const Vector2 origin = m_control->GetAbsolutePosition();
    const Vector2 size = m_control->GetSize();
    Matrix4 place, toPivot, turn, fromPivot, scale;
    MatrixTranslation(&place, Vector3(origin.x, origin.y, 0.0f));
    MatrixTranslation(&toPivot, Vector3(m_pivot.x, m_pivot.y, 0.0f));
    MatrixRotationZ(&turn, m_angle * kPi / 180.0f);
    MatrixTranslation(&fromPivot, Vector3(-m_pivot.x, -m_pivot.y, 0.0f));
    MatrixScaling(&scale, Vector3(size.x, size.y, 1.0f));
    m_control->SetTransform(place * toPivot * turn * fromPivot * scale);
}

// ---- per frame ------------------------------------------------------------------------------------

void Sprite2D::UpdateAnimationFrame()
{
    // Only pack sprites animate and set their hover here.
    if (m_pack == nullptr) {
        return;
    }
    if (m_frameAnimation != nullptr) {
        m_frameAnimation->Update();
    }
    // Hover is set by the owner. It holds only when the GUI hit the control and the cursor lies
    // over an opaque pixel.
    m_control->SetHovered(m_control->IsHit() && IsPixelOpaque(m_control->GetLastCursor()));
}

void Sprite2D::Update()
{
    if (m_pack != nullptr) {
        // A pack button shows the state its GUI update reached in this frame.
        if (IsButtonControl()) {
            // The button's state chooses the frame before ApplyTexturePackFrame reads it.
            static_cast<GUIButton*>(m_control)->SelectVisualFrame();
        }
        ApplyTexturePackFrame();
    }
    if (!m_trackPositions.empty()) {
        ApplyMovementFrame();
    }
    if (m_video != nullptr) {
        m_video->Update();
    }
    if (Shader* shader = ControlShader()) {
        // The blending and filtering flags are applied to the material on every update.
        shader->blending = !m_blendingOff;
        shader->filtering = !m_filteringOff;
    }
}

void Sprite2D::ApplyTexturePackFrame()
{
    const TexturePackFrame* frame = CurrentFrame();
    if (frame == nullptr) {
        return;
    }
    // The index comes from the frame's place in the layer's vector.
    const i32 index = static_cast<i32>(frame - m_layer->frames.data());
    // Position is refreshed on each call; size, texture and coordinates change only when the frame
    // index changes.
    m_control->SetPosition(m_packBase - m_layer->frames[0].offset + frame->offset);
    if (index == m_lastFrame) {
        UpdateTransform();
        return;
    }
    m_lastFrame = index;

    f32 width = 1.0f;
    f32 height = 1.0f;
    // A page the material's first stage does not hold shows no texture, at size factor 1.
    Shader* shader = ControlShader();
    if (Texture2D* texture = StageTexture(shader, frame->texturePage)) {
        width = static_cast<f32>(texture->GetWidth());
        height = static_cast<f32>(texture->GetHeight());
        if (AnimationControl* stage = shader->GetStageAnimation(0)) {
            stage->Stop();
            // The stage animation is stopped so the chosen page stays shown.
            TextureStage(*shader, 0).SetCurrentFrame(frame->texturePage);
        }
        shader->Update();
    }
    // The frame size is its uv span times the page size. For example, uv 0..0.25 by 0..0.5 on a
    // 512x256 page gives 128x128; a rotated frame swaps the two.
    Vector2 size((frame->uv1.x - frame->uv0.x) * width, (frame->uv1.y - frame->uv0.y) * height);
    if (frame->rotated) {
        std::swap(size.x, size.y);
    }
    m_unscaledSize = size;
    // The unscaled size is stored so SetScale can rescale it later.
    m_control->SetSize(size * m_scale);
    if (m_control->GetModel() != nullptr) {
        TexturePack::SetFrameTextureCoordinates(*m_control, *frame);
        // The corner table is written unmirrored: the sprite's mirrors stay on it.
        if (m_mirrorU) {
            m_control->FlipTextureU();
        }
        if (m_mirrorV) {
            m_control->FlipTextureV();
        }
    }
    UpdateTransform();
}

void Sprite2D::ApplyMovementFrame()
{
    // The track follows the material's frame animation; an index beyond either track vector leaves
    // the control unchanged.
    const i32 index = m_frameAnimation != nullptr ? m_frameAnimation->GetFrameIndex() : 0;
    if (index < 0 || static_cast<size_t>(index) >= m_trackPositions.size() ||
        static_cast<size_t>(index) >= m_trackSizes.size()) {
        return;
    }
    const Vector2& size = m_trackSizes[static_cast<size_t>(index)];
    m_control->SetPosition(m_trackBase + m_trackPositions[static_cast<size_t>(index)]);
    m_control->SetSize(size);
    Texture2D* texture = StageTexture(ControlShader(), index);
    if (texture == nullptr || m_control->GetModel() == nullptr || texture->GetWidth() == 0 ||
        texture->GetHeight() == 0) {
        return;
    }
    const f32 width = static_cast<f32>(texture->GetWidth());
    const f32 height = static_cast<f32>(texture->GetHeight());
    // Each frame picture starts one texel in from the texture's corner.
    TexturePackFrame frame;
    // For example, a 64x32 frame on a 256x128 texture maps uv (1/256,1/128) to (65/256,33/128).
    frame.uv0 = Vector2(1.0f / width, 1.0f / height);
    frame.uv1 = Vector2((size.x + 1.0f) / width, (size.y + 1.0f) / height);
    TexturePack::SetFrameTextureCoordinates(*m_control, frame);
}

bool Sprite2D::IsPixelOpaque(const Vector2& point) const
{
    if (m_pack == nullptr) {
        return true;
    }
    const TexturePackFrame* frame = CurrentFrame();
    // A frame without mask bytes, or with a mask of no pixels, is opaque all over.
    if (frame == nullptr || frame->mask.empty() || frame->maskWidth == 0 || frame->maskHeight == 0) {
        return true;
    }
    // Finds the point in the control's own pixel coordinates.
    const Vector2 size = m_control->GetSize();
    Vector2 local;
    if (m_control->IsTransformEnabled()) {
        Matrix4 inverse = m_control->GetTransform();
        inverse.Inverse();
        const Vector3 q = inverse.TransformPoint(Vector3(point.x, point.y, 0.0f));
        // The inverse gives a unit-square position, and multiplying by the size gives pixels.
        local = Vector2(q.x * size.x, q.y * size.y);
    } else {
        local = point - m_control->GetAbsolutePosition();
    }
    // No pixel lies at a point that is not finite (a rotation or scale through 0).
    if (!Finite(local)) {
        return false;
    }
    Point pixel(local);
    // A mirrored axis is measured back from the far edge of the shown size.
    if (m_mirrorU) {
        const f32 x = size.x - static_cast<f32>(pixel.x);
        if (!std::isfinite(x)) {
            return false;
        }
        pixel.x = Point(Vector2(x, 0.0f)).x;
    }
    if (m_mirrorV) {
        const f32 y = size.y - static_cast<f32>(pixel.y);
        if (!std::isfinite(y)) {
            return false;
        }
        pixel.y = Point(Vector2(0.0f, y)).y;
    }
    // Divides by the scale to reach mask pixels. For example, pixel 40 at scale 2 is mask pixel
    // 20.
    const Vector2 unscaled(static_cast<f32>(pixel.x) / m_scale.x, static_cast<f32>(pixel.y) / m_scale.y);
    if (!Finite(unscaled)) {
        return false;
    }
    pixel = Point(unscaled);
    // A pixel outside the mask is clamped to its nearest edge.
    const i64 x = std::min<i64>(std::max<i64>(pixel.x, 0), static_cast<i64>(frame->maskWidth) - 1);
    const i64 y = std::min<i64>(std::max<i64>(pixel.y, 0), static_cast<i64>(frame->maskHeight) - 1);
    // Bits run row by row, eight per byte, lowest bit first. For example, in a mask 10 wide, (3,2)
    // is bit 23: byte 2, bit 7.
    const u64 bit = static_cast<u64>(y) * frame->maskWidth + static_cast<u64>(x);
    const u64 byte = bit / 8;
    // A mask shorter than its stated size reads as transparent past its end.
    if (byte >= frame->mask.size()) {
        return false;
    }
    return ((frame->mask[byte] >> (bit % 8)) & 1u) != 0;
}

} // namespace GameTools
