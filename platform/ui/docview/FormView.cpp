/*
 * Builds a scrollable view out of a dialog template and gives it dialog keyboard handling. Create
 * finds the template, measures its font, makes the window and then the controls, and finally hands
 * the pixel size to the scrolling base class. The focus is remembered when the view is deactivated
 * and given back in OnSetFocus. A template given as data must be set before Create, which reads it
 * once.
 */
#include "platform/ui/docview/FormView.h"

#include <cstdint>

#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/ControlHost.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDTemplate(nIDTemplate)
{
}

// Only the pointer is stored, so a name given as a string must stay valid until Create has used
// it. Such a name leaves m_nIDTemplate at 0.
CFormView::CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(lpszTemplateName));
}

CFormView::~CFormView()
{
    // The window goes before the font, because its controls were given that font and may use it
    // until they are destroyed.
    if (m_hWnd)
        DestroyWindow();
    if (m_font)
        DeleteObject(m_font);
}

void CFormView::SetTemplate(const dyvex::DialogTemplate& dialogTemplate)
{
    m_ownTemplate = dialogTemplate;
    m_hasOwnTemplate = true;
}

const dyvex::DialogTemplate* CFormView::FindTemplate() const
{
    return dyvex::ui::FindTemplateFor(m_hasOwnTemplate ? &m_ownTemplate : nullptr, m_lpszTemplateName);
}

BOOL CFormView::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    const dyvex::DialogTemplate* t = FindTemplate();
    if (t == nullptr || m_hWnd != nullptr || pParentWnd == nullptr)
        return FALSE;
    // A font can be left from an earlier Create that failed; it is released before the member is
    // overwritten.
    if (m_font)
        DeleteObject(m_font);
    m_font = dyvex::ui::CreateTemplateFont(*t);
    // Template sizes are in dialog units, which depend on the font, so the font must exist before
    // the pixel size can be worked out.
    m_baseUnits = dyvex::ui::MeasureTemplateBaseUnits(m_font);
    const CRect size = DialogUnitsToPixels(0, 0, t->cx, t->cy, m_baseUnits);

    // A child dialog: the caller's child style and place, the template's own bits
    // that make sense for a child (no caption, no pop-up, no frame).
    const DWORD templateKeep = WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL | WS_BORDER;
    // The mask is applied last, so it also clears bits that came from the caller; a window cannot
    // be both child and pop-up.
    const DWORD style = (dwStyle | WS_CHILD | (t->style & templateKeep)) & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION);
    const CRect place(rect);
    if (!CreateEx(t->exStyle & WS_EX_CLIENTEDGE, dyvex::ui::kDialogClass, lpszWindowName, style, place.left,
                  place.top, place.Width(), place.Height(), pParentWnd->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(nID)), pContext))
        return FALSE;
    // Kept in a local so that the last line can ask whether this very window survived the creation
    // of its controls.
    const HWND self = m_hWnd;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    if (!dyvex::ui::CreateTemplateItems(self, *t, m_font, m_baseUnits))
        return FALSE;
    // Scrolling covers the template's area until the view says otherwise.
    SetScrollSizes(MM_TEXT, size.Size());
    return IsWindow(self) ? TRUE : FALSE;
}

void CFormView::OnInitialUpdate()
{
    // A form shows its members; a failed exchange here has nothing to go back to.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

// Nothing to paint: the form's content is its child controls, which draw themselves.
void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    if (CScrollView::PreTranslateMessage(pMsg))
        return TRUE;
    const bool keyOrMouse = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                            (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    // Only input can be an accelerator or a dialog key; other messages go on to normal dispatch.
    if (!keyOrMouse)
        return FALSE;
    // The dialog keys would eat the frames' accelerators: the frames go first.
    for (CFrameWnd* frame = GetParentFrame(); frame != nullptr; frame = frame->GetParentFrame()) {
        // Works from the innermost frame outwards and stops at the first that takes the message.
        if (frame->PreTranslateMessage(pMsg))
            return TRUE;
    }
    // Input for windows outside the form is left alone; otherwise Tab pressed elsewhere could move
    // the focus within this form.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return IsDialogMessageW(m_hWnd, pMsg);
}

void CFormView::OnSetFocus(CWnd*)
{
    // Back to the control that had the focus, else the first tab stop.
    HWND target = m_hWndFocus;
    // The remembered control may have been destroyed, or its handle may now belong to a window
    // elsewhere, so it must still exist and still be inside the form.
    if (target == nullptr || !::IsWindow(target) || !::IsChild(m_hWnd, target))
        target = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    if (target != nullptr)
        dyvex::ui::GotoDlgControl(target);
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (!bActivate) {
        // A focus outside the form does not overwrite the control remembered earlier.
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(m_hWnd, focus))
            m_hWndFocus = focus;
    }
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}
