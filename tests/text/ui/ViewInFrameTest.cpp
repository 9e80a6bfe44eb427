// An editor view as a document template's view: it becomes the frame's active view,
// commands reach its document, and typing into it leaves the tab's label alone.
#include <gtest/gtest.h>

#include "platform/base/Resources.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCTabCtrl.h"
#include "settings/AppSettings.h"
#include "tests/platform/ui/FrameTestSupport.h"
#include "text/ui/VxEditView.h"
#include "EditTestBuffer.h"

using dyvex::test::CEditTestBuffer;

namespace {

// Builds a tabbed main frame with one document template, opens an empty document through it and
// checks the view that comes out. The template creates document, child frame and view by itself,
// so the test reaches them through two globals: one hands the buffer to the view, the other counts
// the commands that arrive at the document. Both are set before anything is opened.
constexpr UINT IDR_VIEW_MAIN = 7200;
constexpr UINT IDR_VIEW_DOC = 7201;
constexpr UINT ID_CMD_DOC_ONLY = 33101;

int g_docCommands = 0;

class TextDoc : public CDocument {
    DECLARE_DYNCREATE(TextDoc)
public:
    void OnDocOnly() { ++g_docCommands; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TextDoc, CDocument)
BEGIN_MESSAGE_MAP(TextDoc, CDocument)
    ON_COMMAND(ID_CMD_DOC_ONLY, &TextDoc::OnDocOnly)
END_MESSAGE_MAP()

// The view finds its text as the compare views do: through LocateBuffer.
CEditTestBuffer* g_buffer = nullptr;
// Created through its runtime class, so no buffer can be passed to a constructor; the global must
// point to one before a document is opened.
class DocEditView : public CVxEditView {
    DECLARE_DYNCREATE(DocEditView)
public:
    CBaseTextBuffer* LocateBuffer() override { return g_buffer; }
};
IMPLEMENT_DYNCREATE(DocEditView, CVxEditView)

class TextChild : public CMDIChildWndEx {
    DECLARE_DYNCREATE(TextChild)
};
IMPLEMENT_DYNCREATE(TextChild, CMDIChildWndEx)

class TextMain : public CMDIFrameWndEx {};

// The fields of the document string are separated by line feeds. The first, the window title, is
// empty, and the document name is "Text".
const dyvex::StringTableRegistration kStrings{
    {IDR_VIEW_MAIN, L"View Test"},
    {IDR_VIEW_DOC, L"\nText\nText"},
};
const dyvex::MenuRegistration kMainMenu(IDR_VIEW_MAIN, {dyvex::MenuPopup(L"&File", {})});
const dyvex::MenuRegistration kDocMenu(IDR_VIEW_DOC, {dyvex::MenuPopup(L"&Edit", {})});

class ViewInFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        SetAppSettings(&settings);
        buffer.Fill({L"alpha", L"beta"});
        g_buffer = &buffer;
        g_docCommands = 0;
        // The application takes over the template with AddDocTemplate, so the fixture keeps a
        // plain pointer and never deletes it.
        tmpl = new CMultiDocTemplate(IDR_VIEW_DOC, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(TextChild),
                                     RUNTIME_CLASS(DocEditView));
        app.AddDocTemplate(tmpl);
        main = new TextMain;
        ASSERT_TRUE(main->LoadFrame(IDR_VIEW_MAIN));
        app.m_pMainWnd = main;
        // Tabbed groups are switched on before a document is opened, because the test later reads
        // the label from the first group's tab control.
        main->EnableMDITabbedGroups(TRUE, CMDITabInfo());
        main->MoveWindow(0, 0, 600, 400);
        main->ShowWindow(SW_SHOW);
        dyvex::test::UiTestHarness::Get().Pump();
    }
    void TearDown() override
    {
        // The window closes first, while the buffer and the settings its views may use are still
        // in place. Only then are the global pointers cleared, before the members they point to
        // are destroyed.
        dyvex::test::CloseMainWindow(app);
        g_buffer = nullptr;
        SetAppSettings(nullptr);
    }

    CWinApp app{L"ViewInFrameTest"};
    CAppSettings settings{nullptr};
    CEditTestBuffer buffer;
    CMultiDocTemplate* tmpl = nullptr;
    TextMain* main = nullptr;
    dyvex::StrictResponder strict;
};

TEST_F(ViewInFrameTest, TheEditViewIsTheActiveViewAndKeepsTheTabLabel)
{
    auto& ui = dyvex::test::UiTestHarness::Get();
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ui.Pump();
    ASSERT_NE(doc, nullptr);
    auto* child = dynamic_cast<CFrameWnd*>(main->MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<DocEditView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr) << "the template's edit view is not the frame's active view";
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->GetBuffer(), &buffer);
    EXPECT_EQ(child->GetActiveDocument(), doc);

    // A command the view does not handle goes on to its document.
    view->SendMessage(WM_COMMAND, ID_CMD_DOC_ONLY, 0);
    EXPECT_EQ(g_docCommands, 1);

    ASSERT_EQ(main->GetMDITabGroups().size(), 1u);
    CMFCTabCtrl* tabs = main->GetMDITabGroups()[0];
    CString before;
    tabs->GetTabLabel(0, before);
    // An empty label would make the later comparison meaningless.
    EXPECT_FALSE(before.IsEmpty());
    view->SetFocus();
    ui.Type(L"x");
    ui.Pump();
    CString after;
    tabs->GetTabLabel(0, after);
    EXPECT_EQ(after, before);
    // Proves that the typing reached the buffer, at the start of row 0; without this, an unchanged
    // label could simply mean that no key arrived. The length is passed along with the text
    // pointer.
    EXPECT_EQ(CString(buffer.GetLineText(0), buffer.GetLineLength(0)), CString(L"xalpha"));
}

} // namespace
