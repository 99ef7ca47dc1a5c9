#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class File;
struct Vector2;
struct Vector3;
struct Vector4;

// Sees the bytes of a buffered FileBinary just before they reach the file, in file order.
class FlushWriteBufferCallbackBase {
public:
    FlushWriteBufferCallbackBase() = default;
    virtual ~FlushWriteBufferCallbackBase();
    virtual void OnFlush(const u8* bytes, u32 count) = 0;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
};

// The checksums of the game-level file header: the sum of all bytes after the 25-byte header, and
// the sums of those at even and at odd file positions, each wrapping modulo 2^32.
class FlushFileFormatWriteBufferCallback : public FlushWriteBufferCallbackBase {
public:
    static constexpr u32 HeaderSize = 25;

    FlushFileFormatWriteBufferCallback();
    void Reset();
    void OnFlush(const u8* bytes, u32 count) override;

    u32 GetSumAll() const { return m_sumAll; }
    u32 GetSumOdd() const { return m_sumOdd; }
    u32 GetSumEven() const { return m_sumEven; }

private:
    bool m_firstBlock = true;
    u32 m_byteCount = 0;
    u32 m_sumAll = 0;
    u32 m_sumEven = 0;
    u32 m_sumOdd = 0;
};

// The buffered binary file through which every binary reader and writer works.
//
// Reading (mode 0): a file whose size is at most the caller's threshold is read whole into memory
// and its disk file closed. Every length or count taken from the file is checked against the bytes
// that remain before anything is allocated; a short read throws FileError
// "Failed to read <n> bytes from '<path>' file" (n = the element count of the request).
//
// Writing (mode 1): the disk file is created or emptied. SetWriteCallback switches on a 64 KiB write
// buffer; a failed write throws FileError "Failed to write <n> bytes from '<path>' file".
// Writers call Close to learn whether the last buffered bytes reached the file; the destructor
// flushes too but only logs a failure, it never throws.
//
// Values are little-endian. String forms: short (count byte = length + 1, text, zero; at most 254
// characters), short wide (the same in UTF-16LE units), long (u32 length, text, zero), long wide
// (u32 length in UTF-16 units, units, zero unit); vectors: u32 count then the elements.
class FileBinary {
public:
    static constexpr u32 WriteBufferCapacity = 65536;
    static constexpr u32 MaxBufferedWrite = WriteBufferCapacity / 2;
    static constexpr u32 MaxShortStringLength = 254;

    // Takes ownership of an open file (a view of a packed file): reading, empty path.
    explicit FileBinary(File* file);
    // A relative narrow path is taken from the user folder when it exists there, otherwise from the
    // base folder. Mode 0 reads, any other value writes.
    FileBinary(const std::string& path, i32 mode, u32 threshold);
    // A written file opened with syncOnClose reaches the disk before Close returns (a failed sync
    // is Close's FileError).
    FileBinary(const std::wstring& path, i32 mode, u32 threshold, bool syncOnClose = false);
    FileBinary(const FileBinary&) = delete;
    FileBinary& operator=(const FileBinary&) = delete;
    virtual ~FileBinary();

    // Flushes the write buffer and closes the file; throws FileError when the buffered bytes did not
    // reach the file or closing failed. Afterwards the object holds nothing: reads and writes fail.
    void Close();

    // Raw transfer of elementSize x count bytes. With a place for the count a short transfer is not
    // an error; without one it throws.
    void Read(void* buffer, u32 elementSize, u32 count, u32* read = nullptr);
    void Write(const void* buffer, u32 elementSize, u32 count, u32* written = nullptr);
    // Origin 0 from the start, 1 that many bytes back from the end, 2 from the current position.
    // False when the target lay outside 0..size (the position is then kept within it).
    bool Seek(i32 origin, i32 distance);
    u32 GetPosition();
    u32 GetSize();
    // Bytes not yet read (reading); 0 when writing.
    u32 GetRemaining() const;
    // The whole file in memory (contents read at opening, or a packed file's view), else null.
    const u8* GetBuffer();
    const std::wstring& GetPath() const { return m_path; }

    bool IsOpenForWriting() const { return m_mode == 1; }
    bool IsWriteBuffered() const { return m_writeBuffer != nullptr; }
    // Switches the 64 KiB write buffer on (with a callback, or null for plain buffering) or off.
    // Nothing happens when the buffer is already in the requested state.
    void SetWriteCallback(bool enable, FlushWriteBufferCallbackBase* callback);
    void Flush();

    // Typed values.
    u8 ReadUInt8();
    char ReadChar();
    bool ReadBool();
    i16 ReadInt16();
    u16 ReadUInt16();
    u32 ReadUInt32();
    i32 ReadInt32();
    f32 ReadFloat();
    u64 ReadUInt64();
    void ReadIntPair(i32& first, i32& second);
    Vector2 ReadVector2();
    Vector3 ReadVector3();
    Vector4 ReadVector4();

    void WriteUInt8(u8 value);
    void WriteChar(char value);
    void WriteBool(bool value);
    void WriteUInt16(u16 value);
    void WriteUInt32(u32 value);
    void WriteInt32(i32 value);
    void WriteFloat(f32 value);
    void WriteIntPair(i32 first, i32 second);
    void WriteVector2(const Vector2& value);
    void WriteVector3(const Vector3& value);
    void WriteVector4(const Vector4& value);

    // Arrays carry no count in the file.
    void ReadBytes(void* out, u32 count);
    void ReadCharArray(char* out, u32 count);
    void ReadUInt16Array(u16* out, u32 count);
    void ReadUInt32Array(u32* out, u32 count);
    void ReadFloats(f32* out, u32 count);
    void ReadUInt64Array(u64* out, u32 count);
    void ReadStrings(std::string* out, u32 count);
    void ReadVector2Array(Vector2* out, u32 count);

    void WriteBytes(const void* data, u32 count);
    void WriteUInt16Array(const u16* data, u32 count);
    void WriteUInt32Array(const u32* data, u32 count);
    void WriteFloats(const f32* data, u32 count);
    void WriteUInt64Array(const u64* data, u32 count);
    void WriteStrings(const std::string* data, u32 count);

    // Strings. The short forms refuse (FileError, nothing written) a text longer than 254 characters
    // or UTF-16 units. Wide text is stored as UTF-16LE units.
    std::string ReadString();
    std::wstring ReadWideString();
    std::string ReadSizedString();
    std::wstring ReadSizedWideString();
    void WriteCString(const char* text);
    void WriteString(const std::string& text);
    void WriteWideCString(const wchar_t* text);
    void WriteWideString(const std::wstring& text);
    void WriteSizedString(const std::string& text);
    void WriteSizedWideString(const std::wstring& text);

    // Vectors: u32 count, then the elements. A count of 0 leaves the destination as it was.
    void ReadUInt32Vector(std::vector<u32>& out);
    void ReadFloatVector(std::vector<f32>& out);
    void ReadVector2Array(std::vector<Vector2>& out);
    void ReadStringVector(std::vector<std::string>& out);
    void WriteUInt32Vector(const std::vector<u32>& data);
    void WriteUInt64Vector(const std::vector<u64>& data);
    void WriteStringVector(const std::vector<std::string>& data);

private:
    void Open(i32 mode, u32 threshold, i32 sharedMode);
    bool PlaceFileAtPosition();
    void WriteDirect(const void* buffer, u32 byteCount, u32* written, bool notifyCallback, u32 elementCount);
    // Throws the read error when fewer than byteCount bytes remain (the counted forms' guard).
    void RequireRemaining(u64 byteCount, u64 reportedCount);
    void WriteShortForm(const void* units, u32 unitSize, u64 length);
    [[noreturn]] void ThrowReadError(u64 count) const;
    [[noreturn]] void ThrowWriteError(u64 count) const;

    std::wstring m_path;
    std::unique_ptr<File> m_file;
    FlushWriteBufferCallbackBase* m_callback = nullptr;
    i32 m_mode = 0;
    u32 m_size = 0;
    u32 m_position = 0;
    std::unique_ptr<u8[]> m_contents;
    std::unique_ptr<u8[]> m_writeBuffer;
    u32 m_writeFill = 0;
};

// The one rule for names a saved state keeps in the short form (scene snapshots, the quest engine's
// part files): wherever such a name enters the game - a data file at load, a script or a scene
// variable at run time - one longer than a short string holds is broken data, refused at once so
// that no later save fails. Fatal (LogFatalText) with "<what> '<its first 40 characters>...' in
// '<file>' has <n> characters (a saved state keeps at most 254)"; without a file the part " in ..."
// is left out (a load's fatal context names the file then).
void RequireStorableName(const std::string& name, const std::string& what, const std::string& file = std::string());

} // namespace LumoraEngine
