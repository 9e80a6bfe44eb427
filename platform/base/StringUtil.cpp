/*
 * Fills numbered inserts into message texts in one left-to-right pass, so a "%1" inside an insert
 * is not expanded again; the Afx functions load the pattern from the string table first.
 */
#include "platform/base/StringUtil.h"

#include <string>

namespace dyvex {

CString FormatMessagePlaceholders(const CString& pattern, std::initializer_list<LPCWSTR> inserts)
{
    const std::wstring& in = pattern.StdString();
    std::wstring out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const wchar_t c = in[i];
        // Only one digit counts: with a single insert, "%12" gives that insert followed by "2".
        if (c == L'%' && i + 1 < in.size() && in[i + 1] >= L'1' && in[i + 1] <= L'9') {
            const std::size_t index = static_cast<std::size_t>(in[i + 1] - L'1');
            if (index < inserts.size()) {
                const LPCWSTR insert = inserts.begin()[index];
                if (insert)
                    out += insert;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return CString(std::move(out));
}

} // namespace dyvex

void AfxFormatString1(CString& rString, UINT nIDS, LPCWSTR lpsz1)
{
    CString pattern;
    pattern.LoadString(nIDS);
    // rString is assigned last, so lpsz1 may point into its old text.
    rString = dyvex::FormatMessagePlaceholders(pattern, {lpsz1});
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCWSTR lpsz1, LPCWSTR lpsz2)
{
    CString pattern;
    pattern.LoadString(nIDS);
    rString = dyvex::FormatMessagePlaceholders(pattern, {lpsz1, lpsz2});
}
