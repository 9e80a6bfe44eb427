// The real program with a person stood in front of it, for a version-control merge
// tool to start as it starts Dyvex: the program's own application object parses the
// command line and opens the merge window; once it is open, the stand-in does what the
// environment variable MERGE_RESPONDER_TAKE says and closes the program:
//   their | mine   puts the merged pane's caret on each open conflict in turn, runs
//                  "Use block change from ..." of that side through the window's
//                  command, then the window's Save Merged File;
//   mine-on-close  takes mine the same way, then closes and answers Yes when asked
//                  whether to save;
//   anything else  closes without saving, answering No when asked to save.
// Every other question is answered No; each is written to standard error.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/ui/VxCodeApp.h"
#include "compare/3WayMergeDoc.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CompareWindows.h"
#include "platform/base/Responder.h"
#include "platform/base/Utf16.h"
#include "platform/ui/docview/WinMain.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "res/Resource.h"

namespace {

constexpr UINT kCmdFileSave = 57603;

class CAnswerResponder : public dyvex::IModalResponder {
public:
    int OnMessageBox(const CString& text, const CString&, UINT type) override
    {
        std::fprintf(stderr, "asked: %s\n", dyvex::ToUtf8(std::wstring(text.GetString(), text.GetLength())).c_str());
        if ((type & MB_TYPEMASK) == MB_OK)
            return IDOK;
        return saveOnClose && text.Find(L"save the merged result") >= 0 ? IDYES : IDNO;
    }
    bool saveOnClose = false;
};

// The first row of the first conflict still open; -1 when none is left.
int FirstOpenConflictRow(const C3WayMergeDoc& doc)
{
    for (int p = 0; p < doc.GetDiffPairCount(); ++p)
        for (int k = 0; k < doc.GetDiffPair(p)->GetBlockCount(); ++k)
            if (doc.IsConflictBlock(p, k)) {
                int first = -1, last = -1;
                doc.GetBlockRowRange(p, k, first, last);
                return first;
            }
    return -1;
}

void TakeSide(C3WaysFrame& frame, UINT command, bool save)
{
    C3WayMergeDoc* doc = frame.GetMergeDoc();
    C3WayMergeView* merged = frame.GetView(3);
    if (!doc || !merged)
        return;
    // Each command resolves one conflict; the bound only stops a command that fails.
    for (int guard = doc->CountConflictBlocks(); guard > 0; --guard) {
        const int row = FirstOpenConflictRow(*doc);
        if (row < 0)
            break;
        const CPoint at(0, row);
        merged->SetCursorPos(at);
        merged->SetSelection(at, at);
        frame.SendMessage(WM_COMMAND, command);
    }
    if (save)
        merged->SendMessage(WM_COMMAND, kCmdFileSave);
}

class CResponderApp : public CVxCodeApp {
public:
    BOOL InitInstance() override
    {
        if (!CVxCodeApp::InitInstance())
            return FALSE;
        // Innermost, before the program's own answers for a run nobody watches.
        m_scope.emplace(m_answers);
        auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
        auto* frame = main ? dynamic_cast<C3WaysFrame*>(main->MDIGetActive()) : nullptr;
        const char* take = std::getenv("MERGE_RESPONDER_TAKE");
        const std::string side = take ? take : "";
        m_answers.saveOnClose = side == "mine-on-close";
        if (frame && (side == "their" || side == "mine" || m_answers.saveOnClose))
            TakeSide(*frame, side == "their" ? ID_MERGE_BLOCK_FROM_THEIR : ID_MERGE_BLOCK_FROM_MINE,
                     !m_answers.saveOnClose);
        if (m_pMainWnd)
            m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    }

    int ExitInstance() override
    {
        const int status = CVxCodeApp::ExitInstance();
        m_scope.reset();
        return status;
    }

private:
    CAnswerResponder m_answers;
    std::optional<dyvex::ScopedResponder> m_scope;
};

} // namespace

int main(int argc, char** argv)
{
    RegisterCompareWindows();
    CResponderApp app;
    app.SetArguments(ArgumentsFromArgv(argc, argv));
    app.SetDrivenOffscreen(true);
    return AfxWinMain(argc, argv);
}
