/*
 * Runs the modeless find and replace dialog from its creation on a frame to the deletion of its
 * own object, and carries out the searches of its Find tab. Values pass between controls and
 * members through UpdateData, so a button's action reads the controls before it uses a member. One
 * group of radio buttons serves both modes: m_nRadio is a side or a scope depending on m_nMode,
 * and SetMode exchanges the stored values when it switches. FindNext turns the side into a view,
 * searches from its caret and remembers that view and the end of the match for the next call.
 * EndDialog only hides the window, while destroying it ends in PostNcDestroy, which tells the
 * frame and deletes the object.
 */
#include "text/ui/DlgFindText.h"

#include <algorithm>

#include "platform/base/Messages.h"
#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/base/UiHooks.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/core/LayeredWindow.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "res/Resource.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "text/ui/TextSearch.h"
#include "text/ui/VxEditView.h"

namespace {

// The lowest opacity the track bar offers; a dialog never opens fainter.
constexpr int kMinOpacity = 20;

// Without an active view, or when the view gives no text or an empty one, the dialog keeps the
// text it had.
void TakeTextForFind(IFindTextFrame* frame, CDlgFindText* dialog)
{
    CString text;
    if (CVxEditView* view = frame->GetActiveEditView(); view && view->GetTextForFind(text) && !text.IsEmpty())
        dialog->SetFindText(text);
}

} // namespace

IMPLEMENT_DYNAMIC(CDlgFindText, CDialogTransparent)

BEGIN_MESSAGE_MAP(CDlgFindText, CDialogTransparent)
ON_NOTIFY(TCN_SELCHANGE, IDC_FIND_TAB, &CDlgFindText::OnTabChange)
ON_WM_HSCROLL()
ON_WM_CTLCOLOR()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_FIND_ALL, &CDlgFindText::OnFindAll)
ON_BN_CLICKED(IDC_FIND_NEXT_BUTTON, &CDlgFindText::OnReplaceFindNext)
ON_BN_CLICKED(IDC_REPLACE_BUTTON, &CDlgFindText::OnReplace)
END_MESSAGE_MAP()

CDlgFindText::CDlgFindText(IFindTextFrame* frame, bool singleView)
    : CDialogTransparent(IDD_FIND_TEXT, frame ? frame->GetFrameWnd() : nullptr), m_pFrame(frame),
      m_bSingleView(singleView)
{
}

BOOL CDlgFindText::CreateOnFrame()
{
    CWnd* parent = m_pFrame ? m_pFrame->GetFrameWnd() : nullptr;
    // The resource module's template (a translation may bring its own); the program's
    // table otherwise.
    BOOL created = dyvex::FindDialogResource(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDD_FIND_TEXT))
                       ? Create(IDD_FIND_TEXT, parent)
                       : CreateIndirect(dyvex::FindTextDialogTemplate(), parent);
    if (!created)
        return FALSE;
    // Without a frame window the dialog stays where it was created, and that still counts as
    // success.
    if (parent && parent->m_hWnd) {
        CRect frameRect;
        CRect own;
        parent->GetWindowRect(&frameRect);
        GetWindowRect(&own);
        // With a frame at left 100, top 50 and 1000 wide, and a dialog of 400 by 200, x is 100 +
        // 600 / 2 = 400 and y is 50 + 200 / 2 = 150.
        const int x = frameRect.left + (frameRect.Width() - own.Width()) / 2;
        const int y = frameRect.top + own.Height() / 2;
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

CDlgFindText* CDlgFindText::OpenForFrame(IFindTextFrame* frame, CDlgFindText* dialog, bool singleView, int mode)
{
    // Without a frame nothing is created or shown, and the caller gets its own pointer back.
    if (!frame)
        return dialog;
    if (!dialog) {
        // The object must come from new, because PostNcDestroy deletes it.
        dialog = new CDlgFindText(frame, singleView);
        // PostNcDestroy sets this flag through m_pDestroyed. It tells a creation that failed
        // before there was a window, where the object is still ours to delete, from one whose
        // window was destroyed and took the object along.
        bool destroyed = false;
        dialog->m_pDestroyed = &destroyed;
        if (!dialog->CreateOnFrame()) {
            // A window that existed for a moment took the object with it.
            if (!destroyed)
                delete dialog;
            return nullptr;
        }
        // The pointer names a local variable, so it is cleared before this function returns;
        // otherwise PostNcDestroy would later write to a dead stack slot.
        dialog->m_pDestroyed = nullptr;
    }
    // The text goes in before SetMode, which ends by selecting the whole find box, so that typing
    // replaces the text just taken.
    TakeTextForFind(frame, dialog);
    dialog->SetMode(mode);
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

// The dialog parameter is a reference, so a dialog created here reaches the frame's pointer even
// when the search then finds nothing. A dialog that exists already is not shown: a hidden one
// still has its window and can search.
bool CDlgFindText::FindNextForFrame(IFindTextFrame* frame, CDlgFindText*& dialog, bool singleView)
{
    if (!frame)
        return false;
    if (dialog)
        TakeTextForFind(frame, dialog);
    else if ((dialog = OpenForFrame(frame, nullptr, singleView, kModeFind)) == nullptr)
        return false;
    return dialog->FindNext();
}

void CDlgFindText::DoDataExchange(CDataExchange* pDX)
{
    CDialogTransparent::DoDataExchange(pDX);
    // These lines attach the member objects to their controls during the first exchange, so m_tab,
    // the two boxes and m_opacity can be used only after the base class's OnInitDialog has run.
    DDX_Control(pDX, IDC_FIND_TAB, m_tab);
    DDX_Control(pDX, IDC_FIND_WHAT, m_findBox);
    DDX_Control(pDX, IDC_REPLACE_WITH, m_replaceBox);
    DDX_Control(pDX, IDC_TRANSPARENCY, m_opacity);
    DDX_Text(pDX, IDC_FIND_WHAT, m_strFind);
    DDX_Text(pDX, IDC_REPLACE_WITH, m_strReplace);
    DDX_Check(pDX, IDC_FIND_WHOLE_WORD, m_bWholeWord);
    DDX_Check(pDX, IDC_FIND_MATCH_CASE, m_bMatchCase);
    DDX_Check(pDX, IDC_FIND_SEARCH_UP, m_bSearchUp);
    DDX_Check(pDX, IDC_FIND_WRAP, m_bWrap);
    DDX_Check(pDX, IDC_FIND_AUTO_CLOSE, m_bAutoClose);
    DDX_Check(pDX, IDC_FIND_REGEX, m_bRegex);
    // The value is the index of the checked button in its group, so the order of the buttons must
    // match kSideCurrent 0, kSideLeft 1, kSideBoth 2 and kSideRight 3. Replace mode uses the first
    // two as kScopeWholeFile 0 and kScopeSelection 1.
    DDX_Radio(pDX, IDC_FIND_SIDE_CURRENT, m_nRadio);
    // Nothing checked (a hidden choice was unchecked) reads as the first choice.
    if (pDX->m_bSaveAndValidate && m_nRadio < 0)
        m_nRadio = 0;
}

// Fills only the members; the caller has to run UpdateData(FALSE) to show them. Without a settings
// object the members keep their values.
void CDlgFindText::LoadOptionsIntoControls()
{
    CAppSettings* s = GetAppSettings();
    if (!s)
        return;
    m_bMatchCase = s->GeneralFindCase ? 1 : 0;
    m_bWholeWord = s->GeneralFindWholeWord ? 1 : 0;
    m_bSearchUp = s->GeneralFindSearchUp ? 1 : 0;
    m_bWrap = s->GeneralFindWrapSearch ? 1 : 0;
    m_bAutoClose = s->GeneralFindAutoClose ? 1 : 0;
    m_bRegex = s->UseRegEx ? 1 : 0;
    // A stored side above the last choice is cut to it: 7 becomes 3, kSideRight.
    m_nRadio = static_cast<int>(std::min<DWORD>(s->GeneralFindSide, kSideRight));
}

BOOL CDlgFindText::OnInitDialog()
{
    // Raised before the base applies it: at 0 the dialog would open invisible.
    s_nOpacity = std::clamp(s_nOpacity, kMinOpacity, 100);
    CDialogTransparent::OnInitDialog();

    LoadOptionsIntoControls();
    if (m_bSingleView)
        m_nRadio = kSideCurrent;
    m_tab.InsertItem(0, L"Find");
    m_tab.InsertItem(1, L"Replace");
    m_brush.CreateSolidBrush(::GetSysColor(COLOR_BTNHIGHLIGHT));
    m_opacity.SetRange(kMinOpacity, 100, TRUE);
    m_opacity.SetPos(s_nOpacity);

    if (CAppSettings* s = GetAppSettings()) {
        FillCombo(m_findBox, s->m_FindHistory);
        FillCombo(m_replaceBox, s->m_ReplaceHistory);
    } else {
        FillCombo(m_findBox, CStringArray());
        FillCombo(m_replaceBox, CStringArray());
    }
    // The boxes show their first entries; the other values come from the options.
    m_findBox.GetWindowText(m_strFind);
    m_replaceBox.GetWindowText(m_strReplace);
    UpdateData(FALSE);
    // m_nMode is still kModeNone here, so SetMode does the full switch, and it stores no radio
    // value because there was no previous mode.
    SetMode(kModeFind);
    return FALSE; // the find box has the focus
}

void CDlgFindText::FillCombo(CComboBox& box, const CStringArray& history)
{
    box.ResetContent();
    for (INT_PTR i = 0; i < history.GetSize(); ++i)
        box.AddString(history[i]);
    // An empty history gets one blank entry, so that there is an entry 0 to select.
    if (history.GetSize() == 0)
        box.AddString(L"");
    box.SetCurSel(0);
}

void CDlgFindText::ShowItem(int id, bool show)
{
    if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgFindText::FocusFindBox()
{
    if (!m_findBox.m_hWnd)
        return;
    GotoDlgCtrl(&m_findBox);
    m_findBox.SetEditSel(0, -1);
}

// Switches the shared controls between the two modes. A call with the current mode only moves the
// focus to the find box, and a call before the window exists, or with an unknown mode, does
// nothing.
void CDlgFindText::SetMode(int mode)
{
    if (!m_hWnd)
        return;
    if (mode != kModeFind && mode != kModeReplace)
        return;
    if (mode != m_nMode) {
        const int previous = m_nMode;
        m_tab.SetCurSel(mode);
        // Read while the radio buttons still carry the old mode's meaning: m_nRadio is stored
        // below under that mode's setting before it is replaced by the new mode's.
        UpdateData(TRUE);
        CAppSettings* s = GetAppSettings();
        if (mode == kModeReplace) {
            ShowItem(IDC_FIND_NEXT_BUTTON, true);
            ShowItem(IDC_REPLACE_BUTTON, true);
            SetDlgItemText(IDC_REPLACE_BUTTON, L"Replace");
            // Replace leaves these four choices out: Flags(false) ignores upward search and
            // regular expressions, and the walk over the matches does not wrap.
            ShowItem(IDC_FIND_SEARCH_UP, false);
            ShowItem(IDC_FIND_WRAP, false);
            ShowItem(IDC_FIND_AUTO_CLOSE, false);
            ShowItem(IDC_FIND_REGEX, false);
            SetDlgItemText(IDC_FIND_ALL, L"Replace All");
            SetDlgItemText(IDC_FIND_SIDE_GROUP, L"Replace In");
            ShowItem(IDC_FIND_SIDE_BOTH, false);
            ShowItem(IDC_FIND_SIDE_RIGHT, false);
            ShowItem(IDC_FIND_SIDE_LEFT, true);
            SetDlgItemText(IDC_FIND_SIDE_CURRENT, L"Whole File");
            SetDlgItemText(IDC_FIND_SIDE_LEFT, L"Selection");
            ShowItem(IDC_REPLACE_WITH_LABEL, true);
            ShowItem(IDC_REPLACE_WITH, true);
            if (s) {
                // Only a switch from Find has a side to store. With Right chosen, 3 goes to
                // GeneralFindSide, and the radio then takes the stored scope, at most 1.
                if (previous == kModeFind)
                    s->GeneralFindSide = static_cast<DWORD>(m_nRadio);
                m_nRadio = static_cast<int>(std::min<DWORD>(s->GeneralReplaceScope, kScopeSelection));
            } else {
                // Without settings the old side is cut to the range of scopes, so Right, 3,
                // becomes Selection, 1; a larger index would check a button that is now hidden.
                m_nRadio = std::min(m_nRadio, static_cast<int>(kScopeSelection));
            }
            SetDefID(IDC_REPLACE_BUTTON);
            SetWindowText(L"Replace");
        } else {
            ShowItem(IDC_FIND_NEXT_BUTTON, false);
            ShowItem(IDC_REPLACE_BUTTON, false);
            ShowItem(IDC_FIND_SEARCH_UP, true);
            ShowItem(IDC_FIND_WRAP, true);
            ShowItem(IDC_FIND_AUTO_CLOSE, true);
            ShowItem(IDC_FIND_REGEX, true);
            SetDlgItemText(IDC_FIND_ALL, L"Find Next");
            SetDlgItemText(IDC_FIND_SIDE_GROUP, L"Side");
            SetDlgItemText(IDC_FIND_SIDE_CURRENT, L"Current");
            if (m_bSingleView) {
                ShowItem(IDC_FIND_SIDE_BOTH, false);
                ShowItem(IDC_FIND_SIDE_RIGHT, false);
                ShowItem(IDC_FIND_SIDE_LEFT, false);
            } else {
                ShowItem(IDC_FIND_SIDE_BOTH, true);
                ShowItem(IDC_FIND_SIDE_RIGHT, true);
                ShowItem(IDC_FIND_SIDE_LEFT, true);
                SetDlgItemText(IDC_FIND_SIDE_LEFT, L"Left");
            }
            ShowItem(IDC_REPLACE_WITH_LABEL, false);
            ShowItem(IDC_REPLACE_WITH, false);
            if (s) {
                // The counterpart of the switch to Replace: the scope is stored before the side is
                // loaded over it.
                if (previous == kModeReplace)
                    s->GeneralReplaceScope = static_cast<DWORD>(m_nRadio);
                m_nRadio = static_cast<int>(std::min<DWORD>(s->GeneralFindSide, kSideRight));
            } else if (previous == kModeReplace) {
                m_nRadio = kSideCurrent;
            }
            // Comes after the stored side is loaded, since that may name a side whose button a
            // single view hides.
            if (m_bSingleView)
                m_nRadio = kSideCurrent;
            SetDefID(IDC_FIND_ALL);
            SetWindowText(L"Find");
        }
        m_nMode = mode;
        UpdateData(FALSE);
    }
    FocusFindBox();
}

// The text lasts only if the window exists already: OnInitDialog takes m_strFind from the first
// entry of the find history.
void CDlgFindText::SetFindText(const CString& text)
{
    m_strFind = text;
    if (m_hWnd)
        UpdateData(FALSE);
}

// Without a settings object this still returns true, since the members have been read and the
// action can go on with them.
bool CDlgFindText::SaveOptions()
{
    if (!UpdateData(TRUE))
        return false;
    CAppSettings* s = GetAppSettings();
    if (!s)
        return true;
    s->GeneralFindCase = m_bMatchCase;
    s->GeneralFindWholeWord = m_bWholeWord;
    s->GeneralFindSearchUp = m_bSearchUp;
    s->GeneralFindWrapSearch = m_bWrap;
    s->GeneralFindAutoClose = m_bAutoClose;
    s->UseRegEx = m_bRegex;
    // The radio value goes to the setting of the mode that is showing; stored under the other one,
    // a scope would come back as a side.
    if (m_nMode == kModeReplace)
        s->GeneralReplaceScope = static_cast<DWORD>(m_nRadio);
    else
        s->GeneralFindSide = static_cast<DWORD>(m_nRadio);
    return true;
}

// Case and whole word count in both modes; upward search and regular expressions only when
// findMode is true, as their boxes are hidden in Replace mode.
int CDlgFindText::Flags(bool findMode) const
{
    int flags = 0;
    if (m_bMatchCase)
        flags |= kFindMatchCase;
    if (m_bWholeWord)
        flags |= kFindWholeWord;
    if (findMode && m_bSearchUp)
        flags |= kFindUp;
    if (findMode && m_bRegex)
        flags |= kFindRegex;
    return flags;
}

void CDlgFindText::ShowNotFound()
{
    CString format;
    if (!format.LoadString(IDS_CANNOT_FIND_STRING))
        format = L"Cannot find string\"%s\"";
    CString message;
    message.Format(format, m_strFind.GetString());
    dyvex::AppMessageBox(message, MB_OK);
}

// Compares pointers without using the view, so it can be asked about a remembered view that may be
// gone. Null is refused first, so that it cannot match a view the frame does not have.
bool CDlgFindText::IsFrameView(CVxEditView* view)
{
    if (!view || !m_pFrame)
        return false;
    return view == m_pFrame->GetCompareView(0) || view == m_pFrame->GetCompareView(1) ||
           view == m_pFrame->GetActiveEditView();
}

bool CDlgFindText::FindNext()
{
    if (!m_hWnd || !UpdateData(TRUE) || m_strFind.IsEmpty() || !m_pFrame)
        return false;
    // Called by the frame's Find Next while the dialog shows Replace, the radio holds
    // the scope: the side is the stored one then.
    int side = m_nRadio;
    if (m_nMode != kModeFind) {
        CAppSettings* s = GetAppSettings();
        side = s ? static_cast<int>(std::min<DWORD>(s->GeneralFindSide, kSideRight)) : kSideCurrent;
    }
    if (m_bSingleView)
        side = kSideCurrent;
    const int flags = Flags(m_nMode == kModeFind);
    // When the history reports a change, the box is refilled and shows its first entry, so the
    // text to search for is read from the box again.
    if (CAppSettings* s = GetAppSettings(); s && s->PromoteFindText(m_strFind)) {
        FillCombo(m_findBox, s->m_FindHistory);
        m_findBox.GetWindowText(m_strFind);
    }

    // A view the frame no longer has is not searched again.
    if (!IsFrameView(m_pTarget))
        m_pTarget = nullptr;
    CVxEditView* target = nullptr;
    const bool twoWay = m_pFrame->IsTwoWayFrame();
    switch (side) {
    case kSideLeft:
        target = twoWay ? m_pFrame->GetCompareView(0) : nullptr;
        break;
    case kSideRight:
        target = twoWay ? m_pFrame->GetCompareView(1) : nullptr;
        break;
    case kSideBoth:
        // Both goes on in the view searched last and starts with the left one when there is none.
        target = !twoWay ? nullptr : m_pTarget ? m_pTarget : m_pFrame->GetCompareView(0);
        break;
    default:
        target = m_pFrame->GetActiveEditView();
        break;
    }
    if (!target)
        return false;
    m_pTarget = target;

    // For Both the other view is searched next, so wrapping within the first would keep the search
    // from ever leaving it.
    const bool wrap = side == kSideBoth ? false : m_bWrap != 0;
    CPoint found;
    int length = 0;
    // The caret ends a selected match; searching up from there would find that match
    // again, so an upward search starts where the selection starts.
    CPoint from = target->GetCursorPos();
    if (flags & kFindUp) {
        CPoint selStart;
        CPoint selEnd;
        target->GetSelection(selStart, selEnd);
        if (selStart != selEnd)
            from = selStart;
    }
    if (target->FindText(m_strFind, from, flags, wrap, found, length)) {
        // A match lies within one line: found at column 4 with length 3, it ends at column 7 of
        // the same line.
        m_ptFoundEnd = CPoint(found.x + length, found.y);
        target->SelectFoundText(found, length, true);
        m_pFrame->OnTextFound(target);
        return true;
    }
    if (side == kSideBoth) {
        // Collapses the selection in the view being left to the end of its last match, or to the
        // start of the text when none is remembered.
        target->SetSelection(m_ptFoundEnd, m_ptFoundEnd);
        m_ptFoundEnd = CPoint(0, 0);
        CVxEditView* left = m_pFrame->GetCompareView(0);
        CVxEditView* other = target == left ? m_pFrame->GetCompareView(1) : left;
        if (other) {
            // The target changes even if this view has no match, so the next Find Next for Both
            // begins here.
            m_pTarget = other;
            if (other->FindText(m_strFind, CPoint(0, 0), flags, false, found, length)) {
                // Kept like a hit in the first view, so that leaving this view later
                // collapses the selection where its last match ended.
                m_ptFoundEnd = CPoint(found.x + length, found.y);
                other->SelectFoundText(found, length, false);
                m_pFrame->OnTextFound(other);
                return true;
            }
        }
    }
    ShowNotFound();
    m_ptFoundEnd = CPoint(0, 0);
    return false;
}

BOOL CDlgFindText::PreTranslateMessage(MSG* pMsg)
{
    // F3 acts as OnOK whichever field has the focus. In Replace mode OnOK stores the options and
    // searches nothing, but the key is still used up.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F3) {
        OnOK();
        return TRUE;
    }
    if (TakeEditingKey(pMsg))
        return TRUE;
    return CDialogTransparent::PreTranslateMessage(pMsg);
}

bool CDlgFindText::TakeEditingKey(const MSG* pMsg)
{
    // The editing keys typed in the dialog are its fields' own: passed on, they would
    // meet the compare tab's keys, which undo, select or paste in the file being
    // searched instead.
    if (pMsg->message != WM_KEYDOWN || (GetKeyState(VK_CONTROL) & 0x8000) == 0 || (GetKeyState(VK_MENU) & 0x8000))
        return false;
    const HWND focus = ::GetFocus();
    // IsChild accepts descendants at any depth, so the edit field inside a combo box, a grandchild
    // of the dialog, counts too.
    if (!focus || !m_hWnd || (focus != m_hWnd && !::IsChild(m_hWnd, focus)))
        return false;
    UINT message = 0;
    switch (pMsg->wParam) {
    case 'A':
        message = EM_SETSEL;
        break;
    case 'C':
    case VK_INSERT:
        message = WM_COPY;
        break;
    case 'X':
        message = WM_CUT;
        break;
    case 'V':
        message = WM_PASTE;
        break;
    case 'Z':
        message = EM_UNDO;
        break;
    case 'Y':
        // A field has no redo: the key does nothing here.
        return true;
    default:
        return false;
    }
    // Selecting all needs the range 0 to -1; the other messages take no arguments.
    if (message == EM_SETSEL)
        ::SendMessageW(focus, EM_SETSEL, 0, -1);
    else
        ::SendMessageW(focus, message, 0, 0);
    return true;
}

void CDlgFindText::OnOK()
{
    if (!SaveOptions())
        return;
    // The order matters: FindNext runs only in Find mode, and the dialog hides only after a match,
    // so a failed search leaves it open for another try.
    if (m_nMode == kModeFind && FindNext() && m_bAutoClose) {
        EndDialog(IDOK);
        // A hidden window takes the keyboard with it: the view of the match gets it, so
        // typing goes on where the text was found.
        if (IsFrameView(m_pTarget) && m_pTarget->m_hWnd)
            m_pTarget->SetFocus();
    }
}

void CDlgFindText::OnCancel()
{
    // The options are kept on Cancel too; the result is ignored because the dialog hides in either
    // case.
    SaveOptions();
    EndDialog(IDCANCEL);
}

void CDlgFindText::OnClose()
{
    // This ends in PostNcDestroy, which deletes the object, so nothing may touch a member after
    // the call.
    DestroyWindow();
}

void CDlgFindText::PostNcDestroy()
{
    CDialogTransparent::PostNcDestroy();
    if (m_pDestroyed)
        *m_pDestroyed = true;
    // The frame is told while the object still exists, so that it can drop its pointer; the
    // deletion has to be the last step.
    if (m_pFrame)
        m_pFrame->OnFindDialogDestroyed(this);
    delete this;
}

void CDlgFindText::OnTabChange(NMHDR*, LRESULT* pResult)
{
    SetMode(m_tab.GetCurSel());
    if (pResult)
        *pResult = 0;
}

void CDlgFindText::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // Compared by window handle, since the object passed in need not be m_opacity itself.
    if (!pScrollBar || pScrollBar->m_hWnd != m_opacity.m_hWnd)
        return;
    if (nSBCode != TB_THUMBTRACK && nSBCode != TB_THUMBPOSITION)
        return;
    // Kept in the static member, so that dialogs opened later in this run start with the same
    // opacity.
    s_nOpacity = std::clamp(m_opacity.GetPos(), kMinOpacity, 100);
    if (auto proc = IsTransparencyEnabled())
        proc(m_hWnd, 0, AlphaOf(s_nOpacity), LWA_ALPHA);
}

HBRUSH CDlgFindText::OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor)
{
    // Until OnInitDialog has made the brush, these messages fall through to the default handling.
    // The brush still belongs to m_brush after it is returned.
    if ((nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC) && m_brush.GetSafeHandle()) {
        if (pDC)
            pDC->SetBkColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        return static_cast<HBRUSH>(m_brush.GetSafeHandle());
    }
    return reinterpret_cast<HBRUSH>(Default());
}

// The default button: Find Next in Find mode, Replace All in Replace mode.
void CDlgFindText::OnFindAll()
{
    if (m_nMode == kModeReplace) {
        // SaveOptions comes first because it reads the controls, and PrepareReplace checks the
        // find text and the scope in the members.
        if (!SaveOptions() || !PrepareReplace())
            return;
        ReplaceAll();
        return;
    }
    OnOK();
}
