// CBaseTextBuffer: the text of one side of a comparison. Text lines are the file's own
// lines; screen lines are the rows of the compare layout, each owned by a pair of the
// compare tree that answers which text line of this side sits on it. Edits on the
// virtual level take screen points (character, screen line); the line cores take text
// points (character, text line).
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/Array.h"
#include "platform/base/CmdTarget.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "settings/TextEncoding.h"
#include "text/LineInfo.h"
#include "text/TextBufferServices.h"

class CBaseTextBuffer;
class CUndoGroup;
class CUndoObject;

// The three trailing flags of the edit operations, as types of their own so that no
// call can mix them up.
enum class TAddUndo : bool { No = false, Yes = true };
// 1 for an edit or a redo, 0 for an undo: passed to SetLineFlag for 0x20.
enum class TEditFlag : int { Undo = 0, Edit = 1 };
enum class TUpdateViews : bool { No = false, Yes = true };

// Update flags of UpdateViews.
enum : DWORD {
    kUpdateHorizontal = 0x1, // the longest line and the horizontal scroll bar
    kUpdateVertical = 0x2,   // the vertical scroll bar
    kUpdateSingleLine = 0x100,
    kUpdateAll = 0x1000,     // everything changed
};

// What a view is told with a change, so that it can move its caret and selection.
class CUpdateContext {
public:
    CUpdateContext() = default;
    CUpdateContext(CPoint start, CPoint end, bool adjust) : m_ptStart(start), m_ptEnd(end), m_bAdjust(adjust) {}
    virtual ~CUpdateContext() = default;
    void RecalcPoint(CBaseTextBuffer* buffer, CPoint& point) const
    {
        if (m_bAdjust)
            AdjustPoint(buffer, point);
        else
            CollapsePoint(buffer, point);
    }
    virtual void AdjustPoint(CBaseTextBuffer* buffer, CPoint& point) const {}
    virtual void CollapsePoint(CBaseTextBuffer* buffer, CPoint& point) const {}

    CPoint m_ptStart;
    CPoint m_ptEnd;
    bool m_bAdjust = false;
};

class CInsertContext : public CUpdateContext {
public:
    using CUpdateContext::CUpdateContext;
    void AdjustPoint(CBaseTextBuffer* buffer, CPoint& point) const override;
    void CollapsePoint(CBaseTextBuffer* buffer, CPoint& point) const override;
    bool m_bIntoGap = false;
};

class CDeleteContext : public CUpdateContext {
public:
    using CUpdateContext::CUpdateContext;
    void AdjustPoint(CBaseTextBuffer* buffer, CPoint& point) const override;
    void CollapsePoint(CBaseTextBuffer* buffer, CPoint& point) const override;
};

// The view a buffer tells of its changes (the editor view implements it).
class ITextBufferView {
public:
    virtual ~ITextBufferView() = default;
    virtual void OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                                 int line) = 0;
    // Where the caret is: typing joins the last undo group when its edit ended there.
    virtual CPoint GetCursorPos() const = 0;
};

// A file read and split into lines that no buffer shows yet. ReadTextFile makes it on
// any thread, as it touches no buffer, view, setting or question; the buffer takes it
// over (CBaseTextBuffer::AdoptLoadedFile) on the thread that owns the buffer.
struct TLoadedFile {
    enum TOutcome {
        kNoFile,     // no such file, or it cannot be opened
        kEmptyFile,  // no bytes at all
        kBinaryFile, // no text: shown as the placeholder line, never saved
        kMarkOnly,   // nothing but a byte-order mark
        kUnreadable, // bytes that gave no characters
        kText,
    };
    TOutcome outcome = kNoFile;
    bool readOnly = false;
    TEncodingType encoding = kEncodingAnsi;
    std::vector<CLineInfo> lines;
    // The decoded text the lines show.
    std::unique_ptr<wchar_t[]> store;
    TLineEndStyle lineEndStyle = kLineEndDos;
    bool lineEndsConsistent = true;
    int firstInconsistentLine = -1; // the first line whose end differs, or -1
    bool hasCutLines = false;
};
// Reads the file at path with the loader's rules: the requested line-end style (auto
// takes the style of the first line end), lines cut at the option's length.
TLoadedFile ReadTextFile(LPCWSTR path, TLineEndStyle style, const TTextBufferOptions& options);

class CBaseTextBuffer : public CCmdTarget {
    DECLARE_DYNCREATE(CBaseTextBuffer)
public:
    struct TScrLineInfo {
        DWORD m_dwFlags = 0; // TScreenLineFlag bits only
        CObjectPair* m_pOwner = nullptr;
    };

    CBaseTextBuffer();
    ~CBaseTextBuffer() override;

    // --- Virtual operations --------------------------------------------------------
    // The loader and saver (LoadSave.cpp).
    virtual bool LoadFromFile(LPCWSTR path, TLineEndStyle style);
    // The second half of LoadFromFile, once ReadTextFile has read the file with these
    // options: the buffer shows it (what it showed before goes), asks the line-end
    // question, tells its views, and answers what LoadFromFile answers.
    bool AdoptLoadedFile(LPCWSTR path, TLoadedFile&& file, const TTextBufferOptions& options);
    virtual bool SaveToFile(LPCWSTR path, TLineEndStyle style, bool markSaved);
    virtual void SetModified(bool modified);
    virtual void UpdateViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                             int line);
    virtual int GetScreenLineLength(int screenLine) const { return 0; }
    virtual bool InsertText(CPoint start, LPCWSTR text, CPoint& end, TAddUndo addUndo, TEditFlag edit,
                            TUpdateViews update)
    {
        return true;
    }
    virtual bool DeleteText(CPoint start, CPoint end, TAddUndo addUndo, TEditFlag edit, TUpdateViews update)
    {
        return true;
    }
    // The text line at which the next line block goes, whatever text line the screen
    // line shows: an undo knows where its lines stood in the file, and the rows of a
    // compare that orders sections by name need not follow the file's order.
    void SetNextBlockTextLine(int line) { m_nNextBlockTextLine = line; }
    // Whole lines of a copy or merge. The code-aware buffer gives them their meaning.
    virtual bool InsertLineBlock(int screenLine, int& endLine, const CStringArray& lines, const CArray<int>* exact,
                                 const CArray<int>* normalised, TAddUndo addUndo, TEditFlag edit, TUpdateViews update)
    {
        return true;
    }
    virtual bool DeleteLineBlock(int firstScreenLine, int lastScreenLine, TAddUndo addUndo, TEditFlag edit,
                                 TUpdateViews update)
    {
        return true;
    }
    // The same character on the text line's screen line.
    virtual CPoint TextPointToScreenPoint(CPoint textPoint) const
    {
        return CPoint(textPoint.x, TextLineToScreenLine(textPoint.y));
    }
    virtual bool Undo(CPoint& point);
    virtual bool Redo(CPoint& point);
    virtual void BeginUndoGroup(int action, bool merge);
    virtual int FlushUndoGroup();
    virtual void DiscardUndoGroup();

    // --- Lines ---------------------------------------------------------------------
    // Inline: the engines read every line through these, often more than once.
    LPCWSTR GetLineText(int line) const
    {
        return static_cast<std::size_t>(line) < m_lines.size() ? m_lines[static_cast<std::size_t>(line)].GetText()
                                                               : L"";
    }
    int GetLineLength(int line) const
    {
        return static_cast<std::size_t>(line) < m_lines.size() ? m_lines[static_cast<std::size_t>(line)].GetLength()
                                                               : 0;
    }
    DWORD GetTextLineFlags(int line) const
    {
        return static_cast<std::size_t>(line) < m_lines.size() ? m_lines[static_cast<std::size_t>(line)].m_dwFlags : 0;
    }
    int GetTextLineCount(bool all = true) const
    {
        return all || !m_bHasCutLines ? static_cast<int>(m_lines.size()) : CountFileLines();
    }
    int TextLineToFileLine(int line) const;
    int GetScreenLineCount() const { return static_cast<int>(m_screenLines.size()); }
    bool HasCutLines() const { return m_bHasCutLines; }
    const CLineInfo& GetLineInfo(int line) const { return m_lines[static_cast<std::size_t>(line)]; }
    // All line records, for readers that walk lines (the statement parsers).
    const std::vector<CLineInfo>& GetLineInfos() const { return m_lines; }
    const TScrLineInfo& GetScreenLineInfo(int screenLine) const
    {
        return m_screenLines[static_cast<std::size_t>(screenLine)];
    }

    void SetLineFlag(int line, DWORD bits, bool set);
    void InsertLine(LPCWSTR text, int length, int position, bool noLineEnd);
    // Room for this many text lines, or screen lines, in all: a caller about to add many
    // at once spares the store the copies of growing by doubling. Asked again and again
    // for a little more, the room still grows by doubling.
    void ReserveLines(int count) { ReserveRoom(m_lines, count); }
    // Appends the lines as views of one store of their characters that goes together
    // with all the lines (ClearLines): a batch costs one allocation, not one per line. A
    // true entry of noLineEnd (which may be empty) marks a line cut at the length limit.
    void AppendLinesAsViews(const std::vector<std::wstring_view>& lines, const std::vector<bool>& noLineEnd);
    void ReserveScreenLines(int count) { ReserveRoom(m_screenLines, count); }
    void AppendToLine(int line, LPCWSTR text, int length);
    void DeleteTextLine(int line);
    bool DeleteTextLines(int first, int last);
    bool InsertTextAt(CPoint point, LPCWSTR text, CPoint& end, TEditFlag edit);
    bool InsertLinesAt(int line, const CStringArray& strings, int& lastLine, TEditFlag edit, bool skipEmptyLast);
    bool DeleteTextRange(CPoint start, CPoint end, TEditFlag edit);
    bool CopyTextRange(CPoint start, CPoint end, CString& text) const;

    // --- Screen lines ----------------------------------------------------------------
    void AddScreenLine(CObjectPair* owner, DWORD flags = 0);
    // The pair that owns a text line: null for none, or past the end.
    CObjectPair* GetLineOwner(int textLine) const
    {
        return static_cast<std::size_t>(textLine) < m_lines.size()
                   ? m_lineOwners[m_lines[static_cast<std::size_t>(textLine)].m_nOwnerPlace]
                   : nullptr;
    }
    void SetScreenLineOwner(int textLine, CObjectPair* pair);
    // The owner of every text line of [firstLine, lastLine] that the buffer holds.
    void SetScreenLinesOwner(int firstLine, int lastLine, CObjectPair* pair);
    int ScreenLineToTextLine(int screenLine) const;
    int TextLineToScreenLine(int textLine) const;
    void FindTextLinesInScreenRange(int first, int last, int& firstText, int& lastText, bool fallback) const;
    void ScreenRangeToTextRange(int first, int last, int& firstText, int& lastText, bool fallback) const;
    void ClearScreenLines() { m_screenLines.clear(); }

    // --- The buffer ------------------------------------------------------------------
    void FreeAll(bool clearUndo);
    bool InitNew(TLineEndStyle style);
    TLineEndStyle DetectLineEnds(LPCWSTR text, UINT count, TLineEndStyle requested);
    void SetView(ITextBufferView* view) { m_pView = view; }
    ITextBufferView* GetView() const { return m_pView; }
    TLineEndStyle GetLineEndStyle() const { return m_nLineEndStyle; }
    void SetLineEndStyle(TLineEndStyle style) { m_nLineEndStyle = style; }
    LPCWSTR GetLineEndString(TLineEndStyle style = kLineEndAuto) const;
    // The characters of a style's line end; CR LF for any style but Unix and Mac.
    static LPCWSTR LineEndOfStyle(TLineEndStyle style);
    // The line end the file held after a text line: its own where the file's line ends
    // are mixed, else the buffer's.
    LPCWSTR GetLineEndOfLine(int line) const;
    TEncodingType GetEncoding() const { return m_nEncoding; }
    void SetEncoding(TEncodingType encoding) { m_nEncoding = encoding; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsModified() const { return m_bModified; }
    // A file that is no text: the buffer holds one placeholder line and is never saved.
    bool IsBinary() const { return m_bBinary; }
    bool AreLineEndsConsistent() const { return m_bLineEndsConsistent; }
    int GetFirstInconsistentLine() const { return m_nFirstInconsistentLine; }
    int GetSideIndex() const { return m_nSide; }
    void SetSideIndex(int side) { m_nSide = side; }
    bool IsInsertingIntoGap() const { return m_bInsertingIntoGap; }
    void SetInsertingIntoGap(bool intoGap) { m_bInsertingIntoGap = intoGap; }

    // --- Undo (Undo.cpp) ---------------------------------------------------------------
    bool CanUndo() const { return m_nUndoPosition > 0; }
    bool CanRedo() const { return m_nUndoPosition < static_cast<int>(m_undo.size()); }
    int GetUndoGroupId() const;
    int GetRedoGroupId() const;
    void ClearUndo();
    int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
    int GetUndoPosition() const { return m_nUndoPosition; }
    // The undo position at the last save; -1 once no position of the stack is it.
    int GetSavedUndoPosition() const { return m_nSavedUndoPosition; }
    CUndoGroup* GetOpenUndoGroup() const { return m_pOpenGroup ? m_pOpenGroup.get() : m_pReopenedGroup; }
    // The record makers: each adds to the open group (none open: nothing).
    void AddUndoEdit(int action, CPoint start, CPoint end, LPCWSTR text);
    void AddUndoMerge(int action, int firstLine, int lastLine, const CStringArray& lines, const CArray<int>* exact,
                      const CArray<int>* normalised);
    void AddUndoRowInfo(int thisSideRemoved, int otherSideMissing, const std::vector<int>& displayPath,
                        const std::vector<int>& fullPath);
    // The record whose undo is running, and the two questions the compare buffers ask.
    CUndoObject* GetRecordBeingApplied() const { return m_pApplying; }
    void SetRecordBeingApplied(CUndoObject* record) { m_pApplying = record; }
    // Told once the undo of a record has run whole, when nothing of the edit is under way.
    virtual void OnRecordUndone(CUndoObject*) {}
    // The record whose redo is running.
    CUndoObject* GetRecordBeingRedone() const { return m_pRedoing; }
    void SetRecordBeingRedone(CUndoObject* record) { m_pRedoing = record; }
    bool IsUndoingSectionRemoval() const;
    bool IsUndoingWithOtherSideMissing() const;

    static constexpr int kUndoGroupLimit = 1024;

protected:
    // The block loader behind LoadFromFile.
    bool LoadInBlocks(LPCWSTR path, TLineEndStyle style);
    // Whether this buffer makes three-way merge records.
    virtual bool MakesThreeWayUndoRecords() const { return false; }
    // The text lines less those cut at the length limit.
    int CountFileLines() const;
    // Drops every line and the stores of loaded text they show.
    void ClearLines();

    ITextBufferView* m_pView = nullptr;
    int m_nSide = 0;
    bool m_bReadOnly = false;
    bool m_bModified = false;
    TLineEndStyle m_nLineEndStyle;
    bool m_bLineEndsConsistent = true;
    int m_nFirstInconsistentLine = -1;
    bool m_bHasCutLines = false;
    bool m_bBinary = false;
    TEncodingType m_nEncoding = kEncodingAnsi;
    std::vector<CLineInfo> m_lines;
    // The decoded text of the last load, which the lines read from it show until they
    // are edited; it goes only together with all the lines (ClearLines).
    std::unique_ptr<wchar_t[]> m_loadedText;
    // The stores of lines appended as views, kept the same way.
    std::vector<std::unique_ptr<wchar_t[]>> m_appendedText;
    std::vector<TScrLineInfo> m_screenLines;
    // The pairs that own text lines; a line record holds the place of its owner here.
    // Place 0 is no owner. A place stays while a line may still hold it; the table is
    // made again without the rest once it has grown.
    std::vector<CObjectPair*> m_lineOwners{nullptr};
    std::size_t m_nLineOwnersToCompact = kLineOwnersCompactedFrom;
    static constexpr std::size_t kLineOwnersCompactedFrom = 4096;
    // A place of the pair for lines about to be given it.
    std::uint32_t PlaceOfLineOwner(CObjectPair* pair);
    // Forgets the pairs no line holds; the places of the others move up.
    void CompactLineOwners();
    // The table starts anew, for lines that hold no place in it (new ones, or none).
    void ForgetLineOwners();

    template <class TStore>
    static void ReserveRoom(TStore& store, int count)
    {
        const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
        if (wanted > store.capacity())
            store.reserve(std::max(wanted, 2 * store.capacity()));
    }
    std::vector<std::unique_ptr<CUndoGroup>> m_undo;
    std::unique_ptr<CUndoGroup> m_pOpenGroup;
    CUndoGroup* m_pReopenedGroup = nullptr; // the open group when it is the stack's last
    int m_nUndoLimit = kUndoGroupLimit;
    int m_nUndoPosition = 0;
    int m_nSavedUndoPosition = 0;
    CUndoObject* m_pApplying = nullptr;
    CUndoObject* m_pRedoing = nullptr;
    bool m_bInsertingIntoGap = false;
    int m_nNextBlockTextLine = -1;
};

// Below this size a file is read on the calling thread: starting and ending a worker
// costs more than reading it.
constexpr std::uint64_t kLeastBytesForALoadWorker = 64 << 10;

// Whether the file at path is large enough to be read on a worker; a file that cannot
// be measured is not.
bool IsWorthAWorker(LPCWSTR path);

// Reads a file for a buffer on a worker thread while the caller goes on (the two sides
// of a compare are read at once); Finish then shows it in the buffer, on the calling
// thread, as LoadFromFile would. A file smaller than kLeastBytesForALoadWorker is read
// at once, in the constructor, on the calling thread. The buffer is not touched before
// Finish: a load never finished (the caller gave up) leaves it as it was.
class CBackgroundFileLoad {
public:
    // The options are read here, on the calling thread.
    CBackgroundFileLoad(CBaseTextBuffer& buffer, LPCWSTR path, TLineEndStyle style);
    ~CBackgroundFileLoad();
    CBackgroundFileLoad(const CBackgroundFileLoad&) = delete;
    CBackgroundFileLoad& operator=(const CBackgroundFileLoad&) = delete;

    // Waits for the read and answers what LoadFromFile answers. Once only.
    bool Finish();

private:
    CBaseTextBuffer& m_buffer;
    CString m_path;
    TLineEndStyle m_style;
    TTextBufferOptions m_options;
    TLoadedFile m_file;
    std::exception_ptr m_failure;
    std::thread m_worker;
};
