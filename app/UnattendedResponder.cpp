/*
 * Answers each modal request at once, sending its text to the open log or else to standard error.
 */
#include "app/UnattendedResponder.h"

#include <cstdio>
#include <string>

#include "platform/base/Utf16.h"
#include "settings/AppServices.h"

int CUnattendedResponder::OnMessageBox(const CString& text, const CString&, UINT type)
{
    Tell(text);
    // The low bit is set in MB_OKCANCEL (1) and MB_YESNOCANCEL (3), which get cancel; MB_YESNO (4)
    // gets no.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : ((type & 1) ? IDCANCEL : IDNO);
}

int CUnattendedResponder::OnPrompt(PromptRequest& request)
{
    request.dontAskAgain = FALSE;
    Tell(request.message);
    return IDCANCEL;
}

void CUnattendedResponder::Tell(const CString& text)
{
    CString log = dyvex::GetUnifiedDiffLog();
    if (!log.IsEmpty()) {
        dyvex::AppMessageBox(text, MB_OK);
        return;
    }
    std::string narrow = dyvex::ToUtf8(std::wstring(text.GetString(), text.GetLength()));
    std::fprintf(stderr, "Dyvex: %s\n", narrow.c_str());
}
