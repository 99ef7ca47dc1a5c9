/*
 * Builds and owns every layer of a scene from the "layers" element. The constructor makes a root
 * and an overlay window, then walks the element tree depth first into a flat list (parents before
 * children), a path map and a list of top-level layers, giving each layer an order. CreateLayers
 * then makes sprites for all layers before any animations or external selections, optionally in
 * time slices that resume where they stopped. Lookups, hit tests, hover registration, camera,
 * pause, update and state saving all walk the same flat list, whose order also pairs layers with
 * state records.
 */
#include "scene/SceneLayerContainer.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneLoader.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

// The overlay window is a child of the root window. Both exist before loading, so every layer can
// be given the root as its parent window.
SceneLayerContainer::SceneLayerContainer(XMLNode<char>* root, GameTools::DataKeeper* dataKeeper,
                                         SceneVariableManager* variableManager, void* layerContext,
                                         GUIWindow* playerWindow)
    : m_dataKeeper(dataKeeper), m_layerContext(layerContext), m_variableManager(variableManager)
{
    if (TimerManager* timers = TimerManager::Instance()) {
        m_loadTimer = timers->CreateTimer(0.0f, true);
    }
    GUIManager* gui = GUIManager::Instance();
    m_rootWindow = gui->CreateChildWindow(playerWindow);
    m_overlayWindow = gui->CreateChildWindow(m_rootWindow);
    // A load failure releases the layers already made, then both windows and the timer, and
    // rethrows the same exception.
    try {
        LoadLayers(root);
    } catch (...) {
        m_layers.clear();
        gui->DestroyWindow(m_overlayWindow);
        gui->DestroyWindow(m_rootWindow);
        DeleteLoadTimer();
        throw;
    }
    // Builds the static sample list now, so the first tolerant hit test does not pay for it.
    GetHitSamples();
}

// Layers are released before the windows they attached to; when no GUI manager exists, the windows
// are not destroyed here.
SceneLayerContainer::~SceneLayerContainer()
{
    DeleteLoadTimer();
    m_layers.clear();
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(m_overlayWindow);
        gui->DestroyWindow(m_rootWindow);
    }
}

void SceneLayerContainer::DeleteLoadTimer()
{
    if (TimerManager* timers = TimerManager::Instance(); timers != nullptr && m_loadTimer != nullptr) {
        timers->DeleteTimer(m_loadTimer);
    }
    m_loadTimer = nullptr;
}

// Two-phase build that can resume: all sprites first, then for each layer its animation, external
// selection and slider entry. m_loadPosition and m_spritesMade carry progress between calls, and
// the timer is reset on each call, so every call gets its own LoadSlice. Returns true once every
// layer is done; with incremental false, it finishes in one call.
bool SceneLayerContainer::CreateLayers(bool incremental)
{
    if (m_loadTimer != nullptr) {
        m_loadTimer->SetTime(0.0f);
    }
    // Checked after each layer, so every call processes at least one layer.
    const auto sliceOver = [&] { return incremental && m_loadTimer != nullptr && m_loadTimer->GetTime() > LoadSlice; };
    if (!m_spritesMade) {
        while (m_loadPosition < m_layers.size()) {
            m_layers[m_loadPosition++]->CreateSprite();
            if (sliceOver()) {
                return false;
            }
        }
        // The position restarts at 0 for the second phase over the same list.
        m_spritesMade = true;
        m_loadPosition = 0;
    }
    SceneAnimationContext context;
    context.container = this;
    context.layerContext = m_layerContext;
    context.dataKeeper = m_dataKeeper;
    context.variableManager = m_variableManager;
    // Runs only after all sprites exist, so external selections and animations that name other
    // layers find their windows.
    while (m_loadPosition < m_layers.size()) {
        SceneLayer& layer = *m_layers[m_loadPosition++];
        context.layer = &layer;
        layer.CreateAnimation(context);
        layer.SetExternalSelection(*this);
        if (auto* slider = dynamic_cast<GUISlider*>(layer.GetWindow())) {
            // Keyed by full path; only layers whose window is a GUISlider are entered.
            m_sliderMap[layer.GetFullPath()] = slider;
        }
        if (sliceOver()) {
            // A slice that ends exactly at the last layer still reports the build as done.
            return m_loadPosition == m_layers.size();
        }
    }
    return true;
}

// A null root or a missing "maps" child passes null, which is fatal only for a layer that names a
// map.
void SceneLayerContainer::SubscribeLayersToMaps(XMLNode<char>* root, SceneEventManager& events,
                                                const SceneAnimationContainer& animations)
{
    XMLNode<char>* maps = root != nullptr ? root->GetChildByName("maps") : nullptr;
    for (const auto& layer : m_layers) {
        layer->SubscribeToMaps(maps, events, animations);
    }
}

// An unknown path is fatal, so both tick getters only read from a slider that was found.
GUISlider* SceneLayerContainer::FindSlider(const std::string& path) const
{
    const auto found = m_sliderMap.find(path);
    if (found == m_sliderMap.end()) {
        SceneFatal(StringToWide("SceneLayerContainer::GetSliderTick: Cannot find slider '" + path + "'!"));
    }
    return found->second;
}

u32 SceneLayerContainer::GetSliderTick(const std::string& path) const { return FindSlider(path)->GetTick(); }

u32 SceneLayerContainer::GetSliderTickCount(const std::string& path) const
{
    return FindSlider(path)->GetTickCount();
}

void SceneLayerContainer::SetVariableManager(SceneVariableManager* manager)
{
    m_variableManager = manager;
    for (const auto& layer : m_layers) {
        layer->SetVariableManager(manager);
    }
}

// Keeps the points of an 11 by 11 grid that lie within 5.5 of (5.5, 5.5). HitTestLayers subtracts
// 5, so the samples span about -5 to +5 around the point, with the disc's centre at +0.5 on each
// axis. Built once on first use.
const std::vector<Vector2>& SceneLayerContainer::GetHitSamples()
{
    static const std::vector<Vector2> samples = [] {
        std::vector<Vector2> list;
        for (int x = 0; x <= 10; ++x) {
            for (int y = 0; y <= 10; ++y) {
                const f32 dx = static_cast<f32>(x) - 5.5f;
                const f32 dy = static_cast<f32>(y) - 5.5f;
                if (std::sqrt(dx * dx + dy * dy) < 5.5f) {
                    list.emplace_back(static_cast<f32>(x), static_cast<f32>(y));
                }
            }
        }
        return list;
    }();
    return samples;
}

// A missing "layers" child is fatal. The optional offset moves the root window, and the overlay, a
// child of the root, is moved back by the same amount to keep its place. Its layer of counter + 2
// lies above every order given out by LoadLayerTree.
void SceneLayerContainer::LoadLayers(XMLNode<char>* root)
{
    XMLNode<char>* layers = root != nullptr ? root->GetChildByName("layers") : nullptr;
    if (layers == nullptr) {
        SceneFatal(StringToWide("(SceneLayerContainer::LoadLayers): node '" + (root != nullptr ? root->GetName() : "") +
                                "doesn't have child 'layers'"));
    }
    Vector2 offset(0.0f, 0.0f);
    if (layers->GetAttribute("offset", offset)) {
        m_rootWindow->SetPosition(offset);
    }
    layers->GetAttribute("mobile_zoom", m_mobileZoom);
    m_counter = 0;
    // The count starts at 0 with start 1, so the first top-level layer gets order 1.
    LoadLayerTree(*layers, "", nullptr, 1);
    m_overlayWindow->SetLayer(static_cast<i32>(m_counter + 2));
    m_overlayWindow->SetPosition(m_overlayWindow->GetPosition() - offset);
}

// Walks depth first, each parent before its children, so m_layers ends up in pre-order. Each layer
// adds 1 plus its extra_height to the shared counter, and its order is counter - start + 1, where
// start is one past the parent's count. Example: top-level A gets count 1 and order 1, its child
// A/B gets start 2, count 2 and order 1, then top-level C gets count 3 and order 3.
void SceneLayerContainer::LoadLayerTree(XMLNode<char>& element, const std::string& parentPath, SceneLayer* parent,
                                        i64 start)
{
    for (int i = 0; i < element.GetChildCount(); ++i) {
        XMLNode<char>& child = *element.GetChild(i);
        const std::string path = parentPath + child.GetName();
        m_counter += 1;
        // An out-of-range value becomes a huge step so that the range check below throws; text
        // that is not a number parses as 0.
        if (const char* extra = child.GetAttribute("extra_height")) {
            errno = 0;
            const long long value = std::strtoll(extra, nullptr, 10);
            m_counter += (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) ? INT64_MAX / 4 : value;
        }
        // Held to half the 32-bit range, so orders (differences of two counts) and the overlay's
        // layer stay 32-bit numbers.
        if (m_counter < INT32_MIN / 2 || m_counter > INT32_MAX / 2) {
            throw Error(StringToWide("Layer '" + path + "': \"extra_height\" takes the layer order out of range!"));
        }
        // Paths join element names with '/', so two siblings with the same name collide and throw.
        if (m_layerMap.count(path) != 0) {
            throw Error(StringToWide("Duplicate layer found '" + path + "'!"));
        }
        const i32 order = static_cast<i32>(m_counter - start + 1);
        m_layers.push_back(std::make_unique<SceneLayer>(path, &child, m_dataKeeper, m_rootWindow, parent, order));
        SceneLayer* layer = m_layers.back().get();
        if (parent == nullptr) {
            m_topLayers.push_back(layer);
        }
        m_layerMap[path] = layer;
        // The child's start is this layer's count + 1, read after this layer has been counted.
        LoadLayerTree(child, path + "/", layer, m_counter + 1);
    }
}

// Resolves a path written relative to the layer at base. With base "menu/panel/button": "/title"
// gives "title" from the root, "label" gives the sibling "menu/panel/label", "./icon" gives the
// child "menu/panel/button/icon", and "../title" becomes "menu/panel/../title" and then
// "menu/title". An empty base looks the path up unchanged.
SceneLayer* SceneLayerContainer::FindLayer(const std::string& path, const std::string& base) const
{
    std::string name = path;
    if (!base.empty() && !name.empty()) {
        if (name[0] == '/') {
            name.erase(0, 1);
        } else {
            const size_t slash = base.rfind('/');
            const std::string parent = slash == std::string::npos ? std::string() : base.substr(0, slash);
            const std::string last = slash == std::string::npos ? base : base.substr(slash + 1);
            if (name.compare(0, 2, "./") == 0) {
                name = last + name.substr(1);
            }
            if (!parent.empty()) {
                name = parent + "/" + name;
            }
        }
    }
    if (!base.empty()) {
        // Each step removes the ".." itself, so the loop ends.
        for (;;) {
            const size_t i = name.find("..");
            // A ".." at the very start has no name before it and stays, so the lookup then finds
            // nothing.
            if (i == std::string::npos || i < 2) {
                break;
            }
            // Erases from the slash before the name that precedes ".." up to the ".." itself.
            // Without such a slash, the leading name, the ".." and the following '/' are removed
            // instead.
            const size_t j = name.rfind('/', i - 2);
            if (j != std::string::npos) {
                name.erase(j, i + 2 - j);
            } else {
                name.erase(0, std::min(i + 3, name.size()));
            }
        }
    }
    const auto found = m_layerMap.find(name);
    return found != m_layerMap.end() ? found->second : nullptr;
}

// Out-of-range indices, negative ones included, return null.
SceneLayer* SceneLayerContainer::GetLayer(i32 index) const
{
    return index >= 0 && index < GetLayerCount() ? m_layers[static_cast<size_t>(index)].get() : nullptr;
}

// Compares the element name, the last path segment, exactly. FindLayersByPathPart instead matches
// any substring of the full path, so "panel" also finds "menu/panel/button".
size_t SceneLayerContainer::FindLayersByName(const std::string& name, std::vector<SceneLayer*>& out) const
{
    out.clear();
    for (const auto& layer : m_layers) {
        if (layer->GetElement() != nullptr && layer->GetElement()->GetName() == name) {
            out.push_back(layer.get());
        }
    }
    return out.size();
}

size_t SceneLayerContainer::FindLayersByPathPart(const std::string& part, std::vector<SceneLayer*>& out) const
{
    out.clear();
    for (const auto& layer : m_layers) {
        if (layer->GetFullPath().find(part) != std::string::npos) {
            out.push_back(layer.get());
        }
    }
    return out.size();
}

// The deepest absolute GUI layer wins. The list is walked backwards and only a strictly larger
// depth replaces the best, so on a tie the layer later in load order wins.
SceneLayer* SceneLayerContainer::HitTestTopmost(const Vector2& point) const
{
    SceneLayer* best = nullptr;
    i32 bestDepth = 0;
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        SceneLayer* layer = it->get();
        if (layer->GetWindow() == nullptr || !layer->HitTest(point)) {
            continue;
        }
        const i32 depth = layer->GetWindow()->GetAbsoluteLayer();
        if (best == nullptr || depth > bestDepth) {
            best = layer;
            bestDepth = depth;
        }
    }
    return best;
}

// Strict mode tests the exact point on every layer. Tolerant mode tests the sample disc, takes a
// layer at its first hit, and skips layers that lend their window, because the layer using it
// already tests that window.
size_t SceneLayerContainer::HitTestLayers(const Vector2& point, std::vector<SceneLayer*>& out, bool tolerant) const
{
    out.clear();
    for (const auto& layer : m_layers) {
        if (!tolerant) {
            if (layer->HitTest(point)) {
                out.push_back(layer.get());
            }
            continue;
        }
        if (layer->GetSelectionUser() != nullptr) {
            continue;
        }
        for (const Vector2& sample : GetHitSamples()) {
            if (layer->HitTest(Vector2(point.x + sample.x - 5.0f, point.y + sample.y - 5.0f))) {
                out.push_back(layer.get());
                break;
            }
        }
    }
    return out.size();
}

// Removes this player's old entries first, so each call rebuilds them. Layers register in reverse
// load order, and only when both hovered and enabled; m_hovered records whether any did.
void SceneLayerContainer::RegisterHoveredLayers(ScenePlayer* player)
{
    HoveredLayerRegistry& registry = HoveredLayerRegistry::Instance();
    registry.RemoveOwner(player);
    m_hovered = false;
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        SceneLayer* layer = it->get();
        if (layer->IsHovered() && layer->IsEnabled()) {
            registry.Register(layer, player);
            m_hovered = true;
        }
    }
}

// Only the registry's front entry counts, and only when it belongs to this player.
SceneLayer* SceneLayerContainer::GetHoveredLayer(ScenePlayer* player) const
{
    const HoveredLayerRegistry::Entry* front = HoveredLayerRegistry::Instance().GetFront();
    return front != nullptr && front->owner == player ? front->layer : nullptr;
}

// The front entry's cursor is used even when it belongs to another player; with no entry, the
// default cursor is returned.
std::string SceneLayerContainer::GetCursorName() const
{
    const HoveredLayerRegistry::Entry* front = HoveredLayerRegistry::Instance().GetFront();
    return front != nullptr ? front->layer->GetCursorName() : m_defaultCursor;
}

void SceneLayerContainer::SetCamera(Camera* camera)
{
    m_camera = camera;
    for (const auto& layer : m_layers) {
        layer->SetCamera(camera);
    }
}

// The list is in pre-order, so parents update before their children.
void SceneLayerContainer::Update()
{
    for (const auto& layer : m_layers) {
        layer->Update();
    }
}

void SceneLayerContainer::SetPaused(bool paused)
{
    for (const auto& layer : m_layers) {
        layer->SetPaused(paused);
    }
}

std::unique_ptr<SceneLayerContainerState> SceneLayerContainer::CreateState() const
{
    auto state = std::make_unique<SceneLayerContainerState>();
    for (const auto& layer : m_layers) {
        state->layers.push_back(layer->CreateState());
    }
    return state;
}

// State records pair with layers by index, that is, by load order, so the state must come from a
// container with the same layer list; a count mismatch is fatal.
void SceneLayerContainer::SaveState(SceneLayerContainerState& state) const
{
    CheckStateCount(state.layers.size(), true);
    for (size_t i = 0; i < m_layers.size(); ++i) {
        m_layers[i]->SaveState(*state.layers[i]);
    }
}

void SceneLayerContainer::LoadState(const SceneLayerContainerState& state)
{
    CheckStateCount(state.layers.size(), false);
    for (size_t i = 0; i < m_layers.size(); ++i) {
        m_layers[i]->LoadState(*state.layers[i]);
    }
}

void SceneLayerContainer::CheckStateCount(size_t stateCount, bool saving) const
{
    if (stateCount == m_layers.size()) {
        return;
    }
    const std::string verb = saving ? "saving" : "loading";
    SceneFatal(StringToWide("Error " + verb + " layer container state: Number of layers in container(" +
                            std::to_string(m_layers.size()) + ") and in state(" + std::to_string(stateCount) +
                            ") is different! Probably wrong state object is used to " + (saving ? "save" : "load") +
                            "."));
}

} // namespace SceneTools
