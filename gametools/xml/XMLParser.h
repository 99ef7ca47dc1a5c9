#pragma once

#include <string>

#include "gametools/xml/XMLNode.h"

namespace LumoraEngine {
class FileTextual;
} // namespace LumoraEngine

namespace pugi {
class xml_document;
} // namespace pugi

namespace GameTools {

// XML files and strings to node trees and back. Every loader sets the caller's pointer to null
// first and on success hands over a new tree that the caller deletes; a document without any node
// gives no tree and no error. Failures raise LumoraEngine::FileError: the file service's text, or
// "XML format error in file '<path>' at position <offset>: <description>" ("in string '<text>'"
// for ParseString).
//
// Parsing keeps CDATA sections, character and entity escapes and end-of-line normalisation only:
// comments, processing instructions, the declaration, the document type and white-space-only text
// are dropped, and attribute values keep their tabs and line breaks. Every parsed node becomes a
// tree node: a text or CDATA piece is a child with an empty name and value beside the elements, and
// an element's value is the text of its first text or CDATA child. Top-level nodes after the first
// become children of the first. Nesting deeper than MaxDepth levels is refused with the format error.
class XMLParser {
public:
    static constexpr int MaxDepth = 256;

    XMLParser() = default;
    virtual ~XMLParser();

    // By 8-bit path relative to the base folder (disk first, then the packs).
    void LoadFile(const std::string& path, XMLNode<char>*& root);
    // By wide path, absolute or relative to the base folder.
    void LoadFileWide(const std::wstring& path, XMLNode<char>*& root);
    // A wide tree: names stay 8-bit, values and attribute values become wide.
    void LoadFile(const std::string& path, XMLNode<wchar_t>*& root);
    // An opened text file; its bytes in memory when it was read whole, else read here.
    void Parse(LumoraEngine::FileTextual& file, XMLNode<char>*& root);
    void ParseWide(LumoraEngine::FileTextual& file, XMLNode<wchar_t>*& root);
    void ParseString(const std::string& text, XMLNode<char>*& root);

    // Writers: the declaration line, then every named node on its own line, indented two blanks a
    // level; "&", "<" and the enclosing quote are escaped in values. SaveFile writes 8-bit text
    // without a byte-order mark, SaveFileWide UTF-16 little-endian after its mark. Missing folders
    // are created; a failed write or close raises FileError.
    void SaveFile(const XMLNode<char>& root, const std::wstring& path);
    void SaveFileWide(const XMLNode<wchar_t>& root, const std::wstring& path);

private:
    // The parsed document as a tree (null when it has no node); where names the source in errors.
    static XMLNode<char>* ConvertTree(const pugi::xml_document& document, const std::wstring& where);
    static XMLNode<wchar_t>* ConvertTreeWide(const pugi::xml_document& document, const std::wstring& where);
    // A node and its subtree at an indentation level.
    static void WriteNode(LumoraEngine::FileTextual& file, const XMLNode<char>& node, int level);
    static void WriteNodeWide(LumoraEngine::FileTextual& file, const XMLNode<wchar_t>& node, int level);
    // A line end and two blanks per level.
    static void WriteIndent(LumoraEngine::FileTextual& file, int level);
};

} // namespace GameTools
