// What the tests of the two-way frame's commands and margin buttons share: a main frame
// with the file-compare template, a compare tab opened over two files written for the
// test (as text, or as C code parsed into sections), the caret put on a row of both
// views, and commands run as a menu runs them (only when their update pass enables
// them). Questions are answered No unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/FileCompareDoc.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CmdTarget.h"
#include "platform/base/CmdUI.h"
#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "tests/compare/ui/CompareFixtureBase.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace dyvex::test {

// Answers what the commands ask (the save question of a closing tab) with No unless a
// test queued another answer, and keeps the texts.
class Answers : public KeptAnswers {
public:
    Answers() : KeptAnswers(IDNO)
    {
        saveNothing = true;
        promptsFail = false;
    }
};

// What an update pass said of a command.
class TestCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != FALSE, answered = true; }
    void SetCheck(int check) override { checked = check; }
    void SetText(LPCTSTR text) override { this->text = text; }
    bool enabled = false;
    bool answered = false;
    int checked = -1;
    CString text;
};

// The UTF-16LE bytes (with the mark) of ASCII text.
inline std::string Utf16(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// The buffer's text lines joined by "\n", without the empty line after the last line end.
inline std::string TextOf(const CBaseTextBuffer* buffer)
{
    std::string out;
    for (int i = 0; i < buffer->GetTextLineCount(); ++i) {
        if (i)
            out += '\n';
        out += dyvex::WideToUtf8(CString(buffer->GetLineText(i)).StdString());
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Two blocks: rows 1-2 (a changed line and a line only on the left), row 4 (a line
// only on the right).
inline const char* const kLeft = "alpha\nbeta one\ngamma\ndelta\nzeta\n";
inline const char* const kRight = "alpha\nbeta two\ndelta\nepsilon\nzeta\n";

// Two functions that differ, and one that is the same on both sides.
inline const char* const kLeftCode = "int a(void)\n{\n    return 1;\n}\n\nint b(void)\n{\n    return 2;\n}\n\n"
                              "int c(void)\n{\n    return 3;\n}\n";
inline const char* const kRightCode = "int a(void)\n{\n    return 10;\n}\n\nint b(void)\n{\n    return 2;\n}\n\n"
                               "int c(void)\n{\n    return 30;\n}\n";

class DiffFrameFixture : public TwoWayFixtureBase {
protected:
    explicit DiffFrameFixture(UINT mainId, LPCWSTR appName) : TwoWayFixtureBase(mainId, appName) {}
    void SetUp() override
    {
        TwoWayFixtureBase::SetUp();
        // A step past the last block stays quiet: no reminder to answer.
        settings.PromptNoUpNextDiffBlock = 0;
    }

    void Open(const std::string& left, const std::string& right, bool code = false)
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const char* suffix = code ? ".c" : ".txt";
        leftPath = WriteTestFile(name + "_l" + suffix, left);
        rightPath = WriteTestFile(name + "_r" + suffix, right);
        ASSERT_NO_FATAL_FAILURE(NewTab(900, 500));
        if (code)
            ASSERT_TRUE(frame->GetMergeDoc()->OpenDocs(leftPath, rightPath, lookup.FindFileType(LANG_CPP), true));
        else
            ASSERT_TRUE(frame->OpenFiles(leftPath, rightPath, FALSE, FALSE));
        TakeTab();
    }

    CCodeMergeView* View(int side) const { return side == 0 ? leftView : rightView; }

    // The caret of both views on a row, as a jump to it leaves them, the side's view
    // active.
    void PutCaret(int side, int row, int column = 0)
    {
        for (CCodeMergeView* view : {View(1 - side), View(side)}) {
            CPoint at(column, row);
            view->CBaseMergeView::SetCursorPos(at, true);
        }
        frame->SetActiveView(View(side), FALSE);
        ui().Pump();
    }
    int BlockRow(int pairIndex, int blockIndex)
    {
        int first = -1, last = -1;
        EXPECT_TRUE(doc->GetBlockRowRange(pairIndex, blockIndex, first, last));
        return first;
    }

    TestCmdUI Update(UINT id)
    {
        TestCmdUI state;
        state.m_nID = id;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state;
    }
    // As a menu runs a command: only when its update pass enables it.
    bool Run(UINT id)
    {
        const TestCmdUI state = Update(id);
        if (state.answered && !state.enabled)
            return false;
        frame->SendMessage(WM_COMMAND, id, 0);
        ui().Pump();
        return true;
    }

    Answers answers;
};

} // namespace dyvex::test
