/*
 * Serializes FontFileContents into the byte layout GUIFont reads: the size, the magic, the
 * version, the glyph records, the version's kerning block and the extended trailer. Every value is
 * stored low byte first, and floats are stored as their raw bit pattern. The size is written as a
 * zero placeholder and patched once the final length is known.
 */
#include "engine/gui/GUIFontFileWriter.h"

#include <cstring>

namespace LumoraEngine {

namespace {

class ByteWriter {
public:
    void U8(u8 value) { m_bytes.push_back(value); }
    void U32(u32 value)
    {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<u8>(value >> (8 * i)));
        }
    }
    void I32(i32 value) { U32(static_cast<u32>(value)); }
    void U16(u16 value)
    {
        m_bytes.push_back(static_cast<u8>(value));
        m_bytes.push_back(static_cast<u8>(value >> 8));
    }
    void F32(f32 value)
    {
        u32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    std::vector<u8>& Bytes() { return m_bytes; }

private:
    std::vector<u8> m_bytes;
};

bool IsExtended(i32 version) { return version == 300 || version == 301; }

} // namespace

u32 FontFileGlyphSize(i32 version)
{
    // This matches the reader's record sizes: 22 bytes, 38 for versions 300 and 301, and 23 for
    // 202.
    u32 size = 2 + 5 * 4;
    if (IsExtended(version)) {
        size += 4 * 4;
    }
    if (version == 202) {
        size += 1;
    }
    return size;
}

std::vector<u8> BuildFontFile(const FontFileContents& contents)
{
    ByteWriter out;
    out.U32(0); // size, patched below
    for (char c : {'L', 'M', 'F', 'N', 'T'}) {
        out.U8(static_cast<u8>(c));
    }
    out.I32(contents.version);
    out.U32(static_cast<u32>(contents.glyphs.size()));
    for (const FontFileGlyph& glyph : contents.glyphs) {
        out.U16(glyph.code);
        out.F32(glyph.u);
        out.F32(glyph.v);
        out.F32(glyph.du);
        out.F32(glyph.dv);
        out.F32(glyph.advanceFactor);
        if (IsExtended(contents.version)) {
            out.F32(glyph.xOffset);
            out.F32(glyph.reserved1);
            out.F32(glyph.reserved2);
            out.I32(glyph.advanceUnits);
        }
        if (contents.version == 202) {
            out.U8(glyph.drawable);
        }
    }
    // In version 300 each pair becomes a length byte of 3, the low bytes of both codes and a
    // terminator, so a code above 255 loses its high byte; a value count equal to the pair count
    // follows.
    if (contents.version == 300) {
        out.U32(static_cast<u32>(contents.kerning.size()));
        for (const FontFileKerningPair& pair : contents.kerning) {
            out.U8(3); // two characters and the terminator
            out.U8(static_cast<u8>(pair.first));
            out.U8(static_cast<u8>(pair.second));
            out.U8(0);
        }
        out.U32(static_cast<u32>(contents.kerning.size()));
        for (const FontFileKerningPair& pair : contents.kerning) {
            out.I32(pair.value);
        }
    } else if (contents.version == 301) {
        // Writing twice as many codes as pairs meets the reader's rule that pairs times 2 may not
        // exceed the code count.
        out.U32(static_cast<u32>(contents.kerning.size() * 2));
        for (const FontFileKerningPair& pair : contents.kerning) {
            out.U32(pair.first);
            out.U32(pair.second);
        }
        out.U32(static_cast<u32>(contents.kerning.size()));
        for (const FontFileKerningPair& pair : contents.kerning) {
            out.I32(pair.value);
        }
    }
    if (IsExtended(contents.version)) {
        // The four trailing words plus two u32 and two f32 fields make the 32 bytes the reader
        // skips.
        for (u32 value : contents.trailing) {
            out.U32(value);
        }
        out.U32(contents.trailingA);
        out.U32(contents.trailingB);
        out.F32(contents.trailingC);
        out.F32(contents.trailingD);
    }
    std::vector<u8>& bytes = out.Bytes();
    // For example, a version 203 file with no glyphs is 4 + 5 + 4 + 4 = 17 bytes, so its first
    // byte becomes 17 and the other three 0.
    const u32 size = static_cast<u32>(bytes.size());
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<u8>(size >> (8 * i));
    }
    return bytes;
}

} // namespace LumoraEngine
