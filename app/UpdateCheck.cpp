/*
 * Finds out whether a newer program version is offered, and downloads files on a worker thread.
 * IsCheckDue decides from the last check's time whether to look again. ReadUpdateInfo loads a
 * description file, compares its version with kProgramVersion and builds the text to show.
 * CPadDownload and OpenUpdateUrl both put an address through IsOpenableUpdateUrl before using it.
 * A download shares its cancel flag and current binding between the worker and the thread that
 * cancels.
 */
#include "app/UpdateCheck.h"

#include <sys/stat.h>

#include <cwctype>
#include <vector>

#include "app/XmlReader.h"
#include "platform/base/Handle.h"
#include "platform/base/Paths.h"
#include "platform/base/Process.h"
#include "platform/net/UrlDownload.h"

namespace dyvex::update {

const wchar_t* const kProgramVersion = L"2.21.2.0";
const wchar_t* const kPadFileName = L"pad_file.xml";

namespace {

// Stops at the first character that is not a digit: "12b3" gives 12, and text without a leading
// digit gives 0.
long long LeadingNumber(const CString& part)
{
    long long value = 0;
    for (int i = 0; i < part.GetLength() && std::iswdigit(part[i]); ++i) {
        value = value * 10 + (part[i] - L'0');
        if (value > 1'000'000'000'000LL) // beyond any real version: stop growing
            break;
    }
    return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2". Empty text gives one empty part, so the
// result has at least one entry.
std::vector<CString> SplitAt(const CString& text, wchar_t separator)
{
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        int at = text.Find(separator, start);
        if (at < 0) {
            parts.push_back(text.Mid(start));
            return parts;
        }
        parts.push_back(text.Mid(start, at - start));
        start = at + 1;
    }
}

} // namespace

int CompareVersions(const CString& first, const CString& second)
{
    const std::vector<CString> a = SplitAt(first, L'.'), b = SplitAt(second, L'.');
    for (size_t i = 0;; ++i) {
        if (i >= a.size() || i >= b.size())
            return 0;
        CString x = a[i], y = b[i];
        x.Trim();
        y.Trim();
        if (x.IsEmpty() || y.IsEmpty())
            return 0;
        const long long nx = LeadingNumber(x), ny = LeadingNumber(y);
        if (nx != ny)
            return nx > ny ? 1 : -1;
    }
}

// Reads local time as year, month, day, hour, minute and optional seconds. Unusable text gives 0,
// which IsCheckDue sees as a check made long ago, so the next one is due.
std::time_t ParseCheckTime(const CString& text)
{
    std::vector<CString> parts = SplitAt(text, L',');
    if (parts.size() < 5)
        return 0;
    int values[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < parts.size() && i < 6; ++i) {
        CString part = parts[i];
        part.Trim();
        if (part.IsEmpty() || !std::iswdigit(part[0]))
            return 0;
        values[i] = static_cast<int>(LeadingNumber(part));
    }
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: year 2000 becomes 100, month 1 becomes 0.
    tm.tm_year = values[0] - 1900;
    tm.tm_mon = values[1] - 1;
    tm.tm_mday = values[2];
    tm.tm_hour = values[3];
    tm.tm_min = values[4];
    tm.tm_sec = values[5];
    // A negative value lets mktime work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    std::time_t time = std::mktime(&tm);
    return time == static_cast<std::time_t>(-1) ? 0 : time;
}

CString FormatCheckTime(std::time_t time)
{
    std::tm tm{};
    localtime_r(&time, &tm);
    CString text;
    text.Format(L"%d,%d,%d,%d,%d,%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
    return text;
}

bool IsCheckDue(bool enabled, std::time_t lastCheck, std::time_t now)
{
    if (!enabled || now < lastCheck)
        return false;
    // The division drops part hours: 23 hours and 59 minutes count as 23 and are not yet due.
    return (now - lastCheck) / 3600 >= 24;
}

TPadFields ReadPadFields(const CXML& root)
{
    TPadFields f;
    root.FindText(L"Program_Version", f.version);
    root.FindText(L"Program_Release_Year", f.releaseYear);
    root.FindText(L"Program_Release_Month", f.releaseMonth);
    root.FindText(L"Program_Release_Day", f.releaseDay);
    root.FindText(L"Primary_Download_URL", f.downloadUrl);
    root.FindText(L"File_Size_MB", f.sizeMB);
    root.FindText(L"Program_Change_Info", f.changeInfo);
    return f;
}

// For example, "Fix a.; ;Add b" becomes "Fix a", a semicolon and line break, then "Add b...":
// blank parts are dropped and one final full stop is cut from each part.
CString BuildReleaseNotes(const CString& changeInfo)
{
    CString notes;
    bool any = false;
    for (CString part : SplitAt(changeInfo, L';')) {
        part.Trim();
        if (part.IsEmpty())
            continue;
        if (part[part.GetLength() - 1] == L'.')
            part = part.Left(part.GetLength() - 1);
        if (any)
            notes += L";\n";
        notes += part;
        any = true;
    }
    if (any)
        notes += L"...";
    return notes;
}

CString BuildUpdateText(const TPadFields& f)
{
    CString text = L"Dyvex " + f.version + L"\n";
    text += L"Released Date: " + f.releaseYear + L"-" + f.releaseMonth + L"-" + f.releaseDay + L"\n";
    text += L"URL : " + f.downloadUrl + L"\n";
    text += L"Size: " + f.sizeMB + L" MB" + L"\n";
    text += L"Released Note:\n" + BuildReleaseNotes(f.changeInfo);
    return text;
}

bool IsOpenableUpdateUrl(const CString& url)
{
    if (IsValidURL(nullptr, url, 0) != S_OK)
        return false;
    // Nothing that a program could read as an option or a second argument.
    for (int i = 0; i < url.GetLength(); ++i)
        if (url[i] <= L' ' || url[i] == 0x7F)
            return false;
    CString lower = url;
    lower.MakeLower();
    return lower.Find(L"http://") == 0 || lower.Find(L"https://") == 0;
}

bool OpenUpdateUrl(const CString& url)
{
    if (!IsOpenableUpdateUrl(url))
        return false;
    HANDLE process = SpawnProcess({L"xdg-open", url});
    if (!process)
        return false;
    // Only gives up the handle; the opener is not waited for, so true means that it was started,
    // not that a page was shown.
    CloseHandle(process);
    return true;
}

bool ReadUpdateInfo(LPCWSTR padFile, std::time_t& lastShown, TUpdateInfo& info)
{
    struct stat st{};
    if (stat(dyvex::PathToNative(padFile).c_str(), &st) != 0)
        return false;
    if (st.st_mtime == lastShown)
        return false; // this file has been shown already
    // Noted before the file is parsed, so a file that cannot be loaded or holds no newer version
    // is not read again until its modification time changes.
    lastShown = st.st_mtime;
    // The returns above leave info untouched, so callers must go by the return value.
    info.available = false;
    CXML root;
    if (!root.LoadFile(padFile))
        return false;
    TPadFields fields = ReadPadFields(root);
    // A missing version compares as 0 and therefore offers no update.
    if (CompareVersions(fields.version, kProgramVersion) <= 0)
        return false;
    info.available = true;
    info.url = fields.downloadUrl;
    info.text = BuildUpdateText(fields);
    return true;
}

// ---- The download ---------------------------------------------------------------------

// Keeps the running download so that another thread can abort it, and aborts at the
// first report after a cancel that came before the binding was known.
class CPadDownload::CCallback : public IBindStatusCallback {
public:
    explicit CCallback(CPadDownload& owner) : m_Owner(owner) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override
    {
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IBindStatusCallback)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    // The count is fixed because the object lives on the stack of Run: Release must not delete it.
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(OnStartBinding)(DWORD, IBinding* binding) override
    {
        // Cancel takes the same lock, so no cancel is lost: either the flag is seen here, or
        // Cancel finds the stored binding and aborts it.
        std::lock_guard lock(m_Owner.m_Lock);
        if (m_Owner.m_Cancelled)
            return E_ABORT;
        m_Owner.m_pBinding = binding;
        return S_OK;
    }
    STDMETHOD(GetPriority)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(OnLowResource)(DWORD) override { return S_OK; }
    STDMETHOD(OnProgress)(ULONG, ULONG, ULONG, LPCWSTR) override
    {
        return m_Owner.m_Cancelled ? E_ABORT : S_OK;
    }
    STDMETHOD(OnStopBinding)(HRESULT, LPCWSTR) override
    {
        std::lock_guard lock(m_Owner.m_Lock);
        // The pointer is kept without a reference, so it is cleared under the lock before Cancel
        // could use a finished binding.
        m_Owner.m_pBinding = nullptr;
        return S_OK;
    }
    STDMETHOD(GetBindInfo)(DWORD*, BINDINFO*) override { return S_OK; }
    STDMETHOD(OnDataAvailable)(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    STDMETHOD(OnObjectAvailable)(REFIID, IUnknown*) override { return S_OK; }

private:
    CPadDownload& m_Owner;
};

// The worker uses this object until Run returns, so destruction has to wait for it; cancelling
// first shortens the wait.
CPadDownload::~CPadDownload()
{
    Cancel();
    Join();
}

bool CPadDownload::Start(const CString& url, const CString& target, Done done)
{
    if (m_Running || !IsOpenableUpdateUrl(url))
        return false;
    // Assigning to a std::thread that is still joinable would end the program.
    Join(); // a finished worker is still joinable
    m_Cancelled = false;
    // Set before the thread exists: set afterwards, it could overwrite the false left by a quick
    // Run and block later starts.
    m_Running = true;
    m_Thread = std::thread(&CPadDownload::Run, this, url, target, std::move(done));
    return true;
}

void CPadDownload::Run(CString url, CString target, Done done)
{
    CCallback callback(*this);
    HRESULT result = URLDownloadToFileW(nullptr, url, target, 0, &callback);
    // Looks at the flag again, so that a cancel arriving after the last progress report still
    // counts.
    const bool written = result == S_OK && !m_Cancelled;
    // Runs on the worker thread while m_Running is still true, so a Start made from inside done is
    // refused rather than joining its own thread.
    if (done)
        done(written);
    m_Running = false;
}

void CPadDownload::Cancel()
{
    std::lock_guard lock(m_Lock);
    m_Cancelled = true;
    if (m_pBinding)
        m_pBinding->Abort();
}

void CPadDownload::Join()
{
    // Not joinable before the first Start or after an earlier Join, so repeated calls do nothing.
    if (m_Thread.joinable())
        m_Thread.join();
}

} // namespace dyvex::update
