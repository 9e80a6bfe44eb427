// A buffer whose screen lines are its text lines, with the edit operations the compare
// buffers give the base: enough to drive edits, undo and the views' notices in tests.
#pragma once

#include <vector>

#include "text/BaseTextBuffer.h"
#include "text/Undo.h"

namespace dyvex::test {

// Applies each edit to the text first, then records it for undo and tells the views, the last two
// only when the caller asks for them. Type and Erase wrap one such edit in its own undo group,
// while direct calls to InsertText or DeleteText leave grouping to the caller.
class PlainTextBuffer : public CBaseTextBuffer {
public:
    bool InsertText(CPoint start, LPCWSTR text, CPoint& end, TAddUndo addUndo, TEditFlag edit,
                    TUpdateViews update) override
    {
        // Fills in end, which the undo record and the view context below both need, so it has to
        // run first.
        InsertTextAt(start, text, end, edit);
        if (addUndo == TAddUndo::Yes)
            AddUndoEdit(1, start, end, text);
        if (update == TUpdateViews::Yes) {
            CInsertContext context(start, end, true);
            UpdateViews(nullptr, &context, start.y == end.y ? 0x101 : 3, start, start.y);
        }
        return true;
    }
    bool DeleteText(CPoint start, CPoint end, TAddUndo addUndo, TEditFlag edit, TUpdateViews update) override
    {
        CString removed;
        // The text must be copied before the deletion; afterwards the undo record could no longer
        // get it.
        CopyTextRange(start, end, removed);
        DeleteTextRange(start, end, edit);
        if (addUndo == TAddUndo::Yes)
            AddUndoEdit(2, start, end, removed);
        if (update == TUpdateViews::Yes) {
            CDeleteContext context(start, end, true);
            UpdateViews(nullptr, &context, start.y == end.y ? 3 : 0x101, start, start.y);
        }
        return true;
    }
    // One edit command: a group, the call, the flush.
    void Type(CPoint at, LPCWSTR text, bool merge = false)
    {
        BeginUndoGroup(4, merge);
        CPoint end;
        InsertText(at, text, end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes);
        FlushUndoGroup();
    }
    void Erase(CPoint from, CPoint to)
    {
        BeginUndoGroup(9, false);
        DeleteText(from, to, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes);
        FlushUndoGroup();
    }
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> lines;
        // Passing the length keeps zero characters inside a line, where a plain pointer would cut
        // the string short.
        for (int i = 0; i < GetTextLineCount(); ++i)
            lines.emplace_back(GetLineText(i), static_cast<std::size_t>(GetLineLength(i)));
        return lines;
    }
};

// Keeps flags and line of each notice in order of arrival, dropping sender, context and point; the
// cursor it reports is whatever the test stored.
class RecordingView : public ITextBufferView {
public:
    struct Notice {
        DWORD flags;
        int line;
    };
    void OnBufferChanged(ITextBufferView*, const CUpdateContext*, DWORD flags, CPoint, int line) override
    {
        notices.push_back({flags, line});
    }
    CPoint GetCursorPos() const override { return cursor; }
    std::vector<Notice> notices;
    CPoint cursor;
};

} // namespace dyvex::test
