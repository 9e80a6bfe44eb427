// The common base of the compare buffers: a text buffer tied to its compare document
// and to the tree of code sections parsed from its text.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "diff/DiffItem.h"
#include "parse/CodeObject.h"
#include "parse/CodeParser.h"
#include "parse/LanguageRecord.h"
#include "text/BaseTextBuffer.h"
#include "text/code/BufferDocument.h"

class IBufferDocument;

class CBaseTextBufferEx : public CBaseTextBuffer {
public:
    // The document is not owned and may be null (a buffer used on its own).
    explicit CBaseTextBufferEx(IBufferDocument* document);
    ~CBaseTextBufferEx() override;

    IBufferDocument* GetDocument() const { return m_pDocument; }
    void SetLanguageRecord(const TLanguageRecord* record) { m_pLanguage = record; }
    const TLanguageRecord* GetLanguageRecord() const { return m_pLanguage; }

    // --- Tree ------------------------------------------------------------------------
    CCodeObject* GetRootObject() const { return m_pRoot; }
    // Deletes the whole tree.
    void DeleteCodeRoot();
    // Takes ownership; a root held before is deleted.
    void SetRootObject(CCodeObject* root);

    // Builds the tree of the whole buffer. A failure is told to the user and leaves the
    // buffer without a root; nothing escapes. An empty buffer has no root and succeeds.
    virtual bool ParseCodeStructure();
    // Parses the text lines [first, last] into objects with absolute positions.
    virtual bool ParseLineRange(int firstLine, int lastLine, TCodeObjectVector& objects,
                                const TLanguageRecord* record);

    // The parse options to use instead of reading the settings: a parse on a worker
    // takes a copy made on the user-interface thread, since the settings are not
    // shared between threads.
    void SetParseOptions(const TCodeParseOptions& options) { m_parseOptions = options; }
    void ClearParseOptions() { m_parseOptions.reset(); }

    // The index path of the text line in the tree: the root's own 0, then the child
    // indexes down to the innermost section holding the line (a 0 when none does).
    // Without a tree an empty root is made first.
    void FindPathAtLine(int line, std::vector<int>& path);
    // The lines parsed as one section over all of them, with as many children as there
    // are objects, child by child over the same lines; null otherwise. Not in the tree.
    CCodeObject* ParseSectionOverObjects(int firstLine, int lastLine, const std::vector<CCodeObject*>& objects);
    // Puts the section into the tree in place of the objects, consecutive children of
    // one object, which it destroys.
    void ReplaceObjectsBySection(const std::vector<CCodeObject*>& objects, CCodeObject* section);
    void OnRecordUndone(CUndoObject* record) override
    {
        if (m_pDocument)
            m_pDocument->OnRecordUndone(this, record);
    }
    // The texts of the text lines from last down to first.
    void CollectLineTexts(int firstLine, int lastLine, std::vector<LPCWSTR>& texts) const;

    // The code object of this side in the pair that owns the text line; null past the
    // end or without owner.
    CCodeObject* GetCodeObjectOfLine(int line) const;
    // The lines [first, last] with the exact and normalised hashes their code objects
    // keep for them (0 for a line without object). Both arrays come back null when no
    // line has an object. False for a range outside the text lines.
    bool CopyLinesForUndo(int firstLine, int lastLine, CStringArray& lines, std::unique_ptr<CArray<int>>& exact,
                          std::unique_ptr<CArray<int>>& normalised) const;

    // --- Screen lines ------------------------------------------------------------------
    // A gap (a screen line showing no text line of this side) and a line past the end
    // read as empty.
    int GetScreenLineLength(int screenLine) const override;
    LPCWSTR GetLineChars(int screenLine) const;
    // From a screen line: its text line (-1 for a gap), as a file line unless cut lines
    // are kept apart. From a text line: its screen line.
    int ConvertLineIndex(int index, bool fromScreen, bool keepCutLines) const;
    void TextRangeToScreenRange(int firstLine, int lastLine, int& firstScreen, int& lastScreen) const;
    // The same character on the screen line's text line; for a gap with nearest, the
    // first text line below it (the text line count when there is none).
    void ScreenPointToTextPoint(CPoint screenPoint, CPoint& textPoint, bool nearest) const;
    // Bits above 0xFFFF go to the screen line's own flags, the low 16 to its text line.
    void SetScreenLineFlags(int screenLine, DWORD bits, bool set);
    // The text of text lines, each line ended with lineEnd (null: the buffer's own).
    bool GetTextRange(int firstLine, int firstChar, int lastLine, int lastChar, CString& text,
                      LPCWSTR lineEnd = nullptr) const;
    // The same over screen lines. An end in a gap takes the text lines next to it
    // inside the range (from the start of the first, to the end of the last). False
    // for an empty range or one with no text line.
    bool GetScreenTextRange(int firstScreen, int firstChar, int lastScreen, int lastChar, CString& text,
                            LPCWSTR lineEnd = nullptr) const;
    // Position -1 appends.
    void InsertScreenLine(CObjectPair* owner, DWORD flags, int position);
    // count screen lines at once, as count calls of InsertScreenLine at position,
    // position + 1, ... would place them (position -1 appends).
    void InsertScreenLines(CObjectPair* owner, DWORD flags, int position, int count);
    // -1 is the last. With withTextLine, the text line the index then maps to goes too.
    // The buffer always keeps one screen line: the last one removed is replaced by an
    // empty one without owner.
    void RemoveScreenLine(int screenLine, bool withTextLine);

    // --- Rows of the compare (BaseTextBufferExRows.cpp) ----------------------------------
    // The row's difference bits (kScreenLine...), and unless rowKindOnly the text line's
    // blank and comment classes, classified and kept on the line the first time. A gap
    // is kScreenLineGap whatever its row.
    virtual DWORD GetLineFlags(int screenLine, bool rowKindOnly);
    // The row's difference is ignored from now on.
    void IgnoreScreenLine(int screenLine);
    // True when the row of this side is identical (or its difference ignored).
    bool IsScreenLineSame(int screenLine) const;
    // The intra-line runs of this side of the row; null without owner.
    const TInlineRunList* GetRowDetail(int screenLine) const;

    // --- Whole lines and the trees (BaseTextBufferExBlocks.cpp) --------------------------
    // Inserts the lines as whole text lines at the first text line at or below the
    // screen line; the trees follow and endLine leaves as the screen line of the block's
    // end. The hashes, when given, are the lines' own (an undo or a copy).
    bool InsertLineBlock(int screenLine, int& endLine, const CStringArray& lines, const CArray<int>* exact,
                         const CArray<int>* normalised, TAddUndo addUndo, TEditFlag edit,
                         TUpdateViews update) override;
    // Deletes the text lines of the screen range; false, with nothing changed, for a
    // range without text lines.
    bool DeleteLineBlock(int firstScreenLine, int lastScreenLine, TAddUndo addUndo, TEditFlag edit,
                         TUpdateViews update) override;
    // The flag goes to the document too.
    void SetModified(bool modified) override;

    // Parses the text lines into sections put into the tree at the path. More than one
    // section is refused with a message: the tree stays as it was and objects is empty.
    void ParseInsertedSection(const std::vector<int>& path, int firstLine, int lastLine, TCodeObjectVector& objects);
    // A line range or unnamed section whose lines now parse as a named section is
    // replaced by it, in the tree and in the pair; object then names the new one. The
    // tree's root is never replaced.
    void ReparseObject(CCodeObject*& object, CObjectPair* pair);
    // The new object takes the old one's place among its parent's children and in the
    // pair (the owner of the old object's first line when none is given).
    void ReplaceCodeObject(CCodeObject* oldObject, CCodeObject* newObject, CObjectPair* pair);
    // The pair of a screen line (or a text line), with deepest the innermost pair below
    // it at that row; with askOther the other side answers when this one has no pair.
    virtual CObjectPair* GetPairOfLine(int index, bool asTextLine, bool deepest, bool askOther) const;
    // The buffer of the other side of a two-way compare; null otherwise.
    virtual CBaseTextBufferEx* GetOtherBuffer() const { return nullptr; }

    // The pair synchronisation after whole lines went in or out: the code-object tree
    // follows and the document compares the pair again. The screen lines come in and go
    // out. A buffer outside a compare has nothing to keep in step.
    virtual int SyncLinesInserted(int& line, int& endLine, int textFirst, int textLast, const CArray<int>* exact,
                                  const CArray<int>* normalised, bool applied, bool propagate)
    {
        return 0;
    }
    virtual int SyncLinesDeleted(int& firstLine, int& lastLine, int textFirst, int textLast, bool applied,
                                 bool propagate)
    {
        return 0;
    }
    // A code object left without lines leaves the tree and the pair; the open undo
    // group's last record learns where the pair was.
    virtual void DropEmptySection(CObjectPair* pair, bool applied);

    // The buffer's text lines as the tree reads them, and what the tree's edit hooks
    // read of the buffer.
    const ICodeLineSource& GetLineSource() const { return m_lineSource; }
    ICodeEditSource& GetEditSource() { return m_lineSource; }

protected:
    // The side whose code object decides whether an emptied pair goes altogether.
    virtual int GetOtherSideIndex() const { return 1 - m_nSide; }

private:
    class CLineSource : public ICodeEditSource {
    public:
        explicit CLineSource(CBaseTextBufferEx& buffer) : m_buffer(buffer) {}
        LPCWSTR GetLineText(int line) const override;
        int GetLineLength(int line) const override;
        const std::vector<CLineInfo>* GetLineStore() const override { return &m_buffer.m_lines; }
        bool IsInsertingIntoGap() const override { return m_buffer.IsInsertingIntoGap(); }
        void CollectLineTexts(int firstLine, int lastLine, std::vector<CString>& texts) const override;
        bool ParseLineRange(int firstLine, int lastLine, TCodeObjectVector& objects) override
        {
            return m_buffer.ParseLineRange(firstLine, lastLine, objects, m_buffer.m_pLanguage);
        }

    private:
        CBaseTextBufferEx& m_buffer;
    };

protected:
    IBufferDocument* m_pDocument;
    const TLanguageRecord* m_pLanguage = nullptr;
    CCodeObject* m_pRoot = nullptr; // owned

private:
    std::optional<TCodeParseOptions> m_parseOptions;
    CLineSource m_lineSource{*this};
};

// The worker-thread entry of a buffer's parse: the parameter is the buffer. Always 0;
// the outcome shows in the buffer's tree.
UINT ParseBufferThreadProc(LPVOID buffer);

// The message of a parse failure that carries no text of its own.
inline constexpr const wchar_t* PARSE_UNKNOWN_ERROR_TEXT = L"Unknown Error while parsing file content!";
