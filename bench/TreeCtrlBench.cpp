// The tree control with 100 000 items in an offscreen window: inserting them (1 000
// folders of 99 files each), expanding every folder, paging through the expanded tree
// with the caret (Page Down, each page painted), a click on a row deep in it, and
// deleting everything.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

// With its folder row each folder makes 100 items, 100 000 in all.
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 99;

dyvex::test::UiTestHarness& Ui()
{
    // Before the application object exists: no display is needed or used.
    static const bool offscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)offscreen;
    return dyvex::test::UiTestHarness::Get();
}

// One parent window with the tree as its child. Fill must run before ExpandAll, which walks the
// folder handles Fill has kept.
struct Window {
    CWnd parent;
    CTreeCtrl tree;
    std::vector<HTREEITEM> folders;
    Window()
    {
        parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 800), nullptr, 0);
        tree.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                    CRect(0, 0, 600, 800), &parent, 1);
    }
    ~Window()
    {
        // The child goes before its parent, and pumping afterwards handles what the closing left
        // queued, so it does not run into the next timed part.
        tree.DestroyWindow();
        parent.DestroyWindow();
        Ui().Pump();
    }
    // Clears the kept handles but not the tree, so a second call on the same window would add
    // another 100 000 items.
    void Fill()
    {
        CString name;
        folders.clear();
        for (int f = 0; f < kFolders; ++f) {
            name.Format(L"folder %d", f);
            HTREEITEM folder = tree.InsertItem(name);
            folders.push_back(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                name.Format(L"file %d.%d.txt", f, i);
                tree.InsertItem(name, folder);
            }
        }
    }
    void ExpandAll()
    {
        for (HTREEITEM folder : folders)
            tree.Expand(folder, TVE_EXPAND);
    }
};

void BM_Insert100k(benchmark::State& state)
{
    Ui();
    for (auto _ : state) {
        state.PauseTiming();
        // On the heap, so that the teardown of the full tree can happen while the timer is paused.
        auto* w = new Window;
        state.ResumeTiming();
        w->Fill();
        w->tree.UpdateWindow();
        state.PauseTiming();
        delete w;
        // The timer must be running again when the pass ends, because the library stops it itself
        // after the last one.
        state.ResumeTiming();
    }
    state.counters["items"] = kFolders * (kFilesPerFolder + 1);
}
BENCHMARK(BM_Insert100k)->Unit(benchmark::kMillisecond);

void BM_ExpandAll(benchmark::State& state)
{
    Ui();
    for (auto _ : state) {
        state.PauseTiming();
        auto* w = new Window;
        w->Fill();
        // Paints the collapsed tree before the timer starts, leaving only the expansion and its
        // repaint to be timed.
        w->tree.UpdateWindow();
        state.ResumeTiming();
        w->ExpandAll();
        w->tree.UpdateWindow();
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond);

void BM_DeleteAll(benchmark::State& state)
{
    Ui();
    for (auto _ : state) {
        state.PauseTiming();
        auto* w = new Window;
        w->Fill();
        w->ExpandAll();
        w->tree.UpdateWindow();
        state.ResumeTiming();
        // The handles in folders are dead from here on. Only the destructor follows, and it does
        // not use them.
        w->tree.DeleteAllItems();
        w->tree.UpdateWindow();
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteAll)->Unit(benchmark::kMillisecond);

void BM_PageThrough(benchmark::State& state)
{
    auto& ui = Ui();
    Window w;
    w.Fill();
    w.ExpandAll();
    w.tree.SetFocus();
    w.tree.UpdateWindow();
    int pages = 0;
    // With every folder expanded this is meant to be the tree's bottom row, where paging ends. It
    // is taken once, since the tree does not change during the loop.
    HTREEITEM last = w.tree.GetLastVisibleItem();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from the first folder, and the jump back is painted before the timer
        // resumes.
        w.tree.SelectItem(w.tree.GetRootItem());
        w.tree.UpdateWindow();
        pages = 0;
        state.ResumeTiming();
        // Stops after as many pages as there are items, should the selection never reach the last
        // row.
        while (w.tree.GetSelectedItem() != last && pages < kFolders * (kFilesPerFolder + 1)) {
            // Sent, not posted, so the key is handled before the repaint on the next line.
            w.tree.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
            w.tree.UpdateWindow();
            ++pages;
        }
    }
    state.counters["pages"] = pages;
    // Total pages over measured time, inverted to seconds for one page.
    state.counters["s/page"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    (void)ui;
}
BENCHMARK(BM_PageThrough)->Unit(benchmark::kMillisecond);

void BM_ClickDeepRow(benchmark::State& state)
{
    auto& ui = Ui();
    Window w;
    w.Fill();
    w.ExpandAll();
    // Puts the first file of folder 500 at the top. Counted from 0 that is row 50 001: 500 folders
    // of 100 rows, then the folder's own row.
    w.tree.SelectSetFirstVisible(w.tree.GetChildItem(w.folders[kFolders / 2]));
    w.tree.UpdateWindow();
    int row = 0;
    // The clicks fall at y = 23 and y = 41. Being 18 pixels apart, they hit different rows as long
    // as a row is no taller than that.
    for (auto _ : state) {
        // Alternates between two rows so that every click changes the selection.
        ui.Click(w.tree.m_hWnd, {60, 5 + 18 * (1 + (row++ & 1))});
    }
}
BENCHMARK(BM_ClickDeepRow)->Unit(benchmark::kMicrosecond);

// A multi-selecting owner marks a row selected through its state bits, then the tree
// is painted (which gives the bars their range): per selection change on the expanded
// 100 000-row tree.
void BM_SelectThroughStateThenPaint(benchmark::State& state)
{
    auto& ui = Ui();
    Window w;
    w.Fill();
    w.ExpandAll();
    w.tree.UpdateWindow();
    // The first files of folders 1 and 2, rows 101 and 201 counted from 0.
    HTREEITEM rows[2] = {w.tree.GetChildItem(w.folders[1]), w.tree.GetChildItem(w.folders[2])};
    int turn = 0;
    for (auto _ : state) {
        HTREEITEM on = rows[turn & 1], off = rows[(turn + 1) & 1];
        ++turn;
        // The old row is cleared before the new one is set, so the two are never marked together.
        // The mask limits both calls to the selected bit.
        w.tree.SetItemState(off, 0, TVIS_SELECTED);
        w.tree.SetItemState(on, TVIS_SELECTED, TVIS_SELECTED);
        SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
        w.tree.UpdateWindow();
        // Read after the paint, because the paint is what gives the bars their range.
        w.tree.GetScrollInfo(SB_HORZ, &si);
        benchmark::DoNotOptimize(si.nMax);
    }
    (void)ui;
}
BENCHMARK(BM_SelectThroughStateThenPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
