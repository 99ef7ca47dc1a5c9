/*
 * Loads XML text into XMLNode trees through pugixml and writes such trees back out as indented
 * XML, for both 8-bit and wide trees. Files and strings both reach ParseBuffer, which runs the
 * library parse. It turns a missing root element into a null result and any other failure into a
 * FileError carrying the offset. It then hands the library document to a converter that builds the
 * tree iteratively under a nesting limit. Saving opens a text file through the global file
 * manager, writes the declaration, and walks the tree with an explicit stack, escaping values and
 * choosing a quote per attribute.
 */
#include "gametools/xml/XMLParser.h"

#include <memory>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileTextual.h"

namespace GameTools {

using LumoraEngine::FileError;
using LumoraEngine::FileManager;
using LumoraEngine::FileTextual;

namespace {

// Only these: the library's default also rewrites white space inside attribute values.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;

template <class T>
std::basic_string<T> ValueOf(const char* utf8);

// The 8-bit tree stores the library's UTF-8 text unchanged, while the wide tree converts it with
// pugi::as_wide.
template <>
std::string ValueOf<char>(const char* utf8)
{
    return utf8;
}

template <>
std::wstring ValueOf<wchar_t>(const char* utf8)
{
    return pugi::as_wide(utf8);
}

[[noreturn]] void ThrowFormatError(const std::wstring& where, long long offset, const char* description)
{
    throw FileError(L"XML format error in " + where + L" at position " + std::to_wstring(offset) + L": " +
                    LumoraEngine::CStringToWide(description));
}

template <class T>
XMLNode<T>* NewNode(const pugi::xml_node& source)
{
    // child_value gives the text of the node's first text or CDATA child, or an empty string. Its
    // c_str() is never null, so each converted node's value counts as present.
    auto* node = new XMLNode<T>(source.name(), ValueOf<T>(source.child_value()).c_str());
    for (const pugi::xml_attribute& attribute : source.attributes()) {
        // Attributes are appended rather than set, so repeated names are all kept in source order.
        node->AppendAttribute(attribute.name(), ValueOf<T>(attribute.value()).c_str());
    }
    return node;
}

// Converts the parsed document without recursion: every node is created (with its attributes) in
// document order under its parent, and its children are queued for the same.
template <class T>
XMLNode<T>* ConvertDocument(const pugi::xml_document& document, const std::wstring& where)
{
    pugi::xml_node first = document.first_child();
    if (!first) {
        return nullptr;
    }
    // Every created node is attached at once through AddChild. Holding the root in a unique_ptr
    // therefore deletes the whole partial tree when a depth error is thrown further down.
    std::unique_ptr<XMLNode<T>> root(NewNode<T>(first));
    struct Pending {
        pugi::xml_node source;
        XMLNode<T>* node;
        int depth;
    };
    std::vector<Pending> pending;
    // Each node's children are created together, in document order, when the node is expanded.
    const auto expand = [&](const Pending& item) {
        for (pugi::xml_node child = item.source.first_child(); child; child = child.next_sibling()) {
            // Depth counts the node being expanded, with the root at 1. A node at depth MaxDepth
            // may exist, but any child of it throws. With a limit of 3, root→a→b is accepted and a
            // child under b fails.
            if (item.depth >= XMLParser::MaxDepth) {
                ThrowFormatError(where, child.offset_debug(),
                                 ("elements nested deeper than " + std::to_string(XMLParser::MaxDepth) + " levels").c_str());
            }
            // The child is attached here, in order, and only queued for its own expansion. All
            // siblings are attached within one call, so the stack order of later expansions does
            // not disturb document order.
            pending.push_back({child, item.node->AddChild(NewNode<T>(child)), item.depth + 1});
        }
    };
    expand({first, root.get(), 1});
    // Later top-level nodes hang under the first one, after its own children.
    for (pugi::xml_node top = first.next_sibling(); top; top = top.next_sibling()) {
        // These nodes get depth 2 because they now sit one level under the root.
        pending.push_back({top, root->AddChild(NewNode<T>(top)), 2});
    }
    while (!pending.empty()) {
        // The item is copied out before popping because expand pushes onto the same vector, which
        // could reallocate under a reference.
        const Pending item = pending.back();
        pending.pop_back();
        expand(item);
    }
    // The caller takes ownership of the returned tree.
    return root.release();
}

template <class T>
using Converter = XMLNode<T>* (*)(const pugi::xml_document&, const std::wstring&);

template <class T>
XMLNode<T>* ParseBuffer(const void* data, size_t size, const std::wstring& where, Converter<T> convert)
{
    pugi::xml_document document;
    // A zero-size buffer is passed as an empty literal so the library gets a non-null data
    // pointer.
    const pugi::xml_parse_result result =
        document.load_buffer(size > 0 ? data : "", size, ParseOptions, pugi::encoding_auto);
    // Empty or element-free text gives a null root rather than an error.
    if (result.status == pugi::status_no_document_element) {
        return nullptr;
    }
    if (!result) {
        ThrowFormatError(where, static_cast<long long>(result.offset), result.description());
    }
    return convert(document, where);
}

template <class T>
void ParseFile(FileTextual& file, const std::wstring& name, XMLNode<T>*& root, Converter<T> convert)
{
    // The root is reset first, so if parsing throws the caller is left with null rather than a
    // stale pointer.
    root = nullptr;
    const std::wstring where = L"file '" + name + L"'";
    // A non-null GetData means the content is already in memory, and it is parsed directly with
    // the size from GetSize.
    if (const LumoraEngine::u8* data = file.GetData()) {
        root = ParseBuffer<T>(data, file.GetSize(), where, convert);
        return;
    }
    // Too large for the read-ahead: the text is read whole (as UTF-8, lines joined with CR LF,
    // which the parser's end-of-line rule reads alike).
    std::string text;
    file.ReadAll(text);
    root = ParseBuffer<T>(text.data(), text.size(), where, convert);
}

FileManager& Files()
{
    // Every load and save needs the global file manager. Without one, a FileError is thrown before
    // any file is opened.
    FileManager* files = FileManager::Instance();
    if (files == nullptr) {
        throw FileError(L"XMLParser: there is no file manager");
    }
    return *files;
}

// ---------------------------------------------------------------------------------------------
// Writing

template <class T>
std::basic_string<T> Escaped(const std::basic_string<T>& value, T quote)
{
    std::basic_string<T> out;
    out.reserve(value.size());
    for (const T c : value) {
        // Ampersand and less-than are always escaped; greater-than is left as it is.
        if (c == T('&')) {
            out += T('&'), out += T('a'), out += T('m'), out += T('p'), out += T(';');
        } else if (c == T('<')) {
            out += T('&'), out += T('l'), out += T('t'), out += T(';');
        } else if (quote != T(0) && c == quote) {
            const char* entity = c == T('"') ? "&quot;" : "&apos;";
            for (const char* e = entity; *e != '\0'; ++e) {
                out += T(*e);
            }
        } else {
            out += c;
        }
    }
    return out;
}

void Put(FileTextual& file, const std::string& text)
{
    file.WriteString(text);
}

void Put(FileTextual& file, const std::wstring& text)
{
    file.WriteWString(text);
}

template <class T>
std::basic_string<T> NameText(const std::string& name);

template <>
std::string NameText<char>(const std::string& name)
{
    return name;
}

template <>
std::wstring NameText<wchar_t>(const std::string& name)
{
    return LumoraEngine::StringToWide(name);
}

// 8-bit text is written as wide text into a UTF-16 file, so one form serves both trees.
void Indent(FileTextual& file, int level)
{
    // Each indentation starts a new line, then writes two spaces per level, so level 3 gives six
    // spaces.
    file.WriteNewLine();
    file.WriteString(std::string(static_cast<size_t>(level) * 2, ' '));
}

// Opens a node: "<name attributes" and either "/>" (finished) or ">" + value. False when the node
// needs no closing tag.
template <class T>
bool OpenNode(FileTextual& file, const XMLNode<T>& node, int level)
{
    Indent(file, level);
    std::basic_string<T> line;
    line += T('<');
    line += NameText<T>(node.GetName());
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        const std::basic_string<T>& value = node.GetAttributeValue(i);
        // Double quotes are used unless the value itself contains one.
        const T quote = value.find(T('"')) != std::basic_string<T>::npos ? T('\'') : T('"');
        line += T(' ');
        line += NameText<T>(node.GetAttributeName(i));
        line += T('=');
        line += quote;
        line += Escaped(value, quote);
        line += quote;
    }
    // A node with no children and an empty value closes itself, even when its value is marked
    // present.
    if (node.GetChildCount() == 0 && node.GetValue().empty()) {
        line += T('/');
        line += T('>');
        Put(file, line);
        return false;
    }
    line += T('>');
    // The value follows the opening tag on the same line, with no quote escaping.
    line += Escaped(node.GetValue(), T(0));
    Put(file, line);
    return true;
}

template <class T>
void CloseNode(FileTextual& file, const XMLNode<T>& node, int level)
{
    // Only a node without text puts its closing tag on a new indented line. With text, the tag is
    // appended where the output stands: after the value, or after the last child's line.
    if (node.GetValue().empty()) {
        Indent(file, level);
    }
    std::basic_string<T> tag;
    tag += T('<');
    tag += T('/');
    tag += NameText<T>(node.GetName());
    tag += T('>');
    Put(file, tag);
}

// Writes the tree without recursion. A nameless node writes nothing of its own and its children
// stand at its level.
template <class T>
void WriteTree(FileTextual& file, const XMLNode<T>& root, int rootLevel)
{
    struct Frame {
        const XMLNode<T>* node;
        int level;
        int next;
    };
    // next is -1 until the node has been opened, and from then on it is the index of the next
    // child to visit.
    std::vector<Frame> stack{{&root, rootLevel, -1}};
    while (!stack.empty()) {
        // frame is a reference into the stack. The branch that pushes ends with continue, so frame
        // is never used after a possible reallocation.
        Frame& frame = stack.back();
        const bool named = !frame.node->GetName().empty();
        if (frame.next < 0) {
            frame.next = 0;
            // A self-closed node has no children to visit and no closing tag, so it is popped at
            // once.
            if (named && !OpenNode(file, *frame.node, frame.level)) {
                stack.pop_back();
                continue;
            }
        }
        if (frame.next < frame.node->GetChildCount()) {
            const XMLNode<T>* child = frame.node->GetChild(frame.next++);
            // Children of a nameless node stay at its level, so a nameless root writes its
            // children at the root level.
            const int level = named ? frame.level + 1 : frame.level;
            stack.push_back({child, level, -1});
            continue;
        }
        if (named) {
            CloseNode(file, *frame.node, frame.level);
        }
        stack.pop_back();
    }
}

template <class T>
void SaveTree(const XMLNode<T>& root, const std::wstring& path, LumoraEngine::i32 encoding, const char* declaration,
              void (*write)(FileTextual&, const XMLNode<T>&, int))
{
    // Close runs after the tree is written; if writing throws, the unique_ptr still destroys the
    // file object.
    std::unique_ptr<FileTextual> file = Files().OpenText(path, true, encoding);
    file->WriteString(declaration);
    file->WriteNewLine();
    write(*file, root, 0);
    file->Close();
}

} // namespace

XMLParser::~XMLParser() = default;

// These wrappers have the Converter signature and give ParseFile and ParseBuffer a plain function
// pointer for each character type.
XMLNode<char>* XMLParser::ConvertTree(const pugi::xml_document& document, const std::wstring& where)
{
    return ConvertDocument<char>(document, where);
}

XMLNode<wchar_t>* XMLParser::ConvertTreeWide(const pugi::xml_document& document, const std::wstring& where)
{
    return ConvertDocument<wchar_t>(document, where);
}

void XMLParser::WriteNode(FileTextual& file, const XMLNode<char>& node, int level)
{
    WriteTree(file, node, level);
}

void XMLParser::WriteNodeWide(FileTextual& file, const XMLNode<wchar_t>& node, int level)
{
    WriteTree(file, node, level);
}

void XMLParser::WriteIndent(FileTextual& file, int level)
{
    Indent(file, level);
}

void XMLParser::LoadFile(const std::string& path, XMLNode<char>*& root)
{
    root = nullptr;
    // The 8-bit path is converted to wide text only for error messages.
    std::unique_ptr<FileTextual> file = Files().OpenTextRead(path, FileTextual::EncodingAnsi);
    ParseFile(*file, LumoraEngine::StringToWide(path), root, &ConvertTree);
}

void XMLParser::LoadFileWide(const std::wstring& path, XMLNode<char>*& root)
{
    root = nullptr;
    // This works like LoadFile but opens the file by a wide path; the tree is still 8-bit.
    std::unique_ptr<FileTextual> file = Files().OpenText(path, false, FileTextual::EncodingAnsi);
    ParseFile(*file, path, root, &ConvertTree);
}

void XMLParser::LoadFile(const std::string& path, XMLNode<wchar_t>*& root)
{
    root = nullptr;
    std::unique_ptr<FileTextual> file = Files().OpenTextRead(path, FileTextual::EncodingAnsi);
    ParseFile(*file, LumoraEngine::StringToWide(path), root, &ConvertTreeWide);
}

void XMLParser::Parse(FileTextual& file, XMLNode<char>*& root)
{
    // This parses an already opened file and names it by its own path in error messages. ParseFile
    // resets root.
    ParseFile(file, file.GetPath(), root, &ConvertTree);
}

void XMLParser::ParseWide(FileTextual& file, XMLNode<wchar_t>*& root)
{
    ParseFile(file, file.GetPath(), root, &ConvertTreeWide);
}

void XMLParser::ParseString(const std::string& text, XMLNode<char>*& root)
{
    root = nullptr;
    // The whole input text goes into the error location, so a format error on a long string
    // carries all of it in the message.
    root = ParseBuffer<char>(text.data(), text.size(), L"string '" + LumoraEngine::StringToWide(text) + L"'", &ConvertTree);
}

void XMLParser::SaveFile(const XMLNode<char>& root, const std::wstring& path)
{
    // The 8-bit tree is saved with the ANSI encoding and a declaration naming windows-1251.
    SaveTree(root, path, FileTextual::EncodingAnsi, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>", &WriteNode);
}

void XMLParser::SaveFileWide(const XMLNode<wchar_t>& root, const std::wstring& path)
{
    // The wide tree is saved as UTF-16 little-endian with a declaration naming the encoding
    // unicode.
    SaveTree(root, path, FileTextual::EncodingUtf16LE, "<?xml version=\"1.0\" encoding=\"unicode\"?>", &WriteNodeWide);
}

} // namespace GameTools
