// The drawn buttons, the link, the colour button and the browse edit, driven by clicks
// and read back through their state, their parents' notifications and their pixels.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/controls/MFCColorButton.h"
#include "platform/ui/controls/MFCEditBrowseCtrl.h"
#include "platform/ui/controls/MFCFontComboBox.h"
#include "platform/ui/controls/MFCLinkCtrl.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/gdi/Palette.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/FakeOpenerSupport.h"

namespace dyvex::test {
namespace {

// A top-level window that keeps the commands its children send it.
class Parent : public CWnd {
public:
    // A WM_COMMAND taken apart: the control's id from the low word of wParam, the notification
    // code from the high word, and the sending window from lParam.
    struct Command {
        UINT id;
        UINT code;
        HWND from;
    };
    std::vector<Command> commands;
    // Runs inside OnCommand, while the control is still notifying, so a test can read the state
    // the control has at that very moment.
    std::function<void(const Command&)> onCommand;

    // The window exists as soon as the object does. The tests declare the parent before its
    // controls, so the controls are destructed first.
    Parent()
    {
        CreateEx(0, nullptr, L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, nullptr);
    }
    ~Parent() override
    {
        // The handle is null if the window is already gone, and then there is nothing to destroy.
        if (m_hWnd)
            DestroyWindow();
    }
    size_t Count(UINT code) const
    {
        size_t n = 0;
        for (const Command& c : commands)
            n += c.code == code ? 1 : 0;
        return n;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The base class goes first, and a command it handles is neither logged nor passed to
        // onCommand.
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
        Command c{LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)};
        commands.push_back(c);
        // The command is already in the log here, so the callback may look at it there.
        if (onCommand)
            onCommand(c);
        return TRUE;
    }
};

// Answers the common dialogs with the test's functions.
class DialogAnswers : public IModalResponder {
public:
    DialogAnswers() : m_scope(*this) {}
    std::function<int(FileDialogRequest&)> file;
    std::function<int(FolderPickerRequest&)> folder;
    std::function<int(ColorDialogRequest&)> color;
    // Copies of the requests as the control made them, for checks after the dialog has been
    // answered.
    std::vector<FileDialogRequest> files;
    std::vector<FolderPickerRequest> folders;
    int OnFileDialog(FileDialogRequest& r) override
    {
        // Copied before the answer function runs, since that function writes its result into the
        // same request.
        files.push_back(r);
        // With no function set the dialog counts as cancelled.
        return file ? file(r) : IDCANCEL;
    }
    int OnFolderPicker(FolderPickerRequest& r) override
    {
        folders.push_back(r);
        return folder ? folder(r) : IDCANCEL;
    }
    // Colour requests are not logged; a test that needs the offered colour must save it in its own
    // function.
    int OnColorDialog(ColorDialogRequest& r) override { return color ? color(r) : IDCANCEL; }

private:
    // Declared last, so it is constructed after the functions and logs and destructed before them:
    // while it exists, the members an answer uses exist too.
    ScopedResponder m_scope;
};

// Makes an opaque bitmap of one colour. The handle belongs to the caller.
HBITMAP SolidBitmap(int cx, int cy, COLORREF colour)
{
    // The pixels are 0xAARRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change places.
    // RGB(200, 0, 0) is the COLORREF 0x000000C8 and becomes the pixel 0xFFC80000.
    std::vector<DWORD> bits(static_cast<size_t>(cx) * cy,
                            0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    CBitmap bitmap;
    bitmap.CreateBitmap(cx, cy, 1, 32, bits.data());
    // Detach takes the handle out of the CBitmap, whose destructor would otherwise delete it.
    return static_cast<HBITMAP>(bitmap.Detach());
}

class FeatureControlsTest : public ::testing::Test {
protected:
    void SetUp() override { h = &UiTestHarness::Get(); }
    // Runs after the test's own windows are destructed and empties the queue, so that leftover
    // messages do not run in the next test.
    void TearDown() override { h->Pump(); }
    UiTestHarness* h = nullptr;
};

// ---- CMFCButton -------------------------------------------------------------------------

TEST_F(FeatureControlsTest, ACheckButtonTogglesBeforeItsParentHearsAndShowsItsCheckedImage)
{
    ExpectNoModal noModal;
    Parent parent;
    CMFCButton button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 50, 40), &parent, 1236));
    button.m_nFlatStyle = CMFCButton::BUTTONSTYLE_SEMIFLAT;
    const COLORREF normal = RGB(0, 160, 0);
    const COLORREF checked = RGB(200, 0, 0);
    button.SetImage(SolidBitmap(16, 16, normal));
    button.SetCheckedImage(SolidBitmap(16, 16, checked));
    std::vector<int> checkSeen;
    // Reads the check during the notification. A button that toggled after telling its parent
    // would log the old value here.
    parent.onCommand = [&](const Parent::Command&) { checkSeen.push_back(button.GetCheck()); };

    // Pumps first so that a pending repaint is done before the pixels are read. The button is 40
    // by 30 and has no text, so its middle pixel (20, 15) shows the image.
    auto centre = [&] {
        h->Pump();
        Pixels px = h->Grab(button.m_hWnd);
        return px.At(px.width / 2, px.height / 2);
    };
    EXPECT_EQ(centre(), normal);
    h->Click(button.m_hWnd, {20, 15});
    EXPECT_EQ(checkSeen, std::vector<int>{BST_CHECKED}) << "the parent sees the new check";
    EXPECT_TRUE(button.IsChecked());
    EXPECT_EQ(centre(), checked);
    h->Click(button.m_hWnd, {20, 15});
    EXPECT_EQ(checkSeen, (std::vector<int>{BST_CHECKED, BST_UNCHECKED}));
    EXPECT_EQ(centre(), normal);
    // Sets the same state as a click would, and the image must follow. The command count stays at
    // the two from the clicks.
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(centre(), checked);
    EXPECT_EQ(parent.commands.size(), 2u) << "SetCheck notifies nobody";
}

// Builds the icon by way of an image list. The list copies the bitmap, so the bitmap is deleted
// here; the extracted icon is a separate object that outlives the list and belongs to the caller.
HICON SolidIcon(COLORREF colour)
{
    CImageList list;
    list.Create(16, 16, ILC_COLOR32, 1, 0);
    HBITMAP bitmap = SolidBitmap(16, 16, colour);
    list.Add(CBitmap::FromHandle(bitmap), CLR_NONE);
    DeleteObject(bitmap);
    return list.ExtractIcon(0);
}

TEST_F(FeatureControlsTest, AnIconButtonShowsItsDisabledImageWhileDisabled)
{
    ExpectNoModal noModal;
    Parent parent;
    CMFCButton button;
    // As the compare frames make theirs: no text, flat, an icon.
    ASSERT_TRUE(button.Create(L"", 0x50008040, CRect(10, 10, 34, 34), &parent, 32998));
    const COLORREF normal = RGB(10, 120, 10);
    const COLORREF disabled = RGB(150, 150, 150);
    // TRUE hands the icons to the button, which destroys them, so the test does not.
    button.SetImage(SolidIcon(normal), TRUE, nullptr, SolidIcon(disabled));
    auto centre = [&] {
        h->Pump();
        Pixels px = h->Grab(button.m_hWnd);
        return px.At(px.width / 2, px.height / 2);
    };
    EXPECT_EQ(centre(), normal);
    button.EnableWindow(FALSE);
    EXPECT_EQ(centre(), disabled);
    // The middle of the 24 by 24 button, so the silence comes from the disabled state and not from
    // a miss.
    h->Click(button.m_hWnd, {12, 12});
    EXPECT_TRUE(parent.commands.empty()) << "a disabled button sends nothing";
    button.EnableWindow(TRUE);
    EXPECT_EQ(centre(), normal);
    // The same icon given twice is still destroyed once (ASan watches).
    HICON both = SolidIcon(normal);
    button.SetImage(both, TRUE, nullptr, both);
}

TEST_F(FeatureControlsTest, AFlatButtonShowsItsBorderOnlyUnderThePointer)
{
    ExpectNoModal noModal;
    Parent parent;
    CMFCButton button;
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 70, 40), &parent, 1208));
    // The style is a plain field, and setting it repaints nothing, hence the Invalidate before the
    // first grab.
    button.m_nFlatStyle = CMFCButton::BUTTONSTYLE_FLAT;
    button.Invalidate();
    h->Pump();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The corner pixel belongs to the border. While the pointer is elsewhere it has the face
    // colour, so no border is drawn.
    EXPECT_EQ(h->Grab(button.m_hWnd).At(0, 0), face);
    h->MouseMove(button.m_hWnd, {20, 15});
    EXPECT_TRUE(button.IsHighlighted());
    EXPECT_EQ(h->Grab(button.m_hWnd).At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    button.SetMouseCursorHand();
    // TRUE means the button has set the cursor itself. lParam holds the hit-test code in its low
    // word and the mouse message in its high word.
    EXPECT_EQ(button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    h->Click(button.m_hWnd, {20, 15});
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].id, 1208u);

    // The tip shows after the pointer rested on the button.
    button.SetTooltip(L"Expand / Contract");
    // The tip is a top-level window of its own, so it is looked for among the desktop's children
    // by its text. The visibility check matters because a hidden tip window may already carry the
    // text.
    auto tipShown = [] {
        for (HWND w = ::GetWindow(GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            wchar_t text[64] = {};
            ::GetWindowTextW(w, text, 64);
            if (::IsWindowVisible(w) && CString(text) == L"Expand / Contract")
                return true;
        }
        return false;
    };
    // This move comes after the tip text was set. The tip must not show at once; it waits for the
    // harness clock, which is advanced below instead of sleeping.
    h->MouseMove(button.m_hWnd, {22, 16});
    EXPECT_FALSE(tipShown());
    h->AdvanceClock(1000);
    h->Pump();
    EXPECT_TRUE(tipShown());
    EXPECT_EQ(parent.commands[0].code, static_cast<UINT>(BN_CLICKED));
}

// ---- CMFCColorButton --------------------------------------------------------------------

TEST_F(FeatureControlsTest, AColourChoiceSendsBnClickedWithTheColour)
{
    Parent parent;
    CMFCColorButton button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 70, 34), &parent, 1235));
    // COLORREF values, with red in the low byte: 0x8A2BE2 is red 0xE2, green 0x2B and blue 0x8A.
    // They all differ, so a pixel's colour is enough to find its cell.
    const COLORREF colours[] = {0x000000, 0x696969, 0x8A2BE2, 0xA52A2A, 0x7FFF00, 0x6495ED, 0xDC143C, 0x00008B, 0x008B8B,
                                0xA9A9A9, 0x8B008B, 0xFF8C00, 0x9932CC, 0x8B0000, 0x483D8B, 0xFF1493, 0x00BFFF, 0x1E90FF};
    // LOGPALETTE ends in a one-entry array that is used as a longer one, so the entries need extra
    // room behind the structure.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 18);
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    // CreatePalette expects this version number.
    log->palVersion = 0x300;
    log->palNumEntries = 18;
    for (int i = 0; i < 18; ++i)
        log->palPalEntry[i] = {GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(log));
    button.SetPalette(&palette);
    button.SetColumnsNumber(6);
    button.EnableOtherButton(L"Other...");
    // The current colour is entry 0, so choosing entry 8 later is a real change.
    button.SetColor(colours[0]);
    std::vector<COLORREF> colourSeen;
    // GetColor is read during the notification, so the button must have stored the new colour
    // before it tells the parent.
    parent.onCommand = [&](const Parent::Command& c) {
        EXPECT_EQ(c.from, button.m_hWnd);
        colourSeen.push_back(button.GetColor());
    };

    // The press only opens the palette, six cells a row.
    h->Click(button.m_hWnd, {20, 10});
    EXPECT_TRUE(parent.commands.empty());
    // Usable only while the palette is open: a choice closes it and GetPaletteWnd then returns
    // null. That is why the pointer is fetched again for the later rounds.
    CWnd* popup = button.GetPaletteWnd();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    CRect rc;
    popup->GetClientRect(&rc);
    EXPECT_GT(rc.Width() * 2, rc.Height()) << "6 columns by 3 rows and the Other row";

    // A cell: the second row, third column is colour 8. Cells are found by their pixels.
    Pixels px = h->Grab(popup->m_hWnd);
    // A negative x means not found yet. The break leaves just the inner loop, so the outer loop
    // tests cell.x to stop as well. With six columns, entry 8 is row 1, column 2, counted from
    // zero (1 * 6 + 2).
    POINT cell{-1, -1};
    for (int y = 0; y < px.height && cell.x < 0; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.At(x, y) == colours[8]) {
                // The first match in this scan is on the cell's top edge, so the click goes two
                // pixels further in.
                cell = {x + 2, y + 2};
                break;
            }
    ASSERT_GE(cell.x, 0);
    h->Click(popup->m_hWnd, cell);
    EXPECT_EQ(button.GetPaletteWnd(), nullptr) << "a choice closes the palette";
    EXPECT_EQ(colourSeen, std::vector<COLORREF>{colours[8]});
    h->Pump();
    Pixels face = h->Grab(button.m_hWnd);
    EXPECT_EQ(face.At(8, face.height / 2), colours[8]) << "the button shows its colour";

    // A click outside closes it without a choice.
    h->Click(button.m_hWnd, {20, 10});
    ASSERT_NE(button.GetPaletteWnd(), nullptr);
    // Client coordinates of the palette, so this point is above and to the left of it. The press
    // alone closes it, without a release.
    h->MouseDown(button.GetPaletteWnd()->m_hWnd, {-20, -20});
    EXPECT_EQ(button.GetPaletteWnd(), nullptr);
    EXPECT_EQ(colourSeen.size(), 1u);

    // "Other..." asks the colour dialog with the current colour.
    DialogAnswers answers;
    // Starts at black, which differs from colours[8], so the check below fails if the dialog is
    // never asked.
    COLORREF offered = 0;
    answers.color = [&](ColorDialogRequest& r) {
        // Saved before the next line overwrites the request with the answer.
        offered = r.color;
        r.color = RGB(1, 2, 3);
        return IDOK;
    };
    h->Click(button.m_hWnd, {20, 10});
    popup = button.GetPaletteWnd();
    ASSERT_NE(popup, nullptr);
    popup->GetClientRect(&rc);
    // The Other row is the last one, so the click goes eight pixels above the bottom edge, at half
    // the width.
    h->Click(popup->m_hWnd, {rc.Width() / 2, rc.Height() - 8});
    EXPECT_EQ(offered, colours[8]);
    EXPECT_EQ(colourSeen, (std::vector<COLORREF>{colours[8], RGB(1, 2, 3)}));
    EXPECT_EQ(button.GetColor(), RGB(1, 2, 3));
}

TEST_F(FeatureControlsTest, TheColourPaletteAnswersTheKeyboard)
{
    Parent parent;
    CMFCColorButton button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 70, 34), &parent, 1237));
    button.SetColumnsNumber(5);
    button.EnableOtherButton(L"Other...");
    std::vector<COLORREF> palette;
    // Ten different colours, two rows at five columns. Entry 7, for example, is RGB(140, 115, 7).
    for (int i = 0; i < 10; ++i)
        palette.push_back(RGB(20 * i, 255 - 20 * i, 7));
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * palette.size());
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
        log->palPalEntry[i] = {GetRValue(palette[i]), GetGValue(palette[i]), GetBValue(palette[i]), 0};
    CPalette pal;
    pal.CreatePalette(log);
    button.SetPalette(&pal);
    button.SetColor(palette[1]);
    button.SetFocus();

    struct Case {
        std::vector<int> keys;  // after Space opened the palette
        int chosen;             // palette index, or -1 for none
    };
    // Indexes run along the rows, five to a row, so Down adds 5. The first case ends at 7, which
    // is 2 + 5: the two Right keys together move one cell on from the current colour at index 1.
    // Escape closes the palette without a choice.
    const Case cases[] = {
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, 7},  // starts at the current colour
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Return}, 0},    // stops at the first cell
        {{Qt::Key_Down, Qt::Key_Escape}, -1},
    };
    for (const Case& c : cases) {
        parent.commands.clear();
        // An earlier case may have chosen another colour, so each one starts again from entry 1.
        button.SetColor(palette[1]);
        // The key goes to the button, which got the focus before the loop, and opens the palette.
        h->Key(Qt::Key_Space, 0, L" ");
        ASSERT_NE(button.GetPaletteWnd(), nullptr);
        // Without this answer a dialog would use the arrows, Return and Escape for its own
        // navigation.
        EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS) << "the dialog leaves the keys to the palette";
        // Return and Escape come with the character they type, the arrow keys with none.
        for (int key : c.keys)
            h->Key(key, 0, key == Qt::Key_Return ? L"\r" : key == Qt::Key_Escape ? L"\x1b" : nullptr);
        EXPECT_EQ(button.GetPaletteWnd(), nullptr);
        if (c.chosen >= 0) {
            ASSERT_EQ(parent.commands.size(), 1u);
            EXPECT_EQ(button.GetColor(), palette[static_cast<size_t>(c.chosen)]);
        } else {
            // Cancelling must leave both the parent and the colour alone.
            EXPECT_TRUE(parent.commands.empty());
            EXPECT_EQ(button.GetColor(), palette[1]);
        }
    }
}

// ---- CMFCLinkCtrl -----------------------------------------------------------------------

class LinkTest : public FeatureControlsTest, protected FakeOpenerSupport {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it sets h. A fatal failure in InstallFakeOpener
        // keeps the test body from running.
        FeatureControlsTest::SetUp();
        InstallFakeOpener();
    }
};

TEST_F(LinkTest, AClickOpensTheUrlAsOneArgumentAndTheParentStillHears)
{
    ExpectNoModal noModal;
    struct Case {
        const wchar_t* text;
        const wchar_t* url;
        const wchar_t* prefix;
        const char* opened;
    };
    const Case cases[] = {
        {L"Download", L"https://example.org/help?a=1&b=$(x) 'q'", nullptr, "https://example.org/help?a=1&b=$(x) 'q'"},
        {L"Write to us", L"someone@example.org", L"mailto:", "mailto:someone@example.org"},
        {L"https://example.org/from-the-text", nullptr, nullptr, "https://example.org/from-the-text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        Parent parent;
        CMFCLinkCtrl link;
        ASSERT_TRUE(link.Create(c.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 250, 30), &parent, 1166));
        // Null in the table means the setter is not called, which leaves the control's own default
        // in force.
        if (c.url)
            link.SetURL(c.url);
        if (c.prefix)
            link.SetURLPrefix(c.prefix);
        h->Click(link.m_hWnd, {6, 10});
        // Opened waits for the opener's log file and deletes it after reading, so the next case
        // cannot pick up this case's arguments.
        EXPECT_EQ(Opened(), std::vector<std::string>{c.opened});
        EXPECT_TRUE(link.IsVisited());
        ASSERT_EQ(parent.commands.size(), 1u);
        EXPECT_EQ(parent.commands[0].code, static_cast<UINT>(BN_CLICKED));
    }
}

TEST_F(FeatureControlsTest, ALinkDrawsItsTextAndSizesToIt)
{
    ExpectNoModal noModal;
    Parent parent;
    CMFCLinkCtrl link;
    // The window starts at 290 by 50, larger than the text needs, so the two size limits below
    // show that it really shrank.
    ASSERT_TRUE(link.Create(L"Download the help file", WS_CHILD | WS_VISIBLE, CRect(10, 10, 300, 60), &parent, 1166));
    const CSize size = link.SizeToContent();
    CRect rc;
    link.GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), size);
    EXPECT_LT(size.cx, 290);
    EXPECT_LT(size.cy, 50);
    h->Pump();
    Pixels px = h->Grab(link.m_hWnd);
    int blue = 0;
    // Counts pixels that are clearly blue instead of comparing with one exact colour, because
    // smoothed glyph edges blend with the background.
    for (COLORREF c : px.data)
        blue += (GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 100) ? 1 : 0;
    EXPECT_GT(blue, 20) << "the text is drawn in the link colour";
}

// ---- CMFCEditBrowseCtrl -----------------------------------------------------------------

class CountingBrowseEdit : public CMFCEditBrowseCtrl {
public:
    // Counts the calls of the hook that the control makes after a browse has changed its text.
    int afterUpdates = 0;

protected:
    void OnAfterUpdate() override { ++afterUpdates; }
};

TEST_F(FeatureControlsTest, TheFileModeFillsTheEditFromTheFileDialog)
{
    struct Case {
        int answer;
        const wchar_t* chosen;
        const wchar_t* text;
        int afterUpdates;
    };
    const Case cases[] = {
        {IDOK, L"/data/chosen", L"/data/chosen.txt", 1},  // the default extension is added
        {IDOK, L"/data/start.txt", L"/data/start.txt", 0}, // the same path changes nothing
        {IDCANCEL, L"/data/other.txt", L"/data/start.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Parent parent;
        CountingBrowseEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 260, 34), &parent,
                                1144));
        edit.EnableFileBrowseButton(L"txt", L"Text (*.txt)|*.txt|All (*.*)|*.*||");
        EXPECT_EQ(edit.GetMode(), CMFCEditBrowseCtrl::BrowseMode_File);
        edit.SetWindowText(L"/data/start.txt");
        // Setting the start text may itself mark the edit as modified and notify the parent. Both
        // traces are cleared so that what is checked later comes from the browse.
        edit.SetModify(FALSE);
        parent.commands.clear();
        DialogAnswers answers;
        // The path is filled in even when the answer is IDCANCEL, so the last case shows that a
        // cancelled dialog's path is ignored.
        answers.file = [&](FileDialogRequest& r) {
            r.paths = {CString(c.chosen)};
            return c.answer;
        };
        CWnd* button = edit.GetBrowseButtonWnd();
        ASSERT_NE(button, nullptr);
        CRect b;
        // Both rectangles are in screen coordinates, so their edges can be compared directly.
        button->GetWindowRect(&b);
        CRect e;
        edit.GetWindowRect(&e);
        EXPECT_LE(b.right, e.right);
        EXPECT_GT(b.left, e.left + e.Width() / 2) << "the button sits at the right end";
        // Click takes client coordinates of the button, hence half its size and not its place on
        // the screen.
        h->Click(button->m_hWnd, {b.Width() / 2, b.Height() / 2});

        // The logged request was copied before the answer was written, so it shows what the edit
        // asked for. The initial folder "/data" comes from the start text "/data/start.txt".
        ASSERT_EQ(answers.files.size(), 1u);
        const FileDialogRequest& asked = answers.files[0];
        EXPECT_TRUE(asked.open);
        EXPECT_EQ(asked.defaultExt, CString(L"txt"));
        EXPECT_EQ(asked.filter, CString(L"Text (*.txt)|*.txt|All (*.*)|*.*||"));
        EXPECT_EQ(asked.initialFolder, CString(L"/data"));
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString(c.text));
        EXPECT_EQ(edit.afterUpdates, c.afterUpdates);
        // The modify flag, EN_CHANGE and OnAfterUpdate go together: they appear when the text
        // changed, and none of them does after a cancel or when the same path is picked.
        EXPECT_EQ(edit.GetModify() != FALSE, c.afterUpdates > 0);
        EXPECT_EQ(parent.Count(EN_CHANGE) > 0, c.afterUpdates > 0);
        EXPECT_EQ(GetFocus(), edit.m_hWnd) << "the edit has the focus after the browse";
    }
}

TEST_F(FeatureControlsTest, TheFolderModeAsksTheFolderPickerAndTheDefaultModeOnlyCallsOnBrowse)
{
    Parent parent;
    CountingBrowseEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 260, 34), &parent, 1145));
    edit.EnableFolderBrowseButton(L"Pick a Directory");
    edit.SetWindowText(L"/srv/left");
    DialogAnswers answers;
    answers.folder = [](FolderPickerRequest& r) {
        r.folder = L"/srv/right";
        return IDOK;
    };
    // Called directly, without a click on the button. The folder in the edit becomes the picker's
    // start folder, and the answer replaces the text.
    edit.Browse();
    ASSERT_EQ(answers.folders.size(), 1u);
    EXPECT_EQ(answers.folders[0].title, CString(L"Pick a Directory"));
    EXPECT_EQ(answers.folders[0].initialFolder, CString(L"/srv/left"));
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(L"/srv/right"));
    EXPECT_EQ(edit.afterUpdates, 1);

    // Switches the same edit from folder mode to default mode. The next Browse must leave the
    // count of folder requests at the one from before.
    edit.EnableBrowseButton();
    EXPECT_EQ(edit.GetMode(), CMFCEditBrowseCtrl::BrowseMode_Default);
    edit.Browse();
    EXPECT_EQ(answers.folders.size(), 1u) << "the default mode opens no dialog";
    EXPECT_EQ(answers.files.size(), 0u);
    // Turning the button off removes its window, so the getter returns null.
    edit.EnableBrowseButton(FALSE);
    EXPECT_EQ(edit.GetBrowseButtonWnd(), nullptr);
}

// ---- Taken over from a template ----------------------------------------------------------

class ToolDialog : public CDialog {
public:
    // Builds the dialog template in code. The ids 1243 and 1144 must match those in
    // DoDataExchange, which finds the controls by them.
    ToolDialog()
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        t.cx = 200;
        t.cy = 60;
        t.caption = L"Tools";
        t.fontName = L"MS Shell Dlg";
        t.fontSize = 8;
        DialogItem check;
        check.className = DialogClass::kMfcButton;
        check.id = 1243;
        check.style = BS_AUTOCHECKBOX | WS_TABSTOP;
        check.x = 7;
        check.y = 7;
        check.cx = 20;
        check.cy = 20;
        DialogItem path;
        path.className = DialogClass::kMfcEditBrowse;
        path.id = 1144;
        path.style = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        path.x = 40;
        path.y = 7;
        path.cx = 150;
        path.cy = 14;
        t.items = {check, path};
        SetTemplate(t);
    }
    CMFCButton tool;
    CMFCEditBrowseCtrl path;

protected:
    // The dialog creates the two controls from the template. DDX_Control then attaches the members
    // to those existing windows, so neither member calls Create.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 1243, tool);
        DDX_Control(pDX, 1144, path);
    }
    BOOL OnInitDialog() override
    {
        // Must come first: the base class runs the data exchange that attaches tool and path, and
        // the calls below need their windows.
        CDialog::OnInitDialog();
        tool.SetImage(SolidBitmap(16, 16, RGB(0, 0, 200)));
        tool.SetCheckedImage(SolidBitmap(16, 16, RGB(250, 200, 0)));
        path.EnableFileBrowseButton();
        return TRUE;
    }
};

TEST_F(FeatureControlsTest, TemplateControlsTakenOverByDataExchangeBehaveAsTheirClasses)
{
    ScriptedResponder responder;
    ToolDialog dialog;
    DialogAnswers answers;
    answers.file = [](FileDialogRequest& r) {
        r.paths = {CString(L"/data/picked.txt")};
        return IDOK;
    };
    // Runs while DoModal is active, when the dialog and its controls exist. The value it returns
    // becomes the result of DoModal, here IDCANCEL.
    responder.OnNextDialog([&](DialogRequest&) {
        HWND tool = dialog.tool.m_hWnd;
        h->Pump();
        Pixels px = h->Grab(tool);
        EXPECT_EQ(px.At(px.width / 2, px.height / 2), RGB(0, 0, 200)) << "our drawing, not the check box's";
        h->Click(tool, {px.width / 2, px.height / 2});
        EXPECT_EQ(dialog.tool.GetCheck(), BST_CHECKED);
        h->Pump();
        px = h->Grab(tool);
        EXPECT_EQ(px.At(px.width / 2, px.height / 2), RGB(250, 200, 0));

        CWnd* button = dialog.path.GetBrowseButtonWnd();
        // EXPECT with an if, because the ASSERT macros return without a value and this lambda must
        // return an int.
        EXPECT_NE(button, nullptr);
        if (button) {
            CRect b;
            button->GetClientRect(&b);
            h->Click(button->m_hWnd, {b.Width() / 2, b.Height() / 2});
        }
        CString text;
        dialog.path.GetWindowText(text);
        // No default extension was given in this dialog, and the picked path arrives unchanged.
        EXPECT_EQ(text, CString(L"/data/picked.txt"));
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answers.files.size(), 1u);
}

// ---- CMFCFontComboBox -------------------------------------------------------------------

TEST_F(FeatureControlsTest, TheFontComboListsFamiliesAndSelectsByName)
{
    ExpectNoModal noModal;
    Parent parent;
    CMFCFontComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 10, 210, 200), &parent, 1054));
    EXPECT_EQ(combo.GetSelFont(), nullptr) << "nothing is selected yet";
    ASSERT_TRUE(combo.Setup(DEVICE_FONTTYPE | RASTER_FONTTYPE | TRUETYPE_FONTTYPE));
    // Kept for the second Setup, which asks for TrueType alone and must list as many families. The
    // fonts available to the test must therefore all be TrueType, and the DejaVu families must be
    // among them.
    const int count = combo.GetCount();
    ASSERT_GT(count, 0);

    struct Case {
        const wchar_t* name;
        bool found;
    };
    const Case cases[] = {
        {L"DejaVu Sans", true},
        {L"dejavu sans mono", true},  // without regard to case
        {L"No Such Family", false},   // the selection stays
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).GetString());
        // The record selected before the call. When a name is not found, the same pointer must
        // come back, so a failed search leaves the selection alone, also for the empty name.
        CMFCFontInfo* before = combo.GetSelFont();
        EXPECT_EQ(combo.SelectFont(c.name) != FALSE, c.found);
        CMFCFontInfo* after = combo.GetSelFont();
        if (c.found) {
            ASSERT_NE(after, nullptr);
            // Compared without regard to case because the record keeps the family's own spelling,
            // not the one that was asked for.
            EXPECT_EQ(after->m_strName.CompareNoCase(c.name), 0);
            EXPECT_EQ(after->m_nType, TRUETYPE_FONTTYPE);
            CString shown;
            // The row shown in the list and the record behind it must name the same family.
            combo.GetLBText(combo.GetCurSel(), shown);
            EXPECT_EQ(shown, after->m_strName);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    EXPECT_TRUE(parent.commands.empty()) << "selecting by program notifies nobody";
    // A second Setup replaces the entries (their records freed: ASan watches).
    ASSERT_TRUE(combo.Setup(TRUETYPE_FONTTYPE));
    EXPECT_EQ(combo.GetCount(), count);
    // Refilling clears the selection. Pointers from before the second Setup must not be used any
    // more; before and after ended with the loop.
    EXPECT_EQ(combo.GetSelFont(), nullptr);
    EXPECT_FALSE(combo.Setup(0)) << "no type asked, no family listed";
}

}  // namespace
}  // namespace dyvex::test
