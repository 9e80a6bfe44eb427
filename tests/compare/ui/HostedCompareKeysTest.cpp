// The program's main frame offscreen with a file compare open: the keys the compare
// tab's menus show reach their commands once the program has built its accelerator
// tables from the command list.
#include <gtest/gtest.h>

#include <fstream>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/compare/ui/HostedProgram.h"

namespace {

using HostedCompareKeysTest = HostedProgramTest;

// Writes text byte for byte and returns the full path. A second call with the same name overwrites
// the first file.
CString WriteFile(const wchar_t* name, const char* text)
{
    CString path = dyvex::GetPrivateTempFolder() + name;
    // Binary mode keeps each "\n" a single byte. The temporary stream closes at the end of this
    // statement, so the file is complete before the path is returned.
    std::ofstream(dyvex::PathToNative(path), std::ios::binary) << text;
    return path;
}

TEST_F(HostedCompareKeysTest, TheTabsOwnKeysAndTheDefaultKeysBothStepThroughTheBlocks)
{
    // Counted from 0, the sides differ only on rows 1 and 5, which gives two separate blocks.
    const CString left = WriteFile(L"keys-left.txt", "same\nold one\nsame\nsame\nsame\nold two\nsame\n");
    const CString right = WriteFile(L"keys-right.txt", "same\nnew one\nsame\nsame\nsame\nnew two\nsame\n");
    ASSERT_TRUE(Main()->OpenTwoWayCompare(left, right, kCompareNone, nullptr, FALSE, 0, 0));
    ui().Pump();
    auto* frame = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    ASSERT_NE(frame, nullptr);
    CCodeMergeView* view = frame->GetLeftView();
    view->SetFocus();
    CPoint top(0, 0);
    // Row 0 lies above both blocks, so the first step down has to land on row 1.
    view->CBaseMergeView::SetCursorPos(top, true);
    ui().Pump();
    // Qt's codes for letter keys equal the uppercase ASCII letters.
    constexpr int kQtKeyN = 0x4e;
    constexpr int kQtKeyP = 0x50;
    // The steps share one caret, so their order matters: 0 to 1, 1 to 5, back to 1, then still 1,
    // as no block lies above.
    const struct {
        const char* keys;
        int qtKey;
        UINT mods;
        int row;  // where the caret ends
    } steps[] = {
        {"Alt+Down (the tab's own)", dyvex::test::Key::Down, dyvex::test::kAlt, 1},
        {"Ctrl+N (the default list's)", kQtKeyN, dyvex::test::kCtrl, 5},
        {"Alt+Up", dyvex::test::Key::Up, dyvex::test::kAlt, 1},
        {"Ctrl+P", kQtKeyP, dyvex::test::kCtrl, 1},
    };
    for (const auto& step : steps) {
        ui().Key(step.qtKey, step.mods);
        ui().Pump();
        EXPECT_EQ(view->GetCursorPos().y, step.row) << step.keys;
    }
}

} // namespace
