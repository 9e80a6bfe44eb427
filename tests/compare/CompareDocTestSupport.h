// What the compare document tests share: fake views and a fake frame that record what
// the document asks of them, a responder that answers the document's questions, small
// files on disk, and the screen rows of both sides written out for expectations.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compare/CodeMergeDoc.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"

// One object plays both the merge view and its buffer view, so whatever the buffer reports lands
// in the same public fields a test reads. Some fields are inputs a test sets beforehand (columns,
// tabSize, copyButtonRow), the others are records of calls. Nothing is drawn.
class CFakeMergeView : public IMergeView, public ITextBufferView {
public:
    explicit CFakeMergeView(int side) : side(side) {}

    int GetSide() const override { return side; }
    void SetSide(int s) override { side = s; }
    ITextBufferView* GetBufferView() override { return this; }
    void DetachBuffer() override
    {
        // The buffer's pointer back to this view is cleared before the view forgets the buffer.
        // The check lets a view without a buffer be detached, or be detached twice.
        if (buffer)
            buffer->SetView(nullptr);
        buffer = nullptr;
    }
    void AttachBuffer(CBaseTextBuffer* b) override
    {
        // Null is accepted and simply leaves the view without a buffer. A buffer held before is
        // not told of the change; only DetachBuffer clears its view pointer.
        buffer = b;
        if (b)
            b->SetView(this);
    }
    CPoint GetCursorPos() const override { return caret; }
    void SetCursorPos(CPoint p) override { caret = p; }
    void GetSelection(CPoint& start, CPoint& end) const override
    {
        start = selStart;
        end = selEnd;
    }
    void SetSelection(CPoint start, CPoint end) override
    {
        selStart = start;
        selEnd = end;
        // The caret follows the end of the selection, whereas SetCursorPos moves the caret and
        // leaves the selection as it was.
        caret = end;
    }
    // Only rows count: a selection from column 2 to column 9 of row 5 gives false, one from row 5
    // to row 6 gives true. An end above the start also gives false.
    bool HasLineSelection() const override { return selEnd.y > selStart.y; }
    void TakeFocus() override { ++focusCount; }
    int GetTopLine() const override { return topLine; }
    void ScrollToLine(int line) override { topLine = line; }
    int GetVisibleLineCount() const override { return 30; }
    int GetLineCount() const override { return buffer ? buffer->GetScreenLineCount() : 1; }
    int GetVisibleColumnCount() const override { return columns; }
    int GetTabSize() const override { return tabSize; }
    void InvalidateLines(int first, int last) override { invalidated.emplace_back(first, last); }
    // Recorded as a closed range, hence the -1: with topLine 10 and 30 visible lines it adds 10 to
    // 39.
    void InvalidateVisibleLines() override { invalidated.emplace_back(topLine, topLine + GetVisibleLineCount() - 1); }
    // Whether every row of the range was invalidated since the list was last cleared.
    bool WasInvalidated(int first, int last) const
    {
        // Each row is looked up by itself, so several recorded ranges may cover the request
        // together: 0-4 and 5-9 satisfy 3 to 7. A request with first above last holds no row and
        // gives true.
        for (int row = first; row <= last; ++row) {
            bool hit = false;
            // A negative last row means the range has no lower end: (5, -1) covers row 5 and every
            // row below it.
            for (const auto& [a, b] : invalidated)
                hit |= a <= row && (b < 0 || row <= b);
            if (!hit)
                return false;
        }
        return true;
    }
    void ResetLineCaches(int) override {}
    // Moves the caret like SetCursorPos but also notes the row, so a test can tell a jump from a
    // plain caret move. Both flags are ignored.
    void GoToLine(int row, bool, bool) override
    {
        caret = CPoint(0, row);
        lastGoTo = row;
    }
    // The block is kept apart from selStart and selEnd, so HasLineSelection does not change after
    // this call.
    void SelectBlock(int first, int last) override
    {
        selectedFirst = first;
        selectedLast = last;
        caret = CPoint(0, first);
    }
    void AdjustSelectionForRows(int, int) override {}
    int GetCopyButtonRow() const override { return copyButtonRow; }
    void UpdateMarginButtons() override {}
    void RefreshPopups() override {}
    void Activate() override { ++activations; }

    // ITextBufferView
    void OnBufferChanged(ITextBufferView*, const CUpdateContext*, DWORD, CPoint, int line) override
    {
        ++changes;
        changedFrom.push_back(line);
    }

    int side;
    CBaseTextBuffer* buffer = nullptr;
    CPoint caret{0, 0};
    CPoint selStart{0, 0}, selEnd{0, 0};
    int topLine = 0;
    int columns = 80;
    int tabSize = 4;
    // Stays -1 until GoToLine is called, which sets it apart from a jump to row 0.
    int lastGoTo = -1;
    int selectedFirst = -1, selectedLast = -1;
    int copyButtonRow = -1;
    int activations = 0;
    int focusCount = 0;
    int changes = 0;
    std::vector<int> changedFrom; // the first row of each redraw the view was told of
    std::vector<std::pair<int, int>> invalidated; // the row ranges the view was told to draw again
};

// Acts as the frame and as its overview bar at once, since GetOverviewBar returns the same object.
// The answers it gives are fields a test may change before acting; the rest are counters and lists
// to check afterwards.
class CFakeFrame : public ICompareFrameServices, public IOverviewBar {
public:
    IMergeView* GetActiveMergeView() override { return active; }
    bool IsEditAllowed() override { return true; }
    // Indexing the map adds a zero for a pane that was never set, so an unset pane reads as 0.
    int GetStatusValue(UINT pane) override { return status[pane]; }
    void SetStatusValue(UINT pane, int value) override { status[pane] = value; }
    void ResetPanes(bool) override {}
    void ActivateDocument(CBaseMergeDoc*) override { ++activatedDocs; }
    void DetachFunctionView(CBaseMergeDoc*) override {}
    void ShowDocInFunctionView(CBaseMergeDoc*) override {}
    bool IsUnifiedDiffOutputMode() override { return false; }
    // When commonType is null the caller's record is left untouched, so only a true result makes
    // it meaningful.
    bool GetCommonFileType(LPCWSTR, LPCWSTR, const TLanguageRecord*& record) override
    {
        if (!commonType)
            return false;
        record = commonType;
        return true;
    }
    bool HasSeveralFileCompares() override { return severalCompares; }
    IOverviewBar* GetOverviewBar() override { return this; }
    void ClearPairItemMaps() override {}
    void NotifyPair(TPairNotice notice, CObjectPair*, bool) override { ++notices[notice]; }
    void RefreshDiffmarkPane() override {}
    bool SaveSideCommand(bool bLeft) override
    {
        // The side is recorded even when saveSucceeds is false, so a test can see a failed attempt
        // too. True stands for the left side, and no file is written here.
        saved.push_back(bLeft);
        return saveSucceeds;
    }
    bool AskWhichToSave(bool, bool, bool, bool& saveLeft, bool& saveRight) override
    {
        ++saveDialogs;
        // The ticks are handed back even when the dialog is set to be refused, so the caller has
        // to go by the return value.
        saveLeft = tickLeft;
        saveRight = tickRight;
        return saveDialogOk;
    }
    bool IsGoingToNextFile() override { return false; }
    bool HasNextDiffFile() override { return false; }
    void GoToNextDiffFile() override {}
    void PostCloseAtEndOfBlocks() override { ++closeRequests; }

    // IOverviewBar
    void ClearMarks() override { marks.clear(); }
    void AddMark(const TOverviewMark& mark) override { marks.push_back(mark); }
    void SetVisibleLines(int, int) override {}
    void SetCurrentLine(int) override {}
    void Refresh() override {}
    // Deletions and replacements share the barEdits counter and leave marks alone; marks holds
    // just what AddMark brought since the last ClearMarks.
    void DeleteLines(int, int) override { ++barEdits; }
    void ReplaceLines(int, int, int, const std::vector<TOverviewMark>& replaced) override
    {
        ++barEdits;
        // Holds the marks of the latest replacement only, while barEdits counts them all.
        lastReplaced = replaced;
    }
    void InvalidateMarker() override {}
    void SetAllBlockKinds(bool) override {}

    IMergeView* active = nullptr;
    std::map<UINT, int> status;
    const TLanguageRecord* commonType = nullptr;
    bool severalCompares = false;
    int activatedDocs = 0;
    std::map<int, int> notices;
    std::vector<bool> saved;
    bool saveSucceeds = true;
    bool saveDialogOk = true;
    bool tickLeft = true, tickRight = true;
    int saveDialogs = 0;
    int closeRequests = 0;
    std::vector<TOverviewMark> marks;
    std::vector<TOverviewMark> lastReplaced;
    int barEdits = 0;
};

// Answers message boxes with the answer given for their text (or the default) and
// prompts with Cancel, keeping every text asked.
class CAnswerResponder : public dyvex::IModalResponder {
public:
    CAnswerResponder() : m_scope(*this) {}
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        asked.push_back(dyvex::WideToUtf8(text.StdString()));
        // The whole text has to match exactly, in UTF-8; a text that differs in one character gets
        // defaultAnswer. The text is stored first, so unexpected questions can be found in asked
        // as well.
        const auto it = answers.find(asked.back());
        return it != answers.end() ? it->second : defaultAnswer;
    }
    int OnPrompt(PromptRequest& request) override
    {
        asked.push_back(dyvex::WideToUtf8(request.message.StdString()));
        request.dontAskAgain = FALSE;
        return IDCANCEL;
    }
    std::map<std::string, int> answers;
    int defaultAnswer = IDNO;
    std::vector<std::string> asked;

private:
    // Declared last, so it is built once answers and asked exist and destroyed before they are.
    // Moving it up would break that order.
    dyvex::ScopedResponder m_scope;
};

// Every two-way compare mode, for tests that hold in each.
inline constexpr TCompareMode kEveryCompareMode[] = {COMPARE_MODE_WHOLE_FILE_CODE, COMPARE_MODE_SAME_NAME_LEFT,
                                                     COMPARE_MODE_SAME_NAME_RIGHT, COMPARE_MODE_SAME_NAME_ALPHA,
                                                     COMPARE_MODE_WHOLE_FILE_TEXT};

inline std::string Utf8(const CString& text)
{
    return dyvex::WideToUtf8(text.StdString());
}

// Ends every line with LF, the last one included: "a" and "b" give "a\nb\n", and no lines give an
// empty string.
inline std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The buffer's text lines.
inline std::vector<std::string> TextLines(const CBaseTextBuffer& buffer)
{
    std::vector<std::string> lines;
    for (int line = 0; line < buffer.GetTextLineCount(); ++line)
        lines.push_back(Utf8(CString(buffer.GetLineText(line))));
    return lines;
}

// Each screen row as "K left | right": K is = identical, ~ equal after normalising,
// < or > one side only, * changed; a side without a line shows "-".
inline std::vector<std::string> ScreenRows(const CCodeMergeDoc& doc)
{
    std::vector<std::string> rows;
    const CCodeTextBuffer* sides[2] = {doc.GetLeftBuffer(), doc.GetRightBuffer()};
    // The left side's row count serves for both, which relies on the two buffers having equally
    // many screen rows.
    const int count = sides[0]->GetScreenLineCount();
    for (int row = 0; row < count; ++row) {
        std::string text[2];
        for (int side = 0; side < 2; ++side) {
            // A negative text line means the row is only filler on this side. A left-only line
            // "int a;" thus comes out as "< int a; | -".
            const int line = sides[side]->ScreenLineToTextLine(row);
            text[side] = line < 0 ? "-" : Utf8(CString(sides[side]->GetLineText(line)));
        }
        const CObjectPair* owner = sides[0]->GetScreenLineInfo(row).m_pOwner;
        // A row no pair owns gets kind 0 and keeps the "=" mark, as does any kind not tested
        // below.
        const int kind = owner ? owner->GetRowKind(0, row) : 0;
        const char* mark = "=";
        if (kind == DIFF_EQUAL_NORMALISED)
            mark = "~";
        else if (kind == DIFF_ONE_SIDE)
            mark = text[0] == "-" ? ">" : "<";
        else if (kind == DIFF_CHANGED)
            mark = "*";
        rows.push_back(std::string(mark) + " " + text[0] + " | " + text[1]);
    }
    return rows;
}

// The blocks of the listed pairs as "first-last" rows.
inline std::string BlockRows(const CBaseMergeDoc& doc)
{
    // Runs through the pairs in order and through the blocks of each, without marking where one
    // pair ends: blocks at rows 2 to 4 and row 7 give "2-4 7-7". Without blocks the result is
    // empty.
    std::string text;
    for (int p = 0; p < doc.GetDiffPairCount(); ++p) {
        for (int k = 0; k < doc.GetDiffPair(p)->GetBlockCount(); ++k) {
            int first = 0, last = 0;
            doc.GetBlockRowRange(p, k, first, last);
            if (!text.empty())
                text += " ";
            text += std::to_string(first) + "-" + std::to_string(last);
        }
    }
    return text;
}

// A document with two fake views and a fake frame over files written for the test.
class CompareDocTest : public ::testing::Test {
protected:
    CompareDocTest()
    {
        doc.SetFrame(&frame);
        doc.SetViews(&left, &right, nullptr, nullptr);
        frame.active = &left;
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor. A failed load is therefore reported and the construction goes
        // on.
        EXPECT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
        cpp = lookup.FindFileType(LANG_CPP);
    }

    // The lines joined by LF, without a line end after the last one (a final line end
    // would give the buffer one more, empty, line).
    static std::string Text(const std::vector<std::string>& lines)
    {
        std::string text;
        // The address test singles out the first element, since text is still empty after an empty
        // first line: "" and "a" must give "\na". It needs the loop variable to be a reference; a
        // copy would never have the address of the front element.
        for (const std::string& line : lines)
            text += (text.empty() && &line == &lines.front() ? "" : "\n") + line;
        return text;
    }

    // Opens the two texts, text-oriented or with the language.
    bool Open(const std::vector<std::string>& l, const std::vector<std::string>& r, const TLanguageRecord* language = nullptr,
              const char* suffix = ".c")
    {
        // Both names derive from the running test, so this works only while a test runs. Opening
        // twice in one test with the same suffix uses the same two names again.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        leftPath = WriteTestFile(name + "_left" + suffix, Text(l));
        rightPath = WriteTestFile(name + "_right" + suffix, Text(r));
        return doc.OpenDocs(leftPath, rightPath, language, true);
    }

    std::string Rows() const { return JoinLines(ScreenRows(doc)); }

    // Declared before answers, so answers is set up after it and torn down before it; the two
    // scopes nest in that order.
    dyvex::StrictResponder strict;
    CAnswerResponder answers;
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = nullptr;
    CFakeFrame frame;
    CFakeMergeView left{0}, right{1};
    // Declared after the frame, the views and the lookup, whose addresses or records it is given,
    // so it is destroyed while they still exist. Keep it below them.
    CCodeMergeDoc doc;
    // Empty until Open fills them with the paths of the two files it wrote.
    CString leftPath, rightPath;
};
