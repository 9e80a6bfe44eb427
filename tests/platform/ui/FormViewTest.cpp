// Form views: a view made by its frame from a run-time class and a dialog template,
// with its controls in template order, data exchange both ways, a refused value,
// dialog keys after the frame's accelerators, control commands routed through the view
// and document, and scroll sizes; a scroll view's codes and drawing origin.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <string>
#include <vector>

#include "platform/base/Accel.h"
#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/ui/docview/FormView.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

constexpr UINT IDD_FORM = 7300;
constexpr UINT IDR_FORMFRAME = 7301;
constexpr UINT ID_FRAME_KEY = 33201;
enum : int {
    kName = 1001,
    kCount = 1002,
    kWrap = 1003,
    kOpen = 1004,
};

// Written by the handlers of FormDoc and FormFrame, so it shows which object a command reached.
// SetUp empties it, so a test sees just its own entries.
std::vector<std::string> g_log;

dyvex::DialogItem Item(LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy)
{
    return dyvex::MakeDialogItem(cls, id, text, style, x, y, cx, cy);
}

// Item order matters: it sets the child window order and with it the Tab order, which tests below
// check. WS_CHILD lets the view sit inside the frame, and BS_DEFPUSHBUTTON makes kOpen the button
// that Return presses.
dyvex::DialogTemplate FormTemplate()
{
    dyvex::DialogTemplate t;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 300;
    t.cy = 200;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {
        Item(dyvex::DialogClass::kEdit, kName, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 10, 10, 100, 14),
        Item(dyvex::DialogClass::kEdit, kCount, L"", WS_TABSTOP | WS_BORDER, 10, 30, 40, 14),
        Item(dyvex::DialogClass::kButton, kWrap, L"&Wrap", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 50, 60, 10),
        Item(dyvex::DialogClass::kButton, kOpen, L"Open", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 70, 50, 14),
    };
    return t;
}

// Registered during static initialization, before a test runs. The frame and the view later find
// their resources by id alone, IDR_FORMFRAME in LoadFrame and IDD_FORM in the view's constructor.
const dyvex::DialogRegistration kForm(IDD_FORM, FormTemplate());
const dyvex::StringTableRegistration kStrings{{IDR_FORMFRAME, L"Form Test"}};
const dyvex::AcceleratorRegistration kKeys(IDR_FORMFRAME, {
    {FVIRTKEY | FCONTROL, 'K', static_cast<WORD>(ID_FRAME_KEY)},
});

class FormDoc : public CDocument {
    DECLARE_DYNCREATE(FormDoc)
public:
    void OnOpen() { g_log.push_back("doc open"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(FormDoc, CDocument)
BEGIN_MESSAGE_MAP(FormDoc, CDocument)
    ON_BN_CLICKED(kOpen, &FormDoc::OnOpen)
END_MESSAGE_MAP()

class TestForm : public CFormView {
    DECLARE_DYNCREATE(TestForm)
public:
    // The run-time class creates the view through a constructor without arguments, so the template
    // id has to be fixed here.
    TestForm() : CFormView(IDD_FORM) {}
    // One routine serves both directions: pDX decides whether members go to the controls or come
    // back. DDV_MinMaxInt must directly follow the DDX_Text of m_count, because a failed check
    // puts the focus on the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, kName, m_name);
        DDX_Text(pDX, kCount, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 99);
        DDX_Check(pDX, kWrap, m_wrap);
    }
    CString m_name = L"left.txt";
    int m_count = 7;
    int m_wrap = BST_CHECKED;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestForm, CFormView)
BEGIN_MESSAGE_MAP(TestForm, CFormView)
END_MESSAGE_MAP()

class FormFrame : public CFrameWnd {
public:
    void OnFrameKey() { g_log.push_back("frame key"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FormFrame, CFrameWnd)
    ON_COMMAND(ID_FRAME_KEY, &FormFrame::OnFrameKey)
END_MESSAGE_MAP()

class FormViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        dyvex::test::UiTestHarness::Get();
        m_doc = new FormDoc;
        // The document would otherwise delete itself when its last view closes, and TearDown would
        // delete it a second time.
        m_doc->m_bAutoDelete = FALSE;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(TestForm);
        context.m_pCurrentDoc = m_doc;
        m_frame = new FormFrame;
        ASSERT_TRUE(m_frame->LoadFrame(IDR_FORMFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
        m_frame->MoveWindow(0, 0, 500, 400);
        // Sends the initial update, which makes the form copy its members into the controls;
        // without it the fields would still be empty as in the template.
        m_frame->InitialUpdateFrame(m_doc, TRUE);
        Pump();
        m_view = dynamic_cast<TestForm*>(m_frame->GetDlgItem(AFX_IDW_PANE_FIRST));
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        // The frame object goes away with its window, so it isn't deleted here. The document is
        // deleted last because the view detaches from it while being destroyed.
        if (::IsWindow(m_frame->m_hWnd))
            m_frame->DestroyWindow();
        Pump();
        delete m_doc;
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    CString Text(int id)
    {
        CString s;
        m_view->GetDlgItemText(id, s);
        return s;
    }

    FormDoc* m_doc = nullptr;
    FormFrame* m_frame = nullptr;
    TestForm* m_view = nullptr;
};

TEST_F(FormViewTest, ControlsComeFromTheTemplateAndTheViewIsAChildDialog)
{
    EXPECT_EQ(m_view->GetDocument(), m_doc);
    EXPECT_TRUE(m_view->GetStyle() & WS_CHILD);
    EXPECT_FALSE(m_view->GetStyle() & WS_POPUP);
    // In template order, placed in dialog units.
    HWND first = GetWindow(m_view->m_hWnd, GW_CHILD);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetDlgCtrlID(first), kName);
    EXPECT_EQ(GetDlgCtrlID(GetWindow(first, GW_HWNDNEXT)), kCount);
    const CSize base = m_view->GetBaseUnits();
    CRect rc;
    m_view->GetDlgItem(kCount)->GetWindowRect(&rc);
    m_view->ScreenToClient(&rc);
    // Four horizontal dialog units make one base width, eight vertical ones one base height. With
    // base units of 6 by 13, the item at (10, 30) lands at (15, 49): 10*6/4 = 15, and 30*13/8 =
    // 48.75 is rounded.
    EXPECT_EQ(rc.TopLeft(), CPoint(MulDiv(10, base.cx, 4), MulDiv(30, base.cy, 8)));
    // The template's push button is the default one.
    EXPECT_EQ(LOWORD(m_view->SendMessage(DM_GETDEFID)), kOpen);
}

TEST_F(FormViewTest, DataExchangeFillsAndReadsTheControls)
{
    // The initial update showed the members.
    EXPECT_EQ(Text(kName), CString(L"left.txt"));
    EXPECT_EQ(Text(kCount), CString(L"7"));
    EXPECT_EQ(m_view->IsDlgButtonChecked(kWrap), static_cast<UINT>(BST_CHECKED));

    // Typed input and a click come back through UpdateData.
    auto& h = dyvex::test::UiTestHarness::Get();
    m_view->GetDlgItem(kName)->SetFocus();
    // Selects the whole text, so the typing replaces "left.txt" instead of adding to it. Type goes
    // to the focused control, hence the SetFocus before.
    m_view->SendDlgItemMessage(kName, EM_SETSEL, 0, -1);
    h.Type(L"right.txt");
    m_view->SetDlgItemText(kCount, L" 42 ");
    CRect rc;
    m_view->GetDlgItem(kWrap)->GetClientRect(&rc);
    h.Click(m_view->GetDlgItem(kWrap)->m_hWnd, rc.CenterPoint());
    ASSERT_TRUE(m_view->UpdateData(TRUE));
    EXPECT_EQ(m_view->m_name, CString(L"right.txt"));
    EXPECT_EQ(m_view->m_count, 42);
    EXPECT_EQ(m_view->m_wrap, BST_UNCHECKED);
}

TEST_F(FormViewTest, AValueOutOfRangeIsRefusedWithItsMessage)
{
    dyvex::test::ScriptedResponder responder;
    // Queued before UpdateData, because the refusal opens a message box from inside that call. 500
    // is above the limit of 99, and the text must name that limit.
    responder.Answer(IDOK);
    m_view->SetDlgItemText(kCount, L"500");
    EXPECT_FALSE(m_view->UpdateData(TRUE));
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_NE(responder.asked[0].text.Find(L"99"), -1);
    // The focus is back on the control that failed.
    EXPECT_EQ(::GetFocus(), m_view->GetDlgItem(kCount)->m_hWnd);
}

TEST_F(FormViewTest, KeysMoveAsInADialogAfterTheFramesAccelerators)
{
    auto& h = dyvex::test::UiTestHarness::Get();
    m_view->GetDlgItem(kName)->SetFocus();
    h.Key(Qt::Key_Tab);
    EXPECT_EQ(::GetFocus(), m_view->GetDlgItem(kCount)->m_hWnd);
    h.Key(Qt::Key_Tab, dyvex::test::kShift);
    EXPECT_EQ(::GetFocus(), m_view->GetDlgItem(kName)->m_hWnd);
    // The frame's accelerator wins over the form.
    h.Key(Qt::Key_K, dyvex::test::kCtrl);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame key"}));
    // Return presses the default button, whose command the document handles.
    g_log.clear();
    // The edit leaves Return to the dialog handling, which clicks kOpen. The click notification
    // travels from the view to the document, where OnOpen logs it.
    h.Key(Qt::Key_Return, 0, L"\r");
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc open"}));
}

TEST_F(FormViewTest, FocusComesBackToTheLastControl)
{
    m_view->GetDlgItem(kCount)->SetFocus();
    // Deactivation is when the view remembers its focused control, so this must run before the
    // frame takes the focus away. The later SetFocus on the view then passes the focus on to
    // kCount.
    m_view->OnActivateView(FALSE, nullptr, m_view);
    m_frame->SetFocus();
    m_view->SetFocus();
    EXPECT_EQ(::GetFocus(), m_view->GetDlgItem(kCount)->m_hWnd);
}

TEST_F(FormViewTest, ScrollSizesFollowTheTemplateAndCanBeTurnedOff)
{
    int mode = 0;
    SIZE total{};
    SIZE page{};
    SIZE line{};
    m_view->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(mode, MM_TEXT);
    const CSize base = m_view->GetBaseUnits();
    // With base units of 6 by 13, the 300 by 200 template gives a scroll area of 450 by 325
    // pixels.
    EXPECT_EQ(CSize(total), CSize(MulDiv(300, base.cx, 4), MulDiv(200, base.cy, 8)));
    // A frame smaller than the form shows bars and scrolls.
    m_frame->MoveWindow(0, 0, 200, 150);
    Pump();
    EXPECT_TRUE(m_view->GetStyle() & WS_VSCROLL);
    m_view->ScrollToPosition(CPoint(0, 40));
    EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 40));
    // Zero sizes: no scrolling at all.
    m_view->SetScrollSizes(MM_TEXT, CSize(0, 0));
    EXPECT_FALSE(m_view->GetStyle() & (WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 0));
}

// A scroll view over a 1000 × 1000 area with a red band at logical y 300..310.
class BandView : public CScrollView {
    DECLARE_DYNCREATE(BandView)
public:
    void OnInitialUpdate() override
    {
        // The sizes go in before the base call, which works with them. The page step of 100 and
        // the line step of 10 are what the scroll test's expected positions are built from.
        SetScrollSizes(MM_TEXT, CSize(1000, 1000), CSize(0, 100), CSize(0, 10));
        CScrollView::OnInitialUpdate();
    }
    void OnDraw(CDC* pDC) override
    {
        pDC->FillSolidRect(0, 0, 1000, 1000, RGB(255, 255, 255));
        pDC->FillSolidRect(0, 300, 1000, 10, RGB(255, 0, 0));
    }
};
IMPLEMENT_DYNCREATE(BandView, CScrollView)

TEST(ScrollViewTest, ScrollCodesMoveThePositionAndTheDrawing)
{
    dyvex::test::UiTestHarness::Get();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(BandView);
    auto* frame = new FormFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_FORMFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    frame->MoveWindow(0, 0, 400, 300);
    frame->InitialUpdateFrame(nullptr, TRUE);
    auto& h = dyvex::test::UiTestHarness::Get();
    h.Pump();
    auto* view = dynamic_cast<BandView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    CRect client;
    view->GetClientRect(&client);
    // The furthest position at which the area still fills the window: a client height of 250 would
    // give 750.
    const int maxY = 1000 - client.Height();
    // Each case starts where the previous one ended, so the order is fixed: 0 + 10 = 10, then +
    // 100 = 110, then - 10 = 100. Past either end the position is held at maxY or 0.
    const struct {
        UINT code;
        int expected;
    } cases[] = {
        {SB_LINEDOWN, 10}, {SB_PAGEDOWN, 110}, {SB_LINEUP, 100}, {SB_BOTTOM, maxY}, {SB_LINEDOWN, maxY},
        {SB_PAGEUP, maxY - 100}, {SB_TOP, 0}, {SB_LINEUP, 0},
    };
    for (const auto& c : cases) {
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, 0), 0);
        EXPECT_EQ(view->GetScrollPosition().y, c.expected) << "code " << c.code;
    }
    // The drawing follows: logical 300 shows at the top once scrolled by 300.
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), 0);
    view->Invalidate();
    h.Pump();
    const dyvex::test::Pixels px = h.Surface(view->m_hWnd);
    // With a scroll of 300, row 5 shows logical 305, inside the band of 300 to 309, and row 15
    // shows 315, below it.
    EXPECT_EQ(px.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(px.At(5, 15), RGB(255, 255, 255));
    frame->DestroyWindow();
    h.Pump();
}

}  // namespace
