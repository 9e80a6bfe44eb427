/*
 * Checks how a document works with its views, its template and the "save changes" question. Fake
 * views, documents and templates write to a shared event list, so tests can compare the exact
 * order of updates, closing and deletion. A view registers with its document when constructed and
 * leaves through Detach; losing the last view deletes a document that has auto-delete on. Tests
 * that keep the document on the stack or delete it themselves therefore turn that off first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/DocTemplate.h"
#include "platform/base/Document.h"
#include "platform/base/MessageMap.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"

namespace {

std::vector<std::string> g_events;

class FakeView : public IDocView {
public:
    FakeView(std::string name, CDocument* doc, const void* frame) : m_name(std::move(name)), m_doc(doc), m_frame(frame)
    {
        // Registers the view at once, so the order of construction is the order in which updates
        // and closing reach the views.
        m_doc->AddView(this);
    }
    void OnUpdate(IDocView*, LPARAM lHint, CObject*) override
    {
        g_events.push_back(m_name + ".update " + std::to_string(lHint));
    }
    void OnDocumentClosing() override { g_events.push_back(m_name + ".closing"); }
    void CloseParentFrame() override
    {
        // Logged once per frame, not per view: it is the document that picks one view of each
        // frame to call.
        g_events.push_back(m_name + ".closeframe");
        // Closing a frame destroys every view in it.
        for (FakeView* v : *s_all)
            if (v->m_frame == m_frame && v->m_doc)
                v->Detach();
    }
    const void* GetParentFrameKey() const override { return m_frame; }
    // Clears the pointer before leaving the document, so the loop in CloseParentFrame cannot
    // detach the same view twice. The document may be deleted inside RemoveView, so nothing may
    // touch it afterwards.
    void Detach()
    {
        CDocument* doc = m_doc;
        m_doc = nullptr;
        doc->RemoveView(this);
    }

    // Points at the running test's list, set in SetUp, so a view can find the others in its frame.
    static std::vector<FakeView*>* s_all;

private:
    std::string m_name;
    CDocument* m_doc;
    const void* m_frame;
};
std::vector<FakeView*>* FakeView::s_all = nullptr;

class NotesDocument : public CDocument {
    DECLARE_DYNCREATE(NotesDocument)
public:
    // Counts living documents, which lets a test prove that one deleted itself without touching
    // the freed object.
    NotesDocument() { ++s_live; }
    ~NotesDocument() override
    {
        --s_live;
        g_events.push_back("doc.deleted");
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_text;
        else
            ar >> m_text;
    }
    // Only logs; the text stays as it was.
    void DeleteContents() override { g_events.push_back("doc.deletecontents"); }

    CString m_text;
    static int s_live;
};
IMPLEMENT_DYNCREATE(NotesDocument, CDocument)
int NotesDocument::s_live = 0;

class NotesTemplate : public CDocTemplate {
public:
    // 7001 is the id under which the template's strings are looked up. No frame or view class is
    // given, as only the documents are tested.
    NotesTemplate() : CDocTemplate(7001, RUNTIME_CLASS(NotesDocument), nullptr, nullptr) {}
    CDocument* OpenDocumentFile(LPCWSTR, BOOL) override { return nullptr; }
};

class ScriptedAnswer : public dyvex::IModalResponder {
public:
    explicit ScriptedAnswer(int answer) : m_answer(answer) {}
    // Keeps the text and type of the question, so a test can check what was asked as well as what
    // the answer led to.
    int OnMessageBox(const CString& text, const CString&, UINT type) override
    {
        m_text = text;
        m_type = type;
        return m_answer;
    }
    int m_answer;
    CString m_text;
    UINT m_type = 0;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        FakeView::s_all = &m_views;
    }
    FakeView& View(const std::string& name, CDocument* doc, const void* frame)
    {
        m_owned.push_back(std::make_unique<FakeView>(name, doc, frame));
        m_views.push_back(m_owned.back().get());
        return *m_owned.back();
    }
    std::vector<std::unique_ptr<FakeView>> m_owned;
    std::vector<FakeView*> m_views;
    // Only their addresses count, as two distinct frame keys.
    int m_frameA = 0, m_frameB = 0;
};

TEST_F(DocumentTest, UpdateReachesEveryViewButTheSender)
{
    auto* doc = new NotesDocument;
    doc->m_bAutoDelete = FALSE;
    FakeView& left = View("left", doc, &m_frameA);
    View("right", doc, &m_frameA);
    View("graph", doc, &m_frameB);
    // "left" is the sender and is skipped, though "right" in the same frame is still updated.
    doc->UpdateAllViews(&left, 3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"right.update 3", "graph.update 3"}));

    POSITION pos = doc->GetFirstViewPosition();
    int count = 0;
    // GetNextView moves the position on, and it becomes null after the last view.
    while (pos)
        count += doc->GetNextView(pos) != nullptr;
    EXPECT_EQ(count, 3);
    // Views must leave before the delete, since each still holds a pointer to the document.
    for (FakeView* v : m_views)
        v->Detach();
    delete doc;
}

TEST_F(DocumentTest, ClosingClosesEachFrameOnceThenDeletesTheDocument)
{
    auto* doc = new NotesDocument;
    View("left", doc, &m_frameA);
    View("right", doc, &m_frameA);
    View("graph", doc, &m_frameB);
    // The document deletes itself here and must not be used afterwards. "left" and "right" share a
    // frame, and closing it through "left" detaches both, so "right" gets no close call of its
    // own.
    doc->OnCloseDocument();
    EXPECT_EQ(g_events, (std::vector<std::string>{"left.closing", "right.closing", "graph.closing", "left.closeframe",
                                                  "graph.closeframe", "doc.deletecontents", "doc.deleted"}));
    EXPECT_EQ(NotesDocument::s_live, 0);
}

TEST_F(DocumentTest, RemovingTheLastViewClosesAnAutoDeleteDocument)
{
    auto* doc = new NotesDocument;
    FakeView& only = View("only", doc, &m_frameA);
    only.Detach();
    EXPECT_EQ(NotesDocument::s_live, 0);
}

TEST_F(DocumentTest, SaveModifiedFollowsTheAnswer)
{
    const CString path = dyvex::GetPrivateTempFolder() + L"notes.bin";
    struct Case {
        int answer;
        BOOL expected;
        bool saved;
    };
    // The file is removed at the start of each round; otherwise the one saved for IDYES would make
    // the later rereads succeed.
    for (const Case& c : {Case{IDYES, TRUE, true}, Case{IDNO, TRUE, false}, Case{IDCANCEL, FALSE, false}}) {
        ::remove(dyvex::PathToNative(path).c_str());
        NotesDocument doc;
        doc.m_bAutoDelete = FALSE;
        doc.SetPathName(path);
        doc.m_text = L"kept";
        doc.SetModifiedFlag();
        ScriptedAnswer answer(c.answer);
        // Sends message boxes to the scripted answer until the end of this round.
        dyvex::ScopedResponder scope(answer);
        EXPECT_EQ(doc.SaveModified(), c.expected) << c.answer;
        EXPECT_EQ(answer.m_text, L"Save changes to " + path + L"?");
        // The low four bits hold the choice of buttons; icon and other flags are left out of the
        // comparison.
        EXPECT_EQ(answer.m_type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
        // Answering no allows the close but leaves the document marked as modified.
        EXPECT_EQ(doc.IsModified(), !c.saved);

        NotesDocument reread;
        reread.m_bAutoDelete = FALSE;
        // Without a save there is no file, so opening fails; this checks the disk and not only the
        // flag.
        EXPECT_EQ(reread.OnOpenDocument(path), c.saved ? TRUE : FALSE);
        if (c.saved) {
            EXPECT_EQ(reread.m_text, L"kept");
        }
    }
}

TEST_F(DocumentTest, UnmodifiedDocumentClosesWithoutAsking)
{
    // No answer is prepared, so the check below fails if a question was asked.
    dyvex::StrictResponder strict;
    NotesDocument doc;
    doc.m_bAutoDelete = FALSE;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(strict.Empty()) << strict.Describe().GetString();
}

TEST_F(DocumentTest, TemplateKeepsItsDocumentsAndStrings)
{
    dyvex::SetStringTableLookup([](UINT id, std::wstring& out) {
        if (id != 7001)
            return false;
        // Parts are separated by line breaks and picked by position: the first is empty, so the
        // window title is reported as missing, the second is "Notes" and the seventh "Notes
        // Document".
        out = L"\nNotes\nNotes\n\n\nDyvex.Notes\nNotes Document";
        return true;
    });
    NotesTemplate tmpl;
    CDocument* a = tmpl.CreateNewDocument();
    CDocument* b = tmpl.CreateNewDocument();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsKindOf(RUNTIME_CLASS(NotesDocument)));
    EXPECT_EQ(a->GetDocTemplate(), &tmpl);
    EXPECT_EQ(tmpl.GetDocumentCount(), 2);
    CString s;
    EXPECT_TRUE(tmpl.GetDocString(s, CDocTemplate::docName));
    EXPECT_EQ(s, L"Notes");
    EXPECT_TRUE(tmpl.GetDocString(s, CDocTemplate::regFileTypeName));
    EXPECT_EQ(s, L"Notes Document");
    EXPECT_FALSE(tmpl.GetDocString(s, CDocTemplate::windowTitle));
    // Deleting a document takes it off its template's list, so the count drops and "b" becomes the
    // first.
    delete a;
    EXPECT_EQ(tmpl.GetDocumentCount(), 1);
    POSITION pos = tmpl.GetFirstDocPosition();
    EXPECT_EQ(tmpl.GetNextDoc(pos), b);
    EXPECT_EQ(pos, nullptr);
    delete b;
    // The lookup is shared beyond this test, so it is taken out again at the end.
    dyvex::SetStringTableLookup(nullptr);
}

} // namespace
