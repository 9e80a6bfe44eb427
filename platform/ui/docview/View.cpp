/*
 * Links a window to a document for the time the view exists. WM_CREATE takes the document from the
 * creation context and joins its list of views; the destructor leaves that list, so the link
 * outlasts the window itself. The frame is told of activation by mouse clicks and on destroy.
 * Changes in the document arrive through the IDocView overload of OnUpdate, end in a repaint, and
 * OnPaint then prepares the context before it draws.
 */
#include "platform/ui/docview/View.h"

#include "platform/base/MessageMap.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/gdi/DC.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // The pointer is cleared first, so whatever RemoveView sets off finds a view that no longer
    // names the document.
    if (CDocument* doc = m_pDocument) {
        m_pDocument = nullptr;
        doc->RemoveView(this);
    }
}

CFrameWnd* CView::GetParentFrame() const
{
    return CWnd::GetParentFrame();
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // Views get double clicks (the default class has CS_DBLCLKS).
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A failed base creation returns before the document hears of the view, so there is nothing to
    // undo.
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (context && context->m_pCurrentDoc) {
        m_pDocument = context->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return 0;
}

void CView::OnDestroy()
{
    // The frame must not keep a window that is going away as its active view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // Views are made by their frame through their run-time class and die with their
    // window.
    if (m_bAutoDelete)
        delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*) {}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A window that refuses activation gets neither the active view's role nor the focus.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame()) {
        if (frame->GetActiveView() != this)
            frame->SetActiveView(this);
        else if (::GetFocus() != m_hWnd)
            SetFocus();
    }
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    // The cast picks the CView overload; a plain nullptr would fit both OnUpdate overloads and not
    // compile.
    OnUpdate(static_cast<CView*>(nullptr), 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnUpdate(IDocView* pSender, LPARAM lHint, CObject* pHint)
{
    // A sender that is not a CView reaches the virtual overload as null.
    OnUpdate(dynamic_cast<CView*>(pSender), lHint, pHint);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (bActivate && pActivateView == this && ::GetFocus() != m_hWnd)
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return dyvex::RouteViewCmdMsg(this, m_pDocument, nID, nCode, pExtra, pHandlerInfo);
}

void CView::CloseParentFrame()
{
    // The document closes its frames itself: the frame goes without asking again.
    if (CFrameWnd* frame = GetParentFrame())
        frame->DestroyWindow();
    else
        DestroyWindow();
}

const void* CView::GetParentFrameKey() const
{
    // Views of one frame return the same address, so they can be grouped by it; a view without a
    // frame counts as its own group.
    CFrameWnd* frame = GetParentFrame();
    return frame ? static_cast<const void*>(frame) : static_cast<const void*>(this);
}
