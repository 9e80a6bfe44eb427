// The opening entry points of the main frame: every request of the command line (own
// start or another instance's hand-over), dropped files, the clipboard compare and the
// history entries an opening adds.
#include "app/ui/MainFrame.h"
#include "app/ui/DlgPromptMessage.h"
#include "app/ui/HandOverWait.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/VxCodeApp.h"
#include "platform/base/CommandIds.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Paths.h"
#include "platform/base/Process.h"
#include "platform/base/com/DataObject.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"

namespace {

LPCWSTR KindName(TChildKind kind)
{
    switch (kind) {
    case kChildStart:
        return L"the start page";
    case kChildFolderCompare:
        return L"a folder compare";
    case kChildFileCompare:
        return L"a file compare";
    case kChildThreeWayMerge:
        return L"a three-way merge";
    case kChildOther:
        break;
    }
    return L"this window";
}

// Switches an option off for the length of one request and puts it back.
class COptionOffScope {
public:
    explicit COptionOffScope(int* option) : m_option(option), m_saved(option ? *option : 0)
    {
        if (m_option)
            *m_option = 0;
    }
    ~COptionOffScope()
    {
        if (m_option)
            *m_option = m_saved;
    }
    COptionOffScope(const COptionOffScope&) = delete;
    COptionOffScope& operator=(const COptionOffScope&) = delete;

private:
    int* m_option;
    int m_saved;
};

// Whether two paths name the same file or folder (the same entry on the same device).
bool SameEntry(const CString& a, const CString& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(dyvex::PathToNative(a).c_str(), &sa) != 0 || ::stat(dyvex::PathToNative(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

CString DropPath(HDROP drop, UINT index)
{
    // Read in full: a path on Linux may be longer than any fixed buffer.
    UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    DragQueryFileW(drop, index, buffer.data(), length + 1);
    return CString(buffer.c_str(), static_cast<int>(length));
}

} // namespace

bool CMainFrame::ReportMissingWindow(TChildKind kind)
{
    CString text;
    text.Format(L"Dyvex cannot open %s: that window is not part of this version yet.", KindName(kind));
    dyvex::AppMessageBox(text, MB_OK | MB_ICONWARNING);
    return false;
}

CVxMDIChildWndEx* CMainFrame::CreateChildFrame(TChildKind kind)
{
    CVxCodeApp* app = GetCodeApp();
    CMultiDocTemplate* tmpl = app ? app->TemplateOf(kind) : nullptr;
    if (tmpl == nullptr) {
        ReportMissingWindow(kind);
        return nullptr;
    }
    if (tmpl->OpenDocumentFile(nullptr, TRUE) == nullptr)
        return nullptr;
    auto* frame = dynamic_cast<CVxMDIChildWndEx*>(MDIGetActive());
    if (frame == nullptr || frame->GetChildKind() != kind)
        return nullptr;
    return frame;
}

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    return ReceiveCopyData(pWnd ? pWnd->m_hWnd : nullptr, pCopyDataStruct);
}

LRESULT CMainFrame::OnCopyDataMessage(WPARAM wParam, LPARAM lParam)
{
    return ReceiveCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam));
}

BOOL CMainFrame::ReceiveCopyData(HWND sender, COPYDATASTRUCT* pCopyDataStruct)
{
    if (pCopyDataStruct == nullptr || pCopyDataStruct->lpData == nullptr || pCopyDataStruct->cbData == 0)
        return FALSE;
    const bool ownStart = pCopyDataStruct->dwData == 1;
    const bool senderWaits = pCopyDataStruct->dwData == kHandOverAndWait && sender != nullptr;
    TCommandLineRecord record;
    // The sender's block lives only during the send: the record is copied out first.
    bool wellFormed = TCommandLineRecord::FromBytes(pCopyDataStruct->lpData, pCopyDataStruct->cbData, record);
    bool accepted = wellFormed && (ownStart || IsAcceptableHandOver(record));
    // A sending instance is released before anything is opened.
    ReplyMessage(accepted ? 1 : 0);
    if (!accepted)
        return FALSE;
    CVxMDIChildWndEx* shown = OpenRequest(record, ownStart);
    if (senderWaits)
        WatchHandedWindows(sender, shown, record);
    return TRUE;
}

CVxMDIChildWndEx* CMainFrame::OpenRequest(const TCommandLineRecord& request, bool ownStart)
{
    m_Run.BeginRequest();
    TCommandLineRecord record = request;
    CString left = record.BaseOrLeftPath;
    CString right = record.TheirOrRightPath;
    CString mine = record.MinePath;
    left.Trim();
    right.Trim();
    mine.Trim();
    m_MergedOutputPath = record.MergedPath;
    CAppSettings* settings = GetAppSettings();

    if (!mine.IsEmpty())
        return OpenThreeWayMerge(right, left, mine, nullptr, record.AddToHistory) ? GetActiveChild() : nullptr;
    if (record.CompareToClipboard) {
        record.CompareToClipboard = 0;
        std::vector<CVxMDIChildWndEx*> before = GetChildrenOfKind(kChildOther);
        CompareWithClipboard();
        CVxMDIChildWndEx* made = GetActiveChild();
        return std::find(before.begin(), before.end(), made) == before.end() ? made : nullptr;
    }
    if (!left.IsEmpty() && !right.IsEmpty()) {
        m_Run.StartTwoWay(record, settings ? settings->ReportFileFormat : 0);
        BOOL opened = FALSE;
        // The report file is made new, with its mark and head, before the file compare
        // appends the diff to it; a stale file is never appended to.
        // A report over an input, or inside an input folder, would overwrite what it
        // compares or become part of the compare: it is refused before anything is made.
        bool reportReady = true;
        bool reportBegun = false;
        if (m_Run.IsOutputMode()) {
            m_Run.UnifiedDiffFormat = settings ? settings->ReportFileFormat : 0;
            m_Run.UnifiedDiffWriterFlag = 0;
            const bool overInput = ReportPathIsAnInput(m_Run.UnifiedDiffFileName, left, right);
            if (overInput)
                dyvex::AppMessageBox(L"The unified diff file is one of the files to compare.", MB_OK);
            reportReady = !overInput && !m_Run.UnifiedDiffFileName.IsEmpty() &&
                          BeginReportFile(m_Run.UnifiedDiffFileName, m_Run.UnifiedDiffFormat,
                                          settings && settings->ReportUseColor);
            reportBegun = reportReady;
        }
        if (reportReady) {
            // A request from the command line is never stopped by the question about
            // equal inputs.
            COptionOffScope noPrompt(settings ? &settings->promptIdenticalFile : nullptr);
            opened = OpenTwoWayCompare(left, right, kCompareNone, nullptr, record.AddToHistory,
                                       m_Run.UnifiedDiffOutputMode, 0);
        }
        if (!opened) {
            // A report that could not be made, or was refused, has said why: the inputs
            // were never read.
            if (m_Run.IsOutputMode())
                dyvex::AppMessageBox(reportReady ? L"Failed to write the unified diff: the inputs could not be compared."
                                                 : L"Failed to write the unified diff.",
                                     MB_OK);
            if (reportBegun)
                RemoveFailedReport(m_Run.UnifiedDiffFileName);
            if (m_Run.CloseWhenDone)
                EndAutomationRun(1);
            m_Run.End();
        }
        return opened ? GetActiveChild() : nullptr;
    }
    if (left.IsEmpty() && right.IsEmpty()) {
        // A hand-over without paths only brings the window forward, which the other
        // instance has done.
        if (ownStart && settings && settings->GeneralLaunchStart)
            OnFileStart();
        return nullptr;
    }
    const bool isLeft = !left.IsEmpty();
    const CString& path = isLeft ? left : right;
    CVxMDIChildWndEx* target = nullptr;
    switch (GetPathType(path)) {
    case 2:
        target = CreateChildFrame(kChildFileCompare);
        break;
    case 1:
        target = CreateChildFrame(kChildFolderCompare);
        break;
    default:
        break;
    }
    if (target)
        target->AddSidePath(isLeft ? 0 : 1, path);
    else
        OnFileStart();
    return target;
}

CVxMDIChildWndEx* CMainFrame::FindReusableOrOpen(const CString& title, const CString& left, const CString& right,
                                                  TCompareKind kind, bool& activated)
{
    activated = false;
    CVxMDIChildWndEx* reusable = nullptr;
    if (title.IsEmpty())
        return nullptr;
    // A title that differs only in case shows the same pair only where the file system
    // ignores case (or a link leads there): here two names that differ in case are
    // two files, and the tab of the one must not stand for the other.
    auto sameTitle = [&](CVxMDIChildWndEx* frame) {
        CString name = frame->GetDocumentName(nullptr);
        if (name == title)
            return true;
        return name.CompareNoCase(title) == 0 && SameEntry(frame->GetSidePath(0), left) &&
               SameEntry(frame->GetSidePath(1), right);
    };
    if (kind != kCompareFolders) {
        // The client lists the most recently active first; the last reusable one in
        // the order the tabs were opened is the one taken.
        std::vector<CVxMDIChildWndEx*> files = GetChildrenOfKind(kChildFileCompare);
        for (CVxMDIChildWndEx* frame : files) {
            if (sameTitle(frame)) {
                MDIActivate(frame);
                activated = true;
                return frame;
            }
            if (frame->GetReuseFlag() && reusable == nullptr)
                reusable = frame;
        }
    }
    if (kind == kCompareFolders || kind == kCompareNone) {
        for (CVxMDIChildWndEx* frame : GetChildrenOfKind(kChildFolderCompare)) {
            if (sameTitle(frame)) {
                MDIActivate(frame);
                activated = true;
                return frame;
            }
        }
    }
    return reusable;
}

BOOL CMainFrame::OpenTwoWayCompare(LPCWSTR leftPath, LPCWSTR rightPath, TCompareKind kind, CVxMDIChildWndEx* target,
                                   BOOL addToHistory, BYTE unifiedDiff, BYTE reuse)
{
    CString left = leftPath ? leftPath : L"";
    CString right = rightPath ? rightPath : L"";
    int leftType = 0;
    int rightType = 0;
    if (!ValidateComparePaths(left, right, kind, &leftType, &rightType))
        return FALSE;
    leftType = GetPathType(left);
    rightType = GetPathType(right);
    if (addToHistory)
        AddHistory2Way(left, right, &kind);

    CAppSettings* settings = GetAppSettings();
    const BOOL useCodeMode = settings ? settings->AllowUsecodeMode : TRUE;
    const bool oneTab = settings && settings->GeneralIsCompareInOneTab;
    const bool anyFile = leftType == 2 || rightType == 2;
    const bool anyFolder = leftType == 1 || rightType == 1;

    if (target && target->GetChildKind() == kChildFileCompare && anyFile && !anyFolder) {
        const BOOL opened = target->OpenFiles(left, right, useCodeMode, unifiedDiff);
        HandedWindowReused(target);
        return opened;
    }
    if (target && target->GetChildKind() == kChildFolderCompare && anyFolder) {
        if (target->CompareFolders(left, right))
            target->CollapseBothTrees();
        HandedWindowReused(target);
        return TRUE;
    }

    CString title;
    CVxMDIChildWndEx* reusable = nullptr;
    // A request for a unified diff is carried out by a compare that writes it: bringing
    // an open tab forward would write nothing and leave the run waiting.
    if (!unifiedDiff && BuildFullTabTitle(left, right, title, target, FALSE, FALSE)) {
        bool activated = false;
        reusable = FindReusableOrOpen(title, left, right, kind, activated);
        if (activated)
            return TRUE;
    }

    if (kind != kCompareFolders) {
        if (reusable && reuse && oneTab) {
            MDIActivate(reusable);
            reusable->OpenFiles(left, right, useCodeMode, unifiedDiff);
            HandedWindowReused(reusable);
            return TRUE;
        }
        CVxMDIChildWndEx* frame = CreateChildFrame(kChildFileCompare);
        if (frame == nullptr)
            return FALSE;
        frame->RefreshViews();
        if (!frame->OpenFiles(left, right, useCodeMode, unifiedDiff))
            return FALSE;
        if (reuse && oneTab)
            frame->SetReuseFlag(true);
        return TRUE;
    }
    CVxMDIChildWndEx* frame = CreateChildFrame(kChildFolderCompare);
    if (frame == nullptr || !frame->CompareFolders(left, right))
        return FALSE;
    frame->CollapseBothTrees();
    return TRUE;
}

BOOL CMainFrame::OpenThreeWayMerge(LPCWSTR their, LPCWSTR base, LPCWSTR mine, CVxMDIChildWndEx* target,
                                   BOOL addToHistory)
{
    CVxMDIChildWndEx* frame =
        target && target->GetChildKind() == kChildThreeWayMerge ? target : CreateChildFrame(kChildThreeWayMerge);
    if (frame == nullptr)
        return FALSE;
    if (addToHistory)
        AddHistory3Way(their, base, mine);
    frame->RefreshViews();
    CAppSettings* settings = GetAppSettings();
    // The merge keeps the merged path of its own request: a later request must not
    // change where this one is saved.
    const BOOL opened =
        frame->OpenThreeWay(their, base, mine, m_MergedOutputPath, settings ? settings->AllowUsecodeMode : TRUE);
    if (frame == target)
        HandedWindowReused(frame);
    return opened;
}

void CMainFrame::CompareWithClipboard()
{
    CVxMDIChildWndEx* frame = CreateChildFrame(kChildFileCompare);
    if (frame == nullptr)
        return;
    frame->RefreshViews();
    frame->PostMessage(WM_COMMAND, ID_EDIT_PASTE);
}

void CMainFrame::OnDropFiles(HDROP hDropInfo)
{
    UINT count = DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    if (count > 3) {
        dyvex::AppMessageBox(L"Please select up to three files or folders", MB_OK);
        DragFinish(hDropInfo);
        return;
    }
    if (count == 0) {
        DragFinish(hDropInfo);
        return;
    }
    CString first = DropPath(hDropInfo, 0);
    CString second;
    CString third;
    CVxMDIChildWndEx* active = GetActiveChild();
    if (count == 1) {
        // Where the files were let go, on the screen.
        CPoint cursor;
        DragQueryPoint(hDropInfo, &cursor);
        ClientToScreen(&cursor);
        TChildKind kind = active ? active->GetChildKind() : kChildOther;
        if (kind == kChildFileCompare || kind == kChildFolderCompare) {
            if (active->SideAtPoint(cursor) == 1) {
                second = first;
                first = active->GetSidePath(0);
            } else {
                second = active->GetSidePath(1);
            }
        } else if (kind == kChildStart) {
            int side = active->SideAtPoint(cursor);
            active->AddSidePath(side < 0 ? 0 : side, first);
            DragFinish(hDropInfo);
            return;
        }
    } else {
        second = DropPath(hDropInfo, 1);
        if (count == 3)
            third = DropPath(hDropInfo, 2);
    }
    DragFinish(hDropInfo);
    if (count == 3)
        OpenThreeWayMerge(first, second, third, active, TRUE);
    else
        OpenTwoWayCompare(first, second, kCompareNone, active, TRUE, 0, 0);
}

int CMainFrame::AddHistory2Way(LPCWSTR left, LPCWSTR right, int* kind)
{
    if (GetPathType(left) == 0 || GetPathType(right) == 0)
        return FALSE;
    int settled = kind ? *kind : kCompareNone;
    if (settled == kCompareNone)
        settled = GetPairCompareKind(left, right);
    if (kind)
        *kind = settled;
    if (settled == kCompareBinaryFiles) {
        dyvex::AppMessageBox(L"The version doesn't support binary comparison, please wait for updated version.",
                             MB_OK);
        return FALSE;
    }
    return AddToHistory([&](CAppSettings& settings) { settings.AddHistory2Way(left, right, settled); });
}

int CMainFrame::AddHistory3Way(LPCWSTR their, LPCWSTR base, LPCWSTR mine)
{
    if (GetPathType(their) == 0 || GetPathType(base) == 0 || GetPathType(mine) == 0)
        return FALSE;
    return AddToHistory([&](CAppSettings& settings) { settings.AddHistory3Way(their, base, mine); });
}

BOOL CMainFrame::AddToHistory(const std::function<void(CAppSettings&)>& add)
{
    CAppSettings* settings = GetAppSettings();
    if (settings == nullptr)
        return FALSE;
    add(*settings);
    RefreshStartPage();
    // The history is written at once, so another instance's start page sees it.
    settings->Save();
    return TRUE;
}

void CMainFrame::RefreshStartPage()
{
    for (CVxMDIChildWndEx* start : GetChildrenOfKind(kChildStart))
        start->RefreshViews();
}

void CMainFrame::UnifiedDiffWritten(bool succeeded)
{
    if (!m_Run.IsOutputMode())
        return;
    if (m_bFolderReportRunning) {
        m_bFolderReportFailed = m_bFolderReportFailed || !succeeded;
        return;
    }
    if (succeeded)
        succeeded = EndReportFile(m_Run.UnifiedDiffFileName, m_Run.UnifiedDiffFormat);
    if (!succeeded) {
        dyvex::AppMessageBox(L"Failed to write the unified diff.", MB_OK);
        RemoveFailedReport(m_Run.UnifiedDiffFileName);
    }
    const bool close = m_Run.CloseWhenDone != 0;
    // The run ends with its request: later questions of an interactive session are
    // shown again, and an automation run ends the program instead of waiting unseen.
    m_Run.End();
    if (close)
        EndAutomationRun(succeeded ? 0 : 1);
}

void CMainFrame::EndAutomationRun(int exitStatus)
{
    m_nRunExitStatus = exitStatus;
    if (CVxCodeApp* app = GetCodeApp(); app && exitStatus != 0)
        app->SetExitStatus(exitStatus);
    PostMessage(WM_CLOSE);
}

// ---- Commands that open tabs ---------------------------------------------------------

void CMainFrame::OnFileStart()
{
    for (CVxMDIChildWndEx* start : GetChildrenOfKind(kChildStart)) {
        MDIActivate(start);
        return;
    }
    // Until the start page exists the main frame stays with an empty tab area.
    if (GetCodeApp() && GetCodeApp()->TemplateOf(kChildStart))
        CreateChildFrame(kChildStart);
}

void CMainFrame::OnFileOpenFileCompare()
{
    if (CVxMDIChildWndEx* frame = CreateChildFrame(kChildFileCompare))
        frame->RefreshViews();
}

void CMainFrame::OnFileOpenFolderCompare()
{
    // A new empty folder compare starts with both trees collapsed.
    if (CVxMDIChildWndEx* frame = CreateChildFrame(kChildFolderCompare))
        frame->CollapseBothTrees();
}

void CMainFrame::OnFileNewThreeWayMerge()
{
    if (CVxMDIChildWndEx* frame = CreateChildFrame(kChildThreeWayMerge))
        frame->RefreshViews();
}

void CMainFrame::OnFileSample()
{
    CAppPaths* paths = GetAppPaths();
    if (paths == nullptr)
        return;
    CString folder = CAppPaths::WithTrailingSeparator(paths->GetExeFolder());
    const CString first = folder + L"sample/file1.c", second = folder + L"sample/file2.c";
    for (const CString& sample : {first, second}) {
        if (GetPathType(sample) != 2) {
            CString text;
            text.Format(L"Cannot open sample file %s.", sample.GetString());
            dyvex::AppMessageBox(text, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    OpenTwoWayCompare(first, second, kCompareNone, nullptr, TRUE, 0, 0);
}

void CMainFrame::OnFileCloseActiveTab()
{
    CMDIChildWnd* child = MDIGetActive();
    if (!child)
        return;
    if (CAppSettings* settings = GetAppSettings()) {
        int prompt = settings->PromptCloseTab != 0;
        if (!CDlgPromptMessage::Confirm(prompt, L"Remind", L"Do you want to close the current active tab?",
                                        L"Don't prompt", this))
            return;
        settings->PromptCloseTab = prompt;
    }
    child->SendMessage(WM_CLOSE);
}

CString CMainFrame::ReportPathOfCommand(int format)
{
    if (m_Run.UnifiedDiffNameGiven)
        return m_Run.UnifiedDiffFileName;
    CString report = MakeDefaultReportName(format);
    if (!report.IsEmpty())
        m_Run.OpenUnifiedDiffLog(report);
    return report;
}

void CMainFrame::OpenReportForViewing(const CString& report)
{
    // A report named by the request is the caller's to look at.
    CAppSettings* settings = GetAppSettings();
    if (!settings || !settings->UdAutoOpenDiffFile || m_Run.UnifiedDiffNameGiven)
        return;
    // Without a program for it (no desktop opener installed, say) the user learns why
    // nothing showed; an unattended run logs it.
    if (reinterpret_cast<INT_PTR>(ShellExecuteW(m_hWnd, L"open", report, nullptr, nullptr, SW_SHOWMAXIMIZED)) <= 32) {
        // A report asked for from the menu is still in output mode here (its messages
        // went to the log); this one is for the user in front of the window.
        if (m_Run.CloseWhenDone)
            dyvex::AppMessageBox(L"Cannot open " + report, MB_OK | MB_ICONWARNING);
        else
            AfxMessageBox(L"Cannot open " + report, MB_OK | MB_ICONWARNING);
    }
}

void CMainFrame::OnUnifiedDiffAllTabs()
{
    WriteReportOfTabs(GetChildrenOfKind(kChildFileCompare));
}

void CMainFrame::WriteReportOfTabs(const std::vector<CVxMDIChildWndEx*>& frames)
{
    CAppSettings* settings = GetAppSettings();
    const int format = settings ? settings->ReportFileFormat : 0;
    CString report = ReportPathOfCommand(format);
    if (report.IsEmpty())
        return;
    if (!BeginReportFile(report, format, settings && settings->ReportUseColor))
        return;
    bool written = false;
    for (CVxMDIChildWndEx* frame : frames)
        written = frame->WriteReportFile(report, format, FALSE) || written;
    if (!EndReportFile(report, format))
        return;
    m_Run.UnifiedDiffFileName.Empty();
    m_Run.UnifiedDiffLogPath.Empty();
    if (written) {
        OpenReportForViewing(report);
        if (m_Run.CloseWhenDone)
            EndAutomationRun(0);
    } else {
        m_Run.CloseWhenDone = 0;
    }
    m_Run.UnifiedDiffNameGiven = 0;
    m_Run.Publish();
}

void CMainFrame::OnUnifiedDiffFolder()
{
    CWaitCursor wait;
    CVxMDIChildWndEx* folder = GetActiveChild();
    if (folder == nullptr || folder->GetChildKind() != kChildFolderCompare)
        return;
    // A folder's report is a unified diff whatever the report options say: plain
    // UTF-8 that the patch tools apply.
    const int format = 1;
    CString report = ReportPathOfCommand(format);
    if (report.IsEmpty())
        return;
    // The report closes every file compare, before and after: edits in them are saved
    // or kept only as their user says, and a cancel stops the report.
    for (CVxMDIChildWndEx* child : GetChildrenOfKind(kChildFileCompare)) {
        if (!child->SaveModifiedSides()) {
            m_Run.End();
            return;
        }
    }
    if (ReportPathIsAnInput(report, folder->GetSidePath(0), folder->GetSidePath(1))) {
        dyvex::AppMessageBox(L"The unified diff file is one of the files to compare.", MB_OK);
        if (m_Run.CloseWhenDone)
            EndAutomationRun(1);
        m_Run.End();
        return;
    }
    if (!BeginPlainReportFile(report))
        return;
    m_Run.UnifiedDiffFileName = report;
    m_Run.UnifiedDiffFormat = format;
    m_Run.UnifiedDiffWriterFlag = 0;
    m_Run.UnifiedDiffOutputMode = 1;
    m_Run.Publish();
    CVxCodeApp* app = GetCodeApp();
    if (app)
        app->CloseAllFileCompareDocs();
    // Each file compare opened for a pair appends to the report; the run ends here,
    // after the last pair, not with the first compare that wrote.
    m_bFolderReportRunning = true;
    m_bFolderReportFailed = false;
    const bool written = folder->WriteUnifiedDiffReport();
    const bool succeeded = written && !m_bFolderReportFailed;
    m_bFolderReportRunning = false;
    if (app)
        app->CloseAllFileCompareDocs();
    if (!EndReportFile(report, format))
        return;
    if (succeeded) {
        OpenReportForViewing(report);
        if (m_Run.CloseWhenDone) {
            dyvex::AppMessageBox(L"Succeed!", MB_OK);
            EndAutomationRun(0);
        }
    } else if (m_Run.CloseWhenDone) {
        // An automation run whose report failed ends too, and says so in its status.
        dyvex::AppMessageBox(L"Failed to write the unified diff.", MB_OK);
        RemoveFailedReport(report);
        EndAutomationRun(1);
    }
    m_Run.End();
}
