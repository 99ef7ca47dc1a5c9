/*
 * Implements FileBinary, a positioned binary reader and writer built on a File. Opening by name
 * resolves the path through FileManager and creates an EngineFile in mode 0 or mode 2. A file
 * being read that is no larger than the threshold is copied into m_contents, and its disk file is
 * dropped. FileBinary keeps its own m_position and m_size and moves the underlying file to that
 * position before each disk transfer. Writes can gather in a 64 KiB buffer whose bytes go to the
 * optional callback and then to the file on Flush. Position, size, seek and close all flush first,
 * and typed values, strings and vectors are built from Read and Write.
 */
#include "engine/files/FileBinary.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/SystemError.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/EngineFile.h"
#include "engine/files/FileManager.h"

namespace LumoraEngine {

namespace {

// Where a FileBinary opened by name finds its file. A relative narrow name is taken from the user
// folder when it exists there and from the base folder otherwise; a wide name is made absolute
// against the base folder. Without a file manager a path is used as given.
std::wstring ResolveNarrowPath(const std::string& path)
{
    const std::wstring wide = CStringToWide(path.c_str());
    FileManager* files = FileManager::Instance();
    if (files == nullptr) {
        return wide;
    }
    return files->ExistsInUserFolder(path) ? files->MakeUserPath(wide) : files->MakeAbsolute(wide);
}

std::wstring ResolveWidePath(const std::wstring& path)
{
    FileManager* files = FileManager::Instance();
    return files == nullptr ? path : files->MakeAbsolute(path);
}

// Values are stored little-endian; the machines we build for are little-endian too.
static_assert(std::endian::native == std::endian::little, "FileBinary assumes a little-endian host");

// One stored value of a plain type; a short read throws like Read.
template <typename T>
T ReadOne(FileBinary& file)
{
    T value = 0;
    // The element count is 1 and no count pointer is given, so fewer than sizeof(T) bytes throws
    // the read error naming 1 instead of returning a partial value.
    file.Read(&value, sizeof(T), 1);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Callbacks

FlushWriteBufferCallbackBase::~FlushWriteBufferCallbackBase() = default;

FlushFileFormatWriteBufferCallback::FlushFileFormatWriteBufferCallback()
{
    Reset();
}

void FlushFileFormatWriteBufferCallback::Reset()
{
    m_firstBlock = true;
    m_byteCount = 0;
    m_sumAll = 0;
    m_sumEven = 0;
    m_sumOdd = 0;
}

void FlushFileFormatWriteBufferCallback::OnFlush(const u8* bytes, u32 count)
{
    // The header is never summed, even when its bytes arrive split over several blocks.
    const u32 skip = m_byteCount >= HeaderSize ? 0 : HeaderSize - m_byteCount;
    // skip is the number of header bytes still ahead: if 20 bytes have already been seen,
    // HeaderSize 25 leaves the first 5 bytes of this block unsummed.
    for (u32 i = skip; i < count; ++i) {
        const u32 b = bytes[i];
        m_sumAll += b;
        // Parity follows the absolute file position m_byteCount + i, so a block that starts at an
        // odd offset continues the pattern; all three sums wrap at 2^32.
        if (((m_byteCount + i) & 1u) == 0) {
            m_sumEven += b;
        } else {
            m_sumOdd += b;
        }
    }
    m_firstBlock = false;
    // Every byte handed in is counted, header included, so skip and parity stay measured from the
    // start of the file.
    m_byteCount += count;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

FileBinary::FileBinary(File* file) : m_file(file)
{
    // The starting position is the file's own position, not 0. A null file leaves size and
    // position at 0, so every read without a count pointer throws.
    if (m_file != nullptr) {
        m_size = m_file->GetSize();
        m_position = m_file->Tell();
    }
}

FileBinary::FileBinary(const std::string& path, i32 mode, u32 threshold) : m_path(ResolveNarrowPath(path))
{
    Open(mode, threshold, 0);
}

FileBinary::FileBinary(const std::wstring& path, i32 mode, u32 threshold, bool syncOnClose)
    : m_path(ResolveWidePath(path))
{
    // Shared mode 1 makes the disk file sync when it is closed.
    Open(mode, threshold, syncOnClose ? 1 : 0);
}

FileBinary::~FileBinary()
{
    // A flush error is logged and swallowed because the destructor must not throw; the buffer is
    // then released, and a failed close is only logged.
    try {
        Flush();
    } catch (const Error& error) {
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogError(error.GetMessage());
        }
    } catch (...) {
    }
    m_writeBuffer.reset();
    if (m_file != nullptr && !m_file->Close()) {
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogError(L"Failed to close '" + m_path + L"' file");
        }
    }
}

void FileBinary::Open(i32 mode, u32 threshold, i32 sharedMode)
{
    // Earlier file, contents and callback are dropped first, so Open starts from an empty object.
    m_file.reset();
    m_contents.reset();
    m_callback = nullptr;
    // Any nonzero mode means writing, and the disk file is then opened in EngineFile mode 2, which
    // creates or empties it.
    m_mode = mode == 0 ? 0 : 1;
    if (m_mode == 1) {
        m_file = std::make_unique<EngineFile>(m_path, 2, sharedMode);
        m_size = 0;
    } else {
        m_file = std::make_unique<EngineFile>(m_path, 0, sharedMode);
        m_size = m_file->GetSize();
        // With a threshold of 1048576, a 204800-byte file is copied to memory and its descriptor
        // closed, while a 2097152-byte file stays open on disk. A zero-size file still gets a
        // 1-byte block, so GetBuffer returns non-null.
        if (m_size <= threshold) {
            m_contents.reset(new u8[m_size == 0 ? 1 : m_size]);
            u32 got = 0;
            m_file->Read(m_contents.get(), m_size, &got);
            m_file.reset();
            if (got != m_size) {
                // The file shrank between sizing and reading.
                m_contents.reset();
                m_size = 0;
                ThrowReadError(got);
            }
        }
    }
    m_position = 0;
    m_writeBuffer.reset();
    m_writeFill = 0;
}

void FileBinary::Close()
{
    int error = 0;
    // release resets every member even when closing fails, leaving the object empty. errno is
    // cleared before Close so that the value captured is the one the close itself left.
    const auto release = [this, &error] {
        m_writeFill = 0;
        m_writeBuffer.reset();
        m_callback = nullptr;
        errno = 0;
        const bool closed = m_file == nullptr || m_file->Close();
        error = errno;
        m_file.reset();
        m_contents.reset();
        m_size = 0;
        m_position = 0;
        return closed;
    };
    try {
        // A failed flush still releases the file, then rethrows the flush error rather than any
        // close error.
        Flush();
    } catch (...) {
        release();
        throw;
    }
    // After a clean flush, a failed close reports the errno it left, for example from a failed
    // fsync.
    if (!release()) {
        throw SystemFileError(L"Failed to close '" + m_path + L"' file", error);
    }
}

// ---------------------------------------------------------------------------------------------
// Raw transfer

void FileBinary::ThrowReadError(u64 count) const
{
    throw FileError(L"Failed to read " + std::to_wstring(count) + L" bytes from '" + m_path + L"' file");
}

void FileBinary::ThrowWriteError(u64 count) const
{
    throw FileError(L"Failed to write " + std::to_wstring(count) + L" bytes from '" + m_path + L"' file");
}

u32 FileBinary::GetRemaining() const
{
    // Gives 0 when writing, or when the position is at or past the size, so the subtraction cannot
    // wrap.
    if (m_mode != 0 || m_position >= m_size) {
        return 0;
    }
    return m_size - m_position;
}

void FileBinary::RequireRemaining(u64 byteCount, u64 reportedCount)
{
    // Counted reads check here before they allocate: a count of 1000000 with 12 bytes left throws
    // instead of resizing a vector.
    if (byteCount > GetRemaining()) {
        ThrowReadError(reportedCount);
    }
}

bool FileBinary::PlaceFileAtPosition()
{
    // Asking Tell first avoids a seek when the file already stands at m_position, which is the
    // case after sequential transfers.
    if (m_file->Tell() == m_position) {
        return true;
    }
    // An m_position above 2^31 becomes negative as i32; EngineFile converts a start-relative
    // distance back to u32, so the whole range is reachable.
    m_file->Seek(File::SeekStart, static_cast<i32>(m_position));
    // A refused seek must not let a transfer happen anywhere else.
    return m_file->Tell() == m_position;
}

void FileBinary::Read(void* buffer, u32 elementSize, u32 count, u32* read)
{
    // A zero-size request reports 0 and touches nothing, not even the write buffer.
    if (elementSize == 0 || count == 0) {
        if (read != nullptr) {
            *read = 0;
        }
        return;
    }
    if (m_mode != 0) {
        // Buffered bytes are flushed first, so m_position and m_size are current before the bytes
        // left are computed.
        Flush();
    }
    const u64 wanted = static_cast<u64>(elementSize) * count;
    const u32 available = m_position < m_size ? m_size - m_position : 0;
    // The request is cut to the bytes that remain, computed in 64 bits: 3 elements of 4 bytes with
    // 10 bytes left reads 10, then throws when read is null.
    const u32 toRead = static_cast<u32>(std::min<u64>(wanted, available));
    u32 got = 0;
    if (toRead > 0) {
        if (m_file != nullptr) {
            if (PlaceFileAtPosition()) {
                m_file->Read(buffer, toRead, &got);
            }
        } else if (m_contents != nullptr) {
            // Memory contents need no seek, and m_position + toRead never passes m_size.
            std::memcpy(buffer, m_contents.get() + m_position, toRead);
            got = toRead;
        }
    }
    m_position += got;
    if (read != nullptr) {
        *read = got;
    } else if (got < wanted) {
        // The error names the element count, not the byte count.
        ThrowReadError(count);
    }
}

void FileBinary::Write(const void* buffer, u32 elementSize, u32 count, u32* written)
{
    if (elementSize == 0 || count == 0) {
        if (written != nullptr) {
            *written = 0;
        }
        return;
    }
    const u64 bytes64 = static_cast<u64>(elementSize) * count;
    // elementSize x count is formed in 64 bits and refused above 4294967295, so the u32 byte count
    // cannot wrap.
    if (bytes64 > 0xFFFFFFFFull) {
        ThrowWriteError(count);
    }
    const u32 bytes = static_cast<u32>(bytes64);
    // Only writes without a count pointer and of at most 32768 bytes are buffered. Larger or
    // counted writes flush the buffer first and go direct, so bytes keep their order.
    if (m_writeBuffer != nullptr && written == nullptr && bytes <= MaxBufferedWrite) {
        // A fill of 60000 plus 8000 new bytes exceeds 65536, so the buffer is flushed and those
        // 8000 bytes start a new fill.
        if (m_writeFill + bytes > WriteBufferCapacity) {
            Flush();
        }
        std::memcpy(m_writeBuffer.get() + m_writeFill, buffer, bytes);
        m_writeFill += bytes;
        return;
    }
    Flush();
    WriteDirect(buffer, bytes, written, true, count);
}

void FileBinary::WriteDirect(const void* buffer, u32 byteCount, u32* written, bool notifyCallback,
                             u32 elementCount)
{
    // Direct writes notify the callback themselves; Flush passes false because it has already done
    // so, so each byte is summed once.
    if (notifyCallback && m_callback != nullptr && m_callback->IsEnabled()) {
        m_callback->OnFlush(static_cast<const u8*>(buffer), byteCount);
    }
    u32 done = 0;
    errno = 0;
    // When the object is reading or holds no file, nothing is written; done stays 0 and the call
    // throws unless a count pointer was given.
    if (m_file != nullptr && m_mode == 1) {
        if (PlaceFileAtPosition()) {
            m_file->Write(buffer, byteCount, &done);
        }
    }
    // A disk file that took fewer bytes says why in errno (a full disk, a file grown past its limit).
    const int error = errno;
    m_position += done;
    // m_size grows only when a write passes the old end; rewriting after a seek back keeps the
    // size.
    m_size = std::max(m_size, m_position);
    if (written != nullptr) {
        *written = done;
    } else if (done < byteCount) {
        // A short write with errno 0, such as one with no file at all, throws the plain FileError;
        // otherwise the system error carries errno.
        if (error == 0) {
            ThrowWriteError(elementCount);
        }
        throw SystemFileError(L"Failed to write " + std::to_wstring(elementCount) + L" bytes from '" + m_path + L"' file",
                              error);
    }
}

void FileBinary::Flush()
{
    if (m_writeBuffer == nullptr || m_writeFill == 0) {
        return;
    }
    if (m_callback != nullptr && m_callback->IsEnabled()) {
        m_callback->OnFlush(m_writeBuffer.get(), m_writeFill);
    }
    const u32 fill = m_writeFill;
    // The buffered bytes are given up whether or not they reached the file: a failed flush is
    // reported once, not again by every later call.
    m_writeFill = 0;
    WriteDirect(m_writeBuffer.get(), fill, nullptr, false, fill);
}

bool FileBinary::Seek(i32 origin, i32 distance)
{
    // Flushing first makes buffered bytes land at the old position before the position moves.
    Flush();
    bool ok = true;
    i64 target = m_position;
    switch (origin) {
    case 0:
        // Positions are unsigned 32-bit.
        target = static_cast<u32>(distance);
        break;
    case 1:
        // Origin 1 counts back from the end: with size 100, distance 30 gives 70, while distance
        // 130 lies before the start and gives 0 and false.
        if (static_cast<i64>(distance) > static_cast<i64>(m_size)) {
            target = 0;
            ok = false;
        } else {
            target = static_cast<i64>(m_size) - distance;
        }
        break;
    case 2:
        // The signed distance is added in 64 bits: position 10 with distance -20 gives -10, which
        // is clamped to 0 with false below.
        target = static_cast<i64>(m_position) + distance;
        break;
    default:
        break;
    }
    if (target < 0) {
        target = 0;
        ok = false;
    }
    // No target may lie past the end, so a write can never leave a gap; the position is clamped to
    // the size.
    if (target > static_cast<i64>(m_size)) {
        target = m_size;
        ok = false;
    }
    m_position = static_cast<u32>(target);
    if (m_file != nullptr) {
        m_file->Seek(File::SeekStart, static_cast<i32>(m_position));
    }
    return ok;
}

u32 FileBinary::GetPosition()
{
    Flush();
    return m_position;
}

u32 FileBinary::GetSize()
{
    Flush();
    return m_size;
}

const u8* FileBinary::GetBuffer()
{
    // A file's own in-memory data, such as a packed file's view, takes precedence over contents
    // read at opening. EngineFile gives null, so a large disk file has no buffer.
    if (m_file != nullptr) {
        if (const u8* data = m_file->GetData()) {
            return data;
        }
    }
    return m_contents.get();
}

void FileBinary::SetWriteCallback(bool enable, FlushWriteBufferCallbackBase* callback)
{
    // Asking for the current state changes nothing, not even the callback, so a second enable
    // keeps the first callback.
    if (enable == IsWriteBuffered()) {
        return;
    }
    if (enable) {
        // Enabling starts an empty buffer, so nothing written before it is shown to the callback.
        m_writeBuffer.reset(new u8[WriteBufferCapacity]);
        m_writeFill = 0;
        m_callback = callback;
        return;
    }
    // Disabling flushes pending bytes first; if that throws, the buffer and callback are still
    // dropped and the error passes on.
    try {
        Flush();
    } catch (...) {
        m_writeBuffer.reset();
        m_callback = nullptr;
        throw;
    }
    m_writeBuffer.reset();
    m_callback = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Typed values

u8 FileBinary::ReadUInt8() { return ReadOne<u8>(*this); }
char FileBinary::ReadChar() { return ReadOne<char>(*this); }
bool FileBinary::ReadBool() { return ReadUInt8() != 0; }
i16 FileBinary::ReadInt16() { return ReadOne<i16>(*this); }
u16 FileBinary::ReadUInt16() { return ReadOne<u16>(*this); }
u32 FileBinary::ReadUInt32() { return ReadOne<u32>(*this); }
i32 FileBinary::ReadInt32() { return ReadOne<i32>(*this); }
f32 FileBinary::ReadFloat() { return ReadOne<f32>(*this); }
u64 FileBinary::ReadUInt64() { return ReadOne<u64>(*this); }

void FileBinary::ReadIntPair(i32& first, i32& second)
{
    i32 v[2] = {0, 0};
    // Both values come from one 8-byte read, so a short file throws before either output is
    // changed.
    Read(v, 4, 2);
    first = v[0];
    second = v[1];
}

Vector2 FileBinary::ReadVector2()
{
    f32 v[2] = {0, 0};
    Read(v, 4, 2);
    return Vector2(v[0], v[1]);
}

Vector3 FileBinary::ReadVector3()
{
    f32 v[3] = {0, 0, 0};
    Read(v, 4, 3);
    return Vector3(v[0], v[1], v[2]);
}

Vector4 FileBinary::ReadVector4()
{
    f32 v[4] = {0, 0, 0, 0};
    Read(v, 4, 4);
    return Vector4(v[0], v[1], v[2], v[3]);
}

void FileBinary::WriteVector2(const Vector2& value)
{
    const f32 v[2] = {value.x, value.y};
    Write(v, 4, 2);
}

void FileBinary::WriteVector3(const Vector3& value)
{
    const f32 v[3] = {value.x, value.y, value.z};
    Write(v, 4, 3);
}

void FileBinary::WriteVector4(const Vector4& value)
{
    const f32 v[4] = {value.x, value.y, value.z, value.w};
    Write(v, 4, 4);
}

void FileBinary::WriteUInt8(u8 value)
{
    Write(&value, 1, 1);
}

void FileBinary::WriteChar(char value)
{
    Write(&value, 1, 1);
}

void FileBinary::WriteBool(bool value)
{
    WriteUInt8(value ? 1 : 0);
}

void FileBinary::WriteUInt16(u16 value)
{
    Write(&value, 2, 1);
}

void FileBinary::WriteUInt32(u32 value)
{
    Write(&value, 4, 1);
}

void FileBinary::WriteInt32(i32 value)
{
    Write(&value, 4, 1);
}

void FileBinary::WriteFloat(f32 value)
{
    Write(&value, 4, 1);
}

void FileBinary::WriteIntPair(i32 first, i32 second)
{
    const i32 v[2] = {first, second};
    Write(v, 4, 2);
}

// ---------------------------------------------------------------------------------------------
// Arrays

void FileBinary::ReadBytes(void* out, u32 count)
{
    Read(out, 1, count);
}

void FileBinary::ReadCharArray(char* out, u32 count)
{
    Read(out, 1, count);
}

void FileBinary::ReadUInt16Array(u16* out, u32 count)
{
    Read(out, 2, count);
}

void FileBinary::ReadUInt32Array(u32* out, u32 count)
{
    Read(out, 4, count);
}

void FileBinary::ReadFloats(f32* out, u32 count)
{
    Read(out, 4, count);
}

void FileBinary::ReadUInt64Array(u64* out, u32 count)
{
    Read(out, 8, count);
}

void FileBinary::ReadStrings(std::string* out, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        out[i] = ReadString();
    }
}

void FileBinary::ReadVector2Array(Vector2* out, u32 count)
{
    // All 8 x count bytes are checked up front, so a count beyond the file throws before any
    // element is overwritten.
    RequireRemaining(static_cast<u64>(count) * 8, count);
    for (u32 i = 0; i < count; ++i) {
        out[i] = ReadVector2();
    }
}

void FileBinary::WriteBytes(const void* data, u32 count)
{
    Write(data, 1, count);
}

void FileBinary::WriteUInt16Array(const u16* data, u32 count)
{
    Write(data, 2, count);
}

void FileBinary::WriteUInt32Array(const u32* data, u32 count)
{
    Write(data, 4, count);
}

void FileBinary::WriteFloats(const f32* data, u32 count)
{
    Write(data, 4, count);
}

void FileBinary::WriteUInt64Array(const u64* data, u32 count)
{
    Write(data, 8, count);
}

void FileBinary::WriteStrings(const std::string* data, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        WriteString(data[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Strings

std::string FileBinary::ReadString()
{
    // The count byte includes the terminating zero, so at most 255 bytes follow and they fit in
    // area; the text ends at the first zero among them.
    const u8 count = ReadUInt8();
    char area[256];
    Read(area, 1, count);
    // A count of 0, with no zero stored, gives an empty string because strnlen is limited to
    // count.
    return std::string(area, strnlen(area, count));
}

std::wstring FileBinary::ReadWideString()
{
    const u8 count = ReadUInt8();
    u16 area[256];
    // Units are copied as stored; the static_assert above guarantees that their little-endian
    // layout matches the host.
    Read(area, 2, count);
    u32 length = 0;
    while (length < count && area[length] != 0) {
        ++length;
    }
    return Utf16ToWide(std::u16string(reinterpret_cast<const char16_t*>(area), length));
}

std::string FileBinary::ReadSizedString()
{
    const u32 length = ReadUInt32();
    // Formed in 64 bits, so a length of 4294967295 becomes 4294967296 rather than wrapping to 0,
    // and RequireRemaining refuses it.
    const u64 stored = static_cast<u64>(length) + 1;
    RequireRemaining(stored, stored);
    std::string area(static_cast<size_t>(stored), '\0');
    Read(area.data(), 1, static_cast<u32>(stored));
    // Length 3 reads "abc" and its zero, 4 bytes, and strnlen trims that to 3; a zero earlier in
    // the text shortens the result.
    area.resize(strnlen(area.data(), area.size()));
    return area;
}

std::wstring FileBinary::ReadSizedWideString()
{
    const u32 length = ReadUInt32();
    const u64 stored = static_cast<u64>(length) + 1;
    // A UTF-16 unit takes two bytes, while the reported count stays in units.
    RequireRemaining(stored * 2, stored);
    std::u16string area(static_cast<size_t>(stored), u'\0');
    Read(area.data(), 2, static_cast<u32>(stored));
    const size_t end = area.find(u'\0');
    if (end != std::u16string::npos) {
        area.resize(end);
    }
    return Utf16ToWide(area);
}

void FileBinary::WriteShortForm(const void* units, u32 unitSize, u64 length)
{
    // The check comes before any write, so a refused string leaves nothing partial in the file.
    if (length > MaxShortStringLength) {
        throw FileError(L"String of " + std::to_wstring(length) + L" characters is too long to write to '" +
                        m_path + L"' file");
    }
    // Length 254 gives a count byte of 255, the largest a u8 holds, because the terminator is
    // counted.
    const u8 count = static_cast<u8>(length + 1);
    WriteUInt8(count);
    Write(units, unitSize, static_cast<u32>(length));
    const u16 zero = 0;
    // zero is a u16, so the terminator is one or two zero bytes, matching unitSize.
    Write(&zero, unitSize, 1);
}

void FileBinary::WriteCString(const char* text)
{
    const char* safe = text != nullptr ? text : "";
    WriteShortForm(safe, 1, std::strlen(safe));
}

void FileBinary::WriteString(const std::string& text)
{
    // strlen stops at an embedded zero, so only the text before it is stored.
    WriteShortForm(text.c_str(), 1, std::strlen(text.c_str()));
}

void FileBinary::WriteWideCString(const wchar_t* text)
{
    WriteWideString(text != nullptr ? std::wstring(text) : std::wstring());
}

void FileBinary::WriteWideString(const std::wstring& text)
{
    const std::u16string units = WideToUtf16(std::wstring(text.c_str()));
    WriteShortForm(units.data(), 2, units.size());
}

void FileBinary::WriteSizedString(const std::string& text)
{
    // The length plus its zero must fit a u32 count, so sizes of 4294967295 and up are refused.
    if (text.size() >= 0xFFFFFFFFull) {
        ThrowWriteError(text.size());
    }
    WriteUInt32(static_cast<u32>(text.size()));
    Write(text.c_str(), 1, static_cast<u32>(text.size() + 1));
}

void FileBinary::WriteSizedWideString(const std::wstring& text)
{
    const std::u16string units = WideToUtf16(text);
    // Below 2147483647 units, (units + 1) x 2 bytes stays within u32, so Write cannot refuse the
    // byte count.
    if (units.size() >= 0x7FFFFFFFull) {
        ThrowWriteError(units.size());
    }
    WriteUInt32(static_cast<u32>(units.size()));
    Write(units.c_str(), 2, static_cast<u32>(units.size() + 1));
}

// ---------------------------------------------------------------------------------------------
// Vectors

void FileBinary::ReadUInt32Vector(std::vector<u32>& out)
{
    const u32 count = ReadUInt32();
    if (count == 0) {
        return;
    }
    // The check comes before resize, so a corrupt count cannot allocate memory for elements that
    // are not in the file.
    RequireRemaining(static_cast<u64>(count) * 4, count);
    out.resize(count);
    Read(out.data(), 4, count);
}

void FileBinary::ReadFloatVector(std::vector<f32>& out)
{
    const u32 count = ReadUInt32();
    if (count == 0) {
        return;
    }
    RequireRemaining(static_cast<u64>(count) * 4, count);
    out.resize(count);
    Read(out.data(), 4, count);
}

void FileBinary::ReadVector2Array(std::vector<Vector2>& out)
{
    const u32 count = ReadUInt32();
    if (count == 0) {
        return;
    }
    RequireRemaining(static_cast<u64>(count) * 8, count);
    out.resize(count);
    for (u32 i = 0; i < count; ++i) {
        out[i] = ReadVector2();
    }
}

void FileBinary::ReadStringVector(std::vector<std::string>& out)
{
    const u32 count = ReadUInt32();
    if (count == 0) {
        return;
    }
    // Every short string takes at least its count byte.
    RequireRemaining(count, count);
    out.resize(count);
    for (u32 i = 0; i < count; ++i) {
        out[i] = ReadString();
    }
}

void FileBinary::WriteUInt32Vector(const std::vector<u32>& data)
{
    WriteUInt32(static_cast<u32>(data.size()));
    Write(data.data(), 4, static_cast<u32>(data.size()));
}

void FileBinary::WriteUInt64Vector(const std::vector<u64>& data)
{
    WriteUInt32(static_cast<u32>(data.size()));
    Write(data.data(), 8, static_cast<u32>(data.size()));
}

void FileBinary::WriteStringVector(const std::vector<std::string>& data)
{
    WriteUInt32(static_cast<u32>(data.size()));
    // Each element goes through WriteString, so an element over 254 characters throws after the
    // count and the earlier elements have already been written.
    for (const std::string& s : data) {
        WriteString(s);
    }
}

void RequireStorableName(const std::string& name, const std::string& what, const std::string& file)
{
    // A name of up to 254 characters fits the short form and passes without a message.
    if (name.size() <= FileBinary::MaxShortStringLength) {
        return;
    }
    std::string text = what + " '" + name.substr(0, 40) + "...'";
    if (!file.empty()) {
        text += " in '" + file + "'";
    }
    text += " has " + std::to_string(name.size()) + " characters (a saved state keeps at most " +
            std::to_string(FileBinary::MaxShortStringLength) + ")";
    LogFatalText(StringToWide(text));
}

} // namespace LumoraEngine
