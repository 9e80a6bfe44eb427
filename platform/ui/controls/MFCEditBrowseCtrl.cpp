/*
 * An edit that carries a small child window as its browse button, and the path from a press to new
 * text. Changing the mode creates or destroys the button and then lays it out again, which also
 * sets how much room the text has. A press runs Browse, which guards against re-entry and calls
 * the virtual OnBrowse; a path chosen there goes through TakeBrowseResult into the text. The
 * button deletes itself when its window goes, and a dialog can outlive the edit, so pointers and
 * window handles are checked before use.
 */
#include "platform/ui/controls/MFCEditBrowseCtrl.h"

#include <QLineEdit>

#include <algorithm>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/WindowDefs.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/dialogs/FolderPicker.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNAMIC(CMFCEditBrowseCtrl, CEdit)

namespace dyvex::ui {

// The button at the edit's right end: a child window of the edit, drawn by the edit's
// OnDrawBrowseButton, pressing on the button-up inside it.
class BrowseButton : public CWnd {
public:
    explicit BrowseButton(CMFCEditBrowseCtrl* owner) : m_owner(owner) {}
    void Detach() { m_owner = nullptr; }

protected:
    // Clears the edit's pointer, so UpdateButton can create a new button later, then frees the
    // object.
    void PostNcDestroy() override
    {
        if (m_owner)
            m_owner->m_pButton = nullptr;
        delete this;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            if (m_owner)
                m_owner->OnDrawBrowseButton(&dc, rc, m_pressed, m_hot);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            m_pressed = TRUE;
            m_tracking = true;
            SetCapture();
            Invalidate(FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (m_tracking) {
                CRect rc;
                GetClientRect(&rc);
                const BOOL inside = rc.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
                if (inside != m_pressed) {
                    m_pressed = inside;
                    Invalidate(FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!m_tracking)
                return 0;
            m_tracking = false;
            // Copied and cleared before the capture is released, because ReleaseCapture sends
            // WM_CAPTURECHANGED here at once, and that handler resets m_pressed.
            const BOOL pressed = m_pressed;
            m_pressed = FALSE;
            if (::GetCapture() == m_hWnd)
                ReleaseCapture();
            Invalidate(FALSE);
            // The last step of the press: the button may be destroyed while the dialog runs, so no
            // member is used after Browse.
            if (pressed && m_owner)
                m_owner->Browse();
            return 0;
        }
        // Losing the mouse cancels the press; a later button-up then finds m_tracking false and
        // does nothing.
        case WM_CAPTURECHANGED:
            m_tracking = false;
            if (m_pressed) {
                m_pressed = FALSE;
                Invalidate(FALSE);
            }
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    CMFCEditBrowseCtrl* m_owner;
    BOOL m_pressed = FALSE;
    BOOL m_hot = FALSE;
    bool m_tracking = false;
};

}  // namespace dyvex::ui

CMFCEditBrowseCtrl::CMFCEditBrowseCtrl() = default;

// The button is detached first, since destroying the edit's window also destroys its children, and
// they must not write to this object any more. The window goes here rather than in a base
// destructor, while this class's WindowProc still answers its messages.
CMFCEditBrowseCtrl::~CMFCEditBrowseCtrl()
{
    if (m_pButton)
        m_pButton->Detach();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMFCEditBrowseCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CEdit::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    UpdateButton();
    return TRUE;
}

// Serves an edit attached to an existing window, which does not pass through Create. When both
// run, the second UpdateButton finds the button there and just lays it out.
void CMFCEditBrowseCtrl::PreSubclassWindow()
{
    CEdit::PreSubclassWindow();
    UpdateButton();
}

// May be called before the window exists: the settings are kept, and UpdateButton does its work
// once there is a window.
void CMFCEditBrowseCtrl::EnableBrowseButton(BOOL bEnable, LPCTSTR szLabel)
{
    m_Mode = bEnable ? BrowseMode_Default : BrowseMode_None;
    m_strLabel = szLabel ? szLabel : L"...";
    UpdateButton();
}

void CMFCEditBrowseCtrl::EnableFileBrowseButton(LPCTSTR lpszDefExt, LPCTSTR lpszFilter, DWORD dwFlags)
{
    m_Mode = BrowseMode_File;
    m_strDefFileExt = lpszDefExt ? lpszDefExt : L"";
    m_strFileFilter = lpszFilter ? lpszFilter : L"";
    m_dwFileDialogFlags = dwFlags;
    UpdateButton();
}

void CMFCEditBrowseCtrl::EnableFolderBrowseButton(LPCTSTR szTitle, UINT ulFlags)
{
    m_Mode = BrowseMode_Folder;
    m_strFolderTitle = szTitle ? szTitle : L"";
    m_ulBrowseFolderFlags = ulFlags;
    UpdateButton();
}

CWnd* CMFCEditBrowseCtrl::GetBrowseButtonWnd() const
{
    return m_pButton;
}

// DestroyWindow clears m_pButton through PostNcDestroy, so the layout that follows gives the text
// the button's room back. Going from one browse mode to another keeps the same button.
void CMFCEditBrowseCtrl::UpdateButton()
{
    if (m_hWnd == nullptr)
        return;
    if (m_Mode == BrowseMode_None) {
        if (m_pButton)
            m_pButton->DestroyWindow();
    } else if (m_pButton == nullptr) {
        auto* button = new dyvex::ui::BrowseButton(this);
        if (!button->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0)) {
            delete button;
            return;
        }
        m_pButton = button;
    }
    LayoutButton();
}

// In a 200 by 20 client the "..." button is 20 wide. A label 41 pixels wide makes it 41 + 8 = 49,
// placed at x 151; with a TextEndMargin of 10 the text then stops 59 pixels before the right edge.
void CMFCEditBrowseCtrl::LayoutButton()
{
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    int width = 0;
    if (m_pButton && m_pButton->m_hWnd) {
        // As wide as the edit is high (at least the label's width), at the right end.
        width = std::min<int>(client.Width(), std::max<int>(client.Height(), 16));
        if (m_strLabel != L"...") {
            CClientDC dc(this);
            HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
            CFont* old = dc.SelectObject(CFont::FromHandle(font ? font : dyvex::GetDefaultGuiFont()));
            width = std::min<int>(client.Width(), std::max<int>(width, dc.GetTextExtent(m_strLabel).cx + 8));
            dc.SelectObject(old);
        }
        m_pButton->MoveWindow(client.right - width, client.top, width, client.Height());
    }
    // The text stops short of the button, and of what the edit draws beside it.
    const int end = width + std::max(0, TextEndMargin());
    // The margins are a QLineEdit feature; the cast gives null for another kind of control, which
    // is left as it is.
    if (dyvex::ui::WindowRecord* r = dyvex::ui::Record(m_hWnd); r && r->control)
        if (auto* line = qobject_cast<QLineEdit*>(r->control))
            line->setTextMargins(0, 0, std::min<int>(end, client.Width()), 0);
}

void CMFCEditBrowseCtrl::OnDrawBrowseButton(CDC* pDC, CRect rect, BOOL bIsButtonPressed, BOOL)
{
    pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    pDC->Draw3dRect(&rect, bIsButtonPressed ? shadow : light, bIsButtonPressed ? light : shadow);
    CRect text = rect;
    if (bIsButtonPressed)
        text.OffsetRect(1, 1);
    // Font and enabled state are the edit's, as SendMessage and IsWindowEnabled act on the edit
    // here, not on the button.
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CFont* old = pDC->SelectObject(CFont::FromHandle(font ? font : dyvex::GetDefaultGuiFont()));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    pDC->DrawText(m_strLabel, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    pDC->SelectObject(old);
}

void CMFCEditBrowseCtrl::Browse()
{
    if (m_inBrowse || m_hWnd == nullptr || !IsWindowEnabled())
        return;
    // A second press while a dialog of the first is open does nothing.
    m_inBrowse = true;
    // Kept in a local because the edit can be destroyed while the dialog runs; the member is
    // touched again just if the window still exists.
    const HWND self = m_hWnd;
    OnBrowse();
    if (IsWindow(self))
        m_inBrowse = false;
}

// An empty or unchanged path leaves the modified mark alone and skips OnAfterUpdate. SetModify
// follows SetWindowText because setting the text resets the mark.
void CMFCEditBrowseCtrl::TakeBrowseResult(const CString& path)
{
    CString current;
    GetWindowText(current);
    if (path.IsEmpty() || path == current)
        return;
    SetWindowText(path);
    SetModify(TRUE);
    OnAfterUpdate();
}

void CMFCEditBrowseCtrl::OnBrowse()
{
    CString current;
    GetWindowText(current);
    const HWND self = m_hWnd;
    switch (m_Mode) {
    case BrowseMode_File: {
        CFileDialog dialog(TRUE, m_strDefFileExt.IsEmpty() ? nullptr : m_strDefFileExt.GetString(),
                           current.IsEmpty() ? nullptr : current.GetString(), m_dwFileDialogFlags,
                           m_strFileFilter.IsEmpty() ? nullptr : m_strFileFilter.GetString(), GetParent());
        if (dialog.DoModal() == IDOK && IsWindow(self))
            TakeBrowseResult(dialog.GetPathName());
        break;
    }
    case BrowseMode_Folder: {
        CShellManager shell;
        CString folder;
        if (shell.BrowseForFolder(folder, this, current.IsEmpty() ? nullptr : current.GetString(),
                                  m_strFolderTitle.IsEmpty() ? nullptr : m_strFolderTitle.GetString(),
                                  m_ulBrowseFolderFlags) &&
            IsWindow(self))
            TakeBrowseResult(folder);
        break;
    }
    default:
        break;
    }
    if (IsWindow(self))
        SetFocus();
}

void CMFCEditBrowseCtrl::OnAfterUpdate() {}

LRESULT CMFCEditBrowseCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        LayoutButton();
        return result;
    }
    case WM_SETFONT: {
        // The base class must store the font before the layout, which asks for it by WM_GETFONT to
        // measure the label.
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        LayoutButton();
        return result;
    }
    case WM_ENABLE: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (m_pButton)
            m_pButton->Invalidate(FALSE);
        return result;
    }
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
