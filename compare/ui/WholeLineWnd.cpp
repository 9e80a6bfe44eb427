/*
 * Shows one line of a comparison in full in a popup window: the left and right text, wrapped over
 * as many rows as needed, with buttons to copy it across. The window is first attached to a frame,
 * which links both panes to its document; after that SetLine has the document compute the wraps,
 * tells the panes to show the line and fits the window height to the rows. Resizing and switching
 * the arrangement end in the same steps. The two panes are moved between two splitters, not
 * created twice. Arrangement and width live in the application settings, whose other values for
 * this window the option dialog edits.
 */
#include "compare/ui/WholeLineWnd.h"

#include <algorithm>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/LayoutRows.h"
#include "platform/base/Styles.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/ui/IconHelpers.h"

namespace {

using P = TLayoutPair;
constexpr P U = kLayoutUnsetPair;

// Fixes the first argument of MakeLayoutRow to 0, so that the table below shows only the values
// that differ from row to row.
TLayoutRow Row(int control, P ref, P mode, P align, P pos, P sizeRef, P size, P maxSize, int kind, int nested)
{
    return MakeLayoutRow(0, control, ref, mode, align, pos, sizeRef, size, maxSize, kind, nested);
}

const TLayoutGroupHeader kLineHeader{0, 0, {0, 0, 0, 0}, 0, 2};

// The buttons in a strip along the top (copy buttons first, then Option and Layout),
// the shown splitter in the rest.
const TLayoutRow kLineRows[] = {
    Row(0, {2, 2}, {2, 2}, {1, 6}, {1, 2}, {2, 1}, {-1, 21}, U, 0, 4),
    Row(CDlgLine::kIdCopyLeft, {0, 1}, {1, 2}, {3, 6}, {-50, 2}, {2, 2}, {30, 0}, {30, kLayoutUnset}, -1, 0),
    Row(CDlgLine::kIdCopyRight, {0, 1}, {1, 2}, {1, 6}, {-50, 2}, {2, 2}, {30, 0}, {30, kLayoutUnset}, -1, 0),
    Row(CDlgLine::kIdOption, {1, 1}, {2, 2}, {1, 6}, {1, 2}, {2, 2}, {30, 0}, {30, kLayoutUnset}, -1, 0),
    Row(CDlgLine::kIdLayout, {1, 1}, {2, 2}, {1, 6}, {1, 2}, {2, 2}, {30, 0}, {30, kLayoutUnset}, -1, 0),
    Row(0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, U, 0, 1),
    Row(CDlgLine::kIdSideBySide, {1, 1}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, U, -1, 0),
};

// Holds only the four buttons. The splitters and their panes are windows made in OnInitDialog and
// placed by m_layout, so they have no item here.
dyvex::DialogTemplate MakeLineTemplate()
{
    using namespace dyvex::DialogClass;
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_THICKFRAME | DS_SETFONT;
    t.cx = 402;
    t.cy = 118;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {
        dyvex::MakeDialogItem(kMfcButton, CDlgLine::kIdOption, L"", WS_TABSTOP, 7, 7, 23, 19),
        dyvex::MakeDialogItem(kMfcButton, CDlgLine::kIdLayout, L"", WS_TABSTOP, 33, 7, 23, 19),
        dyvex::MakeDialogItem(kMfcButton, CDlgLine::kIdCopyLeft, L"", WS_TABSTOP, 67, 7, 23, 19),
        dyvex::MakeDialogItem(kMfcButton, CDlgLine::kIdCopyRight, L"", WS_TABSTOP, 94, 7, 23, 19),
    };
    return t;
}

dyvex::DialogTemplate MakeLineOptionTemplate()
{
    using namespace dyvex::DialogClass;
    using dyvex::MakeDialogItem;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"One Whole Line Option", 264, 165);
    t.items = {
        MakeDialogItem(kButton, -1, L"Show One Whole Line", BS_GROUPBOX, 7, 7, 250, 130),
        MakeDialogItem(kButton, CDlgLineOption::kIdShow,
                       L"Show complete In-Line changes in WholeLine dialog when mouse hovers over Line Number",
                       BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 15, 19, 235, 18),
        MakeDialogItem(kButton, CDlgLineOption::kIdOnlyDiff, L"Only show WholeLine dialog for diff lines",
                       BS_AUTOCHECKBOX | WS_TABSTOP, 25, 42, 220, 10),
        MakeDialogItem(kButton, CDlgLineOption::kIdOnlyIncomplete, L"Only show WholeLine dialog for incomplete lines",
                       BS_AUTOCHECKBOX | WS_TABSTOP, 25, 56, 220, 10),
        MakeDialogItem(kStatic, 1217, L"Show Delay: (ms)", SS_LEFT, 25, 74, 70, 10),
        MakeDialogItem(kTrackBar, CDlgLineOption::kIdDelay, L"", WS_TABSTOP, 95, 72, 110, 14),
        MakeDialogItem(kEdit, CDlgLineOption::kIdDelayEdit, L"", ES_NUMBER | WS_BORDER | WS_DISABLED, 210, 72, 35, 13),
        MakeDialogItem(kStatic, 1218, L"Transparent: (%)", SS_LEFT, 25, 100, 70, 10),
        MakeDialogItem(kTrackBar, CDlgLineOption::kIdTransparency, L"", WS_TABSTOP, 95, 98, 110, 14),
        MakeDialogItem(kEdit, CDlgLineOption::kIdTransparencyEdit, L"", ES_NUMBER | WS_BORDER | WS_DISABLED, 210, 98,
                       35, 13),
        MakeDialogItem(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 144, 50, 14),
        MakeDialogItem(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 207, 144, 50, 14),
    };
    return t;
}

CAppSettings* Settings() { return GetAppSettings(); }

} // namespace

// ---- CCodeLineView --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCodeLineView, CCodeMergeView)

CCodeLineView::CCodeLineView() = default;

CCodeLineView::~CCodeLineView() = default;

int CCodeLineView::CWholeLineRows::GetFirstWrapRow(int l)
{
    return l > line && line >= 0 ? l + GetExtraWrapRowCount(line) : l;
}

// Zero for every line but the shown one, even if the document has wraps for others.
// GetFirstWrapRow relies on this: it adds the extra rows of one line and no more.
int CCodeLineView::CWholeLineRows::GetExtraWrapRowCount(int l)
{
    return doc && l == line && l >= 0 ? doc->GetExtraWrapRowCount(l, true) : 0;
}

// The document is asked with the partner view, not with this pane, so the partner must be set by
// LinkTo first.
int CCodeLineView::CWholeLineRows::GetWrapRowStart(int l, int k)
{
    return doc ? doc->GetWrapRowStart(partner, l, k, true) : 0;
}

void CCodeLineView::LinkTo(CCodeMergeView* partner, CCodeMergeDoc* doc)
{
    SetWholeLineMode(partner);
    m_rows.doc = doc;
    m_rows.partner = partner;
    SetSide(partner ? partner->GetSide() : 0);
    // Comes last because the view is given a pointer to m_rows, which must already know its
    // document and partner. m_rows is a member, so it lives as long as the view that uses it.
    SetWordWrap(true, &m_rows);
}

void CCodeLineView::ShowLine(int line)
{
    // The new line has to be set before the cache is reset and the view scrolls, since the row
    // numbers of the lines depend on it through m_rows. A negative line shows no wraps and leaves
    // the scroll position alone.
    m_rows.line = line;
    ResetDisplayCache();
    if (line >= 0)
        CVxTextView::ScrollToLine(line, true, false);
    if (m_hWnd)
        Invalidate(FALSE);
}

int CCodeLineView::GetShownExtraRows() { return m_rows.GetExtraWrapRowCount(m_rows.line); }

// ---- CDlgLine -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDlgLine, CDialogTransparent)

BEGIN_MESSAGE_MAP(CDlgLine, CDialogTransparent)
ON_BN_CLICKED(CDlgLine::kIdOption, &CDlgLine::OnOption)
ON_BN_CLICKED(CDlgLine::kIdLayout, &CDlgLine::OnLayout)
ON_BN_CLICKED(CDlgLine::kIdCopyLeft, &CDlgLine::OnCopyLeft)
ON_BN_CLICKED(CDlgLine::kIdCopyRight, &CDlgLine::OnCopyRight)
ON_COMMAND(CDlgLine::kIdClose, &CDlgLine::OnCloseCommand)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CDlgLine::CDlgLine() : CDlgLine(nullptr) {}

// The resource id is 0 here and in CreateForFrame because the dialog is built from the template
// set in memory, not from a resource.
CDlgLine::CDlgLine(CWnd* parent) : CDialogTransparent(static_cast<UINT>(0), parent)
{
    SetTemplate(MakeLineTemplate());
}

CDlgLine::~CDlgLine() = default;

BOOL CDlgLine::CreateForFrame(CWnd* parent) { return Create(static_cast<UINT>(0), parent); }

int CDlgLine::GetTransparency()
{
    CAppSettings* s = Settings();
    return s ? s->LineDlgTransparent : 100;
}

void CDlgLine::DoDataExchange(CDataExchange* pDX)
{
    CDialogTransparent::DoDataExchange(pDX);
    DDX_Control(pDX, kIdLayout, m_layoutButton);
    DDX_Control(pDX, kIdCopyLeft, m_copyLeft);
    DDX_Control(pDX, kIdCopyRight, m_copyRight);
    DDX_Control(pDX, kIdOption, m_option);
}

BOOL CDlgLine::OnInitDialog()
{
    CDialogTransparent::OnInitDialog();
    // Both splitters exist for the window's whole life. The panes are created in the side-by-side
    // one; the stacked one starts hidden and empty and gets them from OnLayout.
    m_sideBySide = std::make_unique<CExSplitterWnd>();
    m_stacked = std::make_unique<CExSplitterWnd>();
    if (!m_sideBySide->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, kIdSideBySide) ||
        !m_stacked->CreateStatic(this, 2, 1, WS_CHILD, kIdStacked))
        return FALSE;
    if (!m_sideBySide->CreateView(0, 0, RUNTIME_CLASS(CCodeLineView), CSize(-1, -1), nullptr) ||
        !m_sideBySide->CreateView(0, 1, RUNTIME_CLASS(CCodeLineView), CSize(-1, -1), nullptr))
        return FALSE;
    m_sideBySide->SetScrollStyle(0);
    m_stacked->SetScrollStyle(0);
    m_pLeft = dynamic_cast<CCodeLineView*>(m_sideBySide->GetPane(0, 0));
    m_pRight = dynamic_cast<CCodeLineView*>(m_sideBySide->GetPane(0, 1));
    if (!m_pLeft || !m_pRight)
        return FALSE;
    CWnd* containers[] = {this};
    m_layout.Init(containers, &kLineHeader, 1, kLineRows);
    // Inverted here and back in OnLayout, which then builds that arrangement.
    if (CAppSettings* s = Settings())
        s->LineDlgLayoutMode = s->LineDlgLayoutMode ? 0 : 1;
    // Traced for a saved mode of 0: the inversion made it 1, IsStacked is therefore true, and
    // OnLayout builds side by side and writes 0 back. This first call also sets the parents, ids
    // and sizes of the panes.
    OnLayout();

    const struct {
        CMFCButton* button;
        LPCWSTR text;
        LPCWSTR shortText;
        UINT icon;
    } buttons[] = {{&m_option, L"Option...", L"...", IDI_LINE_OPTION},
                   {&m_layoutButton, L"Layout", L"||", IDI_LINE_LAYOUT},
                   {&m_copyLeft, L"Copy to left", L"<<", IDI_LINE_COPY_LEFT},
                   {&m_copyRight, L"Copy to right", L">>", IDI_LINE_COPY_RIGHT}};
    for (const auto& b : buttons) {
        b.button->SetTooltip(b.text);
        if (HICON icon = LoadIconResource(b.icon, 16, 16)) {
            b.button->SetWindowText(b.text);
            // TRUE hands the icon to the button, which then destroys it, so it must not be
            // destroyed here as well.
            b.button->SetImage(icon, TRUE, nullptr, nullptr);
        } else {
            // Without its icon the full text does not fit the narrow button.
            b.button->SetWindowText(b.shortText);
        }
    }
    // FALSE tells the dialog manager to leave the focus alone, as OnLayout has already set it to
    // the shown splitter.
    return FALSE;
}

// Any mode but 0 counts as stacked, and so does a missing settings object.
bool CDlgLine::IsStacked() const
{
    CAppSettings* s = Settings();
    return !s || s->LineDlgLayoutMode != 0;
}

void CDlgLine::OnLayout()
{
    if (!m_pLeft || !m_pRight)
        return;
    CAppSettings* s = Settings();
    // Read before the mode is written below: this is the old arrangement and the opposite of it is
    // built. ResizePanes and AdjustHeight ask IsStacked again and must see the new mode, so it is
    // stored before they run.
    const bool toSideBySide = IsStacked();
    if (s)
        s->LineDlgLayoutMode = toSideBySide ? 0 : 1;
    CExSplitterWnd& to = toSideBySide ? *m_sideBySide : *m_stacked;
    CExSplitterWnd& from = toSideBySide ? *m_stacked : *m_sideBySide;
    m_pLeft->SetParent(&to);
    // A splitter knows its panes by control id, so each pane needs the id of its new cell along
    // with the new parent. The right pane is cell (0, 1) side by side and cell (1, 0) when
    // stacked.
    m_pLeft->SetDlgCtrlID(to.IdFromRowCol(0, 0));
    m_pRight->SetParent(&to);
    m_pRight->SetDlgCtrlID(toSideBySide ? to.IdFromRowCol(0, 1) : to.IdFromRowCol(1, 0));
    to.ShowWindow(SW_SHOW);
    from.ShowWindow(SW_HIDE);
    m_pLeft->Invalidate();
    m_pRight->Invalidate();
    // The layout table has a single row for the splitter. Its id is exchanged for that of the
    // shown one, so that RecalcLayout places the visible splitter and not the hidden one.
    m_layout.ReplaceControlId(toSideBySide ? kIdStacked : kIdSideBySide, toSideBySide ? kIdSideBySide : kIdStacked);
    to.SetFocus();
    // The order matters: the panes get their size, then the line is wrapped for them, and only
    // then is the number of rows known that AdjustHeight fits the window to.
    ResizePanes();
    if (m_pFrame && m_nLine >= 0)
        RebuildBreaks();
    AdjustHeight();
}

void CDlgLine::ResizePanes()
{
    if (!m_sideBySide || !m_hWnd)
        return;
    m_layout.RecalcLayout();
    const bool stacked = IsStacked();
    CExSplitterWnd& shown = stacked ? *m_stacked : *m_sideBySide;
    CRect client;
    shown.GetClientRect(&client);
    const int half = (stacked ? client.Height() : client.Width()) / 2;
    // The first pane gets half the splitter less 5 pixels and the second takes the rest. A client
    // width of 401 gives a half of 200 and a first column of 195; a half below 5 gives 0 instead
    // of a negative size.
    const int first = half < 5 ? 0 : half - 5;
    if (stacked)
        shown.SetRowInfo(0, first, 0);
    else
        shown.SetColumnInfo(0, first, 0);
    shown.RecalcLayout();
    if (m_pLeft)
        m_pLeft->Invalidate();
    if (m_pRight)
        m_pRight->Invalidate();
    Invalidate();
}

void CDlgLine::RebuildBreaks()
{
    CCodeMergeDoc* doc = m_pFrame ? m_pFrame->GetMergeDoc() : nullptr;
    if (!doc || m_nLine < 0 || !m_pLeft || !m_pRight)
        return;
    // The wraps must be built before the panes show the line, because ShowLine resets the display
    // cache and the panes then read the new row counts from the document.
    doc->BuildWholeLineBreaks(m_nLine, m_pLeft, m_pRight);
    ShowPanesLine();
}

void CDlgLine::ShowPanesLine()
{
    for (CCodeLineView* pane : {m_pLeft, m_pRight})
        if (pane)
            pane->ShowLine(m_nLine);
}

int CDlgLine::ComputeTargetHeight()
{
    CRect window;
    GetWindowRect(&window);
    // The left pane's count serves both sides, since the document's count of extra rows is asked
    // for by line and not by side.
    const int content = m_pLeft->GetLineHeight() * (m_pLeft->GetShownExtraRows() + 1);
    if (!m_pLeft->m_hWnd || !m_pRight->m_hWnd)
        return content * (IsStacked() ? 2 : 1) + 46;
    // What the buttons, borders and splitter take stays; the panes grow or shrink to
    // the rows of the line. Stacked, every pixel of height is shared by two panes.
    CRect left, right;
    m_pLeft->GetClientRect(&left);
    m_pRight->GetClientRect(&right);
    // Measured against the smaller pane, so that the line fits in both. With 16-pixel rows and two
    // extra rows the content is 48; if the smaller pane is 30 high, 18 are missing, and the window
    // grows by 18 side by side or 36 stacked. A negative value shrinks the window.
    const int shortfall = content - std::min(left.Height(), right.Height());
    return window.Height() + shortfall * (IsStacked() ? 2 : 1);
}

// Changes the height only, and does nothing when it already fits. MoveWindow sends WM_SIZE before
// it returns, and OnSize calls this method again; m_bAdjusting ends that inner call, which would
// otherwise resize the window while it is still being resized.
void CDlgLine::AdjustHeight()
{
    if (!m_pLeft || !m_pRight || !m_hWnd || m_bAdjusting)
        return;
    const int target = std::max<int>(ComputeTargetHeight(), kMinHeight);
    CRect window;
    GetWindowRect(&window);
    if (window.Height() == target)
        return;
    // The bottom edge stays where it is: the window stands above the hovered row.
    m_bAdjusting = true;
    // With the bottom at 400 and a target of 148 the top becomes 252, so a longer line makes the
    // window grow upwards.
    MoveWindow(window.left, window.bottom - target, window.Width(), target);
    m_bAdjusting = false;
}

// Has to run before SetLine: without a frame no wraps are built, and a second SetLine with the
// same line returns at once. A window that is not a CDiffFrame leaves m_pFrame null.
void CDlgLine::AttachToFrame(CWnd* frame)
{
    m_pFrame = dynamic_cast<CDiffFrame*>(frame);
    if (!m_pFrame || !m_pLeft || !m_pRight)
        return;
    m_pLeft->LinkTo(m_pFrame->GetLeftView(), m_pFrame->GetMergeDoc());
    m_pRight->LinkTo(m_pFrame->GetRightView(), m_pFrame->GetMergeDoc());
}

void CDlgLine::SetLine(int line)
{
    if (line == m_nLine)
        return;
    m_nLine = line;
    if (m_pFrame && m_pFrame->GetMergeDoc())
        RebuildBreaks();
    else
        ShowPanesLine();
    // The argument means disable, hence the negation: the buttons work only on a line that
    // differs. With no frame they are disabled.
    EnableCopyButtons(!(m_pFrame && m_pFrame->IsDiffLine(line)));
    AdjustHeight();
}

void CDlgLine::EnableCopyButtons(bool disable)
{
    for (CMFCButton* button : {&m_copyLeft, &m_copyRight})
        if (button->m_hWnd)
            button->EnableWindow(!disable);
}

// targetSide is the side that is written: 0 for left, 1 for right.
void CDlgLine::CopyLine(int targetSide)
{
    CCodeMergeDoc* doc = m_pFrame ? m_pFrame->GetMergeDoc() : nullptr;
    if (!doc || m_nLine < 0)
        return;
    doc->CopyToOtherSide(targetSide == 1, COPY_RANGE_SELECTION_OR_CARET, m_nLine);
    if (m_pLeft)
        m_pLeft->Invalidate();
    if (m_pRight)
        m_pRight->Invalidate();
    CExSplitterWnd* shown = IsStacked() ? m_stacked.get() : m_sideBySide.get();
    // The focus leaves the clicked button before it is disabled, because Windows would leave the
    // focus on a disabled window and keys would go nowhere.
    if (shown && shown->m_hWnd)
        shown->SetFocus();
    // The line has been copied, so both buttons stay off until SetLine moves to another line.
    EnableCopyButtons(true);
}

void CDlgLine::OnCopyLeft() { CopyLine(0); }

void CDlgLine::OnCopyRight() { CopyLine(1); }

void CDlgLine::OnOption()
{
    CDlgLineOption options(this);
    options.DoModal();
}

void CDlgLine::OnCloseCommand() { DestroyWindow(); }

// The window is modeless, so it must be destroyed; the inherited handler calls EndDialog, which
// would merely hide it.
void CDlgLine::OnCancel() { DestroyWindow(); }

// The window owns itself and must be created with new. The frame drops its pointer first, while
// the object still exists, and nothing may use a member after the delete.
void CDlgLine::PostNcDestroy()
{
    if (m_pFrame)
        m_pFrame->ForgetWholeLineWindow(this);
    delete this;
}

void CDlgLine::OnSize(UINT type, int cx, int cy)
{
    CDialogTransparent::OnSize(type, cx, cy);
    // WM_SIZE also arrives while the window is being created, before the buttons are attached and
    // the panes exist. Such calls, and those with no width, have nothing to lay out.
    if (cx == 0 || !m_copyRight.m_hWnd || !m_pLeft)
        return;
    // The panes are resized first because the wraps are built from them. Until m_bPositioned is
    // set, a new size is not taken as the user's choice, so the wraps are rebuilt but the width is
    // not saved.
    ResizePanes();
    CAppSettings* s = Settings();
    CRect window;
    GetWindowRect(&window);
    if (!m_bPositioned) {
        RebuildBreaks();
    } else if (s && window.Width() != static_cast<int>(s->LineDlgWidth)) {
        // A width the user gives becomes the width of the windows after this one.
        s->LineDlgWidth = static_cast<UINT>(window.Width());
        RebuildBreaks();
    }
    AdjustHeight();
}

void CDlgLine::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize.x = kMinWidth;
    info->ptMinTrackSize.y = kMinHeight;
}

// ---- CDlgLineOption -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgLineOption, CDialog)

BEGIN_MESSAGE_MAP(CDlgLineOption, CDialog)
ON_BN_CLICKED(CDlgLineOption::kIdShow, &CDlgLineOption::OnShowCheck)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CDlgLineOption::CDlgLineOption(CWnd* parent) : CDialog(static_cast<UINT>(0), parent)
{
    SetTemplate(MakeLineOptionTemplate());
}

void CDlgLineOption::DoDataExchange(CDataExchange* pDX)
{
    // The sliders are only attached here; their positions are set in OnInitDialog and read back by
    // OnHScroll and OnOK.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdDelay, m_delay);
    DDX_Control(pDX, kIdTransparency, m_transparency);
    DDX_Check(pDX, kIdShow, m_bShow);
    DDX_Check(pDX, kIdOnlyDiff, m_bOnlyDiff);
    DDX_Check(pDX, kIdOnlyIncomplete, m_bOnlyIncomplete);
    DDX_Text(pDX, kIdDelayEdit, m_nDelay);
    DDX_Text(pDX, kIdTransparencyEdit, m_nTransparency);
}

BOOL CDlgLineOption::OnInitDialog()
{
    // The members are filled before the base call because that call runs the data exchange, which
    // copies them to the controls. A stored delay outside the slider's range is held to it: 5000
    // becomes 2000.
    if (CAppSettings* s = Settings()) {
        m_bShow = s->LineDlgShow ? 1 : 0;
        m_nDelay = std::clamp(static_cast<int>(s->LineDlgDelay), 0, 2000);
        m_nTransparency = s->LineDlgTransparent;
        m_bOnlyDiff = s->LineDlgOnlyShowDiff ? 1 : 0;
        m_bOnlyIncomplete = s->LineDlgOnlyShowIncompleted ? 1 : 0;
    }
    CDialog::OnInitDialog();
    // The range has to be set before the position, since a slider holds its position to the
    // current range. With the default range of 0 to 100, a delay of 500 would end up as 100.
    m_delay.SetRange(0, 2000);
    m_delay.SetPos(m_nDelay);
    m_transparency.SetRange(20, 100);
    m_transparency.SetPos(m_nTransparency);
    UpdateData(FALSE);
    // Reads the check box, so it has to follow the data exchange that sets it.
    OnShowCheck();
    return TRUE;
}

void CDlgLineOption::OnShowCheck()
{
    // Asks the button itself, because a click does not update m_bShow until the next data
    // exchange.
    const bool on = IsDlgButtonChecked(kIdShow) == BST_CHECKED;
    for (int id : {kIdDelayEdit, kIdDelay, kIdOnlyDiff, kIdOnlyIncomplete, kIdTransparencyEdit, kIdTransparency})
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on);
}

void CDlgLineOption::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Only these two codes carry the slider's position in pos. The others, such as the end of a
    // scroll, go to the base class, or a meaningless pos would be stored as the value.
    if (code != SB_THUMBPOSITION && code != SB_THUMBTRACK) {
        CDialog::OnHScroll(code, pos, bar);
        return;
    }
    // Both sliders report to this one handler, so the window handle decides which value and which
    // edit field change.
    const HWND from = bar ? bar->m_hWnd : nullptr;
    CSliderCtrl* slider = from == m_delay.m_hWnd ? &m_delay : from == m_transparency.m_hWnd ? &m_transparency : nullptr;
    if (!slider) {
        CDialog::OnHScroll(code, pos, bar);
        return;
    }
    const int value = RoundToTen(static_cast<int>(pos));
    // Puts the thumb on the rounded value, so that slider, edit field and member agree while
    // dragging.
    slider->SetPos(value);
    if (slider == &m_delay) {
        m_nDelay = value;
        SetDlgItemInt(kIdDelayEdit, static_cast<UINT>(value), FALSE);
    } else {
        m_nTransparency = value;
        SetDlgItemInt(kIdTransparencyEdit, static_cast<UINT>(value), FALSE);
    }
}

void CDlgLineOption::OnOK()
{
    UpdateData(TRUE);
    // Taken from the slider after the exchange, because moves that do not come through the thumb
    // codes in OnHScroll never reach m_nDelay or the edit field.
    m_nDelay = m_delay.GetPos();
    CAppSettings* s = Settings();
    if (s) {
        bool changed = false;
        // Compares as int and casts back to the option's own type, so one helper serves settings
        // of different types. An equal value is not written, and OptionsChanged is set only if at
        // least one of the four values below differs.
        auto store = [&changed](auto& option, int value) {
            if (static_cast<int>(option) != value) {
                option = static_cast<std::remove_reference_t<decltype(option)>>(value);
                changed = true;
            }
        };
        store(s->LineDlgShow, m_bShow);
        store(s->LineDlgDelay, m_nDelay);
        store(s->LineDlgOnlyShowDiff, m_bOnlyDiff);
        store(s->LineDlgOnlyShowIncompleted, m_bOnlyIncomplete);
        if (changed)
            s->OptionsChanged = 1;
        s->LineDlgTransparent = m_nTransparency;
    }
    // Ends the dialog directly, as the inherited OnOK would run the data exchange a second time.
    EndDialog(IDOK);
}
