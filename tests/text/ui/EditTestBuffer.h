// A buffer for the editing tests: the base buffer's line array with the edit operations
// the code-aware buffer provides in the program, over a screen layout of text rows and
// gap rows (rows without a text line on this side). It maps its own rows.
#pragma once

#include <initializer_list>
#include <vector>

#include "text/BaseTextBuffer.h"
#include "text/LineInfo.h"
#include "text/TextBufferServices.h"

namespace dyvex::test {

// Edits arrive in screen rows, while the base class edits text lines, so each edit converts its
// row first. The rule to keep is one row with a non-null m_pOwner for each text line, in the same
// order; gap rows lie between them and own nothing.
class CEditTestBuffer : public CBaseTextBuffer, public IPairRowMapper {
public:
    // There is one mapper slot for the whole program. The buffer constructed last holds it, and
    // the destructor of any buffer empties it, whoever holds it then.
    CEditTestBuffer() { SetPairRowMapper(this); }
    ~CEditTestBuffer() override { SetPairRowMapper(nullptr); }

    // Lines; a null entry is a gap row.
    void Fill(std::initializer_list<const wchar_t*> lines) { Fill(std::vector<const wchar_t*>(lines)); }
    // A text entry adds a line and an owned row, a null entry a row alone. Filling with "a", null,
    // "b" gives two lines and three rows, and Rows() returns "a|~|b".
    void Fill(const std::vector<const wchar_t*>& lines)
    {
        FreeAll(true);
        for (const wchar_t* text : lines) {
            if (text) {
                InsertLine(text, -1, -1, false);
                AddScreenLine(Owner());
            } else {
                AddScreenLine(nullptr, kScreenLineGap);
            }
        }
        AdoptLines();
    }
    // The rows as one text: gap rows as "~", rows joined by "|".
    CString Rows() const
    {
        CString out;
        for (int row = 0; row < GetScreenLineCount(); ++row) {
            if (row > 0)
                out += L"|";
            const int line = ScreenLineToTextLine(row);
            out += line < 0 ? CString(L"~") : CString(GetLineText(line), GetLineLength(line));
        }
        return out;
    }

    // Counts the text rows above the row. For a gap row this is the index a line inserted there
    // must take: with rows text, gap, text, row 1 gives 1.
    int RowToLine(CObjectPair*, int, int row) override
    {
        int line = 0;
        for (int r = 0; r < row; ++r)
            line += m_screenLines[static_cast<std::size_t>(r)].m_pOwner ? 1 : 0;
        return line;
    }
    // The countdown runs on text rows only, because && skips it for gap rows. A line that has no
    // row gives -1.
    int LineToRow(CObjectPair*, int, int line) override
    {
        for (int r = 0; r < GetScreenLineCount(); ++r)
            if (m_screenLines[static_cast<std::size_t>(r)].m_pOwner && line-- == 0)
                return r;
        return -1;
    }

    bool InsertText(CPoint start, LPCWSTR text, CPoint& end, TAddUndo addUndo, TEditFlag edit,
                    TUpdateViews update) override
    {
        if (refuseEdits || start.y < 0 || start.y >= GetScreenLineCount())
            return false;
        int line = ScreenLineToTextLine(start.y);
        if (line < 0) {
            // Typing into a gap row gives it a text line.
            line = RowToLine(nullptr, 0, start.y);
            InsertLine(L"", 0, line, false);
            m_screenLines[static_cast<std::size_t>(start.y)] = TScrLineInfo{0, Owner()};
            start.x = 0;
        }
        CPoint textEnd;
        InsertTextAt(CPoint(start.x, line), text, textEnd, edit);
        // Text with two line breaks put in at row 3 makes added 2: rows 4 and 5 are new and end.y
        // becomes 5.
        const int added = textEnd.y - line;
        m_screenLines.insert(m_screenLines.begin() + start.y + 1, static_cast<std::size_t>(added),
                             TScrLineInfo{0, Owner()});
        AdoptLines();
        end = CPoint(textEnd.x, start.y + added);
        if (addUndo == TAddUndo::Yes)
            AddUndoEdit(1, start, end, text);
        SetModified(true);
        if (update == TUpdateViews::Yes) {
            CInsertContext context(start, end, true);
            UpdateViews(nullptr, &context, kUpdateHorizontal | (added ? kUpdateVertical : kUpdateSingleLine), end,
                        start.y);
        }
        return true;
    }

    bool DeleteText(CPoint start, CPoint end, TAddUndo addUndo, TEditFlag edit, TUpdateViews update) override
    {
        if (refuseEdits)
            return false;
        // From here start is the earlier point, which the row and text ranges below rely on.
        if (end.y < start.y || (end.y == start.y && end.x < start.x))
            std::swap(start, end);
        if (start.y < 0 || end.y >= GetScreenLineCount())
            return false;
        const int lastLine = ScreenLineToTextLine(end.y);
        if (lastLine < 0)
            return false; // ranges end on text in this buffer
        int firstLine = ScreenLineToTextLine(start.y);
        CPoint textStart(start.x, firstLine);
        if (firstLine < 0)
            textStart = CPoint(0, lastLine); // from a gap row: only rows go
        CString removed;
        CopyTextRange(textStart, CPoint(end.x, lastLine), removed);
        if (firstLine < 0)
            removed.Empty();
        DeleteTextRange(textStart, CPoint(end.x, lastLine), edit);
        // For rows 2 to 4, a start on a gap row erases rows 2 and 3 and keeps the end row. A start
        // on text keeps row 2, which takes the joined line, and erases rows 3 and 4.
        if (firstLine < 0)
            m_screenLines.erase(m_screenLines.begin() + start.y, m_screenLines.begin() + end.y);
        else
            m_screenLines.erase(m_screenLines.begin() + start.y + 1, m_screenLines.begin() + end.y + 1);
        if (addUndo == TAddUndo::Yes)
            AddUndoEdit(0, start, end, removed);
        SetModified(true);
        if (update == TUpdateViews::Yes) {
            CDeleteContext context(start, end, true);
            UpdateViews(nullptr, &context, kUpdateHorizontal | kUpdateVertical, start, start.y);
        }
        return true;
    }

    // While set, both edit methods return false before they touch text, rows, undo or the modified
    // flag.
    bool refuseEdits = false;

private:
    // The address belongs to an int, so it serves only as a non-null mark and must not be read as
    // a CObjectPair.
    static CObjectPair* Owner() { return reinterpret_cast<CObjectPair*>(&s_owner); }
    void AdoptLines()
    {
        for (int i = 0; i < GetTextLineCount(); ++i)
            SetScreenLineOwner(i, Owner());
    }
    static inline int s_owner = 0;
};

} // namespace dyvex::test
