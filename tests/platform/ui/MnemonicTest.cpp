// Mnemonics in a dialog: Alt+letter (or the bare letter where the focus takes no
// characters) clicks a button or moves the focus to the control a label names.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <vector>

#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Builds one dialog whose items cover the mnemonic cases, sends keys to it through the harness,
// and compares focus, clicks and check states with a table. MnemonicDialog records BN_CLICKED
// commands before passing them on, so a test can tell a click from a mere focus move. The rule for
// finding the letter in a text is tested separately on plain strings, without a window. The
// fixture makes a new dialog for each test, while the table test reuses its one dialog and resets
// it before each row.
enum : int {
    kName = 1001,
    kOther = 1002,
    kWrap = 1003,
    kLeft = 1004,
    kRight = 1005,
    kApply = 1006,
    kSaveClose = 1007,
    kQuiet = 1008,
    kGo = 1009,
    kGrow = 1010,
    kOff = 1011,
    kGroup = 1012,
    kInGroup = 1013,
};

// A short name keeps the item tables below one row an item.
constexpr auto Item = &MakeDialogItem;

// Item order carries meaning: the "&Name:" label stands just before kName, and the group box just
// before kInGroup, the edits their mnemonics lead to. kGo and kGrow share the letter G, so they
// can be tested as a pair. A new item needs a letter of its own, or it turns an existing click
// into a focus move.
DialogTemplate MnemonicTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 240;
    t.cy = 140;
    t.caption = L"Keys";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {
        Item(DialogClass::kStatic, -1, L"&Name:", SS_LEFT, 7, 9, 40, 8),
        Item(DialogClass::kEdit, kName, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 50, 7, 100, 14),
        Item(DialogClass::kEdit, kOther, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 50, 25, 100, 14),
        Item(DialogClass::kButton, kWrap, L"&Wrap", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 45, 60, 10),
        Item(DialogClass::kButton, kLeft, L"&Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 60, 40, 10),
        Item(DialogClass::kButton, kRight, L"&Right", BS_AUTORADIOBUTTON, 50, 60, 40, 10),
        Item(DialogClass::kButton, kApply, L"&Apply", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 7, 80, 50, 14),
        Item(DialogClass::kButton, kSaveClose, L"Save && &Close", BS_PUSHBUTTON | WS_TABSTOP, 60, 80, 70, 14),
        Item(DialogClass::kStatic, kQuiet, L"&Quiet", SS_LEFT | SS_NOPREFIX, 7, 100, 40, 8),
        Item(DialogClass::kButton, kGo, L"&Go", BS_PUSHBUTTON | WS_TABSTOP, 7, 115, 40, 14),
        Item(DialogClass::kButton, kGrow, L"&Grow", BS_PUSHBUTTON | WS_TABSTOP, 50, 115, 40, 14),
        Item(DialogClass::kButton, kOff, L"&Off", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 100, 115, 40, 14),
        Item(DialogClass::kButton, kGroup, L"O&ptions", BS_GROUPBOX, 160, 5, 75, 40),
        Item(DialogClass::kEdit, kInGroup, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 165, 20, 60, 14),
    };
    return t;
}

class MnemonicDialog : public CDialog {
public:
    std::vector<int> clicks;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The high word holds the notification code and the low word the control ID. BN_CLICKED is
        // 0, so the non-zero notifications of the edits are left out.
        if (HIWORD(wParam) == BN_CLICKED)
            clicks.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

TEST(MnemonicTextTest, TheCharacterAfterTheFirstSingleAmpersand)
{
    struct Case {
        LPCWSTR text;
        wchar_t mnemonic;
    };
    // Results are upper case whatever the text holds, also beyond ASCII. In "&&&x" the first two
    // ampersands make one literal and the third marks x. An ampersand at the very end marks
    // nothing.
    const Case cases[] = {
        {L"&Name:", L'N'}, {L"Save && &close", L'C'}, {L"Fish && Chips", 0}, {L"&&&x", L'X'},
        {L"trailing&", 0},  {L"", 0},                  {L"a&b&c", L'B'},    {L"&é", L'É'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dyvex::ui::MnemonicOf(c.text), c.mnemonic) << CStringA(c.text).GetString();
}

class MnemonicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        // A fatal failure here makes gtest skip the test body, so no test runs on a dialog that
        // was not created.
        ASSERT_TRUE(dlg.CreateIndirect(MnemonicTemplate()));
        dlg.ShowWindow(SW_SHOW);
        h->Pump();
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        h->Pump();
    }
    UiTestHarness* h = nullptr;
    MnemonicDialog dlg;
};

TEST_F(MnemonicTest, KeysClickOrFocusTheControlTheyName)
{
    struct Case {
        const char* what;
        // Decides whether a bare letter acts as a mnemonic or is typed.
        int focusFirst;
        int qtKey;
        UINT mods;
        const wchar_t* text;
        int focusAfter;
        std::vector<int> clicks;
        int checked;  // a button that must end checked, or 0
    };
    // The two G rows form a pair: from kName the key goes to kGo, and from kGo to kGrow, with no
    // click either time. Each row sets its own starting focus, so neither depends on the row
    // before it.
    const Case cases[] = {
        {"a label moves the focus to its edit", kOther, Qt::Key_N, kAlt, L"n", kName, {}, 0},
        {"a check box is focused and clicked", kName, Qt::Key_W, kAlt, L"w", kWrap, {kWrap}, kWrap},
        {"a radio button is focused and checked", kName, Qt::Key_R, kAlt, L"r", kRight, {kRight}, kRight},
        {"a push button is clicked", kName, Qt::Key_A, kAlt, L"a", kApply, {kApply}, 0},
        {"the mnemonic after a literal ampersand", kName, Qt::Key_C, kAlt, L"c", kSaveClose, {kSaveClose}, 0},
        {"a literal ampersand is no mnemonic", kName, Qt::Key_S, kAlt, L"s", kName, {}, 0},
        {"a group box moves the focus into it", kName, Qt::Key_P, kAlt, L"p", kInGroup, {}, 0},
        {"a static without prefixes has none", kName, Qt::Key_Q, kAlt, L"q", kName, {}, 0},
        {"a disabled button is skipped", kName, Qt::Key_O, kAlt, L"o", kName, {}, 0},
        {"a shared mnemonic only moves the focus", kName, Qt::Key_G, kAlt, L"g", kGo, {}, 0},
        {"and on to the next one sharing it", kGo, Qt::Key_G, kAlt, L"g", kGrow, {}, 0},
        {"the bare letter outside an edit", kApply, Qt::Key_W, 0, L"w", kWrap, {kWrap}, kWrap},
        {"the bare letter in an edit is typed", kName, Qt::Key_W, 0, L"w", kName, {}, 0},
        {"upper case is the same mnemonic", kApply, Qt::Key_R, kAlt | kShift, L"R", kRight, {kRight}, kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckDlgButton(dlg.m_hWnd, kWrap, BST_UNCHECKED);
        // Starts from kLeft, so a checked kRight at the end of a row can only come from that row's
        // key.
        CheckRadioButton(dlg.m_hWnd, kLeft, kRight, kLeft);
        SetDlgItemTextW(dlg.m_hWnd, kName, L"");
        ::SetFocus(::GetDlgItem(dlg.m_hWnd, c.focusFirst));
        h->Pump();
        // Cleared after the pump, so clicks caused by preparing the row are not counted.
        dlg.clicks.clear();
        h->Key(c.qtKey, c.mods, c.text);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter);
        EXPECT_EQ(dlg.clicks, c.clicks);
        if (c.checked != 0) {
            EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, c.checked), static_cast<UINT>(BST_CHECKED));
        }
    }
    wchar_t typed[8] = {};
    GetDlgItemTextW(dlg.m_hWnd, kName, typed, 8);
    EXPECT_STREQ(typed, L"") << "each case starts empty; the Alt cases typed nothing";
}

TEST_F(MnemonicTest, ABareLetterInAnEditReachesTheEdit)
{
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, kName));
    h->Pump();
    // W belongs to kWrap and A to kApply, so either letter would click a button if the edit did
    // not take characters.
    h->Type(L"wa");
    wchar_t typed[8] = {};
    GetDlgItemTextW(dlg.m_hWnd, kName, typed, 8);
    EXPECT_STREQ(typed, L"wa");
    EXPECT_TRUE(dlg.clicks.empty());
}

}  // namespace
}  // namespace dyvex::test
