/*
 * A button whose face is a colour swatch, together with the popup of colour cells it opens. A
 * click comes back to the button as a reflected BN_CLICKED, which opens the popup instead of
 * reaching the parent. The popup takes the mouse, while the keyboard focus stays with the button,
 * which hands its keys over. A choice closes the popup first and then goes to the button, which
 * stores the colour and sends the parent a BN_CLICKED of its own. The two objects point at each
 * other and the popup deletes itself, so either one's end must clear the other's pointer.
 */
#include "platform/ui/controls/MFCColorButton.h"

#include <algorithm>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/WindowDefs.h"
#include "platform/ui/dialogs/ColorDialog.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Palette.h"

IMPLEMENT_DYNAMIC(CMFCColorButton, CMFCButton)

namespace {

constexpr int kCell = 18;
constexpr int kSwatchInset = 3;
constexpr int kBorder = 3;
constexpr int kArrowWidth = 12;

// Twenty plain colours for a button that was given no palette.
const COLORREF kDefaultColors[] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0),
    RGB(0, 255, 0),     RGB(255, 255, 0), RGB(0, 0, 255),   RGB(255, 0, 255),   RGB(0, 255, 255),
    RGB(255, 255, 255), RGB(255, 128, 0), RGB(128, 64, 0),  RGB(255, 128, 192), RGB(128, 128, 255),
};

}  // namespace

namespace dyvex::ui {

// The palette below a colour button: cells in rows of the button's column count and an
// "Other..." row. It holds the mouse while open; a click outside or Escape closes it.
class ColorPalettePopup : public CWnd {
public:
    explicit ColorPalettePopup(CMFCColorButton* owner) : m_owner(owner) {}

    // A column count of 0 means automatic: as many columns as colours, up to 8, so 20 colours give
    // 8 and 5 give 5. The lower bound of 1 keeps the divisions in Rows and CellRect valid when the
    // colour list is empty.
    int Columns() const
    {
        const int n = static_cast<int>(m_owner->m_Colors.size());
        return std::max(1, m_owner->m_nColumns > 0 ? m_owner->m_nColumns : std::min(n, 8));
    }
    int Rows() const
    {
        const int n = static_cast<int>(m_owner->m_Colors.size());
        return (n + Columns() - 1) / Columns();
    }
    // An empty label means no "Other..." row. The height 0 then drops out of Size, and HitTest,
    // Key and Paint use it as the test for the row.
    int OtherHeight() const { return m_owner->m_strOtherText.IsEmpty() ? 0 : kCell + 4; }
    // For 20 colours in 8 columns there are (20 + 7) / 8 = 3 rows, so the popup is 8 * 18 + 6 =
    // 150 wide and 3 * 18 + 6 = 60 high, or 82 high with the row of 18 + 4 below.
    CSize Size() const
    {
        return CSize(Columns() * kCell + 2 * kBorder, Rows() * kCell + 2 * kBorder + OtherHeight());
    }
    // Cells run left to right, then down. With 8 columns, cell 10 is column 2 of row 1 and covers
    // x 39 to 57 and y 21 to 39.
    CRect CellRect(int i) const
    {
        const int col = i % Columns();
        const int row = i / Columns();
        return CRect(kBorder + col * kCell, kBorder + row * kCell, kBorder + (col + 1) * kCell,
                     kBorder + (row + 1) * kCell);
    }
    CRect OtherRect() const
    {
        const CSize size = Size();
        return CRect(kBorder, size.cy - kBorder - OtherHeight(), size.cx - kBorder, size.cy - kBorder);
    }
    // The cell under a client point, -1 for "Other...", -2 for none.
    int HitTest(CPoint pt) const
    {
        for (int i = 0; i < static_cast<int>(m_owner->m_Colors.size()); ++i)
            if (CellRect(i).PtInRect(pt))
                return i;
        if (OtherHeight() > 0 && OtherRect().PtInRect(pt))
            return -1;
        return -2;
    }

    // The keys the button hands over while the palette is open: arrows move over the
    // cells (and to "Other..." below them), Return chooses, Escape closes.
    void Key(UINT key)
    {
        const int count = static_cast<int>(m_owner->m_Colors.size());
        const int cols = Columns();
        // The arrows work on this copy, while Return and Space test m_hot itself, so they choose
        // nothing until something is hot.
        int hot = m_hot;
        if (hot == -2) {
            // The first arrow starts at the current colour (or the first cell).
            const auto it = std::find(m_owner->m_Colors.begin(), m_owner->m_Colors.end(), m_owner->m_Color);
            hot = it == m_owner->m_Colors.end() ? 0 : static_cast<int>(it - m_owner->m_Colors.begin());
            if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
                SetHot(hot);
                return;
            }
        }
        switch (key) {
        case VK_ESCAPE:
            Close();
            return;
        case VK_RETURN:
        case VK_SPACE:
            if (m_hot >= -1)
                Choose(m_hot);
            return;
        case VK_LEFT:
            if (hot > 0)
                SetHot(hot - 1);
            return;
        case VK_RIGHT:
            if (hot >= 0 && hot + 1 < count)
                SetHot(hot + 1);
            return;
        case VK_UP:
            if (hot == -1)
                SetHot(std::max(0, count - 1));
            else if (hot - cols >= 0)
                SetHot(hot - cols);
            return;
        case VK_DOWN:
            // A step past the last cell goes to "Other...", also from above a shorter last row:
            // with 20 cells in 8 columns, down from 13 would be 21, so "Other..." is taken.
            if (hot >= 0 && hot + cols < count)
                SetHot(hot + cols);
            else if (hot >= 0 && OtherHeight() > 0)
                SetHot(-1);
            return;
        default:
            return;
        }
    }

    // Ends in PostNcDestroy, which deletes this object, so a caller must not touch a member
    // afterwards.
    void Close()
    {
        if (m_hWnd == nullptr)
            return;
        // Set before the release, because ReleaseCapture sends WM_CAPTURECHANGED straight back
        // here and that handler would otherwise post a second close.
        m_closing = true;
        if (::GetCapture() == m_hWnd)
            ReleaseCapture();
        DestroyWindow();
    }

protected:
    // Tells the button to drop its pointer, then frees the object. m_owner is null when the
    // button's destructor has cleared it.
    void PostNcDestroy() override
    {
        if (m_owner)
            m_owner->PopupGone();
        delete this;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE: {
            const int hot = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            if (hot != m_hot) {
                m_hot = hot;
                Invalidate(FALSE);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            CRect client;
            GetClientRect(&client);
            // With the mouse captured, presses outside the window arrive here too, with
            // coordinates outside the client area. A press inside waits for the button-up, and the
            // cell under the release is the one chosen.
            if (!client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
                Close();
            return 0;
        }
        case WM_LBUTTONUP: {
            const int hit = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            if (hit >= -1)
                Choose(hit);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE)
                Close();
            else if (wParam == VK_RETURN && m_hot >= -1)
                Choose(m_hot);
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the mouse to another window ends the palette, as a menu would.
            if (reinterpret_cast<HWND>(lParam) != m_hWnd && !m_closing)
                PostMessage(WM_CLOSE);
            return 0;
        case WM_CLOSE:
            Close();
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    void SetHot(int hot)
    {
        m_hot = hot;
        Invalidate(FALSE);
    }

    void Choose(int index)
    {
        // Copied out because Close deletes this object; after it just the local pointer may be
        // used.
        CMFCColorButton* owner = m_owner;
        Close();  // the palette goes first, so the colour dialog is not under it
        if (owner)
            owner->OnChoice(index);
    }

    void Paint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(&client, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        for (int i = 0; i < static_cast<int>(m_owner->m_Colors.size()); ++i) {
            CRect cell = CellRect(i);
            const COLORREF colour = m_owner->m_Colors[static_cast<size_t>(i)];
            if (i == m_hot || colour == m_owner->m_Color)
                dc.Draw3dRect(&cell, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            cell.DeflateRect(kSwatchInset, kSwatchInset);
            dc.FillSolidRect(&cell, colour);
            dc.Draw3dRect(&cell, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        }
        if (OtherHeight() > 0) {
            CRect other = OtherRect();
            dc.Draw3dRect(&other, m_hot == -1 ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT),
                          m_hot == -1 ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW));
            CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc.DrawText(m_owner->m_strOtherText, &other, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
            dc.SelectObject(old);
        }
    }

    CMFCColorButton* m_owner;
    int m_hot = -2;
    bool m_closing = false;

    friend class ::CMFCColorButton;
};

}  // namespace dyvex::ui

CMFCColorButton::CMFCColorButton()
{
    m_Colors.assign(std::begin(kDefaultColors), std::end(kDefaultColors));
}

CMFCColorButton::~CMFCColorButton()
{
    // Closing normally clears m_pPopup through PopupGone. If a popup still remains, it loses its
    // owner, so that its PostNcDestroy does not call into a dead button.
    ClosePalette();
    if (m_pPopup)
        m_pPopup->m_owner = nullptr;
}

void CMFCColorButton::SetColor(COLORREF color)
{
    m_Color = color;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Copies the entries as plain RGB values, so the palette object is not needed afterwards. A null
// palette leaves the present colours.
void CMFCColorButton::SetPalette(CPalette* pPalette)
{
    if (pPalette == nullptr)
        return;
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(pPalette->GetEntryCount()));
    pPalette->GetPaletteEntries(0, static_cast<UINT>(entries.size()), entries.data());
    m_Colors.clear();
    for (const PALETTEENTRY& e : entries)
        m_Colors.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
}

void CMFCColorButton::SetColumnsNumber(int nColumns)
{
    m_nColumns = std::max(0, nColumns);
}

void CMFCColorButton::EnableOtherButton(LPCTSTR lpszLabel, BOOL bAltColorDlg)
{
    m_strOtherText = lpszLabel ? lpszLabel : L"";
    m_bAltColorDlg = bAltColorDlg;
}

CWnd* CMFCColorButton::GetPaletteWnd() const
{
    return m_pPopup;
}

BOOL CMFCColorButton::OpenPalette()
{
    if (m_hWnd == nullptr)
        return FALSE;
    if (m_pPopup)
        return TRUE;
    auto* popup = new dyvex::ui::ColorPalettePopup(this);
    const CSize size = popup->Size();
    CRect button;
    GetWindowRect(&button);
    HWND top = GetAncestorTopLevel(m_hWnd);
    if (!popup->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, L"", WS_POPUP, button.left, button.bottom, size.cx,
                         size.cy, top, nullptr)) {
        delete popup;
        return FALSE;
    }
    m_pPopup = popup;
    // Shown without activation, so the focus stays on the button; its WM_KILLFOCUS would close the
    // palette again.
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    popup->SetCapture();
    return TRUE;
}

void CMFCColorButton::ClosePalette()
{
    if (m_pPopup)
        m_pPopup->Close();
}

void CMFCColorButton::PopupGone()
{
    m_pPopup = nullptr;
}

BOOL CMFCColorButton::OnOtherColor(COLORREF& color)
{
    CMFCColorDialog dialog(color, CC_RGBINIT | CC_FULLOPEN, GetParent());
    if (dialog.DoModal() != IDOK)
        return FALSE;
    color = dialog.GetColor();
    return TRUE;
}

// A cancelled dialog or an index out of range ends with no change and no notice. The colour is
// stored before the parent is told, so GetColor in its handler gives the new one.
void CMFCColorButton::OnChoice(int index)
{
    COLORREF colour = m_Color;
    if (index == -1) {
        if (!OnOtherColor(colour))
            return;
    } else if (index >= 0 && index < static_cast<int>(m_Colors.size())) {
        colour = m_Colors[static_cast<size_t>(index)];
    } else {
        return;
    }
    SetColor(colour);
    NotifyChosen();
}

// Sends the click in the usual form: control ID in the low word, BN_CLICKED in the high word. The
// parent may reflect it back to OnChildNotify during the send, and m_notifying keeps that from
// opening the palette again.
void CMFCColorButton::NotifyChosen()
{
    HWND parent = ::GetParent(m_hWnd);
    if (parent == nullptr)
        return;
    m_notifying = true;
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                   reinterpret_cast<LPARAM>(m_hWnd));
    m_notifying = false;
}

BOOL CMFCColorButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !m_notifying) {
        // The press opens the palette; the parent hears of the choice instead.
        OpenPalette();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CMFCButton::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CMFCColorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The popup belongs to the top-level window, not to the button, so it would outlast the button
    // if it were not closed here.
    case WM_DESTROY:
        ClosePalette();
        break;
    case WM_GETDLGCODE:
        // While the palette is open its keys (Escape, Return, the arrows) are ours,
        // not the dialog's.
        if (m_pPopup)
            return DLGC_WANTALLKEYS;
        break;
    case WM_KEYDOWN:
        if (m_pPopup) {
            // Key may close and delete the popup, so nothing after it uses m_pPopup. Returning 0
            // keeps Space and Return from pressing the button itself.
            m_pPopup->Key(static_cast<UINT>(wParam));
            return 0;
        }
        break;
    case WM_CHAR:
        if (m_pPopup)
            return 0;
        break;
    case WM_KILLFOCUS:
        ClosePalette();
        break;
    default:
        break;
    }
    return CMFCButton::WindowProc(message, wParam, lParam);
}

// In a 60 by 20 button the swatch covers x 3 to 45 and y 3 to 17, which leaves 12 pixels for the
// arrow.
void CMFCColorButton::OnDraw(CDC* pDC, const CRect& rect, UINT uiState)
{
    CRect swatch = rect;
    swatch.DeflateRect(kSwatchInset, kSwatchInset);
    swatch.right -= kArrowWidth;
    const bool disabled = (uiState & ODS_DISABLED) != 0;
    if (swatch.Width() > 0 && swatch.Height() > 0) {
        pDC->FillSolidRect(&swatch, disabled ? GetSysColor(COLOR_BTNFACE) : m_Color);
        pDC->Draw3dRect(&swatch, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    }
    // The drop-down arrow: a small triangle right of the swatch.
    const COLORREF arrow = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    const int cx = rect.right - kSwatchInset - kArrowWidth / 2;
    const int cy = rect.top + rect.Height() / 2;
    // Rows of 7, 5 and 3 pixels, each starting one pixel further right, make a triangle pointing
    // down.
    for (int i = 0; i < 3; ++i)
        pDC->FillSolidRect(cx - 3 + i, cy - 1 + i, 7 - 2 * i, 1, arrow);
}
