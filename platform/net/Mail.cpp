/*
 * Turns a simple MAPI send call into one run of xdg-email. The narrow and wide entry points share
 * a template that copies the caller's structures into a wide-character Message; Send then checks
 * it, builds the argument vector, starts the process and waits for its exit code.
 * RefreshMailModule searches PATH to decide whether the two entry points can be found by name; it
 * runs during static initialisation and again when called.
 */
#include "platform/net/Mail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Handle.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

namespace {

const char kMailProgram[] = "xdg-email";

// Cuts PATH at its colons. For "/usr/bin:/bin" the entries span 0 to 8 and 9 to 13, and start then
// becomes 14, past the size of 13, which ends the loop. Empty entries are skipped, so the current
// folder is not searched through them.
bool MailProgramOnPath()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string list(path);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + kMailProgram;
            struct stat st;
            // The regular-file test matters because access with X_OK also succeeds for a folder
            // that can be searched.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        start = end + 1;
    }
    return false;
}

// One message in wide characters, whichever form it came in.
struct Recipient {
    ULONG kind;
    std::wstring name;
    std::wstring address;
};
struct Message {
    std::wstring subject;
    std::wstring body;
    std::vector<Recipient> recipients;
    std::vector<std::wstring> files;
};

// A null text becomes an empty string in both overloads, so Send needs to test only for emptiness.
std::wstring Widen(LPCSTR text)
{
    return text ? dyvex::AnsiToWide(text, static_cast<int>(std::strlen(text))) : std::wstring();
}

std::wstring Widen(PCWSTR text)
{
    return text ? std::wstring(text) : std::wstring();
}

bool StartsWithNoCase(const std::wstring& s, const wchar_t* prefix)
{
    std::size_t n = std::wcslen(prefix);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::towlower(static_cast<wint_t>(s[i])) != std::towlower(static_cast<wint_t>(prefix[i])))
            return false;
    return true;
}

ULONG Send(const Message& message)
{
    std::vector<CString> argv = {CString(L"xdg-email"), CString(L"--utf8")};
    // TO addresses are positional and must follow the options, so they wait here while CC and BCC
    // go straight into argv.
    std::vector<CString> to;
    for (const Recipient& r : message.recipients) {
        std::wstring address = r.address.empty() ? r.name : r.address;
        // The prefix goes first so that the checks below see what xdg-email would see: "SMTP:-x"
        // is tested as "-x" and refused.
        if (StartsWithNoCase(address, L"SMTP:"))
            address.erase(0, 5);
        if (address.empty())
            continue;
        // xdg-email would read these as one of its options or as a mail URI, which
        // could carry attachments of its own.
        if (address[0] == L'-' || StartsWithNoCase(address, L"mailto:"))
            return MAPI_E_FAILURE;
        // Other classes, such as MAPI_ORIG, add no argument, though their address has already gone
        // through the check above.
        if (r.kind == MAPI_CC || r.kind == MAPI_BCC) {
            argv.emplace_back(r.kind == MAPI_CC ? L"--cc" : L"--bcc");
            argv.emplace_back(address.c_str());
        } else if (r.kind == MAPI_TO) {
            to.emplace_back(address.c_str());
        }
    }
    if (!message.subject.empty()) {
        argv.emplace_back(L"--subject");
        argv.emplace_back(message.subject.c_str());
    }
    if (!message.body.empty()) {
        argv.emplace_back(L"--body");
        argv.emplace_back(message.body.c_str());
    }
    for (const std::wstring& file : message.files) {
        std::string native = dyvex::PathToNative(CString(file.c_str()));
        struct stat st;
        if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        // A relative path was tested against the current folder, so it is anchored there: "a.pdf"
        // in "/tmp" becomes "/tmp/a.pdf". It then cannot start with a dash either.
        if (native[0] != '/') {
            char* cwd = ::getcwd(nullptr, 0);
            if (!cwd)
                return MAPI_E_FAILURE;
            native = std::string(cwd) + "/" + native;
            std::free(cwd);
        }
        argv.emplace_back(L"--attach");
        argv.push_back(dyvex::PathFromNative(native));
    }
    argv.insert(argv.end(), to.begin(), to.end());

    HANDLE process = dyvex::SpawnProcess(argv);
    if (!process)
        return MAPI_E_FAILURE;
    // Starts as a failure code and counts only if both the wait and the query succeed.
    DWORD exitCode = 1;
    bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    return ended && exitCode == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

// The narrow and wide message layouts differ only in their character type.
template <class MapiMessageT>
ULONG SendMapiMessage(const MapiMessageT* lpMessage)
{
    if (!lpMessage)
        return MAPI_E_FAILURE;
    Message m;
    m.subject = Widen(lpMessage->lpszSubject);
    m.body = Widen(lpMessage->lpszNoteText);
    for (ULONG i = 0; lpMessage->lpRecips && i < lpMessage->nRecipCount; ++i) {
        const auto& r = lpMessage->lpRecips[i];
        m.recipients.push_back({r.ulRecipClass, Widen(r.lpszName), Widen(r.lpszAddress)});
    }
    // A null recipient array just means no recipients, but a file count without an array fails the
    // call rather than sending the mail without its attachments.
    if (lpMessage->nFileCount && !lpMessage->lpFiles)
        return MAPI_E_FAILURE;
    for (ULONG i = 0; i < lpMessage->nFileCount; ++i)
        m.files.push_back(Widen(lpMessage->lpFiles[i].lpszPathName));
    return Send(m);
}

const bool g_registeredAtLoad = dyvex::RefreshMailModule();

} // namespace

ULONG WINAPI MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage lpMessage, FLAGS, ULONG)
{
    return SendMapiMessage(lpMessage);
}

ULONG WINAPI MAPISendMailW(LHANDLE, ULONG_PTR, lpMapiMessageW lpMessage, FLAGS, ULONG)
{
    return SendMapiMessage(lpMessage);
}

namespace dyvex {

bool RefreshMailModule()
{
    if (!MailProgramOnPath()) {
        UnregisterBuiltinModule(L"MAPI32.DLL");
        return false;
    }
    RegisterBuiltinModule(L"MAPI32.DLL", {
                                             {"MAPISendMail", reinterpret_cast<FARPROC>(&MAPISendMail)},
                                             {"MAPISendMailW", reinterpret_cast<FARPROC>(&MAPISendMailW)},
                                         });
    return true;
}

} // namespace dyvex
