// CDocument: the data of one open comparison, shown by one or more views. The views are
// window classes of platform/ui, so the document reaches them only through IDocView.
#pragma once

#include <vector>

#include "platform/base/CmdTarget.h"
#include "platform/base/String.h"

class CDocTemplate;
class CDocument;

// What a document needs of a view. ui's CView implements it; documents talk to their
// own kinds of views through the interfaces of their subsystem.
class IDocView {
public:
    virtual ~IDocView() = default;
    // The document changed; pSender is the view that made the change (or null).
    virtual void OnUpdate(IDocView* pSender, LPARAM lHint, CObject* pHint) = 0;
    // The document is about to close its frames.
    virtual void OnDocumentClosing() {}
    // Closes the frame that holds this view (which destroys the view and removes it
    // from the document).
    virtual void CloseParentFrame() = 0;
    // Views in one frame answer the same key, so the frame is closed once.
    virtual const void* GetParentFrameKey() const { return this; }
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCWSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU = TRUE);

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // Views, in the order they were added. POSITION walks them as the framework's
    // lists do: null once past the last view.
    void AddView(IDocView* pView);
    void RemoveView(IDocView* pView);
    POSITION GetFirstViewPosition() const;
    IDocView* GetNextView(POSITION& rPosition) const;
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    void UpdateAllViews(IDocView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    // Framework slots.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCWSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCWSTR lpszPathName);
    // Closes every frame that shows the document (each once), then deletes the
    // document when m_bAutoDelete is set.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Asked before the document closes: TRUE lets the close go on. The default asks
    // whether to save a modified document (Yes saves, No discards, Cancel stays).
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(const void* pFrameKey);
    // Called after a view was added or removed; the last view gone closes the document.
    virtual void OnChangedViewList();

    // Commands go to the document's own map, then to its template.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Deleted together with its last view, unless a caller owns it.
    BOOL m_bAutoDelete = TRUE;

protected:
    // Writes the document under its path name; FALSE when it has none or the save failed.
    virtual BOOL DoFileSave();

    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;

private:
    friend class CDocTemplate;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<IDocView*> m_views;
    bool m_bClosing = false;
};
