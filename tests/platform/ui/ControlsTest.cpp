// The built-in controls driven as a user drives them (injected input) and through
// their messages, with the notifications their parent receives.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/HeaderCtrl.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Drives buttons, statics, edits, combo and list boxes, sliders, progress bars, scroll bars and
// headers, and compares their state, text, pixels and notifications with what is expected. NoteWnd
// is the parent: its WindowProc turns incoming messages into Note records in order of arrival,
// then lets the base class handle them. Tests act through the harness or SendMessageW and read the
// records with Codes. Notes pile up during a test, so they are cleared before a step whose codes
// are to be checked alone. Injected keys go to the window with the focus, so a click usually comes
// before typing.
struct Note {
    UINT message;
    UINT id;
    UINT code;
    HWND from;
};

// A parent that keeps the notifications its controls send.
class NoteWnd : public CWnd {
public:
    std::vector<Note> notes;
    // Copies of the structures, since the pointer in the message is good only while it is being
    // handled. The DC inside a copy must not be drawn on later.
    std::vector<DRAWITEMSTRUCT> draws;

    // The id filters WM_COMMAND only. Scroll notes are stored with id 0, so Codes(0, WM_HSCROLL)
    // returns those of all scrolling controls together.
    std::vector<UINT> Codes(UINT id, UINT message = WM_COMMAND) const
    {
        std::vector<UINT> out;
        for (const Note& n : notes)
            if (n.message == message && (message != WM_COMMAND || n.id == id))
                out.push_back(n.code);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the control id and the high word the notification code: a
        // click on control 101 arrives as 101 with BN_CLICKED (0) above it.
        if (message == WM_COMMAND)
            notes.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        else if (message == WM_HSCROLL || message == WM_VSCROLL)
            notes.push_back({message, 0, LOWORD(wParam), reinterpret_cast<HWND>(lParam)});
        else if (message == WM_LBUTTONDOWN)
            notes.push_back({message, 0, 0, nullptr});
        else if (message == WM_DRAWITEM)
            draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        // Recording does not consume the message; the base class still gives it the usual
        // handling.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Each test gets a fresh parent with an empty record, because the framework builds a new fixture
// object per test.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        h->Pump();
    }
    // Takes the position as well as the size, so several controls can stand side by side and be
    // clicked separately. The pump lets creation and first paint finish before the test injects
    // input.
    HWND Make(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, int id)
    {
        HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent.m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        h->Pump();
        return hwnd;
    }
    // Returns at most 255 characters, as the last place in the buffer is for the terminator.
    static CString Text(HWND hwnd)
    {
        wchar_t buf[256];
        GetWindowTextW(hwnd, buf, 256);
        return buf;
    }

    UiTestHarness* h = nullptr;
    NoteWnd parent;
    ExpectNoModal noModal;
};

TEST_F(ControlsTest, ClickingCheckBoxesTogglesAndTellsTheParent)
{
    HWND check = Make(L"Button", L"&Check", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 100, 20, 101);
    HWND tri = Make(L"Button", L"Three", BS_AUTO3STATE, 10, 40, 100, 20, 102);
    HWND manual = Make(L"Button", L"Manual", BS_CHECKBOX, 10, 70, 100, 20, 103);

    h->Click(check, {5, 5});
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), check) << "a button takes the focus when pressed";
    h->Click(check, {5, 5});
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(parent.Codes(101), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));

    // A three-state box cycles unchecked → checked → indeterminate → unchecked.
    std::vector<LRESULT> states;
    // Three clicks make one full round, so the last state recorded is again the starting one.
    for (int i = 0; i < 3; ++i) {
        h->Click(tri, {5, 5});
        states.push_back(SendMessageW(tri, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(states, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));

    // A plain check box leaves the state to its parent; the click still arrives.
    h->Click(manual, {5, 5});
    EXPECT_EQ(SendMessageW(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(parent.Codes(103).size(), 1u);

    // Pressing and leaving the button before the release is no click.
    parent.notes.clear();
    h->MouseDown(check, {5, 5});
    // The check box is 100 by 20, so (300, 200) in its coordinates is well outside. MK_LBUTTON
    // says the button is still held during the move.
    h->MouseMove(check, {300, 200}, MK_LBUTTON);
    h->MouseUp(check, {300, 200});
    EXPECT_TRUE(parent.Codes(101).empty());
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // Space clicks the focused button; BM_CLICK clicks too.
    h->Key(Qt::Key_Space, 0, L" ");
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Sent straight to the control, so unlike the key it does not depend on the focus.
    SendMessageW(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // One click from Space and one from BM_CLICK, counted since the notes were cleared before the
    // abandoned press.
    EXPECT_EQ(parent.Codes(101).size(), 2u);
}

TEST_F(ControlsTest, AutoRadioButtonsUncheckTheRestOfTheirGroupOnly)
{
    // A group runs from one WS_GROUP control up to the next, in creation order. Here it is a, b,
    // the group box and c; d opens the second group.
    HWND a = Make(L"Button", L"A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 201);
    HWND b = Make(L"Button", L"B", BS_AUTORADIOBUTTON, 10, 30, 80, 20, 202);
    Make(L"Button", L"Group", BS_GROUPBOX, 100, 10, 80, 80, 203);  // a sibling, not a container
    HWND c = Make(L"Button", L"C", BS_AUTORADIOBUTTON, 10, 50, 80, 20, 204);
    HWND d = Make(L"Button", L"D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 80, 80, 20, 205);

    // d is checked first, so its mark has to survive the later clicks on a and c. Clicking a
    // before c gives c something to uncheck.
    h->Click(d, {5, 5});
    h->Click(a, {5, 5});
    h->Click(c, {5, 5});
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(d, BM_GETCHECK, 0, 0), BST_CHECKED) << "the next WS_GROUP starts another group";
    EXPECT_EQ(parent.Codes(204), (std::vector<UINT>{BN_CLICKED}));
}

TEST_F(ControlsTest, OwnerDrawnButtonsAreDrawnByTheParentWithTheirState)
{
    HWND button = Make(L"Button", L"Draw", BS_OWNERDRAW, 10, 10, 80, 24, 301);
    // Forces a pending paint to happen now instead of waiting for the message loop.
    UpdateWindow(button);
    ASSERT_FALSE(parent.draws.empty());
    // A copy, because later draw requests are appended to the vector and could move its elements.
    const DRAWITEMSTRUCT first = parent.draws.back();
    EXPECT_EQ(first.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(first.CtlID, 301u);
    EXPECT_EQ(first.hwndItem, button);
    // The item rectangle is in the button's own coordinates, so its right edge equals the width of
    // 80.
    EXPECT_EQ(first.rcItem.right, 80);
    EXPECT_EQ(first.itemState & ODS_SELECTED, 0u);

    // Held down without a release, so the next draw request must show the pressed state; the press
    // also brings the focus.
    h->MouseDown(button, {5, 5});
    UpdateWindow(button);
    EXPECT_NE(parent.draws.back().itemState & ODS_SELECTED, 0u);
    EXPECT_NE(parent.draws.back().itemState & ODS_FOCUS, 0u);
    h->MouseUp(button, {5, 5});
    EXPECT_EQ(parent.Codes(301), (std::vector<UINT>{BN_CLICKED}));
}

TEST_F(ControlsTest, ButtonImagesAreKeptByType)
{
    HWND button = Make(L"Button", L"", BS_PUSHBUTTON | BS_BITMAP, 10, 10, 60, 40, 310);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap red;
    ASSERT_TRUE(red.CreateCompatibleBitmap(&mem, 16, 16));
    CBitmap* old = mem.SelectObject(&red);
    mem.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 0));
    // A bitmap can be selected into only one DC at a time, so it is taken out before the button
    // gets it.
    mem.SelectObject(old);
    const auto hbm = reinterpret_cast<LPARAM>(static_cast<HBITMAP>(red));
    // BM_SETIMAGE returns the handle it replaces, which is 0 for the first image.
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, hbm), 0) << "no image before";
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), hbm);
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), 0) << "each type keeps its own";
    h->Pump();
    // Taking the image away also ends the button's use of the bitmap before the local object
    // deletes it.
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, 0), hbm) << "the old handle comes back";
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, 7, hbm), 0) << "an unknown type is refused";
}

TEST_F(ControlsTest, StaticsNotifyOnlyWithSsNotify)
{
    HWND plain = Make(L"Static", L"&Label", SS_LEFT, 10, 10, 80, 20, 401);
    HWND notify = Make(L"Static", L"Link", SS_NOTIFY, 10, 40, 80, 20, 402);
    h->Click(plain, {5, 5});
    // Exactly one note: the click on the plain static reaches the parent as a mouse press and
    // brings no WM_COMMAND with it.
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].message, static_cast<UINT>(WM_LBUTTONDOWN)) << "a plain static lets clicks through";
    h->Click(notify, {5, 5});
    EXPECT_EQ(parent.Codes(402), (std::vector<UINT>{STN_CLICKED}));
    // The text comes back with its ampersand; the mnemonic mark affects only how it is drawn.
    EXPECT_EQ(Text(plain), CString(L"&Label"));
}

TEST_F(ControlsTest, TypingIntoAnEditChangesItsTextAndNotifies)
{
    HWND edit = Make(L"Edit", L"", ES_AUTOHSCROLL | WS_TABSTOP, 10, 10, 150, 22, 501);
    HWND other = Make(L"Button", L"Other", BS_PUSHBUTTON, 10, 40, 80, 22, 502);
    h->Click(edit, {5, 5});
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(parent.Codes(501), (std::vector<UINT>{EN_SETFOCUS}));
    parent.notes.clear();

    // Each accepted character sends EN_UPDATE and then EN_CHANGE, so three characters give three
    // pairs.
    h->Type(L"ab1");
    EXPECT_EQ(Text(edit), CString(L"ab1"));
    EXPECT_EQ(parent.Codes(501), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));

    h->Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(edit), CString(L"ab"));
    h->Key(Qt::Key_Home);
    // From the start of "ab", Shift+Right extends the selection over one character, which reads
    // back as 0 to 1.
    h->Key(Qt::Key_Right, kShift);
    DWORD a = 0, b = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);

    // A single-line edit reports WM_SETTEXT as a change.
    parent.notes.clear();
    SetWindowTextW(edit, L"set");
    EXPECT_EQ(parent.Codes(501), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));

    parent.notes.clear();
    // Clicking the button moves the focus away; the edit reports that loss and no text change.
    h->Click(other, {5, 5});
    EXPECT_EQ(parent.Codes(501), (std::vector<UINT>{EN_KILLFOCUS}));
    // The selection outlives the focus.
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
}

TEST_F(ControlsTest, EditStylesFilterWhatIsTyped)
{
    HWND number = Make(L"Edit", L"", ES_NUMBER, 10, 10, 100, 22, 601);
    h->Click(number, {5, 5});
    // Characters that are not digits are dropped one by one and the rest go in, so "1a2-3" becomes
    // "123".
    h->Type(L"1a2-3");
    EXPECT_EQ(Text(number), CString(L"123"));

    HWND limited = Make(L"Edit", L"", 0, 10, 40, 100, 22, 602);
    // The fourth character of "abcd" finds the edit full and is refused, which leaves "abc".
    SendMessageW(limited, EM_LIMITTEXT, 3, 0);
    h->Click(limited, {5, 5});
    h->Type(L"abcd");
    EXPECT_EQ(Text(limited), CString(L"abc"));

    HWND readOnly = Make(L"Edit", L"fixed", ES_READONLY, 10, 70, 100, 22, 603);
    h->Click(readOnly, {5, 5});
    h->Type(L"x");
    EXPECT_EQ(Text(readOnly), CString(L"fixed"));
    // Lifts the restriction on the living control; the focus is still there from the click, so
    // typing works at once.
    SendMessageW(readOnly, EM_SETREADONLY, FALSE, 0);
    // Puts the caret after the five characters of "fixed", so the exclamation mark is appended
    // whatever place the click chose.
    SendMessageW(readOnly, EM_SETSEL, 5, 5);
    h->Type(L"!");
    EXPECT_EQ(Text(readOnly), CString(L"fixed!"));

    HWND upper = Make(L"Edit", L"", ES_UPPERCASE, 10, 100, 100, 22, 604);
    h->Click(upper, {5, 5});
    h->Type(L"ab");
    EXPECT_EQ(Text(upper), CString(L"AB"));
}

TEST_F(ControlsTest, EditSelectionsCountCharactersAndLineBreaksAsTwo)
{
    // U+1F600 is two UTF-16 units in Qt and one character here.
    HWND edit = Make(L"Edit", L"a\U0001F600bc", 0, 10, 10, 150, 22, 701);
    struct Case {
        int start, end;
        const wchar_t* replacement;
        const wchar_t* result;
    };
    // The text counts as four characters: a, the emoji, b and c. Selecting 1 to 2 therefore
    // replaces the whole emoji and gives "aXbc", while 2 to 3 removes only the b. An end of -1
    // selects up to the end.
    const Case cases[] = {
        {1, 2, L"X", L"aXbc"},
        {2, 3, L"", L"a\U0001F600c"},
        {0, -1, L"all", L"all"},
        {4, 4, L"!", L"a\U0001F600bc!"},
    };
    for (const Case& c : cases) {
        // Every case changes the text, so it is restored first.
        SetWindowTextW(edit, L"a\U0001F600bc");
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        DWORD a = 0, b = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(static_cast<int>(a), c.start);
        // The end given as -1 reads back as the real end, 4.
        EXPECT_EQ(static_cast<int>(b), c.end < 0 ? 4 : c.end);
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.replacement));
        EXPECT_EQ(Text(edit), CString(c.result)) << c.start << ".." << c.end;
    }

    // ES_WANTRETURN lets the Return key put in a line break further down.
    HWND multi = Make(L"Edit", L"", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 10, 40, 150, 80, 702);
    parent.notes.clear();
    SetWindowTextW(multi, L"one\r\ntwo");
    EXPECT_TRUE(parent.Codes(702).empty()) << "a multi-line edit does not report WM_SETTEXT";
    EXPECT_EQ(Text(multi), CString(L"one\r\ntwo"));
    // Three letters, two for the line break and three letters make 8.
    EXPECT_EQ(GetWindowTextLengthW(multi), 8);
    EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 2);
    // The second line has index 1 and starts after "one" and its break, 3 + 2 = 5.
    EXPECT_EQ(SendMessageW(multi, EM_LINEINDEX, 1, 0), 5);
    SendMessageW(multi, EM_SETSEL, 5, 8);
    SendMessageW(multi, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"2"));
    EXPECT_EQ(Text(multi), CString(L"one\r\n2"));
    h->Click(multi, {100, 50});
    // The click was needed for the focus but also moved the caret, so it is set back to the start.
    SendMessageW(multi, EM_SETSEL, 0, 0);
    // One key press with a lone carriage return stores the full pair, two characters.
    h->Key(Qt::Key_Return, 0, L"\r");
    EXPECT_EQ(Text(multi), CString(L"\r\none\r\n2"));
    // The silence applies to WM_SETTEXT; replacing the selection or typing does notify the parent.
    EXPECT_FALSE(parent.Codes(702).empty());
}

TEST_F(ControlsTest, EditUndoAndClipboardMessages)
{
    HWND edit = Make(L"Edit", L"", 0, 10, 10, 150, 22, 801);
    h->Click(edit, {5, 5});
    h->Type(L"hello");
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SendMessageW(edit, EM_SETSEL, 0, 2);
    // Takes "he" out of "hello" and leaves it on the clipboard for the paste below.
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), CString(L"llo"));
    // The caret goes to the end of "llo", so the paste gives "llohe" and not "hello".
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), CString(L"llohe"));
    // Takes back the paste alone; the earlier cut stays done.
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), CString(L"llo"));
    SendMessageW(edit, EM_SETSEL, 0, 1);
    // Removes the selected first letter, which turns "llo" into "lo".
    SendMessageW(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(edit), CString(L"lo"));
}

TEST_F(ControlsTest, ComboSearchesByPrefixAfterTheStartAndWraps)
{
    CComboBox wrapper;
    ASSERT_TRUE(wrapper.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, CRect(10, 10, 160, 210), &parent, 901));
    HWND combo = wrapper.m_hWnd;
    // Added out of order on purpose: with CBS_SORT each text goes to its sorted place, and "Alpha"
    // comes in before "alpha" to show how equal texts are ordered.
    for (const wchar_t* s : {L"beta", L"Alpha", L"gamma", L"alphabet", L"alpha"})
        wrapper.AddString(s);
    std::vector<CString> order;
    for (int i = 0; i < 5; ++i) {
        CString s;
        wrapper.GetLBText(i, s);
        order.push_back(s);
    }
    // Case-insensitive order; equal texts keep the order they were added in.
    EXPECT_EQ(order, (std::vector<CString>{L"Alpha", L"alpha", L"alphabet", L"beta", L"gamma"}));

    struct Case {
        int start;
        const wchar_t* text;
        bool exact;
        int found;
    };
    // The search begins with the item after start, goes round the end and looks at start last; -1
    // begins at item 0. From 2, "al" does not match beta or gamma, so it wraps to 0. From 0, the
    // exact "ALPHA" gives 1, as case is ignored. An empty prefix fits whatever comes next, so from
    // 4 it gives 0.
    const Case cases[] = {
        {-1, L"AL", false, 0}, {0, L"al", false, 1}, {2, L"al", false, 0},  // wraps round
        {-1, L"ALPHAB", false, 2}, {-1, L"b", false, 3}, {3, L"gam", false, 4},
        {-1, L"x", false, CB_ERR}, {-1, L"ALPHA", true, 0}, {0, L"ALPHA", true, 1},
        {-1, L"alph", true, CB_ERR}, {4, L"", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageW(combo, c.exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING, static_cast<WPARAM>(c.start),
                               reinterpret_cast<LPARAM>(c.text)),
                  c.found)
            << c.start << " " << CString(c.text).GetString();
    }
    // SelectString selects by the same prefix search, and tells nobody.
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"GA")), 4);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Text(combo), CString(L"gamma"));
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"zz")), CB_ERR);
    // A failed search leaves the earlier selection in place.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    // Covers both CB_SELECTSTRING and CB_SETCURSEL: a selection made by message sends no
    // notification.
    EXPECT_TRUE(parent.Codes(901).empty());

    SendMessageW(combo, CB_SETITEMDATA, 3, 77);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 3, 0), 77);
    // Item 1 was selected and moves up to 0 when item 0 goes. In the same way "beta" moves from 3
    // to 2 and keeps its data 77.
    SendMessageW(combo, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "the selection follows its item";
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), 4);
}

TEST_F(ControlsTest, ChoosingInAComboNotifiesTheParent)
{
    // The height of 200 includes the room for the dropped list, not just the closed box.
    HWND combo = Make(L"ComboBox", nullptr, CBS_DROPDOWNLIST, 10, 10, 150, 200, 902);
    for (const wchar_t* s : {L"one", L"two", L"three"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));

    // The mouse: the list drops, a click in it chooses and closes it.
    h->Click(combo, {5, 5});
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(parent.Codes(902), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));
    RECT listRect;
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&listRect));
    const int itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // The middle of the third item in screen coordinates: past the one-pixel border and two whole
    // items, then half an item. With an item height of 16 that is 1 + 32 + 8 = 41 below the top.
    POINT third{listRect.left + 10, listRect.top + 1 + itemHeight * 2 + itemHeight / 2};
    // The dropped list is a separate window, so the click has to be aimed at it and not at the
    // combo box.
    HWND list = WindowFromPoint(third);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, combo);
    // The harness takes points in the coordinates of the window it clicks, so the screen point is
    // converted first.
    ScreenToClient(list, &third);
    parent.notes.clear();
    h->Click(list, third);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    // The choice is reported before the list closes: selection, acceptance, then close-up.
    EXPECT_EQ(parent.Codes(902), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(Text(combo), CString(L"three"));

    // The keyboard: arrows choose without dropping; typing a letter finds an item.
    parent.notes.clear();
    h->Key(Qt::Key_Up);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    // From item 1 the search passes "three" and wraps round to "one" at 0.
    h->Key(Qt::Key_O, 0, L"o");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    // No drop-down or close-up codes appear, which shows that the list stayed closed for both
    // keys.
    EXPECT_EQ(parent.Codes(902), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE}));

    // Escape closes a dropped list without choosing.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    parent.notes.clear();
    h->Key(Qt::Key_Down);
    h->Key(Qt::Key_Escape);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    // Only the last code is checked, so codes sent while the highlight moved do not matter here.
    EXPECT_EQ(parent.Codes(902).back(), static_cast<UINT>(CBN_CLOSEUP));
}

// The dropped list is a bare popup with a border: a one-pixel frame line round its
// items, as every drop-down list of the program shows (the folder path boxes').
TEST_F(ControlsTest, ADroppedListShowsItsBorderAsAOnePixelFrameLine)
{
    HWND combo = Make(L"ComboBox", nullptr, CBS_DROPDOWNLIST, 10, 10, 150, 200, 904);
    for (const wchar_t* s : {L"one", L"two", L"three"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    h->Pump();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT listRect;
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&listRect));
    // Five pixels down falls inside the first item, past the border line.
    HWND list = WindowFromPoint({listRect.left + 10, listRect.top + 5});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, combo);
    const int itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    RECT client;
    GetClientRect(list, &client);
    // One pixel of frame at the left and one at the right make the client area 2 narrower than the
    // window.
    EXPECT_EQ(client.right, listRect.right - listRect.left - 2);
    // The list is exactly as high as its three items, with no empty strip left under the last one.
    EXPECT_EQ(client.bottom, 3 * itemHeight);
    const Pixels p = h->Composite(list);
    // The composite has to include the frame; otherwise row 0 and column 0 below would be item
    // pixels.
    ASSERT_EQ(p.width, listRect.right - listRect.left);
    ASSERT_EQ(p.height, listRect.bottom - listRect.top);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // Each comparison adds 0 or 1. The corners are visited by both loops, which does no harm
    // because the expected total is 0.
    int off = 0;
    for (int x = 0; x < p.width; ++x)
        off += (p.At(x, 0) != frame) + (p.At(x, p.height - 1) != frame);
    for (int y = 0; y < p.height; ++y)
        off += (p.At(0, y) != frame) + (p.At(p.width - 1, y) != frame);
    EXPECT_EQ(off, 0) << "pixels of the outer ring not in the frame colour";
    // Inside the line the list's own background (the last item, not chosen).
    EXPECT_EQ(p.At(p.width - 3, p.height - 3), GetSysColor(COLOR_WINDOW));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    h->Pump();
}

TEST_F(ControlsTest, ADropDownComboHasARealEditChild)
{
    HWND combo = Make(L"ComboBox", nullptr, CBS_DROPDOWN, 10, 10, 150, 200, 903);
    for (const wchar_t* s : {L"red", L"green"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The edit is a child window of the combo box with a fixed id, so it can be clicked and
    // focused by itself.
    HWND edit = GetDlgItem(combo, IDC_COMBO_EDIT);
    ASSERT_NE(edit, nullptr);
    h->Click(edit, {3, 3});
    EXPECT_EQ(GetFocus(), edit);
    parent.notes.clear();
    h->Type(L"gr");
    EXPECT_EQ(Text(combo), CString(L"gr"));
    // The edit's own codes reach the parent translated to the combo box's: two characters give two
    // pairs of CBN codes under id 903.
    EXPECT_EQ(parent.Codes(903), (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    parent.notes.clear();
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(combo), CString(L"green"));
    EXPECT_TRUE(parent.Codes(903).empty()) << "the combo box's own change of its edit is no edit change";
    // "green" already has five characters, so "ish" typed at its end is refused.
    SendMessageW(combo, CB_LIMITTEXT, 5, 0);
    // For a combo box the start and end share one parameter, low word and high word; 5 and 5 put
    // the caret at the end.
    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(5, 5));
    h->Type(L"ish");
    EXPECT_EQ(Text(combo), CString(L"green"));
    h->Key(Qt::Key_Up);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "arrows in the edit move through the items";
    EXPECT_EQ(Text(combo), CString(L"red"));
}

TEST_F(ControlsTest, ListBoxSelectsByMouseAndKeys)
{
    HWND list = Make(L"ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 10, 10, 150, 100, 1001);
    for (int i = 0; i < 20; ++i) {
        CString s;
        s.Format(L"item %d", i);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.GetString()));
    }
    const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    // Two pixels into the second row, so the item chosen has index 1.
    h->Click(list, {5, itemHeight + 2});
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    h->Key(Qt::Key_End);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 19);
    EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "the selection is scrolled into view";
    h->DoubleClick(list, {5, 2});
    const std::vector<UINT> codes = parent.Codes(1001);
    // At least a selection change for the click, one for End, and two codes from the double click.
    // The exact count is left open.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.back(), static_cast<UINT>(LBN_DBLCLK));
    // The text is matched as a prefix without regard to case, and "item 1" comes before "item 10"
    // and the rest.
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"ITEM 1")), 1);
    // The search starts after item 1. "item 10" and its followers only begin with the text, so an
    // exact search goes all the way round to 1.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, 1, reinterpret_cast<LPARAM>(L"item 1")), 1) << "wraps to itself";
}

TEST_F(ControlsTest, DraggingASliderReportsTheTrackCodes)
{
    HWND slider = Make(L"msctls_trackbar32", nullptr, TBS_HORZ | TBS_NOTICKS, 10, 10, 220, 30, 1101);
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(slider, TBM_SETPOS, TRUE, 0);
    EXPECT_TRUE(parent.Codes(0, WM_HSCROLL).empty()) << "setting the position tells nobody";

    // Starts on the thumb, which stands near the left end at position 0, so this is a drag and not
    // a click in the channel.
    h->Drag(slider, {6, 15}, {150, 15});
    const std::vector<UINT> codes = parent.Codes(0, WM_HSCROLL);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), static_cast<UINT>(TB_THUMBTRACK));
    // Whatever number of track codes the moves produce, the drag closes with the final position
    // and then the end of tracking.
    EXPECT_EQ(codes[codes.size() - 2], static_cast<UINT>(TB_THUMBPOSITION));
    EXPECT_EQ(codes.back(), static_cast<UINT>(TB_ENDTRACK));
    const LRESULT pos = SendMessageW(slider, TBM_GETPOS, 0, 0);
    // Wide bounds, because the exact position depends on the thumb's width and the margins of the
    // 220 pixel bar.
    EXPECT_GT(pos, 40);
    EXPECT_LT(pos, 90);
    for (const Note& n : parent.notes) {
        if (n.message == WM_HSCROLL) {
            EXPECT_EQ(n.from, slider);
        }
    }

    parent.notes.clear();
    h->Key(Qt::Key_Right);
    EXPECT_EQ(parent.Codes(0, WM_HSCROLL), (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK}));
    // An arrow key moves by one step, and the position reached by the drag is the base for both
    // key checks.
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), pos + 1);
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 10);
    parent.notes.clear();
    h->Key(Qt::Key_PageDown);
    EXPECT_EQ(parent.Codes(0, WM_HSCROLL), (std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK}));
    // One from the arrow key plus the page size of 10 set above.
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), pos + 11);
}

TEST_F(ControlsTest, ProgressBarsKeepTheirRangeAndStep)
{
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(10, 10, 210, 26), &parent, 1201));
    CProgressCtrl* progress = &bar;
    progress->SetRange32(0, 10);
    progress->SetStep(4);
    // StepIt returns the position before the step: 0, then 4. After the two calls the bar stands
    // at 8.
    EXPECT_EQ(progress->StepIt(), 0);
    EXPECT_EQ(progress->StepIt(), 4);
    EXPECT_EQ(progress->GetPos(), 8);
    // 8 + 4 = 12 is past the end of 10, so the bar goes back to the low part of its range instead
    // of stopping at the end.
    progress->StepIt();
    EXPECT_LT(progress->GetPos(), 4) << "stepping past the end starts over";
    EXPECT_EQ(progress->SetPos(50), progress->GetPos() == 10 ? 0 : progress->GetPos());
    // The 50 lies outside the range and is held at the upper end.
    EXPECT_EQ(progress->GetPos(), 10);
    // Start values that the range cannot have, so a call that wrote nothing would be noticed.
    int lo = -1, hi = -1;
    progress->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
}

}  // namespace
TEST_F(ControlsTest, ADisabledScrollBarShowsNoThumb)
{
    // The thumb tells where the view stands; a disabled bar has nothing to tell, so
    // its look no longer depends on the position.
    HWND bar = Make(L"ScrollBar", L"", SBS_HORZ, 10, 10, 240, 17, 77);
    ASSERT_NE(bar, nullptr);
    // Sets range, page and position together, pumps so that the bar repaints, and returns the
    // pixels. Each call sets its own position, so the order of two calls in one comparison does
    // not matter.
    auto lookAt = [&](int pos) {
        // With a range of 0 to 99 and a page of 10 the last position is 99 - 10 + 1 = 90, so 85 is
        // reachable and far from 0.
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, pos, 0};
        SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
        h->Pump();
        return h->Composite(bar).data;
    };
    EXPECT_NE(lookAt(0), lookAt(85)) << "an enabled bar shows where it stands";
    EnableWindow(bar, FALSE);
    EXPECT_EQ(lookAt(0), lookAt(85));
    EnableWindow(bar, TRUE);
    // Enabling the bar again brings the thumb back, so the equal pictures came from the disabled
    // state alone.
    EXPECT_NE(lookAt(0), lookAt(85));
}

TEST_F(ControlsTest, ASortMarkLeavesAFittingCaptionWhole)
{
    // A heading about as wide as its caption: the sort mark must not cut the caption
    // to an ellipsis, it goes where the caption is not.
    CHeaderCtrl header;
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS, CRect(0, 0, 300, 24), &parent, 5));
    const CString caption = L"Size(Byte)";
    // Measures the caption in the header's own font, since the width chosen below must be tight
    // for the text as it is really drawn. A null font handle means none was set, and the default
    // GUI font stands in.
    const int needed = [&] {
        CClientDC dc(&header);
        const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(header.SendMessage(WM_GETFONT));
        const HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font ? font : GetStockObject(DEFAULT_GUI_FONT));
        const int cx = dc.GetTextExtent(caption).cx;
        ::SelectObject(dc.GetSafeHdc(), old);
        return cx;
    }();
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    // Six pixels of margin on each side and 4 to spare: a caption of 60 gives a heading of 76.
    item.cxy = needed + 2 * 6 + 4;  // the caption fits, the mark beside it would not
    item.fmt = HDF_LEFT | HDF_STRING;
    // The structure has a writable pointer because it also serves for reading text back; inserting
    // only reads it.
    item.pszText = const_cast<LPWSTR>(caption.GetString());
    ASSERT_EQ(header.InsertItem(0, &item), 0);
    // Changes the format alone, because the mask names nothing else, so text and width stay the
    // same between the two pictures. The format is replaced as a whole, which is why the alignment
    // and string flags are given again.
    auto look = [&](int fmt) {
        HDITEM change{};
        change.mask = HDI_FORMAT;
        change.fmt = HDF_LEFT | HDF_STRING | fmt;
        header.SetItem(0, &change);
        h->Pump();
        return h->Grab(header.m_hWnd);
    };
    const Pixels plain = look(0), sorted = look(HDF_SORTUP);
    ASSERT_EQ(plain.width, sorted.width);
    // Without this check the comparison below would also pass if no mark were drawn at all.
    bool markShown = false;
    // Looks over the full height, the top rows included, since the mark may be drawn in the strip
    // that the caption check leaves out.
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < item.cxy; ++x)
            markShown = markShown || plain.At(x, y) != sorted.At(x, y);
    EXPECT_TRUE(markShown) << "the sorted heading shows its mark";
    // The caption's own pixels (the rows below the top edge) are the same, so none of it
    // gave way to an ellipsis.
    for (int y = 5; y < plain.height - 1; ++y)
        for (int x = 6; x < item.cxy - 6; ++x)
            ASSERT_EQ(plain.At(x, y), sorted.At(x, y)) << x << "," << y;
    // The header is a local object, so its window is closed before the wrapper goes and before
    // TearDown destroys the parent.
    header.DestroyWindow();
}

}  // namespace dyvex::test
