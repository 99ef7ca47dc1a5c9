#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;

// A text file read or written line by line over a FileBinary.
// Encodings: 0 ANSI (bytes as they are; the code page is UTF-8 here), 1 UTF-16 big-endian (FE FF),
// 2 UTF-16 little-endian (FF FE), 3 UTF-8 (EF BB BF). A reader takes the encoding from the file's
// byte-order mark; a writer writes the mark of the encoding it is given. Lines end at CR LF, lone
// CR or lone LF; a writer ends lines with CR LF.
class FileTextual {
public:
    enum Encoding : i32 { EncodingAnsi = 0, EncodingUtf16BE = 1, EncodingUtf16LE = 2, EncodingUtf8 = 3 };
    static constexpr u32 BufferSize = 1024;

    // Takes ownership of an open FileBinary. Mode 1 writes; any other value reads.
    FileTextual(FileBinary* file, i32 mode, i32 encoding);
    FileTextual(const std::string& path, i32 mode, i32 encoding);
    FileTextual(const std::wstring& path, i32 mode, i32 encoding);
    FileTextual(const FileTextual&) = delete;
    FileTextual& operator=(const FileTextual&) = delete;
    virtual ~FileTextual();

    // Writers: flushes the buffered text and closes the file; throws FileError when a byte did not
    // reach the file. The destructor does the same but only logs a failure.
    void Close();

    // Appends the next line; false when the end of the file had been reached before the call.
    bool ReadLine(std::string& line);
    bool ReadLineW(std::wstring& line);
    // Replaces the text by the whole remaining text, lines joined with CR LF.
    void ReadAll(std::string& text);
    void ReadAllW(std::wstring& text);
    bool IsEndOfFile() const { return m_endOfFile; }

    void WriteString(const std::string& text);
    void WriteWString(const std::wstring& text);
    void WriteNewLine();

    i32 GetEncoding() const { return m_encoding; }
    // Size in bytes, halved for the UTF-16 encodings.
    u32 GetLength();
    const std::wstring& GetPath() const;
    const u8* GetData();
    u32 GetSize();

private:
    void Init();
    void PutByte(u8 byte);
    void PutBytes(const char* bytes);
    void PutCodePoint(u32 codePoint);
    void PutUnit(u16 unit);
    void FlushBuffer();
    u8 GetByte();
    u16 GetCodePoint();
    void WideToMultiByte(const std::wstring& text, std::string& out) const;
    bool ReadByteLine(std::string& line);
    bool ReadUnitLine(std::u16string& line);

    i32 m_mode = 0;
    i32 m_encoding = 0;
    std::unique_ptr<FileBinary> m_file;
    bool m_endOfFile = false;
    std::unique_ptr<u8[]> m_buffer;
    u32 m_readIndex = 0;
    u32 m_count = 0;
    u32 m_filled = 0;
    char m_replacement = '?';
    bool m_firstLine = true;
    bool m_hasPendingByte = false;
    u8 m_pendingByte = 0;
    bool m_hasPendingUnit = false;
    u16 m_pendingUnit = 0;
    // Second unit of a surrogate pair decoded from a four-byte UTF-8 sequence.
    bool m_hasQueuedUnit = false;
    u16 m_queuedUnit = 0;
};

} // namespace LumoraEngine
