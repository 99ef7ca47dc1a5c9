#pragma once

#include <string>
#include <type_traits>
#include <vector>

namespace LumoraEngine {
struct Vector2;
struct Color;
struct Point;
} // namespace LumoraEngine

namespace GameTools {

// One element of a mutable XML tree: an 8-bit name, one text value, attributes and children in
// document order. T is the character type of the value and the attribute values: char (UTF-8) or
// wchar_t (wide). A node owns its attributes and its children; deleting a node deletes its subtree.
//
// Lookups by name go through lazily sorted copies and find, among equal names, the first in
// document order. A lookup sorts the attribute list itself (access by index and the writer then see
// name order); the child list keeps document order, only its sorted copy is rebuilt.
//
// Copying, deleting and writing walk the tree without recursion, so a deep tree cannot exhaust the
// stack.
template <class T>
class XMLNode {
public:
    using String = std::basic_string<T>;

    // Copies name and value (a null value stays absent); with a parent, appends itself to it.
    XMLNode(const char* name, const T* value, XMLNode* parent = nullptr);
    XMLNode(const std::string& name, const String& value, XMLNode* parent = nullptr);
    // Deep copy: name, value, attributes in the source's current order (and its sorted flag) and
    // every child; the copy has no parent and an unsorted, empty child copy.
    XMLNode(const XMLNode& other);
    XMLNode& operator=(const XMLNode&) = delete;
    // Detaches the node from its parent and deletes the subtree.
    virtual ~XMLNode();

    // A new deep copy of the node, owned by the caller.
    XMLNode* CopyDeep() const { return new XMLNode(*this); }

    const std::string& GetName() const { return m_name; }
    // The value; empty when absent.
    const String& GetValue() const { return m_value; }
    bool HasValue() const { return m_hasValue; }
    // Replaces the value by a copy; null leaves it absent.
    void SetValue(const T* value);
    void SetValue(const String& value);
    XMLNode* GetParent() const { return m_parent; }

    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // Document order; null outside 0..count-1.
    XMLNode* GetChild(int index) const;
    // The first child of that name in document order, or null.
    XMLNode* GetChildByName(const char* name) const;
    XMLNode* GetChildByName(const std::string& name) const { return GetChildByName(name.c_str()); }
    // Detaches the node from a former parent, appends it and returns it.
    XMLNode* AddChild(XMLNode* node);
    // Creates a node, appends it and returns it.
    XMLNode* AddChild(const char* name, const T* value);
    // Removes the node from the children without deleting it; clears its parent link when it was
    // this node.
    void RemoveChild(XMLNode* node);

    // Replaces the value of the first attribute of that name, or appends a new one.
    void SetAttribute(const char* name, const T* value);
    void SetAttribute(const std::string& name, const String& value);
    // Appends without looking up (the parser's form: repeated attributes are all kept).
    void AppendAttribute(const char* name, const T* value);
    void AppendAttribute(const std::string& name, const String& value);

    int GetAttributeCount() const { return static_cast<int>(m_attributes.size()); }
    // By index in the list's current order; an index outside the list gives an empty text.
    const std::string& GetAttributeName(int index) const;
    const String& GetAttributeValue(int index) const;

    bool HasAttribute(const char* name) const;
    // The value of the first attribute of that name, or null.
    const T* GetAttribute(const char* name) const;
    // Typed getters: when the attribute is absent the output is left untouched (the caller's
    // default) and false is returned; otherwise the output is overwritten.
    bool GetAttribute(const char* name, String& out) const;
    // A decimal integer as a 32-bit atol reads it; true when not 0 (the word true reads false).
    bool GetAttribute(const char* name, bool& out) const;
    bool GetAttribute(const char* name, int& out) const requires std::is_same_v<T, char>;
    bool GetAttribute(const char* name, unsigned& out) const requires std::is_same_v<T, char>;
    bool GetAttribute(const char* name, float& out) const requires std::is_same_v<T, char>;
    // Number lists (runs of letters, digits, "+", "-" and "." separated by anything else): the
    // output is zeroed first, missing numbers stay 0 (three colour numbers give alpha 0).
    bool GetAttribute(const char* name, LumoraEngine::Vector2& out) const requires std::is_same_v<T, char>;
    bool GetAttribute(const char* name, LumoraEngine::Color& out) const requires std::is_same_v<T, char>;
    bool GetAttribute(const char* name, LumoraEngine::Point& out) const requires std::is_same_v<T, char>;

private:
    struct Attribute {
        std::string name;
        String value;
    };

    // The first attribute of that name (the list sorted first when it is not), or null.
    const Attribute* FindByName(const char* name) const;
    // Replaces a string by a copy of text; null leaves it empty and absent.
    static void CopyString(String& target, bool& present, const T* text);
    void Detach();

    std::string m_name;
    String m_value;
    bool m_hasValue = false;
    // Sorted by a lookup; appending a second entry marks it unsorted.
    mutable std::vector<Attribute> m_attributes;
    mutable bool m_attributesSorted = true;
    std::vector<XMLNode*> m_children;
    // Name-sorted copy of the children for lookups, rebuilt when stale.
    mutable std::vector<XMLNode*> m_sortedChildren;
    mutable bool m_childrenSorted = true;
    XMLNode* m_parent = nullptr;
};

extern template class XMLNode<char>;
extern template class XMLNode<wchar_t>;

} // namespace GameTools
