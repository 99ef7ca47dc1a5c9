/*
 * Converts text into the engine's small value types and formats those types back into text. Every
 * parse entry point, narrow or wide, raw pointer or std::string, leads to a Read overload. That
 * overload fills a local component array through ReadFloats or ReadInts and then copies the array
 * into the value's fields. ParseNumbers picks the list reader by character type and component
 * type. The Parse forms write into the caller's value, while the StringTo forms build a fresh one
 * through ReadNew; formatting copies the components into an array, joins them with single spaces,
 * and the wide forms widen the narrow result.
 */
#include <string>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"

namespace LumoraEngine {

namespace {

// The list readers of either character type, picked by overload.
void ParseNumbers(const char* text, f32* c, int n) { ParseFloats(text, c, n); }
void ParseNumbers(const wchar_t* text, f32* c, int n) { ParseFloatsW(text, c, n); }
// Integer components split by their array's element type: i32 arrays go to the int-list readers
// and u32 arrays to the plain int readers, so the array type alone decides which reader runs for
// the same text.
void ParseNumbers(const char* text, i32* c, int n) { ParseIntList(text, c, n); }
void ParseNumbers(const wchar_t* text, i32* c, int n) { ParseIntListW(text, c, n); }
void ParseNumbers(const char* text, u32* c, int n) { ParseInts(text, c, n); }
void ParseNumbers(const wchar_t* text, u32* c, int n) { ParseIntsW(text, c, n); }

// Zeroes the components, then reads them in order from the text.
template <typename C>
void ReadFloats(const C* text, f32* c, int n)
{
    // Every caller hands in an uninitialised stack array, so this loop is what makes a component
    // the reader leaves unwritten come out as 0 rather than leftover stack contents.
    for (int i = 0; i < n; ++i) {
        c[i] = 0.0f;
    }
    ParseNumbers(text, c, n);
}

enum class IntKind { Signed, Unsigned };

// Unsigned numbers are stored into signed 32-bit components (same bits).
template <typename C>
void ReadInts(const C* text, i32* c, int n, IntKind kind)
{
    // Signed text is read straight into the caller's array, zeroed first for the same reason as in
    // ReadFloats.
    if (kind == IntKind::Signed) {
        for (int i = 0; i < n; ++i) {
            c[i] = 0;
        }
        ParseNumbers(text, c, n);
        return;
    }
    // Unsigned text goes through a u32 buffer of exactly four slots, so n must not exceed 4; every
    // caller passes 2, 3 or 4. This buffer is zeroed in place of c, and each slot is then copied
    // over c.
    u32 values[4] = {0, 0, 0, 0};
    ParseNumbers(text, values, n);
    for (int i = 0; i < n; ++i) {
        // On the usual two's-complement targets the conversion keeps 0 to 2147483647 unchanged,
        // while 4294967295 becomes -1 and 2147483648 becomes -2147483648.
        c[i] = static_cast<i32>(values[i]);
    }
}

template <typename C>
void Read(const C* text, Vector2& value)
{
    f32 c[2];
    ReadFloats(text, c, 2);
    value.x = c[0];
    value.y = c[1];
}

template <typename C>
void Read(const C* text, Vector3& value)
{
    f32 c[3];
    ReadFloats(text, c, 3);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

// Components map to r, g, b, a in that order, so colour text lists alpha last.
template <typename C>
void Read(const C* text, Color& value)
{
    f32 c[4];
    ReadFloats(text, c, 4);
    value.r = c[0];
    value.g = c[1];
    value.b = c[2];
    value.a = c[3];
}

// The integer overloads take an extra IntKind and the float ones do not, which is how ReadNew
// selects an overload purely from how many arguments it forwards.
template <typename C>
void Read(const C* text, Point& value, IntKind kind)
{
    i32 c[2];
    ReadInts(text, c, 2, kind);
    value.x = c[0];
    value.y = c[1];
}

template <typename C>
void Read(const C* text, IntVector3& value, IntKind kind)
{
    i32 c[3];
    ReadInts(text, c, 3, kind);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
}

template <typename C>
void Read(const C* text, IntVector4& value, IntKind kind)
{
    i32 c[4];
    ReadInts(text, c, 4, kind);
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
    value.w = c[3];
}

// A new value read from the text; `kind` is the signedness for integer types.
template <typename T, typename C, typename... Kind>
T ReadNew(const C* text, Kind... kind)
{
    // Read assigns each field it knows, so those fields replace whatever T's default constructor
    // set.
    T value;
    // For float types the kind pack is empty and the two-argument Read is chosen; for integer
    // types it carries one IntKind.
    Read(text, value, kind...);
    return value;
}

constexpr IntKind kSigned = IntKind::Signed;
constexpr IntKind kUnsigned = IntKind::Unsigned;

} // namespace

void ParseVector2(const char* text, Vector2& value) { Read(text, value); }
void ParseVector2W(const wchar_t* text, Vector2& value) { Read(text, value); }
// The std::string forms pass c_str(), which stays valid for the whole call because the string is
// const and not modified during it.
void ParseVector2(const std::string& text, Vector2& value) { Read(text.c_str(), value); }
void ParseVector2W(const std::wstring& text, Vector2& value) { Read(text.c_str(), value); }
Vector2 StringToVector2(const char* text) { return ReadNew<Vector2>(text); }
Vector2 StringToVector2(const std::string& text) { return ReadNew<Vector2>(text.c_str()); }
Vector2 StringToVector2W(const wchar_t* text) { return ReadNew<Vector2>(text); }
Vector2 StringToVector2W(const std::wstring& text) { return ReadNew<Vector2>(text.c_str()); }

void ParseVector3(const char* text, Vector3& value) { Read(text, value); }
void ParseVector3W(const wchar_t* text, Vector3& value) { Read(text, value); }
void ParseVector3(const std::string& text, Vector3& value) { Read(text.c_str(), value); }
void ParseVector3W(const std::wstring& text, Vector3& value) { Read(text.c_str(), value); }
Vector3 StringToVector3(const char* text) { return ReadNew<Vector3>(text); }
Vector3 StringToVector3(const std::string& text) { return ReadNew<Vector3>(text.c_str()); }
Vector3 StringToVector3W(const wchar_t* text) { return ReadNew<Vector3>(text); }
Vector3 StringToVector3W(const std::wstring& text) { return ReadNew<Vector3>(text.c_str()); }

void ParseColor(const char* text, Color& value) { Read(text, value); }
void ParseColorW(const wchar_t* text, Color& value) { Read(text, value); }
void ParseColor(const std::string& text, Color& value) { Read(text.c_str(), value); }
void ParseColorW(const std::wstring& text, Color& value) { Read(text.c_str(), value); }
Color StringToColor(const char* text) { return ReadNew<Color>(text); }
Color StringToColor(const std::string& text) { return ReadNew<Color>(text.c_str()); }
Color StringToColorW(const wchar_t* text) { return ReadNew<Color>(text); }
Color StringToColorW(const std::wstring& text) { return ReadNew<Color>(text.c_str()); }

// The StringToIntPair and StringToPoint families read signed numbers into a Point.
void StringToIntPair(const char* text, Point& value) { Read(text, value, kSigned); }
void StringToIntPairW(const wchar_t* text, Point& value) { Read(text, value, kSigned); }
void StringToIntPair(const std::string& text, Point& value) { Read(text.c_str(), value, kSigned); }
void StringToIntPairW(const std::wstring& text, Point& value) { Read(text.c_str(), value, kSigned); }
Point StringToPoint(const char* text) { return ReadNew<Point>(text, kSigned); }
Point StringToPoint(const std::string& text) { return ReadNew<Point>(text.c_str(), kSigned); }
Point StringToPointW(const wchar_t* text) { return ReadNew<Point>(text, kSigned); }
Point StringToPointW(const std::wstring& text) { return ReadNew<Point>(text.c_str(), kSigned); }

void ParseIntVector3(const char* text, IntVector3& value) { Read(text, value, kSigned); }
void ParseIntVector3W(const wchar_t* text, IntVector3& value) { Read(text, value, kSigned); }
void ParseIntVector3(const std::string& text, IntVector3& value) { Read(text.c_str(), value, kSigned); }
void ParseIntVector3W(const std::wstring& text, IntVector3& value) { Read(text.c_str(), value, kSigned); }
IntVector3 StringToIntVector3(const char* text) { return ReadNew<IntVector3>(text, kSigned); }
IntVector3 StringToIntVector3(const std::string& text) { return ReadNew<IntVector3>(text.c_str(), kSigned); }
IntVector3 StringToIntVector3W(const wchar_t* text) { return ReadNew<IntVector3>(text, kSigned); }
IntVector3 StringToIntVector3W(const std::wstring& text) { return ReadNew<IntVector3>(text.c_str(), kSigned); }

void ParseIntVector4(const char* text, IntVector4& value) { Read(text, value, kSigned); }
void ParseIntVector4W(const wchar_t* text, IntVector4& value) { Read(text, value, kSigned); }
void ParseIntVector4(const std::string& text, IntVector4& value) { Read(text.c_str(), value, kSigned); }
void ParseIntVector4W(const std::wstring& text, IntVector4& value) { Read(text.c_str(), value, kSigned); }
IntVector4 StringToIntVector4(const char* text) { return ReadNew<IntVector4>(text, kSigned); }
IntVector4 StringToIntVector4(const std::string& text) { return ReadNew<IntVector4>(text.c_str(), kSigned); }
IntVector4 StringToIntVector4W(const wchar_t* text) { return ReadNew<IntVector4>(text, kSigned); }
IntVector4 StringToIntVector4W(const std::wstring& text) { return ReadNew<IntVector4>(text.c_str(), kSigned); }

// ParsePoint and StringToUPoint read unsigned numbers, unlike StringToIntPair and StringToPoint
// above, so a number above 2147483647 arrives here wrapped to a negative field value.
void ParsePoint(const char* text, Point& value) { Read(text, value, kUnsigned); }
void ParsePointW(const wchar_t* text, Point& value) { Read(text, value, kUnsigned); }
void ParsePoint(const std::string& text, Point& value) { Read(text.c_str(), value, kUnsigned); }
void ParsePointW(const std::wstring& text, Point& value) { Read(text.c_str(), value, kUnsigned); }
Point StringToUPoint(const char* text) { return ReadNew<Point>(text, kUnsigned); }
Point StringToUPoint(const std::string& text) { return ReadNew<Point>(text.c_str(), kUnsigned); }
Point StringToUPointW(const wchar_t* text) { return ReadNew<Point>(text, kUnsigned); }
Point StringToUPointW(const std::wstring& text) { return ReadNew<Point>(text.c_str(), kUnsigned); }

// The UInt families likewise parse unsigned numbers and store the wrapped bits into the signed
// IntVector fields.
void ParseUIntVector3(const char* text, IntVector3& value) { Read(text, value, kUnsigned); }
void ParseUIntVector3W(const wchar_t* text, IntVector3& value) { Read(text, value, kUnsigned); }
void ParseUIntVector3(const std::string& text, IntVector3& value) { Read(text.c_str(), value, kUnsigned); }
void ParseUIntVector3W(const std::wstring& text, IntVector3& value) { Read(text.c_str(), value, kUnsigned); }
IntVector3 StringToUIntVector3(const char* text) { return ReadNew<IntVector3>(text, kUnsigned); }
IntVector3 StringToUIntVector3(const std::string& text) { return ReadNew<IntVector3>(text.c_str(), kUnsigned); }
IntVector3 StringToUIntVector3W(const wchar_t* text) { return ReadNew<IntVector3>(text, kUnsigned); }
IntVector3 StringToUIntVector3W(const std::wstring& text) { return ReadNew<IntVector3>(text.c_str(), kUnsigned); }

void ParseUIntVector4(const char* text, IntVector4& value) { Read(text, value, kUnsigned); }
void ParseUIntVector4W(const wchar_t* text, IntVector4& value) { Read(text, value, kUnsigned); }
void ParseUIntVector4(const std::string& text, IntVector4& value) { Read(text.c_str(), value, kUnsigned); }
void ParseUIntVector4W(const std::wstring& text, IntVector4& value) { Read(text.c_str(), value, kUnsigned); }
IntVector4 StringToUIntVector4(const char* text) { return ReadNew<IntVector4>(text, kUnsigned); }
IntVector4 StringToUIntVector4(const std::string& text) { return ReadNew<IntVector4>(text.c_str(), kUnsigned); }
IntVector4 StringToUIntVector4W(const wchar_t* text) { return ReadNew<IntVector4>(text, kUnsigned); }
IntVector4 StringToUIntVector4W(const std::wstring& text) { return ReadNew<IntVector4>(text.c_str(), kUnsigned); }

// ---- Value types to text ----

namespace {

// Components are separated by exactly one space, with none leading or trailing: three components
// give text, space, text, space, text, and n of 0 gives an empty string.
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
        // The same decimals value is passed for every component, so all fields of one value share
        // a single precision.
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

// The wide forms format narrow text first and widen it, so narrow and wide output share one
// formatting path.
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
    // Routing through Color gives a Vector4 the same layout as a Color, with x, y, z, w in the r,
    // g, b, a slots.
    return ColorToString(Color(value.x, value.y, value.z, value.w), decimals);
}

std::wstring Vector4ToWString(const Vector4& value, i64 decimals)
{
    return StringToWide(Vector4ToString(value, decimals));
}

std::string Matrix4ToString(const Matrix4& value, i64 decimals)
{
    std::string out;
    // m is read as 16 consecutive floats, four per row, so row 2 takes m[8] to m[11]. Rows are
    // separated by a carriage return and line feed with no break after the last, giving four lines
    // of four numbers.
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
    // Produces six numbers on one line: the world-space minimum's x, y, z, one space, then the
    // maximum's x, y, z.
    return Vector3ToString(value.GetWorldMin(), decimals) + " " + Vector3ToString(value.GetWorldMax(), decimals);
}

std::wstring BoundingBoxToWString(const BoundingBox& value, i64 decimals)
{
    return StringToWide(BoundingBoxToString(value, decimals));
}

} // namespace LumoraEngine
