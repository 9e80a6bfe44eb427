/*
 * Joins a combo box to the browse control that takes over its edit field. AttachBrowseControl
 * makes the connection, and the cue, highlight and partner setters pass their values on to that
 * control. Partner links are kept twice, between the boxes and between their browse controls, and
 * SetPartners keeps both in step.
 */
#include "controls/ComboBoxCustom.h"

#include "platform/base/Styles.h"
#include "platform/ui/frames/FrameWnd.h"

IMPLEMENT_DYNAMIC(CComboBoxCustom, CAutoFilterComboBox)

BEGIN_MESSAGE_MAP(CComboBoxCustom, CAutoFilterComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

CComboBoxCustom::CComboBoxCustom() : CAutoFilterComboBox(true, true), m_browse(std::make_unique<CMFCEditBrowseCtrlEx>())
{
}

CComboBoxCustom::~CComboBoxCustom()
{
    // The edit goes before the box that holds it.
    if (m_browse && m_browse->m_hWnd)
        m_browse->UnsubclassWindow();
}

BOOL CComboBoxCustom::PreCreateWindow(CREATESTRUCT& cs)
{
    // The caller's style is replaced, not extended. CBS_DROPDOWN is what gives the box the edit
    // child that AttachBrowseControl looks for.
    cs.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
    return CAutoFilterComboBox::PreCreateWindow(cs);
}

int CComboBoxCustom::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CAutoFilterComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    AttachBrowseControl();
    return 0;
}

void CComboBoxCustom::PreSubclassWindow()
{
    CAutoFilterComboBox::PreSubclassWindow();
    AttachBrowseControl();
}

// Runs from PreSubclassWindow and again from OnCreate, because the edit may not exist yet at the
// first call while a box is being created. The null test makes the repeat harmless.
void CComboBoxCustom::AttachBrowseControl()
{
    if (m_browse->m_hWnd == nullptr) {
        if (CWnd* edit = GetWindow(GW_CHILD); edit && edit->m_hWnd)
            m_browse->SubclassWindow(edit->m_hWnd);
    }
    if (m_browse->m_hWnd)
        m_browse->EnableBrowseButton(TRUE, L"...");
    if (CFrameWnd* frame = GetParentFrame())
        m_parentFrame = frame->m_hWnd;
}

CWnd* CComboBoxCustom::GetParentFrameWnd() const
{
    // The frame is kept as a handle, so a frame destroyed in the meantime yields null and not a
    // dangling pointer.
    return ::IsWindow(m_parentFrame) ? CWnd::FromHandle(m_parentFrame) : nullptr;
}

void CComboBoxCustom::SetParentFrameWnd(CWnd* frame) { m_parentFrame = frame ? frame->m_hWnd : nullptr; }

void CComboBoxCustom::SetPartners(CComboBoxCustom* first, CComboBoxCustom* second, BOOL linkBack)
{
    m_partner1 = first;
    m_partner2 = second;
    m_browse->SetPartners(first ? first->m_browse.get() : nullptr, second ? second->m_browse.get() : nullptr);
    if (!linkBack)
        return;
    // Linking A to B and C gives B the partners A and C, and C the partners A and B. FALSE stops
    // the calls from going round in circles.
    if (first)
        first->SetPartners(this, second, FALSE);
    if (second)
        second->SetPartners(this, first, FALSE);
}

void CComboBoxCustom::SetCueText(const CString& text) { m_browse->SetCueText(text); }

void CComboBoxCustom::SetHighlight(BOOL highlight) { m_browse->SetHighlight(highlight); }
