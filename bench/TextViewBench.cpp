// The editor view over a 100 000-line C++ buffer in an offscreen window: the first paint
// after attaching the buffer, and paging through the whole file with the caret (Page
// Down, each page painted). The counter "lexed/line" tells how often each line went
// through the lexer: about 1 means no line is lexed again on a later page.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/ui/test/UiTestHarness.h"
#include "text/ui/LexBlocks.h"
#include "text/ui/VxTextView.h"
#include "text/ui/ViewTestSupport.h" // tests/text/ui

namespace {

constexpr int kLines = 100000;
constexpr UINT kCmdPageDown = 32815;

// Call this before creating a window or the shared data. The static's initializer sets the
// variable on the first call, ahead of Get().
dyvex::test::UiTestHarness& Ui()
{
    // Before the application object exists: no display is needed or used.
    static const bool offscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)offscreen;
    return dyvex::test::UiTestHarness::Get();
}

// Counts the lexer calls the view makes, so a line lexed twice counts twice.
class CppView : public CVxTextView {
public:
    long long lexed = 0;
    DWORD ParseLineBlocks(DWORD previous, int, const wchar_t* chars, int length, TTextBlock* blocks,
                          int& count) override
    {
        ++lexed;
        // The state left by the previous line goes in and the state after this one comes out,
        // which is how an open block comment reaches the next line.
        return LexLineBlocks(LANG_CPP, previous, chars, length, blocks, count, nullptr, nullptr);
    }
};

// Lines repeat in a cycle of eight. The first opens a comment that the second closes, so lexing
// must carry state between lines. The text lives in the caller's scratch and is overwritten by the
// next call.
const wchar_t* SourceLine(int i, CString& scratch)
{
    switch (i % 8) {
    case 0:
        scratch.Format(L"/* block %d", i);
        break;
    case 1:
        scratch = L"   still inside the comment */";
        break;
    case 2:
        scratch.Format(L"static int value_%d = %d; // a line comment", i, i * 7);
        break;
    case 3:
        scratch.Format(L"\tif (value_%d > 0 && name[%d] != '\\0') {", i - 1, i % 97);
        break;
    case 4:
        // Format turns the doubled percent sign into one, and the escaped backslash leaves a
        // literal \n in the code, not a line break.
        scratch.Format(L"\t\treturn printf(\"%%d items in row %d\\n\", count);", i);
        break;
    case 5:
        scratch = L"\t}";
        break;
    case 6:
        scratch = L"";
        break;
    default:
        scratch.Format(L"#define MACRO_%d(x) ((x) * %d)", i, i % 13);
        break;
    }
    return scratch.GetString();
}

// The rows are declared first, so they exist before the buffer is filled and outlive it.
struct Fixture {
    dyvex::test::IdentityRows rows;
    CBaseTextBuffer buffer;
    Fixture() { dyvex::test::FillBufferN(buffer, kLines, &SourceLine); }
};

// Filled on the first call and shared by both benchmarks, so filling stays outside the timed loops
// and each view must detach before it goes.
Fixture& Data()
{
    static Fixture data;
    return data;
}

void BM_FirstPaint(benchmark::State& state)
{
    auto& ui = Ui();
    Fixture& data = Data();
    long long lexed = 0;
    for (auto _ : state) {
        CppView view;
        view.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 1000, 800),
                      nullptr, 0);
        view.AttachBuffer(&data.buffer);
        // Paints at once, so the paint falls inside the timing. Creating the window and attaching
        // the buffer are timed with it.
        view.UpdateWindow();
        lexed = view.lexed;
        state.PauseTiming();
        view.DetachBuffer();
        view.DestroyWindow();
        ui.Pump();
        state.ResumeTiming();
    }
    state.counters["lines lexed"] = static_cast<double>(lexed);
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_PageThroughTheFile(benchmark::State& state)
{
    auto& ui = Ui();
    Fixture& data = Data();
    CppView view;
    view.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 1000, 800),
                  nullptr, 0);
    view.AttachBuffer(&data.buffer);
    view.UpdateWindow();
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.MoveCursorTo(CPoint(0, 0), true, true, true, false);
        view.UpdateWindow();
        // Drops what the first paint and the jump to the top lexed, so the counter covers paging
        // alone.
        view.lexed = 0;
        pages = 0;
        state.ResumeTiming();
        // The page limit ends the loop even if the caret stops moving short of the last line.
        while (view.GetCursorPos().y < kLines - 1 && pages < kLines) {
            view.SendMessage(WM_COMMAND, kCmdPageDown, 0);
            view.UpdateWindow();
            ++pages;
        }
    }
    state.counters["pages"] = pages;
    state.counters["lexed/line"] = static_cast<double>(view.lexed) / kLines;
    // The rate divides all pages by the measured time and the inversion turns it round: 2000 pages
    // in 4 seconds show as 0.002. The last pass's page count stands for every pass.
    state.counters["s/page"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    view.DetachBuffer();
    view.DestroyWindow();
    ui.Pump();
}
BENCHMARK(BM_PageThroughTheFile)->Unit(benchmark::kMillisecond);

} // namespace
