// CDlgLine: the whole-line window. When the mouse rests on a line number of a two-way
// compare view, this small floating window shows that one line of both sides in full,
// wrapped to the window's width, one above the other or side by side, with its in-line
// changes coloured as in the compare views. Its buttons copy the line to the left or
// the right, switch the layout and open the options (CDlgLineOption). Its two panes
// are CCodeLineView views linked to the frame's left and right compare views; the frame
// owns the window, its delay timer and its position.
#pragma once

#include <memory>

#include "compare/ui/CodeMergeView.h"
#include "controls/DialogTransparent.h"
#include "controls/ExSplitterWnd.h"
#include "controls/LayoutGroup.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "text/ui/WrapTable.h"

class CDiffFrame;

// A compare view in linked form: it shows its partner's buffer, colours and rows, has
// no scroll bars and no margin, and only ever the one line the window shows.
class CCodeLineView : public CCodeMergeView {
    DECLARE_DYNCREATE(CCodeLineView)
public:
    CCodeLineView();
    ~CCodeLineView() override;

    // Links the pane to its compare view and has it wrap the shown line by the
    // document's whole-line breaks.
    void LinkTo(CCodeMergeView* partner, CCodeMergeDoc* doc);
    void ShowLine(int line);
    // The extra rows the shown line wraps into.
    int GetShownExtraRows();

private:
    // The rows of the shown line come from the document's whole-line break lists.
    class CWholeLineRows : public IWrapRowSource {
    public:
        CCodeMergeDoc* doc = nullptr;
        CCodeMergeView* partner = nullptr;
        int line = -1;
        int GetFirstWrapRow(int l) override;
        int GetExtraWrapRowCount(int l) override;
        int GetWrapRowStart(int l, int k) override;
    };
    CWholeLineRows m_rows;
};

class CDlgLine : public CDialogTransparent {
    DECLARE_DYNCREATE(CDlgLine)
public:
    enum : int {
        kIdStacked = 112,
        kIdSideBySide = 113,
        kIdLayout = 1208,
        kIdOption = 1209,
        kIdCopyLeft = 1216,
        kIdCopyRight = 1217,
        kIdClose = 1218,
        kMinWidth = 500,
        kMinHeight = 50,
    };

    CDlgLine();
    explicit CDlgLine(CWnd* parent);
    ~CDlgLine() override;

    // Modeless, over the parent frame.
    BOOL CreateForFrame(CWnd* parent);
    void AttachToFrame(CWnd* frame);
    void SetLine(int line);
    int GetLine() const { return m_nLine; }
    void EnableCopyButtons(bool disable);
    void SetPositioned(bool positioned) { m_bPositioned = positioned; }
    // The window height at which each pane holds the shown line's rows (1 + the extra
    // wrap rows) of the pane's line height.
    int ComputeTargetHeight();
    void AdjustHeight();
    bool IsStacked() const;

    CCodeLineView* GetPane(bool left) const { return left ? m_pLeft : m_pRight; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override;
    int GetTransparency() override;

protected:
    void OnOption();
    void OnLayout();
    void OnCopyLeft();
    void OnCopyRight();
    void OnCloseCommand();
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    void ResizePanes();
    void RebuildBreaks();
    void CopyLine(int targetSide);
    void ShowPanesLine();

    std::unique_ptr<CExSplitterWnd> m_sideBySide;
    std::unique_ptr<CExSplitterWnd> m_stacked;
    CMFCButton m_option;
    CMFCButton m_layoutButton;
    CMFCButton m_copyLeft;
    CMFCButton m_copyRight;
    CCodeLineView* m_pLeft = nullptr;
    CCodeLineView* m_pRight = nullptr;
    CDiffFrame* m_pFrame = nullptr;
    CLayoutGroup m_layout;
    int m_nLine = -1;
    bool m_bPositioned = false;
    bool m_bAdjusting = false;
};

// "One Whole Line Option": when the window opens, after what delay, how opaque.
class CDlgLineOption : public CDialog {
    DECLARE_DYNAMIC(CDlgLineOption)
public:
    enum : int {
        kIdOnlyDiff = 1110,
        kIdShow = 1112,
        kIdTransparency = 1201,
        kIdOnlyIncomplete = 1213,
        kIdDelayEdit = 1214,
        kIdDelay = 1215,
        kIdTransparencyEdit = 1216,
    };

    explicit CDlgLineOption(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    // A trackbar position as the option keeps it: rounded down to a multiple of 10.
    static int RoundToTen(int position) { return position - position % 10; }

    int m_nDelay = 500;
    int m_bOnlyDiff = 0;
    int m_bOnlyIncomplete = 1;
    int m_bShow = 1;
    int m_nTransparency = 100;

protected:
    void OnShowCheck();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    CSliderCtrl m_delay;
    CSliderCtrl m_transparency;
};
