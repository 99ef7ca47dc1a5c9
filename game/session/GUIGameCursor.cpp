/*
 * Reads the cursor list from CursorsFile into a map keyed by element name, numbering the elements
 * in file order, and registers cursor windows with the base class under those numbers. Only the
 * default cursor gets a window at construction; CreateCursorWindows makes the rest. A text caption
 * follows the pointer, and Update flips between the "default" and "click" cursors as the left
 * mouse button goes down and up.
 */
#include "game/session/GUIGameCursor.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/Shader.h"
#include "game/session/GameData.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

constexpr const char* kDefault = "default";
constexpr const char* kClick = "click";
constexpr i32 kCaptionLayer = 200;

} // namespace

GUIGameCursor::GUIGameCursor(GameData* resources, GUIWindow* parent) : GUIGameCursorBase(parent), m_resources(resources)
{
    GameTools::XMLNode<char>* root = nullptr;
    try {
        // A parse failure is fatal; a parse that yields no tree leaves the map empty, and the
        // default cursor's lookup below then only logs.
        GameTools::XMLParser().LoadFile(CursorsFile, root);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    std::unique_ptr<GameTools::XMLNode<char>> tree(root);
    i32 index = 0;
    for (int i = 0; tree != nullptr && i < tree->GetChildCount(); ++i) {
        const GameTools::XMLNode<char>* element = tree->GetChild(i);
        if (element->GetName().empty()) {
            continue; // text between the elements
        }
        auto info = std::make_unique<CursorInfo>();
        // The index counts elements only, so the first element in the file gets 0, whatever its
        // name.
        info->index = index++;
        element->GetAttribute("resource_id", info->resourceId);
        element->GetAttribute("size", info->size);
        element->GetAttribute("offset", info->offset);
        // emplace keeps the first of two elements with the same name, yet the second has still
        // used up an index.
        m_cursorInfos.emplace(element->GetName(), std::move(info));
    }
    CreateCursorWindow(kDefault);
    SetCursor(kDefault);
    GUIManager* gui = GUIManager::Instance();
    m_caption = gui->CreateTextLabel(Vector2(0.0f, 0.0f), m_captionSize, nullptr, nullptr, m_parent);
    m_caption->SetVisible(false);
    m_caption->SetFont("button");
    m_caption->SetLayer(kCaptionLayer);
}

GUIGameCursor::~GUIGameCursor()
{
    // The label is destroyed only while a GUI manager still exists.
    if (m_caption != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyTextLabel(m_caption);
        }
    }
}

const GUIGameCursor::CursorInfo* GUIGameCursor::GetCursorInfo(const std::string& name) const
{
    const auto it = m_cursorInfos.find(name);
    if (it == m_cursorInfos.end()) {
        LogErrorText(L"(GUIGameCursor::GetCursorInfo): Failed to find '" + StringToWide(name) + L"' cursor");
        return nullptr;
    }
    return it->second.get();
}

void GUIGameCursor::CreateCursorWindow(const std::string& name)
{
    const CursorInfo* info = GetCursorInfo(name);
    if (info == nullptr) {
        return;
    }
    // Each cursor's material is the shader "ui/cursors/<name>", or none without game data.
    const ShaderDescriptor* material = m_resources != nullptr ? m_resources->GetShader("ui/cursors/" + name) : nullptr;
    GUIWindow* window = GUIManager::Instance()->CreateWindow(Vector2(0.0f, 0.0f), info->size, nullptr, material, m_parent);
    AddCursor(info->index, static_cast<i32>(info->resourceId), window, info->offset);
}

void GUIGameCursor::CreateCursorWindows()
{
    for (const auto& [name, info] : m_cursorInfos) {
        if (name != kDefault) {
            CreateCursorWindow(name);
        }
    }
}

void GUIGameCursor::SetCursor(const std::string& name)
{
    // An empty name selects the default cursor; an unknown name is still stored as current but
    // only logged, leaving the base on its previous cursor.
    m_current = name.empty() ? kDefault : name;
    const CursorInfo* info = GetCursorInfo(m_current);
    if (info == nullptr) {
        return;
    }
    GUIGameCursorBase::SetCursor(info->index);
    // In custom mode the caption is hidden whenever the cursor numbered 0 is chosen.
    if (info->index == 0 && IsCustom() && m_caption != nullptr) {
        m_caption->SetVisible(false);
    }
}

void GUIGameCursor::SetVisible(bool visible)
{
    Show(visible);
    if (IsCustom() && m_caption != nullptr) {
        m_caption->SetVisible(visible);
    }
}

void GUIGameCursor::ShowDefault()
{
    SetVisible(true);
    SetCursor("default");
}

void GUIGameCursor::SetParentWindow(GUIWindow* window)
{
    if (m_caption != nullptr) {
        // Only the caption moves to the new parent; the cursor windows keep theirs.
        m_caption->SetParent(window);
    }
}

bool GUIGameCursor::Update()
{
    const Controls* controls = Controls::Instance();
    const bool held = controls != nullptr && controls->IsKeyDown("MOUSE1");
    // Only these two cursors swap, so any other cursor set while the button is held stays.
    if (m_current == kDefault && held) {
        SetCursor(kClick);
    } else if (m_current == kClick && !held) {
        SetCursor(kDefault);
    }
    if (const GUIManager* gui = GUIManager::Instance(); gui != nullptr && m_caption != nullptr) {
        const Vector2 pointer = gui->GetCursorPosition(0);
        // Each frame the caption sits at the pointer plus the caption offset.
        m_caption->SetPosition(Vector2(pointer.x + m_captionOffset.x, pointer.y + m_captionOffset.y));
    }
    return GUIGameCursorBase::Update();
}

} // namespace TheGame
