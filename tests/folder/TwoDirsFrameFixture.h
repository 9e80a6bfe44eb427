// The folder compare's tab in the real main frame, offscreen, with stand-ins for the
// file compares (they record what they were asked): the fixture of the frame's tests.
#pragma once

#include <algorithm>

#include "FakeFrames.h"
#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "app/ui/VxCodeDoc.h"
#include "folder/FolderTreeFixture.h"
#include "folder/ui/TwoDirsFrame.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "tests/support/RunningProgram.h"

namespace folder_test {

using dyvex::test::UiTestHarness;


// Answers the file operations' questions as a test says, and counts them.
class CFileOperationAnswers : public dyvex::IFileOperationUi {
public:
    Answer overwrite = Yes;
    int deletesConfirmed = 0;
    int overwritesAsked = 0;

    Answer ConfirmOverwrite(HWND, const CString&) override
    {
        ++overwritesAsked;
        return overwrite;
    }
    bool ConfirmCreateFolder(HWND, const CString&) override { return true; }
    bool ConfirmDelete(HWND, const std::vector<CString>&, bool) override
    {
        ++deletesConfirmed;
        return true;
    }
    bool ConfirmPermanentDelete(HWND, const CString&) override { return false; }
    bool Progress(HWND, std::size_t, std::size_t, const CString&) override { return true; }
    void ShowError(HWND, const CString&, DWORD) override {}
};

class TwoDirsFrameTest : public RunningProgramTest {
protected:
    void SetUp() override
    {
        fake::Events().clear();
        fake::SetReportSucceeds(true);
        fake::SetReportPending(true);
        base = MakeTempFolder();
        a = base + "/a";
        b = base + "/b";
        MakeDirs(a);
        MakeDirs(b);
        ASSERT_TRUE(StartProgram([] {
            fake::RegisterFakeFrames();
            RegisterChildWindowClasses(kChildFolderCompare, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(CTwoDirsFrame),
                                       RUNTIME_CLASS(CTwoDirsView));
        }));
        // The end of a pass sorts by the stored column: by default the time, which
        // files written within a test may or may not share. The tests see the default
        // order (folders first, then by name) unless they choose one.
        GetAppSettings()->FolderSortColumn = 0;
        GetAppSettings()->FolderSortedType = 0;
        UiTestHarness::Get().Pump();
    }

    CTwoDirsFrame* Open()
    {
        if (!Main()->OpenTwoWayCompare(dyvex::PathFromNative(a), dyvex::PathFromNative(b), kCompareNone, nullptr,
                                       FALSE, 0, 0))
            return nullptr;
        return dynamic_cast<CTwoDirsFrame*>(Main()->GetActiveChild());
    }

    std::vector<std::string> RowTexts(CTwoDirsFrame* frame, int side)
    {
        std::vector<std::string> out;
        CMultiSelTree& tree = frame->Tree(side);
        for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row)) {
            auto* item = reinterpret_cast<CEntityItem*>(tree.GetItemData(row));
            out.push_back(item && item->payload ? dyvex::PathToNative(item->payload->name) : std::string("-"));
        }
        return out;
    }

    // Opened, read and decided.
    CTwoDirsFrame* OpenDecided()
    {
        CTwoDirsFrame* frame = Open();
        if (frame == nullptr || !PumpUntil([&] { return !frame->Compare().IsBusy(); }))
            return nullptr;
        UiTestHarness::Get().Pump();
        return frame;
    }

    // The row of the entry with the name among the children of parent (the top level
    // for null), or, with anywhere, among every row shown.
    static HTREEITEM RowNamed(CMultiSelTree& tree, HTREEITEM parent, const char* name, bool anywhere = false)
    {
        HTREEITEM row = anywhere ? tree.GetRootItem() : parent ? tree.GetChildItem(parent) : tree.GetRootItem();
        for (; row; row = anywhere ? tree.GetNextVisibleItem(row) : tree.GetNextSiblingItem(row)) {
            auto* item = reinterpret_cast<CEntityItem*>(tree.GetItemData(row));
            const TFileItemInfo* info = item ? item->EffectivePayload() : nullptr;
            if (info && dyvex::PathToNative(info->name) == name)
                return row;
        }
        return nullptr;
    }

    std::string base, a, b;
};

} // namespace folder_test
