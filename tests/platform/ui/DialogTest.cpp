// Dialogs from templates: the converted positions, data exchange both ways, checks
// that refuse with their message, the keyboard navigation, modal runs answered by a
// responder or by the real loop, and modeless dialogs.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <cstdlib>

#include "platform/base/Responder.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// The three radio ids follow the order of the buttons in the template. DDX_Radio is given only
// kRadioA and works with an index into the group, so A, B and C stand for 0, 1 and 2.
enum : int {
    kName = 1001,
    kCount = 1002,
    kWrap = 1003,
    kRadioA = 1004,
    kRadioB = 1005,
    kRadioC = 1006,
    kColour = 1007,
    kRatio = 1008,
};

DialogItem Item(LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy)
{
    return dyvex::MakeDialogItem(cls, id, text, style, x, y, cx, cy);
}

// Tests pass extra styles through extraStyle; the modeless test adds WS_VISIBLE this way.
DialogTemplate OptionsTemplate(DWORD extraStyle = 0)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | extraStyle;
    t.cx = 200;
    t.cy = 120;
    t.caption = L"Options";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    // The order matters: it becomes the z-order and tab order that the tests check. WS_GROUP on A
    // opens the radio group and WS_GROUP on the combo box closes it, which keeps the arrow keys
    // among A, B and C. B and C have no WS_TABSTOP, so Tab stops once in the group.
    t.items = {
        Item(DialogClass::kStatic, -1, L"&Name:", SS_LEFT, 7, 9, 40, 8),
        Item(DialogClass::kEdit, kName, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 50, 7, 100, 14),
        Item(DialogClass::kEdit, kCount, L"", ES_NUMBER | WS_TABSTOP | WS_BORDER, 50, 25, 40, 14),
        Item(DialogClass::kButton, kWrap, L"&Wrap", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 45, 60, 10),
        Item(DialogClass::kButton, kRadioA, L"A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 60, 30, 10),
        Item(DialogClass::kButton, kRadioB, L"B", BS_AUTORADIOBUTTON, 40, 60, 30, 10),
        Item(DialogClass::kButton, kRadioC, L"C", BS_AUTORADIOBUTTON, 73, 60, 30, 10),
        Item(DialogClass::kComboBox, kColour, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 7, 75, 80, 60),
        Item(DialogClass::kEdit, kRatio, L"", WS_TABSTOP | WS_BORDER, 100, 75, 40, 14),
        Item(DialogClass::kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 90, 100, 50, 14),
        Item(DialogClass::kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 143, 100, 50, 14),
    };
    // Index 7 is the combo box, counting the label as 0. An item inserted before it would need
    // this index changed too.
    t.items[7].initialItems = {L"Red", L"Green", L"Blue"};
    return t;
}

// The public members hold the data and DoDataExchange moves them to and from the controls. Tests
// compare the controls with the defaults here, then compare the members with what they entered.
class OptionsDialog : public CDialog {
public:
    explicit OptionsDialog(CWnd* parent = nullptr, DWORD extraStyle = 0)
    {
        // The parent must be set before DoModal, which disables it while the dialog runs.
        m_pParentWnd = parent;
        SetTemplate(OptionsTemplate(extraStyle));
    }
    CString name = L"abc";
    int count = 5;
    int wrap = BST_CHECKED;
    // Index within the radio group, so 1 is B; colour below is likewise an index, and 2 is Blue.
    int choice = 1;
    int colour = 2;
    double ratio = 0.25;
    CEdit nameEdit;
    // Records the result of a check made during OnInitDialog, so that a test can read it later.
    bool nameEditAttached = false;

protected:
    // Runs in both directions, depending on pDX. A DDV call must directly follow the DDX call for
    // its field, because a failed check returns the focus to the control last exchanged. The first
    // failure ends the exchange, so fields further down keep their old values.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kName, nameEdit);
        DDX_Text(pDX, kName, name);
        DDV_MaxChars(pDX, name, 8);
        DDX_Text(pDX, kCount, count);
        DDV_MinMaxInt(pDX, count, 1, 99);
        DDX_Check(pDX, kWrap, wrap);
        DDX_Radio(pDX, kRadioA, choice);
        DDX_CBIndex(pDX, kColour, colour);
        DDX_Text(pDX, kRatio, ratio);
    }
    BOOL OnInitDialog() override
    {
        // The base call comes first because it runs the exchange that attaches nameEdit; checked
        // earlier, the handle would still be null.
        CDialog::OnInitDialog();
        nameEditAttached = CWnd::FromHandlePermanent(nameEdit.m_hWnd) == &nameEdit;
        // TRUE leaves the initial focus to the dialog, which puts it on the first tab stop, kName.
        return TRUE;
    }
};

CString ItemText(HWND dlg, int id)
{
    CString s;
    CWnd::FromHandle(dlg)->GetDlgItemText(id, s);
    return s;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { h = &UiTestHarness::Get(); }
    void TearDown() override { h->Pump(); }
    UiTestHarness* h = nullptr;
};

TEST(DialogUnitsTest, ConvertWithTheBaseUnits)
{
    struct Case {
        CSize base;
        int x, y, cx, cy;
        CRect pixels;
    };
    // Horizontal units are base.cx / 4 and vertical ones base.cy / 8, with position and size
    // rounded separately. In the second case, left is 7 * 6 / 4 = 10.5, so 11, and top is 9 * 13 /
    // 8 = 14.625, so 15. The size is 60 by 13, which puts the far corner at 71, 28.
    const Case cases[] = {
        {{4, 8}, 10, 20, 30, 40, {10, 20, 40, 60}},
        {{6, 13}, 7, 9, 40, 8, {11, 15, 71, 28}},
        {{7, 15}, 0, 0, 200, 120, {0, 0, 350, 225}},
        {{5, 12}, 3, 5, 1, 1, {4, 8, 5, 10}},  // rounded, not truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, c.base), c.pixels);
}

TEST(DialogUnitsTest, IntegersAllowBlanksAroundTheSignAndDigits)
{
    struct Case {
        const wchar_t* text;
        bool isSigned;
        bool ok;
        long long value;
    };
    // Blanks may surround the number or follow the sign, but may not split the digits. The limits
    // are those of 32-bit integers, signed or unsigned; the value is a long long so that
    // 4294967295 fits. A lone sign or an empty text is refused, and so is a minus sign when
    // unsigned.
    const Case cases[] = {
        {L" 12 ", true, true, 12},         {L"- 3", true, true, -3},          {L"+4", true, true, 4},
        {L"1 2", true, false, 0},          {L"", true, false, 0},             {L"12a", true, false, 0},
        {L"2147483647", true, true, 2147483647LL}, {L"2147483648", true, false, 0},
        {L"-2147483648", true, true, -2147483648LL}, {L"4294967295", false, true, 4294967295LL},
        {L"4294967296", false, false, 0},  {L"-1", false, false, 0},          {L"-", true, false, 0},
    };
    for (const Case& c : cases) {
        long long v = 0;
        EXPECT_EQ(ui::ParseDialogInt(c.text, c.isSigned, &v), c.ok) << CString(c.text).GetString();
        // The value is compared only after success, so the test demands nothing of it after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST_F(DialogTest, ControlsSitAtTheConvertedPositions)
{
    ExpectNoModal noModal;
    OptionsDialog dlg;
    // A separate copy of the template, kept so that the loop can compare its items with the real
    // windows.
    const DialogTemplate t = OptionsTemplate();
    ASSERT_TRUE(dlg.CreateIndirect(t));
    const CSize base = dlg.GetBaseUnits();
    // The UI font of the harness (DejaVu Sans 9 pt) gives base units of a usual size.
    EXPECT_GE(base.cx, 5);
    EXPECT_LE(base.cx, 9);
    EXPECT_GE(base.cy, 11);
    EXPECT_LE(base.cy, 18);

    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Size(), DialogUnitsToPixels(0, 0, t.cx, t.cy, base).Size());
    for (const DialogItem& item : t.items) {
        // The label has id -1, which does not identify a control to look up.
        if (item.id < 0)
            continue;
        HWND hwnd = ::GetDlgItem(dlg.m_hWnd, item.id);
        ASSERT_NE(hwnd, nullptr) << item.id;
        CRect rc;
        ::GetWindowRect(hwnd, &rc);
        // GetWindowRect gives screen coordinates. The rectangle is mapped as two points, so both
        // corners become client coordinates of the dialog, as the template positions are.
        MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<LPPOINT>(&rc), 2);
        CRect want = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, base);
        CRect mapped(item.x, item.y, item.x + item.cx, item.y + item.cy);
        dlg.MapDialogRect(&mapped);
        EXPECT_EQ(mapped.TopLeft(), want.TopLeft());
        // Rounding corners and rounding a size can differ by a pixel. With a base width of 5, x =
        // 1 and cx = 1, the size alone gives 1.25, so 1, while the corners 1.25 and 2.5 round to 1
        // and 3, a width of 2.
        EXPECT_LE(std::abs(mapped.Width() - want.Width()), 1) << "MapDialogRect converts the corners";
        EXPECT_EQ(rc.TopLeft(), want.TopLeft()) << item.id;
        EXPECT_EQ(rc.Width(), want.Width()) << item.id;
        if (item.className != DialogClass::kComboBox) {
            EXPECT_EQ(rc.Height(), want.Height()) << item.id;
        } else {
            EXPECT_LT(rc.Height(), want.Height()) << "a combo box's template height includes its list";
        }
    }
    // The template's order is the z- and tab order.
    EXPECT_EQ(::GetWindow(dlg.m_hWnd, GW_CHILD), ::GetWindow(::GetDlgItem(dlg.m_hWnd, kName), GW_HWNDPREV));
    EXPECT_EQ(SendMessageW(::GetDlgItem(dlg.m_hWnd, kColour), CB_GETCOUNT, 0, 0), 3);
    // The id is in the low word; the high word carries the DC_HASDEFID flag.
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TheClientAreaIsTheTemplateSizeWhateverTheFrame)
{
    // The template gives the client area; a frame drawn round it makes the window
    // larger, not the client smaller.
    struct Case {
        const char* what;
        DWORD style;
        DWORD exStyle;
    };
    const Case cases[] = {
        {"caption", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0},
        {"thin border, no caption", WS_POPUP | WS_BORDER, 0},
        {"sizing frame, no caption", WS_POPUP | WS_THICKFRAME, 0},
        {"client edge", WS_POPUP | WS_CAPTION, WS_EX_CLIENTEDGE},
        {"static edge and border", WS_POPUP | WS_BORDER, WS_EX_STATICEDGE},
        {"all of them", WS_POPUP | WS_BORDER | WS_THICKFRAME, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNoModal noModal;
        DialogTemplate t;
        t.style = c.style | DS_SETFONT;
        t.exStyle = c.exStyle;
        t.cx = 160;
        t.cy = 90;
        t.caption = L"Framed";
        t.fontName = L"MS Shell Dlg";
        t.fontSize = 8;
        // The button ends at 153 of 160 units across and 83 of 90 down, leaving 7 units on both
        // sides. A client area shrunk by its frame would cut into that margin.
        t.items = {Item(DialogClass::kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 103, 69, 50, 14)};
        CDialog dlg;
        ASSERT_TRUE(dlg.CreateIndirect(t));
        CRect client;
        dlg.GetClientRect(&client);
        EXPECT_EQ(client.Size(), DialogUnitsToPixels(0, 0, t.cx, t.cy, dlg.GetBaseUnits()).Size());
        // The button placed against the bottom right stays wholly inside.
        CRect button;
        ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, IDOK), &button);
        MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<LPPOINT>(&button), 2);
        EXPECT_LE(button.right, client.right);
        EXPECT_LE(button.bottom, client.bottom);
        dlg.DestroyWindow();
        h->Pump();
    }
}

TEST_F(DialogTest, DataExchangeFillsTheControlsAndReadsThemBack)
{
    ExpectNoModal noModal;
    ScriptedResponder responder;
    OptionsDialog dlg;
    // The callback is stored here and runs inside DoModal, once the dialog is initialised. Its
    // first half checks what the members put into the controls; its second half edits the controls
    // for the way back.
    responder.OnNextDialog([&](DialogRequest& request) {
        HWND d = request.hwnd;
        EXPECT_EQ(request.dialog, &dlg);
        EXPECT_EQ(request.caption, CString(L"Options"));
        EXPECT_TRUE(dlg.nameEditAttached) << "DDX_Control attaches the control object";
        EXPECT_EQ(ItemText(d, kName), CString(L"abc"));
        EXPECT_EQ(ItemText(d, kCount), CString(L"5"));
        EXPECT_EQ(IsDlgButtonChecked(d, kWrap), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(SendDlgItemMessageW(d, kColour, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(ItemText(d, kRatio), CString(L"0.25"));
        EXPECT_EQ(GetFocus(), ::GetDlgItem(d, kName)) << "the first tab stop has the focus";

        SetDlgItemTextW(d, kName, L"xyz");
        EXPECT_TRUE(SetDlgItemInt(d, kCount, 42, FALSE));
        // The box starts checked, so one click clears it. Clicking C below also unchecks B, since
        // they are auto radio buttons of one group.
        SendDlgItemMessageW(d, kWrap, BM_CLICK, 0, 0);
        SendDlgItemMessageW(d, kRadioC, BM_CLICK, 0, 0);
        SendDlgItemMessageW(d, kColour, CB_SETCURSEL, 0, 0);
        // The blanks test that reading a number back tolerates them.
        SetDlgItemTextW(d, kRatio, L" 1.5 ");
        BOOL translated = FALSE;
        EXPECT_EQ(GetDlgItemInt(d, kCount, &translated, FALSE), 42u);
        EXPECT_TRUE(translated);
        // The returned id answers the dialog, and IDOK has the controls read back into the
        // members.
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.name, CString(L"xyz"));
    EXPECT_EQ(dlg.count, 42);
    EXPECT_EQ(dlg.wrap, BST_UNCHECKED);
    EXPECT_EQ(dlg.choice, 2);
    EXPECT_EQ(dlg.colour, 0);
    EXPECT_DOUBLE_EQ(dlg.ratio, 1.5);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "a modal dialog is gone when DoModal returns";
    // nameEdit is a member and outlives its window, so its handle has to be cleared when the
    // window goes.
    EXPECT_EQ(dlg.nameEdit.m_hWnd, nullptr);
}

TEST_F(DialogTest, AFailedCheckShowsItsMessageAndReturnsTheFocus)
{
    ExpectNoModal noModal;
    ScriptedResponder responder;
    struct Case {
        int id;
        const wchar_t* text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {kCount, L"150", L"Enter an integer between 1 and 99."},
        {kCount, L"", L"Enter an integer."},
        {kName, L"123456789", L"Enter no more than 8 characters."},
        {kRatio, L"1.5x", L"Enter a number."},
    };
    for (const Case& c : cases) {
        // A new dialog for every case starts with valid defaults, so only the field under test can
        // fail.
        OptionsDialog dlg;
        responder.asked.clear();
        // Must be queued before DoModal, because the message box opens inside the click on OK
        // below.
        responder.Answer(IDOK);  // the message box
        responder.OnNextDialog([&](DialogRequest& request) {
            HWND d = request.hwnd;
            if (c.id == kName) {
                EXPECT_EQ(SendDlgItemMessageW(d, kName, EM_GETLIMITTEXT, 0, 0), 8) << "DDV_MaxChars limits the edit";
                // A limit of 0 lifts the 8-character limit, so the edit's own limit plays no part
                // and DDV_MaxChars has to refuse the nine characters.
                SendDlgItemMessageW(d, kName, EM_LIMITTEXT, 0, 0);
            }
            SetDlgItemTextW(d, c.id, c.text);
            // BM_CLICK is sent, not posted, so the refusal and its message box are over when this
            // returns.
            SendDlgItemMessageW(d, IDOK, BM_CLICK, 0, 0);
            EXPECT_TRUE(IsWindowVisible(d)) << "a refused OK leaves the dialog open";
            EXPECT_EQ(GetFocus(), ::GetDlgItem(d, c.id));
            // The start is preset to 1 so that a 0 afterwards must come from EM_GETSEL. For the
            // empty text, both ends are 0.
            DWORD a = 1, b = 0;
            SendDlgItemMessageW(d, c.id, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
            EXPECT_EQ(a, 0u);
            EXPECT_EQ(static_cast<int>(b), CString(c.text).GetLength()) << "the bad text is selected";
            // Corrected, the same OK goes through.
            SetDlgItemTextW(d, c.id, c.id == kName ? L"ok" : L"7");
            // The 7 suits both number fields, as it lies within 1 to 99 and is also a valid ratio.
            SendDlgItemMessageW(d, IDOK, BM_CLICK, 0, 0);
            return IDCANCEL;  // the dialog ended already: its own result counts
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << CString(c.message).GetString();
        ASSERT_EQ(responder.asked.size(), 1u);
        EXPECT_EQ(responder.asked[0].text, CString(c.message));
        EXPECT_EQ(responder.asked[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
}

TEST_F(DialogTest, TabReturnAndEscapeNavigateTheDialog)
{
    ExpectNoModal noModal;
    ScriptedResponder responder;
    OptionsDialog dlg;
    std::vector<int> tabOrder;
    responder.OnNextDialog([&](DialogRequest& request) {
        HWND d = request.hwnd;
        // There are eight tab stops, so the ninth entry shows the wrap back to kName. The focus is
        // recorded before Tab is pressed, and the last Tab leaves it on kCount, from where
        // Shift+Tab starts.
        for (int i = 0; i < 9; ++i) {
            tabOrder.push_back(GetDlgCtrlID(GetFocus()));
            h->Key(Qt::Key_Tab, 0, L"\t");
        }
        h->Key(Qt::Key_Backtab, kShift);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kName) << "Shift+Tab goes back";
        h->Key(Qt::Key_Backtab, kShift);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL) << "and round";
        EXPECT_EQ(ItemText(d, kName), CString(L"abc")) << "Tab types nothing";

        // Arrows move within the radio group and check the auto radio buttons.
        ::SetFocus(::GetDlgItem(d, kRadioA));
        h->Key(Qt::Key_Down);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB);
        h->Key(Qt::Key_Down);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioC);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioC), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), static_cast<UINT>(BST_UNCHECKED));
        // This step from C also checks A, which is why choice ends as 0.
        h->Key(Qt::Key_Down);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioA) << "the group wraps round";

        // Return in an edit presses the default button, OK, which ends the dialog.
        ::SetFocus(::GetDlgItem(d, kCount));
        h->Key(Qt::Key_Return, 0, L"\r");
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(tabOrder, (std::vector<int>{kName, kCount, kWrap, kRadioA, kColour, kRatio, IDOK, IDCANCEL, kName}));
    EXPECT_EQ(dlg.choice, 0);

    OptionsDialog escaped;
    responder.OnNextDialog([&](DialogRequest&) {
        h->Type(L"def");
        h->Key(Qt::Key_Escape, 0, L"\x1b");
        // IDOK differs from the expected IDCANCEL on purpose: the test passes only if Escape
        // itself ended the dialog.
        return IDOK;
    });
    EXPECT_EQ(escaped.DoModal(), IDCANCEL);
    EXPECT_EQ(escaped.name, CString(L"abc")) << "Cancel reads nothing back";

    // Return on a focused push button presses that button; SetDefID moves the default.
    OptionsDialog moved;
    responder.OnNextDialog([&](DialogRequest& request) {
        moved.SetDefID(IDCANCEL);
        // A button reports DLGC_DEFPUSHBUTTON while it is the default, so the flag must have left
        // OK and reached Cancel.
        EXPECT_EQ(SendDlgItemMessageW(request.hwnd, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
        EXPECT_NE(SendDlgItemMessageW(request.hwnd, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
        h->Key(Qt::Key_Return, 0, L"\r");
        return IDOK;
    });
    EXPECT_EQ(moved.DoModal(), IDCANCEL);
    OptionsDialog onButton;
    responder.OnNextDialog([&](DialogRequest& request) {
        ::SetFocus(::GetDlgItem(request.hwnd, IDCANCEL));
        // OK is still the default here, so the expected IDCANCEL can only come from the focused
        // button.
        h->Key(Qt::Key_Return, 0, L"\r");
        return IDOK;
    });
    EXPECT_EQ(onButton.DoModal(), IDCANCEL);
}

// Answers nothing itself but lets the real loop run, and ends it from the queue.
class PostingResponder : public IModalResponder {
public:
    PostingResponder() : m_scope(*this) {}
    HWND ownerSeen = nullptr;
    bool ownerDisabled = false;
    int OnDialog(DialogRequest& request) override
    {
        // Has to be sampled while the dialog is up, since the owner is enabled again before
        // DoModal returns. Without an ownerSeen it stays false.
        ownerDisabled = ownerSeen && !IsWindowEnabled(ownerSeen);
        SetDlgItemTextW(request.hwnd, kCount, L"9");
        // Posted, so that the command waits in the queue until the modal loop fetches it.
        // kNotHandled then makes DoModal run that loop instead of taking an answer from here.
        PostMessageW(request.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(request.hwnd, IDOK)));
        return kNotHandled;
    }

private:
    ScopedResponder m_scope;
};

TEST_F(DialogTest, TheRealModalLoopRunsUntilEndDialogWithItsOwnerDisabled)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 500, 400, nullptr,
                               nullptr));
    PostingResponder responder;
    responder.ownerSeen = owner.m_hWnd;
    OptionsDialog dlg(&owner);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(responder.ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled()) << "the owner is enabled again";
    // The 9 was set by the responder, so this shows that the posted OK went through the normal
    // read-back.
    EXPECT_EQ(dlg.count, 9);
    owner.DestroyWindow();
}

TEST_F(DialogTest, AModelessDialogStaysUntilDestroyed)
{
    ExpectNoModal noModal;
    OptionsDialog dlg(nullptr);
    // WS_VISIBLE shows the window on creation, as the test makes no ShowWindow call.
    ASSERT_TRUE(dlg.CreateIndirect(OptionsTemplate(WS_VISIBLE)));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(ItemText(dlg.m_hWnd, kName), CString(L"abc"));
    SetDlgItemTextW(dlg.m_hWnd, kName, L"live");
    h->Click(::GetDlgItem(dlg.m_hWnd, IDOK), {3, 3});
    EXPECT_FALSE(dlg.IsWindowVisible()) << "OK ends a modeless dialog by hiding it";
    // The hidden window still exists, so a modeless dialog must be destroyed by its user, as done
    // below.
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    EXPECT_EQ(dlg.name, CString(L"live"));
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

}  // namespace
}  // namespace dyvex::test
