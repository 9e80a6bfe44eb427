// The texts a failed dialog-data check shows before focus returns to the bad control.
// %1 and %2 are filled in by AfxFormatString1/2.
#pragma once

namespace dyvex {

inline constexpr const wchar_t* kDdxParseInt = L"Enter an integer.";
inline constexpr const wchar_t* kDdxParseUInt = L"Enter a positive integer.";
inline constexpr const wchar_t* kDdxIntRange = L"Enter an integer between %1 and %2.";
inline constexpr const wchar_t* kDdxStringSize = L"Enter no more than %1 characters.";

}  // namespace dyvex

namespace dyvex {
// A text that is no number where a floating-point value is exchanged.
inline constexpr const wchar_t* kDdxParseReal = L"Enter a number.";
}  // namespace dyvex
