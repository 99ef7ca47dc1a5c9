#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"

namespace LumoraEngine {
class Camera;
class GUISlider;
class GUIWindow;
class Timer;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
} // namespace GameTools

namespace SceneTools {

class SceneAnimationContainer;
class SceneEventManager;
class SceneLayer;
class SceneLayerContainerState;
class ScenePlayer;
class SceneVariableManager;

// All layers of one scene, read from the "layers" section of the processed scene tree. A layer's
// full path is the element names from the top of the section down to it, joined by "/"; its order
// counts the elements before it within its parent's subtree plus their "extra_height" slots, so a
// later sibling draws above every descendant of an earlier one.
class SceneLayerContainer {
public:
    // Creates the root window under the scene player's window and the overlay window under it, then
    // reads the layer tree. A duplicate path throws Error; a missing "layers" section is fatal.
    SceneLayerContainer(GameTools::XMLNode<char>* root, GameTools::DataKeeper* dataKeeper,
                        SceneVariableManager* variableManager, void* layerContext,
                        LumoraEngine::GUIWindow* playerWindow);
    virtual ~SceneLayerContainer();
    SceneLayerContainer(const SceneLayerContainer&) = delete;
    SceneLayerContainer& operator=(const SceneLayerContainer&) = delete;

    void LoadLayers(GameTools::XMLNode<char>* root);
    // Phase 1 gives every layer its sprite; phase 2 its animation, its external selection and, for a
    // slider, its entry in the slider map. Incremental: stops after a 0.05 s slice and answers
    // false, to go on at the next call. True when every layer is done.
    bool CreateLayers(bool incremental);
    // Every layer's event subscriptions from the root's "maps" section.
    void SubscribeLayersToMaps(GameTools::XMLNode<char>* root, SceneEventManager& events,
                               const SceneAnimationContainer& animations);

    // With an empty base the path is a full path, looked up unchanged. With a base layer's full
    // path: "/x" is from the top, "./x" a child of the base, a plain path a sibling, and ".." steps
    // are collapsed. Null when absent.
    SceneLayer* FindLayer(const std::string& path, const std::string& base) const;
    SceneLayer* GetLayer(LumoraEngine::i32 index) const;
    LumoraEngine::i32 GetLayerCount() const { return static_cast<LumoraEngine::i32>(m_layers.size()); }
    // Layers whose element name equals the text, in document order; the list is cleared first.
    size_t FindLayersByName(const std::string& name, std::vector<SceneLayer*>& out) const;
    // Layers whose full path contains the text.
    size_t FindLayersByPathPart(const std::string& part, std::vector<SceneLayer*>& out) const;

    // The hit layer whose window has the greatest absolute GUI layer; on a tie the later one.
    SceneLayer* HitTestTopmost(const LumoraEngine::Vector2& point) const;
    // Every hit layer in document order. Tolerant: a layer counts when any of the shared samples
    // around the point hits it; selection areas of other layers are left out.
    size_t HitTestLayers(const LumoraEngine::Vector2& point, std::vector<SceneLayer*>& out, bool tolerant) const;
    // The shared sample offsets: every whole (x, y) in 0..10 closer than 5.5 to (5.5, 5.5).
    static const std::vector<LumoraEngine::Vector2>& GetHitSamples();

    // Replaces this scene's entries in the hovered-layer registry by its hovered, enabled layers.
    void RegisterHoveredLayers(ScenePlayer* player);
    bool IsAnyLayerHovered() const { return m_hovered; }
    // The registry's front layer when it belongs to this scene player, else null.
    SceneLayer* GetHoveredLayer(ScenePlayer* player) const;
    // The cursor of the registry's front layer, whatever scene it is in; the default when empty.
    std::string GetCursorName() const;

    // The slider of the layer at the full path; a path that is no slider layer is fatal.
    LumoraEngine::u32 GetSliderTick(const std::string& path) const;
    LumoraEngine::u32 GetSliderTickCount(const std::string& path) const;

    void SetCamera(LumoraEngine::Camera* camera);
    LumoraEngine::Camera* GetCamera() const { return m_camera; }
    void SetVariableManager(SceneVariableManager* manager);
    SceneVariableManager* GetVariableManager() const { return m_variableManager; }
    void Update();
    void SetPaused(bool paused);
    void SetInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    bool IsInputEnabled() const { return m_inputEnabled; }
    LumoraEngine::f32 GetMobileZoom() const { return m_mobileZoom; }
    // The scene file the layers came from (set by the scene player), for messages about its data.
    void SetSceneFile(const std::string& file) { m_sceneFile = file; }
    const std::string& GetSceneFile() const { return m_sceneFile; }
    LumoraEngine::GUIWindow* GetRootWindow() const { return m_rootWindow; }
    LumoraEngine::GUIWindow* GetOverlayWindow() const { return m_overlayWindow; }
    const std::vector<SceneLayer*>& GetTopLayers() const { return m_topLayers; }
    void* GetLayerContext() const { return m_layerContext; }
    GameTools::DataKeeper* GetDataKeeper() const { return m_dataKeeper; }

    // One layer record per layer, in layer order; saving and loading go pairwise by index and are
    // fatal when the counts differ.
    std::unique_ptr<SceneLayerContainerState> CreateState() const;
    void SaveState(SceneLayerContainerState& state) const;
    void LoadState(const SceneLayerContainerState& state);

    // Fatal unless the state holds as many layers as the container.
    void CheckStateCount(size_t stateCount, bool saving) const;

private:
    void LoadLayerTree(GameTools::XMLNode<char>& element, const std::string& parentPath, SceneLayer* parent,
                       LumoraEngine::i64 start);
    LumoraEngine::GUISlider* FindSlider(const std::string& path) const;
    void DeleteLoadTimer();

    static constexpr LumoraEngine::f32 LoadSlice = 0.05f;

    GameTools::DataKeeper* m_dataKeeper = nullptr;
    void* m_layerContext = nullptr;
    std::vector<std::unique_ptr<SceneLayer>> m_layers;
    std::vector<SceneLayer*> m_topLayers;
    std::map<std::string, SceneLayer*> m_layerMap;
    std::map<std::string, LumoraEngine::GUISlider*> m_sliderMap;
    LumoraEngine::Timer* m_loadTimer = nullptr;
    size_t m_loadPosition = 0;
    bool m_spritesMade = false;
    LumoraEngine::GUIWindow* m_rootWindow = nullptr;
    LumoraEngine::GUIWindow* m_overlayWindow = nullptr;
    std::string m_defaultCursor;
    LumoraEngine::Camera* m_camera = nullptr;
    SceneVariableManager* m_variableManager = nullptr;
    LumoraEngine::i64 m_counter = 0;
    bool m_hovered = false;
    bool m_inputEnabled = true;
    LumoraEngine::f32 m_mobileZoom = 1.0f;
    std::string m_sceneFile;
};

} // namespace SceneTools
