// CVxTextView: the editor view that shows the screen lines of one text buffer with a
// caret, a selection, scroll bars, a margin, syntax colours and optional word wrap.
// It is the base of the editable view and of every compare view, which override its
// colour queries, drawing operations, syntax blocks and word-wrap source.
//
// Threads: everything runs on the user-interface thread, the background lexer too: a
// long run of lines without cookies is lexed straight from the buffer in slices, one
// slice per tick of its timer, so the buffer is never read while it changes and no line
// is copied. Every change of the lines stops the run before the caches are reset.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/MessageMap.h"
#include "platform/base/String.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/docview/View.h"
#include "platform/ui/gdi/DC.h"
#include "settings/IgnoreFlags.h"
#include "text/BaseTextBuffer.h"
#include "text/ui/LineBlockStore.h"
#include "text/ui/TextBlock.h"
#include "text/ui/TextLayout.h"
#include "text/ui/WrapTable.h"

// Colour indices the base drawing asks for.
enum : int {
    kColorTextAreaEmpty = 0,
    kColorBackground = 1,
    kColorText = 2,
    kColorSelectionMargin = 3,
    kColorSelection = 4,
    // The text colour of selected characters; CLR_NONE keeps each token's own colour
    // (right for a light selection colour, where syntax colours stay readable).
    kColorSelectionText = 14,
};

// Timers of the view.
enum : UINT_PTR {
    kTimerDragScroll = 1001,
    kTimerParseCookies = 1010,
};

// Longer runs of lines without cookies than this go to the background lexer, which
// lexes this many lines per tick of its timer.
inline constexpr int kSyncCookieLines = 1024;
inline constexpr int kCookieSliceLines = 1024;
inline constexpr UINT kCookieSliceMs = 10;

// The options the view copies from the settings object when it is constructed.
struct TViewOptions {
    int showWhiteSpace = 0;     // "GeneralIsViewTab"
    int selectionMargin = 1;    // "GeneralIsViewMargin"
    int marginGap = 1;          // "GeneralIsViewGap"
    int lineNumbers = 1;        // "GeneralIsViewLineNumber"
    int syntaxColouring = 1;    // "GeneralIsViewHighlight"
};

class CVxTextView : public CView, public ITextBufferView {
    DECLARE_DYNCREATE(CVxTextView)
public:
    CVxTextView();
    ~CVxTextView() override;

    // ---- Buffer and life cycle --------------------------------------------------------
    void AttachBuffer(CBaseTextBuffer* buffer);
    void DetachBuffer();
    CBaseTextBuffer* GetBuffer() const;
    // Forgets the measures of the client area (visible rows and columns) and the drawing
    // bitmap; a view whose rows depend on its width reacts in an override.
    virtual void ResetDisplayCache();
    void ResetLineCaches(int firstLine);
    // The font the text is drawn in.
    CFont* GetTextFont() const { return m_pFont.get(); }
    bool GetShowWhiteSpace() const { return m_opt.showWhiteSpace != 0; }
    void SetShowWhiteSpace(bool on);
    bool BufferHasCutLines() const;
    // Linked (whole-line) mode: the view mirrors the partner's line.
    void SetWholeLineMode(CVxTextView* partner);
    bool IsLinked() const { return m_bLinked && m_pPartner; }
    TViewOptions& Options() { return m_opt; }

    // Word wrap: the source of the rows (the compare document's table, or a plain
    // table). Without a source the view behaves as if word wrap were off.
    void SetWordWrap(bool on, IWrapRowSource* source);
    bool IsWordWrap() const { return m_bWordWrap != 0; }
    void SetMarginOnLeft(bool left) { m_bMarginLeft = left ? 1 : 0; }

    // ---- Measurements -----------------------------------------------------------------
    int GetLineHeight();
    int GetCharWidth();
    int GetVisibleLineCount();
    int GetVisibleColumnCount();
    int GetMaxLineLength(bool visibleOnly);
    int GetTabSize() const;
    int GetMarginGap() const;
    int GetTextWidth(CDC* dc, const wchar_t* chars, int count);
    int GetStringWidth(CDC* dc, const CString& text);

    // ---- Virtual operations -----------------------------------------------------------
    virtual bool FindMatchingBracket(CPoint point, CPoint& first, CPoint& second);
    virtual void ResetDisplayState(bool keepCaret, bool recalc);
    virtual void RefreshCaret();
    virtual int GetSelectionMarginWidth() const;
    virtual int GetMarginWidth();
    virtual void CreateViewFont();
    // Builds the fonts again from the current style and measures the text anew, keeping
    // the caret and the scroll position: for a style whose text font changed.
    void RefreshViewFonts();
    virtual void SetSelection(CPoint start, CPoint end, bool redraw = true);
    virtual void SyncScrollPosition(CVxTextView* other, bool vertical);
    virtual void GetTextRange(CPoint start, CPoint end, CString& text);
    virtual bool CanPaste();
    virtual COLORREF GetColorByIndex(int index);
    virtual void QueryLineColors(int line, COLORREF& background, COLORREF& text, bool& fill);
    virtual void DrawLine(CDC* dc, const CRect& rect, int line);
    virtual void DrawLineOverlay(CDC* dc, const CRect& rect, int line, bool selected);
    virtual void DrawMargin(CDC* dc, const CRect& rect, int line);
    virtual void DrawMarginGap(CDC* dc, const CRect& rect, int line);
    virtual void DrawLineSeparators(CDC* dc, const CRect& rect, int line);
    virtual bool IsGapAfterLine(int line);
    // The blocks and the cookie after a line. chars and length are the line's text as
    // the caller read it (the worker passes its snapshot); called on the worker thread
    // too, so an override reads nothing else that the user-interface thread changes.
    virtual DWORD ParseLineBlocks(DWORD previousCookie, int line, const wchar_t* chars, int length,
                                  TTextBlock* blocks, int& count);
    virtual CBaseTextBuffer* LocateBuffer() { return nullptr; }
    void OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                         int line) override;
    virtual void SetCursorPos(CPoint& point, bool redraw = true);
    virtual void ScrollToLine(int line, bool immediate, bool track);
    virtual void ScrollToWrapRow(int row, bool immediate, bool track);
    // While one lives, a scroll only invalidates the views instead of painting them at
    // once: a run of many edits that each move the caret (Replace All) paints once, on
    // the next pump, instead of a page per step.
    class CDeferScrollPaint {
    public:
        CDeferScrollPaint() { ++s_nDeferScrollPaint; }
        ~CDeferScrollPaint() { --s_nDeferScrollPaint; }
        CDeferScrollPaint(const CDeferScrollPaint&) = delete;
        CDeferScrollPaint& operator=(const CDeferScrollPaint&) = delete;
    };
    static bool IsScrollPaintDeferred() { return s_nDeferScrollPaint > 0; }
    virtual void SyncSplitterScroll(bool vertical);
    virtual int GetLineCount() const;
    virtual int GetLineLength(int line) const;
    virtual int GetLineDisplayLength(int line);
    virtual const wchar_t* GetLineChars(int line) const;
    virtual DWORD GetLineFlags(int line, BYTE flag) const;
    // The ignore options that hold for the compared pair owning a screen line:
    // IGNORE_COMMENTS, IGNORE_STRINGS. A view outside a compare has none.
    virtual TIgnoreFlags GetLineIgnoreOptions(int line) const;
    // Whether every block is blank or a comment (a string), with at least one comment
    // (string): such a line differs only in what the ignore options leave out.
    static bool IsCommentOnlyBlocks(const TTextBlock* blocks, int count);
    static bool IsStringOnlyBlocks(const TTextBlock* blocks, int count);
    // The current line of the active view, whose rules every view draws; the
    // application installs the answer (null: no rules).
    using ActiveViewHook = CVxTextView* (*)();
    static void SetActiveViewHook(ActiveViewHook hook);
    static CVxTextView* GetActiveView();

private:
    static inline int s_nDeferScrollPaint = 0; // user-interface thread only

public:

    // ---- Syntax blocks and cookies --------------------------------------------------
    DWORD GetParseCookie(int line);
    void GetLineBlocks(int line, TTextBlock* blocks, int& count);
    bool IsParseWorkerRunning() const { return m_job.running; }
    // Lexes what the background run has left at once and ends it (tests, shutdown).
    void WaitForParseWorker();
    // A snapshot of one cookie (-1 = not computed), under the lock.
    int PeekParseCookie(int line);

    // ---- Caret, selection, coordinates ------------------------------------------------
    CPoint GetCursorPos() const override { return m_ptCursor; }
    void ChangeSelection(CPoint start, CPoint end);
    void GetSelection(CPoint& start, CPoint& end);
    void UpdateOrderedSelection();
    bool HasSelection() const { return m_ptSelStart != m_ptSelEnd; }
    bool IsInsideSelection(CPoint point);
    void SetAnchor(CPoint point);
    CPoint GetAnchor() const { return m_ptAnchor; }
    void ClampTextPoint(CPoint& point) const;
    void OnEditSelectAll();
    bool SelectFoundText(CPoint start, int length, bool centre);

    // ---- Text search (VxTextViewSearch.cpp; flags are TFindFlags bits) ----------------
    // The selection when it lies within one line, else the word under the caret.
    bool GetTextForFind(CString& text);
    // Over the whole buffer from the start point.
    bool FindText(const CString& pattern, CPoint start, int flags, bool wrap, CPoint& found, int& length);
    // Forwards: the first hit at or after the start that ends within the block.
    // Backwards: the last hit that ends at or before the start. Wrap-around goes once
    // round the block. A bad expression is told through the message hook.
    bool FindTextInBlock(const CString& pattern, CPoint start, CPoint blockStart, CPoint blockEnd, int flags,
                         bool wrap, CPoint& found, int& length);
    void HighlightWordAt(CPoint point);
    CPoint GetWordStart(CPoint point);
    CPoint GetWordEnd(CPoint point);
    bool FindBracketAtCaret();
    CPoint TextPointToClient(CPoint point);
    CPoint ClientToTextPoint(CPoint point);
    int YToWrapRow(int y);
    void RoundToCharCentre(CPoint& point);
    void Copy();
    // Select Line: the caret's line and its line end; nothing on a gap line.
    void OnSelectLine();
    bool IsSameTextHighlight() const { return m_bSameTextHighlight != 0; }
    const CString& GetHighlightText() const { return m_strHighlight; }

    // ---- Scrolling and word wrap ------------------------------------------------------
    void RecalcVertScrollBar(bool positionOnly);
    void RecalcHorzScrollBar(bool positionOnly);
    // The bar a direction's scroll values go to: the splitter's shared bar when it has
    // one, none for a view made with bars of its own, else a bar the view keeps hidden.
    CScrollBar* GetScrollBarCtrl(int nBar) const override;
    void ScrollToColumn(int column, bool immediate, bool track);
    void EnsurePointVisible(CPoint point, bool centred);
    void MoveCursorTo(CPoint point, bool collapse, bool setAnchor, bool makeVisible, bool centred);
    int GetFirstWrapRow(int line);
    int GetExtraWrapRowCount(int line);
    int GetWrapBreak(int line, int k);
    int GetWrapRowCount();
    int TextPointToWrapPoint(CPoint point, CPoint& wrap);
    int WrapRowToTextPoint(CPoint wrap, CPoint& text);
    int FindWrapRowLine(CPoint wrap, CPoint& text, int lo, int hi);
    int GetWrapRowLength(CPoint wrap, int line);
    void WrapColumnToTextPoint(CPoint wrap, CPoint& text);
    int CharPosToColumn(int line, int character);
    void InvalidateLines(int first, int last, bool = false);
    void InvalidateVisibleLines(bool = false);
    void InvalidateMargin(int first, int last);
    int GetTopLine() const { return m_nTopLine; }
    int GetTopWrapRow() const { return m_nTopWrapRow; }
    int GetFirstVisibleColumn() const { return m_nFirstVisibleColumn; }
    // The editor view in another pane of the splitter that holds this view; null when
    // the view is no pane, the pane is empty or holds another kind of window.
    CVxTextView* GetSiblingPane(int row, int col) const;

    // ---- Drawing helpers --------------------------------------------------------------
    void ExpandTabs(const wchar_t* chars, int first, int count, CString& out) const;
    bool IsTokenIgnored(const TTextBlock& block) const;
    bool HasIgnoreOptions() const;
    // A line drawn as unchanged because it is all comment or all string where the
    // owning pair ignores those.
    bool IsIgnoredLine(int line, const TTextBlock* blocks, int count) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Message handlers.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSysColorChange();
    void OnTimer(UINT_PTR id);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    // Movement commands.
    void OnMoveCommand(UINT id);
    void OnScrollLineUp();
    void OnScrollLineDown();
    void OnEditDeleteLine();
    void OnDeleteWordLeft();
    void OnDeleteWordRight();
    DECLARE_MESSAGE_MAP()

    // Drawing steps (VxTextViewDraw.cpp).
    void DrawLineBlocks(CDC* dc, const CRect& rect, int line, int length, const wchar_t* chars,
                        const TTextBlock* blocks, int count, bool forceText, COLORREF defaultText,
                        COLORREF background, CPoint& origin);
    void DrawBlockPiece(CDC* dc, const CRect& rect, int line, const wchar_t* chars, const TTextBlock& block,
                        int first, int count, bool forceText, COLORREF background, CPoint& origin);
    void DrawTextWithColors(CDC* dc, CPoint& origin, const CRect& rect, const wchar_t* chars, int first, int count,
                            CPoint textPoint, COLORREF text, COLORREF background);
    void DrawWrappedText(CDC* dc, CPoint& origin, const CRect& rect, const wchar_t* chars, int first, int count,
                         CPoint textPoint, COLORREF fill);
    void DrawTextPiece(CDC* dc, CPoint& origin, const CRect& clip, const wchar_t* chars, int first, int count,
                       CPoint textPoint);
    void DrawExpandedText(CDC* dc, CPoint& origin, const CRect& clip, const wchar_t* chars, int first, int count);
    void DrawTextSegment(CDC* dc, const CRect& rect, CPoint origin, int line, int length, int h, bool fill,
                         COLORREF background);
    bool ShowsSelection() const;

    // Movements (VxTextViewKeys.cpp).
    void StepCaretLeft(bool extend);
    void StepCaretRight(bool extend);
    void StepCaretWordLeft(bool extend);
    void StepCaretWordRight(bool extend);
    void StepCaretLineUp(bool extend);
    void StepCaretLineDown(bool extend);
    void StepCaretPageUp(bool extend);
    void StepCaretPageDown(bool extend);
    void StepCaretRowEnd(bool extend);
    void StepCaretRowHome(bool extend);
    void StepCaretDocStart(bool extend);
    void StepCaretDocEnd(bool extend);
    void StepCaretPageTop(bool extend);
    void StepCaretPageBottom(bool extend);
    void FinishMove(bool extend, bool keepIdeal, bool changeSelection);
    void OnDragTimer();
    bool InMargin(CPoint point, bool withGap);
    void NotifyFrame() {}

    // Partner-aware access to the per-line arrays.
    CVxTextView* ArrayOwner() { return IsLinked() ? m_pPartner : this; }
    void EnsureCookieArrays();
    void StopParseWorker();
    void StartParseWorker(int first, int last);
    // One slice of the background run; true once the run has reached its last line.
    bool LexCookieSlice(int lines);
    void EndParseWorker();
    void ComputeParseCookies(int first, int last);
    void MeasureCharCell();
    int RunColumnsOf(const wchar_t* chars, int count);
    dyvex::view::RunColumns ColumnMeasure();
    CDC* MeasuringDC(std::unique_ptr<CClientDC>& holder, CFont*& oldFont);

    TViewOptions m_opt;
    int m_nLineHeight = -1;
    int m_nCharWidth = -1;
    int m_nVisibleLines = -1;
    int m_nVisibleColumns = -1;
    int m_nMaxLineLength = -1;

    int m_nTopLine = 0;
    int m_nTopWrapRow = 0;
    int m_nFirstVisibleColumn = 0;
    int m_bWordWrap = 0;
    int m_bMarginLeft = 1;
    IWrapRowSource* m_pWrapSource = nullptr;

    CPoint m_ptCursor;
    int m_nIdealColumn = -1;
    CPoint m_ptAnchor;
    CPoint m_ptSelStart, m_ptSelEnd;
    CPoint m_ptOrderedStart, m_ptOrderedEnd;
    int m_bFocused = 0;

    int m_bDragSelection = 0;
    int m_bWordSelection = 0;
    int m_bLineSelection = 0;
    UINT_PTR m_nDragTimer = 0;
    CPoint m_ptLastMouse;

    int m_bBracketHighlight = 0;
    CPoint m_ptBracket1{-1, -1}, m_ptBracket2{-1, -1};
    int m_bSameTextHighlight = 0;
    CString m_strHighlight;

    // A view made without bars of its own (its window style at creation) never grows
    // one: where its splitter has no shared bar for a direction, as when the overview
    // bar stands in for the vertical bar, the values go to a bar it keeps hidden.
    DWORD m_ownBarStyle = 0;
    std::unique_ptr<CScrollBar> m_pHiddenBars[2];

    std::unique_ptr<CFont> m_pFont;
    std::unique_ptr<CFont> m_pBoldFont;
    CPen m_penGrey;
    CPen m_penDotted;
    std::unique_ptr<CBitmap> m_pBitmap;
    CDC* m_pPaintDC = nullptr;

    // Per-line caches: cookies (-1 = not computed), the blocks of the lexed lines,
    // display lengths (-1 = not computed). m_lock guards cookies and blocks.
    // Each high mark is past the last line its cache ever filled since it was last
    // cleared there: an edit clears up to it, not to the end of a large file.
    std::vector<int> m_cookies;
    CLineBlockStore m_blocks;
    size_t m_nCookiesHigh = 0;
    bool m_bHaveCookies = false;
    std::vector<int> m_displayLengths;
    size_t m_nDisplayLengthsHigh = 0;
    bool m_bHaveDisplayLengths = false;
    std::recursive_mutex m_lock;
    // The background run: the next line to lex and the last one.
    struct TCookieRun {
        bool running = false;
        int next = 0;
        int last = -1;
    } m_job;

    CBaseTextBuffer* m_pBuffer = nullptr;
    int m_bLinked = 0;
    CVxTextView* m_pPartner = nullptr;
    int m_bSuppressHorzRecalc = 0;
};
