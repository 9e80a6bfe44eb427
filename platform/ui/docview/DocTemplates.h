// CMultiDocTemplate opens each document in a new frame made through the run-time
// classes it was given; CDocManager is the application's list of templates.
#pragma once

#include <vector>

#include "platform/base/DocTemplate.h"
#include "platform/base/Document.h"

class CFrameWnd;

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    // Loads the shared menu and accelerators of nIDResource (kept for the frames).
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    ~CMultiDocTemplate() override;

    // Creates the document, then its frame (LoadFrame with the template's id, which
    // creates the view), then opens or initialises the document and shows the frame.
    // Null (with nothing left behind) when a step fails.
    CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* pDocument);

protected:
    UINT m_nUntitledCount = 0;
};

class CDocManager {
public:
    CDocManager() = default;
    // Deletes the templates (and so their documents' lists).
    ~CDocManager();
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetOpenDocumentCount() const;
    // The document already open under the path, else a new one from the template
    // whose filter extension matches (the first template otherwise).
    CDocument* OpenDocumentFile(LPCWSTR lpszFileName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

private:
    std::vector<CDocTemplate*> m_templates;
};
