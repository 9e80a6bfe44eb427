#include "platform/base/CharClass.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace {

// One C.UTF-8 locale object for the whole process: the classification never follows
// whatever locale the process happens to run in.
locale_t Utf8Locale()
{
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

} // namespace

namespace CharClass {

bool IsAlpha(wchar_t ch) { return iswalpha_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsDigit(wchar_t ch) { return iswdigit_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsAlnum(wchar_t ch) { return IsAlpha(ch) || IsDigit(ch); }
bool IsSpace(wchar_t ch) { return iswspace_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsUpper(wchar_t ch) { return iswupper_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsLower(wchar_t ch) { return iswlower_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsPunct(wchar_t ch) { return iswpunct_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsXDigit(wchar_t ch) { return iswxdigit_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsCntrl(wchar_t ch) { return iswcntrl_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
bool IsPrint(wchar_t ch) { return iswprint_l(static_cast<wint_t>(ch), Utf8Locale()) != 0; }
wchar_t ToUpper(wchar_t ch) { return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(ch), Utf8Locale())); }
wchar_t ToLower(wchar_t ch) { return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(ch), Utf8Locale())); }

} // namespace CharClass
