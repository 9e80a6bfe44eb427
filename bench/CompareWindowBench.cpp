// Opening a 100 000-line pair in the two-way compare window offscreen: the document
// template makes the tab, the frame loads, parses and compares both files, lays the rows
// out and both views paint their first page. Also Replace All through the find dialog
// over one line in ten of the left side of the code-oriented pair, each replacement a
// new pair with differences, and the copy of all blocks to the right afterwards. Timed on the user-interface thread; the
// counter "peak growth/input" is how much the process grew at its peak over the two
// files' size. Run each benchmark alone (--benchmark_filter) for its own peak.
// The allocator's threshold for taking blocks straight from the system is held where the
// windowed program holds it (app/WindowedMain.cpp): left free, freeing the first open's
// large blocks would raise it and the later opens would take theirs from heaps that keep
// what is freed, so the peak would take one of two levels from run to run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/FileCompareDoc.h"
#include "platform/base/CommandIds.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "text/ui/DlgFindText.h"

namespace {

constexpr int kLines = 100000;
// Lines of the Replace All pair: DYVEX_BENCH_LINES, for a smaller case under a profiler.
int ReplaceLines()
{
    const char* v = std::getenv("DYVEX_BENCH_LINES");
    return v && *v ? std::atoi(v) : kLines;
}
constexpr UINT IDR_BENCH_MAIN = 7400;

const dyvex::StringTableRegistration kStrings{
    {IDR_BENCH_MAIN, L"Compare Bench"},
    {IDR_FILECOMPARE, L"\nCompare\nCompare"},
};
const dyvex::MenuRegistration kMainMenu(IDR_BENCH_MAIN, {dyvex::MenuPopup(L"&File", {})});

dyvex::test::UiTestHarness& Ui()
{
    // Before the application object exists: no display is needed or used.
    static const bool offscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)offscreen;
    return dyvex::test::UiTestHarness::Get();
}

// A C file of functions; the right side changes one line in about every thousand and
// inserts a line in about every three thousand.
// With marks, line i % 10 == 5 says "mark", the word Replace All changes.
std::string Source(bool right, int lines = kLines, bool marks = false)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i % 10 == 0)
            text += "static int function_" + std::to_string(i) + "(int value)\n";
        else if (i % 10 == 1)
            text += "{\n";
        else if (i % 10 == 9)
            text += "}\n";
        else if (right && i % 997 == 5)
            text += "    value = value * 3 + " + std::to_string(i) + "; /* changed */\n";
        else if (marks && i % 10 == 5)
            text += "    value = value + " + std::to_string(i) + "; /* mark */\n";
        else
            text += "    value = value + " + std::to_string(i) + "; /* step */\n";
        if (right && i % 2999 == 4)
            text += "    value ^= 1;\n";
    }
    return text;
}

class Answers : public dyvex::IModalResponder {
public:
    Answers() : m_scope(*this) {}
    int OnMessageBox(const CString&, const CString&, UINT) override { return IDYES; }

private:
    dyvex::ScopedResponder m_scope;
};

struct Fixture {
    CWinApp app{L"CompareWindowBench"};
    CAppSettings settings{nullptr};
    CFakeLanguageLookup lookup;
    Answers answers;
    CMultiDocTemplate* tmpl = nullptr;
    CMDIFrameWndEx* main = nullptr;
    CString left, right;
    double inputBytes = 0;
    double baselineBytes = 0; // the process before the first compare

    Fixture()
    {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        Ui();
        SetAppSettings(&settings);
        lookup.Load(SourceDataPath("data/language/setting.txt"));
        LinkCompareWindowResources();
        tmpl = new CMultiDocTemplate(IDR_FILECOMPARE, RUNTIME_CLASS(CFileCompareDoc), RUNTIME_CLASS(CDiffFrame),
                                     RUNTIME_CLASS(CCodeMergeView));
        app.AddDocTemplate(tmpl);
        main = new CMDIFrameWndEx;
        main->LoadFrame(IDR_BENCH_MAIN);
        app.m_pMainWnd = main;
        main->MoveWindow(0, 0, 1400, 900);
        main->ShowWindow(SW_SHOW);
        const std::string l = Source(false), r = Source(true);
        left = WriteTestFile("bench_compare_left.c", l);
        right = WriteTestFile("bench_compare_right.c", r);
        inputBytes = static_cast<double>(l.size() + r.size());
        Ui().Pump();
        baselineBytes = PeakRss();
    }
    static double PeakRss()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) * 1024.0;
    }
};

Fixture& Data()
{
    static Fixture data;
    return data;
}

void OpenPair(benchmark::State& state, bool code)
{
    Fixture& data = Data();
    const TLanguageRecord* cpp = code ? data.lookup.FindFileType(LANG_CPP) : nullptr;
    int blocks = 0;
    for (auto _ : state) {
        data.tmpl->OpenDocumentFile(nullptr);
        auto* frame = dynamic_cast<CDiffFrame*>(data.main->MDIGetActive());
        if (!frame) {
            state.SkipWithError("no compare tab");
            return;
        }
        if (cpp)
            frame->GetMergeDoc()->OpenDocs(data.left, data.right, cpp, true);
        else
            frame->OpenFiles(data.left, data.right, FALSE, FALSE);
        frame->GetLeftView()->UpdateWindow();
        frame->GetRightView()->UpdateWindow();
        state.PauseTiming();
        blocks = frame->GetMergeDoc()->GetDiffBlockCount();
        frame->DestroyWindow();
        Ui().Pump();
        state.ResumeTiming();
    }
    state.counters["blocks"] = blocks;
    // What the compare added to the process at its peak, against the two files' size.
    state.counters["peak growth/input"] = (Fixture::PeakRss() - data.baselineBytes) / data.inputBytes;
    state.counters["input MB"] = data.inputBytes / 1e6;
}

void BM_OpenPairTextOriented(benchmark::State& state) { OpenPair(state, false); }
BENCHMARK(BM_OpenPairTextOriented)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenPairCodeOriented(benchmark::State& state) { OpenPair(state, true); }
BENCHMARK(BM_OpenPairCodeOriented)->Unit(benchmark::kMillisecond)->Iterations(3);

// Replace All of "mark" in the left side of the code-oriented pair, then the copy of
// all blocks to the right, each step with its repaint. The counters: the seconds of each
// step, the matches replaced and the blocks before the copy.
void BM_ReplaceAllThenCopyAll(benchmark::State& state)
{
    Fixture& data = Data();
    const int lines = ReplaceLines();
    static const CString left = WriteTestFile("bench_replace_left.c", Source(false, lines, true));
    static const CString right = WriteTestFile("bench_replace_right.c", Source(true, lines, true));
    const TLanguageRecord* cpp = data.lookup.FindFileType(LANG_CPP);
    using Clock = std::chrono::steady_clock;
    double replaceSeconds = 0, copySeconds = 0;
    int blocksBefore = 0, blocksAfter = 0, blocksCopied = 0, undoSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data.tmpl->OpenDocumentFile(nullptr);
        auto* frame = dynamic_cast<CDiffFrame*>(data.main->MDIGetActive());
        if (!frame) {
            state.SkipWithError("no compare tab");
            return;
        }
        CCodeMergeDoc* doc = frame->GetMergeDoc();
        doc->OpenDocs(left, right, cpp, true);
        CCodeMergeView* view = frame->GetLeftView();
        frame->SetActiveView(view);
        view->SetCursorPos(CPoint(0, 0));
        frame->SendMessage(WM_COMMAND, ID_EDIT_REPLACE, 0);
        CDlgFindText* dlg = frame->GetFindDialog();
        if (!dlg) {
            state.SkipWithError("no replace dialog");
            return;
        }
        ::SetWindowTextW(::GetDlgItem(dlg->m_hWnd, IDC_FIND_WHAT), L"mark");
        ::SetWindowTextW(::GetDlgItem(dlg->m_hWnd, IDC_REPLACE_WITH), L"note");
        ::CheckRadioButton(dlg->m_hWnd, IDC_FIND_SIDE_CURRENT, IDC_FIND_SIDE_RIGHT, IDC_FIND_SIDE_CURRENT);
        Ui().Pump();
        blocksBefore = doc->GetDiffBlockCount();
        const int undoBefore = doc->GetLeftBuffer()->GetUndoPosition();
        state.ResumeTiming();

        const Clock::time_point t0 = Clock::now();
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIND_ALL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(::GetDlgItem(dlg->m_hWnd, IDC_FIND_ALL)));
        frame->GetLeftView()->UpdateWindow();
        frame->GetRightView()->UpdateWindow();
        Ui().Pump();
        const Clock::time_point t1 = Clock::now();
        blocksCopied = doc->GetDiffBlockCount();
        frame->SendMessage(WM_COMMAND, ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS, 0);
        frame->GetLeftView()->UpdateWindow();
        frame->GetRightView()->UpdateWindow();
        Ui().Pump();
        const Clock::time_point t2 = Clock::now();

        state.PauseTiming();
        replaceSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        undoSteps = doc->GetLeftBuffer()->GetUndoPosition() - undoBefore;
        blocksAfter = doc->GetDiffBlockCount();
        if (frame->GetFindDialog())
            frame->GetFindDialog()->DestroyWindow();
        frame->DestroyWindow();
        Ui().Pump();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["replace s"] = replaceSeconds / n;
    state.counters["copy s"] = copySeconds / n;
    state.counters["blocks at open"] = blocksBefore;
    state.counters["blocks copied"] = blocksCopied;
    state.counters["blocks after"] = blocksAfter;
    state.counters["left undo steps"] = undoSteps;
}
BENCHMARK(BM_ReplaceAllThenCopyAll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
