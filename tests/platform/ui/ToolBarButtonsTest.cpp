// Toolbar buttons of every kind on a frame's bar: a combo box put in place of a plain
// button when the bar is loaded, its choices reaching the frame as the button's command;
// the buttons of a command found across bars; an edit box; a drop-down menu whose items
// the frame replaces before it opens; and a bar inside a pane that talks to the pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MFCPopupMenu.h"
#include "platform/ui/frames/MFCStatusBar.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/ToolBarsCustomizeDialog.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/DocViewTestSupport.h"
#include "tests/platform/ui/FrameTestSupport.h"

#include <QtCore/qnamespace.h>

namespace {

constexpr UINT IDR_BUTTONS = 7300;
constexpr UINT IDR_PANEBAR = 7301;
constexpr UINT ID_RUN = 33201;
constexpr UINT ID_MODE = 33202;
constexpr UINT ID_FILTER = 33203;
constexpr UINT ID_FILTER_EDIT = 33204;
constexpr UINT ID_FILTER_FIRST = 33210;  // one command per filter from here
constexpr UINT ID_FILTER_EMPTY = 33220;
constexpr UINT ID_PANE_CMD = 33230;
constexpr UINT ID_FRAME_ONLY = 33231;

std::vector<std::string> g_events;

const dyvex::StringTableRegistration kStrings{
    {IDR_BUTTONS, L"Buttons\nNote\nNote"},
    {AFX_IDS_IDLEMESSAGE, L"Ready"},
    {ID_RUN, L"Run the comparison\nRun"},
    {ID_MODE, L"Select Compare Mode\nMode"},
};
const dyvex::ToolbarRegistration kBar(IDR_BUTTONS,
                                      dyvex::ToolbarResource{16, 15, {ID_RUN, 0, ID_MODE, ID_FILTER, ID_FILTER_EDIT}});
constexpr UINT IDR_IMAGES = 7302;
constexpr UINT ID_IMAGE_ONLY = 33240;
const dyvex::ToolbarRegistration kImages(IDR_IMAGES, dyvex::ToolbarResource{16, 15, {ID_IMAGE_ONLY, 0, ID_RUN}});
const dyvex::ToolbarRegistration kPaneBar(IDR_PANEBAR, dyvex::ToolbarResource{16, 15, {ID_PANE_CMD, ID_FRAME_ONLY}});

using dyvex::test::NoteDoc;
using dyvex::test::NoteView;

// A pane of the frame's own: a child window, outside the frame's command route, with a
// bar that sends it its commands.
class PaneWnd : public CWnd {
public:
    CMFCToolBar m_bar;
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!m_bar.CreateEx(this) || !m_bar.LoadToolBar(IDR_PANEBAR))
            return -1;
        m_bar.SetOwner(this);
        m_bar.SetRouteCommandsViaFrame(FALSE);
        m_bar.MoveWindow(0, 0, 200, 30);
        return 0;
    }
    void Raise()
    {
        // Above the frame's view, which fills the client area.
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    void OnPaneCmd() { g_events.push_back("pane:cmd"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PaneWnd, CWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_PANE_CMD, &PaneWnd::OnPaneCmd)
END_MESSAGE_MAP()

class ButtonsFrame : public CFrameWnd {
    DECLARE_DYNCREATE(ButtonsFrame)
public:
    CMFCStatusBar m_status;
    CMFCToolBar m_toolbar;
    CMFCToolBar m_second;
    std::vector<CString> m_createAsked;
    PaneWnd m_pane;
    HMENU m_filterMenu = nullptr;
    std::vector<CString> m_filters;
    BOOL m_modeEnabled = TRUE;

    ~ButtonsFrame() override
    {
        if (m_filterMenu)
            DestroyMenu(m_filterMenu);
    }
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        m_filterMenu = CreatePopupMenu();
        static const UINT indicators[] = {ID_SEPARATOR};
        if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 1))
            return -1;
        if (!m_toolbar.CreateEx(this) || !m_toolbar.LoadToolBar(IDR_BUTTONS))
            return -1;
        if (!m_pane.Create(nullptr, L"pane", WS_CHILD | WS_VISIBLE, CRect(0, 200, 200, 260), this, 4000))
            return -1;
        return 0;
    }
    LRESULT OnResetToolbar(WPARAM wParam, LPARAM)
    {
        if (wParam != IDR_BUTTONS)
            return 0;
        CMFCToolBarComboBoxButton combo(ID_MODE, GetCmdMgr()->GetCmdImage(ID_MODE), CBS_DROPDOWNLIST);
        combo.AddItem(L"Text-oriented mode");
        combo.AddItem(L"Code-oriented mode");
        combo.SelectItem(0, TRUE);
        m_resetReplaced += m_toolbarBeingReset->ReplaceButton(ID_MODE, combo);
        AppendMenuW(m_filterMenu, MF_STRING, ID_FILTER_EMPTY, L"(Empty)");
        m_resetReplaced += m_toolbarBeingReset->ReplaceButton(
            ID_FILTER, CMFCToolBarMenuButton(ID_FILTER, m_filterMenu, GetCmdMgr()->GetCmdImage(ID_FILTER), L"Menu"));
        m_resetReplaced += m_toolbarBeingReset->ReplaceButton(
            ID_FILTER_EDIT, CMFCToolBarEditBoxButton(ID_FILTER_EDIT, -1, ES_AUTOHSCROLL));
        return 0;
    }
    // The framework's bar, with the customise button added, unless refused.
    LRESULT OnCreateToolbar(WPARAM, LPARAM lParam)
    {
        m_createAsked.push_back(reinterpret_cast<LPCTSTR>(lParam));
        if (m_refuseToolbars)
            return 0;
        CMFCToolBar* bar = dyvex::ui::MakeUserToolBar(this, reinterpret_cast<LPCTSTR>(lParam));
        if (bar)
            bar->EnableCustomizeButton(TRUE, 130, L"Customize...");
        return reinterpret_cast<LRESULT>(bar);
    }
    bool m_refuseToolbars = false;
    BOOL OnShowPopupMenu(CMFCPopupMenu* pMenuPopup) override
    {
        g_events.push_back("show");
        CFrameWnd::OnShowPopupMenu(pMenuPopup);
        if (pMenuPopup == nullptr || pMenuPopup->GetParentButton() == nullptr ||
            pMenuPopup->GetParentButton()->m_nID != ID_FILTER)
            return TRUE;
        if (CMFCToolBar::IsCustomizeMode())
            return FALSE;
        CMFCPopupMenuBar* bar = pMenuPopup->GetMenuBar();
        bar->RemoveAllButtons();
        UINT id = ID_FILTER_FIRST;
        for (const CString& name : m_filters)
            bar->InsertButton(CMFCToolBarMenuButton(id++, nullptr, -1, name));
        if (bar->GetCount() == 0)
            bar->InsertButton(CMFCToolBarMenuButton(ID_FILTER_EMPTY, nullptr, -1, L"(Empty)"));
        return TRUE;
    }
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
    {
        g_events.push_back("init");
        CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    }
    void OnRun() { g_events.push_back("run"); }
    void OnMode()
    {
        CObList buttons;
        CMFCToolBar::GetCommandButtons(ID_MODE, buttons);
        for (POSITION pos = buttons.GetHeadPosition(); pos;) {
            auto* combo = DYNAMIC_DOWNCAST(CMFCToolBarComboBoxButton, buttons.GetNext(pos));
            if (combo) {
                g_events.push_back("mode:" + std::to_string(combo->GetCurSel()));
                return;
            }
        }
        g_events.push_back("mode:none");
    }
    void OnUpdateMode(CCmdUI* pCmdUI) { pCmdUI->Enable(m_modeEnabled); }
    void OnFilterEdit() { g_events.push_back("edit"); }
    void OnFilter(UINT nID) { g_events.push_back("filter:" + std::to_string(nID - ID_FILTER_FIRST)); }
    void OnFilterEmpty() { g_events.push_back("filter:empty"); }
    void OnFrameOnly() { g_events.push_back("frame:only"); }

    // Which bar is being loaded, so the reset handler replaces buttons on that one.
    CMFCToolBar* m_toolbarBeingReset = &m_toolbar;
    int m_resetReplaced = 0;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(ButtonsFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(ButtonsFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_INITMENUPOPUP()
    ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, &ButtonsFrame::OnResetToolbar)
    ON_REGISTERED_MESSAGE(AFX_WM_CREATETOOLBAR, &ButtonsFrame::OnCreateToolbar)
    ON_COMMAND(ID_RUN, &ButtonsFrame::OnRun)
    ON_COMMAND(ID_MODE, &ButtonsFrame::OnMode)
    ON_UPDATE_COMMAND_UI(ID_MODE, &ButtonsFrame::OnUpdateMode)
    ON_COMMAND(ID_FILTER_EDIT, &ButtonsFrame::OnFilterEdit)
    ON_COMMAND_RANGE(ID_FILTER_FIRST, ID_FILTER_FIRST + 9, &ButtonsFrame::OnFilter)
    ON_COMMAND(ID_FILTER_EMPTY, &ButtonsFrame::OnFilterEmpty)
    ON_COMMAND(ID_FRAME_ONLY, &ButtonsFrame::OnFrameOnly)
END_MESSAGE_MAP()

// Answers popup menus with a queued command and keeps what each menu held.
class PopupAnswers : public dyvex::IModalResponder {
public:
    PopupAnswers() : m_scope(*this) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        std::vector<std::pair<UINT, CString>> items;
        for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(request.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            items.emplace_back(GetMenuItemID(request.menu, i), CString(text));
        }
        shown.push_back(items);
        if (answers.empty())
            return kMenuDismissed;
        UINT answer = answers.front();
        answers.erase(answers.begin());
        return static_cast<int>(answer);
    }
    std::vector<UINT> answers;
    std::vector<std::vector<std::pair<UINT, CString>>> shown;

private:
    dyvex::ScopedResponder m_scope;
};

class ToolBarButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        dyvex::test::UiTestHarness::Get();
        m_tmpl = new CMultiDocTemplate(IDR_BUTTONS, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(ButtonsFrame),
                                       RUNTIME_CLASS(NoteView));
        m_app.AddDocTemplate(m_tmpl);
        m_frame = dyvex::test::OpenDocumentFrame<ButtonsFrame>(m_tmpl, &m_doc);
        ASSERT_NE(m_frame, nullptr);
        m_app.m_pMainWnd = m_frame;
        m_frame->MoveWindow(0, 0, 700, 300);
        m_frame->m_pane.Raise();
        Idle();
        g_events.clear();
    }
    void TearDown() override
    {
        CMFCToolBar::SetCustomizeMode(FALSE);
        dyvex::test::CloseMainWindow(m_app);
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    void Idle()
    {
        m_frame->PostMessage(WM_NULL);
        Pump();
    }
    CMFCToolBarComboBoxButton* Combo(CMFCToolBar& bar)
    {
        return dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(bar.CommandToIndex(ID_MODE)));
    }
    // The mode box of the frame's bar once the frame has laid the bar out.
    CComboBox* LaidOutModeBox()
    {
        CMFCToolBarComboBoxButton* combo = Combo(m_frame->m_toolbar);
        if (combo == nullptr)
            return nullptr;
        m_frame->RecalcLayout();
        Pump();
        return combo->GetComboBox();
    }
    CPoint Center(CMFCToolBar& bar, UINT id)
    {
        CRect rect;
        bar.GetItemRect(bar.CommandToIndex(id), &rect);
        return rect.CenterPoint();
    }

    CWinAppEx m_app{FALSE, L"ToolBarButtonsTest"};
    CMultiDocTemplate* m_tmpl = nullptr;
    CDocument* m_doc = nullptr;
    ButtonsFrame* m_frame = nullptr;
    dyvex::StrictResponder m_strict;
};

TEST_F(ToolBarButtonsTest, ResetReplacesButtonsWithRealControls)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    EXPECT_EQ(m_frame->m_resetReplaced, 3);
    ASSERT_EQ(bar.GetCount(), 5);
    CMFCToolBarComboBoxButton* combo = Combo(bar);
    ASSERT_NE(combo, nullptr);
    // The replacement is the bar's own copy, with a combo box of the button's id on it.
    CComboBox* box = combo->GetComboBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(::IsWindow(box->m_hWnd));
    EXPECT_EQ(box->GetParent(), &bar);
    EXPECT_EQ(box->GetDlgCtrlID(), static_cast<int>(ID_MODE));
    EXPECT_EQ(box->GetCount(), 2);
    EXPECT_EQ(box->GetCurSel(), 0);
    EXPECT_EQ(combo->GetCurSel(), 0);
    // The copy selected before it was placed notified nobody.
    EXPECT_TRUE(g_events.empty());
    // Its image is the one the command had on the loaded bar.
    EXPECT_EQ(combo->GetImage(), GetCmdMgr()->GetCmdImage(ID_MODE));
    EXPECT_GE(GetCmdMgr()->GetCmdImage(ID_MODE), 0);
    EXPECT_NE(GetCmdMgr()->GetCmdImage(ID_MODE), GetCmdMgr()->GetCmdImage(ID_RUN));
    // Buttons after the combo lie beyond its width.
    CRect comboRect;
    CRect editRect;
    bar.GetItemRect(bar.CommandToIndex(ID_MODE), &comboRect);
    bar.GetItemRect(bar.CommandToIndex(ID_FILTER_EDIT), &editRect);
    EXPECT_EQ(comboRect.Width(), CMFCToolBarComboBoxButton::kDefaultWidth);
    EXPECT_GE(editRect.left, comboRect.right);
    auto* edit = dynamic_cast<CMFCToolBarEditBoxButton*>(bar.GetButton(bar.CommandToIndex(ID_FILTER_EDIT)));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->GetEditBox(), nullptr);
    EXPECT_EQ(edit->GetEditBox()->GetParent(), &bar);
}

// The bar places its combo box with the height of its drop list, as a dialog template
// would: the field stays one line high inside the bar, and the list opens right under it.
TEST_F(ToolBarButtonsTest, TheComboFieldStaysInsideTheBarAndItsListOpensUnderIt)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    CComboBox* box = LaidOutModeBox();
    ASSERT_NE(box, nullptr);
    CRect field;
    box->GetWindowRect(&field);
    CRect barRect;
    bar.GetWindowRect(&barRect);
    EXPECT_LE(field.Height(), 40);
    EXPECT_GE(field.top, barRect.top);
    EXPECT_LE(field.bottom, barRect.bottom);
    // Moved again to a tall rectangle, the field keeps its height.
    box->MoveWindow(0, 0, 150, 200);
    CRect moved;
    box->GetWindowRect(&moved);
    EXPECT_EQ(moved.Height(), field.Height());

    auto& ui = dyvex::test::UiTestHarness::Get();
    ui.Click(box->m_hWnd, CPoint(10, 8));
    CRect list;
    box->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    box->GetWindowRect(&moved);
    EXPECT_EQ(list.top, moved.bottom);
    EXPECT_GT(list.Height(), 2);
    ui.Key(Qt::Key_Escape);
    Pump();
}

// What the bar shows of a control on it: the pixels (text, arrow) that stand out from
// the background of the control's field, left and right of its middle, as the bar's own
// picture holds them.
struct ControlInk {
    int left = 0;
    int right = 0;
};

ControlInk InkOnBar(CWnd& bar, CWnd& control)
{
    const dyvex::test::Pixels shown = dyvex::test::UiTestHarness::Get().Composite(bar.m_hWnd);
    CRect barRect;
    bar.GetWindowRect(&barRect);
    CRect field;
    control.GetWindowRect(&field);
    field.OffsetRect(-barRect.left, -barRect.top);
    // Inside the frame only: a blank field still has its border.
    field.DeflateRect(3, 3);
    field.IntersectRect(field, CRect(0, 0, shown.width, shown.height));
    std::map<COLORREF, int> counts;
    for (int y = field.top; y < field.bottom; ++y)
        for (int x = field.left; x < field.right; ++x)
            ++counts[shown.At(x, y)];
    if (counts.empty())
        return {};
    const COLORREF back =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const auto away = [back](COLORREF c) {
        return std::abs(GetRValue(c) - GetRValue(back)) + std::abs(GetGValue(c) - GetGValue(back)) +
               std::abs(GetBValue(c) - GetBValue(back));
    };
    ControlInk ink;
    for (int y = field.top; y < field.bottom; ++y)
        for (int x = field.left; x < field.right; ++x)
            if (away(shown.At(x, y)) > 90)
                ++(x < field.CenterPoint().x ? ink.left : ink.right);
    return ink;
}

// Laid out by the bar (which gives the box its list's height), the mode box shows its
// choice and its arrow inside the bar, enabled or greyed, and the edit box its text.
TEST_F(ToolBarButtonsTest, TheBarShowsItsBoxesTextsAndArrow)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    CComboBox* box = LaidOutModeBox();
    ASSERT_NE(box, nullptr);
    const ControlInk shown = InkOnBar(bar, *box);
    EXPECT_GT(shown.left, 20) << "no text in the field";
    EXPECT_GT(shown.right, 3) << "no arrow";

    m_frame->m_modeEnabled = FALSE;
    Idle();
    ASSERT_FALSE(box->IsWindowEnabled());
    const ControlInk greyed = InkOnBar(bar, *box);
    EXPECT_GT(greyed.left, 20) << "no text in the disabled field";

    auto* edit = dynamic_cast<CMFCToolBarEditBoxButton*>(bar.GetButton(bar.CommandToIndex(ID_FILTER_EDIT)));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->GetEditBox(), nullptr);
    const ControlInk empty = InkOnBar(bar, *edit->GetEditBox());
    edit->SetContents(L"*.cpp;*.h");
    Pump();
    const ControlInk typed = InkOnBar(bar, *edit->GetEditBox());
    EXPECT_GT(typed.left, empty.left + 20) << "no text in the edit box";
}

TEST_F(ToolBarButtonsTest, AnImageCollectionGivesCommandsTheirImages)
{
    const int run = GetCmdMgr()->GetCmdImage(ID_RUN);
    EXPECT_EQ(GetCmdMgr()->GetCmdImage(ID_IMAGE_ONLY), -1);
    EXPECT_TRUE(CMFCToolBar::AddToolBarForImageCollection(IDR_IMAGES));
    const int only = GetCmdMgr()->GetCmdImage(ID_IMAGE_ONLY);
    EXPECT_GE(only, 0);
    EXPECT_NE(only, run);
    // A command that had an image keeps it; registering again changes nothing.
    EXPECT_EQ(GetCmdMgr()->GetCmdImage(ID_RUN), run);
    EXPECT_TRUE(CMFCToolBar::AddToolBarForImageCollection(IDR_IMAGES));
    EXPECT_EQ(GetCmdMgr()->GetCmdImage(ID_IMAGE_ONLY), only);
    EXPECT_FALSE(CMFCToolBar::AddToolBarForImageCollection(7399));
}

TEST_F(ToolBarButtonsTest, AChoiceInTheComboSendsTheButtonCommandToTheFrame)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    CMFCToolBarComboBoxButton* combo = Combo(bar);
    ASSERT_NE(combo, nullptr);
    CComboBox* box = combo->GetComboBox();
    auto& ui = dyvex::test::UiTestHarness::Get();
    // Open the list, move to the second entry and take it.
    ui.Click(box->m_hWnd, CPoint(10, 8));
    EXPECT_TRUE(combo->HasFocus());
    ui.Key(Qt::Key_Down);
    ui.Key(Qt::Key_Return, 0, L"\r");
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"mode:1"}));
    EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(ToolBarButtonsTest, ReturnInAnEditableComboSendsTheCommandWithItsText)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    // The run button becomes a find box: an editable combo box.
    ASSERT_EQ(bar.ReplaceButton(ID_RUN, CMFCToolBarComboBoxButton(ID_RUN, -1, CBS_DROPDOWN)), 1);
    auto* find = dynamic_cast<CMFCToolBarComboBoxButton*>(bar.GetButton(bar.CommandToIndex(ID_RUN)));
    ASSERT_NE(find, nullptr);
    // A command without a button replaces nothing.
    EXPECT_EQ(bar.ReplaceButton(0xFFF2, CMFCToolBarButton(0xFFF2, -1)), 0);
    HWND edit = ::GetWindow(find->GetHwnd(), GW_CHILD);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    EXPECT_TRUE(find->HasFocus());
    auto& ui = dyvex::test::UiTestHarness::Get();
    ui.Type(L"Compare");
    ui.Key(Qt::Key_Return, 0, L"\r");
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"run"}));
    EXPECT_EQ(find->GetText(), CString(L"Compare"));
    // Its list takes what the program adds, once.
    EXPECT_EQ(find->AddItem(L"Compare"), 0);
    EXPECT_EQ(find->AddItem(L"Compare"), 0);
    EXPECT_EQ(find->GetComboBox()->GetCount(), 1);
}

TEST_F(ToolBarButtonsTest, DisablingTheCommandDisablesTheCombo)
{
    CMFCToolBarComboBoxButton* combo = Combo(m_frame->m_toolbar);
    ASSERT_NE(combo, nullptr);
    m_frame->m_modeEnabled = FALSE;
    Idle();
    EXPECT_FALSE(combo->GetComboBox()->IsWindowEnabled());
    m_frame->m_modeEnabled = TRUE;
    Idle();
    EXPECT_TRUE(combo->GetComboBox()->IsWindowEnabled());
}

TEST_F(ToolBarButtonsTest, CommandButtonsAreFoundOnEveryBar)
{
    // A second copy of the bar: its reset replaces its own buttons.
    m_frame->m_toolbarBeingReset = &m_frame->m_second;
    ASSERT_TRUE(m_frame->m_second.CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1),
                                           AFX_IDW_TOOLBAR + 1));
    ASSERT_TRUE(m_frame->m_second.LoadToolBar(IDR_BUTTONS));
    Pump();
    CObList buttons;
    ASSERT_EQ(CMFCToolBar::GetCommandButtons(ID_MODE, buttons), 2);
    auto* first = DYNAMIC_DOWNCAST(CMFCToolBarComboBoxButton, buttons.GetHead());
    auto* second = DYNAMIC_DOWNCAST(CMFCToolBarComboBoxButton, buttons.GetTail());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first, Combo(m_frame->m_toolbar));
    EXPECT_EQ(second, Combo(m_frame->m_second));
    EXPECT_EQ(CMFCToolBar::GetCommandButtons(ID_RUN, buttons), 2);
    EXPECT_EQ(CMFCToolBar::GetCommandButtons(0xFFF0, buttons), 0);

    // Only the box with the focus says so.
    second->GetComboBox()->SetFocus();
    EXPECT_FALSE(first->HasFocus());
    EXPECT_TRUE(second->HasFocus());

    // A selection with notification sends the command; the frame reads the first
    // combo it finds.
    first->SelectItem(1, TRUE);
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"mode:1"}));
    EXPECT_EQ(first->GetComboBox()->GetCurSel(), 1);
    g_events.clear();
    first->SelectItem(0, FALSE);
    Pump();
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(first->SelectItem(5, TRUE));

    // A bar that goes takes its buttons out of the search.
    m_frame->m_second.DestroyWindow();
    EXPECT_EQ(CMFCToolBar::GetCommandButtons(ID_MODE, buttons), 1);
}

TEST_F(ToolBarButtonsTest, EditBoxKeepsItsContentsAndReturnSendsTheCommand)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    auto* edit = dynamic_cast<CMFCToolBarEditBoxButton*>(bar.GetButton(bar.CommandToIndex(ID_FILTER_EDIT)));
    ASSERT_NE(edit, nullptr);
    edit->SetContents(L"*.cpp");
    CString text;
    edit->GetEditBox()->GetWindowText(text);
    EXPECT_EQ(text, CString(L"*.cpp"));
    auto& ui = dyvex::test::UiTestHarness::Get();
    edit->GetEditBox()->SetFocus();
    edit->GetEditBox()->SetSel(5, 5);
    ui.Type(L";*.h");
    EXPECT_EQ(edit->GetContents(), CString(L"*.cpp;*.h"));
    EXPECT_TRUE(g_events.empty());
    ui.Key(Qt::Key_Return, 0, L"\r");
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"edit"}));
}

TEST_F(ToolBarButtonsTest, PaneOwnedBarUpdatesAndSendsThroughItsOwner)
{
    CMFCToolBar& bar = m_frame->m_pane.m_bar;
    // The pane handles one command, the frame the other: the bar asks only the pane.
    EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
    EXPECT_NE(bar.GetButtonStyle(1) & TBBS_DISABLED, 0u);
    auto& ui = dyvex::test::UiTestHarness::Get();
    ui.Click(bar.m_hWnd, Center(bar, ID_PANE_CMD));
    ui.Click(bar.m_hWnd, Center(bar, ID_FRAME_ONLY));
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"pane:cmd"}));

    // Routed through the frame again, the frame's handler counts and the pane's not.
    bar.SetRouteCommandsViaFrame(TRUE);
    Idle();
    EXPECT_NE(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
    EXPECT_EQ(bar.GetButtonStyle(1) & TBBS_DISABLED, 0u);
    g_events.clear();
    ui.Click(bar.m_hWnd, Center(bar, ID_FRAME_ONLY));
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"frame:only"}));
}

TEST_F(ToolBarButtonsTest, MenuButtonItemsAreReplacedBeforeTheMenuOpens)
{
    PopupAnswers popups;
    CMFCToolBar& bar = m_frame->m_toolbar;
    auto& ui = dyvex::test::UiTestHarness::Get();

    // No filters: the frame puts its own "(Empty)" item in.
    popups.answers = {ID_FILTER_EMPTY};
    ui.Click(bar.m_hWnd, Center(bar, ID_FILTER));
    Pump();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0], (std::vector<std::pair<UINT, CString>>{{ID_FILTER_EMPTY, L"(Empty)"}}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"init", "show", "filter:empty"}));

    // Filters replace the items; the chosen one reaches the frame.
    m_frame->m_filters = {L"Sources", L"Headers"};
    popups.answers = {ID_FILTER_FIRST + 1};
    g_events.clear();
    ui.Click(bar.m_hWnd, Center(bar, ID_FILTER));
    Pump();
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1], (std::vector<std::pair<UINT, CString>>{{ID_FILTER_FIRST, L"Sources"},
                                                                      {ID_FILTER_FIRST + 1, L"Headers"}}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"init", "show", "filter:1"}));
    // The button's own menu is untouched.
    auto* button = dynamic_cast<CMFCToolBarMenuButton*>(bar.GetButton(bar.CommandToIndex(ID_FILTER)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetMenuItemCount(button->GetMenuModel()), 1);

    // While the bars are customised the frame refuses the popup: nobody is asked.
    CMFCToolBar::SetCustomizeMode(TRUE);
    g_events.clear();
    ui.Click(bar.m_hWnd, Center(bar, ID_FILTER));
    Pump();
    EXPECT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(g_events, (std::vector<std::string>{}));
}

TEST_F(ToolBarButtonsTest, MenuButtonSendsToItsMessageWindow)
{
    PopupAnswers popups;
    CMFCToolBar& bar = m_frame->m_toolbar;
    auto* button = dynamic_cast<CMFCToolBarMenuButton*>(bar.GetButton(bar.CommandToIndex(ID_FILTER)));
    ASSERT_NE(button, nullptr);
    button->SetMessageWnd(&m_frame->m_pane);
    m_frame->m_filters = {L"Sources"};
    // The pane handles ID_PANE_CMD; an item of that id goes to it, not the frame.
    popups.answers = {ID_PANE_CMD};
    dyvex::test::UiTestHarness::Get().Click(bar.m_hWnd, Center(bar, ID_FILTER));
    Pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{"show", "pane:cmd"}));
}

TEST_F(ToolBarButtonsTest, ButtonsSurviveSerialisation)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING | MF_CHECKED, 7, L"Seven");
    AppendMenuW(menu, MF_STRING, 5, L"Five");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"More");
    CMFCToolBarMenuButton original(ID_FILTER, menu, 3, L"Menu");
    DestroyMenu(menu);
    CMFCToolBarComboBoxButton combo(ID_MODE, 2, CBS_DROPDOWN, 90);
    combo.AddItem(L"one", 11);
    combo.AddItem(L"two", 22);
    combo.SelectItem(1, FALSE);

    std::vector<BYTE> stored;
    {
        CArchive out(stored, CArchive::store);
        original.Serialize(out);
        combo.Serialize(out);
    }
    CArchive in(stored, CArchive::load);
    CMFCToolBarMenuButton restored;
    CMFCToolBarComboBoxButton restoredCombo;
    restored.Serialize(in);
    restoredCombo.Serialize(in);

    EXPECT_EQ(restored.m_nID, ID_FILTER);
    EXPECT_EQ(restored.GetImage(), 3);
    EXPECT_EQ(restored.m_strText, CString(L"Menu"));
    HMENU model = restored.GetMenuModel();
    ASSERT_EQ(GetMenuItemCount(model), 3);
    EXPECT_EQ(GetMenuItemID(model, 0), 5u);
    EXPECT_NE(GetMenuState(model, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    HMENU restoredSub = GetSubMenu(model, 2);
    ASSERT_NE(restoredSub, nullptr);
    EXPECT_EQ(GetMenuItemID(restoredSub, 0), 7u);
    EXPECT_NE(GetMenuState(restoredSub, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(restoredCombo.GetCount(), 2);
    EXPECT_EQ(restoredCombo.GetCurSel(), 1);
    EXPECT_EQ(CString(restoredCombo.GetItem(1)), CString(L"two"));
    EXPECT_EQ(restoredCombo.GetItemData(1), static_cast<DWORD_PTR>(22));

    // A record cut short leaves a menu button without a menu instead of half a one.
    std::vector<BYTE> bytes;
    {
        CArchive cut(bytes, CArchive::store);
        original.Serialize(cut);
    }
    bytes.resize(bytes.size() - 12);
    CArchive damaged(bytes, CArchive::load);
    CMFCToolBarMenuButton broken;
    broken.Serialize(damaged);
    EXPECT_EQ(broken.GetMenuModel(), nullptr);
}

TEST_F(ToolBarButtonsTest, ABarsButtonsAreStoredAndRecreatedByKind)
{
    std::vector<BYTE> stored;
    {
        CArchive out(stored, CArchive::store);
        m_frame->m_toolbar.Serialize(out);
    }
    // A bar loaded from nothing takes the stored buttons, controls included.
    CMFCToolBar& copy = m_frame->m_second;
    ASSERT_TRUE(copy.CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1),
                              AFX_IDW_TOOLBAR + 1));
    {
        CArchive in(stored, CArchive::load);
        copy.Serialize(in);
    }
    ASSERT_EQ(copy.GetCount(), m_frame->m_toolbar.GetCount());
    CMFCToolBarComboBoxButton* combo = Combo(copy);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->GetComboBox(), nullptr);
    EXPECT_EQ(combo->GetComboBox()->GetParent(), &copy);
    EXPECT_EQ(combo->GetComboBox()->GetCount(), 2);
    EXPECT_NE(dynamic_cast<CMFCToolBarMenuButton*>(copy.GetButton(copy.CommandToIndex(ID_FILTER))), nullptr);
    EXPECT_NE(dynamic_cast<CMFCToolBarEditBoxButton*>(copy.GetButton(copy.CommandToIndex(ID_FILTER_EDIT))),
              nullptr);
    EXPECT_NE(copy.GetButtonStyle(1) & TBBS_SEPARATOR, 0u);

    // A record cut short leaves the bar as it was.
    stored.resize(stored.size() / 2);
    CArchive damaged(stored, CArchive::load);
    copy.Serialize(damaged);
    EXPECT_EQ(copy.GetCount(), m_frame->m_toolbar.GetCount());
    EXPECT_EQ(Combo(copy), combo);
}

TEST_F(ToolBarButtonsTest, RestingOnAButtonShowsItsPromptUntilThePointerLeaves)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    auto& ui = dyvex::test::UiTestHarness::Get();
    EXPECT_EQ(m_frame->m_status.GetPaneText(0), CString(L"Ready"));
    ui.MouseMove(bar.m_hWnd, Center(bar, ID_RUN));
    EXPECT_EQ(m_frame->m_status.GetPaneText(0), CString(L"Run the comparison"));
    EXPECT_EQ(bar.GetButtonTooltip(bar.CommandToIndex(ID_RUN)), CString(L"Run"));
    // A command without a string has no prompt: the idle text comes back.
    CRect rect;
    bar.GetItemRect(bar.GetCount() - 1, &rect);
    ui.MouseMove(bar.m_hWnd, CPoint(rect.right + 20, rect.CenterPoint().y));
    EXPECT_EQ(m_frame->m_status.GetPaneText(0), CString(L"Ready"));
    ui.MouseMove(bar.m_hWnd, Center(bar, ID_RUN));
    EXPECT_EQ(m_frame->m_status.GetPaneText(0), CString(L"Run the comparison"));
    ui.MouseMove(m_frame->GetActiveView()->m_hWnd, CPoint(50, 50));
    ui.AdvanceClock(50);
    Pump();
    EXPECT_EQ(m_frame->m_status.GetPaneText(0), CString(L"Ready"));
}

TEST_F(ToolBarButtonsTest, RestingOnAButtonShowsItsTooltip)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    CToolTipCtrl* tips = bar.GetToolTips();
    ASSERT_NE(tips, nullptr);
    auto& ui = dyvex::test::UiTestHarness::Get();
    ui.MouseMove(bar.m_hWnd, Center(bar, ID_RUN));
    ui.AdvanceClock(1000);
    Pump();
    EXPECT_TRUE(tips->IsWindowVisible());
    CString text;
    tips->GetWindowText(text);
    EXPECT_EQ(text, CString(L"Run"));
    // A button whose command string has no tooltip part shows none.
    ui.MouseMove(bar.m_hWnd, CPoint(bar.GetCount() * 40 + 300, 5));
    ui.AdvanceClock(1000);
    Pump();
    EXPECT_FALSE(tips->IsWindowVisible());
}

TEST_F(ToolBarButtonsTest, CustomizeButtonSendsItsCommand)
{
    constexpr UINT ID_CUSTOMIZE = 130;
    CMFCToolBar& bar = m_frame->m_toolbar;
    // Without quick customisation the button is the command itself.
    bar.EnableCustomizeButton(TRUE, ID_CUSTOMIZE, L"Customize...", FALSE);
    EXPECT_TRUE(bar.IsCustomizeButtonEnabled());
    // The frame has no handler for it, so the route ignores it; seen through a pane
    // bar that talks to its owner instead.
    struct Sink : public CWnd {
        BOOL OnCommand(WPARAM wParam, LPARAM) override
        {
            g_events.push_back("cmd:" + std::to_string(LOWORD(wParam)));
            return TRUE;
        }
    } sink;
    ASSERT_TRUE(sink.Create(nullptr, L"sink", WS_CHILD, CRect(0, 0, 1, 1), m_frame, 4200));
    bar.SetOwner(&sink);
    bar.SetRouteCommandsViaFrame(FALSE);
    CRect last;
    bar.GetItemRect(bar.GetCount() - 1, &last);
    dyvex::test::UiTestHarness::Get().Click(bar.m_hWnd, CPoint(last.right + 5, last.CenterPoint().y));
    EXPECT_EQ(g_events, (std::vector<std::string>{"cmd:130"}));
    bar.SetOwner(nullptr);
    bar.SetRouteCommandsViaFrame(TRUE);
    sink.DestroyWindow();
}

TEST_F(ToolBarButtonsTest, CustomizeDialogShowsHidesLabelsAndMakesUserToolbars)
{
    auto& ui = dyvex::test::UiTestHarness::Get();
    auto* dialog = new CMFCToolBarsCustomizeDialog(m_frame, TRUE, AFX_CUSTOMIZE_TEXT_LABELS | AFX_CUSTOMIZE_NOHELP);
    dialog->EnableUserDefinedToolbars();
    ASSERT_TRUE(dialog->Create());
    HWND hdlg = dialog->m_hWnd;
    Pump();
    EXPECT_TRUE(CMFCToolBar::IsCustomizeMode());

    const auto& listed = dialog->GetListedToolbars();
    auto at = std::find(listed.begin(), listed.end(), &m_frame->m_toolbar);
    ASSERT_NE(at, listed.end());
    HWND list = ::GetDlgItem(hdlg, CMFCToolBarsCustomizeDialog::kToolbarList);
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at - listed.begin()), 0);
    ::SendMessageW(hdlg, WM_COMMAND, MAKEWPARAM(CMFCToolBarsCustomizeDialog::kToolbarList, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
    HWND show = ::GetDlgItem(hdlg, CMFCToolBarsCustomizeDialog::kShowToolbar);
    HWND labels = ::GetDlgItem(hdlg, CMFCToolBarsCustomizeDialog::kTextLabels);
    HWND add = ::GetDlgItem(hdlg, CMFCToolBarsCustomizeDialog::kNewToolbar);
    HWND remove = ::GetDlgItem(hdlg, CMFCToolBarsCustomizeDialog::kDeleteToolbar);
    EXPECT_EQ(::SendMessageW(show, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(remove));  // not a user toolbar

    const int height = m_frame->m_toolbar.CalcFixedLayout(FALSE, TRUE).cy;
    ui.Click(labels, CPoint(4, 4));
    EXPECT_TRUE(m_frame->m_toolbar.AreTextLabels());
    EXPECT_GT(m_frame->m_toolbar.CalcFixedLayout(FALSE, TRUE).cy, height);
    ui.Click(show, CPoint(4, 4));
    EXPECT_FALSE(m_frame->m_toolbar.IsWindowVisible());
    ui.Click(show, CPoint(4, 4));
    EXPECT_TRUE(m_frame->m_toolbar.IsWindowVisible());

    // A new user toolbar: the frame is asked first, then one is made with the first id.
    ui.Click(add, CPoint(4, 4));
    EXPECT_EQ(m_frame->m_createAsked, (std::vector<CString>{L"Custom 1"}));
    CWnd* made = m_frame->GetDlgItem(AFX_IDW_USER_TOOLBAR_FIRST);
    ASSERT_NE(made, nullptr);
    auto* user = dynamic_cast<CMFCToolBar*>(made);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->IsUserDefined());
    EXPECT_TRUE(user->IsCustomizeButtonEnabled());
    CString name;
    user->GetWindowText(name);
    EXPECT_EQ(name, CString(L"Custom 1"));
    EXPECT_TRUE(::IsWindowEnabled(remove));  // the new bar is the one selected
    ui.Click(remove, CPoint(4, 4));
    Pump();
    EXPECT_EQ(m_frame->GetDlgItem(AFX_IDW_USER_TOOLBAR_FIRST), nullptr);
    // A frame that makes none: nothing appears.
    m_frame->m_refuseToolbars = true;
    ui.Click(add, CPoint(4, 4));
    EXPECT_EQ(m_frame->m_createAsked.size(), 2u);
    EXPECT_EQ(m_frame->GetDlgItem(AFX_IDW_USER_TOOLBAR_FIRST), nullptr);

    ui.Click(::GetDlgItem(hdlg, IDCANCEL), CPoint(4, 4));
    Pump();
    EXPECT_FALSE(::IsWindow(hdlg));
    EXPECT_FALSE(CMFCToolBar::IsCustomizeMode());
}

TEST_F(ToolBarButtonsTest, UserToolbarsTakeTheTenIdsInOrder)
{
    std::vector<UINT> ids;
    for (int i = 0; i < 10; ++i) {
        CMFCToolBar* bar = dyvex::ui::MakeUserToolBar(m_frame, L"bar");
        ASSERT_NE(bar, nullptr);
        ids.push_back(static_cast<UINT>(bar->GetDlgCtrlID()));
    }
    EXPECT_EQ(ids.front(), static_cast<UINT>(AFX_IDW_USER_TOOLBAR_FIRST));
    EXPECT_EQ(ids.back(), static_cast<UINT>(AFX_IDW_USER_TOOLBAR_LAST));
    EXPECT_EQ(dyvex::ui::MakeUserToolBar(m_frame, L"one too many"), nullptr);
    // A freed id is taken again.
    m_frame->GetDlgItem(AFX_IDW_USER_TOOLBAR_FIRST + 3)->DestroyWindow();
    CMFCToolBar* again = dyvex::ui::MakeUserToolBar(m_frame, L"again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDlgCtrlID(), AFX_IDW_USER_TOOLBAR_FIRST + 3);
}

// The classic bar in a window that is no frame: its owner enables buttons itself.
class RunWindow : public CWnd {
public:
    CToolBar m_bar;
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!m_bar.Create(this) || !m_bar.LoadToolBar(IDR_PANEBAR))
            return -1;
        m_bar.MoveWindow(0, 0, 200, 40);
        return 0;
    }
    void OnPaneCmd() { g_events.push_back("run:cmd"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RunWindow, CWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_PANE_CMD, &RunWindow::OnPaneCmd)
END_MESSAGE_MAP()

TEST_F(ToolBarButtonsTest, ClassicToolbarButtonsFollowEnableButton)
{
    RunWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"Run Merge", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 80), m_frame, 0));
    CToolBar& bar = window.m_bar;
    auto& ui = dyvex::test::UiTestHarness::Get();
    EXPECT_TRUE(bar.SendMessage(TB_ENABLEBUTTON, ID_PANE_CMD, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, ID_PANE_CMD));
    EXPECT_FALSE(bar.SendMessage(TB_ENABLEBUTTON, 0xFFF1, MAKELPARAM(TRUE, 0)));  // no such button
    // Idle leaves a bar outside any frame alone.
    m_frame->PostMessage(WM_NULL);
    Pump();
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, ID_PANE_CMD));
    ui.Click(bar.m_hWnd, Center(bar, ID_PANE_CMD));
    EXPECT_TRUE(g_events.empty());
    bar.SendMessage(TB_ENABLEBUTTON, ID_PANE_CMD, MAKELPARAM(TRUE, 0));
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, ID_PANE_CMD));
    ui.Click(bar.m_hWnd, Center(bar, ID_PANE_CMD));
    EXPECT_EQ(g_events, (std::vector<std::string>{"run:cmd"}));
    window.DestroyWindow();
}

TEST_F(ToolBarButtonsTest, AnOwnerRoutedBarUpdatesOutsideAnyFrame)
{
    // As in a floating pane: a top-level window of the frame's with its own bar.
    RunWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"Floating", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 80), m_frame, 0));
    CToolBar& bar = window.m_bar;
    bar.SetOwner(&window);
    bar.SetRouteCommandsViaFrame(FALSE);
    m_frame->PostMessage(WM_NULL);
    Pump();
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, ID_PANE_CMD));
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, ID_FRAME_ONLY));  // the window has no handler
    window.DestroyWindow();
}

TEST_F(ToolBarButtonsTest, ClassicToolbarDrawsItsStripAndGreysDisabledImages)
{
    RunWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"Run Merge", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 80), m_frame, 0));
    CToolBar& bar = window.m_bar;
    // A strip of two 16 x 15 images: red, then blue.
    CBitmap strip;
    {
        CClientDC screen(&window);
        ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 32, 15));
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
        CBitmap* old = memory.SelectObject(&strip);
        memory.FillSolidRect(0, 0, 16, 15, RGB(255, 0, 0));
        memory.FillSolidRect(16, 0, 16, 15, RGB(0, 0, 255));
        memory.SelectObject(old);
    }
    bar.SetBitmap(strip);
    bar.SendMessage(TB_ENABLEBUTTON, ID_FRAME_ONLY, MAKELPARAM(TRUE, 0));
    bar.SendMessage(TB_ENABLEBUTTON, ID_PANE_CMD, MAKELPARAM(FALSE, 0));
    Pump();
    dyvex::test::Pixels pixels = dyvex::test::UiTestHarness::Get().Grab(bar.m_hWnd);
    CPoint second = Center(bar, ID_FRAME_ONLY);
    EXPECT_EQ(pixels.At(second.x, second.y), RGB(0, 0, 255));
    EXPECT_EQ(pixels.At(second.x + 1, second.y), RGB(0, 0, 255));
    // The disabled first button: every other pixel shows the bar's face.
    CPoint first = Center(bar, ID_PANE_CMD);
    const COLORREF face = CMFCVisualManager::GetInstance()->GetPalette().barFace;
    std::vector<COLORREF> row{pixels.At(first.x, first.y), pixels.At(first.x + 1, first.y)};
    EXPECT_NE(std::find(row.begin(), row.end(), RGB(255, 0, 0)), row.end());
    EXPECT_NE(std::find(row.begin(), row.end(), face), row.end());
    window.DestroyWindow();
}

}  // namespace
