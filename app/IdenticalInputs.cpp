/*
 * Turns a match between two inputs into one yes-or-no question and tells the caller whether to go
 * on. The cheap checks come first: the option, then the path types and the path text. File
 * contents are read only when two files have different paths. The answer can change the settings
 * object, so a later call with it may return before it touches the disk.
 */
#include "app/IdenticalInputs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/CrtFile.h"
#include "platform/base/Paths.h"
#include "platform/base/String.h"
#include "platform/base/UiHooks.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

bool AreFilesBinaryEqual(LPCWSTR path1, LPCWSTR path2)
{
    // The platform's open never waits for a named pipe's writer.
    std::unique_ptr<FILE, FileCloser> a(_wfopen(path1, L"rb"));
    std::unique_ptr<FILE, FileCloser> b(_wfopen(path2, L"rb"));
    if (!a || !b)
        return false;
    char bufA[65536];
    char bufB[65536];
    for (;;) {
        std::size_t na = std::fread(bufA, 1, sizeof bufA, a.get());
        std::size_t nb = std::fread(bufB, 1, sizeof bufB, b.get());
        if (na != nb || std::memcmp(bufA, bufB, na) != 0)
            return false;
        // A short count means end of file or a read error, so equality also needs both streams
        // free of errors. Two equal files of exactly 65536 bytes pass one full round, then both
        // read 0 bytes and end here.
        if (na < sizeof bufA)
            return std::ferror(a.get()) == 0 && std::ferror(b.get()) == 0;
    }
}

BOOL PromptIdenticalInputs(LPCWSTR path1, LPCWSTR path2, CAppSettings* settings)
{
    if (settings == nullptr || !settings->promptIdenticalFile)
        return TRUE;
    int kind1 = GetPathType(path1);
    int kind2 = GetPathType(path2);
    // Names on disk compare the way the file system does: with case.
    bool samePath = CString(path1 ? path1 : L"") == CString(path2 ? path2 : L"");
    const wchar_t* question = nullptr;
    if (kind1 == 2 && kind2 == 2) {
        if (samePath)
            question = L"The two selected file paths are equal. Do you still want to compare?";
        else if (AreFilesBinaryEqual(path1, path2))
            question = L"The two selected files are binary equal. Do you still want to compare?";
    } else if (kind1 == 1 && kind2 == 1 && samePath) {
        question = L"The two selected folder paths are equal. Do you still want to compare?";
    }
    if (question == nullptr)
        return TRUE;
    PromptRequest request;
    request.kind = IDD_PROMPT_MESSAGE;
    request.caption = L"Remind";
    request.message = question;
    request.checkText = L"Don't prompt";
    request.type = MB_YESNO;
    if (AfxPrompt(request) != IDOK)
        return FALSE;
    // The tick counts only together with a confirmation: a refusal has already returned, leaving
    // the option on.
    if (request.dontAskAgain)
        settings->promptIdenticalFile = 0;
    return TRUE;
}
