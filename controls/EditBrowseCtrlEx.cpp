/*
 * Lets the user pick paths from an edit field and reports the result to the window in charge. In a
 * path box, OnBrowse finds a start path, PickPaths runs the dialog that the box's compare kind
 * asks for, FillBox spreads the paths over the field and its partners, and a registered message
 * carries them to the frame. The in-place editor CBrowserEdit instead writes the path into itself
 * and posts its parent a message when editing ends. Dialogs run their own message loop, so both
 * OnBrowse methods check that their window survived it.
 */
#include "controls/EditBrowseCtrlEx.h"

#include <utility>

#include "controls/ComboBoxCustom.h"
#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/base/UiHooks.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/dialogs/FolderPicker.h"
#include "platform/ui/gdi/DC.h"

namespace {

// A static inside a function is built on first use, so SetFileOrFolderPicker works even if called
// while other globals are still being initialised.
FileOrFolderPicker& Picker()
{
    static FileOrFolderPicker picker;
    return picker;
}

// A folder and a name joined at the root come back with the separator doubled.
CString WithoutDoubledSeparators(CString path)
{
    // One pass only halves a run of separators, so it repeats until nothing is replaced: "a////b"
    // becomes "a//b", then "a/b".
    while (path.Replace(L"//", L"/") > 0) {
    }
    return path;
}

// The open-file dialog of the file kinds, several files allowed.
std::vector<CString> PickFiles(const CString& start)
{
    CFileDialog dialog(TRUE, nullptr, start.IsEmpty() ? nullptr : start.GetString(),
                       OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_DONTADDTORECENT, nullptr, nullptr);
    std::vector<CString> paths;
    // A cancelled dialog returns an empty list, which OnBrowse takes as no pick.
    if (dialog.DoModal() != IDOK)
        return paths;
    POSITION pos = dialog.GetStartPosition();
    while (pos != nullptr)
        paths.push_back(WithoutDoubledSeparators(dialog.GetNextPathName(pos)));
    return paths;
}

// WM_GETFONT answers null for a window that was never given a font, hence the fallback.
HFONT WindowFont(const CWnd& wnd)
{
    auto font = reinterpret_cast<HFONT>(wnd.SendMessage(WM_GETFONT));
    return font ? font : dyvex::GetDefaultGuiFont();
}

}  // namespace

// The system gives the same number for the same string to whoever registers it, so sender and
// receiver need to agree only on the text.
UINT GetComboBoxAfterSelectedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"ID_MSG_COMBOBOXEX_AFTER_SELECTED");
    return message;
}

UINT GetLabelKillFocusMessage()
{
    static const UINT message = RegisterWindowMessageW(L"Label Kill Focus");
    return message;
}

// Both are registered while the program starts, before any window can send them.
const UINT ID_MSG_COMBOBOXEX_AFTER_SELECTED = GetComboBoxAfterSelectedMessage();
const UINT ID_MSG_LABEL_KILL_FOCUS = GetLabelKillFocusMessage();

// Setting an empty function is allowed: the start page kind then falls back to the open-file
// dialog.
void SetFileOrFolderPicker(FileOrFolderPicker picker) { Picker() = std::move(picker); }

// ---- CMFCEditBrowseCtrlEx ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMFCEditBrowseCtrlEx, CMFCEditBrowseCtrl)

BEGIN_MESSAGE_MAP(CMFCEditBrowseCtrlEx, CMFCEditBrowseCtrl)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_PAINT()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CMFCEditBrowseCtrlEx::CMFCEditBrowseCtrlEx()
{
    // CtlColor hands out these handles without giving them away, so the brushes have to live as
    // long as the control.
    m_normalBrush.CreateSolidBrush(kNormalBackground);
    m_highlightBrush.CreateSolidBrush(kHighlightBackground);
}

CMFCEditBrowseCtrlEx::~CMFCEditBrowseCtrlEx() = default;

void CMFCEditBrowseCtrlEx::SetPartners(CMFCEditBrowseCtrlEx* first, CMFCEditBrowseCtrlEx* second)
{
    m_partner1 = first;
    m_partner2 = second;
}

// Before the window exists only the text is stored. Afterwards the layout is redone too, since the
// room kept free at the end of the field depends on the label's width.
void CMFCEditBrowseCtrlEx::SetCueText(const CString& text)
{
    m_cueText = text;
    if (m_hWnd) {
        LayoutTextEnd();
        Invalidate(FALSE);
    }
}

int CMFCEditBrowseCtrlEx::TextEndMargin()
{
    if (m_cueText.IsEmpty() || !m_hWnd)
        return 0;
    CClientDC dc(this);
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(WindowFont(*this)));
    const int width = dc.GetTextExtent(m_cueText).cx;
    dc.SelectObject(oldFont);
    // The label ends 5 pixels short of the button; as much again keeps it apart from
    // the path's last letter.
    return width + 2 * kCueGap;
}

void CMFCEditBrowseCtrlEx::SetHighlight(BOOL highlight)
{
    // Compared as truth values, because a BOOL may hold any nonzero number; an unchanged state
    // causes no repaint.
    if ((highlight != FALSE) == (m_highlight != FALSE))
        return;
    m_highlight = highlight ? TRUE : FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Null when the parent is not a CComboBoxCustom, so callers have to test the result.
CComboBoxCustom* CMFCEditBrowseCtrlEx::Box() const { return dynamic_cast<CComboBoxCustom*>(GetParent()); }

HBRUSH CMFCEditBrowseCtrlEx::CtlColor(CDC* pDC, UINT)
{
    pDC->SetBkMode(TRANSPARENT);
    // With a cue label the edit paints its own background under the text (OnPaint), so
    // the field must let it show through.
    if (!m_cueText.IsEmpty())
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    return static_cast<HBRUSH>((m_highlight ? m_highlightBrush : m_normalBrush).GetSafeHandle());
}

void CMFCEditBrowseCtrlEx::OnPaint()
{
    Default();
    if (m_cueText.IsEmpty())
        return;
    CClientDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, m_highlight ? kHighlightBackground : kNormalBackground);
    // The label ends short of the browse button, which sits inside the client area.
    if (CWnd* button = GetBrowseButtonWnd(); button && button->IsWindowVisible()) {
        // GetWindowRect answers in screen coordinates, which are converted before the button's
        // left edge can bound the label.
        CRect b;
        button->GetWindowRect(&b);
        ScreenToClient(&b);
        rect.right = b.left;
    }
    rect.right -= kCueGap;
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(WindowFont(*this)));
    const COLORREF oldColor = dc.SetTextColor(kCueTextColor);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // Centred on the field's height, where the field draws the typed path: a field
    // taller than its font would otherwise show the label above the path's line.
    dc.DrawText(m_cueText, &rect, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
}

void CMFCEditBrowseCtrlEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Enter goes to the box's frame in place of the edit, with repeat count and flags packed again
    // as WM_KEYDOWN carries them. Without a box or a living frame the edit handles the key itself.
    if (nChar == VK_RETURN) {
        if (CComboBoxCustom* box = Box(); box && box->GetParentFrameWnd()) {
            box->GetParentFrameWnd()->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
            return;
        }
    }
    Default();
}

// An empty result stands for a cancelled dialog as well as for an unknown kind.
std::vector<CString> CMFCEditBrowseCtrlEx::PickPaths(int compareKind, const CString& start)
{
    switch (compareKind) {
    case CComboBoxCustom::kCompareStartPage: {
        std::vector<CString> paths;
        if (!Picker())
            return PickFiles(start);
        // Whatever the picker stored before it reported failure is dropped.
        if (!Picker()(this, start, paths))
            paths.clear();
        return paths;
    }
    case CComboBoxCustom::kCompareFiles:
    case CComboBoxCustom::kCompareThreeWay:
        return PickFiles(start);
    case CComboBoxCustom::kCompareFolders: {
        CShellManager shell;
        CString folder;
        if (!shell.BrowseForFolder(folder, this, start.IsEmpty() ? nullptr : start.GetString(), L"Pick a Directory",
                                   BIF_RETURNONLYFSDIRS))
            return {};
        return {folder};
    }
    default:
        return {};
    }
}

// A missing partner or one without a window is skipped, so OnBrowse can pass its targets on
// untested. The path joins the drop-down list only if no entry equals it apart from case, but it
// becomes the field's text either way.
void CMFCEditBrowseCtrlEx::FillBox(CMFCEditBrowseCtrlEx* target, const CString& path)
{
    if (target == nullptr || target->m_hWnd == nullptr)
        return;
    if (CComboBoxCustom* box = target->Box())
        box->AddUniqueString(path, FALSE);
    target->SetWindowText(path);
}

void CMFCEditBrowseCtrlEx::OnBrowse()
{
    CComboBoxCustom* box = Box();
    if (box == nullptr || box->GetParentFrameWnd() == nullptr)
        return;
    CString start;
    GetWindowText(start);
    // An empty field borrows its start path from the first partner, then from the second, so that
    // the dialog can open near a path already chosen.
    if (start.IsEmpty() && m_partner1 && m_partner1->m_hWnd)
        m_partner1->GetWindowText(start);
    if (start.IsEmpty() && m_partner2 && m_partner2->m_hWnd)
        m_partner2->GetWindowText(start);

    // A local copy of the handle, because the control may be destroyed while the dialog runs and
    // its members could then not be read.
    const HWND self = m_hWnd;
    const int kind = box->GetCompareKind();
    std::vector<CString> paths = PickPaths(kind, start);
    // The dialog may have outlived the window.
    if (!IsWindow(self) || paths.empty())
        return;
    // The box is looked up again, since the pointer from before the dialog may no longer hold.
    box = Box();
    if (box == nullptr)
        return;

    // The first path goes to this field, the second to the first partner and the third to the
    // second; further paths find no target.
    CMFCEditBrowseCtrlEx* const targets[] = {this, m_partner1, m_partner2};
    for (std::size_t i = 0; i < paths.size() && i < std::size(targets); ++i)
        FillBox(targets[i], paths[i]);

    // Without a second partner the limit is two, so three paths end here. The fields have been
    // filled by then, but the frame is not told.
    const std::size_t boxes = m_partner2 ? 3 : 2;
    if (paths.size() > boxes) {
        if (kind == CComboBoxCustom::kCompareFolders)
            AfxMessageBox(L"Too many selected folders! please select one or two folders to compare.");
        else if (kind == CComboBoxCustom::kCompareFiles)
            AfxMessageBox(L"Too many selected files! please select one or two files to compare.");
        return;
    }
    CWnd* frame = box->GetParentFrameWnd();
    if (frame == nullptr || !IsWindow(frame->m_hWnd))
        return;
    // The array lives on the stack. SendMessage returns only after the frame has handled it, so
    // the pointer holds during the call, and the receiver has to copy what it wants to keep.
    CStringArray picked;
    for (const CString& path : paths)
        picked.Add(path);
    frame->SendMessage(ID_MSG_COMBOBOXEX_AFTER_SELECTED, reinterpret_cast<WPARAM>(&picked), reinterpret_cast<LPARAM>(this));
}

// ---- CBrowserEdit -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBrowserEdit, CMFCEditBrowseCtrl)

BEGIN_MESSAGE_MAP(CBrowserEdit, CMFCEditBrowseCtrl)
ON_WM_KEYUP()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CBrowserEdit::CBrowserEdit(CWnd* list)
{
    // Without a list window nothing is created and m_hWnd stays null.
    if (list == nullptr || list->m_hWnd == nullptr)
        return;
    // The editor starts with an empty rectangle and has to be given its place by its owner.
    if (Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), list, kControlId))
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(*list)), FALSE);
}

void CBrowserEdit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE || nChar == VK_RETURN) {
        // Escape reports 1 and Enter 0. The message is posted, not sent, so the parent acts on it
        // after this handler is done and may then destroy the editor.
        if (CWnd* parent = GetParent())
            parent->PostMessage(ID_MSG_LABEL_KILL_FOCUS, nChar == VK_ESCAPE ? 1 : 0, 0);
    }
    Default();
}

void CBrowserEdit::OnKillFocus(CWnd*)
{
    Default();
    // Opening the browse dialog takes the focus away too; the flag keeps that from ending the
    // edit.
    if (m_browsing)
        return;
    // A real loss of focus reports 0, the same as Enter. An editor that is already hidden reports
    // nothing.
    if (CWnd* parent = GetParent(); parent && IsWindowVisible())
        parent->PostMessage(ID_MSG_LABEL_KILL_FOCUS, 0, 0);
}

void CBrowserEdit::OnBrowse()
{
    m_browsing = 1;
    const HWND self = m_hWnd;
    if (m_Mode == BrowseMode_File) {
        CString text;
        GetWindowText(text);
        // The editor shows its path in quotes; the dialog wants the bare path.
        CString bare = text;
        bare.Trim();
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (bare.GetLength() >= 2 && bare[0] == L'"' && bare[bare.GetLength() - 1] == L'"')
            bare = bare.Mid(1, bare.GetLength() - 2);
        // ReverseFind gives -1 when there is no separator, so the name then starts at 0. For
        // "/a/b.txt" it starts at 3 and the title is "b".
        const int nameStart = bare.ReverseFind(L'/') + 1;
        CString title = bare.Mid(nameStart);
        if (const int dot = title.ReverseFind(L'.'); dot >= 0)
            title = title.Left(dot);
        title.Trim();
        // A path without a title, such as "/a/" or "/a/.txt", is not offered to the dialog as a
        // start.
        const CString start = title.IsEmpty() ? CString() : bare;

        CFileDialog dialog(TRUE, m_strDefFileExt.IsEmpty() ? nullptr : m_strDefFileExt.GetString(),
                           start.IsEmpty() ? nullptr : start.GetString(), OFN_EXPLORER,
                           m_strFileFilter.IsEmpty() ? nullptr : m_strFileFilter.GetString(), nullptr);
        if (dialog.DoModal() == IDOK && IsWindow(self)) {
            const CString path = dialog.GetPathName();
            // Picking the path the field already had leaves the text and the modified flag alone.
            if (path != start) {
                SetWindowText(L"\"" + path + L"\"");
                const int end = GetWindowTextLength();
                SetSel(end, end);
                // Text set by code does not count as the user's edit, so the flag is set by hand,
                // before OnAfterUpdate runs.
                SetModify(TRUE);
                OnAfterUpdate();
            }
        }
    }
    // This test comes before any use of the object, which may be gone together with its window.
    if (!IsWindow(self))
        return;
    if (CWnd* parent = GetParent())
        parent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SetFocus();
    // Cleared last, so that focus changes during the redraw and SetFocus still count as part of
    // browsing.
    m_browsing = 0;
}

// ---- CChildEdit -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CChildEdit, CEdit)

BEGIN_MESSAGE_MAP(CChildEdit, CEdit)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CChildEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Enter goes to the direct parent with its original parameters rebuilt; without a parent the
    // edit keeps the key.
    if (nChar == VK_RETURN) {
        if (CWnd* parent = GetParent()) {
            parent->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
            return;
        }
    }
    Default();
}
