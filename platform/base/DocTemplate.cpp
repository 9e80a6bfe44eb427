/*
 * Keeps the list of open documents of one kind and creates new ones from a runtime class. The list
 * holds plain pointers and a document points back at its template, so the two sides must change
 * together: AddDocument and RemoveDocument set both, and whichever object dies first clears the
 * other's link.
 */
#include "platform/base/DocTemplate.h"

#include <algorithm>

#include "platform/base/Document.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

// The documents are not deleted here. With the back pointer cleared, a later ~CDocument skips its
// RemoveDocument call.
CDocTemplate::~CDocTemplate()
{
    // The documents outlive nothing that refers to a dead template.
    for (CDocument* doc : m_docs)
        doc->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
    // Skips one '\n' per index. In "Main\nDoc\n\nText", index 1 starts at 5 and ends at 8, giving
    // "Doc"; index 2 is an empty part and returns FALSE, as a missing part does.
    int start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        int next = m_strDocStrings.Find(L'\n', start);
        if (next < 0) {
            rString.Empty();
            return FALSE;
        }
        start = next + 1;
    }
    int end = m_strDocStrings.Find(L'\n', start);
    rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    if (!pDoc || std::find(m_docs.begin(), m_docs.end(), pDoc) != m_docs.end())
        return;
    m_docs.push_back(pDoc);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    auto it = std::find(m_docs.begin(), m_docs.end(), pDoc);
    if (it == m_docs.end())
        return;
    m_docs.erase(it);
    pDoc->m_pDocTemplate = nullptr;
}

POSITION CDocTemplate::GetFirstDocPosition() const
{
    return m_docs.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

CDocument* CDocTemplate::GetNextDoc(POSITION& rPos) const
{
    // A position is the index plus one: two documents give 1, 2, then null. Removing a document
    // during a walk shifts the later ones, so a position held across it points one further on.
    std::size_t index = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(rPos));
    if (index == 0 || index > m_docs.size()) {
        rPos = nullptr;
        return nullptr;
    }
    rPos = index < m_docs.size() ? reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1)) : nullptr;
    return m_docs[index - 1];
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    // Null also when the class made an object that is not a CDocument; that object is freed here.
    if (!doc) {
        delete object;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}
