// Documents, views and frames: creation through a template, the command route from
// menus and accelerators, the close questions, MDI activation and tabs, menu updates.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/Accel.h"
#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCMenuBar.h"
#include "platform/ui/frames/MFCTabCtrl.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace {

constexpr UINT IDR_MAIN = 7100;
// This one id ties together the title string, menu, accelerator table and icon of the document
// frame. The template passes it on, so changing it in one registration alone breaks the link to
// the rest.
constexpr UINT IDR_DOC = 7101;
constexpr UINT ID_CMD_VIEW = 33001;   // handled by the view
constexpr UINT ID_CMD_DOC = 33002;    // by the document
constexpr UINT ID_CMD_FRAME = 33003;  // by the main frame
constexpr UINT ID_CMD_APP = 33004;    // by the application
constexpr UINT ID_CMD_OFF = 33005;    // handled by the view, disabled by its update handler
constexpr UINT ID_CMD_NONE = 33006;   // no handler anywhere
constexpr UINT ID_CMD_MAINKEY = 33007;
constexpr UINT ID_CMD_ESCAPEKEY = 33008;  // the main frame's Escape and Return

// Tests empty it before a step and then compare the whole list, so an unexpected extra call fails
// as surely as a missing one.
std::vector<std::string> g_log;

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(L"FrameTest") {}
    void OnApp() { g_log.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_CMD_APP, &TestApp::OnApp)
END_MESSAGE_MAP()

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    TestDoc() { g_log.push_back("doc created"); }
    ~TestDoc() override { g_log.push_back("doc deleted"); }
    BOOL OnNewDocument() override
    {
        g_log.push_back("new document");
        return CDocument::OnNewDocument();
    }
    // Replaces the writing of a file, so no path and no file dialog are needed. Clearing the flag
    // and returning TRUE tells the closing code that the changes are kept and it may go on.
    BOOL DoFileSave() override
    {
        g_log.push_back("saved");
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    void OnDoc() { g_log.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND(ID_CMD_DOC, &TestDoc::OnDoc)
END_MESSAGE_MAP()

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override
    {
        g_log.push_back("initial update");
        CView::OnInitialUpdate();
    }
    void OnView() { g_log.push_back("view"); }
    // Logs a text that no expected list contains, so running the disabled command fails the test
    // that caused it.
    void OnOff() { g_log.push_back("off ran"); }
    void OnUpdateOff(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // Neither handler passes the key on; their entries show that a key got as far as the view
    // instead of being taken by an accelerator.
    void OnChar(UINT nChar, UINT, UINT) { g_log.push_back("char " + std::to_string(nChar)); }
    void OnKeyDown(UINT nChar, UINT, UINT) { g_log.push_back("keydown " + std::to_string(nChar)); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND(ID_CMD_VIEW, &TestView::OnView)
    ON_COMMAND(ID_CMD_OFF, &TestView::OnOff)
    ON_UPDATE_COMMAND_UI(ID_CMD_OFF, &TestView::OnUpdateOff)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// Which frame was told what, in order: true for activated.
std::vector<std::pair<CWnd*, bool>> g_activations;

class TestChild : public CMDIChildWndEx {
    DECLARE_DYNCREATE(TestChild)
public:
    // An activation change is reported to both the frame that loses and the one that gains, so the
    // entry pairs the receiver with its direction.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
    {
        CMDIChildWndEx::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
        g_activations.emplace_back(this, bActivate != FALSE);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWndEx)
BEGIN_MESSAGE_MAP(TestChild, CMDIChildWndEx)
    ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

class TestMain : public CMDIFrameWndEx {
public:
    void OnFrame() { g_log.push_back("frame"); }
    void OnMainKey() { g_log.push_back("main key"); }
    void OnEscapeKey() { g_log.push_back("escape key"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestMain, CMDIFrameWndEx)
    ON_COMMAND(ID_CMD_FRAME, &TestMain::OnFrame)
    ON_COMMAND(ID_CMD_MAINKEY, &TestMain::OnMainKey)
    ON_COMMAND(ID_CMD_ESCAPEKEY, &TestMain::OnEscapeKey)
END_MESSAGE_MAP()

const dyvex::StringTableRegistration kStrings{
    {IDR_MAIN, L"Frame Test"},
    {IDR_DOC, L"\nPair\nPair"},
};
const dyvex::MenuRegistration kMainMenu(IDR_MAIN, {
    dyvex::MenuPopup(L"&File", {dyvex::MenuCommand(L"&App", ID_CMD_APP)}),
});
const dyvex::MenuRegistration kDocMenu(IDR_DOC, {
    dyvex::MenuPopup(L"&Edit", {
        dyvex::MenuCommand(L"&View", ID_CMD_VIEW),
        dyvex::MenuCommand(L"&Doc", ID_CMD_DOC),
        dyvex::MenuCommand(L"&Frame", ID_CMD_FRAME),
        dyvex::MenuCommand(L"&Off", ID_CMD_OFF),
        dyvex::MenuSeparator(),
        dyvex::MenuCommand(L"&None", ID_CMD_NONE),
    }),
});
// Ctrl+D is in both tables with different commands, so the log tells which table was searched
// first. Escape and Return share one command, so the combo test can expect the same entry for
// both.
const dyvex::AcceleratorRegistration kMainKeys(IDR_MAIN, {
    {FVIRTKEY | FCONTROL, 'M', static_cast<WORD>(ID_CMD_MAINKEY)},
    {FVIRTKEY | FCONTROL, 'D', static_cast<WORD>(ID_CMD_APP)},
    {FVIRTKEY, VK_ESCAPE, static_cast<WORD>(ID_CMD_ESCAPEKEY)},
    {FVIRTKEY, VK_RETURN, static_cast<WORD>(ID_CMD_ESCAPEKEY)},
});
const dyvex::AcceleratorRegistration kDocKeys(IDR_DOC, {
    {FVIRTKEY | FCONTROL, 'D', static_cast<WORD>(ID_CMD_DOC)},
    {FVIRTKEY, 'Q', static_cast<WORD>(ID_CMD_VIEW)},
    {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_CMD_OFF)},
});

// Answers popup menus with a queued command.
class MenuResponder : public dyvex::IModalResponder {
public:
    // The scope puts this object in charge of modal questions for as long as it lives. m_scope is
    // declared last, so it is set up after the fields and taken down before them.
    MenuResponder() : m_scope(*this) {}
    // No menu is shown: the popup's handle is recorded for later state checks and the chosen id is
    // returned at once. An answer of 0 dismisses the menu.
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        menus.push_back(request.menu);
        return answer ? static_cast<int>(answer) : kMenuDismissed;
    }
    UINT answer = 0;
    std::vector<HMENU> menus;

private:
    dyvex::ScopedResponder m_scope;
};

class FrameTest : public ::testing::Test {
protected:
    // The template is registered before the main frame is made, and m_pMainWnd is set before a
    // document opens. Documents opened afterwards become tabs because the tabbed groups are
    // already on.
    void SetUp() override
    {
        g_log.clear();
        g_activations.clear();
        dyvex::test::UiTestHarness::Get();
        m_tmpl = new CMultiDocTemplate(IDR_DOC, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild),
                                       RUNTIME_CLASS(TestView));
        m_app.AddDocTemplate(m_tmpl);
        m_main = new TestMain;
        ASSERT_TRUE(m_main->LoadFrame(IDR_MAIN));
        m_app.m_pMainWnd = m_main;
        m_main->EnableMDITabbedGroups(TRUE, CMDITabInfo());
        m_main->MoveWindow(0, 0, 600, 400);
        m_main->ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        dyvex::test::CloseMainWindow(m_app);
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    // A null path makes a new, untitled document. The pump lets queued messages run, so callers
    // can check focus, title and tabs right away.
    TestDoc* Open()
    {
        auto* doc = static_cast<TestDoc*>(m_tmpl->OpenDocumentFile(nullptr));
        Pump();
        return doc;
    }
    // Expects a document with at least one view. GetNextView moves pos on, which is why it has to
    // be a variable; a view of another class would come back as null.
    TestView* ViewOf(CDocument* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        return dynamic_cast<TestView*>(doc->GetNextView(pos));
    }
    CString Label(CMFCTabCtrl* tabs, int i)
    {
        CString s;
        tabs->GetTabLabel(i, s);
        return s;
    }

    TestApp m_app;
    CMultiDocTemplate* m_tmpl = nullptr;
    TestMain* m_main = nullptr;
    // Checked for emptiness at the end of the tab test, which shows that closing an unmodified
    // document asked nothing.
    dyvex::StrictResponder m_strict;
};

TEST_F(FrameTest, TemplateCreatesDocumentFrameAndViewInOrder)
{
    TestDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc created", "new document", "initial update"}));
    // The second field of the IDR_DOC string names new documents, and the template adds a running
    // number; the next one is Pair2.
    EXPECT_EQ(doc->GetTitle(), CString(L"Pair1"));
    TestView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    CFrameWnd* child = view->GetParentFrame();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsKindOf(RUNTIME_CLASS(TestChild)));
    EXPECT_EQ(m_main->MDIGetActive(), child);
    EXPECT_EQ(child->GetActiveView(), view);
    EXPECT_EQ(m_main->GetActiveDocument(), doc);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    EXPECT_EQ(m_app.GetOpenDocumentCount(), 1);
    POSITION pos = m_app.GetFirstDocTemplatePosition();
    EXPECT_EQ(m_app.GetNextDocTemplate(pos), m_tmpl);
    EXPECT_EQ(pos, nullptr);
    CString title;
    m_main->GetWindowText(title);
    EXPECT_EQ(title, CString(L"Pair1 - Frame Test"));
}

TEST_F(FrameTest, MenuCommandsRouteViewDocumentFrameApplication)
{
    Open();
    MenuResponder menus;
    auto* bar = m_main->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The active document's menu is the one shown.
    EXPECT_EQ(bar->GetHMenu(), m_tmpl->m_hMenuShared);
    struct Case {
        UINT id;
        std::vector<std::string> expected;
    } cases[] = {
        {ID_CMD_VIEW, {"view"}},
        {ID_CMD_DOC, {"doc"}},
        {ID_CMD_FRAME, {"frame"}},
        {ID_CMD_OFF, {}},
    };
    // Each round clicks the Edit item, has the popup answered with c.id and lets the command run
    // in the pump. The command has to reach its handler although the click went to the menu bar.
    // ID_CMD_OFF must leave the log empty.
    for (const Case& c : cases) {
        g_log.clear();
        menus.answer = c.id;
        CRect item;
        ASSERT_TRUE(bar->GetItemRect(0, &item));
        dyvex::test::UiTestHarness::Get().Click(bar->m_hWnd, item.CenterPoint());
        Pump();
        EXPECT_EQ(g_log, c.expected) << c.id;
    }
    ASSERT_FALSE(menus.menus.empty());
    // The update pass ran before the popup was offered: greyed where disabled or
    // without a handler.
    HMENU popup = menus.menus.back();
    EXPECT_EQ(GetMenuState(popup, ID_CMD_VIEW, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(popup, ID_CMD_FRAME, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(popup, ID_CMD_OFF, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(popup, ID_CMD_NONE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The application's command from its own command message.
    g_log.clear();
    // Neither the view, the document nor the main frame has a handler for this id, so it goes
    // through the whole route and ends at the application.
    m_main->SendMessage(WM_COMMAND, ID_CMD_APP, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"app"}));
}

TEST_F(FrameTest, AcceleratorsTakeKeysBeforeTheViewAndActiveDocumentFirst)
{
    TestDoc* doc = Open();
    TestView* view = ViewOf(doc);
    ASSERT_EQ(::GetFocus(), view->m_hWnd);
    auto& ui = dyvex::test::UiTestHarness::Get();
    g_log.clear();
    ui.Key(Qt::Key_Q, 0, L"q");
    Pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"view"}));  // no keydown, no char
    g_log.clear();
    ui.Key(Qt::Key_D, dyvex::test::kCtrl);
    Pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc"}));  // the document's table wins
    g_log.clear();
    // The document's table has no Ctrl+M, so the search goes on to the main frame's table.
    ui.Key(Qt::Key_M, dyvex::test::kCtrl);
    Pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"main key"}));
    g_log.clear();
    ui.Key(Qt::Key_O, dyvex::test::kCtrl);
    Pump();
    EXPECT_TRUE(g_log.empty());  // disabled: taken but not run
    g_log.clear();
    ui.Key(Qt::Key_W, 0, L"w");
    Pump();
    // 87 is the virtual key of W and 119 the character "w": a key in neither table reaches the
    // view, the key press before the character.
    EXPECT_EQ(g_log, (std::vector<std::string>{"keydown 87", "char 119"}));
}

TEST_F(FrameTest, AnOpenComboListTakesEscapeAndReturnBeforeTheAccelerators)
{
    TestDoc* doc = Open();
    TestView* view = ViewOf(doc);
    auto& ui = dyvex::test::UiTestHarness::Get();
    struct Case {
        DWORD style;
        int key;
    } cases[] = {
        {CBS_DROPDOWNLIST, Qt::Key_Escape},
        {CBS_DROPDOWNLIST, Qt::Key_Return},
        {CBS_DROPDOWN, Qt::Key_Escape},
        {CBS_DROPDOWN, Qt::Key_Return},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " key " << c.key);
        HWND combo = CreateWindowExW(0, L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | c.style, 10, 10, 150, 200,
                                     view->m_hWnd, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(950)), nullptr,
                                     nullptr);
        ASSERT_NE(combo, nullptr);
        for (const wchar_t* item : {L"one", L"two", L"three"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        ::SetFocus(combo);
        Pump();
        // For CBS_DROPDOWN the focus may sit in the combo's inner edit, so the check is just that
        // the view no longer has it.
        ASSERT_NE(::GetFocus(), view->m_hWnd);

        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        // Moves the selection from item 0 to item 1, the value that must survive both Escape and
        // Return. The log is emptied after it, so what follows belongs to the tested key.
        ui.Key(Qt::Key_Down);
        g_log.clear();
        ui.Key(c.key);
        Pump();
        EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        // front() is evaluated only when the check fails, that is, when the log has an entry.
        EXPECT_TRUE(g_log.empty()) << g_log.front();
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);

        // With the list closed the key goes on to the frame as before.
        ui.Key(c.key);
        Pump();
        EXPECT_EQ(g_log, (std::vector<std::string>{"escape key"}));
        ::DestroyWindow(combo);
        // Destroying the combo took the focused window away; the view gets the focus back for the
        // next case.
        view->SetFocus();
        Pump();
    }
}

TEST_F(FrameTest, MdiActivationOrderAndTabs)
{
    TestDoc* first = Open();
    TestDoc* second = Open();
    CFrameWnd* f1 = ViewOf(first)->GetParentFrame();
    CFrameWnd* f2 = ViewOf(second)->GetParentFrame();
    // A reference to the live list, ordered by activation with the active frame first. The check
    // after the tab click reads the new order through it without asking again.
    const auto& order = m_main->GetMDIClient()->GetChildren();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], f2);
    EXPECT_EQ(order[1], f1);
    ASSERT_EQ(m_main->GetMDITabGroups().size(), 1u);
    CMFCTabCtrl* tabs = m_main->GetMDITabGroups()[0];
    // Tabs stay in the order of opening while the child list follows activation, so Pair2 is tab 1
    // here but entry 0 in order.
    ASSERT_EQ(tabs->GetTabsNum(), 2);
    EXPECT_EQ(Label(tabs, 0), CString(L"Pair1"));
    EXPECT_EQ(Label(tabs, 1), CString(L"Pair2"));
    EXPECT_EQ(tabs->GetActiveTab(), 1);
    // A click on the first tab activates its frame.
    CRect tab;
    ASSERT_TRUE(tabs->GetTabRect(0, tab));
    dyvex::test::UiTestHarness::Get().Click(tabs->m_hWnd, CPoint(tab.left + 3, tab.CenterPoint().y));
    EXPECT_EQ(m_main->MDIGetActive(), f1);
    EXPECT_EQ(order[0], f1);
    EXPECT_EQ(::GetFocus(), ViewOf(first)->m_hWnd);
    m_main->MDINext();
    EXPECT_EQ(m_main->MDIGetActive(), f2);

    // A new group takes the active tab; moving it back empties and removes the group.
    EXPECT_TRUE(m_main->MDITabNewGroup(TRUE));
    ASSERT_EQ(m_main->GetMDITabGroups().size(), 2u);
    EXPECT_EQ(m_main->GetMDITabGroups()[1]->GetTabWnd(0), f2);
    EXPECT_NE(m_main->GetMDITabsContextMenuAllowedItems() & AFX_MDI_CAN_MOVE_PREV, 0u);
    EXPECT_TRUE(m_main->MDITabMoveToNextGroup(FALSE));
    ASSERT_EQ(m_main->GetMDITabGroups().size(), 1u);
    // The groups have changed since tabs was read, so the pointer is fetched again before use.
    tabs = m_main->GetMDITabGroups()[0];
    EXPECT_EQ(tabs->GetTabsNum(), 2);

    // The close button of the active tab closes its frame (not modified: no question).
    EXPECT_EQ(m_main->MDIGetActive(), f2);
    CRect close;
    ASSERT_TRUE(tabs->GetCloseButtonRect(close));
    g_log.clear();
    dyvex::test::UiTestHarness::Get().Click(tabs->m_hWnd, close.CenterPoint());
    Pump();
    // The single entry also shows that nothing was saved. From here on, second and f2 must not be
    // used.
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc deleted"}));
    EXPECT_EQ(tabs->GetTabsNum(), 1);
    EXPECT_EQ(m_main->MDIGetActive(), f1);
    EXPECT_TRUE(m_strict.Empty()) << m_strict.Describe().GetString();
}

// Every frame hears of its activation, the first one of an empty tab area too, and a
// closed active frame hands over to the one before it.
TEST_F(FrameTest, EveryChildIsToldOfItsActivation)
{
    using Told = std::vector<std::pair<CWnd*, bool>>;
    CFrameWnd* f1 = ViewOf(Open())->GetParentFrame();
    EXPECT_EQ(g_activations, (Told{{f1, true}}));
    CFrameWnd* f2 = ViewOf(Open())->GetParentFrame();
    // The frame that loses hears of it before the one that gains.
    EXPECT_EQ(g_activations, (Told{{f1, true}, {f1, false}, {f2, true}}));
    g_activations.clear();
    f2->SendMessage(WM_CLOSE);
    Pump();
    // f2 is compared as an address here and not dereferenced, since its window has been closed.
    EXPECT_EQ(g_activations, (Told{{f2, false}, {f1, true}}));
    g_activations.clear();
    f1->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(g_activations, (Told{{f1, false}}));
    EXPECT_EQ(m_main->MDIGetActive(), nullptr);
}

TEST_F(FrameTest, ClosingAModifiedDocumentAsks)
{
    // Cancel keeps the document open, No closes it without saving, and Yes saves first and then
    // closes.
    struct Case {
        int answer;
        bool closed;
        bool saved;
    } cases[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
    for (const Case& c : cases) {
        TestDoc* doc = Open();
        doc->SetModifiedFlag(TRUE);
        CFrameWnd* frame = ViewOf(doc)->GetParentFrame();
        // The handle is copied because the frame object goes away with its window; IsWindow on the
        // handle still works afterwards.
        HWND hFrame = frame->m_hWnd;
        g_log.clear();
        dyvex::test::ScriptedResponder responder;
        responder.Answer(c.answer);
        ::SendMessageW(hFrame, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_EQ(responder.asked.size(), 1u);
        EXPECT_EQ(!IsWindow(hFrame), c.closed) << c.answer;
        // Searched rather than compared whole, since a closing document also logs its deletion.
        bool saved = std::find(g_log.begin(), g_log.end(), "saved") != g_log.end();
        EXPECT_EQ(saved, c.saved) << c.answer;
        if (!c.closed) {
            // After Cancel the document is still open and modified. Clearing the flag lets the
            // second close pass without a question, so each round ends with no document and the
            // final count is 0.
            doc->SetModifiedFlag(FALSE);
            ::SendMessageW(hFrame, WM_CLOSE, 0, 0);
            Pump();
            EXPECT_FALSE(IsWindow(hFrame));
        }
    }
    EXPECT_EQ(m_app.GetOpenDocumentCount(), 0);
}

TEST_F(FrameTest, MenuUpdatePassSetsStateAndDefaultMenuReturns)
{
    TestDoc* doc = Open();
    HMENU popup = GetSubMenu(m_tmpl->m_hMenuShared, 0);
    // Sends the message that normally comes before a popup opens, so the update pass runs without
    // a click or a menu on screen.
    m_main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_NE(GetMenuState(popup, ID_CMD_OFF, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(popup, ID_CMD_NONE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(popup, ID_CMD_DOC, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Without a document the main frame's own menu is shown.
    doc->OnCloseDocument();
    Pump();
    EXPECT_EQ(m_main->MDIGetActive(), nullptr);
    EXPECT_EQ(m_main->GetMenuBar()->GetHMenu(), m_main->GetDefaultMenu());
}

}  // namespace

namespace {

// The document frame takes the icon of its resource id (the test carries a red 16 by 16
// and a blue 32 by 32 image under the document's id); with tab icons on, its tab shows the
// small one before the title. The main frame's id has no icon.
TEST_F(FrameTest, DocumentTabsShowTheFramesIcon)
{
    CMDITabInfo info;
    info.m_bTabIcons = TRUE;
    // SetUp turned the groups on without icons; this second call replaces those settings.
    m_main->EnableMDITabbedGroups(TRUE, info);
    TestDoc* doc = Open();
    CFrameWnd* frame = ViewOf(doc)->GetParentFrame();
    ASSERT_NE(frame->GetIcon(FALSE), nullptr);
    ASSERT_NE(frame->GetIcon(TRUE), nullptr);
    EXPECT_EQ(dyvex::GetIconSize(frame->GetIcon(FALSE)).cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(m_main->GetIcon(FALSE), nullptr);
    CMFCTabCtrl* tabs = m_main->GetMDITabGroups()[0];
    ASSERT_EQ(tabs->GetTabIcon(0), frame->GetIcon(FALSE));
    Pump();
    CRect tab;
    ASSERT_TRUE(tabs->GetTabRect(0, tab));
    const dyvex::test::Pixels pixels = dyvex::test::UiTestHarness::Get().Grab(tabs->m_hWnd);
    const int y = tab.top + tab.Height() / 2;
    // Sixteen pixels in and half way down lies within the small icon, whose image is red; blue
    // would mean that the large one was used.
    EXPECT_EQ(pixels.At(tab.left + 8 + 8, y), RGB(255, 0, 0));
    // Without tab icons the tab is narrower and shows none.
    const int withIcon = tab.Width();
    m_main->EnableMDITabbedGroups(TRUE, CMDITabInfo());
    tabs = m_main->GetMDITabGroups()[0];
    EXPECT_EQ(tabs->GetTabIcon(0), nullptr);
    ASSERT_TRUE(tabs->GetTabRect(0, tab));
    EXPECT_LT(tab.Width(), withIcon);
}

}  // namespace
