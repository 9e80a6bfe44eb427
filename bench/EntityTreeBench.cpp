// The comparison trees offscreen with 100 000 entries: filling a multi-select tree
// from the model (200 folders of 499 files, every folder expanded), selecting every row,
// the selection queries a folder command asks in a row, walking the selection, and a
// band dragged over a page of rows and back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "EntityListing.h"
#include "controls/EntityItem.h"
#include "controls/MultiSelTree.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 499;

dyvex::test::UiTestHarness& Ui()
{
    // Before the application object exists: no display is needed or used.
    static const bool offscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)offscreen;
    return dyvex::test::UiTestHarness::Get();
}

// 200 folders of 499 files, one in seven different.
struct Model : entity_bench::Listing {
    Model()
    {
        CString name;
        for (int f = 0; f < kFolders; ++f) {
            name.Format(L"folder%04d", f);
            CEntityItem* folder = Add(nullptr, name, true);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                name.Format(L"file%05d.txt", i);
                Add(folder, name, false)->state = i % 7 ? kEntityStateSame : kEntityStateDifferent;
            }
        }
    }
};

struct Window {
    CWnd parent;
    CMultiSelTree tree;
    Window()
    {
        parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 800), nullptr, 0);
        tree.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                    CRect(0, 0, 600, 800), &parent, 1);
        tree.expandAll = 1;
    }
    ~Window()
    {
        tree.DestroyWindow();
        parent.DestroyWindow();
        Ui().Pump();
    }
    void Fill(Model& model, TEntityFilter filter = 1)
    {
        for (CEntityItem* folder : model.roots)
            tree.InsertEntity(folder, nullptr, filter, FALSE);
    }
};

Model& TheModel()
{
    static Model model;
    return model;
}

// Filter 1 shows every row; filter 2 (same rows) tests every folder against its files.
void BM_FillFromModel(benchmark::State& state)
{
    Ui();
    Model& model = TheModel();
    const auto filter = static_cast<TEntityFilter>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>();
        state.ResumeTiming();
        w->Fill(model, filter);
        w->tree.UpdateWindow();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillFromModel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SelectAllThenQueries(benchmark::State& state)
{
    Ui();
    Window w;
    w.Fill(TheModel());
    for (auto _ : state) {
        w.tree.SelectAll(TRUE);
        // What a folder command asks before it starts.
        benchmark::DoNotOptimize(w.tree.HasSelection());
        benchmark::DoNotOptimize(w.tree.GetSelectedCount());
        benchmark::DoNotOptimize(w.tree.GetSingleSelectedItem());
        int walked = 0;
        for (HTREEITEM h = w.tree.GetFirstSelectedItem(); h; h = w.tree.GetNextSelectedItem(h))
            ++walked;
        benchmark::DoNotOptimize(walked);
        w.tree.SelectAll(FALSE);
    }
}
BENCHMARK(BM_SelectAllThenQueries)->Unit(benchmark::kMillisecond);

void BM_QueriesOnOneSelectedRow(benchmark::State& state)
{
    Ui();
    Window w;
    w.Fill(TheModel());
    HTREEITEM last = w.tree.GetLastVisibleItem();
    w.tree.SetItemState(last, TVIS_SELECTED, TVIS_SELECTED);
    const bool change = state.range(0) != 0;
    for (auto _ : state) {
        // With a change in between, as a command that selects or deselects rows makes.
        if (change) {
            w.tree.SetItemState(last, 0, TVIS_SELECTED);
            w.tree.SetItemState(last, TVIS_SELECTED, TVIS_SELECTED);
        }
        benchmark::DoNotOptimize(w.tree.HasSelection());
        benchmark::DoNotOptimize(w.tree.GetSelectedCount());
        benchmark::DoNotOptimize(w.tree.GetFirstSelectedItem());
        benchmark::DoNotOptimize(w.tree.GetSingleSelectedItem());
    }
}
BENCHMARK(BM_QueriesOnOneSelectedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SelectOneRow(benchmark::State& state)
{
    Ui();
    Window w;
    w.Fill(TheModel());
    HTREEITEM last = w.tree.GetLastVisibleItem();
    w.tree.multiSelect = static_cast<DWORD>(state.range(0));
    for (auto _ : state) {
        w.tree.SetItemState(last, TVIS_SELECTED, TVIS_SELECTED);
        w.tree.SetItemState(last, 0, TVIS_SELECTED);
    }
}
BENCHMARK(BM_SelectOneRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BandOverAPage(benchmark::State& state)
{
    auto& ui = Ui();
    Window w;
    w.Fill(TheModel());
    w.tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50000), 0);
    w.tree.UpdateWindow();
    for (auto _ : state) {
        ui.MouseDown(w.tree.m_hWnd, {300, 10});
        for (int y = 10; y < 780; y += 10)
            ui.MouseMove(w.tree.m_hWnd, {320, y}, MK_LBUTTON);
        for (int y = 780; y > 10; y -= 10)
            ui.MouseMove(w.tree.m_hWnd, {320, y}, MK_LBUTTON);
        ui.MouseUp(w.tree.m_hWnd, {320, 10});
    }
}
BENCHMARK(BM_BandOverAPage)->Unit(benchmark::kMillisecond);

} // namespace
