// The folder compare's column trees offscreen on a paired model of 25 000 to 100 000
// entries per side (folders of 99 files, every folder expanded): the first paint of a
// filled pair, and the refill that keeps the expansion and the selection (saving the
// open rows by path, filling both trees again, opening them again), which must stay
// linear in the number of entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "folder/FolderScan.h"
#include "folder/ui/ColumnTreeView.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

constexpr int kFilesPerFolder = 99;

dyvex::test::UiTestHarness& Ui()
{
    // Before the application object exists: no display is needed or used.
    static const bool offscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)offscreen;
    return dyvex::test::UiTestHarness::Get();
}

CEntityItem* Add(CFolderSide& side, CEntityItem* parent, const CString& name, bool folder)
{
    auto info = std::make_unique<TFileItemInfo>();
    info->name = name;
    info->isDirectory = folder;
    if (!folder) {
        info->extension = L"txt";
        info->sizeText = L"1234";
        info->timeText = L"2026-01-02 03:04:05";
    }
    auto* item = new CEntityItem(name);
    item->kind = folder ? 0 : 2;
    item->payload = side.store.Add(std::move(info));
    item->childrenLoaded = folder ? 1 : 0;
    if (parent)
        parent->AddChild(item);
    else
        side.roots.AddRoot(item);
    return item;
}

void Build(CFolderSide& side, int entries, bool right)
{
    CString name;
    const int folders = entries / (kFilesPerFolder + 1);
    for (int f = 0; f < folders; ++f) {
        name.Format(L"folder%05d", f);
        CEntityItem* folder = Add(side, nullptr, name, true);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // One file in fifty on one side only.
            if (right && i % 50 == 7)
                continue;
            name.Format(L"file%03d.txt", i);
            Add(side, folder, name, false)->state = i % 10 ? kEntityStateSame : kEntityStateDifferent;
        }
    }
}

struct Pair {
    CWnd parent;
    CFolderSide left, right;
    CColumnTreeView* views[2] = {new CColumnTreeView, new CColumnTreeView};
    explicit Pair(int entries)
    {
        Build(left, entries, false);
        Build(right, entries, true);
        PairFolderSides(left, right);
        parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800), nullptr, 0);
        for (int side = 0; side < 2; ++side) {
            views[side]->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(600 * side, 0, 600 * side + 600, 800),
                                &parent, 10 + side, nullptr);
            views[side]->SetSide(side);
            views[side]->SetModel(side == 0 ? &left : &right);
        }
        views[1]->LinkPeer(views[0]);
        views[0]->ResetColumnWidths();
        views[1]->ResetColumnWidths();
    }
    ~Pair()
    {
        for (CColumnTreeView* view : views)
            view->DestroyWindow();  // the view deletes itself
        parent.DestroyWindow();
        Ui().Pump();
    }
    void Fill()
    {
        views[0]->FillTree(1);
        views[1]->FillTree(1);
    }
    void ExpandEveryFolder()
    {
        CMultiSelTree& tree = views[0]->Tree();
        for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row))
            tree.Expand(row, TVE_EXPAND);
    }
};

void BM_FillAndFirstPaint(benchmark::State& state)
{
    Ui();
    for (auto _ : state) {
        state.PauseTiming();
        auto* pair = new Pair(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        pair->Fill();
        pair->views[0]->Tree().UpdateWindow();
        pair->views[1]->Tree().UpdateWindow();
        state.PauseTiming();
        delete pair;
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FillAndFirstPaint)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RefillKeepingExpansion(benchmark::State& state)
{
    Ui();
    Pair pair(static_cast<int>(state.range(0)));
    pair.Fill();
    pair.ExpandEveryFolder();
    CMultiSelTree& tree = pair.views[0]->Tree();
    tree.SetItemState(tree.GetChildItem(tree.GetRootItem()), TVIS_SELECTED, TVIS_SELECTED);
    for (auto _ : state) {
        pair.views[0]->SaveRows();
        pair.Fill();
        pair.views[0]->RestoreRows();
    }
    state.counters["saved"] = static_cast<double>(pair.views[0]->SavedExpandedCount());
    state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RefillKeepingExpansion)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
