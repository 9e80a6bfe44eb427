/*
 * Turns an OPENFILENAMEW into a request, gets an answer and writes it back in the layout that
 * callers of the Windows API expect. GetOpenFileNameW, GetSaveFileNameW and CFileDialog::DoModal
 * all end in RunFileDialog, which puts the responders, the Qt dialog, the default extension and
 * the overwrite question in order. Filters take three forms on the way: NUL-separated pairs in the
 * structure, one string split by bars in the request, and Qt name filters. CFileDialog keeps the
 * chosen paths in a list beside the buffer, and its path getters read that list.
 */
#include "platform/ui/dialogs/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <sys/stat.h>

#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {

QString ToQ(const CString& s)
{
    return QString::fromWCharArray(s.GetString(), s.GetLength());
}

CString FromQ(const QString& s)
{
    std::wstring w = s.toStdWString();
    return CString(w.c_str());
}

int LastSlash(const CString& path)
{
    return path.ReverseFind(L'/');
}

// Without a slash LastSlash gives -1, so Mid(0) returns the whole text; a path that ends in a
// slash gives an empty name.
CString NamePart(const CString& path)
{
    return path.Mid(LastSlash(path) + 1);
}

// "/d/a.txt" gives "/d", "/a.txt" gives "/" rather than an empty text, and a bare "a.txt" gives an
// empty one.
CString FolderPart(const CString& path)
{
    int slash = LastSlash(path);
    if (slash < 0)
        return CString();
    return slash == 0 ? CString(L"/") : path.Left(slash);
}

// A folder counts as existing too, and a path that stat cannot reach counts as absent.
bool Exists(const CString& path)
{
    struct stat st {};
    return stat(dyvex::WideToUtf8(path.GetString()).c_str(), &st) == 0;
}

struct FilterPair {
    CString description;
    CString patterns;
};

// Cuts at each bar, then takes the pieces two by two. "Text|*.txt||" gives four pieces, "Text",
// "*.txt" and two empty ones; the empty pair ends the list, so one pair results. A last piece
// without a partner is dropped.
std::vector<FilterPair> SplitFilter(const CString& filter)
{
    std::vector<FilterPair> pairs;
    int start = 0;
    std::vector<CString> parts;
    for (int i = 0; i <= filter.GetLength(); ++i) {
        if (i == filter.GetLength() || filter[i] == L'|') {
            parts.push_back(filter.Mid(start, i - start));
            start = i + 1;
        }
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].IsEmpty() && parts[i + 1].IsEmpty())
            break;
        pairs.push_back({parts[i], parts[i + 1]});
    }
    return pairs;
}

// Qt reads the patterns from the closing parentheses, separated by blanks: "Text" with
// "*.txt;*.log" becomes "Text (*.txt *.log)". "*.*" has to become "*", because Qt would otherwise
// match only names that contain a dot.
QString QtNameFilter(const FilterPair& pair)
{
    QStringList patterns;
    int start = 0;
    const CString& p = pair.patterns;
    for (int i = 0; i <= p.GetLength(); ++i) {
        if (i == p.GetLength() || p[i] == L';') {
            CString one = p.Mid(start, i - start);
            one.Trim();
            if (one == L"*.*")
                one = L"*";
            if (!one.IsEmpty())
                patterns << ToQ(one);
            start = i + 1;
        }
    }
    CString description = pair.description;
    description.Trim();
    return ToQ(description) + " (" + patterns.join(' ') + ")";
}

// A null owner, or one without a record, gives a dialog without a parent.
QWidget* OwnerWidget(HWND owner)
{
    dyvex::ui::WindowRecord* r = owner ? dyvex::ui::Record(owner) : nullptr;
    return r ? r->widget : nullptr;
}

// Windows' answer layout in the caller's buffer. FALSE when it does not fit.
bool FillBuffer(OPENFILENAMEW& ofn, const std::vector<CString>& paths)
{
    // Needs at least one path, which RunFileDialog makes sure of. With several, the folder comes
    // from the first path and stands for all of them, since only the names follow it.
    std::wstring out;
    bool several = (ofn.Flags & OFN_ALLOWMULTISELECT) && paths.size() > 1;
    if (several) {
        out = FolderPart(paths[0]).GetString();
        out.push_back(L'\0');
        for (const CString& p : paths) {
            out += NamePart(p).GetString();
            out.push_back(L'\0');
        }
    } else {
        out = paths[0].GetString();
        out.push_back(L'\0');
    }
    out.push_back(L'\0');
    // The size includes both closing NULs: "/d/a.txt" has 8 characters and needs an nMaxFile of
    // 10. The check comes before any write, so a failure leaves the caller's buffer as it was.
    if (!ofn.lpstrFile || out.size() > ofn.nMaxFile)
        return false;
    std::copy(out.begin(), out.end(), ofn.lpstrFile);
    const CString& first = paths[0];
    int nameAt = LastSlash(first) + 1;
    // Both offsets count characters from the start of the buffer. "/d/a.txt" alone gives 3 for the
    // name and 5 for the extension; with several files from "/d" the first name also starts at 3,
    // just after the folder's NUL, and the extension offset is 0.
    ofn.nFileOffset = static_cast<WORD>(several ? FolderPart(first).GetLength() + 1 : nameAt);
    int dot = first.ReverseFind(L'.');
    // The dot must lie in the name: in "/d.x/readme" it belongs to the folder, so the offset is 0.
    ofn.nFileExtension = static_cast<WORD>(!several && dot >= nameAt ? dot + 1 : 0);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        CString title = NamePart(first);
        // Unlike the path, a title that is too long is cut to fit, with one place kept for the
        // NUL.
        size_t n = std::min<size_t>(title.GetLength(), ofn.nMaxFileTitle - 1);
        std::copy(title.GetString(), title.GetString() + n, ofn.lpstrFileTitle);
        ofn.lpstrFileTitle[n] = L'\0';
    }
    return true;
}

bool ConfirmOverwrite(const CString& path)
{
    CString text = NamePart(path);
    text += L" already exists.\nDo you want to replace it?";
    return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

int RunQtDialog(dyvex::FileDialogRequest& request)
{
    QFileDialog dialog(OwnerWidget(request.owner), ToQ(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // RunFileDialog asks about overwriting itself, for responders' answers as well; with Qt's own
    // question on, the user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Without OFN_FILEMUSTEXIST or multiple selection, AnyFile lets the user type the name of a
    // file that does not exist yet.
    if (request.open)
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                           : (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                  : QFileDialog::AnyFile);
    QStringList filters;
    for (const FilterPair& pair : SplitFilter(request.filter))
        filters << QtNameFilter(pair);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, the list from 0. The clamp keeps a caller's index inside the
        // list: 5 with two filters selects the second.
        int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.defaultExt.IsEmpty())
        dialog.setDefaultSuffix(ToQ(request.defaultExt));
    if (!request.initialFolder.IsEmpty())
        dialog.setDirectory(ToQ(request.initialFolder));
    if (!request.fileName.IsEmpty())
        dialog.selectFile(ToQ(request.fileName));
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    request.paths.clear();
    for (const QString& file : dialog.selectedFiles())
        request.paths.push_back(FromQ(QDir::cleanPath(QFileInfo(file).absoluteFilePath())));
    // Stored in the request, so the caller gets the filter the user ended on, and a repeated
    // dialog starts with it. Without filters nothing is found and the old index stays.
    int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        request.filterIndex = chosen + 1;
    return request.paths.empty() ? IDCANCEL : IDOK;
}

} // namespace

namespace dyvex::ui {

CString FilterFromPairs(LPCWSTR pairs)
{
    CString out;
    if (!pairs)
        return out;
    // Each step skips a text and its NUL, and an empty description ends the list. "Text", "*.txt"
    // and the closing NUL give "Text|*.txt||".
    for (const wchar_t* p = pairs; *p;) {
        const wchar_t* description = p;
        p += wcslen(p) + 1;
        const wchar_t* patterns = p;
        p += wcslen(p) + 1;
        out += description;
        out += L"|";
        out += patterns;
        out += L"|";
        // An empty pattern text may be the list's closing NUL itself, with p already one past it,
        // so reading on could leave the caller's memory.
        if (!*patterns)
            break;
    }
    if (!out.IsEmpty())
        out += L"|";
    return out;
}

std::wstring PairsFromFilter(const CString& filter)
{
    std::wstring out;
    for (const FilterPair& pair : SplitFilter(filter)) {
        out += pair.description.GetString();
        out.push_back(L'\0');
        out += pair.patterns.GetString();
        out.push_back(L'\0');
    }
    // Each text already has its own NUL; these two close the list even when the filter held no
    // pairs.
    out.push_back(L'\0');
    out.push_back(L'\0');
    return out;
}

CString NormalizeDefaultExt(const CString& ext)
{
    CString e = ext;
    e.Trim();
    // One star, then one dot is taken off, in that order: "*.htm" becomes ".htm", then "htm".
    // "*.*" leaves "*", which the wildcard test below turns into no extension.
    if (e.Left(1) == L"*")
        e = e.Mid(1);
    if (e.Left(1) == L".")
        e = e.Mid(1);
    if (e.Find(L'*') >= 0 || e.Find(L'?') >= 0)
        return CString();
    return e;
}

CString WithDefaultExt(const CString& path, const CString& ext)
{
    if (ext.IsEmpty())
        return path;
    // Only the name is searched, so "/a.b/readme" with "txt" still becomes "/a.b/readme.txt". Any
    // dot in the name counts as an extension, even a leading one.
    CString name = NamePart(path);
    if (name.IsEmpty() || name.Find(L'.') >= 0)
        return path;
    return path + L"." + ext;
}

int RunFileDialog(OPENFILENAMEW& ofn, bool open, std::vector<CString>& paths)
{
    // Cleared first, so that after a cancel the caller does not read the error of an earlier call.
    SetCommDlgError(0);
    paths.clear();
    // A size of 0 is let through, and so is a structure that ends before pvReserved; a shorter one
    // would lack fields read below.
    if (ofn.lStructSize != 0 && ofn.lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return -1;
    }
    FileDialogRequest request;
    request.open = open;
    request.owner = ofn.hwndOwner;
    request.title = ofn.lpstrTitle ? CString(ofn.lpstrTitle) : CString(open ? L"Open" : L"Save As");
    request.filter = FilterFromPairs(ofn.lpstrFilter);
    request.filterIndex = ofn.nFilterIndex > 0 ? static_cast<int>(ofn.nFilterIndex) : 1;
    request.defaultExt = NormalizeDefaultExt(ofn.lpstrDefExt ? CString(ofn.lpstrDefExt) : CString());
    request.flags = ofn.Flags;
    request.multiSelect = open && (ofn.Flags & OFN_ALLOWMULTISELECT);
    CString initial = ofn.lpstrFile ? CString(ofn.lpstrFile) : CString();
    request.initialFolder = ofn.lpstrInitialDir ? CString(ofn.lpstrInitialDir) : CString();
    // "/docs/a.txt" is split into the folder "/docs" and the name "a.txt". The folder is used only
    // when lpstrInitialDir gave none.
    if (initial.Find(L'/') >= 0) {
        if (request.initialFolder.IsEmpty())
            request.initialFolder = FolderPart(initial);
        initial = NamePart(initial);
    }
    request.fileName = initial;

    for (;;) {
        int answer = AskRespondersFileDialog(request);
        bool answered = answer != IModalResponder::kNotHandled;
        if (!answered)
            answer = RunQtDialog(request);
        if (answer != IDOK || request.paths.empty())
            return IDCANCEL;
        // Must come before the overwrite check, which has to see the final name: "report" with the
        // extension "txt" is tested as "report.txt".
        for (CString& p : request.paths)
            p = WithDefaultExt(p, request.defaultExt);
        // A responder may return more paths than were asked for; only the first is kept.
        if (!request.multiSelect && request.paths.size() > 1)
            request.paths.resize(1);
        if (!open && (ofn.Flags & OFN_OVERWRITEPROMPT) && Exists(request.paths[0]) &&
            !ConfirmOverwrite(request.paths[0])) {
            // A person goes back to the dialog; a responder's answer is final.
            if (answered)
                return IDCANCEL;
            continue;
        }
        break;
    }
    // The paths and the filter index are handed over before the buffer is filled, so they are set
    // even when -1 is returned for a buffer that is too small.
    paths = request.paths;
    ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
    if (!FillBuffer(ofn, paths)) {
        SetCommDlgError(FNERR_BUFFERTOOSMALL);
        return -1;
    }
    return IDOK;
}

} // namespace dyvex::ui

// The local list is dropped; the caller gets the result through the structure alone. A cancel and
// a failure both give FALSE.
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn)
{
    std::vector<CString> paths;
    return lpofn && dyvex::ui::RunFileDialog(*lpofn, true, paths) == IDOK;
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn)
{
    std::vector<CString> paths;
    return lpofn && dyvex::ui::RunFileDialog(*lpofn, false, paths) == IDOK;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    // The structure points into this object's own members. If m_defExt or m_filter is changed
    // later, the matching pointer has to be set again.
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = static_cast<DWORD>(std::size(m_szFileName));
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = static_cast<DWORD>(std::size(m_szFileTitle));
    m_ofn.nFilterIndex = 1;
    if (lpszDefExt) {
        m_defExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_defExt.GetString();
    }
    if (lpszFileName) {
        // A name that is too long is cut; the array starts zeroed, so the place left over ends the
        // text.
        size_t n = std::min(wcslen(lpszFileName), std::size(m_szFileName) - 1);
        std::copy(lpszFileName, lpszFileName + n, m_szFileName);
    }
    if (lpszFilter && *lpszFilter) {
        m_filter = dyvex::ui::PairsFromFilter(CString(lpszFilter));
        m_ofn.lpstrFilter = m_filter.c_str();
    }
}

INT_PTR CFileDialog::DoModal()
{
    if (!m_ofn.hwndOwner)
        m_ofn.hwndOwner = OwnerHwnd();
    // m_ofn may have been pointed at a larger buffer of the caller's.
    int answer = dyvex::ui::RunFileDialog(m_ofn, m_bOpenFileDialog != FALSE, m_paths);
    // A failure is reported as a cancel too. The list must be emptied here, because RunFileDialog
    // may have filled it before failing.
    if (answer != IDOK) {
        m_paths.clear();
        return IDCANCEL;
    }
    return IDOK;
}

CString CFileDialog::GetPathName() const
{
    return m_paths.empty() ? CString() : m_paths[0];
}

CString CFileDialog::GetFileName() const
{
    return NamePart(GetPathName());
}

// Splits at the last dot, as GetFileTitle does: "a.tar.gz" gives "gz" here and "a.tar" there.
CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    return FolderPart(GetPathName());
}

// A position is the index plus one stored as a pointer value, so that null can mean the end.
POSITION CFileDialog::GetStartPosition() const
{
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    size_t index = reinterpret_cast<uintptr_t>(pos);
    // With two files the positions run 1, 2, null. One outside the list gives an empty path and
    // null, which ends the caller's loop.
    if (index == 0 || index > m_paths.size()) {
        pos = nullptr;
        return CString();
    }
    CString path = m_paths[index - 1];
    pos = index < m_paths.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 1)) : nullptr;
    return path;
}
