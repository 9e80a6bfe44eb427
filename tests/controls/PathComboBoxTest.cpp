// The path boxes and their browse edits in a frame: picks through the platform's
// dialogs (answered by a responder) fill the box and its partners and tell the frame;
// unique drop-down entries, the drop on an emptied text, Backspace over a selection,
// the list's tooltip, and the cue label and highlight read back from the pixels.
#include <gtest/gtest.h>


#include <functional>

#include "controls/ComboBoxCustom.h"
#include "controls/Printers.h"
#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::UiTestHarness;

namespace {

// The frame: keeps every pick it hears of and every Enter handed to it.
class PickFrame : public CFrameWnd {
public:
    // One element for each message, holding copies of the paths, so a test can read them after the
    // sender's array is gone.
    std::vector<std::vector<CString>> picks;
    // Filled together with picks, so equal indexes belong together until a test clears picks
    // alone.
    std::vector<LPARAM> senders;
    int enters = 0;

protected:
    LRESULT OnAfterSelected(WPARAM wParam, LPARAM lParam)
    {
        // The message carries a pointer to the array of paths in wParam and the sending edit in
        // lParam.
        const auto* paths = reinterpret_cast<const CStringArray*>(wParam);
        std::vector<CString> got;
        for (INT_PTR i = 0; i < paths->GetSize(); ++i)
            got.push_back(paths->GetAt(i));
        picks.push_back(got);
        senders.push_back(lParam);
        return 0;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Enter is counted and goes no further; other messages take the usual way through the
        // frame.
        if (message == WM_KEYDOWN && wParam == VK_RETURN) {
            ++enters;
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

// The message number is only known at run time, so the handler needs the registered form of the
// map entry.
BEGIN_MESSAGE_MAP(PickFrame, CFrameWnd)
ON_REGISTERED_MESSAGE(ID_MSG_COMBOBOXEX_AFTER_SELECTED, &PickFrame::OnAfterSelected)
END_MESSAGE_MAP()

// Answers the file dialogs and folder pickers with what the test queued, keeping the
// requests, and keeps the message boxes (answered OK).
class DialogScript : public dyvex::IModalResponder {
public:
    // A script answers dialogs from its construction to the end of its scope. The member m_scope
    // is declared last, so it is built after the functions and lists the answers use and destroyed
    // before them.
    DialogScript() : m_scope(*this) {}
    // Left empty, the dialog is answered with Cancel; the same holds for onFolder.
    std::function<int(dyvex::FileDialogRequest&)> onFile;
    std::function<int(dyvex::FolderPickerRequest&)> onFolder;
    std::vector<dyvex::FileDialogRequest> files;
    std::vector<dyvex::FolderPickerRequest> folders;
    std::vector<CString> boxes;

    int OnFileDialog(dyvex::FileDialogRequest& request) override
    {
        // Copied before the answer is filled in, so the tests see what was asked for and not what
        // was picked.
        files.push_back(request);
        return onFile ? onFile(request) : IDCANCEL;
    }
    int OnFolderPicker(dyvex::FolderPickerRequest& request) override
    {
        folders.push_back(request);
        return onFolder ? onFolder(request) : IDCANCEL;
    }
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        boxes.push_back(text);
        return IDOK;
    }

private:
    dyvex::ScopedResponder m_scope;
};

// The paths are captured by value, so the returned function can answer several dialogs after the
// argument is gone.
std::function<int(dyvex::FileDialogRequest&)> Files(std::vector<CString> paths)
{
    return [paths](dyvex::FileDialogRequest& r) {
        r.paths = paths;
        return IDOK;
    };
}

class PathComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame->CreateEx(0, nullptr, L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 200),
                                   nullptr, 0));
        int y = 10;
        // The 200 pixels of height include the dropped list, so the rectangles may overlap
        // although the boxes are 40 pixels apart. The ids become 210, 250 and 290.
        for (CComboBoxCustom* box : {&left, &right, &third}) {
            ASSERT_TRUE(box->Create(0, CRect(10, y, 410, y + 200), frame, 200 + y));
            y += 40;
        }
        left.SetCueText(L"Left");
        right.SetCueText(L"Right");
        // Links left and right in both directions; third stays on its own until a test links it.
        left.SetPartners(&right, nullptr, TRUE);
        ui->Pump();
    }
    void TearDown() override
    {
        // The picker is set for the whole program, and the one a test installs refers to that
        // test's local variables. Left in place, it would be called after they are gone.
        SetFileOrFolderPicker({});
        // Destroys the child windows too. The boxes themselves are members of the fixture and
        // outlive their windows.
        frame->DestroyWindow();
        ui->Pump();
    }
    // Reads the edit inside the box, which is where picks and typed text arrive.
    static CString Text(CComboBoxCustom& box)
    {
        CString text;
        box.GetBrowseControl()->GetWindowText(text);
        return text;
    }
    static std::vector<CString> Entries(CComboBoxCustom& box)
    {
        std::vector<CString> out;
        for (int i = 0; i < box.GetCount(); ++i) {
            CString s;
            box.GetLBText(i, s);
            out.push_back(s);
        }
        return out;
    }

    UiTestHarness* ui = &UiTestHarness::Get();
    PickFrame* frame = new PickFrame;  // a frame deletes itself when destroyed
    CComboBoxCustom left, right, third;
};

}  // namespace

TEST_F(PathComboBoxTest, TheBoxTakesItsEditAndFrame)
{
    // The box was created with style 0, so the bits checked here and in the next line were added
    // by the box itself. WS_VISIBLE is masked out and not checked.
    EXPECT_EQ(left.GetStyle() & 0xFFFF0000u & ~WS_VISIBLE, WS_CHILD | WS_TABSTOP);
    EXPECT_EQ(left.GetStyle() & 0xFFFF, static_cast<DWORD>(CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS));
    ASSERT_NE(left.GetBrowseControl()->m_hWnd, nullptr);
    EXPECT_EQ(left.GetBrowseControl()->GetParent(), &left);
    EXPECT_NE(left.GetBrowseControl()->GetBrowseButtonWnd(), nullptr);
    EXPECT_EQ(left.GetParentFrameWnd(), frame);
    EXPECT_EQ(left.GetFirstPartner(), &right);
    EXPECT_EQ(right.GetFirstPartner(), &left) << "linked back";
    EXPECT_EQ(right.GetSecondPartner(), nullptr);
    EXPECT_EQ(left.GetCompareKind(), CComboBoxCustom::kCompareStartPage);
    // Other windows of the program and its plug-ins reach them by these names.
    EXPECT_EQ(ID_MSG_COMBOBOXEX_AFTER_SELECTED, RegisterWindowMessageW(L"ID_MSG_COMBOBOXEX_AFTER_SELECTED"));
    EXPECT_EQ(ID_MSG_LABEL_KILL_FOCUS, RegisterWindowMessageW(L"Label Kill Focus"));
    EXPECT_GE(ID_MSG_LABEL_KILL_FOCUS, 0xC000u);
}

TEST_F(PathComboBoxTest, AddUniqueString)
{
    // The cases share one list, so each depends on those before it. The third adds the text the
    // second refused, because case now counts; the fourth then finds its exact text already there.
    struct Case {
        const wchar_t* text;
        BOOL caseSensitive;
        int added;
    } cases[] = {
        {L"/home/a/File.txt", FALSE, 1},  // the first entry of an empty list
        {L"/home/a/file.TXT", FALSE, 0},  // differs only in case
        {L"/home/a/file.TXT", TRUE, 1},
        {L"/home/a/File.txt", TRUE, 0},
        {L"", FALSE, 1},                  // no empty entry yet
        {L"", TRUE, 0},
        {L"/home/b", FALSE, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(third.AddUniqueString(c.text, c.caseSensitive), c.added) << "\"" << CStringA(c.text).GetString() << "\"";
    // Four of the seven calls added something. The entries stand in the order they were added, not
    // sorted.
    EXPECT_EQ(Entries(third), (std::vector<CString>{L"/home/a/File.txt", L"/home/a/file.TXT", L"", L"/home/b"}));
}

TEST_F(PathComboBoxTest, BrowsingAnEmptyBoxStartsAtThePartnersPathAndFillsBoth)
{
    left.SetCompareKind(CComboBoxCustom::kCompareFiles);
    // Only the partner has a path. It is split into /data as the starting folder and right.c as
    // the suggested name.
    right.GetBrowseControl()->SetWindowText(L"/data/right.c");
    DialogScript script;
    script.onFile = Files({L"/data/one.c", L"/data/two.c"});
    left.GetBrowseControl()->Browse();
    ASSERT_EQ(script.files.size(), 1u);
    const dyvex::FileDialogRequest& r = script.files[0];
    EXPECT_TRUE(r.open);
    EXPECT_TRUE(r.multiSelect);
    EXPECT_EQ(r.initialFolder, L"/data");
    EXPECT_EQ(r.fileName, L"right.c");
    // Compares just these three bits, so the request may carry further flags.
    EXPECT_EQ(r.flags & (OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT),
              static_cast<DWORD>(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT));
    // The first pick goes to the box that was browsed, the second to its partner, and each also
    // enters its own drop-down list.
    EXPECT_EQ(Text(left), L"/data/one.c");
    EXPECT_EQ(Text(right), L"/data/two.c");
    EXPECT_EQ(Entries(left), std::vector<CString>{L"/data/one.c"});
    EXPECT_EQ(Entries(right), std::vector<CString>{L"/data/two.c"});
    ASSERT_EQ(frame->picks.size(), 1u);
    EXPECT_EQ(frame->picks[0], (std::vector<CString>{L"/data/one.c", L"/data/two.c"}));
    // The sender is the edit inside the box, not the box.
    EXPECT_EQ(frame->senders[0], reinterpret_cast<LPARAM>(left.GetBrowseControl()));
    EXPECT_TRUE(script.boxes.empty());

    // Picked again, the lists stay unique.
    left.GetBrowseControl()->Browse();
    // The frame is told a second time, but the path is already in the list and is not added again.
    EXPECT_EQ(Entries(left), std::vector<CString>{L"/data/one.c"});
    EXPECT_EQ(frame->picks.size(), 2u);
}

TEST_F(PathComboBoxTest, TooManyPicksFillTheBoxesAndTellTheUser)
{
    // Three paths for two linked boxes: the first two are filled in, the third is dropped, and in
    // both kinds the frame hears nothing. Only the two-file kind shows a message.
    struct Case {
        int kind;
        const wchar_t* message;  // null: no message
    } cases[] = {
        {CComboBoxCustom::kCompareFiles, L"Too many selected files! please select one or two files to compare."},
        {CComboBoxCustom::kCompareThreeWay, nullptr},
    };
    for (const Case& c : cases) {
        left.SetCompareKind(c.kind);
        // A new script for each case, so that message boxes from the one before are not counted.
        DialogScript script;
        script.onFile = Files({L"/x/1", L"/x/2", L"/x/3"});
        frame->picks.clear();
        left.GetBrowseControl()->Browse();
        EXPECT_EQ(Text(left), L"/x/1");
        EXPECT_EQ(Text(right), L"/x/2");
        EXPECT_TRUE(frame->picks.empty()) << "the frame is not told";
        if (c.message)
            EXPECT_EQ(script.boxes, std::vector<CString>{c.message});
        else
            EXPECT_TRUE(script.boxes.empty());
    }

    // With a second partner there are three boxes to fill.
    left.SetPartners(&right, &third, TRUE);
    left.SetCompareKind(CComboBoxCustom::kCompareThreeWay);
    DialogScript script;
    script.onFile = Files({L"/y/their", L"/y/base", L"/y/mine"});
    frame->picks.clear();
    left.GetBrowseControl()->Browse();
    EXPECT_EQ(Text(third), L"/y/mine");
    ASSERT_EQ(frame->picks.size(), 1u);
    EXPECT_EQ(frame->picks[0].size(), 3u);
}

TEST_F(PathComboBoxTest, FolderKindAndStartPagePicker)
{
    left.SetCompareKind(CComboBoxCustom::kCompareFolders);
    left.GetBrowseControl()->SetWindowText(L"/src");
    {
        // The inner scope ends this script before the start page's picker takes over below.
        DialogScript script;
        script.onFolder = [](dyvex::FolderPickerRequest& r) {
            r.folder = L"/src/lib";
            return IDOK;
        };
        left.GetBrowseControl()->Browse();
        ASSERT_EQ(script.folders.size(), 1u);
        EXPECT_EQ(script.folders[0].title, L"Pick a Directory");
        EXPECT_EQ(script.folders[0].initialFolder, L"/src");
        EXPECT_TRUE(script.folders[0].flags & BIF_RETURNONLYFSDIRS);
    }
    EXPECT_EQ(Text(left), L"/src/lib");
    ASSERT_EQ(frame->picks.size(), 1u);

    // The start page's own picker may give two folders: left and right are filled.
    left.SetCompareKind(CComboBoxCustom::kCompareStartPage);
    CString started;
    // Gets the browsing edit as parent and the box's current text as start, which is the folder
    // picked in the first half. It refers to local variables, so TearDown has to remove it.
    SetFileOrFolderPicker([&](CWnd* parent, const CString& start, std::vector<CString>& paths) {
        started = start;
        EXPECT_EQ(parent, left.GetBrowseControl());
        paths = {L"/a", L"/b"};
        return true;
    });
    left.GetBrowseControl()->Browse();
    EXPECT_EQ(started, L"/src/lib");
    EXPECT_EQ(Text(left), L"/a");
    EXPECT_EQ(Text(right), L"/b");
    ASSERT_EQ(frame->picks.size(), 2u);
    EXPECT_EQ(frame->picks[1], (std::vector<CString>{L"/a", L"/b"}));
}

TEST_F(PathComboBoxTest, CancelledOrRootPicks)
{
    left.SetCompareKind(CComboBoxCustom::kCompareFiles);
    left.GetBrowseControl()->SetWindowText(L"kept");
    {
        // No answer is queued, so the dialog opens and is cancelled. Text, list and frame must all
        // stay as they were.
        DialogScript script;  // cancels
        left.GetBrowseControl()->Browse();
        EXPECT_EQ(script.files.size(), 1u);
    }
    EXPECT_EQ(Text(left), L"kept");
    EXPECT_EQ(left.GetCount(), 0);
    EXPECT_TRUE(frame->picks.empty());

    // Names picked in the root folder come back with single separators; "\" is a
    // character of a name and is left as it is.
    DialogScript script;
    // Both paths start with two slashes, which become one. The second also holds two backslashes
    // in a row; they are not merged.
    script.onFile = Files({L"//root.txt", L"//eq\\\\ual.txt"});
    left.GetBrowseControl()->Browse();
    EXPECT_EQ(Text(left), L"/root.txt");
    EXPECT_EQ(Text(right), L"/eq\\\\ual.txt");
}

TEST_F(PathComboBoxTest, WithoutAFrameNothingIsPicked)
{
    // Without a frame Browse has to stop before it opens a dialog.
    left.SetParentFrameWnd(nullptr);
    left.SetCompareKind(CComboBoxCustom::kCompareFiles);
    dyvex::test::ExpectNoModal none;
    left.GetBrowseControl()->Browse();
    EXPECT_EQ(Text(left), L"");
}

TEST_F(PathComboBoxTest, EnterGoesToTheFrame)
{
    left.GetBrowseControl()->SetFocus();
    ui->Key(dyvex::test::Key::Return, 0, L"\r");
    EXPECT_EQ(frame->enters, 1);
}

TEST_F(PathComboBoxTest, EmptyingTheTextDropsTheList)
{
    // Gives the list an entry to show when it drops.
    left.AddString(L"/first");
    left.GetBrowseControl()->SetFocus();
    ui->Type(L"ab");
    EXPECT_FALSE(left.GetDroppedState());
    // Takes "ab" to "a", which is not empty yet, so the list stays closed; the next Backspace
    // opens it.
    ui->Key(dyvex::test::Key::Backspace, 0, L"\b");
    EXPECT_FALSE(left.GetDroppedState());
    ui->Key(dyvex::test::Key::Backspace, 0, L"\b");
    EXPECT_TRUE(left.GetDroppedState()) << "the last character went";
    // Closed again, or the check at the end would pass without the second Backspace having dropped
    // it.
    left.ShowDropDown(FALSE);

    // Backspace over the whole selected text works as Delete.
    ui->Type(L"xyz");
    left.SetEditSel(0, -1);
    // GetEditSel holds the start in the low word and the end in the high word, so 3 means all of
    // "xyz" is selected.
    EXPECT_EQ(HIWORD(left.GetEditSel()), 3);
    ui->Key(dyvex::test::Key::Backspace, 0, L"\b");
    EXPECT_EQ(Text(left), L"");
    EXPECT_TRUE(left.GetDroppedState());
    left.ShowDropDown(FALSE);
}

TEST_F(PathComboBoxTest, ALongEntryShowsItsTipOverTheList)
{
    left.AddString(L"/short");
    left.AddString(L"/a/very/long/path/that/the/list/cannot/show/in/full/because/it/is/much/wider/than/the/box.txt");
    // Dropping the list is what makes its window ask for colours, and the tip support is attached
    // at that moment.
    left.ShowDropDown(TRUE);
    ui->Pump();
    CToolTipListBox& list = left.GetToolTipList();
    ASSERT_NE(list.m_hWnd, nullptr) << "subclassed when it first asked for its colours";
    ASSERT_NE(list.GetTipWindow(), nullptr);
    // Used to aim at the entries: h / 2 is the middle of the first one, h + h / 2 the middle of
    // the second.
    const int h = static_cast<int>(list.SendMessage(LB_GETITEMHEIGHT));
    ui->MouseMove(list.m_hWnd, {20, h / 2});
    EXPECT_FALSE(list.IsTipActive()) << "the short entry fits";
    ui->MouseMove(list.m_hWnd, {20, h + h / 2});
    EXPECT_TRUE(list.IsTipActive());
    EXPECT_EQ(list.GetTipText().Left(3), L"/a/");
    CRect item;
    list.SendMessage(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    // The entry's rectangle is in the list's client coordinates, while the tip's window rectangle
    // below is in screen coordinates.
    list.ClientToScreen(&item);
    CRect tip;
    ::GetWindowRect(list.GetTipWindow(), &tip);
    EXPECT_EQ(tip.TopLeft(), item.TopLeft()) << "placed over the entry";

    // Out of the list: the timer takes the tip down.
    ui->MouseMove(frame->m_hWnd, {590, 190});
    // The tip is taken down by a timer, so the test clock has to run on after the pointer has
    // left.
    ui->AdvanceClock(100);
    EXPECT_FALSE(list.IsTipActive());
    left.ShowDropDown(FALSE);
}

TEST_F(PathComboBoxTest, HighlightAndCueLabelPixels)
{
    CMFCEditBrowseCtrlEx& edit = *left.GetBrowseControl();
    CRect client;
    edit.GetClientRect(&client);
    CRect button;
    edit.GetBrowseButtonWnd()->GetWindowRect(&button);
    // GetWindowRect gives screen coordinates; the pixels are counted from the edit's own corner.
    edit.ScreenToClient(&button);

    // The label's pixels: grey, antialiased over the background.
    const auto countCue = [&](const dyvex::test::Pixels& px, int from, int to) {
        // The background is read near the lower left corner, away from the right-aligned label, so
        // the count works with the normal and the highlight colour alike.
        const COLORREF back = px.At(1, px.height - 2);
        int n = 0;
        for (int y = 0; y < px.height; ++y)
            for (int x = from; x < to; ++x) {
                const COLORREF c = px.At(x, y);
                // A pixel counts when it differs from the background, its red lies from 190 to
                // 249, and red equals blue.
                n += c != back && GetRValue(c) >= 190 && GetRValue(c) < 250 && GetRValue(c) == GetBValue(c) ? 1 : 0;
            }
        return n;
    };
    dyvex::test::Pixels px = ui->Grab(edit.m_hWnd);
    EXPECT_EQ(px.At(2, client.Height() - 2), CMFCEditBrowseCtrlEx::kNormalBackground);
    EXPECT_GT(countCue(px, button.left - 40, button.left - 5), 10) << "the label ends 5 pixels short of the button";
    EXPECT_EQ(countCue(px, 0, button.left - 60), 0) << "right-aligned";
    // Covers the gap of 5 pixels before the button and everything to the right of it.
    EXPECT_EQ(countCue(px, button.left - 5, client.Width()), 0);

    // The background changes, and the label has to be painted over the new colour too.
    left.SetHighlight(TRUE);
    px = ui->Grab(edit.m_hWnd);
    EXPECT_EQ(px.At(2, client.Height() - 2), CMFCEditBrowseCtrlEx::kHighlightBackground);
    EXPECT_GT(countCue(px, button.left - 40, button.left - 5), 10);

    // While a path is typed the label stays.
    edit.SetFocus();
    ui->Type(L"/typed");
    px = ui->Grab(edit.m_hWnd);
    EXPECT_GT(countCue(px, button.left - 40, button.left - 5), 10);

    // Without a label the field is the plain brush.
    left.SetCueText(L"");
    left.SetHighlight(FALSE);
    px = ui->Grab(edit.m_hWnd);
    // The typed path is still in the field, but no label grey may be left across its whole width.
    EXPECT_EQ(countCue(px, 0, client.Width()), 0);
}

TEST_F(PathComboBoxTest, TheCueLabelSitsOnTheLineOfTheTypedPath)
{
    CMFCEditBrowseCtrlEx& edit = *left.GetBrowseControl();
    CRect button;
    edit.GetBrowseButtonWnd()->GetWindowRect(&button);
    edit.ScreenToClient(&button);
    edit.SetFocus();
    ui->Type(L"/typed/path");
    ui->Pump();
    // As the user sees it: the field's own text over what the control paints.
    const dyvex::test::Pixels px = ui->Composite(edit.m_hWnd);
    // The rows holding ink between the given columns: dark for the typed text, the
    // label's grey for the cue; their middle row.
    const auto middle = [&](int from, int to, bool dark) {
        // Rows are scanned from the top: the first row with ink sets top, and each later one moves
        // bottom. Ink from row 5 to row 16 gives (5 + 16) / 2 = 10.
        int top = -1, bottom = -1;
        for (int y = 0; y < px.height; ++y)
            for (int x = from; x < to; ++x) {
                const COLORREF c = px.At(x, y);
                const bool ink = dark ? GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 120
                                      : GetRValue(c) >= 190 && GetRValue(c) < 235 && GetRValue(c) == GetBValue(c);
                if (ink) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        // Without ink the result is negative, so the assertions below fail instead of comparing
        // two missing texts.
        return top < 0 ? -100 : (top + bottom) / 2;
    };
    // Columns 2 to 59 hold the start of the path; the label is looked for in the 35 columns that
    // end 5 pixels before the button.
    const int typed = middle(2, 60, true);
    const int cue = middle(button.left - 40, button.left - 5, false);
    ASSERT_GT(typed, 0) << "the typed text is drawn";
    ASSERT_GT(cue, 0) << "the label is drawn";
    // Two rows of tolerance, because the letters of the two texts reach up and down differently.
    EXPECT_NEAR(cue, typed, 2) << "label and path share one line";
}

// A path longer than the field scrolls to its end short of the label: the label never
// covers the path's last letters, and stays readable beside them.
TEST_F(PathComboBoxTest, ALongPathEndsShortOfTheCueLabel)
{
    CMFCEditBrowseCtrlEx& edit = *left.GetBrowseControl();
    CRect button;
    edit.GetBrowseButtonWnd()->GetWindowRect(&button);
    edit.ScreenToClient(&button);
    const auto isDark = [](COLORREF c) { return GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 120; };
    // Here green has to match as well, so that only neutral grey counts as label.
    const auto isCue = [](COLORREF c) {
        return GetRValue(c) >= 190 && GetRValue(c) < 235 && GetRValue(c) == GetGValue(c) && GetRValue(c) == GetBValue(c);
    };
    // Where the label starts, seen while the field is empty.
    int labelStart = button.left;
    {
        const dyvex::test::Pixels px = ui->Composite(edit.m_hWnd);
        // Searches the whole empty field for the leftmost grey pixel. If there is none, labelStart
        // stays at the button and the assertion below fails.
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < button.left; ++x)
                if (isCue(px.At(x, y)))
                    labelStart = std::min(labelStart, x);
    }
    ASSERT_LT(labelStart, button.left - 10) << "the label is drawn";

    edit.SetFocus();
    ui->Type(L"/a/rather/long/path/that/runs/well/past/the/end/of/the/field/file.c");
    ui->Pump();
    // The rightmost dark pixel left of the button, or -1 when there is no text.
    const auto lastDark = [&](const dyvex::test::Pixels& px) {
        int end = -1;
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < button.left; ++x)
                if (isDark(px.At(x, y)))
                    end = std::max(end, x);
        return end;
    };
    const dyvex::test::Pixels typed = ui->Composite(edit.m_hWnd);
    const int pathEnd = lastDark(typed);
    // Makes sure the path is long enough for the next check to mean something: text that is
    // missing or short would also end before the label.
    ASSERT_GT(pathEnd, labelStart / 2) << "the path fills the field";
    EXPECT_LT(pathEnd, labelStart) << "the path ends before the label starts";
    int cue = 0;
    for (int y = 0; y < typed.height; ++y)
        for (int x = labelStart; x < button.left; ++x)
            cue += isCue(typed.At(x, y)) ? 1 : 0;
    EXPECT_GT(cue, 10) << "the label stays readable";

    // Without a label the path runs on up to the button.
    left.SetCueText(L"");
    ui->Pump();
    // The text is unchanged since the first measurement, so reaching past the label's old start
    // can only come from the freed room.
    EXPECT_GT(lastDark(ui->Composite(edit.m_hWnd)), labelStart) << "the label's room is given back";
}

TEST(BrowserEditTest, TheEndOfEditingIsPostedToTheList)
{
    UiTestHarness& ui = UiTestHarness::Get();
    // Stands in for the list that owns the edit and keeps the wParam of each end-of-edit message
    // in order of arrival.
    struct ListWnd : CWnd {
        std::vector<WPARAM> ends;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == ID_MSG_LABEL_KILL_FOCUS) {
                ends.push_back(wParam);
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } list;
    ASSERT_TRUE(list.CreateEx(0, nullptr, L"list", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd other;
    // A second child, there only to take the focus away from the edit.
    ASSERT_TRUE(other.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 150, 10, 160), &list, 5));
    {
        // The constructor creates the window as well, with the list as its parent.
        CBrowserEdit edit(&list);
        ASSERT_NE(edit.m_hWnd, nullptr);
        EXPECT_EQ(edit.GetDlgCtrlID(), 1111);
        edit.MoveWindow(10, 10, 200, 22);
        edit.SetFocus();
        ui.KeyDown(dyvex::test::Key::Escape);
        ui.KeyUp(dyvex::test::Key::Escape);
        // The end is posted, not sent, so the queue has to be emptied before the list has heard of
        // it.
        ui.Pump();
        ui.KeyDown(dyvex::test::Key::Return);
        ui.KeyUp(dyvex::test::Key::Return);
        ui.Pump();
        other.SetFocus();
        ui.Pump();
        // Escape gives 1, while Enter and losing the focus both give 0.
        EXPECT_EQ(list.ends, (std::vector<WPARAM>{1, 0, 0}));

        // A browse in file mode: the pick comes back quoted, the edit marked modified,
        // and the dialog's focus change does not end the edit.
        list.ends.clear();
        edit.EnableFileBrowseButton(L"txt", L"Text (*.txt)|*.txt||");
        // The old path is in quotes. The dialog has to receive it without them, split into folder
        // and name.
        edit.SetWindowText(L"\"/old/file.txt\"");
        // Cleared first, so that the modified mark found afterwards must come from the pick.
        edit.SetModify(FALSE);
        DialogScript script;
        script.onFile = [&](dyvex::FileDialogRequest& r) {
            // Takes the focus from the edit while the browse is running, as an opened dialog does.
            // This would otherwise post an end of editing.
            other.SetFocus();
            r.paths = {L"/new/file.txt"};
            return IDOK;
        };
        edit.Browse();
        // Delivers posted messages, so that an end wrongly posted during the browse would show up
        // in the check of list.ends.
        ui.Pump();
        ASSERT_EQ(script.files.size(), 1u);
        EXPECT_EQ(script.files[0].initialFolder, L"/old");
        EXPECT_EQ(script.files[0].fileName, L"file.txt");
        EXPECT_EQ(script.files[0].defaultExt, L"txt");
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, L"\"/new/file.txt\"");
        EXPECT_TRUE(edit.GetModify());
        EXPECT_EQ(CWnd::GetFocus(), &edit);
        EXPECT_TRUE(list.ends.empty());
        EXPECT_FALSE(edit.IsBrowsing());

        // A blank name starts the dialog without one.
        edit.SetWindowText(L"/folder/ .txt");
        // With an empty function the script cancels; the request is recorded all the same.
        script.onFile = {};
        edit.Browse();
        EXPECT_EQ(script.files.back().fileName, L"");
        // The edit's window goes before its object leaves the scope and before its parent is
        // destroyed.
        edit.DestroyWindow();
    }
    list.DestroyWindow();
    ui.Pump();
}

TEST(ChildEditTest, EnterGoesToTheParent)
{
    UiTestHarness& ui = UiTestHarness::Get();
    // Counts Enter but passes it on to CWnd, unlike the frame above, which keeps it.
    struct Parent : CWnd {
        int enters = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_KEYDOWN && wParam == VK_RETURN)
                ++enters;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"picker", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    CChildEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 200, 27), &parent, 7));
    edit.SetFocus();
    ui.Key(dyvex::test::Key::Return, 0, L"\r");
    // An ordinary character stays in the edit. The text ends up as "a" alone, so the Enter before
    // it left no line break behind.
    ui.Key(dyvex::test::Key::A, 0, L"a");
    EXPECT_EQ(parent.enters, 1);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"a");
    parent.DestroyWindow();
    ui.Pump();
}
