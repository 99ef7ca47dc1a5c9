#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class Model;
class ParticleSystem;
class Shader;
class ShaderDescriptor;
class Timer;
}

namespace GameTools {

class TexturePack;
template <class T>
class XMLNode;

// Named resources of a screen, scene set or level, owned by the keeper: materials, models, particle
// systems and texture packs declared in resource lists ("resources" XML), created at once or queued
// and created over many frames within a time budget. A missing name is logged and answered with a
// default object, so a broken reference shows something instead of stopping the game.
class DataKeeper {
public:
    enum Kind : LumoraEngine::i32 { KindShader = 0, KindModel = 1, KindParticleSystem = 2, KindTexturePack = 3 };

    // One queued resource.
    struct Declaration {
        LumoraEngine::i32 kind = KindShader;
        std::string name;
        bool temporaryTextures = true;
        std::unique_ptr<LumoraEngine::ShaderDescriptor> material; // materials only
        bool separateInstance = false;
        LumoraEngine::i32 lifeTime = -1;
        bool noFrameSkip = false;
        std::string path; // models, particle systems and texture packs
        bool colouredVertices = true;
        bool animated = false;
        LumoraEngine::f32 animationSpeed = -1.0f;

        Declaration();
        ~Declaration();
    };

    DataKeeper();
    DataKeeper(const DataKeeper&) = delete;
    DataKeeper& operator=(const DataKeeper&) = delete;
    virtual ~DataKeeper();

    // Work of a derived keeper from step 101 on; true when the step is finished. The base answers
    // true for step 101 and for -1 (LoadAll).
    virtual bool LoadExtraStep(LumoraEngine::i32 step);

    // Reads a resource list; with atOnce every resource is created now, else queued. A list that
    // cannot be read is fatal.
    void LoadResourcesFile(const std::string& path, bool atOnce);
    // One timed step: the temporary-texture pass (step 0), a hundredth of the queue (steps 1 to 100),
    // then the extra steps. Answers IsLoadComplete.
    bool LoadStep();
    // Creates everything queued without a budget and runs the extra step with -1.
    void LoadAll();
    LumoraEngine::i32 GetExtraStepIndex() const;
    bool IsLoadComplete() const;
    LumoraEngine::f32 GetProgress() const { return m_progress; }
    void SetContinueWithinFrame(bool on) { m_continueWithinFrame = on; }
    void SetStepBudget(LumoraEngine::f32 seconds) { m_stepBudget = seconds; }

    void DeclareShader(const std::string& name, const LumoraEngine::ShaderDescriptor& material, bool temporaryTextures,
                       bool separateInstance, LumoraEngine::i32 lifeTime, bool noFrameSkip, bool atOnce);
    void DeclareModel(const std::string& name, const std::string& path, bool colouredVertices, bool animated,
                      LumoraEngine::f32 animationSpeed, bool temporaryTextures, bool atOnce);
    void DeclareParticleSystem(const std::string& name, const std::string& path, bool temporaryTextures, bool atOnce);
    void DeclareTexturePack(const std::string& name, const std::string& path, bool temporaryTextures, bool atOnce);

    // Store under a new name; a name added twice keeps the first object and releases the new one
    // (logged). Null does nothing.
    void AddShader(const std::string& name, LumoraEngine::Shader* shader);
    void AddModel(const std::string& name, LumoraEngine::Model* model);
    void AddParticleSystem(const std::string& name, LumoraEngine::ParticleSystem* system);
    void AddTexturePack(const std::string& name, TexturePack* pack);

    bool HasShader(const char* name) const;
    bool HasShader(const std::string& name) const;
    bool HasModel(const char* name) const;
    bool HasModel(const std::string& name) const;
    bool HasParticleSystem(const char* name) const;
    bool HasParticleSystem(const std::string& name) const;
    bool HasTexturePack(const char* name) const;
    bool HasTexturePack(const std::string& name) const;

    LumoraEngine::Shader* GetShader(const char* name) const;
    LumoraEngine::Shader* GetShader(const std::string& name) const;
    LumoraEngine::Model* GetModel(const char* name) const;
    LumoraEngine::Model* GetModel(const std::string& name) const;
    LumoraEngine::ParticleSystem* GetParticleSystem(const char* name) const;
    LumoraEngine::ParticleSystem* GetParticleSystem(const std::string& name) const;
    TexturePack* GetTexturePack(const char* name) const;
    TexturePack* GetTexturePack(const std::string& name) const;

    // Read access for loading screens and tests.
    LumoraEngine::u32 GetQueueLength() const { return static_cast<LumoraEngine::u32>(m_queue.size()); }
    const Declaration& GetDeclaration(LumoraEngine::u32 index) const { return *m_queue[index]; }
    LumoraEngine::u32 GetStepCounter() const { return m_stepCounter; }
    LumoraEngine::u32 GetQueuePosition() const { return m_queuePosition; }
    LumoraEngine::u32 GetResourceCount() const;

protected:
    // Extra steps a derived keeper runs from step 101 on (1 by default).
    LumoraEngine::u32 m_extraSteps = 1;

private:
    void ReadElement(const XMLNode<char>& node, const std::string& prefix, const std::string& listPath, bool atOnce);
    void Declare(std::unique_ptr<Declaration> declaration, bool atOnce);
    void Create(const Declaration& declaration);
    bool TemporaryTexturePass();
    bool CreateShare(LumoraEngine::u32 step);
    bool OverBudget() const;
    void UpdateProgress();

    LumoraEngine::Timer* m_timer = nullptr;
    LumoraEngine::f32 m_stepBudget = 0.1f;
    bool m_continueWithinFrame = false;
    std::vector<std::unique_ptr<Declaration>> m_queue;
    std::vector<std::unique_ptr<Declaration>> m_newQueue;
    LumoraEngine::u32 m_stepCounter = 0;
    LumoraEngine::u32 m_queuePosition = 0;
    LumoraEngine::f32 m_progress = 0.0f;

    LumoraEngine::Shader* m_defaultShader = nullptr;
    LumoraEngine::Model* m_defaultModel = nullptr;
    LumoraEngine::ParticleSystem* m_defaultParticleSystem = nullptr;
    TexturePack* m_defaultTexturePack = nullptr;
    std::map<std::string, LumoraEngine::Shader*> m_shaders;
    std::map<std::string, LumoraEngine::Model*> m_models;
    std::map<std::string, LumoraEngine::ParticleSystem*> m_particleSystems;
    std::map<std::string, TexturePack*> m_texturePacks;
};

} // namespace GameTools
