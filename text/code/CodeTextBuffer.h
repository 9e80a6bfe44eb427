// CCodeTextBuffer: the buffer of one side of a two-way compare. An edit changes the
// text lines, tells the code object that holds them, may drop, create or re-parse
// sections, and then tells the document, which compares the affected pair again and
// lays the screen lines out again.
#pragma once

#include "text/code/BaseTextBufferEx.h"

class CCodeTextBuffer : public CBaseTextBufferEx {
public:
    explicit CCodeTextBuffer(IBufferDocument* document);

    // The line is kept on the screen lines; the document tells every view.
    void UpdateViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                     int line) override;
    // Text at a screen point; into a gap row the text goes in as whole lines before the
    // next text line of this side.
    bool InsertText(CPoint start, LPCWSTR text, CPoint& end, TAddUndo addUndo, TEditFlag edit,
                    TUpdateViews update) override;
    // A deletion over several pairs is cut at the pairs' boundaries, each pair told of
    // its own part.
    bool DeleteText(CPoint start, CPoint end, TAddUndo addUndo, TEditFlag edit, TUpdateViews update) override;

    int SyncLinesInserted(int& line, int& endLine, int textFirst, int textLast, const CArray<int>* exact,
                          const CArray<int>* normalised, bool applied, bool propagate) override;
    int SyncLinesDeleted(int& firstLine, int& lastLine, int textFirst, int textLast, bool applied,
                         bool propagate) override;
    CBaseTextBufferEx* GetOtherBuffer() const override;

    virtual void SyncTextInserted(CPoint start, CPoint& end, CPoint textStart, CPoint textEnd, bool applied,
                                  bool propagate);
    virtual void SyncTextDeleted(CObjectPair* pair, CPoint& start, CPoint& end, CPoint textStart, CPoint textEnd,
                                 bool applied, bool propagate);
    bool DeleteAcrossPairs(CObjectPair* startPair, CObjectPair* endPair, CPoint start, CPoint end, TAddUndo addUndo,
                           TEditFlag edit, TUpdateViews update);

protected:
    // Whether an insertion into a compare without a root pair empties both sides first.
    virtual bool EmptiesCompareWithoutPairs() const { return true; }
    // A deletion whose ends lie in different pairs: cut at the pairs (true) or refused.
    virtual bool DeletesAcrossPairs() const { return true; }
    // The sections parsed from lines inserted where this side had no code object; a
    // run of lines that holds no section becomes one line range, so the tree still
    // covers every line of the buffer.
    // With the pair whose rows the lines fill, the new objects become children of the
    // object of its parent pair, where the pair stands.
    void ParseLinesIntoTree(int firstLine, int lastLine, std::vector<int>& path, TCodeObjectVector& objects,
                            const CObjectPair* pair = nullptr);
    // A section whose head an edit took away is left unnamed and without a name, an
    // object no parse makes: a parse leaves such lines to a plain line range. A plain
    // line range over the same lines, with the same hashes, takes its place in its
    // parent and in the pair; the caller's pointer then names the range.
    void DemoteNamelessSection(CCodeObject*& object, CObjectPair* pair);

private:
    // Character 0 of the pair's first row, or of a row below it with only gap rows of
    // this side between.
    bool IsAtPairsFirstLine(CPoint point, CObjectPair* pair) const;

    bool m_bCuttingAcrossPairs = false;
};

// Cuts the text at each LF (a CR right before it, or one right after it that does not
// start a CR LF of its own, goes with the break). An empty piece after a final line
// break is not added; a lone CR stays in its piece. Always true.
bool SplitTextIntoLines(LPCWSTR text, CStringArray& lines);
