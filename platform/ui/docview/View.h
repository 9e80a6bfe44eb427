// CView: a window that shows a document. It is the document's IDocView, so documents
// reach their views without knowing the window layer; commands it receives go to its
// own map, then to its document and the document's template.
#pragma once

#include "platform/base/CommandIds.h"
#include "platform/base/Document.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/core/Wnd.h"

class CDC;
class CDocTemplate;
class CFrameWnd;
class CScrollBar;
class CSplitterWnd;
class CView;

// What a frame needs to create its view: handed to LoadFrame and on to the view's
// WM_CREATE as the creation parameter.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// The style of a frame's views: a visible child with a border.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CView : public CWnd, public IDocView {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    // Leaves the document's list of views (which may close the document).
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    // The splitter the window is a pane of (frames/SplitterWnd.cpp); without bAnyState
    // only one that holds more than one pane.
    static CSplitterWnd* GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);
    // In a splitter, the view's bars are the splitter's shared bars of its row and
    // column, unless the view has bars of its own (frames/SplitterWnd.cpp).
    CScrollBar* GetScrollBarCtrl(int nBar) const override;

    // Called once the frame and all its views exist (WM_INITIALUPDATE); the default
    // updates the view from the document.
    virtual void OnInitialUpdate();
    // The document changed; the default repaints the view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The view became (or stopped being) its frame's active view; the active one
    // takes the focus.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // IDocView
    void OnUpdate(IDocView* pSender, LPARAM lHint, CObject* pHint) final;
    void CloseParentFrame() override;
    const void* GetParentFrameKey() const override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    // Whether the view deletes itself with its window. A frame or splitter that makes
    // a view from its run-time class sets it; a view that lives as a member or on the
    // stack (a view class a program also uses outside frames) clears it.
    BOOL m_bAutoDelete = TRUE;

protected:
    void PostNcDestroy() override;
    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()
};
