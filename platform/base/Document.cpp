/*
 * Holds the views of one document and carries it through new, open, save and close. Serialize
 * works on bytes in memory, so a file is read whole before the old contents go, and written whole
 * after storing. Adding or removing a view ends in OnChangedViewList, which starts OnCloseDocument
 * when the last view is gone, and that may delete the document. m_bClosing keeps the view removals
 * made during a close from starting another one.
 */
#include "platform/base/Document.h"

#include <algorithm>

#include "platform/base/Archive.h"
#include "platform/base/DocTemplate.h"
#include "platform/base/FileApi.h"
#include "platform/base/StringUtil.h"
#include "platform/base/TempFiles.h"
#include "platform/base/UiHooks.h"
#include "platform/base/WinError.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {

// A POSITION is the index of the next element, plus one, so null stays "past the end".
POSITION PositionOf(std::size_t index)
{
    return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1));
}

// Null wraps round to the largest size_t, which GetNextView rejects along with other positions
// past the end.
std::size_t IndexOf(POSITION pos)
{
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
}

} // namespace

CDocument::~CDocument()
{
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCWSTR lpszTitle)
{
    m_strTitle = lpszTitle;
}

void CDocument::SetPathName(LPCWSTR lpszPathName, BOOL)
{
    m_strPathName = lpszPathName;
    // The title is taken from the path while it is still empty, so a title set earlier stays.
    // "/home/a.txt" has its last slash at 5 and gives "a.txt"; without a slash ReverseFind returns
    // -1 and the whole path is used.
    if (m_strTitle.IsEmpty() && !m_strPathName.IsEmpty()) {
        int slash = m_strPathName.ReverseFind(L'/');
        SetTitle(m_strPathName.Mid(slash + 1));
    }
}

void CDocument::AddView(IDocView* pView)
{
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    OnChangedViewList();
}

void CDocument::RemoveView(IDocView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    // This may delete the document when the last view has gone, so nothing may touch a member
    // after it, and a caller of RemoveView must not count on the document still being there.
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_views.empty() ? nullptr : PositionOf(0);
}

IDocView* CDocument::GetNextView(POSITION& rPosition) const
{
    std::size_t index = IndexOf(rPosition);
    if (!rPosition || index >= m_views.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = index + 1 < m_views.size() ? PositionOf(index + 1) : nullptr;
    return m_views[index];
}

void CDocument::UpdateAllViews(IDocView* pSender, LPARAM lHint, CObject* pHint)
{
    // A view may add or remove views while it updates: walk a copy.
    const std::vector<IDocView*> views = m_views;
    // The copy can hold views that an earlier OnUpdate removed and perhaps destroyed, so each is
    // looked up in the live list before it is called.
    for (IDocView* view : views)
        if (view != pSender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    // Comes after DeleteContents, so a flag raised by an override while clearing does not remain.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCWSTR lpszPathName)
{
    std::vector<BYTE> bytes;
    HANDLE file = CreateFileW(lpszPathName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BYTE chunk[65536];
    DWORD got = 0;
    BOOL ok = TRUE;
    // A read that succeeds with 0 bytes is the end of the file; a failed read leaves ok FALSE.
    // Both failures so far, opening and reading, return before DeleteContents and keep the old
    // contents.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    if (!ok)
        return FALSE;
    DeleteContents();
    CArchive ar(bytes, CArchive::load);
    Serialize(ar);
    // The old contents are already gone here, so a failed load leaves an emptied document instead
    // of a half-filled one.
    if (ar.HasFailed()) {
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCWSTR lpszPathName)
{
    std::vector<BYTE> bytes;
    {
        // The inner block destroys the archive before bytes is written out.
        CArchive ar(bytes, CArchive::store);
        Serialize(ar);
    }
    // The file is replaced only once the new contents are safely on disk.
    if (!dyvex::ReplaceFileAtomically(lpszPathName, bytes.data(), bytes.size()))
        return FALSE;
    // Reached only after the file was replaced; a failed save keeps the document modified, so
    // SaveModified will ask again.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // SaveModified passes this FALSE on, so answering Yes for a document without a path stops the
    // close instead of losing the data.
    if (m_strPathName.IsEmpty())
        return FALSE;
    return OnSaveDocument(m_strPathName);
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty())
        name = L"Untitled";
    CString prompt = dyvex::FormatMessagePlaceholders(L"Save changes to %1?", {name.GetString()});
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES: return DoFileSave();
    case IDNO: return TRUE;
    default: return FALSE;
    }
}

BOOL CDocument::CanCloseFrame(const void* pFrameKey)
{
    // Another frame still shows the document: closing this one loses nothing.
    for (IDocView* view : m_views)
        if (view->GetParentFrameKey() != pFrameKey)
            return TRUE;
    // Reached when all views are in the closing frame, or there are none.
    return SaveModified();
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

void CDocument::OnCloseDocument()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    const std::vector<IDocView*> views = m_views;
    for (IDocView* view : views)
        view->OnDocumentClosing();
    std::vector<const void*> closedFrames;
    // With views A and B in one frame and C in another, closing A's frame normally takes B away
    // too, and C comes next. If B is still listed, its frame key is already in closedFrames, so B
    // is dropped without a second close. The direct erase does not go through OnChangedViewList.
    while (!m_views.empty()) {
        IDocView* view = m_views.front();
        const void* frame = view->GetParentFrameKey();
        if (std::find(closedFrames.begin(), closedFrames.end(), frame) == closedFrames.end()) {
            closedFrames.push_back(frame);
            view->CloseParentFrame();
        }
        // A view whose frame did not take it away is let go here, so the loop ends.
        if (!m_views.empty() && m_views.front() == view)
            m_views.erase(m_views.begin());
    }
    // Must run before the delete: in ~CDocument a derived class's override could no longer be
    // reached.
    DeleteContents();
    // Lets a document that its caller owns be closed again later.
    m_bClosing = false;
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return dyvex::RouteDocumentCmdMsg(this, m_pDocTemplate, nID, nCode, pExtra, pHandlerInfo);
}
