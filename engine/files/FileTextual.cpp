/*
 * Reads and writes line-based text through a FileBinary that it owns, as ANSI bytes, UTF-8 or
 * UTF-16 of either byte order. Every constructor ends in Init: in write mode (mode 1) it puts the
 * byte-order mark of the chosen encoding, and in any other mode it reads a mark to pick the
 * encoding, falling back to ANSI from the start of the file. Output runs text, then code points,
 * then PutUnit or PutByte into one fixed buffer that FlushBuffer, Close or the destructor writes
 * out. Input runs GetByte (which refills the same buffer), then GetCodePoint, then ReadByteLine or
 * ReadUnitLine, which carry the line terminator from one call to the next. After Close, m_file is
 * null.
 */
#include "engine/files/FileTextual.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"

namespace LumoraEngine {

namespace {

// UTF-16 surrogate range; WideToMultiByte writes m_replacement for such a lone unit, since it is
// no character on its own.
bool IsSurrogate(u32 unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

} // namespace

// Takes ownership of file. The encoding argument only counts when writing, because reading picks
// it from the mark.
FileTextual::FileTextual(FileBinary* file, i32 mode, i32 encoding) : m_mode(mode), m_encoding(encoding), m_file(file)
{
    Init();
}

// Opens the path itself: FileBinary mode 1 for writing, 0 for every other mode.
FileTextual::FileTextual(const std::string& path, i32 mode, i32 encoding)
    : m_mode(mode), m_encoding(encoding), m_file(std::make_unique<FileBinary>(path, mode == 1 ? 1 : 0, 0u))
{
    Init();
}

FileTextual::FileTextual(const std::wstring& path, i32 mode, i32 encoding)
    : m_mode(mode), m_encoding(encoding), m_file(std::make_unique<FileBinary>(path, mode == 1 ? 1 : 0, 0u))
{
    Init();
}

FileTextual::~FileTextual()
{
    // Only write mode has anything to flush, and no exception may leave the destructor: an Error
    // is logged and anything else is dropped. After Close, m_file is null and nothing is written
    // again.
    if (m_mode == 1 && m_file != nullptr) {
        try {
            FlushBuffer();
        } catch (const Error& error) {
            if (MessageManager* log = MessageManager::Instance()) {
                log->LogError(error.GetMessage());
            }
        } catch (...) {
        }
    }
    // The FileBinary's destructor closes the file and logs its own failures.
}

void FileTextual::Close()
{
    if (m_file == nullptr) {
        return;
    }
    // m_file is emptied before writing, so a throwing Write or Close leaves nothing for the
    // destructor to flush a second time; the local pointer still destroys the FileBinary while
    // unwinding.
    std::unique_ptr<FileBinary> file = std::move(m_file);
    if (m_mode == 1) {
        const u32 count = m_count;
        m_count = 0;
        if (count > 0) {
            file->Write(m_buffer.get(), 1, count);
        }
    }
    file->Close();
}

void FileTextual::Init()
{
    m_replacement = '?';
    m_count = 0;
    m_filled = 0;
    m_readIndex = 0;
    m_firstLine = true;
    m_endOfFile = false;
    m_hasPendingByte = false;
    m_hasPendingUnit = false;
    m_hasQueuedUnit = false;
    // One buffer serves both directions: pending output when writing, the last chunk read when
    // reading.
    m_buffer.reset(new u8[BufferSize]);

    if (m_mode == 1) {
        if (m_encoding == EncodingUtf16BE || m_encoding == EncodingUtf16LE) {
            // PutUnit turns U+FEFF into FE FF or FF FE by byte order; ANSI output gets no mark at
            // all.
            PutUnit(0xFEFF);
        } else if (m_encoding == EncodingUtf8) {
            PutByte(0xEF);
            PutByte(0xBB);
            PutByte(0xBF);
        }
        return;
    }

    // When reading, the mark alone decides the encoding; without one the file is ANSI.
    const u8 first = GetByte();
    const u8 second = GetByte();
    if (first == 0xFF && second == 0xFE) {
        m_encoding = EncodingUtf16LE;
        return;
    }
    if (first == 0xFE && second == 0xFF) {
        m_encoding = EncodingUtf16BE;
        return;
    }
    // The third byte is read only after EF BB; any mismatch falls through to ANSI.
    if (first == 0xEF && second == 0xBB && GetByte() == 0xBF) {
        m_encoding = EncodingUtf8;
        return;
    }
    m_encoding = EncodingAnsi;
    // Rewinds so the bytes tested are read again, and clears the end flag a short file set here,
    // so an empty file still yields one empty line.
    m_file->Seek(0, 0);
    m_count = 0;
    m_filled = 0;
    m_readIndex = 0;
    m_endOfFile = false;
}

// ---------------------------------------------------------------------------------------------
// Buffered bytes

void FileTextual::PutByte(u8 byte)
{
    // In write mode m_count is the number of pending bytes; a full buffer is written out before
    // the new byte is stored.
    if (m_count == BufferSize) {
        FlushBuffer();
    }
    m_buffer[m_count++] = byte;
}

void FileTextual::PutBytes(const char* bytes)
{
    // Stops at the first NUL, so no NUL byte is ever written through here.
    for (; *bytes != '\0'; ++bytes) {
        PutByte(static_cast<u8>(*bytes));
    }
}

void FileTextual::FlushBuffer()
{
    if (m_file == nullptr) {
        m_count = 0;
        return;
    }
    const u32 count = m_count;
    // m_count is cleared before Write, so bytes from a throwing Write are not written again later;
    // with no file they are dropped.
    m_count = 0;
    if (count > 0) {
        m_file->Write(m_buffer.get(), 1, count);
    }
}

u8 FileTextual::GetByte()
{
    // A refill that gets nothing returns 0 and sets m_endOfFile; callers tell this 0 from a real
    // NUL by the flag. In read mode m_count counts bytes taken from the current chunk.
    if (m_readIndex >= m_filled) {
        u32 got = 0;
        if (m_file != nullptr) {
            m_file->Read(m_buffer.get(), 1, BufferSize, &got);
        }
        m_filled = got;
        m_readIndex = 0;
        m_count = 0;
        if (got == 0) {
            m_endOfFile = true;
            return 0;
        }
    }
    ++m_count;
    return m_buffer[m_readIndex++];
}

// ---------------------------------------------------------------------------------------------
// Code units

void FileTextual::PutUnit(u16 unit)
{
    switch (m_encoding) {
    case EncodingUtf16BE:
        PutByte(static_cast<u8>(unit >> 8));
        PutByte(static_cast<u8>(unit & 0xFF));
        break;
    case EncodingUtf16LE:
        PutByte(static_cast<u8>(unit & 0xFF));
        PutByte(static_cast<u8>(unit >> 8));
        break;
    default:
        PutCodePoint(unit);
        break;
    }
}

void FileTextual::PutCodePoint(u32 c)
{
    if (m_encoding == EncodingUtf16BE || m_encoding == EncodingUtf16LE) {
        // Worked: U+1F600 less 0x10000 is 0xF600, giving high 0xD800 + 0x3D = 0xD83D and low
        // 0xDC00 + 0x200 = 0xDE00; values past U+10FFFF become U+FFFD.
        if (c > 0xFFFF && c <= 0x10FFFF) {
            c -= 0x10000;
            PutUnit(static_cast<u16>(0xD800 + (c >> 10)));
            PutUnit(static_cast<u16>(0xDC00 + (c & 0x3FF)));
        } else {
            PutUnit(static_cast<u16>(c > 0xFFFF ? 0xFFFD : c));
        }
        return;
    }
    // UTF-8; a character outside the BMP takes four bytes rather than two encoded surrogates.
    if (c > 0x10FFFF) {
        c = 0xFFFD;
    }
    // Worked: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    if (c < 0x80) {
        PutByte(static_cast<u8>(c));
    } else if (c < 0x800) {
        PutByte(static_cast<u8>(0xC0 | (c >> 6)));
        PutByte(static_cast<u8>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        PutByte(static_cast<u8>(0xE0 | (c >> 12)));
        PutByte(static_cast<u8>(0x80 | ((c >> 6) & 0x3F)));
        PutByte(static_cast<u8>(0x80 | (c & 0x3F)));
    } else {
        PutByte(static_cast<u8>(0xF0 | (c >> 18)));
        PutByte(static_cast<u8>(0x80 | ((c >> 12) & 0x3F)));
        PutByte(static_cast<u8>(0x80 | ((c >> 6) & 0x3F)));
        PutByte(static_cast<u8>(0x80 | (c & 0x3F)));
    }
}

// Returns one UTF-16 unit per call; a four-byte UTF-8 character gives its high surrogate now and
// its low one on the next call.
u16 FileTextual::GetCodePoint()
{
    if (m_encoding == EncodingUtf8) {
        if (m_hasQueuedUnit) {
            m_hasQueuedUnit = false;
            return m_queuedUnit;
        }
        const u8 b = GetByte();
        u32 ones = 0;
        // Counts the lead byte's leading 1 bits: 0 is ASCII and 2 to 4 give the sequence length,
        // while 1 (a stray continuation byte) and 5 or more give U+FFFD.
        while (ones < 8 && (b & (0x80u >> ones)) != 0) {
            ++ones;
        }
        switch (ones) {
        case 0:
            return b;
        case 2: {
            const u8 b2 = GetByte();
            // Worked: C3 A9 gives (0xC3 << 6) & 0x7FF = 0xC0, then | 0x29 = 0xE9. Continuation
            // tags are masked off here, not tested.
            return static_cast<u16>(((b << 6) & 0x7FF) | (b2 & 0x3F));
        }
        case 3: {
            const u8 b2 = GetByte();
            const u8 b3 = GetByte();
            // The lead byte's marker bits land above bit 15 and fall away in the u16 cast.
            return static_cast<u16>((b << 12) | ((b2 << 6) & 0xFFF) | (b3 & 0x3F));
        }
        case 4: {
            // Characters outside the BMP become a surrogate pair, handed out one unit at a time.
            const u8 b2 = GetByte();
            const u8 b3 = GetByte();
            const u8 b4 = GetByte();
            const u32 c = ((b & 0x07u) << 18) | ((b2 & 0x3Fu) << 12) | ((b3 & 0x3Fu) << 6) | (b4 & 0x3Fu);
            // Below 0x10000 means an overlong form, above 0x10FFFF lies past Unicode; both become
            // U+FFFD with nothing queued.
            if (c < 0x10000 || c > 0x10FFFF || (b2 & 0xC0) != 0x80 || (b3 & 0xC0) != 0x80 || (b4 & 0xC0) != 0x80) {
                return 0xFFFD;
            }
            const u32 v = c - 0x10000;
            m_queuedUnit = static_cast<u16>(0xDC00 + (v & 0x3FF));
            m_hasQueuedUnit = true;
            return static_cast<u16>(0xD800 + (v >> 10));
        }
        default:
            return 0xFFFD;
        }
    }
    // Two bytes per unit. At the end the missing bytes read as 0 with the end flag set, so the
    // line loop drops the unit and an odd last byte is lost.
    const u8 first = GetByte();
    const u8 second = GetByte();
    if (m_encoding == EncodingUtf16BE) {
        return static_cast<u16>(first * 256 + second);
    }
    return static_cast<u16>(second * 256 + first);
}

// ---------------------------------------------------------------------------------------------
// Writing text

void FileTextual::WideToMultiByte(const std::wstring& text, std::string& out) const
{
    // The code page is UTF-8: every character converts, except what no encoding can hold.
    for (const wchar_t wc : text) {
        const u32 c = static_cast<u32>(wc);
        // A NUL ends the conversion; output is appended to out, which is never cleared.
        if (c == 0) {
            break;
        }
        if (IsSurrogate(c) || c > 0x10FFFF) {
            out.push_back(m_replacement);
            continue;
        }
        out += WideToString(std::wstring(1, wc));
    }
}

void FileTextual::WriteString(const std::string& text)
{
    // ANSI writes the bytes as they are; other encodings convert through StringToWide and encode
    // each character. Either way, c_str cuts the text at its first NUL.
    if (m_encoding == EncodingAnsi) {
        PutBytes(text.c_str());
        return;
    }
    for (const wchar_t c : StringToWide(std::string(text.c_str()))) {
        PutCodePoint(static_cast<u32>(c));
    }
}

void FileTextual::WriteWString(const std::wstring& text)
{
    if (m_encoding == EncodingAnsi) {
        std::string bytes;
        // WideToMultiByte turns lone surrogates into '?' before the bytes are written.
        WideToMultiByte(text, bytes);
        PutBytes(bytes.c_str());
        return;
    }
    for (const wchar_t c : text) {
        if (c == 0) {
            break;
        }
        PutCodePoint(static_cast<u32>(c));
    }
}

void FileTextual::WriteNewLine()
{
    // Every line ends in CR LF; in UTF-16 each is one unit.
    if (m_encoding == EncodingAnsi) {
        PutByte(0x0D);
        PutByte(0x0A);
        return;
    }
    PutCodePoint(13);
    PutCodePoint(10);
}

// ---------------------------------------------------------------------------------------------
// Reading lines

bool FileTextual::ReadByteLine(std::string& line)
{
    // Appends one line without clearing line, and returns false only once an earlier call has
    // reached the end.
    if (m_endOfFile) {
        return false;
    }
    u8 c = 0;
    if (m_hasPendingByte) {
        c = m_pendingByte;
        m_hasPendingByte = false;
    } else {
        c = GetByte();
    }
    // The terminator that stopped the previous line is skipped here: CR LF, a lone CR or a lone LF
    // each count as one. Nothing is skipped before the first line.
    if (m_firstLine) {
        m_firstLine = false;
    } else if (c == 0x0D) {
        c = GetByte();
        if (c == 0x0A) {
            c = GetByte();
        }
    } else if (c == 0x0A) {
        c = GetByte();
    }
    // Worked: "a\r\nb" gives "a" (CR pending), then "b" (end flag set), then false; "a\r\n" gives
    // "a", then "", then false.
    while (c != 0x0D && c != 0x0A && !m_endOfFile) {
        line.push_back(static_cast<char>(c));
        c = GetByte();
    }
    // At the end this stores GetByte's 0, which is never used because the next call returns false.
    m_pendingByte = c;
    m_hasPendingByte = true;
    return true;
}

// The same scheme as ReadByteLine over UTF-16 units, so a surrogate pair is appended as its two
// units.
bool FileTextual::ReadUnitLine(std::u16string& line)
{
    if (m_endOfFile) {
        return false;
    }
    u16 c = 0;
    if (m_hasPendingUnit) {
        c = m_pendingUnit;
        m_hasPendingUnit = false;
    } else {
        c = GetCodePoint();
    }
    if (m_firstLine) {
        m_firstLine = false;
    } else if (c == 13) {
        c = GetCodePoint();
        if (c == 10) {
            c = GetCodePoint();
        }
    } else if (c == 10) {
        c = GetCodePoint();
    }
    while (c != 13 && c != 10 && !m_endOfFile) {
        line.push_back(static_cast<char16_t>(c));
        c = GetCodePoint();
    }
    m_pendingUnit = c;
    m_hasPendingUnit = true;
    return true;
}

bool FileTextual::ReadLine(std::string& line)
{
    if (m_encoding == EncodingAnsi) {
        return ReadByteLine(line);
    }
    std::u16string units;
    if (!ReadUnitLine(units)) {
        return false;
    }
    // The units are widened, then converted to multibyte and appended to line.
    WideToMultiByte(Utf16ToWide(units), line);
    return true;
}

bool FileTextual::ReadLineW(std::wstring& line)
{
    if (m_encoding == EncodingAnsi) {
        std::string bytes;
        if (!ReadByteLine(bytes)) {
            return false;
        }
        line += StringToWide(bytes);
        return true;
    }
    std::u16string units;
    if (!ReadUnitLine(units)) {
        return false;
    }
    line += Utf16ToWide(units);
    return true;
}

void FileTextual::ReadAll(std::string& text)
{
    text.clear();
    // Only a hint: GetLength counts the whole file, mark included.
    text.reserve(static_cast<size_t>(GetLength()) + 2);
    bool first = true;
    // Lines already read are not included. Each terminator, whatever it was, comes back as CR LF
    // ("a\nb" gives "a\r\nb"), and the last line gets none.
    while (!m_endOfFile) {
        if (!first) {
            text += "\r\n";
        }
        first = false;
        ReadLine(text);
    }
}

void FileTextual::ReadAllW(std::wstring& text)
{
    text.clear();
    text.reserve(static_cast<size_t>(GetLength()) + 2);
    bool first = true;
    while (!m_endOfFile) {
        if (!first) {
            text += L"\r\n";
        }
        first = false;
        ReadLineW(text);
    }
}

// ---------------------------------------------------------------------------------------------
// File facts

u32 FileTextual::GetLength()
{
    const u32 size = GetSize();
    // UTF-16 counts units (half the bytes, mark included); other encodings count bytes, so a
    // multibyte UTF-8 character counts more than once.
    return (m_encoding == EncodingUtf16BE || m_encoding == EncodingUtf16LE) ? size / 2 : size;
}

const std::wstring& FileTextual::GetPath() const
{
    // The static empty string keeps the returned reference valid after Close.
    static const std::wstring empty;
    return m_file != nullptr ? m_file->GetPath() : empty;
}

const u8* FileTextual::GetData()
{
    // Null after Close.
    return m_file != nullptr ? m_file->GetBuffer() : nullptr;
}

u32 FileTextual::GetSize()
{
    return m_file != nullptr ? m_file->GetSize() : 0;
}

} // namespace LumoraEngine
