// The list control with 10 000 rows of three columns in an offscreen window: filling
// it, the first paint, paging from top to bottom (each page painted), moving the
// selection by key through every row (each step painted), and sorting by item data.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

// Each benchmark calls Ui() first, so that the harness exists before any window does, then builds
// a Window and drives its list through the ordinary control calls and messages. Only BM_Fill times
// Fill(); the others fill once before their loop and reuse the same rows in every iteration.
// Painting is forced with UpdateWindow(), so its cost falls inside the timed step.
constexpr int kRows = 10000;

dyvex::test::UiTestHarness& Ui()
{
    // Before the application object exists: no display is needed or used.
    static const bool offscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)offscreen;
    return dyvex::test::UiTestHarness::Get();
}

struct Window {
    CWnd frame;
    CListCtrl list;
    Window()
    {
        frame.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 800, 600), &frame, 1);
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 300);
        list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 120);
        list.InsertColumn(2, L"Modified", LVCFMT_LEFT, 200);
    }
    // The list is a child of the frame and goes down with it. The pump runs while both members
    // still exist, because they are destructed only after this body.
    ~Window()
    {
        frame.DestroyWindow();
        Ui().Pump();
    }
    // Expects an empty list, as row i is inserted at index i.
    void Fill()
    {
        CString text;
        for (int i = 0; i < kRows; ++i) {
            text.Format(L"file_%05d.cpp", i);
            list.InsertItem(i, text);
            text.Format(L"%d", (i * 7919) % 100000);
            list.SetItemText(i, 1, text);
            list.SetItemText(i, 2, L"2026-12-21 16:32");
            // 7919 shares no factor with 10000, so each row gets a distinct key from 0 to 9999 in
            // scattered order: row 1 gets 7919, row 2 gets 5838.
            list.SetItemData(i, static_cast<DWORD_PTR>((i * 7919) % kRows));
        }
    }
};

void BM_Fill(benchmark::State& state)
{
    Ui();
    for (auto _ : state) {
        state.PauseTiming();
        // On the heap so that destruction can also happen while timing is paused.
        auto* w = new Window;
        state.ResumeTiming();
        w->Fill();
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

void BM_FirstPaint(benchmark::State& state)
{
    Ui();
    Window w;
    w.Fill();
    for (auto _ : state) {
        // Without this, UpdateWindow() would find nothing to paint from the second iteration on.
        w.list.Invalidate();
        w.list.UpdateWindow();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_PageThroughTheList(benchmark::State& state)
{
    Ui();
    Window w;
    w.Fill();
    int pages = 0;
    for (auto _ : state) {
        w.list.SendMessage(WM_VSCROLL, SB_TOP);
        w.list.UpdateWindow();
        // Reset per iteration, so the counter reports one pass and not a sum.
        pages = 0;
        while (w.list.GetTopIndex() + w.list.GetCountPerPage() < kRows) {
            w.list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
            w.list.UpdateWindow();
            ++pages;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PageThroughTheList)->Unit(benchmark::kMillisecond);

void BM_SelectEveryRowByKey(benchmark::State& state)
{
    Ui();
    Window w;
    w.Fill();
    w.list.SetFocus();
    for (auto _ : state) {
        // The previous iteration left the focus on the last row.
        w.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        for (int i = 1; i < kRows; ++i) {
            w.list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
            w.list.UpdateWindow();
        }
    }
}
BENCHMARK(BM_SelectEveryRowByKey)->Unit(benchmark::kMillisecond);

void BM_SortByData(benchmark::State& state)
{
    Ui();
    Window w;
    w.Fill();
    bool up = true;
    for (auto _ : state) {
        // The keys stay below 10000, so the difference fits an int. Flipping the direction gives
        // every iteration rows to reorder.
        w.list.SortItems(up ? [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(a - b); }
                            : [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(b - a); },
                         0);
        up = !up;
    }
}
BENCHMARK(BM_SortByData)->Unit(benchmark::kMillisecond);

}  // namespace
