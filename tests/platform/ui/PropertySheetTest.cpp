// Property sheets driven as a user does: pages made on first view, a page whose checks
// fail refusing both a switch and OK, OK and Cancel reaching the created pages in page
// order, and the list look's navigation and header band.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <vector>

#include "platform/base/Responder.h"
#include "platform/ui/dialogs/PropertySheet.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Pages share these ids without clashing because the tests look a control up through its own
// page's window, never through the sheet.
enum : int {
    kValue = 1001,
    kOther = 1002,
    kPush = 1003,
};

// A short name keeps the item tables below one row an item.
constexpr auto Item = &MakeDialogItem;

// The order of the items is the order Tab follows, and the keyboard test depends on it: kValue,
// then kOther, then kPush. Sizes and positions are in dialog units, so a test that needs pixels
// has to map them first.
DialogTemplate MakePageTemplate(LPCWSTR caption, int cx, int cy)
{
    DialogTemplate t;
    t.style = WS_CHILD | WS_CAPTION | DS_CONTROL;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {
        Item(DialogClass::kEdit, kValue, L"", WS_TABSTOP | WS_BORDER, 7, 7, 60, 14),
        Item(DialogClass::kEdit, kOther, L"", WS_TABSTOP | WS_BORDER, 7, 25, 60, 14),
        Item(DialogClass::kButton, kPush, L"Default", BS_PUSHBUTTON | WS_TABSTOP, 80, 7, 50, 14),
    };
    return t;
}

// A page that logs what the sheet asks of it, with one checked number.
class LoggingPage : public CMFCPropertyPage {
public:
    // The template is set here, while no window exists yet; the sheet makes the window later, when
    // the page is first shown.
    LoggingPage(std::vector<CString>& log, LPCWSTR name, int cx = 150, int cy = 80) : m_log(log), m_name(name)
    {
        SetTemplate(MakePageTemplate(name, cx, cy));
    }
    // The start value lies inside 1 to 99, so a page whose edit is left alone passes its check
    // when it is left or the sheet is closed with OK.
    int value = 5;
    int pushes = 0;

protected:
    // Builds entries such as "kill:First", the form the expected lists are written in.
    void Log(LPCWSTR what) { m_log.push_back(CString(what) + L":" + m_name); }
    // The exchange comes first, since the range check works on the number it has just read. That
    // gives two ways to fail with different messages: "x" stops in DDX_Text as not an integer,
    // while "150" converts and then fails DDV_MinMaxInt.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, kValue, value);
        DDV_MinMaxInt(pDX, value, 1, 99);
    }
    BOOL OnInitDialog() override
    {
        Log(L"init");
        return CMFCPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        Log(L"set");
        return CMFCPropertyPage::OnSetActive();
    }
    // The entry is written before the base class runs the check, so a refused attempt to leave the
    // page shows in the log as well as a successful one.
    BOOL OnKillActive() override
    {
        Log(L"kill");
        return CMFCPropertyPage::OnKillActive();
    }
    void OnOK() override { Log(L"ok"); }
    void OnCancel() override { Log(L"cancel"); }
    // Swallows the push button's command and counts it, so the sheet test can tell that Return
    // reached the page's button; other commands go on to the base class.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kPush) {
            ++pushes;
            return TRUE;
        }
        return CMFCPropertyPage::OnCommand(wParam, lParam);
    }

private:
    // Held by reference so that several pages write into one list, which is what makes the order
    // across pages testable. The vector has to outlive the pages.
    std::vector<CString>& m_log;
    CString m_name;
};

// A list-look sheet that draws its header band in one colour per page.
class HeaderSheet : public CMFCPropertySheet {
public:
    // The start argument is the zero-based index of the page shown first.
    explicit HeaderSheet(UINT start = 0) : CMFCPropertySheet(L"Options", nullptr, start) {}
    std::vector<int> headersDrawn;
    CRect lastHeader;
    // The green part tells pages apart: page 0 gives RGB(200, 0, 10) and page 1 gives RGB(200, 40,
    // 10). Indices up to 6 (green 240) fit in a byte.
    static COLORREF HeaderColour(int page) { return RGB(200, 40 * page, 10); }

protected:
    // The whole band is filled with one colour, so a single pixel read from it is enough to tell
    // which page it was drawn for.
    void OnDrawPageHeader(CDC* pDC, int nPage, CRect rectHeader) override
    {
        headersDrawn.push_back(nPage);
        lastHeader = rectHeader;
        pDC->FillSolidRect(&rectHeader, HeaderColour(nPage));
    }
};

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override { h = &UiTestHarness::Get(); }
    // Runs what is still queued, so that messages from one test's windows are not left for the
    // next.
    void TearDown() override { h->Pump(); }

    // The height of the highlighted row at the top of the navigation list (the shown
    // page's row when it is the first).
    int NavRowHeight(HWND nav)
    {
        // Walks down the middle column until the colour changes. The result is 0 when the first
        // row is not highlighted, and text or an icon crossing the middle column would cut the
        // count short, so captions have to stay short for the list's width.
        Pixels px = h->Grab(nav);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        int rows = 0;
        for (int y = 0; y < px.height && px.At(px.width / 2, y) == highlight; ++y)
            ++rows;
        return rows;
    }
    int ShownNavRow(HWND nav, int rowHeight, int count)
    {
        // Probes one pixel per row, near the right edge to keep clear of the caption, at the row's
        // mid-height: with rows of 20 pixels that is y = 10, then 30. The result is -1 if no
        // probed row is highlighted.
        Pixels px = h->Grab(nav);
        for (int i = 0; i < count; ++i)
            if (px.At(px.width - 4, i * rowHeight + rowHeight / 2) == GetSysColor(COLOR_HIGHLIGHT))
                return i;
        return -1;
    }
    UiTestHarness* h = nullptr;
};

TEST_F(PropertySheetTest, AFailingCheckBlocksBothTheSwitchAndOk)
{
    std::vector<CString> log;
    LoggingPage first(log, L"First");
    LoggingPage second(log, L"Second");
    HeaderSheet sheet;
    sheet.SetLook(CMFCPropertySheet::PropSheetLook_List, 124);
    sheet.AddPage(&first);
    sheet.AddPage(&second);

    ScriptedResponder responder;
    // The callback has to be set before DoModal, which does not return until the sheet has ended;
    // the steps inside run while the sheet is open.
    responder.OnNextDialog([&](DialogRequest& request) {
        HWND d = request.hwnd;
        EXPECT_EQ(request.dialog, &sheet);
        HWND nav = sheet.GetNavigationWnd()->m_hWnd;
        // Measured while page 0 is shown, because NavRowHeight can only count a highlighted first
        // row.
        const int row = NavRowHeight(nav);
        EXPECT_GT(row, 8);
        HWND page = first.m_hWnd;
        // 150 is a valid integer above the maximum of 99, so the refusal comes from the range
        // check and not from the conversion.
        SetDlgItemTextW(page, kValue, L"150");

        // The switch is refused with the check's message, the bad value focused.
        responder.Answer(IDOK);
        // The click lands in the middle of the second row, for example y = 30 for rows of 20
        // pixels. The answer is queued beforehand because the message box comes up during the
        // click.
        h->Click(nav, {20, row + row / 2});
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(second.m_hWnd, nullptr) << "the refused page is never made";
        EXPECT_TRUE(first.IsWindowVisible());
        EXPECT_EQ(GetFocus(), ::GetDlgItem(page, kValue));
        EXPECT_EQ(ShownNavRow(nav, row, 2), 0) << "the list keeps the shown page";

        // So is OK: the sheet stays.
        responder.Answer(IDOK);
        // BM_CLICK is sent, not posted, so the check and its message box are over by the time the
        // next line runs.
        SendDlgItemMessageW(d, IDOK, BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindow(d) && IsWindowVisible(d));
        EXPECT_EQ(responder.asked.size(), 2u);

        // Corrected, the switch goes through and makes the second page.
        SetDlgItemTextW(page, kValue, L"42");
        h->Click(nav, {20, row + row / 2});
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_FALSE(first.IsWindowVisible());
        EXPECT_TRUE(second.IsWindowVisible());
        EXPECT_EQ(ShownNavRow(nav, row, 2), 1);
        // The second page still holds its start value 5, so its own check passes and this OK ends
        // the sheet.
        SendDlgItemMessageW(d, IDOK, BM_CLICK, 0, 0);
        return IDCANCEL;  // ended already: its own result counts
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    ASSERT_EQ(responder.asked.size(), 2u);
    for (const auto& asked : responder.asked)
        EXPECT_EQ(asked.text, CString(L"Enter an integer between 1 and 99."));
    // The 42 was stored when the first page was left, and it outlives the page's window.
    EXPECT_EQ(first.value, 42);
    // The final OK asks only the shown page to leave; the first page passed its check at the
    // switch, so it gets no further "kill" but still gets its "ok".
    const std::vector<CString> expected = {
        L"init:First", L"set:First", L"kill:First",   // refused switch
        L"kill:First",                                 // refused OK
        L"kill:First", L"init:Second", L"set:Second",  // the switch
        L"kill:Second", L"ok:First", L"ok:Second",     // OK
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the last page shown is kept after the sheet ended";
    EXPECT_EQ(first.m_hWnd, nullptr);
}

TEST_F(PropertySheetTest, OkAndCancelReachOnlyTheCreatedPagesInPageOrder)
{
    struct Case {
        int button;
        INT_PTR result;
        std::vector<CString> ends;
    };
    // OK checks the page shown at the time, then reaches both created pages; Cancel runs no check,
    // hence no "kill". "One" is in neither list because it was never shown.
    const Case cases[] = {
        {IDOK, IDOK, {L"kill:Zero", L"ok:Zero", L"ok:Two"}},
        {IDCANCEL, IDCANCEL, {L"cancel:Zero", L"cancel:Two"}},
    };
    for (const Case& c : cases) {
        std::vector<CString> log;
        LoggingPage zero(log, L"Zero");
        LoggingPage one(log, L"One");
        LoggingPage two(log, L"Two");
        // Starting at index 2 makes "Two" first and "Zero" second, so creation order and page
        // order differ and the test can tell them apart.
        CMFCPropertySheet sheet(L"Sheet", nullptr, 2);
        sheet.AddPage(&zero);
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        ScriptedResponder responder;
        responder.OnNextDialog([&](DialogRequest& request) {
            EXPECT_EQ(sheet.GetActiveIndex(), 2) << "the start page is shown first";
            EXPECT_TRUE(sheet.SetActivePage(0));
            // Drops the entries from creating and switching the pages, leaving just those caused
            // by the button.
            log.clear();
            SendDlgItemMessageW(request.hwnd, c.button, BM_CLICK, 0, 0);
            return IDCANCEL;
        });
        EXPECT_EQ(sheet.DoModal(), c.result);
        EXPECT_EQ(log, c.ends) << "page order, not the order the pages were made";
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
    }
}

TEST_F(PropertySheetTest, ReturnAndEscapeAreTheSheetsButTheFocusedPushButtonIsThePages)
{
    std::vector<CString> log;
    LoggingPage page(log, L"Only");
    CPropertySheet sheet(L"Keys");
    sheet.AddPage(&page);
    ScriptedResponder responder;
    responder.OnNextDialog([&](DialogRequest& request) {
        HWND d = request.hwnd;
        EXPECT_EQ(GetFocus(), ::GetDlgItem(page.m_hWnd, kValue)) << "the first stop of the page has the focus";
        // Tab walks the page, then the sheet's buttons, then the tabs.
        std::vector<HWND> walk;
        // Five steps from kValue: the two remaining stops of the page, OK, Cancel, and the tab
        // control.
        for (int i = 0; i < 5; ++i) {
            h->Key(Qt::Key_Tab);
            walk.push_back(GetFocus());
        }
        const std::vector<HWND> expected = {::GetDlgItem(page.m_hWnd, kOther), ::GetDlgItem(page.m_hWnd, kPush),
                                            ::GetDlgItem(d, IDOK), ::GetDlgItem(d, IDCANCEL),
                                            sheet.GetTabControl()->m_hWnd};
        EXPECT_EQ(walk, expected);
        // The walk ended on the tab control, so the focus has to be put back into the page before
        // Return is pressed.
        ui::GotoDlgControl(::GetDlgItem(page.m_hWnd, kPush));
        h->Key(Qt::Key_Return, 0, L"\r");
        EXPECT_EQ(page.pushes, 1) << "Return on a focused push button of the page clicks it";
        EXPECT_TRUE(IsWindowVisible(d));
        ui::GotoDlgControl(::GetDlgItem(page.m_hWnd, kValue));
        h->Key(Qt::Key_Escape, 0, L"\x1b");
        // Differs from the expected result on purpose: if Escape had not ended the sheet, DoModal
        // would return IDOK and the test would fail.
        return IDOK;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL) << "Escape cancels the sheet";
    // Without a "kill" or "ok" entry, the log also shows that Return did not trigger the sheet's
    // OK and that Escape ran no check.
    EXPECT_EQ(log, (std::vector<CString>{L"init:Only", L"set:Only", L"cancel:Only"}));
}

TEST_F(PropertySheetTest, TheListLookSizesForTheLargestPageAndDrawsTheHeader)
{
    std::vector<CString> log;
    // Both sizes are in dialog units; the large page is bigger in both directions, so it alone
    // sets the page area.
    LoggingPage small(log, L"Small", 120, 60);
    LoggingPage large(log, L"Large", 200, 110);
    HeaderSheet sheet;
    sheet.SetLook(CMFCPropertySheet::PropSheetLook_List, 124);
    sheet.EnablePageHeader(60);
    // The flags are set before DoModal so that they are in place when the sheet's buttons are laid
    // out.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
    sheet.AddPage(&small);
    sheet.AddPage(&large);
    ScriptedResponder responder;
    responder.OnNextDialog([&](DialogRequest& request) {
        HWND d = request.hwnd;
        EXPECT_FALSE(IsWindowVisible(::GetDlgItem(d, ID_APPLY_NOW)));
        EXPECT_FALSE(IsWindowVisible(::GetDlgItem(d, IDHELP)));
        EXPECT_TRUE(IsWindowVisible(::GetDlgItem(d, IDOK)));
        EXPECT_TRUE(IsWindowVisible(::GetDlgItem(d, IDCANCEL)));

        // The page area is the larger page's template size, below the header band.
        CRect largePx(0, 0, 200, 110);
        CRect smallPx(0, 0, 120, 60);
        // MapDialogRect turns dialog units into pixels using the sheet's font, so the expected
        // size follows the font in use instead of being fixed here.
        sheet.MapDialogRect(&largePx);
        sheet.MapDialogRect(&smallPx);
        const CRect page = sheet.GetPageRect();
        EXPECT_EQ(page.Size(), largePx.Size());
        EXPECT_GT(largePx.Width(), smallPx.Width());
        CRect shown;
        small.GetWindowRect(&shown);
        EXPECT_EQ(shown.Size(), page.Size()) << "every page gets the page area";
        const CRect header = sheet.GetHeaderRect();
        EXPECT_EQ(header.Height(), 60);
        EXPECT_EQ(header.bottom, page.top);
        CRect nav;
        sheet.GetNavigationWnd()->GetWindowRect(&nav);
        // GetWindowRect gives screen coordinates, while the page and header rectangles are in the
        // sheet's client area; without the conversion the comparisons would depend on where the
        // sheet stands.
        sheet.ScreenToClient(&nav);
        EXPECT_EQ(nav.Width(), 124);
        EXPECT_LT(nav.right, page.left);
        CRect ok;
        ::GetWindowRect(::GetDlgItem(d, IDOK), &ok);
        sheet.ScreenToClient(&ok);
        EXPECT_GT(ok.top, page.bottom) << "the buttons sit below the pages";

        // Lets pending paints run first, so the grabbed pixels show the finished header.
        h->Pump();
        Pixels px = h->Grab(d);
        EXPECT_EQ(px.At(header.left + 5, header.top + 5), HeaderSheet::HeaderColour(0));
        EXPECT_EQ(sheet.lastHeader, header);

        // Down in the list shows the next page and redraws its header.
        sheet.GetNavigationWnd()->SetFocus();
        // Keys go to the focused window, so the list needs the focus before Down is sent.
        h->Key(Qt::Key_Down);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        h->Pump();
        px = h->Grab(d);
        EXPECT_EQ(px.At(header.left + 5, header.top + 5), HeaderSheet::HeaderColour(1));
        EXPECT_EQ(sheet.headersDrawn.back(), 1);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(PropertySheetTest, TheNavigationShowsEachPagesIcon)
{
    std::vector<CString> log;
    LoggingPage a(log, L"Alpha");
    LoggingPage b(log, L"Beta");
    CImageList icons;
    ASSERT_TRUE(icons.Create(24, 24, ILC_COLOR32, 2, 0));
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 0, 200)};
    for (COLORREF c : colours) {
        // A COLORREF keeps red in the low byte, but a 32-bit bitmap pixel keeps it in bits 16 to
        // 23, so the parts are reassembled: RGB(200, 0, 0) is 0x000000C8 and becomes 0xFFC80000.
        // The top byte makes the pixel opaque.
        std::vector<DWORD> bits(24 * 24, 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(24, 24, 1, 32, bits.data()));
        // Add returns the index of the new image, or -1 on failure. Images go in page order, so
        // image 0 belongs to "Alpha" and image 1 to "Beta".
        ASSERT_GE(icons.Add(&bitmap, CLR_NONE), 0);
    }
    HeaderSheet sheet;
    sheet.SetLook(CMFCPropertySheet::PropSheetLook_List, 150);
    sheet.SetIconsList(icons.GetSafeHandle());
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    ScriptedResponder responder;
    responder.OnNextDialog([&](DialogRequest&) {
        HWND nav = sheet.GetNavigationWnd()->m_hWnd;
        h->Pump();
        const int row = NavRowHeight(nav);
        EXPECT_GE(row, 24) << "rows are as high as the icons";
        // One grab serves both rows. The probe at x = 4 + 12 is the middle of a 24-pixel icon that
        // starts 4 pixels from the left edge.
        Pixels px = h->Grab(nav);
        // Each row shows its own image at the left, centred in the row.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(px.At(4 + 12, i * row + row / 2), colours[i]) << i;
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// The page is destroyed while the sheet lives on, the reverse of the other tests, where pages are
// declared before the sheet and so outlast it. The sheet must not keep a pointer to the dead page.
TEST_F(PropertySheetTest, APageThatGoesFirstLeavesItsSheet)
{
    std::vector<CString> log;
    CPropertySheet sheet(L"Short-lived pages");
    {
        LoggingPage page(log, L"Gone");
        sheet.AddPage(&page);
        EXPECT_EQ(sheet.GetPageCount(), 1);
    }
    EXPECT_EQ(sheet.GetPageCount(), 0);
    EXPECT_EQ(sheet.GetPage(0), nullptr);
}

TEST_F(PropertySheetTest, TheTabLookSwitchesPagesAndKeepsTheTabOfARefusingPage)
{
    std::vector<CString> log;
    LoggingPage a(log, L"A");
    LoggingPage b(log, L"B");
    CPropertySheet sheet(L"Tabs");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    ScriptedResponder responder;
    responder.OnNextDialog([&](DialogRequest&) {
        HWND tab = sheet.GetTabControl()->m_hWnd;
        RECT second{};
        // Asks the control for the rectangle of tab 1, in its client coordinates, so the click
        // hits the second tab whatever the font or caption width.
        SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
        const POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
        // Not a number, so the refusal comes from DDX_Text, before the range check is reached.
        SetDlgItemTextW(a.m_hWnd, kValue, L"x");
        responder.Answer(IDOK);
        h->Click(tab, at);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0) << "the refusing page keeps its tab";
        SetDlgItemTextW(a.m_hWnd, kValue, L"7");
        h->Click(tab, at);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_TRUE(b.IsWindowVisible());
        EXPECT_FALSE(a.IsWindowVisible());
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].text, CString(L"Enter an integer."));
    // The 7 was stored when the page was left, and cancelling the sheet afterwards does not take
    // it back.
    EXPECT_EQ(a.value, 7);
}

}  // namespace
}  // namespace dyvex::test
