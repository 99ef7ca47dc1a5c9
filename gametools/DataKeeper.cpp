/*
 * Owns named materials, models, particle systems and texture packs, read from resource list XML or
 * declared directly, and lends them out by name. Each declaration is either created at once or
 * queued; LoadStep then works through the queue over many calls, each bounded by m_stepBudget on a
 * private timer. Step 0 inserts extra per-frame material declarations for resources that keep
 * their textures, steps 1 to 100 each create up to a hundredth of the queue, and steps from 101
 * run LoadExtraStep of a derived keeper. Lookups of unknown names log and return a default object
 * made in the constructor.
 */
#include "gametools/DataKeeper.h"

#include <cstdio>

#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gametools/TexturePack.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;

namespace GameTools {

namespace {

// Load flag passed to LoadModelUnowned when a declaration asks for coloured vertices; otherwise 0
// is passed.
constexpr u32 kColouredVerticesFlag = 0x20;

// Shaders go back to the ShaderManager instead of being deleted; when the manager is gone nothing
// is done.
void ReleaseShader(Shader* shader)
{
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        shaders->DestroyShader(shader);
    }
}

template <class T>
bool HasIn(const std::map<std::string, T*>& map, const std::string& name)
{
    return map.count(name) != 0;
}

// The where text prefixes the log line, so each getter names itself in the message.
template <class T>
T* Find(const std::map<std::string, T*>& map, const std::string& name, T* fallback, const wchar_t* where)
{
    const auto found = map.find(name);
    if (found == map.end()) {
        LogErrorText(std::wstring(where) + L"There is no '" + StringToWide(name) + L"' resource");
        return fallback;
    }
    return found->second;
}

// Stores the object under a new name; false (logged) when the name is taken.
template <class T>
bool Store(std::map<std::string, T*>& map, const std::string& name, T* object, const wchar_t* what)
{
    // On a duplicate the map keeps its first object; the caller releases the rejected one.
    if (map.count(name) != 0) {
        LogErrorText(std::wstring(L"(DataKeeper::AddModel): ") + what + L" '" + StringToWide(name) +
                     L"' is duplicated");
        return false;
    }
    map[name] = object;
    return true;
}

// Maps a null C string to an empty name, so the char* overloads can always build a std::string.
std::string Safe(const char* name)
{
    return name != nullptr ? name : "";
}

} // namespace

DataKeeper::Declaration::Declaration() = default;
DataKeeper::Declaration::~Declaration() = default;

DataKeeper::DataKeeper()
{
    // Without a timer manager m_timer stays null and OverBudget is always false, so a timed step
    // runs its whole share.
    if (TimerManager* timers = TimerManager::Instance()) {
        m_timer = timers->CreateTimer(0.0f, false);
    }
    m_queue.reserve(4000);
    // The same empty descriptor makes the default shader and the default texture pack.
    const ShaderDescriptor plain;
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        m_defaultShader = shaders->CreateShader(plain, ShaderManager::ShareManaged, true, false, -1);
    }
    if (ModelManager* models = ModelManager::Instance()) {
        m_defaultModel = models->CreateBoxModelUnowned(Vector3(-1.0f), Vector3(1.0f), nullptr, nullptr, 0);
    }
    if (ParticleSystemManager* particles = ParticleSystemManager::Instance()) {
        m_defaultParticleSystem = particles->CreateSelfMadeUnowned(nullptr);
        if (m_defaultParticleSystem != nullptr) {
            // The fallback particle system is hidden, so a missing name shows nothing instead of
            // failing.
            m_defaultParticleSystem->SetVisible(false);
        }
    }
    m_defaultTexturePack = new TexturePack(plain);
}

DataKeeper::~DataKeeper()
{
    if (m_timer != nullptr) {
        if (TimerManager* timers = TimerManager::Instance()) {
            timers->DeleteTimer(m_timer);
        }
    }
    // Queued declarations go first, then the named objects: shaders through the manager, the rest
    // deleted, and the defaults last.
    m_queue.clear();
    m_newQueue.clear();
    for (auto& entry : m_shaders) {
        ReleaseShader(entry.second);
    }
    for (auto& entry : m_models) {
        delete entry.second;
    }
    for (auto& entry : m_particleSystems) {
        delete entry.second;
    }
    for (auto& entry : m_texturePacks) {
        delete entry.second;
    }
    ReleaseShader(m_defaultShader);
    delete m_defaultModel;
    delete m_defaultParticleSystem;
    delete m_defaultTexturePack;
}

// With the base m_extraSteps of 1, step 101 is the only extra step and finishes at once.
bool DataKeeper::LoadExtraStep(i32 step)
{
    return step == 101 || step == -1;
}

i32 DataKeeper::GetExtraStepIndex() const
{
    // Counter 101 gives index 0 and 102 gives 1; -1 while the counter is 100 or less.
    return m_stepCounter > 100 ? static_cast<i32>(m_stepCounter) - 101 : -1;
}

bool DataKeeper::IsLoadComplete() const
{
    // With m_extraSteps 1 the counter must reach 102, which happens only after step 101 has
    // finished.
    return m_stepCounter >= m_extraSteps + 101;
}

u32 DataKeeper::GetResourceCount() const
{
    return static_cast<u32>(m_shaders.size() + m_models.size() + m_particleSystems.size() + m_texturePacks.size());
}

void DataKeeper::UpdateProgress()
{
    // Counter 51 with one extra step gives 51 / 102 = 0.5.
    m_progress = static_cast<f32>(m_stepCounter) / static_cast<f32>(m_extraSteps + 101);
}

bool DataKeeper::OverBudget() const
{
    // Measures the time since LoadStep set the timer to 0, so the budget is per call.
    return m_timer != nullptr && m_timer->GetTime() > m_stepBudget;
}

// ---- resource lists ---------------------------------------------------------------------------------

void DataKeeper::LoadResourcesFile(const std::string& path, bool atOnce)
{
    XMLNode<char>* root = nullptr;
    try {
        // root stays null when the file cannot be read; the error is logged as fatal and, if that
        // returns, nothing is read. The unique_ptr frees the tree on every path.
        XMLParser().LoadFile(path, root);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    std::unique_ptr<XMLNode<char>> tree(root);
    if (tree != nullptr) {
        ReadElement(*tree, std::string(), path, atOnce);
    }
}

// An element without a name is a group: its element name, except "resources" or an empty one, is
// added to the prefix with "/", and its children are read. For example a shader named "button"
// inside <menu> inside <resources> is stored as "menu/button". A named element is declared and its
// children are not visited; unknown element names are ignored.
void DataKeeper::ReadElement(const XMLNode<char>& node, const std::string& prefix, const std::string& listPath,
                             bool atOnce)
{
    std::string name;
    if (!node.GetAttribute("name", name) || name.empty()) {
        std::string inner = prefix;
        if (!node.GetName().empty() && node.GetName() != "resources") {
            inner += node.GetName() + "/";
        }
        for (int i = 0; i < node.GetChildCount(); ++i) {
            ReadElement(*node.GetChild(i), inner, listPath, atOnce);
        }
        return;
    }
    const std::string full = prefix + name;
    // A file name relative to the list's folder ("\" or "/" first: to the data root); none gives
    // the list's own path.
    auto fileOf = [&](const char* attribute) {
        std::string file;
        if (node.GetAttribute(attribute, file) && !file.empty()) {
            return ResolveRelativePath(listPath, file);
        }
        return listPath;
    };
    const std::string& kind = node.GetName();
    if (kind == "model") {
        bool coloured = true;
        f32 speed = -1.0f;
        bool temporary = true;
        node.GetAttribute("color_verticies", coloured);
        node.GetAttribute("animation_speed", speed);
        node.GetAttribute("temporary_textures", temporary);
        // animation_speed defaults to -1, meaning not animated; any value above -0.0001, 0
        // included, turns the animation on with that speed.
        DeclareModel(full, fileOf("file_name"), coloured, speed > -0.0001f, speed, temporary, atOnce);
    } else if (kind == "shader") {
        std::string texture;
        bool alphaBlend = false;
        bool mipMap = false;
        bool clamp = true;
        int frames = 1;
        Point net;
        net.x = 1;
        net.y = 1;
        f32 speed = 0.0f;
        bool temporary = true;
        int lifeTime = -1;
        bool noSkip = false;
        const bool hasTexture = node.GetAttribute("texture_name", texture) && !texture.empty();
        node.GetAttribute("alpha_blend", alphaBlend);
        node.GetAttribute("mip_map", mipMap);
        node.GetAttribute("border_clamp", clamp);
        node.GetAttribute("frame_count", frames);
        node.GetAttribute("net_size", net);
        node.GetAttribute("animation_speed", speed);
        node.GetAttribute("temporary_textures", temporary);
        node.GetAttribute("life_time", lifeTime);
        node.GetAttribute("do_not_skip_frames", noSkip);
        ShaderDescriptor material;
        if (alphaBlend) {
            material.SetAlphaBlend();
        }
        if (hasTexture) {
            const std::string file = ResolveRelativePath(listPath, texture);
            // Clamped to 0..65535 to fit the u16 frame count.
            const u16 count = static_cast<u16>(std::max(0, std::min(frames, 65535)));
            // Fewer than 2 frames is a single texture; a net other than 1x1 is a frame sheet, for
            // example 8 frames on a 4 by 2 net; otherwise numbered frame files.
            if (frames < 2) {
                material.AddTexture(file, mipMap, clamp);
            } else if (net.x != 1 || net.y != 1) {
                material.AddFrameSheet(file, count, net, speed, mipMap, clamp);
            } else {
                material.AddNumberedFrames(file, count, speed, mipMap, clamp);
            }
        }
        // Lists always declare shared materials, never separate instances.
        DeclareShader(full, material, temporary, false, lifeTime, noSkip, atOnce);
    } else if (kind == "particles") {
        DeclareParticleSystem(full, fileOf("file_name"), true, atOnce);
    } else if (kind == "texture_pack") {
        bool temporary = true;
        node.GetAttribute("temporary_textures", temporary);
        DeclareTexturePack(full, fileOf("file_name"), temporary, atOnce);
    }
}

// ---- declarations -----------------------------------------------------------------------------------

void DataKeeper::Declare(std::unique_ptr<Declaration> declaration, bool atOnce)
{
    // A declaration created at once is freed when this call returns; a queued one waits for
    // LoadStep or LoadAll.
    if (atOnce) {
        Create(*declaration);
    } else {
        m_queue.push_back(std::move(declaration));
    }
}

void DataKeeper::DeclareShader(const std::string& name, const ShaderDescriptor& material, bool temporaryTextures,
                               bool separateInstance, i32 lifeTime, bool noFrameSkip, bool atOnce)
{
    auto d = std::make_unique<Declaration>();
    d->kind = KindShader;
    d->name = name;
    d->temporaryTextures = temporaryTextures;
    // The material is copied, so the caller's descriptor need not outlive the queue.
    d->material = std::make_unique<ShaderDescriptor>(material);
    d->separateInstance = separateInstance;
    d->lifeTime = lifeTime;
    d->noFrameSkip = noFrameSkip;
    Declare(std::move(d), atOnce);
}

void DataKeeper::DeclareModel(const std::string& name, const std::string& path, bool colouredVertices, bool animated,
                              f32 animationSpeed, bool temporaryTextures, bool atOnce)
{
    auto d = std::make_unique<Declaration>();
    d->kind = KindModel;
    d->name = name;
    d->path = path;
    d->colouredVertices = colouredVertices;
    d->animated = animated;
    d->animationSpeed = animationSpeed;
    d->temporaryTextures = temporaryTextures;
    Declare(std::move(d), atOnce);
}

void DataKeeper::DeclareParticleSystem(const std::string& name, const std::string& path, bool temporaryTextures,
                                       bool atOnce)
{
    auto d = std::make_unique<Declaration>();
    d->kind = KindParticleSystem;
    d->name = name;
    d->path = path;
    d->temporaryTextures = temporaryTextures;
    Declare(std::move(d), atOnce);
}

void DataKeeper::DeclareTexturePack(const std::string& name, const std::string& path, bool temporaryTextures,
                                    bool atOnce)
{
    auto d = std::make_unique<Declaration>();
    d->kind = KindTexturePack;
    d->name = name;
    d->path = path;
    d->temporaryTextures = temporaryTextures;
    Declare(std::move(d), atOnce);
}

// When a manager is missing nothing is created or stored. Null results from the managers are
// dropped by the Add methods.
void DataKeeper::Create(const Declaration& d)
{
    switch (d.kind) {
    case KindShader: {
        ShaderManager* shaders = ShaderManager::Instance();
        if (shaders == nullptr || d.material == nullptr) {
            return;
        }
        // A separate instance is not shared at all; other materials are shared unmanaged. Textures
        // are kept when the declaration does not mark them temporary.
        Shader* shader = shaders->CreateShader(*d.material, d.separateInstance ? ShaderManager::ShareNone
                                                                              : ShaderManager::ShareUnmanaged,
                                               !d.temporaryTextures, false, d.lifeTime);
        if (shader != nullptr && d.noFrameSkip) {
            if (AnimationControl* animation = shader->GetStageAnimation(0)) {
                // Only stage 0 gets single-step animation.
                animation->SetSingleStep(true);
            }
        }
        AddShader(d.name, shader);
        break;
    }
    case KindModel: {
        ModelManager* models = ModelManager::Instance();
        if (models == nullptr) {
            return;
        }
        Model* model = models->LoadModelUnowned(d.path, nullptr, d.colouredVertices ? kColouredVerticesFlag : 0,
                                                d.temporaryTextures, false);
        if (model != nullptr && d.animated) {
            if (AnimationControl* animation = model->GetAnimationControl()) {
                animation->SetSpeed(d.animationSpeed);
            }
        }
        AddModel(d.name, model);
        break;
    }
    case KindParticleSystem:
        if (ParticleSystemManager* particles = ParticleSystemManager::Instance()) {
            AddParticleSystem(d.name, particles->LoadParticleSystemUnowned(d.path, nullptr, d.temporaryTextures));
        }
        break;
    case KindTexturePack:
        // A pack that cannot be read throws Error to the keeper's caller.
        AddTexturePack(d.name, new TexturePack(d.path, d.temporaryTextures));
        break;
    default:
        break;
    }
}

// ---- loading over frames ----------------------------------------------------------------------------

bool DataKeeper::TemporaryTexturePass()
{
    // The pass resumes at m_queuePosition after running over budget, so the new queue is only
    // reset when it starts from the first entry.
    if (m_queuePosition == 0) {
        m_newQueue.clear();
        m_newQueue.reserve(m_queue.size() * 10);
    }
    FileManager* files = FileManager::Instance();
    while (m_queuePosition < m_queue.size()) {
        std::unique_ptr<Declaration>& d = m_queue[m_queuePosition];
        // Resources that keep their textures get one extra material per frame of each
        // numbered-frame stage, queued just before the resource itself. For materials that is
        // their own descriptor; for other kinds, an .srf file with the same path but that
        // extension, when it exists and can be read.
        if (!d->temporaryTextures) {
            // The frames of every multi-frame stage first, one single-texture material each.
            std::unique_ptr<ShaderDescriptor> beside;
            const ShaderDescriptor* material = d->material.get();
            if (d->kind != KindShader) {
                std::string srf = d->path;
                ChangeExtension(srf, "srf");
                if (files != nullptr && files->Exists(srf)) {
                    try {
                        beside = std::make_unique<ShaderDescriptor>(srf);
                    } catch (const Error&) {
                        beside.reset();
                    }
                }
                material = beside.get();
            }
            for (u32 s = 0; material != nullptr && s < material->GetStageCount(); ++s) {
                const ShaderTextureStage& stage = *material->GetStage(s);
                if (stage.kind != ShaderTextureStage::KindNumberedFrames || stage.frameCount < 2) {
                    continue;
                }
                for (u32 f = 0; f < stage.frameCount; ++f) {
                    char name[64];
                    // Names are queue index, stage and frame: entry 5, stage 0, frame 2 gives
                    // "tl_5_0_2".
                    std::snprintf(name, sizeof(name), "tl_%u_%u_%u", m_queuePosition, s, f);
                    auto generated = std::make_unique<Declaration>();
                    generated->kind = KindShader;
                    generated->name = name;
                    generated->temporaryTextures = false;
                    generated->separateInstance = true;
                    generated->material = std::make_unique<ShaderDescriptor>();
                    generated->material->AddTexture(material->GetFrameFileName(s, f), stage.mipMaps, true);
                    m_newQueue.push_back(std::move(generated));
                }
            }
        }
        // Entries before m_queuePosition are left empty in m_queue until the pass ends.
        m_newQueue.push_back(std::move(d));
        ++m_queuePosition;
        if (OverBudget()) {
            return false;
        }
    }
    m_queuePosition = 0;
    // Moving leaves m_newQueue valid but unspecified, so it is cleared explicitly.
    m_queue = std::move(m_newQueue);
    m_newQueue.clear();
    return true;
}

// Step s creates entries up to length * s / 100, counted in 64 bits. With 250 entries step 1 ends
// at 2, step 2 at 5 and step 100 at 250. With fewer than 100 entries some steps have nothing to do
// and finish at once. A budget break returns false, so the same step continues on the next call.
bool DataKeeper::CreateShare(u32 step)
{
    const u64 length = m_queue.size();
    const u32 end = step >= 100 ? static_cast<u32>(length) : static_cast<u32>(length * step / 100);
    while (m_queuePosition < end) {
        Create(*m_queue[m_queuePosition]);
        ++m_queuePosition;
        if (OverBudget()) {
            break;
        }
    }
    return m_queuePosition >= end;
}

bool DataKeeper::LoadStep()
{
    if (m_timer != nullptr) {
        m_timer->SetTime(0.0f);
    }
    for (;;) {
        // Step 0 always ends the call, finished or not.
        if (m_stepCounter == 0) {
            if (TemporaryTexturePass()) {
                m_stepCounter = 1;
            }
            break;
        }
        bool done = false;
        if (m_stepCounter <= 100) {
            done = CreateShare(m_stepCounter);
        } else if (!IsLoadComplete()) {
            done = LoadExtraStep(static_cast<i32>(m_stepCounter));
        } else {
            break;
        }
        // An unfinished share or extra step leaves the counter alone, so the next call repeats
        // that step.
        if (!done) {
            break;
        }
        ++m_stepCounter;
        // Without m_continueWithinFrame each call does at most one step.
        if (!m_continueWithinFrame || OverBudget() || IsLoadComplete()) {
            break;
        }
    }
    UpdateProgress();
    return IsLoadComplete();
}

void DataKeeper::LoadAll()
{
    // The temporary-texture pass is not run here, so no per-frame materials are added.
    for (const auto& d : m_queue) {
        Create(*d);
    }
    m_queuePosition = static_cast<u32>(m_queue.size());
    LoadExtraStep(-1);
    // One past the completion mark of m_extraSteps + 101, so IsLoadComplete holds and a later
    // LoadStep does nothing.
    m_stepCounter = m_extraSteps + 102;
    m_progress = 1.0f;
}

// ---- named objects ----------------------------------------------------------------------------------

void DataKeeper::AddShader(const std::string& name, Shader* shader)
{
    if (shader != nullptr && !Store(m_shaders, name, shader, L"Shader")) {
        // A rejected shader goes back to the manager; the other Add methods delete theirs.
        ReleaseShader(shader);
    }
}

void DataKeeper::AddModel(const std::string& name, Model* model)
{
    if (model != nullptr && !Store(m_models, name, model, L"Model")) {
        delete model;
    }
}

void DataKeeper::AddParticleSystem(const std::string& name, ParticleSystem* system)
{
    if (system != nullptr && !Store(m_particleSystems, name, system, L"Particle System")) {
        delete system;
    }
}

void DataKeeper::AddTexturePack(const std::string& name, TexturePack* pack)
{
    if (pack != nullptr && !Store(m_texturePacks, name, pack, L"Texture Pack")) {
        delete pack;
    }
}

bool DataKeeper::HasShader(const std::string& name) const { return HasIn(m_shaders, name); }
bool DataKeeper::HasShader(const char* name) const { return HasShader(Safe(name)); }
bool DataKeeper::HasModel(const std::string& name) const { return HasIn(m_models, name); }
bool DataKeeper::HasModel(const char* name) const { return HasModel(Safe(name)); }
bool DataKeeper::HasParticleSystem(const std::string& name) const { return HasIn(m_particleSystems, name); }
bool DataKeeper::HasParticleSystem(const char* name) const { return HasParticleSystem(Safe(name)); }
bool DataKeeper::HasTexturePack(const std::string& name) const { return HasIn(m_texturePacks, name); }
bool DataKeeper::HasTexturePack(const char* name) const { return HasTexturePack(Safe(name)); }

Shader* DataKeeper::GetShader(const std::string& name) const
{
    // The fallback is the default from the constructor, which stays null when its manager was
    // missing then.
    return Find(m_shaders, name, m_defaultShader, L"(DataKeeper::GetShader): ");
}

Shader* DataKeeper::GetShader(const char* name) const { return GetShader(Safe(name)); }

Model* DataKeeper::GetModel(const std::string& name) const
{
    return Find(m_models, name, m_defaultModel, L"(DataKeeper::GetModel): ");
}

Model* DataKeeper::GetModel(const char* name) const { return GetModel(Safe(name)); }

ParticleSystem* DataKeeper::GetParticleSystem(const std::string& name) const
{
    return Find(m_particleSystems, name, m_defaultParticleSystem, L"(DataKeeper::GetParticleSystem): ");
}

ParticleSystem* DataKeeper::GetParticleSystem(const char* name) const { return GetParticleSystem(Safe(name)); }

TexturePack* DataKeeper::GetTexturePack(const std::string& name) const
{
    return Find(m_texturePacks, name, m_defaultTexturePack, L"(DataKeeper::GetTexturePack): ");
}

TexturePack* DataKeeper::GetTexturePack(const char* name) const { return GetTexturePack(Safe(name)); }

} // namespace GameTools
