// CDocTemplate: the kind of a document (its document, frame and view classes, its menu
// and accelerators) and the list of its open documents. Opening a document needs
// windows, so that part is left to the window layer's templates.
#pragma once

#include <vector>

#include "platform/base/CmdTarget.h"
#include "platform/base/String.h"

class CDocument;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The parts of the template's string resource, separated by '\n' in the resource.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;

    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    POSITION GetFirstDocPosition() const;
    CDocument* GetNextDoc(POSITION& rPos) const;
    int GetDocumentCount() const { return static_cast<int>(m_docs.size()); }

    // A new document of the template's class, added to its list; null when the class
    // cannot be created dynamically.
    virtual CDocument* CreateNewDocument();
    // Opens a document in a new frame; the window layer provides it.
    virtual CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;
    // The template's string resource (m_nIDResource), loaded when first asked for.
    mutable CString m_strDocStrings;

private:
    std::vector<CDocument*> m_docs;
};
