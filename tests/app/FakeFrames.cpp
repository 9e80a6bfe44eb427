/*
 * Calls on the frames become text lines in one process-wide list, while the yes/no answers the
 * frames give come mostly from file-level switches that a test sets beforehand. RegisterFakeFrames
 * ties the frame classes to the child kinds, so it has to run before the main frame is asked to
 * open anything. Neither the list nor the switches are reset here: a test that changes them leaves
 * the change for the next test in the same process.
 */
#include "FakeFrames.h"

#include <cstdio>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "app/ui/VxCodeDoc.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Utf16.h"

namespace fake {
namespace {

bool g_echo = false;
bool g_reportSucceeds = true;
bool g_saveAnswer = true;
bool g_reportPending = false;
bool g_hasDiffs = false;

// A null text is logged as an empty one, so the separators stay in place: a null right side gives
// "open-files L|".
std::string N(LPCWSTR text)
{
    return dyvex::ToUtf8(text ? text : L"");
}

void Note(const std::string& event)
{
    Events().push_back(event);
    if (g_echo) {
        std::printf("%s\n", event.c_str());
        // Flushed after each line, so a process reading this output through a pipe sees the event
        // at once and not when the buffer fills.
        std::fflush(stdout);
    }
}

} // namespace

std::vector<std::string>& Events()
{
    // Built on the first call and handed out by reference, so callers can clear the list as well
    // as read it.
    static std::vector<std::string> events;
    return events;
}

void EchoEvents(bool on)
{
    g_echo = on;
}

void SetReportSucceeds(bool ok)
{
    g_reportSucceeds = ok;
}

void SetReportPending(bool pending)
{
    g_reportPending = pending;
}

void SetSaveAnswer(bool save)
{
    g_saveAnswer = save;
}

void SetHasDiffs(bool diffs)
{
    g_hasDiffs = diffs;
}

bool FileFrame::HasDiffPairs() const
{
    return g_hasDiffs;
}

IMPLEMENT_DYNCREATE(View, CView)
IMPLEMENT_DYNCREATE(FileFrame, CVxMDIChildWndEx)
IMPLEMENT_DYNCREATE(FolderFrame, CVxMDIChildWndEx)
IMPLEMENT_DYNCREATE(ThreeWayFrame, CVxMDIChildWndEx)
IMPLEMENT_DYNCREATE(StartFrame, CVxMDIChildWndEx)

BEGIN_MESSAGE_MAP(FileFrame, CVxMDIChildWndEx)
    ON_COMMAND(ID_EDIT_PASTE, &FileFrame::OnPaste)
END_MESSAGE_MAP()

BOOL FileFrame::OpenFiles(LPCWSTR left, LPCWSTR right, BOOL, BOOL unifiedDiff)
{
    m_left = left;
    m_right = right;
    Note("open-files " + N(left) + "|" + N(right) + (unifiedDiff ? " unified-diff" : ""));
    // The outcome reaches the main frame before OpenFiles returns. While pending it is left out,
    // and turning the switch off later does not send it; that affects the next open only.
    if (unifiedDiff && !g_reportPending)
        GetMainFrameWnd()->UnifiedDiffWritten(g_reportSucceeds);
    return TRUE;
}

CString FileFrame::GetDocumentName(CObject**)
{
    CString title;
    BuildFullTabTitle(m_left, m_right, title, this, FALSE, FALSE);
    return title;
}

// Side 0 replaces the left path and other numbers the right, so the title built by GetDocumentName
// follows the change.
void FileFrame::AddSidePath(int side, LPCWSTR path)
{
    (side == 0 ? m_left : m_right) = path;
    Note("side " + std::to_string(side) + " " + N(path));
}

void FileFrame::RefreshViews()
{
    Note("refresh");
}

bool FileFrame::WriteReportFile(LPCWSTR path, int format, BOOL newFile)
{
    Note("report " + N(path) + (newFile ? " new" : " append"));
    // Success is reported without a file being written.
    return true;
}

bool FileFrame::SaveModifiedSides()
{
    Note("save-question " + N(m_left));
    return g_saveAnswer;
}

void FileFrame::OnPaste()
{
    Note("paste");
}

bool FolderFrame::CompareFolders(LPCWSTR left, LPCWSTR right)
{
    m_left = left;
    m_right = right;
    Note("compare-folders " + N(left) + "|" + N(right));
    return true;
}

void FolderFrame::CollapseBothTrees()
{
    Note("collapse");
}

bool FolderFrame::WriteUnifiedDiffReport()
{
    // The file name and mode are read from the main frame at the time of the call, so both must be
    // set there first.
    Note("folder-report " + N(GetMainFrameWnd()->GetUnifiedDiffFileName()) +
         (GetMainFrameWnd()->IsUnifiedDiffOutputMode() ? " output-mode" : ""));
    return g_reportSucceeds;
}

CString FolderFrame::GetDocumentName(CObject**)
{
    CString title;
    BuildFullTabTitle(m_left, m_right, title, this, FALSE, FALSE);
    return title;
}

// Only logged: the title keeps the folders given to CompareFolders.
void FolderFrame::AddSidePath(int side, LPCWSTR path)
{
    Note("folder-side " + std::to_string(side) + " " + N(path));
}

BOOL ThreeWayFrame::OpenThreeWay(LPCWSTR their, LPCWSTR base, LPCWSTR mine, LPCWSTR mergedPath, BOOL)
{
    Note("three-way " + N(their) + "|" + N(base) + "|" + N(mine) + " merged " + N(mergedPath));
    return TRUE;
}

void StartFrame::AddSidePath(int side, LPCWSTR path)
{
    Note("start-side " + std::to_string(side) + " " + N(path));
}

void RegisterFakeFrames(bool withStartPage)
{
    ClearChildWindowClasses();
    if (withStartPage)
        RegisterChildWindowClasses(kChildStart, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(StartFrame),
                                   RUNTIME_CLASS(View));
    RegisterChildWindowClasses(kChildFolderCompare, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(FolderFrame),
                               RUNTIME_CLASS(View));
    RegisterChildWindowClasses(kChildFileCompare, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(FileFrame),
                               RUNTIME_CLASS(View));
    RegisterChildWindowClasses(kChildThreeWayMerge, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(ThreeWayFrame),
                               RUNTIME_CLASS(View));
}

} // namespace fake
