/*
 * Shows an Ogg Theora video, or a still picture with an alpha video, as a texture in a GUI window.
 * Load creates the VideoFile decoders and decodes a first frame. CreateTextures builds a
 * power-of-two texture and points the window's shader at it. UploadFrame converts the decoded YUV
 * planes to pixels and takes alpha from an alpha video, a mask image or the right half of the same
 * frame. Each Update call loads lazily while the window is visible, advances the decoders against
 * a shared clock timer, handles looping and the end, and frees the texture when the window turns
 * invisible. Play, Pause, Stop, Freeze and the seek methods drive that clock, the decoders and an
 * optional sound; SaveState and LoadState copy this state to and from VideoPlayerState, which
 * Write and Read store in binary form.
 */
#include "gametools/VideoPlayer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureImage.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gametools/GameSoundManager.h"
#include "gametools/VideoFile.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// A function-local static, so the descriptor that the constructor passes to CreateWindow lives
// until the program ends.
const ShaderDescriptor& DefaultMaterial()
{
    static const ShaderDescriptor material;
    return material;
}

// Keeps a converted channel in byte range: 300 becomes 255 and -12 becomes 0.
int Clamp255(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Writes one 32-bit pixel alpha << 24 | red << 16 | green << 8 | blue in the image's byte order.
void PutPixel(u8* p, i32 format, int r, int g, int b, int a)
{
    // Only FormatRGBA stores red first; every other format, including the BGRA image that
    // CreateTextures makes, gets blue in byte 0.
    if (format == Image::FormatRGBA) {
        p[0] = static_cast<u8>(r);
        p[1] = static_cast<u8>(g);
        p[2] = static_cast<u8>(b);
    } else {
        p[0] = static_cast<u8>(b);
        p[1] = static_cast<u8>(g);
        p[2] = static_cast<u8>(r);
    }
    p[3] = static_cast<u8>(a);
}

// The colour of one sample of a decoded frame; rows of the texture run bottom-up.
struct FrameReader {
    // Null when there is no decoder, which makes Ready false; Colour dereferences it, so callers
    // check Ready first.
    const yuv_buffer* yuv = nullptr;
    // A horizontal picture offset added to every column before sampling; only the alpha reader
    // sets it.
    int offsetX = 0;
    bool Ready() const { return yuv != nullptr && yuv->y != nullptr && yuv->y_height > 0; }
    void Colour(int textureRow, int x, int& r, int& g, int& b) const
    {
        // Flips the frame vertically: with y_height 480, texture row 0 reads luma row 479. Rows
        // and columns beyond the frame clamp to its edge.
        const int row = std::clamp(yuv->y_height - 1 - textureRow, 0, yuv->y_height - 1);
        const int column = std::clamp(x + offsetX, 0, yuv->y_width - 1);
        // Chroma is sampled at half resolution on both axes, so luma row 479 reads chroma row 239.
        // The max(0, ...) keeps the clamp's upper bound from dropping below 0 when a chroma plane
        // is empty.
        const int chromaRow = std::clamp(row >> 1, 0, std::max(0, yuv->uv_height - 1));
        const int chromaColumn = std::clamp(column >> 1, 0, std::max(0, yuv->uv_width - 1));
        const int Y = yuv->y[row * yuv->y_stride + column];
        const int U = yuv->u[chromaRow * yuv->uv_stride + chromaColumn];
        const int V = yuv->v[chromaRow * yuv->uv_stride + chromaColumn];
        VideoPlayer::ConvertYUV(Y, U, V, r, g, b);
    }
};

} // namespace

// ---- state record ---------------------------------------------------------------------------------

VideoPlayerState::~VideoPlayerState() = default;

// Layout: looping, one pad byte, two zero words, speed, each double as its low 32-bit word then
// its high word, the two presence flags, and playState. Read must consume fields in exactly this
// order.
void VideoPlayerState::Write(FileBinary& file) const
{
    file.WriteBool(looping);
    file.WriteUInt8(0);
    file.WriteUInt32(0);
    file.WriteUInt32(0);
    file.WriteFloat(speed);
    // memcpy copies the double's bit pattern into the integer without numeric conversion.
    u64 bits;
    std::memcpy(&bits, &diffuseTime, 8);
    file.WriteUInt32(static_cast<u32>(bits));
    file.WriteUInt32(static_cast<u32>(bits >> 32));
    std::memcpy(&bits, &alphaTime, 8);
    file.WriteUInt32(static_cast<u32>(bits));
    file.WriteUInt32(static_cast<u32>(bits >> 32));
    file.WriteBool(hasDiffuse);
    file.WriteBool(hasAlpha);
    file.WriteUInt32(playState);
}

void VideoPlayerState::Read(FileBinary& file)
{
    looping = file.ReadBool();
    // Skips the pad byte and the two reserved words that Write stores as zeros.
    file.ReadUInt8();
    file.ReadUInt32();
    file.ReadUInt32();
    speed = file.ReadFloat();
    // The eight bytes Write stored as two words come back in one 64-bit read and are reinterpreted
    // as the double.
    u64 bits = file.ReadUInt64();
    std::memcpy(&diffuseTime, &bits, 8);
    bits = file.ReadUInt64();
    std::memcpy(&alphaTime, &bits, 8);
    hasDiffuse = file.ReadBool();
    hasAlpha = file.ReadBool();
    playState = file.ReadUInt32();
}

// ---- player -----------------------------------------------------------------------------------------

VideoPlayer::VideoPlayer(const VideoPlayerFiles& files, GameSoundManager* sounds, const Vector2& position,
                         const Vector2& size, GUIWindow* parent)
    : m_sounds(sounds), m_files(files), m_requestedSize(size)
{
    // Without a TimerManager m_clock stays null; every user checks it, and Update then advances
    // against time 0.0. The timer starts paused and runs only while the player plays.
    if (TimerManager* timers = TimerManager::Instance()) {
        m_clock = timers->CreateTimer(0.0f, false);
        m_clock->SetPaused(true);
    }
    // The window stays hidden until CreateTextures shows it according to m_visible.
    if (GUIManager* gui = GUIManager::Instance()) {
        m_window = gui->CreateWindow(position, size, nullptr, &DefaultMaterial(), parent);
        if (m_window != nullptr) {
            m_window->SetVisible(false);
        }
    }
    // The counter is shared by every player, so two players of the same diffuse file get different
    // texture names, e.g. the second player of "a.ogv" uses "video_player_2_a.ogv".
    static u32 serial = 0;
    m_textureName = "video_player_" + std::to_string(++serial) + "_" + m_files.diffuse;
}

VideoPlayer::~VideoPlayer()
{
    // Unload runs first because ReleaseTextures resets the shader of the window that is destroyed
    // below.
    Unload();
    if (m_clock != nullptr) {
        if (TimerManager* timers = TimerManager::Instance()) {
            timers->DeleteTimer(m_clock);
        }
    }
    if (m_window != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyWindow(m_window);
        }
    }
}

// Limited-range BT.601 conversion in 8.8 fixed point (298/256 is about 1.164). Y=235 with U=V=128
// gives ((219*298)>>8)=254 on each channel; Y=16 gives black.
void VideoPlayer::ConvertYUV(int y, int u, int v, int& red, int& green, int& blue)
{
    const int luma = ((y - 16) * 298) >> 8;
    red = Clamp255(luma + (((v - 128) * 409) >> 8));
    green = Clamp255(luma + (((u - 128) * -100) >> 8) + (((v - 128) * -208) >> 8));
    blue = Clamp255(luma + (((u - 128) * 517) >> 8));
}

// Two numbers joined by a space, e.g. 640 and 480 become "640 480".
std::wstring VideoPlayer::FormatSize(i32 width, i32 height)
{
    return std::to_wstring(width) + L" " + std::to_wstring(height);
}

// In still-image mode the diffuse is a picture, so the alpha video sets the timing; otherwise the
// diffuse video does. Play and Update read time and end state from this decoder.
VideoFile* VideoPlayer::Reference() const
{
    return m_stillImageMode ? m_alpha.get() : m_diffuse.get();
}

// The texture's first image level; null before CreateTextures and after ReleaseTextures.
Image* VideoPlayer::GetTextureImage() const
{
    return m_textureImage != nullptr ? m_textureImage->GetImage(0) : nullptr;
}

// ReleaseTextures installs an empty shader descriptor, which makes this false; Update uses that to
// detect that the texture is gone.
bool VideoPlayer::HasTextureStage() const
{
    Shader* material = m_window != nullptr ? m_window->GetShaderDescriptor() : nullptr;
    return material != nullptr && material->GetStageCount() > 0;
}

// Requires a texture and each needed decoder in state Ready or later; with separate files an
// unnamed file needs no decoder, so with no alpha file only the diffuse counts.
bool VideoPlayer::IsLoaded() const
{
    if (m_texture == nullptr) {
        return false;
    }
    auto open = [](const std::unique_ptr<VideoFile>& video) { return video != nullptr && video->GetState() > 1; };
    if (m_stillImageMode) {
        return open(m_alpha);
    }
    if (m_sameFileMode) {
        return open(m_diffuse);
    }
    return (m_files.diffuse.empty() || open(m_diffuse)) && (m_files.alpha.empty() || open(m_alpha));
}

void VideoPlayer::Load()
{
    if (IsLoaded()) {
        return;
    }
    // In same-file mode one decoder carries both colour and alpha, the alpha packed into the right
    // half of each frame.
    m_sameFileMode = !m_files.alpha.empty() && m_files.alpha == m_files.diffuse;
    // Any extension other than exactly "ogv" (the comparison is case-sensitive) makes the diffuse
    // file a still picture.
    m_stillImageMode = std::string(FindExtension(m_files.diffuse.c_str())) != "ogv";
    u32 w = 0, h = 0;
    if (m_stillImageMode) {
        if (m_files.alpha.empty()) {
            // Warns once; Load then returns with no texture, so IsLoaded stays false and each
            // visible Update calls Load again.
            if (!m_stillWarned) {
                LogWarningText(L"VideoPlayer: video_alpha_file is not set for diffuse_file '" +
                               StringToWide(m_files.diffuse) + L")'!");
                m_stillWarned = true;
            }
            return;
        }
        // The alpha decoder survives repeated loads; no diffuse decoder is created in this mode,
        // so UploadFrame takes its still-image branch.
        if (m_alpha == nullptr) {
            m_alpha = std::make_unique<VideoFile>(m_files.alpha);
        }
        // The alpha video's frame size becomes the video size that the mask and the still picture
        // are resized to.
        m_alpha->GetFrameSize(w, h);
        m_videoWidth = static_cast<i32>(w);
        m_videoHeight = static_cast<i32>(h);
        CreateTextures(m_requestedSize);
        LoadMaskImage();
        LoadDiffuseImage();
        // Starts, rewinds and force-decodes one packet so the texture shows a frame before Play is
        // called.
        m_alpha->Play();
        m_alpha->Seek(0.0);
        m_alpha->Advance(0.0, true);
        UploadFrame();
        return;
    }
    // The diffuse decoder is recreated on every Load that passes the IsLoaded check, replacing any
    // earlier one.
    m_diffuse = std::make_unique<VideoFile>(m_files.diffuse);
    m_diffuse->GetFrameSize(w, h);
    m_videoWidth = static_cast<i32>(w);
    m_videoHeight = static_cast<i32>(h);
    if (m_sameFileMode) {
        m_alpha.reset();
        // Passing the frame size makes the window take the full frame size, ignoring the requested
        // size.
        CreateTextures(Vector2(static_cast<f32>(w), static_cast<f32>(h)));
    } else {
        m_alpha = m_files.alpha.empty() ? nullptr : std::make_unique<VideoFile>(m_files.alpha);
        CreateTextures(m_requestedSize);
    }
    LoadMaskImage();
    for (VideoFile* video : {m_diffuse.get(), m_alpha.get()}) {
        if (video != nullptr) {
            video->Play();
            video->Seek(0.0);
            video->Advance(0.0, true);
        }
    }
    UploadFrame();
}

void VideoPlayer::CreateTextures(const Vector2& windowSize)
{
    ShaderManager* shaders = ShaderManager::Instance();
    if (shaders == nullptr || m_window == nullptr || m_videoWidth <= 0 || m_videoHeight <= 0) {
        return;
    }
    ReleaseTextures();
    // Rounds each side up, e.g. a 640x360 video gets a 1024x512 texture.
    const u32 width = NextPowerOfTwo(static_cast<u32>(m_videoWidth));
    const u32 height = NextPowerOfTwo(static_cast<u32>(m_videoHeight));
    auto image = std::make_unique<Image>();
    image->Create(width, height, 32, true, 0, Image::FormatBGRA);
    // Zeroed so the padding outside the video area stays transparent black.
    std::memset(image->GetData(), 0, image->GetByteSize());
    const u32 w = std::min<u32>(static_cast<u32>(m_videoWidth), width);
    const u32 h = std::min<u32>(static_cast<u32>(m_videoHeight), height);
    // Makes the video area opaque except its one-pixel border; for a width of 640, columns 1 to
    // 638 get alpha 255.
    for (u32 y = 1; y + 1 < h; ++y) {
        for (u32 x = 1; x + 1 < w; ++x) {
            image->GetData()[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = 255;
        }
    }
    // A name of the player's own: the cache never hands it another owner's texture.
    m_texture = shaders->GetTextureManager()->CreateTexture(false, m_textureName, image.release(), nullptr, false, -1);
    if (m_texture == nullptr) {
        return;
    }
    m_textureImage = m_texture->GetTextureImage();
    ShaderDescriptor material;
    material.AddTexture(m_textureName, false, true);
    m_window->SetShader(material);
    // A zero requested size means the window takes the video's own size.
    const bool given = windowSize.x > 0.0001f || windowSize.y > 0.0001f;
    m_window->SetSize(given ? windowSize : Vector2(static_cast<f32>(m_videoWidth), static_cast<f32>(m_videoHeight)));
    m_window->SetVisible(m_visible);
    if (Model* model = m_window->GetModel()) {
        VertexBuffer* buffer = model->GetVertexBuffer();
        if (buffer != nullptr && buffer->GetVertexCount() >= 4 &&
            (model->GetFlags() & ModelFlags::ColouredVertices) != 0) {
            // The UVs cover only the video part of the padded texture, e.g. 640/1024 = 0.625.
            const f32 u = static_cast<f32>(m_videoWidth) / width;
            const f32 v = static_cast<f32>(m_videoHeight) / height;
            const f32 uv[4][2] = {{u, 0.0f}, {u, v}, {0.0f, 0.0f}, {0.0f, v}};
            // UVs are rewritten only for a model with coloured vertices and at least four of them.
            ColouredVertex* vertex = buffer->LockVertices<ColouredVertex>(0, 4);
            for (int i = 0; vertex != nullptr && i < 4; ++i) {
                vertex[i].u = uv[i][0];
                vertex[i].v = uv[i][1];
            }
            buffer->Unlock();
        }
    }
}

// Clearing the shader and hiding the window make HasTextureStage false, so the next visible Update
// rebuilds the texture.
void VideoPlayer::ReleaseTextures()
{
    if (m_texture != nullptr) {
        if (m_window != nullptr) {
            m_window->SetShader(ShaderDescriptor());
            m_window->SetVisible(false);
        }
        if (ShaderManager* shaders = ShaderManager::Instance()) {
            shaders->GetTextureManager()->ReleaseTexture(m_texture);
        }
    }
    m_texture = nullptr;
    m_textureImage = nullptr;
    // The mask and still picture go with the texture and are reloaded by LoadMaskImage and
    // LoadDiffuseImage.
    m_maskImage.reset();
    m_stillImage.reset();
}

std::unique_ptr<Image> VideoPlayer::LoadPicture(const std::string& file, u32 bits) const
{
    auto image = std::make_unique<Image>();
    // Returns null when the file can't be loaded or holds no pixels; callers treat null as "no
    // picture".
    if (!image->Load(file) || image->IsEmpty()) {
        return nullptr;
    }
    if (image->GetBits() != bits) {
        image->ConvertBits(bits);
    }
    if (static_cast<i32>(image->GetWidth()) != m_videoWidth || static_cast<i32>(image->GetHeight()) != m_videoHeight) {
        // The same text for a mask and a still image, naming the file.
        LogWarningText(L"VideoPlayer: Mask image '" + StringToWide(file) +
                       L"' size (" + FormatSize(static_cast<i32>(image->GetWidth()), static_cast<i32>(image->GetHeight())) +
                       L") is not equal to video size (" + FormatSize(m_videoWidth, m_videoHeight) + L")'!");
        // Stretched to the video size, so the per-pixel indexing in UploadFrame matches the frame.
        image->Resize(static_cast<u32>(m_videoWidth), static_cast<u32>(m_videoHeight));
    }
    return image;
}

void VideoPlayer::LoadMaskImage()
{
    if (m_files.mask.empty()) {
        return;
    }
    // The mask is loaded as 8 bits, one byte per pixel.
    m_maskImage = LoadPicture(m_files.mask, 8);
    Image* target = GetTextureImage();
    // The mask is baked into the texture only when there is no alpha video; m_maskImage is still
    // kept, since UploadFrame reads it on every frame.
    if (m_maskImage == nullptr || m_alpha != nullptr || target == nullptr) {
        return;
    }
    const u32 rows = std::min(m_maskImage->GetHeight(), target->GetHeight());
    const u32 columns = std::min(m_maskImage->GetWidth(), target->GetWidth());
    for (u32 y = 0; y < rows; ++y) {
        for (u32 x = 0; x < columns; ++x) {
            target->GetData()[(static_cast<std::size_t>(y) * target->GetWidth() + x) * 4 + 3] =
                m_maskImage->GetData()[static_cast<std::size_t>(y) * m_maskImage->GetWidth() + x];
        }
    }
}

void VideoPlayer::LoadDiffuseImage()
{
    // Loaded once as 24-bit and kept until ReleaseTextures drops it.
    if (m_stillImageMode && m_stillImage == nullptr && !m_files.diffuse.empty()) {
        m_stillImage = LoadPicture(m_files.diffuse, 24);
    }
}

bool VideoPlayer::CanRead(const VideoFile* video) const
{
    // A decoder's buffer is used only after its seek is complete and while it is Ready or Playing.
    return video != nullptr && video->IsSeekDone() &&
           (video->GetState() == VideoFile::Ready || video->GetState() == VideoFile::Playing);
}

void VideoPlayer::UploadFrame()
{
    Image* target = GetTextureImage();
    if (target == nullptr || target->GetBits() != 32) {
        return;
    }
    // Only the video area is written; the padding keeps its cleared pixels.
    const int width = std::min(m_videoWidth, static_cast<i32>(target->GetWidth()));
    const int height = std::min(m_videoHeight, static_cast<i32>(target->GetHeight()));
    const int stride = static_cast<int>(target->GetWidth());
    const i32 format = target->GetFormat();
    u8* pixels = target->GetData();

    FrameReader colour, alpha;
    if (m_diffuse != nullptr) {
        colour.yuv = &m_diffuse->GetYUVBuffer();
    }
    bool useAlpha = false;
    if (m_alpha != nullptr) {
        alpha.yuv = &m_alpha->GetYUVBuffer();
        u32 ox = 0, oy = 0;
        m_alpha->GetPictureOffset(ox, oy);
        // Only the horizontal offset is applied; the vertical one is not used.
        alpha.offsetX = static_cast<int>(ox);
        u32 aw = 0, ah = 0;
        m_alpha->GetFrameSize(aw, ah);
        // The alpha video counts only when its frame size equals the video size; otherwise the
        // player warns once and falls back to the mask or to opacity.
        useAlpha = static_cast<i32>(aw) == m_videoWidth && static_cast<i32>(ah) == m_videoHeight;
        if (!useAlpha && !m_alphaMismatchWarned) {
            LogWarningText(L"VideoPlayer: alpha video '" + StringToWide(m_files.alpha) +
                           L"' does not match the video size (" + FormatSize(m_videoWidth, m_videoHeight) + L")");
            m_alphaMismatchWarned = true;
        }
    }

    if (m_diffuse == nullptr) {
        // A still image with an alpha video.
        if (!CanRead(m_alpha.get()) || !alpha.Ready() || !useAlpha || m_stillImage == nullptr) {
            return;
        }
        const u8* still = m_stillImage->GetData();
        const std::size_t stillBytes = m_stillImage->GetByteSize();
        // k walks the tightly packed 24-bit still picture, three bytes per pixel, in the same
        // order as the texture loop.
        std::size_t k = 0;
        for (int i = 0; i < height; ++i) {
            for (int x = 0; x < width; ++x, k += 3) {
                int a, g, b;
                // The alpha is the red channel of the alpha frame's converted colour.
                alpha.Colour(i, x, a, g, b);
                u8* p = pixels + (static_cast<std::size_t>(i) * stride + x) * 4;
                // Alpha of 2 or less, or running past the end of the still data, gives a fully
                // transparent black pixel.
                if (a <= 2 || k + 2 >= stillBytes) {
                    PutPixel(p, format, 0, 0, 0, 0);
                } else {
                    PutPixel(p, format, still[k], still[k + 1], still[k + 2], a);
                }
            }
        }
    } else {
        if (!CanRead(m_diffuse.get()) || !colour.Ready() || (useAlpha && (!CanRead(m_alpha.get()) || !alpha.Ready()))) {
            return;
        }
        const Image* mask = m_maskImage.get();
        // For a 640-wide frame, columns 320 and up hold alpha for columns 0 to 319.
        const int half = m_videoWidth / 2;
        for (int i = 0; i < height; ++i) {
            for (int x = 0; x < width; ++x) {
                int r, g, b;
                colour.Colour(i, x, r, g, b);
                u8* p = pixels + (static_cast<std::size_t>(i) * stride + x) * 4;
                int a = 255;
                if (useAlpha) {
                    int ag, ab;
                    alpha.Colour(i, x, a, ag, ab);
                } else if (mask != nullptr && !m_sameFileMode) {
                    const std::size_t k = static_cast<std::size_t>(i) * mask->GetWidth() + x;
                    // Scales the mask byte by 255/256, so 255 becomes 254; indices past the mask's
                    // data give 0.
                    a = k < mask->GetByteSize() ? (mask->GetData()[k] * 255) >> 8 : 0;
                } else if (m_sameFileMode && x >= half) {
                    // The right half carries the alpha of the pixel half a width to its left.
                    pixels[(static_cast<std::size_t>(i) * stride + (x - half)) * 4 + 3] = static_cast<u8>(b);
                    PutPixel(p, format, 0, 0, 0, 0);
                    continue;
                }
                // Near-zero alpha from an alpha video or mask becomes transparent black; same-file
                // mode skips this because its alpha is overwritten later.
                if (a <= 2 && (useAlpha || mask != nullptr) && !m_sameFileMode) {
                    PutPixel(p, format, 0, 0, 0, 0);
                } else {
                    PutPixel(p, format, r, g, b, a);
                }
            }
        }
    }
    // Mipmaps are rebuilt and the texture uploaded after every written frame.
    if (m_textureImage != nullptr) {
        m_textureImage->BuildMipmaps();
    }
    if (m_texture != nullptr) {
        m_texture->Upload();
    }
}

void VideoPlayer::Update()
{
    if (m_window == nullptr) {
        return;
    }
    // Visibility comes from the window's total alpha, not from m_visible.
    const bool visible = m_window->GetTotalAlpha() > 0.0001f;
    if (!IsLoaded()) {
        if (!visible) {
            return;
        }
        // Loading happens only once the window can be seen.
        Load();
    }
    // The texture was released or never made; same-file mode passes a zero size so the window
    // takes the video's size.
    if (visible && !HasTextureStage() && m_videoWidth > 0) {
        CreateTextures(m_sameFileMode ? Vector2() : m_requestedSize);
        LoadMaskImage();
        // A stopped player is briefly played to decode one frame, uploaded, and stopped again, so
        // it still shows a picture.
        if (m_playState == StoppedState) {
            for (VideoFile* video : {m_diffuse.get(), m_alpha.get()}) {
                if (video != nullptr) {
                    video->Play();
                    video->Advance(0.0, true);
                }
            }
            UploadFrame();
            for (VideoFile* video : {m_diffuse.get(), m_alpha.get()}) {
                if (video != nullptr) {
                    video->Stop();
                }
            }
        }
    }
    // Every decoder advances against the same clock time; fresh is true if any of them produced a
    // new frame.
    if (m_playState == Playing && !m_frozen) {
        const double clock = m_clock != nullptr ? m_clock->GetTime() : 0.0;
        bool fresh = false;
        for (VideoFile* video : {m_diffuse.get(), m_alpha.get()}) {
            if (video != nullptr) {
                video->SetSpeed(m_speed);
                fresh = video->Advance(clock, false) || fresh;
            }
        }
        VideoFile* reference = Reference();
        // Once the reference decoder is Stopped, looping rewinds both decoders and the clock; the
        // new frame is then not uploaded on this call.
        if (reference != nullptr && reference->GetState() == VideoFile::Stopped) {
            if (m_looping) {
                SeekDiffuse(0.0);
                SeekAlpha(0.0);
                fresh = false;
            } else {
                Stop();
            }
        }
        if (fresh && visible) {
            UploadFrame();
        }
    }
    // An invisible window hands back its texture; the texture is rebuilt when the window becomes
    // visible again.
    if (!visible && HasTextureStage()) {
        ReleaseTextures();
    }
}

// Destroys the decoders and stops the sound but leaves m_playState unchanged.
void VideoPlayer::Unload()
{
    ReleaseTextures();
    m_diffuse.reset();
    m_alpha.reset();
    if (m_sounds != nullptr && !m_files.sound.empty()) {
        m_sounds->StopSound(m_files.sound, false, 0.0f);
    }
}

void VideoPlayer::Play()
{
    // Load does nothing when everything is already loaded.
    Load();
    if (m_playState == Playing) {
        return;
    }
    if (m_playState == 2 || m_playState == PausedState || m_playState == StoppedState) {
        // A stopped player restarts from zero; otherwise the clock resumes at the reference
        // decoder's time, so decoding continues where it stopped.
        if (m_playState == StoppedState) {
            SeekDiffuse(0.0);
            SeekAlpha(0.0);
        }
        VideoFile* reference = Reference();
        const double time = reference != nullptr ? reference->GetTime() : 0.0;
        if (m_clock != nullptr) {
            // Times under 0.0001 snap to exactly 0.
            m_clock->SetTime(time < 0.0001 ? 0.0f : static_cast<f32>(time));
        }
        for (VideoFile* video : {m_diffuse.get(), m_alpha.get()}) {
            if (video != nullptr) {
                video->Play();
            }
        }
    }
    if (m_sounds != nullptr && !m_files.sound.empty()) {
        m_sounds->PlaySound(m_files.sound, false, 0.0f);
    }
    if (m_clock != nullptr) {
        m_clock->SetPaused(false);
    }
    m_playState = Playing;
}

void VideoPlayer::Pause()
{
    // Only the clock and sound pause; the decoders simply stop advancing because Update advances
    // them only while playing.
    if (m_playState != Playing) {
        return;
    }
    if (m_clock != nullptr) {
        m_clock->SetPaused(true);
    }
    if (m_sounds != nullptr && !m_files.sound.empty()) {
        m_sounds->PauseSound(m_files.sound, false, 0.0f);
    }
    m_playState = PausedState;
}

void VideoPlayer::Stop()
{
    if (m_playState == StoppedState) {
        return;
    }
    if (m_clock != nullptr) {
        // The clock is rewound and held, and both decoders seek to the start and stop.
        m_clock->SetPaused(true);
        m_clock->SetTime(0.0f);
    }
    for (VideoFile* video : {m_diffuse.get(), m_alpha.get()}) {
        if (video != nullptr) {
            video->Seek(0.0);
            video->Stop();
        }
    }
    if (m_sounds != nullptr && !m_files.sound.empty()) {
        m_sounds->StopSound(m_files.sound, false, 0.0f);
    }
    m_playState = StoppedState;
}

void VideoPlayer::Freeze(bool frozen)
{
    m_frozen = frozen;
    if (m_clock != nullptr) {
        // The clock runs only while playing and not frozen; Update also skips decoding while
        // frozen.
        m_clock->SetPaused(frozen || m_playState != Playing);
    }
}

void VideoPlayer::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_window != nullptr) {
        m_window->SetVisible(visible);
    }
}

void VideoPlayer::SeekDiffuse(double seconds)
{
    // Both seek methods set the same clock and m_lastSeekTime, so the later call wins; the forced
    // Advance decodes the frame at the new time.
    m_lastSeekTime = seconds;
    if (m_diffuse != nullptr) {
        m_diffuse->Seek(seconds);
        m_diffuse->Advance(seconds, true);
    }
    if (m_clock != nullptr) {
        m_clock->SetTime(static_cast<f32>(seconds));
    }
}

void VideoPlayer::SeekAlpha(double seconds)
{
    m_lastSeekTime = seconds;
    if (m_alpha != nullptr) {
        m_alpha->Seek(seconds);
        m_alpha->Advance(seconds, true);
    }
    if (m_clock != nullptr) {
        m_clock->SetTime(static_cast<f32>(seconds));
    }
}

double VideoPlayer::GetDiffuseTime() const
{
    return m_diffuse != nullptr ? m_diffuse->GetTime() : 0.0;
}

double VideoPlayer::GetAlphaTime() const
{
    return m_alpha != nullptr ? m_alpha->GetTime() : 0.0;
}

void VideoPlayer::SetPlayState(i32 state)
{
    switch (state) {
    case Playing: Play(); break;
    case PausedState: Pause(); break;
    case StoppedState: Stop(); break;
    // Any other value is ignored.
    default: break;
    }
}

VideoPlayerState* VideoPlayer::CreateState() const
{
    // A new heap record; the player keeps no pointer to it.
    return new VideoPlayerState();
}

void VideoPlayer::SaveState(VideoPlayerState& state) const
{
    // A missing decoder stores time 0.0.
    state.diffuseTime = GetDiffuseTime();
    state.alphaTime = GetAlphaTime();
    state.speed = m_speed;
    state.playState = static_cast<u32>(m_playState);
    state.hasDiffuse = m_diffuse != nullptr;
    state.hasAlpha = m_alpha != nullptr;
    state.looping = m_looping;
}

void VideoPlayer::LoadState(const VideoPlayerState& state)
{
    // The speed reaches the decoders at the next Update. Seeks run before the play state is
    // applied, and m_looping is set last.
    m_speed = state.speed;
    if (state.hasDiffuse) {
        SeekDiffuse(state.diffuseTime);
    }
    if (state.hasAlpha) {
        SeekAlpha(state.alphaTime);
    }
    SetPlayState(static_cast<i32>(state.playState));
    m_looping = state.looping;
}

} // namespace GameTools
