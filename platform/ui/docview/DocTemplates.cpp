/*
 * Opens documents in frames of their own and keeps the application's list of templates. A path
 * given to the manager is first looked up among the open documents; if none has it, a template is
 * chosen by extension and its OpenDocumentFile builds document, frame and contents in that order.
 * Until the frame exists a failure is undone by deleting the document, afterwards by destroying
 * the frame window. The manager owns its templates, so one added to it must be a heap object
 * nobody else deletes.
 */
#include "platform/ui/docview/DocTemplates.h"

#include <algorithm>

#include "platform/base/Accel.h"
#include "platform/base/Menu.h"
#include "platform/base/Module.h"
#include "platform/base/StringUtil.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/FrameWnd.h"

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {
// A position is the index plus one: index 0 becomes 1, which leaves null free to mean the end of
// the list.
POSITION PositionOf(std::size_t index)
{
    return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1));
}
// The reverse of PositionOf. Null wraps round to the largest size_t, so callers must test for null
// or check the range before using the result.
std::size_t IndexOf(POSITION pos)
{
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
}
}  // namespace

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    // Either load may give null when the id has no such resource; the destructor therefore tests
    // each handle.
    m_hMenuShared = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    m_hAccelTable = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    if (m_hMenuShared)
        DestroyMenu(m_hMenuShared);
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

CFrameWnd* CMultiDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (m_pFrameClass == nullptr)
        return nullptr;
    // The context travels through LoadFrame to the code that makes the view, telling it which view
    // class to create and which document to attach.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    // The run-time class may create nothing, or an object that is not a frame. The original
    // pointer is deleted, since the cast one is null; deleting null does nothing.
    if (frame == nullptr) {
        delete object;
        return nullptr;
    }
    // A frame that fails to load has deleted itself.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CMultiDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = L"Untitled";
    // The counter belongs to this template, so templates number independently. With the name
    // "Untitled" and a count of 0, the first call gives "Untitled1" and the next "Untitled2".
    ++m_nUntitledCount;
    pDocument->SetTitle(name + CString(std::to_wstring(m_nUntitledCount).c_str()));
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (doc == nullptr)
        return nullptr;
    // While its frame is made, a view failing must not take the document with it.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    // Put back before anything below can fail, because the later failure path relies on
    // auto-delete.
    doc->m_bAutoDelete = autoDelete;
    if (frame == nullptr) {
        // With auto-delete off, the document outlived the failed frame, so it has to be deleted by
        // hand here.
        delete doc;
        return nullptr;
    }
    HWND hFrame = frame->m_hWnd;
    BOOL ok;
    if (lpszPathName == nullptr) {
        // The title comes before OnNewDocument, which leaves an override of that free to replace
        // it.
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(lpszPathName);
        if (ok)
            doc->SetPathName(lpszPathName);
    }
    if (!ok) {
        // Destroying the frame removes the last view, which deletes the document.
        ::DestroyWindow(hFrame);
        return nullptr;
    }
    // Runs only once the document has its contents, so the views' first update shows loaded data.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

// ---- CDocManager ---------------------------------------------------------------------------

CDocManager::~CDocManager()
{
    for (CDocTemplate* tmpl : m_templates)
        delete tmpl;
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // Null is ignored, and so is a template already in the list: held twice, it would be deleted
    // twice by the destructor.
    if (pTemplate && std::find(m_templates.begin(), m_templates.end(), pTemplate) == m_templates.end())
        m_templates.push_back(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    return m_templates.empty() ? nullptr : PositionOf(0);
}

// Returns the template at pos and moves pos on. With two templates, position 1 returns index 0 and
// becomes 2; position 2 returns index 1 and becomes null, which ends the caller's loop.
CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
    std::size_t index = IndexOf(pos);
    if (!pos || index >= m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = index + 1 < m_templates.size() ? PositionOf(index + 1) : nullptr;
    return m_templates[index];
}

int CDocManager::GetOpenDocumentCount() const
{
    int count = 0;
    for (CDocTemplate* tmpl : m_templates)
        count += tmpl->GetDocumentCount();
    return count;
}

CDocument* CDocManager::OpenDocumentFile(LPCWSTR lpszFileName)
{
    if (m_templates.empty() || lpszFileName == nullptr)
        return nullptr;
    // Documents without a path, such as new ones, never count as a match.
    for (CDocTemplate* tmpl : m_templates) {
        for (POSITION pos = tmpl->GetFirstDocPosition(); pos;) {
            CDocument* doc = tmpl->GetNextDoc(pos);
            if (doc && !doc->GetPathName().IsEmpty() && doc->GetPathName() == lpszFileName)
                return doc;
        }
    }
    CString name(lpszFileName);
    CDocTemplate* chosen = m_templates.front();
    for (CDocTemplate* tmpl : m_templates) {
        CString ext;
        // Case is ignored: for ".txt" and "NOTES.TXT" the last four characters match. An empty
        // extension has to be skipped, since an empty tail would match every name. The first match
        // in the order of adding wins.
        if (tmpl->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty() && name.GetLength() >= ext.GetLength() &&
            name.Right(ext.GetLength()).CompareNoCase(ext) == 0) {
            chosen = tmpl;
            break;
        }
    }
    return chosen->OpenDocumentFile(lpszFileName);
}

BOOL CDocManager::SaveAllModified()
{
    for (CDocTemplate* tmpl : m_templates) {
        // The documents are gathered first, so no list position is held while SaveModified runs.
        std::vector<CDocument*> docs;
        for (POSITION pos = tmpl->GetFirstDocPosition(); pos;)
            docs.push_back(tmpl->GetNextDoc(pos));
        // The first refusal ends the whole pass; documents handled before it stay as SaveModified
        // left them.
        for (CDocument* doc : docs)
            if (doc && !doc->SaveModified())
                return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL)
{
    for (CDocTemplate* tmpl : m_templates) {
        // Closing a document removes it from the list: take the first until none is left.
        while (tmpl->GetDocumentCount() > 0) {
            POSITION pos = tmpl->GetFirstDocPosition();
            CDocument* doc = tmpl->GetNextDoc(pos);
            if (doc == nullptr)
                break;
            // The count shows whether the close removed the document. From 2 to 1 it did, and doc
            // may already be deleted, so it is not touched again. Still at 2, it is removed by
            // hand; without that the loop would take the same document for ever.
            int before = tmpl->GetDocumentCount();
            doc->OnCloseDocument();
            if (tmpl->GetDocumentCount() >= before) {
                // A document its owner keeps (no auto-delete) leaves the list here.
                tmpl->RemoveDocument(doc);
            }
        }
    }
}
