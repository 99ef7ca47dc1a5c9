#include <string>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"

namespace LumoraEngine {

namespace {

// Zeroes the components, then reads them in order from the text.
void ReadFloats(const char* text, f32* c, int n)
{
    for (int i = 0; i < n; ++i) {
        c[i] = 0.0f;
    }
    ParseFloats(text, c, n);
}

void ReadFloats(const wchar_t* text, f32* c, int n)
{
    for (int i = 0; i < n; ++i) {
        c[i] = 0.0f;
    }
    ParseFloatsW(text, c, n);
}

void ReadSigned(const char* text, i32* c, int n)
{
    for (int i = 0; i < n; ++i) {
        c[i] = 0;
    }
    ParseIntList(text, c, n);
}

void ReadSigned(const wchar_t* text, i32* c, int n)
{
    for (int i = 0; i < n; ++i) {
        c[i] = 0;
    }
    ParseIntListW(text, c, n);
}

// Unsigned numbers stored into signed 32-bit components (same bits).
void ReadUnsigned(const char* text, i32* c, int n)
{
    u32 values[4] = {0, 0, 0, 0};
    ParseInts(text, values, n);
    for (int i = 0; i < n; ++i) {
        c[i] = static_cast<i32>(values[i]);
    }
}

void ReadUnsigned(const wchar_t* text, i32* c, int n)
{
    u32 values[4] = {0, 0, 0, 0};
    ParseIntsW(text, values, n);
    for (int i = 0; i < n; ++i) {
        c[i] = static_cast<i32>(values[i]);
    }
}

} // namespace

void ParseVector2(const char* text, Vector2& value)
{
    f32 c[2];
    ReadFloats(text, c, 2);
    value.x = c[0];
    value.y = c[1];
}

void ParseVector2W(const wchar_t* text, Vector2& value)
{
    f32 c[2];
    ReadFloats(text, c, 2);
    value.x = c[0];
    value.y = c[1];
}

void ParseVector2(const std::string& text, Vector2& value) { ParseVector2(text.c_str(), value); }
void ParseVector2W(const std::wstring& text, Vector2& value) { ParseVector2W(text.c_str(), value); }

void ParseVector3(const char* text, Vector3& value)
{
    f32 c[3];
    ReadFloats(text, c, 3);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

void ParseVector3W(const wchar_t* text, Vector3& value)
{
    f32 c[3];
    ReadFloats(text, c, 3);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

void ParseVector3(const std::string& text, Vector3& value) { ParseVector3(text.c_str(), value); }
void ParseVector3W(const std::wstring& text, Vector3& value) { ParseVector3W(text.c_str(), value); }

void ParseColor(const char* text, Color& value)
{
    f32 c[4];
    ReadFloats(text, c, 4);
    value.r = c[0];
    value.g = c[1];
    value.b = c[2];
    value.a = c[3];
}

void ParseColorW(const wchar_t* text, Color& value)
{
    f32 c[4];
    ReadFloats(text, c, 4);
    value.r = c[0];
    value.g = c[1];
    value.b = c[2];
    value.a = c[3];
}

void ParseColor(const std::string& text, Color& value) { ParseColor(text.c_str(), value); }
void ParseColorW(const std::wstring& text, Color& value) { ParseColorW(text.c_str(), value); }

void StringToIntPair(const char* text, Point& value)
{
    i32 c[2];
    ReadSigned(text, c, 2);
    value.x = c[0];
    value.y = c[1];
}

void StringToIntPairW(const wchar_t* text, Point& value)
{
    i32 c[2];
    ReadSigned(text, c, 2);
    value.x = c[0];
    value.y = c[1];
}

void StringToIntPair(const std::string& text, Point& value) { StringToIntPair(text.c_str(), value); }
void StringToIntPairW(const std::wstring& text, Point& value) { StringToIntPairW(text.c_str(), value); }

void ParseIntVector3(const char* text, IntVector3& value)
{
    i32 c[3];
    ReadSigned(text, c, 3);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

void ParseIntVector3W(const wchar_t* text, IntVector3& value)
{
    i32 c[3];
    ReadSigned(text, c, 3);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

void ParseIntVector3(const std::string& text, IntVector3& value) { ParseIntVector3(text.c_str(), value); }
void ParseIntVector3W(const std::wstring& text, IntVector3& value) { ParseIntVector3W(text.c_str(), value); }

void ParseIntVector4(const char* text, IntVector4& value)
{
    i32 c[4];
    ReadSigned(text, c, 4);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
    value.w = c[3];
}

void ParseIntVector4W(const wchar_t* text, IntVector4& value)
{
    i32 c[4];
    ReadSigned(text, c, 4);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
    value.w = c[3];
}

void ParseIntVector4(const std::string& text, IntVector4& value) { ParseIntVector4(text.c_str(), value); }
void ParseIntVector4W(const std::wstring& text, IntVector4& value) { ParseIntVector4W(text.c_str(), value); }

void ParsePoint(const char* text, Point& value)
{
    i32 c[2];
    ReadUnsigned(text, c, 2);
    value.x = c[0];
    value.y = c[1];
}

void ParsePointW(const wchar_t* text, Point& value)
{
    i32 c[2];
    ReadUnsigned(text, c, 2);
    value.x = c[0];
    value.y = c[1];
}

void ParsePoint(const std::string& text, Point& value) { ParsePoint(text.c_str(), value); }
void ParsePointW(const std::wstring& text, Point& value) { ParsePointW(text.c_str(), value); }

void ParseUIntVector3(const char* text, IntVector3& value)
{
    i32 c[3];
    ReadUnsigned(text, c, 3);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

void ParseUIntVector3W(const wchar_t* text, IntVector3& value)
{
    i32 c[3];
    ReadUnsigned(text, c, 3);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

void ParseUIntVector3(const std::string& text, IntVector3& value) { ParseUIntVector3(text.c_str(), value); }
void ParseUIntVector3W(const std::wstring& text, IntVector3& value) { ParseUIntVector3W(text.c_str(), value); }

void ParseUIntVector4(const char* text, IntVector4& value)
{
    i32 c[4];
    ReadUnsigned(text, c, 4);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
    value.w = c[3];
}

void ParseUIntVector4W(const wchar_t* text, IntVector4& value)
{
    i32 c[4];
    ReadUnsigned(text, c, 4);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
    value.w = c[3];
}

void ParseUIntVector4(const std::string& text, IntVector4& value) { ParseUIntVector4(text.c_str(), value); }
void ParseUIntVector4W(const std::wstring& text, IntVector4& value) { ParseUIntVector4W(text.c_str(), value); }

Vector2 StringToVector2(const char* text)
{
    Vector2 value;
    ParseVector2(text, value);
    return value;
}

Vector2 StringToVector2(const std::string& text)
{
    Vector2 value;
    ParseVector2(text, value);
    return value;
}

Vector2 StringToVector2W(const wchar_t* text)
{
    Vector2 value;
    ParseVector2W(text, value);
    return value;
}

Vector2 StringToVector2W(const std::wstring& text)
{
    Vector2 value;
    ParseVector2W(text, value);
    return value;
}

Vector3 StringToVector3(const char* text)
{
    Vector3 value;
    ParseVector3(text, value);
    return value;
}

Vector3 StringToVector3(const std::string& text)
{
    Vector3 value;
    ParseVector3(text, value);
    return value;
}

Vector3 StringToVector3W(const wchar_t* text)
{
    Vector3 value;
    ParseVector3W(text, value);
    return value;
}

Vector3 StringToVector3W(const std::wstring& text)
{
    Vector3 value;
    ParseVector3W(text, value);
    return value;
}

Color StringToColor(const char* text)
{
    Color value;
    ParseColor(text, value);
    return value;
}

Color StringToColor(const std::string& text)
{
    Color value;
    ParseColor(text, value);
    return value;
}

Color StringToColorW(const wchar_t* text)
{
    Color value;
    ParseColorW(text, value);
    return value;
}

Color StringToColorW(const std::wstring& text)
{
    Color value;
    ParseColorW(text, value);
    return value;
}

Point StringToPoint(const char* text)
{
    Point value;
    StringToIntPair(text, value);
    return value;
}

Point StringToPoint(const std::string& text)
{
    Point value;
    StringToIntPair(text, value);
    return value;
}

Point StringToPointW(const wchar_t* text)
{
    Point value;
    StringToIntPairW(text, value);
    return value;
}

Point StringToPointW(const std::wstring& text)
{
    Point value;
    StringToIntPairW(text, value);
    return value;
}

IntVector3 StringToIntVector3(const char* text)
{
    IntVector3 value;
    ParseIntVector3(text, value);
    return value;
}

IntVector3 StringToIntVector3(const std::string& text)
{
    IntVector3 value;
    ParseIntVector3(text, value);
    return value;
}

IntVector3 StringToIntVector3W(const wchar_t* text)
{
    IntVector3 value;
    ParseIntVector3W(text, value);
    return value;
}

IntVector3 StringToIntVector3W(const std::wstring& text)
{
    IntVector3 value;
    ParseIntVector3W(text, value);
    return value;
}

IntVector4 StringToIntVector4(const char* text)
{
    IntVector4 value;
    ParseIntVector4(text, value);
    return value;
}

IntVector4 StringToIntVector4(const std::string& text)
{
    IntVector4 value;
    ParseIntVector4(text, value);
    return value;
}

IntVector4 StringToIntVector4W(const wchar_t* text)
{
    IntVector4 value;
    ParseIntVector4W(text, value);
    return value;
}

IntVector4 StringToIntVector4W(const std::wstring& text)
{
    IntVector4 value;
    ParseIntVector4W(text, value);
    return value;
}

Point StringToUPoint(const char* text)
{
    Point value;
    ParsePoint(text, value);
    return value;
}

Point StringToUPoint(const std::string& text)
{
    Point value;
    ParsePoint(text, value);
    return value;
}

Point StringToUPointW(const wchar_t* text)
{
    Point value;
    ParsePointW(text, value);
    return value;
}

Point StringToUPointW(const std::wstring& text)
{
    Point value;
    ParsePointW(text, value);
    return value;
}

IntVector3 StringToUIntVector3(const char* text)
{
    IntVector3 value;
    ParseUIntVector3(text, value);
    return value;
}

IntVector3 StringToUIntVector3(const std::string& text)
{
    IntVector3 value;
    ParseUIntVector3(text, value);
    return value;
}

IntVector3 StringToUIntVector3W(const wchar_t* text)
{
    IntVector3 value;
    ParseUIntVector3W(text, value);
    return value;
}

IntVector3 StringToUIntVector3W(const std::wstring& text)
{
    IntVector3 value;
    ParseUIntVector3W(text, value);
    return value;
}

IntVector4 StringToUIntVector4(const char* text)
{
    IntVector4 value;
    ParseUIntVector4(text, value);
    return value;
}

IntVector4 StringToUIntVector4(const std::string& text)
{
    IntVector4 value;
    ParseUIntVector4(text, value);
    return value;
}

IntVector4 StringToUIntVector4W(const wchar_t* text)
{
    IntVector4 value;
    ParseUIntVector4W(text, value);
    return value;
}

IntVector4 StringToUIntVector4W(const std::wstring& text)
{
    IntVector4 value;
    ParseUIntVector4W(text, value);
    return value;
}

// ---- Value types to text ----

namespace {

std::string JoinInts(const i32* c, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            out.push_back(' ');
        }
        out += IntToString(c[i], 0);
    }
    return out;
}

std::string JoinFloats(const f32* c, int n, i64 decimals)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            out.push_back(' ');
        }
        out += FloatToString(c[i], decimals);
    }
    return out;
}

} // namespace

std::string PointToString(const Point& value)
{
    const i32 c[2] = {value.x, value.y};
    return JoinInts(c, 2);
}

std::wstring PointToWString(const Point& value) { return StringToWide(PointToString(value)); }

std::string IntVector3ToString(const IntVector3& value)
{
    const i32 c[3] = {value.x, value.y, value.z};
    return JoinInts(c, 3);
}

std::wstring IntVector3ToWString(const IntVector3& value) { return StringToWide(IntVector3ToString(value)); }

std::string IntVector4ToString(const IntVector4& value)
{
    const i32 c[4] = {value.x, value.y, value.z, value.w};
    return JoinInts(c, 4);
}

std::wstring IntVector4ToWString(const IntVector4& value) { return StringToWide(IntVector4ToString(value)); }

std::string Vector3ToString(const Vector3& value, i64 decimals)
{
    const f32 c[3] = {value.x, value.y, value.z};
    return JoinFloats(c, 3, decimals);
}

std::wstring Vector3ToWString(const Vector3& value, i64 decimals)
{
    return StringToWide(Vector3ToString(value, decimals));
}

std::string ColorToString(const Color& value, i64 decimals)
{
    const f32 c[4] = {value.r, value.g, value.b, value.a};
    return JoinFloats(c, 4, decimals);
}

std::wstring ColorToWString(const Color& value, i64 decimals) { return StringToWide(ColorToString(value, decimals)); }

std::string Vector4ToString(const Vector4& value, i64 decimals)
{
    return ColorToString(Color(value.x, value.y, value.z, value.w), decimals);
}

std::wstring Vector4ToWString(const Vector4& value, i64 decimals)
{
    return StringToWide(Vector4ToString(value, decimals));
}

std::string Matrix4ToString(const Matrix4& value, i64 decimals)
{
    std::string out;
    for (int row = 0; row < 4; ++row) {
        if (row > 0) {
            out += "\r\n";
        }
        out += JoinFloats(value.m + row * 4, 4, decimals);
    }
    return out;
}

std::wstring Matrix4ToWString(const Matrix4& value, i64 decimals)
{
    return StringToWide(Matrix4ToString(value, decimals));
}

std::string BoundingBoxToString(const BoundingBox& value, i64 decimals)
{
    return Vector3ToString(value.GetWorldMin(), decimals) + " " + Vector3ToString(value.GetWorldMax(), decimals);
}

std::wstring BoundingBoxToWString(const BoundingBox& value, i64 decimals)
{
    return StringToWide(BoundingBoxToString(value, decimals));
}

} // namespace LumoraEngine
