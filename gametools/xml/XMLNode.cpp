/*
 * Implements the mutable XML tree for both character types and instantiates it for char and
 * wchar_t. AddChild, RemoveChild and Detach keep parent and child links in step: attaching a node
 * first detaches it from any former parent, and a destructor unlinks its node from the parent
 * before deleting the subtree. Name lookups for children and attributes share one search helper
 * over stable, strcmp-ordered lists. Those lists are re-sorted lazily when a flag or a size
 * mismatch shows they are stale. The typed attribute getters go through shared readers that leave
 * the output alone when the attribute is missing.
 */
#include "gametools/xml/XMLNode.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/MathTypes.h"
#include "engine/core/ValueText.h"

namespace GameTools {

namespace {

// The first entry of a name-sorted list whose name equals the key, or the end. Names compare as
// strcmp does (bytes as unsigned values).
template <class Iterator, class NameOf>
Iterator FindFirstByName(Iterator begin, Iterator end, const char* key, NameOf nameOf)
{
    // lower_bound needs the list sorted in the same strcmp order that SortByName produces. It
    // lands on the first entry not less than the key, so among equal names the earliest one is
    // returned.
    const Iterator found = std::lower_bound(begin, end, key, [&](const auto& entry, const char* k) {
        return std::strcmp(nameOf(entry).c_str(), k) < 0;
    });
    // The landing point may hold a greater name or be the end. For example, key "b" in ["a","c"]
    // lands on "c", which fails this equality test and gives end.
    if (found != end && nameOf(*found) == key) {
        return found;
    }
    return end;
}

template <class Entry, class NameOf>
void SortByName(std::vector<Entry>& list, NameOf nameOf)
{
    // A stable sort keeps entries with equal names in their previous relative order, which is what
    // lets FindFirstByName return the earliest of several same-named entries.
    std::stable_sort(list.begin(), list.end(), [&](const Entry& a, const Entry& b) {
        return std::strcmp(nameOf(a).c_str(), nameOf(b).c_str()) < 0;
    });
}

// A typed getter: converts the first attribute of that name into out; false, out untouched, when
// there is none.
template <class T, class Out, class Convert>
bool ReadAttribute(const XMLNode<T>& node, const char* name, Out& out, Convert convert)
{
    // The name lookup may sort the attribute list first. A missing name returns before convert
    // runs, so out keeps the caller's prior value.
    const T* value = node.GetAttribute(name);
    if (value == nullptr) {
        return false;
    }
    convert(std::basic_string<T>(value), out);
    return true;
}

// The 8-bit tree's typed getters. The wide instance never reaches them (they are constrained to
// char), but some compilers instantiate constrained members for an explicit instantiation too.
template <class T, class Out>
bool ReadNarrow(const XMLNode<T>& node, const char* name, Out& out,
                std::type_identity_t<void (*)(const char*, Out&)> convert)
{
    // This branch is chosen at compile time. Only the char tree calls the converter, and it passes
    // the stored text directly without copying it into a string. The wide branch compiles to a
    // plain false.
    if constexpr (std::is_same_v<T, char>) {
        const char* value = node.GetAttribute(name);
        if (value == nullptr) {
            return false;
        }
        convert(value, out);
        return true;
    } else {
        return false;
    }
}

template <class T>
std::basic_string<T> CopyOrEmpty(const T* text)
{
    // Null and an empty text both give an empty string. Callers that must tell them apart track
    // presence separately, as m_hasValue does.
    return text != nullptr ? std::basic_string<T>(text) : std::basic_string<T>();
}

} // namespace

template <class T>
XMLNode<T>::XMLNode(const char* name, const T* value, XMLNode* parent)
    : m_name(name != nullptr ? name : ""), m_value(CopyOrEmpty(value)), m_hasValue(value != nullptr)
{
    // AddChild makes the parent the owner, and deleting the parent deletes the node, so a node
    // given a parent must have been created with new.
    if (parent != nullptr) {
        parent->AddChild(this);
    }
}

// Unlike the pointer form, this constructor always marks the value present, even for an empty
// string.
template <class T>
XMLNode<T>::XMLNode(const std::string& name, const String& value, XMLNode* parent)
    : m_name(name), m_value(value), m_hasValue(true)
{
    if (parent != nullptr) {
        parent->AddChild(this);
    }
}

template <class T>
XMLNode<T>::XMLNode(const XMLNode& other)
    : m_name(other.m_name), m_value(other.m_value), m_hasValue(other.m_hasValue), m_attributes(other.m_attributes),
      m_attributesSorted(other.m_attributesSorted), m_childrenSorted(false)
{
    // Breadth by breadth with an explicit list of (source, copy) pairs still to fill.
    std::vector<std::pair<const XMLNode*, XMLNode*>> pending{{&other, this}};
    // Each popped pair copies one source node's direct children under its copy, then queues those
    // children so their own children are copied on a later turn. The pending vector takes the
    // place of the call stack.
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        copy->m_children.reserve(source->m_children.size());
        for (const XMLNode* child : source->m_children) {
            // The copy is built with no parent and linked by hand through m_parent and push_back
            // instead of AddChild. No Detach runs, and the children keep the source's order.
            auto* node = new XMLNode(child->m_name.c_str(), nullptr);
            node->m_value = child->m_value;
            node->m_hasValue = child->m_hasValue;
            node->m_attributes = child->m_attributes;
            node->m_attributesSorted = child->m_attributesSorted;
            // The sorted child copy is not carried over, so the flag is cleared to force a rebuild
            // on the first name lookup.
            node->m_childrenSorted = false;
            node->m_parent = copy;
            copy->m_children.push_back(node);
            pending.emplace_back(child, node);
        }
    }
}

template <class T>
XMLNode<T>::~XMLNode()
{
    // Unlinking from the parent first keeps the parent from holding a pointer to a deleted node.
    Detach();
    // Every descendant is unlinked before it is deleted, so no destructor below recurses.
    std::vector<XMLNode*> doomed = std::move(m_children);
    // A moved-from vector is only guaranteed to be valid, not empty, so it is cleared explicitly.
    m_children.clear();
    while (!doomed.empty()) {
        XMLNode* node = doomed.back();
        doomed.pop_back();
        // The node's children are taken into doomed, then its lists are emptied and its parent
        // link cleared. Its own destructor's Detach and loop then find nothing to do. A chain of
        // 10000 nested nodes is therefore deleted by this loop with only one destructor frame
        // active at a time.
        doomed.insert(doomed.end(), node->m_children.begin(), node->m_children.end());
        node->m_children.clear();
        node->m_sortedChildren.clear();
        node->m_parent = nullptr;
        delete node;
    }
}

template <class T>
void XMLNode<T>::Detach()
{
    if (m_parent != nullptr) {
        XMLNode* parent = m_parent;
        // The link is cleared before RemoveChild, so the node is already parentless while its
        // former parent's list is updated.
        m_parent = nullptr;
        parent->RemoveChild(this);
    }
}

template <class T>
void XMLNode<T>::CopyString(String& target, bool& present, const T* text)
{
    target = CopyOrEmpty(text);
    present = text != nullptr;
}

template <class T>
void XMLNode<T>::SetValue(const T* value)
{
    CopyString(m_value, m_hasValue, value);
}

template <class T>
void XMLNode<T>::SetValue(const String& value)
{
    m_value = value;
    m_hasValue = true;
}

template <class T>
XMLNode<T>* XMLNode<T>::GetChild(int index) const
{
    // For example, with three children, index 3 or -1 gives null.
    if (index < 0 || static_cast<size_t>(index) >= m_children.size()) {
        return nullptr;
    }
    return m_children[static_cast<size_t>(index)];
}

template <class T>
XMLNode<T>* XMLNode<T>::GetChildByName(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    // The sorted copy is rebuilt when it is flagged stale or when its size no longer matches the
    // child list. Because both members are mutable, this also works on a const node.
    if (!m_childrenSorted || m_sortedChildren.size() != m_children.size()) {
        m_sortedChildren = m_children;
        SortByName(m_sortedChildren, [](const XMLNode* node) -> const std::string& { return node->m_name; });
        m_childrenSorted = true;
    }
    const auto nameOf = [](const XMLNode* node) -> const std::string& { return node->m_name; };
    const auto found = FindFirstByName(m_sortedChildren.begin(), m_sortedChildren.end(), name, nameOf);
    return found != m_sortedChildren.end() ? *found : nullptr;
}

template <class T>
XMLNode<T>* XMLNode<T>::AddChild(XMLNode* node)
{
    // Null or the node itself is returned unchanged without being attached.
    if (node == nullptr || node == this) {
        return node;
    }
    // Detaching also covers a node already under this parent: it is taken out and re-appended, so
    // re-adding a child moves it to the end.
    node->Detach();
    m_children.push_back(node);
    node->m_parent = this;
    m_childrenSorted = false;
    return node;
}

template <class T>
XMLNode<T>* XMLNode<T>::AddChild(const char* name, const T* value)
{
    // From here on this node owns the new one; the returned pointer is for further use, not for
    // deleting.
    return AddChild(new XMLNode(name, value));
}

template <class T>
void XMLNode<T>::RemoveChild(XMLNode* node)
{
    // Only the first occurrence is removed, and a node not in the list is ignored.
    const auto found = std::find(m_children.begin(), m_children.end(), node);
    if (found == m_children.end()) {
        return;
    }
    m_children.erase(found);
    m_childrenSorted = false;
    // The link is cleared only when it still points here, so a call from Detach, which has already
    // cleared it, leaves it alone.
    if (node->m_parent == this) {
        node->m_parent = nullptr;
    }
}

template <class T>
void XMLNode<T>::AppendAttribute(const std::string& name, const String& value)
{
    m_attributes.push_back(Attribute{name, value});
    // A single attribute is trivially in order, so only a second or later append clears the flag.
    if (m_attributes.size() >= 2) {
        m_attributesSorted = false;
    }
}

template <class T>
void XMLNode<T>::AppendAttribute(const char* name, const T* value)
{
    AppendAttribute(std::string(name != nullptr ? name : ""), CopyOrEmpty(value));
}

template <class T>
void XMLNode<T>::SetAttribute(const std::string& name, const String& value)
{
    // The pointer is const only because FindByName also serves const lookups; the list belongs to
    // this non-const node. Replacing the value keeps the name, and so the sort order, unchanged.
    if (const Attribute* found = FindByName(name.c_str())) {
        const_cast<Attribute*>(found)->value = value;
        return;
    }
    AppendAttribute(name, value);
}

template <class T>
void XMLNode<T>::SetAttribute(const char* name, const T* value)
{
    SetAttribute(std::string(name != nullptr ? name : ""), CopyOrEmpty(value));
}

template <class T>
const std::string& XMLNode<T>::GetAttributeName(int index) const
{
    // A static empty string gives an out-of-range index a reference that stays valid after the
    // call.
    static const std::string empty;
    if (index < 0 || static_cast<size_t>(index) >= m_attributes.size()) {
        return empty;
    }
    return m_attributes[static_cast<size_t>(index)].name;
}

template <class T>
const typename XMLNode<T>::String& XMLNode<T>::GetAttributeValue(int index) const
{
    static const String empty;
    if (index < 0 || static_cast<size_t>(index) >= m_attributes.size()) {
        return empty;
    }
    return m_attributes[static_cast<size_t>(index)].value;
}

template <class T>
const typename XMLNode<T>::Attribute* XMLNode<T>::FindByName(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    const auto nameOf = [](const Attribute& a) -> const std::string& { return a.name; };
    // Sorting reorders the attribute list in place, so the indexes used by GetAttributeName and
    // GetAttributeValue can change after any lookup on an unsorted list.
    if (!m_attributesSorted) {
        SortByName(m_attributes, nameOf);
        m_attributesSorted = true;
    }
    const auto found = FindFirstByName(m_attributes.begin(), m_attributes.end(), name, nameOf);
    return found != m_attributes.end() ? &*found : nullptr;
}

template <class T>
bool XMLNode<T>::HasAttribute(const char* name) const
{
    return FindByName(name) != nullptr;
}

template <class T>
const T* XMLNode<T>::GetAttribute(const char* name) const
{
    const Attribute* found = FindByName(name);
    // The returned pointer refers to the stored string and may stop being valid once the list is
    // appended to or re-sorted.
    return found != nullptr ? found->value.c_str() : nullptr;
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, String& out) const
{
    return ReadAttribute(*this, name, out, [](const String& v, String& o) { o = v; });
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, bool& out) const
{
    return ReadAttribute(*this, name, out, [](const String& v, bool& o) {
        // The converter is picked at compile time by character type, so the wide tree uses the
        // wide-text form.
        if constexpr (std::is_same_v<T, char>) {
            o = LumoraEngine::StringToBool(v);
        } else {
            o = LumoraEngine::StringToBoolW(v);
        }
    });
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, int& out) const requires std::is_same_v<T, char>
{
    // The narrow getters pass the stored text straight to the engine converters, here in base 10.
    return ReadNarrow(*this, name, out, [](const char* v, int& o) { o = LumoraEngine::StringToInt(v, 10); });
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, unsigned& out) const requires std::is_same_v<T, char>
{
    return ReadNarrow(*this, name, out, [](const char* v, unsigned& o) { o = LumoraEngine::StringToUInt(v, 10); });
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, float& out) const requires std::is_same_v<T, char>
{
    return ReadNarrow(*this, name, out, [](const char* v, float& o) { o = LumoraEngine::StringToFloat(v); });
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, LumoraEngine::Vector2& out) const requires std::is_same_v<T, char>
{
    return ReadNarrow(*this, name, out, [](const char* v, LumoraEngine::Vector2& o) { LumoraEngine::ParseVector2(v, o); });
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, LumoraEngine::Color& out) const requires std::is_same_v<T, char>
{
    return ReadNarrow(*this, name, out, [](const char* v, LumoraEngine::Color& o) { LumoraEngine::ParseColor(v, o); });
}

template <class T>
bool XMLNode<T>::GetAttribute(const char* name, LumoraEngine::Point& out) const requires std::is_same_v<T, char>
{
    return ReadNarrow(*this, name, out, [](const char* v, LumoraEngine::Point& o) { LumoraEngine::StringToIntPair(v, o); });
}

// These explicit instantiations for both character types match the extern declarations, so other
// files do not instantiate the members themselves.
template class XMLNode<char>;
template class XMLNode<wchar_t>;

} // namespace GameTools
