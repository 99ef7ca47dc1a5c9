#pragma once

#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class BoundingBox;

// Values to text and back. Reading never fails: what cannot be read becomes 0. The C runtime's
// rules apply (leading white space skipped, optional sign, reading stops at the first character that
// cannot belong to the number), independent of the process locale: the decimal point is always ".".
// Integers behave as a 32-bit C runtime: 32-bit forms clamp out-of-range values to the type's
// extremes (unsigned: a negative value wraps, "-1" is 4294967295), 16-bit forms keep the low 16 bits
// of the 32-bit result, 64-bit forms clamp to the 64-bit extremes. Floats are read in decimal form
// only (no "inf", "nan" or hexadecimal). Integer forms take the base (2 to 36, or 0 for C prefixes).

i16 StringToShort(const char* text, int base);
i16 StringToShort(const std::string& text, int base);
i16 StringToShortW(const wchar_t* text, int base);
i16 StringToShortW(const std::wstring& text, int base);
void StringToShort(const char* text, i16& value, int base);
void StringToShort(const std::string& text, i16& value, int base);
void StringToShortW(const wchar_t* text, i16& value, int base);
void StringToShortW(const std::wstring& text, i16& value, int base);

u16 StringToUShort(const char* text, int base);
u16 StringToUShort(const std::string& text, int base);
u16 StringToUShortW(const wchar_t* text, int base);
u16 StringToUShortW(const std::wstring& text, int base);
void StringToUShort(const char* text, u16& value, int base);
void StringToUShort(const std::string& text, u16& value, int base);
void StringToUShortW(const wchar_t* text, u16& value, int base);
void StringToUShortW(const std::wstring& text, u16& value, int base);

i32 StringToInt(const char* text, int base);
i32 StringToInt(const std::string& text, int base);
i32 StringToIntW(const wchar_t* text, int base);
i32 StringToIntW(const std::wstring& text, int base);
void StringToInt(const char* text, i32& value, int base);
void StringToInt(const std::string& text, i32& value, int base);
void StringToIntW(const wchar_t* text, i32& value, int base);
void StringToIntW(const std::wstring& text, i32& value, int base);

u32 StringToUInt(const char* text, int base);
u32 StringToUInt(const std::string& text, int base);
u32 StringToUIntW(const wchar_t* text, int base);
u32 StringToUIntW(const std::wstring& text, int base);
void StringToUInt(const char* text, u32& value, int base);
void StringToUInt(const std::string& text, u32& value, int base);
void StringToUIntW(const wchar_t* text, u32& value, int base);
void StringToUIntW(const std::wstring& text, u32& value, int base);

i64 StringToInt64(const char* text, int base);
i64 StringToInt64(const std::string& text, int base);
i64 StringToInt64W(const wchar_t* text, int base);
i64 StringToInt64W(const std::wstring& text, int base);
void StringToInt64(const char* text, i64& value, int base);
void StringToInt64(const std::string& text, i64& value, int base);
void StringToInt64W(const wchar_t* text, i64& value, int base);
void StringToInt64W(const std::wstring& text, i64& value, int base);

f32 StringToFloat(const char* text);
f32 StringToFloat(const std::string& text);
f32 StringToFloatW(const wchar_t* text);
f32 StringToFloatW(const std::wstring& text);
void StringToFloat(const char* text, f32& value);
void StringToFloat(const std::string& text, f32& value);
void StringToFloatW(const wchar_t* text, f32& value);
void StringToFloatW(const std::wstring& text, f32& value);

bool StringToBool(const char* text);
bool StringToBool(const std::string& text);
bool StringToBoolW(const wchar_t* text);
bool StringToBoolW(const std::wstring& text);
void StringToBool(const char* text, bool& value);
void StringToBool(const std::string& text, bool& value);
void StringToBoolW(const wchar_t* text, bool& value);
void StringToBoolW(const std::wstring& text, bool& value);

// Numbers to text. digits: minimum digit count, zero-padded after the sign, never cut; 0 for none.
// decimals: fixed-point decimals (rounded; 0 prints no point). Only the low 32 bits of a count take
// part; a negative count counts as 0 and counts above 512 as 512.
std::string IntToString(i8 value, i64 digits = 0);
std::string IntToString(i16 value, i64 digits = 0);
std::string IntToString(i32 value, i64 digits = 0);
std::wstring IntToWString(i8 value, i64 digits = 0);
std::wstring IntToWString(i16 value, i64 digits = 0);
std::wstring IntToWString(i32 value, i64 digits = 0);
std::string UIntToString(u8 value, i64 digits = 0);
std::string UIntToString(u16 value, i64 digits = 0);
std::string UIntToString(u32 value, i64 digits = 0);
std::wstring UIntToWString(u8 value, i64 digits = 0);
std::wstring UIntToWString(u16 value, i64 digits = 0);
std::wstring UIntToWString(u32 value, i64 digits = 0);
std::string UInt64ToString(u64 value, i64 digits = 0);
std::string FloatToString(f32 value, i64 decimals);
std::wstring FloatToWString(f32 value, i64 decimals);
std::string BoolToString(bool value);
std::wstring BoolToWString(bool value);

// Number lists: tokens are runs of letters, digits, "+", "-" and "."; every other character separates.
// Each token is converted into the next element; at most count elements are written, the others
// keep their values. A null text writes nothing.
void ParseFloats(const char* text, f32* values, int count);
void ParseFloatsW(const wchar_t* text, f32* values, int count);
void ParseIntList(const char* text, i32* values, int count);
void ParseIntListW(const wchar_t* text, i32* values, int count);
void ParseInts(const char* text, u32* values, int count);
void ParseIntsW(const wchar_t* text, u32* values, int count);

// Value types from text: the object is zeroed, then filled in component order; missing numbers
// read as 0, extra ones are ignored. The U forms read unsigned numbers into the signed components.
void ParseVector2(const char* text, Vector2& value);
void ParseVector2(const std::string& text, Vector2& value);
void ParseVector2W(const wchar_t* text, Vector2& value);
void ParseVector2W(const std::wstring& text, Vector2& value);
void ParseVector3(const char* text, Vector3& value);
void ParseVector3(const std::string& text, Vector3& value);
void ParseVector3W(const wchar_t* text, Vector3& value);
void ParseVector3W(const std::wstring& text, Vector3& value);
void ParseColor(const char* text, Color& value);
void ParseColor(const std::string& text, Color& value);
void ParseColorW(const wchar_t* text, Color& value);
void ParseColorW(const std::wstring& text, Color& value);
void StringToIntPair(const char* text, Point& value);
void StringToIntPair(const std::string& text, Point& value);
void StringToIntPairW(const wchar_t* text, Point& value);
void StringToIntPairW(const std::wstring& text, Point& value);
void ParseIntVector3(const char* text, IntVector3& value);
void ParseIntVector3(const std::string& text, IntVector3& value);
void ParseIntVector3W(const wchar_t* text, IntVector3& value);
void ParseIntVector3W(const std::wstring& text, IntVector3& value);
void ParseIntVector4(const char* text, IntVector4& value);
void ParseIntVector4(const std::string& text, IntVector4& value);
void ParseIntVector4W(const wchar_t* text, IntVector4& value);
void ParseIntVector4W(const std::wstring& text, IntVector4& value);
void ParsePoint(const char* text, Point& value);
void ParsePoint(const std::string& text, Point& value);
void ParsePointW(const wchar_t* text, Point& value);
void ParsePointW(const std::wstring& text, Point& value);
void ParseUIntVector3(const char* text, IntVector3& value);
void ParseUIntVector3(const std::string& text, IntVector3& value);
void ParseUIntVector3W(const wchar_t* text, IntVector3& value);
void ParseUIntVector3W(const std::wstring& text, IntVector3& value);
void ParseUIntVector4(const char* text, IntVector4& value);
void ParseUIntVector4(const std::string& text, IntVector4& value);
void ParseUIntVector4W(const wchar_t* text, IntVector4& value);
void ParseUIntVector4W(const std::wstring& text, IntVector4& value);

Vector2 StringToVector2(const char* text);
Vector2 StringToVector2(const std::string& text);
Vector2 StringToVector2W(const wchar_t* text);
Vector2 StringToVector2W(const std::wstring& text);
Vector3 StringToVector3(const char* text);
Vector3 StringToVector3(const std::string& text);
Vector3 StringToVector3W(const wchar_t* text);
Vector3 StringToVector3W(const std::wstring& text);
Color StringToColor(const char* text);
Color StringToColor(const std::string& text);
Color StringToColorW(const wchar_t* text);
Color StringToColorW(const std::wstring& text);
Point StringToPoint(const char* text);
Point StringToPoint(const std::string& text);
Point StringToPointW(const wchar_t* text);
Point StringToPointW(const std::wstring& text);
IntVector3 StringToIntVector3(const char* text);
IntVector3 StringToIntVector3(const std::string& text);
IntVector3 StringToIntVector3W(const wchar_t* text);
IntVector3 StringToIntVector3W(const std::wstring& text);
IntVector4 StringToIntVector4(const char* text);
IntVector4 StringToIntVector4(const std::string& text);
IntVector4 StringToIntVector4W(const wchar_t* text);
IntVector4 StringToIntVector4W(const std::wstring& text);
Point StringToUPoint(const char* text);
Point StringToUPoint(const std::string& text);
Point StringToUPointW(const wchar_t* text);
Point StringToUPointW(const std::wstring& text);
IntVector3 StringToUIntVector3(const char* text);
IntVector3 StringToUIntVector3(const std::string& text);
IntVector3 StringToUIntVector3W(const wchar_t* text);
IntVector3 StringToUIntVector3W(const std::wstring& text);
IntVector4 StringToUIntVector4(const char* text);
IntVector4 StringToUIntVector4(const std::string& text);
IntVector4 StringToUIntVector4W(const wchar_t* text);
IntVector4 StringToUIntVector4W(const std::wstring& text);

// Value types to text: components joined by one blank. A matrix is four rows in storage order,
// separated by "\r\n" (none after the last); a box is its world minimum and maximum corners.
std::string PointToString(const Point& value);
std::wstring PointToWString(const Point& value);
std::string IntVector3ToString(const IntVector3& value);
std::wstring IntVector3ToWString(const IntVector3& value);
std::string IntVector4ToString(const IntVector4& value);
std::wstring IntVector4ToWString(const IntVector4& value);
std::string Vector3ToString(const Vector3& value, i64 decimals);
std::wstring Vector3ToWString(const Vector3& value, i64 decimals);
std::string ColorToString(const Color& value, i64 decimals);
std::wstring ColorToWString(const Color& value, i64 decimals);
std::string Vector4ToString(const Vector4& value, i64 decimals);
std::wstring Vector4ToWString(const Vector4& value, i64 decimals);
std::string Matrix4ToString(const Matrix4& value, i64 decimals);
std::wstring Matrix4ToWString(const Matrix4& value, i64 decimals);
std::string BoundingBoxToString(const BoundingBox& value, i64 decimals);
std::wstring BoundingBoxToWString(const BoundingBox& value, i64 decimals);

} // namespace LumoraEngine
