// Context menus through the application's context-menu manager: where the chosen
// command goes (the owner's frame, routed, or the owner itself), the update pass and the
// frame's chance to change or refuse the menu before it opens, and TrackPopupMenu, which
// only returns the choice. Menus are answered by a responder, as in unattended runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/ContextMenuManager.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCMenuBar.h"
#include "platform/ui/frames/MFCPopupMenu.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/frames/ToolBarsCustomizeDialog.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/frames/WindowsManagerDialog.h"
#include "platform/ui/qt/PopupMenu.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/DocViewTestSupport.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace {

constexpr UINT IDR_MENUFRAME = 7400;
constexpr UINT IDR_CTX = 7401;
constexpr UINT IDR_NOPOPUP = 7402;
constexpr UINT ID_CTX_A = 33301;
constexpr UINT ID_CTX_CHECK = 33302;
// Neither the owner nor the frame has a handler for this one, so the update pass has something to
// grey.
constexpr UINT ID_CTX_NONE = 33303;
constexpr UINT ID_CTX_B = 33304;

// One log for the frame, its owner window and the popup hook, so that the order of calls across
// them can be compared.
std::vector<std::string> g_events;

const dyvex::StringTableRegistration kStrings{
    {IDR_MENUFRAME, L"Menus\nNote\nNote"},
};
// The tests rely on these positions: three commands at 0 to 2, the separator at 3 and the submenu
// at 4. ID_CTX_B is reachable only through the submenu.
const dyvex::MenuRegistration kContext(IDR_CTX, {
    dyvex::MenuPopup(L"ctx", {
        dyvex::MenuCommand(L"&A", ID_CTX_A),
        dyvex::MenuCommand(L"&Check", ID_CTX_CHECK),
        dyvex::MenuCommand(L"&None", ID_CTX_NONE),
        dyvex::MenuSeparator(),
        dyvex::MenuPopup(L"More", {dyvex::MenuCommand(L"&B", ID_CTX_B)}),
    }),
});
// A command at the top level and no popup, which AddMenu refuses because it registers a menu's
// first submenu.
const dyvex::MenuRegistration kFlat(IDR_NOPOPUP, {dyvex::MenuCommand(L"&A", ID_CTX_A)});

using dyvex::test::NoteDoc;
using dyvex::test::NoteView;

// A child window outside the frame's route that owns a context menu.
class OwnerWnd : public CWnd {
public:
    void OnA() { g_events.push_back("owner:a"); }
    void OnInitMenuPopup(CMenu*, UINT, BOOL) { g_events.push_back("owner:init"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OwnerWnd, CWnd)
    ON_WM_INITMENUPOPUP()
    ON_COMMAND(ID_CTX_A, &OwnerWnd::OnA)
END_MESSAGE_MAP()

class MenuFrame : public CFrameWnd {
    DECLARE_DYNCREATE(MenuFrame)
public:
    OwnerWnd m_owner;
    // Read by OnShowPopupMenu, which tests m_refuse first, so a refusal wins when both flags are
    // set.
    bool m_refuse = false;
    bool m_replace = false;

    int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The base class sets up the frame before the owner window is made as its child. Returning
        // -1 from either step stops the creation of the frame.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        return m_owner.Create(nullptr, L"owner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), this, 4100) ? 0 : -1;
    }
    BOOL OnShowPopupMenu(CMFCPopupMenu* pMenuPopup) override
    {
        // Logged before the flags are looked at, so a refused menu leaves a "show" entry too.
        g_events.push_back("show");
        if (m_refuse)
            return FALSE;
        if (m_replace) {
            // The edit is made on the popup's own bar of buttons, and the items shown afterwards
            // are read from there.
            CMFCPopupMenuBar* bar = pMenuPopup->GetMenuBar();
            bar->RemoveAllButtons();
            bar->InsertButton(CMFCToolBarMenuButton(ID_CTX_B, nullptr, -1, L"Only"));
        }
        return TRUE;
    }
    void OnA() { g_events.push_back("frame:a"); }
    void OnB() { g_events.push_back("frame:b"); }
    // Does nothing, but gives the command a handler. Without one the update pass would grey it
    // like ID_CTX_NONE.
    void OnCheck() {}
    void OnUpdateCheck(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(MenuFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(MenuFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_CTX_A, &MenuFrame::OnA)
    ON_COMMAND(ID_CTX_B, &MenuFrame::OnB)
    ON_COMMAND(ID_CTX_CHECK, &MenuFrame::OnCheck)
    ON_UPDATE_COMMAND_UI(ID_CTX_CHECK, &MenuFrame::OnUpdateCheck)
END_MESSAGE_MAP()

struct ShownItem {
    UINT id;
    UINT state;
    CString text;
};

// Answers popups in place of a user for as long as the object lives: each request is recorded,
// then answered with the command in answer. Tests set answer before they open the menu and read
// shown and owners afterwards.
class PopupAnswers : public dyvex::IModalResponder {
public:
    PopupAnswers() : m_scope(*this) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        owners.push_back(request.owner);
        std::vector<ShownItem> items;
        // The items are copied out, so the tests can look at them once the menu is gone.
        for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
            // Room for 63 characters and the terminator; a longer text is cut.
            wchar_t text[64] = {};
            GetMenuStringW(request.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            // A submenu has no command id and yields -1 here, so tests find "More" by its position
            // rather than with Item().
            items.push_back(ShownItem{GetMenuItemID(request.menu, i),
                                      GetMenuState(request.menu, static_cast<UINT>(i), MF_BYPOSITION), text});
        }
        shown.push_back(items);
        return answer ? static_cast<int>(answer) : kMenuDismissed;
    }
    // Zero stands for dismissing the menu, so it cannot be used as a command id.
    UINT answer = 0;
    // One entry for each menu opened, in order; its size therefore counts the openings.
    std::vector<std::vector<ShownItem>> shown;
    std::vector<CWnd*> owners;

private:
    // Declared last: it is constructed after the records it leads to and destroyed before them, so
    // no request can reach a half-built object.
    dyvex::ScopedResponder m_scope;
};

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        dyvex::test::UiTestHarness::Get();
        // Not deleted by the fixture, as the application owns a template once it has been added.
        m_tmpl = new CMultiDocTemplate(IDR_MENUFRAME, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(MenuFrame),
                                       RUNTIME_CLASS(NoteView));
        m_app.AddDocTemplate(m_tmpl);
        m_frame = dyvex::test::OpenDocumentFrame<MenuFrame>(m_tmpl);
        ASSERT_NE(m_frame, nullptr);
        m_app.m_pMainWnd = m_frame;
        Pump();
        // Drops whatever opening the frame logged, so each test starts with an empty log.
        g_events.clear();
        ASSERT_TRUE(Manager()->AddMenu(L"Test Popup Menu", IDR_CTX));
    }
    void TearDown() override
    {
        dyvex::test::CloseMainWindow(m_app);
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    CContextMenuManager* Manager() { return m_app.GetContextMenuManager(); }
    // Gives the first item with the id, or null if there is none. The pointer leads into the
    // vector passed in and must not outlive it.
    static const ShownItem* Item(const std::vector<ShownItem>& items, UINT id)
    {
        for (const ShownItem& item : items)
            if (item.id == id)
                return &item;
        return nullptr;
    }

    CWinAppEx m_app{FALSE, L"MenusTest"};
    CMultiDocTemplate* m_tmpl = nullptr;
    MenuFrame* m_frame = nullptr;
    dyvex::StrictResponder m_strict;
};

TEST_F(MenusTest, MenusAreRegisteredByNameAndId)
{
    EXPECT_NE(Manager()->GetMenuById(IDR_CTX), nullptr);
    UINT id = 0;
    // Registered as "Test Popup Menu", so the lookup ignores case. It also hands back the id
    // through the second argument.
    EXPECT_EQ(Manager()->GetMenuByName(L"test popup menu", &id), Manager()->GetMenuById(IDR_CTX));
    EXPECT_EQ(id, IDR_CTX);
    // The popup is the menu's first submenu.
    EXPECT_EQ(GetMenuItemID(Manager()->GetMenuById(IDR_CTX), 0), ID_CTX_A);
    // No menu resource has this id, while the next one exists but holds no popup. Both fail, and
    // nothing is left registered under 7499.
    EXPECT_FALSE(Manager()->AddMenu(L"Missing", 7499));
    EXPECT_FALSE(Manager()->AddMenu(L"Flat", IDR_NOPOPUP));
    EXPECT_EQ(Manager()->GetMenuById(7499), nullptr);
    EXPECT_EQ(Manager()->GetMenuByName(L"Missing"), nullptr);
    EXPECT_FALSE(Manager()->ShowPopupMenu(7499, 0, 0, m_frame));
}

TEST_F(MenusTest, TheChoiceGoesToTheFrameOrToTheOwner)
{
    struct Case {
        BOOL ownMessage;
        std::vector<std::string> events;
        bool toFrame;
    };
    const Case cases[] = {
        // Routed through the owner's frame: its update pass, its handler.
        {FALSE, {"show", "frame:a"}, true},
        // The owner's own message: the owner is asked for its update (then for its
        // submenu's, as that opens) and gets the command.
        {TRUE, {"owner:init", "show", "owner:init", "owner:a"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownMessage);
        // Made anew for each case, so owners and shown hold only this case's menu.
        PopupAnswers popups;
        popups.answer = ID_CTX_A;
        g_events.clear();
        EXPECT_TRUE(Manager()->ShowPopupMenu(IDR_CTX, 20, 30, &m_frame->m_owner, c.ownMessage));
        // The log is compared only after pumping, so a command that was posted rather than sent is
        // counted as well.
        Pump();
        EXPECT_EQ(g_events, c.events);
        ASSERT_EQ(popups.owners.size(), 1u);
        // The owner in the request shows the route: the frame when the command is routed, the
        // window itself when it asked for its own messages.
        EXPECT_EQ(popups.owners[0], c.toFrame ? static_cast<CWnd*>(m_frame) : &m_frame->m_owner);
    }
}

TEST_F(MenusTest, TheUpdatePassRunsBeforeTheMenuIsShown)
{
    PopupAnswers popups;
    Manager()->ShowPopupMenu(IDR_CTX, 0, 0, &m_frame->m_owner, FALSE);
    ASSERT_EQ(popups.shown.size(), 1u);
    const std::vector<ShownItem>& items = popups.shown[0];
    // Three commands, the separator and the submenu.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(Item(items, ID_CTX_A)->state & MF_GRAYED, 0u);
    EXPECT_NE(Item(items, ID_CTX_CHECK)->state & MF_CHECKED, 0u);
    // Nobody handles it: greyed, as the frame's menus are.
    EXPECT_NE(Item(items, ID_CTX_NONE)->state & MF_GRAYED, 0u);
    EXPECT_NE(items[3].state & MF_SEPARATOR, 0u);
    EXPECT_EQ(items[4].text, CString(L"More"));
    // The registered menu itself is left as it was.
    EXPECT_EQ(GetMenuState(Manager()->GetMenuById(IDR_CTX), ID_CTX_NONE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Dismissed: nothing is sent.
    Pump();
    // The answer was left at zero, so "show" stands without any command after it. The update
    // handler writes nothing to the log.
    EXPECT_EQ(g_events, (std::vector<std::string>{"show"}));
}

TEST_F(MenusTest, TheFrameMayReplaceOrRefuseTheMenu)
{
    PopupAnswers popups;
    m_frame->m_replace = true;
    popups.answer = ID_CTX_B;
    Manager()->ShowPopupMenu(IDR_CTX, 0, 0, &m_frame->m_owner, FALSE);
    Pump();
    ASSERT_EQ(popups.shown.size(), 1u);
    ASSERT_EQ(popups.shown[0].size(), 1u);
    EXPECT_EQ(popups.shown[0][0].id, ID_CTX_B);
    EXPECT_EQ(popups.shown[0][0].text, CString(L"Only"));
    // The owner has no handler for ID_CTX_B; the command arrives because it is routed through the
    // frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"show", "frame:b"}));

    // m_replace is still set, so this also shows that the refusal is decided first.
    m_frame->m_refuse = true;
    g_events.clear();
    EXPECT_EQ(Manager()->TrackPopupMenu(Manager()->GetMenuById(IDR_CTX), 0, 0, m_frame), 0u);
    Pump();
    EXPECT_EQ(popups.shown.size(), 1u);  // never shown
    EXPECT_EQ(g_events, (std::vector<std::string>{"show"}));
}

TEST_F(MenusTest, TrackPopupMenuReturnsTheChoiceAndSendsNothing)
{
    PopupAnswers popups;
    popups.answer = ID_CTX_A;
    EXPECT_EQ(Manager()->TrackPopupMenu(Manager()->GetMenuById(IDR_CTX), 5, 5, &m_frame->m_owner), ID_CTX_A);
    Pump();
    // The same update calls as for an owner that takes its own messages, but with no "owner:a"
    // after them: the choice is only returned.
    EXPECT_EQ(g_events, (std::vector<std::string>{"owner:init", "show", "owner:init"}));
    popups.answer = 0;
    // A dismissed menu gives 0, just as a refused one does, so a caller cannot tell the two apart
    // by the result.
    EXPECT_EQ(Manager()->TrackPopupMenu(Manager()->GetMenuById(IDR_CTX), 5, 5, &m_frame->m_owner), 0u);
}

// The release of the click that picks an item goes to the menu, not to the window the
// press went to: once the menu is gone the button is up again for every window (else a
// view takes the next typed keys for part of a drag and drops them).
TEST_F(MenusTest, TheButtonThatPickedAnItemIsUpOnceTheMenuCloses)
{
    PopupAnswers popups;
    popups.answer = ID_CTX_A;
    dyvex::test::UiTestHarness::Get().MouseDown(m_frame->m_owner.m_hWnd, POINT{5, 5});
    // GetKeyState sets the top bit while a key is down, which makes its signed result negative;
    // zero or more means up.
    ASSERT_LT(GetKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(Manager()->TrackPopupMenu(Manager()->GetMenuById(IDR_CTX), 5, 5, &m_frame->m_owner), ID_CTX_A);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(MenusTest, AMenuHandleIsShownFromACopy)
{
    PopupAnswers popups;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_CTX_A, L"A");
    popups.answer = ID_CTX_A;
    // The frame is itself the owner here, so its own handler gets the command, and it logs no
    // "owner:init".
    EXPECT_TRUE(Manager()->ShowPopupMenu(menu, 0, 0, m_frame, TRUE));
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"show", "frame:a"}));
    // The caller's menu stays the caller's.
    EXPECT_TRUE(IsMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    DestroyMenu(menu);
    // The handle was destroyed on the line before, so the call must fail and not open anything.
    EXPECT_FALSE(Manager()->ShowPopupMenu(menu, 0, 0, m_frame, TRUE));
}

// ---- The windows dialog -----------------------------------------------------------------

constexpr UINT IDR_WMAIN = 7410;
constexpr UINT IDR_WDOC = 7411;
constexpr UINT ID_WINDOWS_DIALOG = 137;
constexpr UINT IDS_WINDOWS_TEXT = 139;

const dyvex::StringTableRegistration kWindowStrings{
    {IDR_WMAIN, L"Windows Test"},
    {IDR_WDOC, L"\nPair\nPair"},
    {IDS_WINDOWS_TEXT, L"&Windows..."},
};
const dyvex::MenuRegistration kWindowsMain(IDR_WMAIN, {
    dyvex::MenuPopup(L"&Window", {dyvex::MenuCommand(L"&Windows...", ID_WINDOWS_DIALOG)}),
});

// Adds nothing but dynamic creation, which the document template needs to make child frames from
// the runtime class.
class WindowChild : public CMDIChildWndEx {
    DECLARE_DYNCREATE(WindowChild)
};
IMPLEMENT_DYNCREATE(WindowChild, CMDIChildWndEx)

// A main frame that may refuse or relabel the popups of its menu bar.
class WindowsMain : public CMDIFrameWndEx {
public:
    bool m_refuse = false;
    bool m_relabel = false;
    BOOL OnShowPopupMenu(CMFCPopupMenu* pMenuPopup) override
    {
        if (m_refuse)
            return FALSE;
        // A popup may be empty, so the count is checked before the first button is touched.
        if (m_relabel && pMenuPopup->GetMenuBar()->GetCount() > 0)
            pMenuPopup->GetMenuBar()->GetButton(0)->m_strText = L"&All Windows...";
        return TRUE;
    }
};

class WindowsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        m_tmpl = new CMultiDocTemplate(IDR_WDOC, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(WindowChild),
                                       RUNTIME_CLASS(NoteView));
        m_app.AddDocTemplate(m_tmpl);
        m_main = new WindowsMain;
        ASSERT_TRUE(m_main->LoadFrame(IDR_WMAIN));
        m_app.m_pMainWnd = m_main;
        m_main->EnableMDITabbedGroups(TRUE, CMDITabInfo());
        // Ties the dialog to the same command id as the menu entry; RunDialog depends on this when
        // it sends that command.
        m_main->EnableWindowsDialog(ID_WINDOWS_DIALOG, IDS_WINDOWS_TEXT, TRUE);
        m_main->MoveWindow(0, 0, 600, 400);
        m_main->ShowWindow(SW_SHOW);
        // A null path makes a new document each time, so there are three child windows to list.
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(m_tmpl->OpenDocumentFile(nullptr), nullptr);
        Pump();
    }
    void TearDown() override
    {
        dyvex::test::CloseMainWindow(m_app);
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    // Runs the dialog through its command; fn drives it while it is open.
    void RunDialog(std::function<void(CMFCWindowsManagerDialog*, HWND)> fn)
    {
        // Must be in place before the command is sent, because the dialog opens inside that call.
        dyvex::test::ScriptedResponder responder;
        responder.OnNextDialog([&fn](dyvex::DialogRequest& request) {
            // Null if another kind of dialog opened. The expectation then fails, fn is skipped and
            // the dialog is still answered.
            auto* dialog = dynamic_cast<CMFCWindowsManagerDialog*>(request.dialog);
            EXPECT_NE(dialog, nullptr);
            if (dialog)
                fn(dialog, request.hwnd);
            return IDOK;
        });
        // Sent, not posted: the call returns after the dialog has closed, so fn and what it
        // captures are still alive when the responder runs it.
        m_main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WINDOWS_DIALOG, 0), 0);
        Pump();
    }
    static void Select(HWND hdlg, int index)
    {
        // LB_SETCURSEL does not notify the parent. The selection change is therefore sent by hand,
        // as a click in the list would send it.
        HWND list = ::GetDlgItem(hdlg, CMFCWindowsManagerDialog::kWindowList);
        ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(hdlg, WM_COMMAND, MAKEWPARAM(CMFCWindowsManagerDialog::kWindowList, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
    }

    CWinAppEx m_app{FALSE, L"WindowsDialogTest"};
    CMultiDocTemplate* m_tmpl = nullptr;
    WindowsMain* m_main = nullptr;
};

TEST_F(WindowsDialogTest, ActivateAndCloseFromTheList)
{
    // A copy of the order before activation, which may change the order of the children. Index 2
    // in the dialog's list and before[2] are the same window only because the two lists match.
    const std::vector<CMDIChildWnd*> before = m_main->GetMDIClient()->GetChildren();
    ASSERT_EQ(before.size(), 3u);
    // Activating the last-listed window brings it to the front.
    RunDialog([&](CMFCWindowsManagerDialog* dialog, HWND hdlg) {
        EXPECT_EQ(dialog->GetListedWindows(), before);
        EXPECT_EQ(::SendDlgItemMessageW(hdlg, CMFCWindowsManagerDialog::kWindowList, LB_GETCOUNT, 0, 0), 3);
        Select(hdlg, 2);
        ::SendMessageW(hdlg, WM_COMMAND, MAKEWPARAM(CMFCWindowsManagerDialog::kActivate, BN_CLICKED), 0);
    });
    EXPECT_EQ(m_main->MDIGetActive(), before[2]);

    // Closing one leaves the other two listed.
    CMDIChildWnd* closing = m_main->GetMDIClient()->GetChildren()[1];
    // The children were read again just above, so row 1 is the window in closing whatever the
    // activation did to the order.
    RunDialog([&](CMFCWindowsManagerDialog* dialog, HWND hdlg) {
        Select(hdlg, 1);
        ::SendMessageW(hdlg, WM_COMMAND, MAKEWPARAM(CMFCWindowsManagerDialog::kCloseWindow, BN_CLICKED), 0);
        EXPECT_EQ(dialog->GetListedWindows().size(), 2u);
        EXPECT_EQ(std::count(dialog->GetListedWindows().begin(), dialog->GetListedWindows().end(), closing), 0);
    });
    EXPECT_EQ(m_main->GetMDIClient()->GetChildren().size(), 2u);
}

TEST_F(WindowsDialogTest, MenuBarPopupsPassThroughTheFrame)
{
    CMFCMenuBar* bar = m_main->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The frame's own menu, kept to check later that relabelling the popup did not alter it.
    HMENU windowMenu = GetSubMenu(bar->GetHMenu(), 0);
    ASSERT_NE(windowMenu, nullptr);
    CRect item;
    ASSERT_TRUE(bar->GetItemRect(0, &item));
    auto& ui = dyvex::test::UiTestHarness::Get();
    // Its answer stays zero, so each click opens the popup and dismisses it without running the
    // command.
    PopupAnswers popups;

    // Unchanged: the frame's own popup is shown, its command enabled by the update pass.
    ui.Click(bar->m_hWnd, item.CenterPoint());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0][0].text, CString(L"&Windows..."));
    EXPECT_EQ(popups.shown[0][0].state & MF_GRAYED, 0u);

    // Relabelled: a copy shows the change, the frame's menu keeps its text.
    m_main->m_relabel = true;
    ui.Click(bar->m_hWnd, item.CenterPoint());
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1][0].text, CString(L"&All Windows..."));
    wchar_t text[32] = {};
    GetMenuStringW(windowMenu, 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(CString(text), CString(L"&Windows..."));

    // Refused: nothing is shown.
    m_main->m_refuse = true;
    // m_relabel is still set, but the refusal comes first, and the count of shown menus stays at
    // 2.
    ui.Click(bar->m_hWnd, item.CenterPoint());
    EXPECT_EQ(popups.shown.size(), 2u);
}

// While a title's menu is open the title is drawn as the look's hot button.
class GrabWhileOpen : public dyvex::IModalResponder {
public:
    // m_bar is declared ahead of m_scope, so the window is known before a request can arrive.
    explicit GrabWhileOpen(HWND bar) : m_bar(bar), m_scope(*this) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest&) override
    {
        // The picture has to be taken inside the callback, as the menu counts as open only until
        // this returns.
        open = dyvex::test::UiTestHarness::Get().Grab(m_bar);
        return kMenuDismissed;
    }
    dyvex::test::Pixels open;

private:
    HWND m_bar;
    dyvex::ScopedResponder m_scope;
};

TEST_F(WindowsDialogTest, AnOpenMenusTitleIsHighlightedInTheLook)
{
    // The look is shared by the whole process, so the test puts the default manager back at its
    // end.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
    CMFCMenuBar* bar = m_main->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    CRect item;
    ASSERT_TRUE(bar->GetItemRect(0, &item));
    auto& ui = dyvex::test::UiTestHarness::Get();
    const COLORREF hot = CMFCVisualManager::GetInstance()->GetPalette().buttonHot;
    // Two pixels in from the corner, where the title's background shows and its centred text does
    // not reach.
    const CPoint inside(item.left + 2, item.top + 2);
    EXPECT_NE(ui.Grab(bar->m_hWnd).At(inside.x, inside.y), hot);
    {
        // The block ends this responder's life before the last grab, which needs the menu closed.
        GrabWhileOpen grab(bar->m_hWnd);
        ui.Click(bar->m_hWnd, item.CenterPoint());
        // Fails if the click opened no menu, in which case there would be no picture to read.
        ASSERT_GT(grab.open.width, 0);
        EXPECT_EQ(grab.open.At(inside.x, inside.y), hot);
    }
    // Closed again, the title is plain.
    EXPECT_NE(ui.Grab(bar->m_hWnd).At(inside.x, inside.y), hot);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
}

TEST(PopupMenuLookTest, MenusTakeTheColoursOfTheLook)
{
    dyvex::test::UiTestHarness::Get();
    for (CRuntimeClass* look : {RUNTIME_CLASS(CMFCVisualManager), RUNTIME_CLASS(CMFCVisualManagerOffice2003),
                                RUNTIME_CLASS(CMFCVisualManagerVS2005)}) {
        SCOPED_TRACE(look->m_lpszClassName);
        // Set before GetInstance, since the palette is read from the manager now in force.
        CMFCVisualManager::SetDefaultManager(look);
        const CMFCVisualManager::Palette& p = CMFCVisualManager::GetInstance()->GetPalette();
        QMenu menu;
        dyvex::ui::ApplyMenuLook(&menu);
        const QPalette& pal = menu.palette();
        EXPECT_EQ(pal.color(QPalette::Active, QPalette::Window), QColor(GetRValue(p.barFace), GetGValue(p.barFace), GetBValue(p.barFace)));
        EXPECT_EQ(pal.color(QPalette::Active, QPalette::Highlight),
                  QColor(GetRValue(p.buttonHot), GetGValue(p.buttonHot), GetBValue(p.buttonHot)));
        EXPECT_EQ(pal.color(QPalette::Active, QPalette::WindowText),
                  QColor(GetRValue(p.barText), GetGValue(p.barText), GetBValue(p.barText)));
    }
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
}

TEST(PopupMenuClickTest, AClickOnAnItemChoosesItWithoutAMoveOverItFirst)
{
    // The pointer already stands where the menu's first item opens (it was moved there
    // without the menu seeing it); a press and release there, with no motion between,
    // choose the item.
    dyvex::test::UiTestHarness::Get();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                               nullptr));
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 4101, L"Generate Unified Diff");
    AppendMenuW(menu, MF_STRING, 4102, L"Other");
    const QPoint at(200, 200);
    // A first opening tells where the item's middle lies; the pointer is put there.
    QPoint middle;
    // Queued beforehand because TrackPopupMenu blocks; the timer fires in the event loop that runs
    // while the menu is open.
    QTimer::singleShot(0, [&] {
        if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Kept in screen coordinates, so it can be used for the pointer after this menu is
            // gone.
            middle = open->mapToGlobal(open->actionGeometry(open->actions().front()).center());
            open->close();
        }
    });
    // Closed without a choice, the call returns 0.
    EXPECT_EQ(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, at.x(), at.y(), 0, owner.m_hWnd, nullptr), 0);
    // Still null if the timer found no open menu; the rest would then prove nothing.
    ASSERT_FALSE(middle.isNull());
    // Moved while no menu is open, so the next one gets no motion event from it.
    QCursor::setPos(middle);
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (open == nullptr || open->actions().isEmpty())
            return;
        const QPoint local = open->actionGeometry(open->actions().front()).center();
        const QPoint global = open->mapToGlobal(local);
        QCursor::setPos(global);
        // The press lists the left button as held and the release below lists none, as real events
        // do. Both carry the same position, so no motion lies between them.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(open, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(open, &release);
        // Tells a click that was never delivered apart from one that chose the wrong item.
        clicked = true;
        // Whatever happened, the menu does not stay open for the test to hang on.
        QTimer::singleShot(0, [] {
            // Null when the click has already closed the menu, which is the expected case.
            if (QWidget* still = QApplication::activePopupWidget())
                still->close();
        });
    });
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it. BOOL is an int, so
    // it can carry 4101.
    const BOOL chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, at.x(), at.y(), 0, owner.m_hWnd, nullptr);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(chosen, 4101);
    DestroyMenu(menu);
    owner.DestroyWindow();
}

TEST_F(WindowsDialogTest, UserToolbarsByIndex)
{
    EXPECT_TRUE(m_main->InitUserToolbars(nullptr, AFX_IDW_USER_TOOLBAR_FIRST, AFX_IDW_USER_TOOLBAR_LAST));
    EXPECT_EQ(m_main->GetUserToolBarByIndex(0), nullptr);
    // New toolbars take the indexes in the order they are made: "one" gets 0 and "two" gets 1.
    CMFCToolBar* first = dyvex::ui::MakeUserToolBar(m_main, L"one");
    CMFCToolBar* second = dyvex::ui::MakeUserToolBar(m_main, L"two");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_main->GetUserToolBarByIndex(0), first);
    EXPECT_EQ(m_main->GetUserToolBarByIndex(1), second);
    // An unused index, a negative one and a larger one all give null.
    EXPECT_EQ(m_main->GetUserToolBarByIndex(2), nullptr);
    EXPECT_EQ(m_main->GetUserToolBarByIndex(-1), nullptr);
    EXPECT_EQ(m_main->GetUserToolBarByIndex(10), nullptr);
    first->DestroyWindow();
    // Destroying the first leaves a gap at 0 and the second keeps index 1, so a null does not mean
    // that no toolbars follow.
    EXPECT_EQ(m_main->GetUserToolBarByIndex(0), nullptr);
    EXPECT_EQ(m_main->GetUserToolBarByIndex(1), second);
}

}  // namespace
