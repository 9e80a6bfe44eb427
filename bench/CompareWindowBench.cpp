// Opening a 100 000-line pair in the two-way compare window offscreen: the document
// template makes the tab, the frame loads, parses and compares both files, lays the rows
// out and both views paint their first page. Timed on the user-interface thread; the
// counter "peak growth/input" is how much the process grew at its peak over the two
// files' size. Run each benchmark alone (--benchmark_filter) for its own peak.
// The allocator's threshold for taking blocks straight from the system is held where the
// windowed program holds it (app/WindowedMain.cpp): left free, freeing the first open's
// large blocks would raise it and the later opens would take theirs from heaps that keep
// what is freed, so the peak would take one of two levels from run to run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/FileCompareDoc.h"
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

namespace {

constexpr int kLines = 100000;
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
std::string Source(bool right)
{
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        if (i % 10 == 0)
            text += "static int function_" + std::to_string(i) + "(int value)\n";
        else if (i % 10 == 1)
            text += "{\n";
        else if (i % 10 == 9)
            text += "}\n";
        else if (right && i % 997 == 5)
            text += "    value = value * 3 + " + std::to_string(i) + "; /* changed */\n";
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

} // namespace
