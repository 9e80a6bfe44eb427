// The start page offscreen in the real program object: its layout at a large and a
// small size, the mode switch, the history tree filled from the settings, and removing
// entries and groups with the question answered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FakeFrames.h"
#include "ProgramFixture.h"
#include "app/LoopbackPeer.h"
#include "app/ui/FileDlgEx.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StartView.h"
#include "app/ui/VxCodeApp.h"
#include "app/ui/VxCodeDoc.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"

using dyvex::test::UiTestHarness;

namespace {

// Answers every question with Yes and keeps the texts.
class YesResponder : public dyvex::IModalResponder {
public:
    // Each text is kept before the answer goes back, in the order of asking, so a test can check
    // both how many questions came and what they said. The caption and the button flags are
    // ignored.
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        texts.push_back(text);
        return IDYES;
    }
    std::vector<CString> texts;
};

// The name is appended straight to the temp folder, so the folder has to end in a separator. The
// stream is a temporary that closes at the end of its statement, so the file is complete on disk
// when the path is returned. Using a name again writes over the earlier file.
CString MakeFile(const wchar_t* name)
{
    CString path = dyvex::GetPrivateTempFolder() + name;
    std::ofstream(dyvex::PathToNative(path)) << "x\n";
    return path;
}

class StartViewTest : public apptest::ProgramFixture {
protected:
    void SetUp() override
    {
        // The start page is registered with its real document, frame and view, next to the fake
        // frames. What the fakes record is read through fake::Events, which is how a test sees
        // whether a comparison was opened.
        Launch([] {
            fake::RegisterFakeFrames(false);
            RegisterChildWindowClasses(kChildStart, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(CStartFrame),
                                       RUNTIME_CLASS(CStartView));
        });
    }
    // Looks the page up again on each call and gives the first start frame whose active view is a
    // CStartView. The result is null when there is none. Place, Resize's callers and the tree
    // helpers use it unchecked, so a test asserts it first where the page might be absent.
    CStartView* View() const
    {
        for (CVxMDIChildWndEx* frame : Main()->GetChildrenOfKind(kChildStart))
            if (auto* view = dynamic_cast<CStartView*>(frame->GetActiveView()))
                return view;
        return nullptr;
    }
    // Gives a control's rectangle in the client coordinates of the view, so rectangles of
    // different controls can be compared with each other and used to index a picture of the view.
    // An id without a control gives the empty rectangle at the origin.
    CRect Place(int id) const
    {
        CRect rect;
        CWnd* control = View()->GetDlgItem(id);
        if (control) {
            control->GetWindowRect(&rect);
            View()->ScreenToClient(&rect);
        }
        return rect;
    }
    // The size is that of the main frame, not of the page, which gets what is left inside it.
    // Pumping lets the resulting messages be handled, so Place reads the new layout and not the
    // old one.
    void Resize(int cx, int cy)
    {
        Main()->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE);
        UiTestHarness::Get().Pump();
    }
    // Shared edges count as inside: a control that ends exactly on its panel's border passes.
    static bool Inside(const CRect& inner, const CRect& outer)
    {
        return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
               inner.bottom <= outer.bottom;
    }
    // The history tree filled from the settings, in a window wide enough for its tips.
    CHistoryTreeList& FilledHistoryTree()
    {
        View()->FillHistoryTree();
        Resize(1400, 900);
        return View()->GetHistoryTree();
    }
    // Collects only the direct children, from top to bottom, so the order of the history entries
    // can be compared as well as their texts.
    std::vector<CString> Children(HTREEITEM parent) const
    {
        std::vector<CString> texts;
        CTreeCtrl& tree = View()->GetHistoryTree();
        for (HTREEITEM node = tree.GetChildItem(parent); node; node = tree.GetNextSiblingItem(node))
            texts.push_back(tree.GetItemText(node));
        return texts;
    }
};

} // namespace

TEST_F(StartViewTest, OpensWithoutPathsAndLaysOutAtLargeAndSmallSizes)
{
    ASSERT_NE(View(), nullptr);
    for (CSize size : {CSize(1400, 900), CSize(520, 380)}) {
        Resize(size.cx, size.cy);
        // These rectangles are read after Resize in each round, because Place reports where the
        // control is at that moment.
        const CRect path = Place(IDC_START_GROUP_FIRST), history = Place(IDC_START_GROUP_SECOND);
        const CRect compare = Place(IDC_START_GROUP_THIRD), advanced = Place(IDC_START_GROUP_FOURTH);
        SCOPED_TRACE(size.cx);
        // The right column is at most 250 pixels with its margin; the left takes the rest.
        EXPECT_EQ(compare.Width(), advanced.Width());
        EXPECT_LE(compare.Width(), 250);
        EXPECT_GE(compare.Width(), 200);
        // Touching is allowed, overlapping is not: the path panel may end at the very pixel where
        // the compare panel begins. The two checks after this one apply the same rule from top to
        // bottom.
        EXPECT_LE(path.right, compare.left);
        EXPECT_LE(path.bottom, history.top);
        EXPECT_LE(compare.bottom, advanced.top);
        EXPECT_TRUE(Inside(Place(IDC_START_LEFT_PATH), path));
        EXPECT_TRUE(Inside(Place(IDC_START_RIGHT_PATH), path));
        EXPECT_TRUE(Inside(Place(IDC_START_OPEN), path));
        EXPECT_TRUE(Inside(Place(IDC_START_HISTORY), history));
        EXPECT_TRUE(Inside(Place(IDC_START_FILE_COMPARE), compare));
        EXPECT_TRUE(Inside(Place(IDC_START_THREEWAY), advanced));
        // The button keeps a bounded height at both sizes, so extra room in the panel must not
        // stretch it.
        EXPECT_LE(Place(IDC_START_THREEWAY).Height(), 45);
        EXPECT_GT(Place(IDC_START_HISTORY).Height(), 0);
    }
    // A larger window gives the history more room.
    Resize(1400, 900);
    // The first height has to be stored before the second Resize, since a later call to Place
    // would measure the smaller page.
    const int large = Place(IDC_START_HISTORY).Height();
    Resize(700, 500);
    EXPECT_GT(large, Place(IDC_START_HISTORY).Height());
}

// The page is painted in its own light blue-grey, under its panels' frames and captions
// too; the boxes and buttons keep the framework's colours.
TEST_F(StartViewTest, ThePageAndItsPanelsShowThePagesOwnColour)
{
    ASSERT_NE(View(), nullptr);
    Resize(1400, 900);
    const COLORREF page = RGB(227, 230, 240);
    // The pixels are indexed with the rectangles from Place, so the picture must start at the
    // view's client origin and be taken after the resize.
    const dyvex::test::Pixels shown = UiTestHarness::Get().Composite(View()->m_hWnd);
    const CRect path = Place(IDC_START_GROUP_FIRST), compare = Place(IDC_START_GROUP_THIRD);
    const CRect history = Place(IDC_START_HISTORY), button = Place(IDC_START_FILE_COMPARE);
    // The compare panel is the rightmost area sampled below. A picture that ends before its right
    // edge would have no pixels for those spots, so the test stops here.
    ASSERT_GT(shown.width, compare.right);
    struct Spot {
        const char* what;
        CPoint at;
        // True asks for exactly the page colour. False only asks for some other colour, since the
        // tree and the buttons take theirs from elsewhere.
        bool pageColour;
    } spots[] = {
        {"between the two columns", CPoint((path.right + compare.left) / 2, path.top + 40), true},
        {"inside the path panel, under its boxes", CPoint(path.left + 12, path.bottom - 4), true},
        {"inside the compare panel, beside its buttons", CPoint(compare.left + 6, compare.CenterPoint().y), true},
        {"the history tree", history.CenterPoint(), false},
        {"a compare button", CPoint(button.left + 6, button.CenterPoint().y), false},
    };
    for (const Spot& s : spots) {
        const COLORREF c = shown.At(s.at.x, s.at.y);
        if (s.pageColour)
            EXPECT_EQ(c, page) << s.what;
        else
            EXPECT_NE(c, page) << s.what;
    }
    // Behind a panel's caption: the caption's own background is the page's too.
    int captionPage = 0, captionFace = 0;
    // Scans 52 columns by 6 rows, 312 pixels, at the start of the panel's top edge. Caption text
    // covers some of them, so a single page-coloured pixel is enough, but not one may have the
    // dialog face colour. The check depends on the two colours being different.
    for (int x = compare.left + 8; x < compare.left + 60; ++x)
        for (int y = compare.top; y < compare.top + 6; ++y) {
            captionPage += shown.At(x, y) == page;
            captionFace += shown.At(x, y) == GetSysColor(COLOR_BTNFACE);
        }
    EXPECT_GT(captionPage, 0);
    EXPECT_EQ(captionFace, 0) << "a caption drawn on the dialog face";
}

TEST_F(StartViewTest, TheSwitchShowsTheThirdBox)
{
    CStartView* view = View();
    ASSERT_NE(view, nullptr);
    // Box 2 is the third one, as the boxes count from 0. It exists from the start and is only
    // hidden in two-way mode.
    EXPECT_FALSE(view->PathBox(2).IsWindowVisible());
    auto* check = static_cast<CButton*>(view->GetDlgItem(IDC_START_OPTION));
    // A click ticks the push-like check box and switches the page.
    CRect face;
    check->GetClientRect(&face);
    // The click goes through the window as mouse input. Setting the check state by call would tick
    // the button without sending the click notification that the page reacts to.
    UiTestHarness::Get().Click(check->m_hWnd, face.CenterPoint());
    UiTestHarness::Get().Pump();
    EXPECT_EQ(check->GetCheck(), BST_CHECKED);
    EXPECT_TRUE(view->IsThreeWayMode());
    EXPECT_TRUE(view->PathBox(2).IsWindowVisible());
    CString panel;
    view->GetDlgItem(IDC_START_GROUP_FIRST)->GetWindowText(panel);
    EXPECT_EQ(panel, CString(L"Their, Base and My file"));
    // Being visible is not enough: the panel must also have been laid out again, so that it
    // encloses the added box.
    EXPECT_TRUE(Inside(Place(IDC_START_THIRD_PATH), Place(IDC_START_GROUP_FIRST)));
}

// The mode switch shows a picture of the mode it is in, and its tip names the mode a
// click switches to.
TEST_F(StartViewTest, TheSwitchPicturesItsModeAndItsTipNamesTheOther)
{
    CStartView* view = View();
    ASSERT_NE(view, nullptr);
    auto* check = static_cast<CButton*>(view->GetDlgItem(IDC_START_OPTION));
    ASSERT_NE(check, nullptr);
    // Without the images the colour counts below could not tell one mode from the other, so the
    // test ends here.
    ASSERT_TRUE(view->ModeSwitchHasImages());
    // Pixels of the two-way picture's blue page and of the three-way picture's orange one.
    auto count = [&](COLORREF colour) {
        UiTestHarness::Get().Pump();
        const dyvex::test::Pixels shown = UiTestHarness::Get().Grab(check->m_hWnd);
        int n = 0;
        for (COLORREF c : shown.data)
            n += c == colour;
        return n;
    };
    const COLORREF twoWayBlue = RGB(40, 90, 200), threeWayOrange = RGB(230, 120, 30);
    struct Case {
        bool click;
        const char* tip;
        bool threeWay;
    } cases[] = {
        {false, "Switch to use 3-ways", false},
        {true, "Switch to use 2-ways", true},
        {true, "Switch to use 3-ways", false},
    };
    CRect face;
    check->GetClientRect(&face);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        if (c.click)
            UiTestHarness::Get().Click(check->m_hWnd, face.CenterPoint());
        UiTestHarness::Get().Pump();
        EXPECT_EQ(view->IsThreeWayMode(), c.threeWay);
        EXPECT_EQ(view->GetModeSwitchTip(), CString(c.tip));
        CString text;
        check->GetWindowText(text);
        EXPECT_TRUE(text.IsEmpty()) << "the picture stands in place of the words";
        EXPECT_EQ(count(threeWayOrange) > 0, c.threeWay);
        // The other mode's picture has to be gone, not merely joined by the new one, so exactly
        // one of the two colours may be found.
        EXPECT_EQ(count(twoWayBlue) > 0, !c.threeWay);
    }
}

TEST_F(StartViewTest, HistoryTreeFromTheSettingsAndRemovingEntries)
{
    CAppSettings* settings = GetAppSettings();
    ASSERT_NE(settings, nullptr);
    const CString a = MakeFile(L"start-a.txt"), b = MakeFile(L"start-b.txt"), c = MakeFile(L"start-c.txt");
    // Both pairs are added now, so they land in the same group. The pair added last is expected on
    // top: a with c first, then a with b.
    settings->AddHistory2Way(a, b, 1);
    settings->AddHistory2Way(a, c, 1);
    CStartView* view = View();
    ASSERT_NE(view, nullptr);
    view->FillHistoryTree();
    CTreeCtrl& tree = view->GetHistoryTree();
    HTREEITEM today = tree.GetRootItem();
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(tree.GetItemText(today), CString(L"Today"));
    EXPECT_EQ(Children(today), (std::vector<CString>{L"start-a.txt <--> start-c.txt", L"start-a.txt <--> start-b.txt"}));

    // An entry, then the whole group, each after a Yes.
    YesResponder yes;
    // The responder is declared before the scope that uses it, so it is destroyed after it and
    // stays valid for as long as questions can reach it.
    dyvex::ScopedResponder scope(yes);
    // The first child is the newest pair, a with c. Deleting works on the selected item, and the
    // entry must leave both the tree and the settings, where one of the two remains.
    tree.SelectItem(tree.GetChildItem(today));
    view->OnHistoryDelete();
    EXPECT_EQ(Children(today).size(), 1u);
    EXPECT_EQ(settings->m_HistoryList.GetCount(), 1);
    // With the group selected, the same command removes everything below it. The group's own node
    // survives, so the handle in today can still be used for the checks that follow.
    tree.SelectItem(today);
    view->OnHistoryDelete();
    EXPECT_TRUE(Children(today).empty());
    EXPECT_EQ(settings->m_HistoryList.GetCount(), 0);
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), CString(L"Today")); // the group stays
    EXPECT_EQ(view->GetHistoryModel().EntryCount(), 0u);
    // One question for each deletion. The second must name the group and not an entry.
    ASSERT_EQ(yes.texts.size(), 2u);
    EXPECT_EQ(yes.texts[1], CString(L"Do you want to remove all items in \"Today\" from the history list?"));
}

TEST_F(StartViewTest, TheButtonsShowTheirIconsAndEveryEntryItsKind)
{
    CAppSettings* settings = GetAppSettings();
    const CString a = MakeFile(L"kind-a.txt"), b = MakeFile(L"kind-b.txt");
    settings->AddHistory2Way(a, b, 1);
    CStartView* view = View();
    ASSERT_NE(view, nullptr);
    view->FillHistoryTree();
    CTreeCtrl& tree = view->GetHistoryTree();
    CImageList* images = tree.GetImageList(TVSIL_NORMAL);
    ASSERT_NE(images, nullptr) << "the history tree has its images";
    EXPECT_EQ(images->GetImageCount(), 5);
    HTREEITEM today = tree.GetRootItem();
    HTREEITEM entry = tree.GetChildItem(today);
    ASSERT_NE(entry, nullptr);
    // Both start at -1, which is no image index, so a call that fills in nothing cannot pass for
    // image 0. Only the normal image is checked, not the selected one.
    int image = -1, selected = -1;
    tree.GetItemImage(today, image, selected);
    EXPECT_EQ(image, 0) << "a group";
    tree.GetItemImage(entry, image, selected);
    EXPECT_EQ(image, 2) << "a file pair";

    // Each button shows its icon: the colours of its drawing are among its pixels.
    Resize(1200, 800);
    struct Case {
        int control;
        COLORREF colour;  // a colour only the icon has
    } cases[] = {{IDC_START_FILE_COMPARE, RGB(40, 90, 200)},
                 {IDC_START_FOLDER_COMPARE, RGB(230, 180, 40)},
                 {IDC_START_THREEWAY, RGB(130, 60, 170)},
                 {IDC_START_OPEN, RGB(30, 150, 60)}};
    for (const Case& c : cases) {
        CWnd* button = view->GetDlgItem(c.control);
        ASSERT_NE(button, nullptr);
        // Forces a fresh paint after the resize, and the pump carries it out before the pixels are
        // grabbed.
        button->Invalidate();
        UiTestHarness::Get().Pump();
        const dyvex::test::Pixels px = UiTestHarness::Get().Grab(button->GetSafeHwnd());
        bool found = false;
        // Both loops test found as well, so the search ends at the first matching pixel and a
        // later one cannot set it back to false.
        for (int y = 0; y < px.height && !found; ++y)
            for (int x = 0; x < px.width && !found; ++x)
                found = px.At(x, y) == c.colour;
        EXPECT_TRUE(found) << "button " << c.control;
    }
}

TEST_F(StartViewTest, AMissingRightFileIsOfferedForRemovalAndNothingOpens)
{
    CAppSettings* settings = GetAppSettings();
    const CString a = MakeFile(L"start-d.txt"), gone = MakeFile(L"start-gone.txt");
    settings->AddHistory2Way(a, gone, 1);
    // The file is deleted only after the pair was added, so the history holds an entry whose left
    // file exists and whose right file does not.
    std::remove(dyvex::PathToNative(gone).c_str());
    CStartView* view = View();
    view->FillHistoryTree();
    CTreeCtrl& tree = view->GetHistoryTree();
    tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
    YesResponder yes;
    dyvex::ScopedResponder scope(yes);
    EXPECT_TRUE(view->ConfirmMissingHistoryPaths());
    ASSERT_EQ(yes.texts.size(), 1u);
    // Find returns the position of the match, so 0 means that the question begins with these
    // words. It must speak of the right file, because only that one is missing.
    EXPECT_EQ(yes.texts[0].Find(L"The right file \""), 0);
    EXPECT_EQ(settings->m_HistoryList.GetCount(), 0);
    EXPECT_TRUE(Children(tree.GetRootItem()).empty());
    // Emptiness is tested first because back() must not be called on an empty list.
    EXPECT_TRUE(fake::Events().empty() || fake::Events().back().find("open") == std::string::npos);
}

namespace {

// The test counts on this version being newer than the running program's, and on UpdateUrl
// becoming exactly the text of the download element.
const char* const kNewerPad = "<?xml version=\"1.0\"?><XML_DIZ_INFO><Program_Info>"
                              "<Program_Version>2.22.0.0</Program_Version></Program_Info>"
                              "<Web_Info><Download_URLs><Primary_Download_URL>https://h.test/get"
                              "</Primary_Download_URL></Download_URLs></Web_Info></XML_DIZ_INFO>";


} // namespace

TEST_F(StartViewTest, TheUpdateLinkFollowsADownloadFromARealServer)
{
    CMainFrame* main = Main();
    CWnd* link = View()->GetDlgItem(IDC_START_DOWNLOAD);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->IsWindowVisible());

    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/dyvex-served-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string served = pattern;
    // The temporary stream closes here, so the whole file is on disk before the server starts
    // handing it out.
    std::ofstream(served + "/pad_file.xml") << kNewerPad;
    apptest::LoopbackPeer server(apptest::kFileServerScript, {served});
    ASSERT_GT(server.Port(), 0);
    CString url;
    url.Format(L"http://127.0.0.1:%d/pad_file.xml", server.Port());
    CMainFrame::SetUpdateAddress(url);
    // A last check far in the past makes a new one due. With a recent time the check would be
    // skipped, as it runs at most once a day.
    GetAppSettings()->TimeCheckPadFile = L"2000,1,1,1,1";
    main->StartUpdateCheck();
    // The worker posts when it is done; the bound only keeps a broken run from hanging.
    for (int i = 0; i < 500 && !main->UpdateAvailable; ++i) {
        UiTestHarness::Get().Pump();
        usleep(10000);
    }
    // The address is set through a static function and so is not tied to this window. It is
    // cleared before the results are checked.
    CMainFrame::SetUpdateAddress(L"");
    EXPECT_EQ(main->UpdateAvailable, 1);
    EXPECT_EQ(main->UpdateUrl, CString(L"https://h.test/get"));
    EXPECT_TRUE(link->IsWindowVisible());
    // Checked now: not again within the day.
    EXPECT_NE(GetAppSettings()->TimeCheckPadFile, CString(L"2000,1,1,1,1"));
    std::filesystem::remove_all(served);
}

namespace {
// The hooks are lambdas without captures, so they report through these two globals. The start
// value -2 differs from the page index 3 the test saves, which shows whether the hook ran at all.
int g_optionsPage = -2;
CWnd* g_snapshotOwner = nullptr;
} // namespace

TEST_F(StartViewTest, OptionsAndSnapshotReachTheirHooksAndTheToolbarToggles)
{
    CMainFrame* main = Main();
    main->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS, 0); // no hook: nothing happens
    EXPECT_EQ(g_optionsPage, -2);
    CMainFrame::SetOptionsSheetHook([](CWnd*, int page) { g_optionsPage = page; });
    CMainFrame::SetSnapshotHook([](CWnd* owner) { g_snapshotOwner = owner; });
    // The options command passes the saved page index on to the hook, so 3 must arrive there.
    GetAppSettings()->SavedOptionPageIndex = 3;
    main->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS, 0);
    main->SendMessage(WM_COMMAND, ID_TOOLS_SNAPSHOT, 0);
    // The hooks are static and would stay set for later tests, so they are removed as soon as both
    // commands have been sent. SendMessage returns only after the command was handled.
    CMainFrame::SetOptionsSheetHook(nullptr);
    CMainFrame::SetSnapshotHook(nullptr);
    EXPECT_EQ(g_optionsPage, 3);
    EXPECT_EQ(g_snapshotOwner, main);

    // The toolbar's state at the start is read, not assumed, so the test holds whether it opens
    // shown or hidden.
    const BOOL standard = main->GetStandardToolBar().IsWindowVisible();
    main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR_STANDARD, 0);
    UiTestHarness::Get().Pump();
    EXPECT_NE(main->GetStandardToolBar().IsWindowVisible(), standard);
}

TEST_F(StartViewTest, CollapseAndExpandAllGroups)
{
    CStartView* view = View();
    ASSERT_NE(view, nullptr);
    CTreeCtrl& tree = view->GetHistoryTree();
    const CString a = MakeFile(L"start-e.txt"), b = MakeFile(L"start-f.txt");
    GetAppSettings()->AddHistory2Way(a, b, 1);
    view->FillHistoryTree();
    HTREEITEM today = tree.GetRootItem();
    // Filling the tree leaves the group open. The returned state is masked again so that only the
    // expanded bit decides.
    EXPECT_TRUE(tree.GetItemState(today, TVIS_EXPANDED) & TVIS_EXPANDED);
    view->SendMessage(WM_COMMAND, ID_HISTORY_COLLAPSE_ALL, 0);
    EXPECT_FALSE(tree.GetItemState(today, TVIS_EXPANDED) & TVIS_EXPANDED);
    view->SendMessage(WM_COMMAND, ID_HISTORY_EXPAND_ALL, 0);
    EXPECT_TRUE(tree.GetItemState(today, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(StartViewTest, OpenWithEmptyBoxesRunsThePickerAndFillsWhatWasPicked)
{
    CStartView* view = View();
    ASSERT_NE(view, nullptr);
    const CString file = MakeFile(L"start-picked.txt");
    {
        // Cancelled: nothing is filled and nothing opens.
        dyvex::test::ScriptedResponder responder;
        responder.AnswerDialog(IDCANCEL);
        // Opening the program may already have recorded events, so the list is emptied to leave
        // only what OnOpen causes.
        fake::Events().clear();
        view->OnOpen();
        EXPECT_EQ(responder.dialogsAsked.size(), 1u);
        EXPECT_TRUE(fake::Events().empty());
    }
    dyvex::test::ScriptedResponder responder;
    // Runs in place of the user while OnOpen waits for the dialog. The cast is valid only because
    // the dialog asked for here is the file picker. The file is captured by reference, which holds
    // as the callback runs inside this test.
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        auto& picker = *static_cast<CFileDlgEx*>(request.dialog);
        picker.GoToPath(file); // selects it in the list
        picker.GetList().SetFocus();
        return IDOK;
    });
    view->OnOpen();
    UiTestHarness::Get().Pump();
    CString first, second;
    view->PathBox(0).GetWindowText(first);
    view->PathBox(1).GetWindowText(second);
    EXPECT_TRUE(first == file);
    // Only one file was picked, so it goes into the first box and the second one stays empty.
    EXPECT_TRUE(second.IsEmpty());
    // A comparison added to the history refills the lists; the boxes keep their paths.
    GetAppSettings()->AddHistory2Way(file, MakeFile(L"start-other.txt"), 1);
    view->ShowNewestHistoryItem();
    view->PathBox(0).GetWindowText(first);
    EXPECT_TRUE(first == file);
}

TEST_F(StartViewTest, TheEditKeysActInThePathBoxWithTheFocus)
{
    CStartView* view = View();
    ASSERT_NE(view, nullptr);
    CMFCEditBrowseCtrlEx* first = view->PathBox(0).GetBrowseControl();
    CMFCEditBrowseCtrlEx* second = view->PathBox(1).GetBrowseControl();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The commands go to the view and not to an edit control, so the view has to find the box with
    // the focus and pass them on.
    auto command = [&](UINT id) { view->SendMessage(WM_COMMAND, id, 0); };
    auto text = [](CWnd* edit) {
        CString t;
        edit->GetWindowText(t);
        return t;
    };
    first->SetWindowText(L"/a/left.c");
    second->SetWindowText(L"/a/right.c");
    first->SetFocus();
    command(ID_EDIT_SELECT_ALL);
    // Cut empties the box and puts /a/left.c on the clipboard, which the next paste brings back
    // and the later paste into the second box uses again.
    command(ID_EDIT_CUT);
    EXPECT_TRUE(text(first).IsEmpty());
    command(ID_EDIT_PASTE);
    EXPECT_EQ(text(first), CString(L"/a/left.c"));
    second->SetFocus();
    command(ID_EDIT_SELECT_ALL);
    command(ID_EDIT_PASTE);
    EXPECT_EQ(text(second), CString(L"/a/left.c"));
    // Undo takes back the paste as a whole, so the second box shows /a/right.c again. That text is
    // then copied over to the first box.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(text(second), CString(L"/a/right.c"));
    command(ID_EDIT_SELECT_ALL);
    command(ID_EDIT_COPY);
    first->SetFocus();
    command(ID_EDIT_SELECT_ALL);
    command(ID_EDIT_PASTE);
    EXPECT_EQ(text(first), CString(L"/a/right.c"));
    // With the focus elsewhere on the page nothing is edited.
    view->GetHistoryTree().SetFocus();
    command(ID_EDIT_CUT);
    EXPECT_EQ(text(first), CString(L"/a/right.c"));
    EXPECT_EQ(text(second), CString(L"/a/right.c"));
}

TEST_F(StartViewTest, AHistoryEntryShowsItsPathsInATipAndAGroupShowsNone)
{
    CAppSettings* settings = GetAppSettings();
    const CString a = MakeFile(L"start-tip-a.txt");
    // A long second path: the tip holds 79 characters at most.
    CString longName = L"start-tip-";
    // Pads the name from 10 to 90 characters, so the second path alone is already longer than a
    // tip. The joined text is cut inside that path, whatever the length of the temp folder.
    while (longName.GetLength() < 90)
        longName += L"x";
    const CString b = MakeFile(longName + L".txt");
    settings->AddHistory2Way(a, b, 1);
    CHistoryTreeList& tree = FilledHistoryTree();
    HTREEITEM today = tree.GetRootItem();
    HTREEITEM entry = tree.GetChildItem(today);
    ASSERT_NE(entry, nullptr);

    const CString full = a + L" <--> " + b;
    EXPECT_EQ(tree.ToolTipText(entry), full.Left(79));
    EXPECT_TRUE(tree.ToolTipText(today).IsEmpty());

    // Rests the pointer on the middle of the node's text, moves the test clock on by 700
    // milliseconds so the tip falls due, and returns the tip's text, or an empty string when no
    // tip is visible.
    auto restOn = [&](HTREEITEM node) {
        CRect rect;
        tree.GetItemRect(node, &rect, TRUE);
        UiTestHarness::Get().MouseMove(tree.m_hWnd, rect.CenterPoint());
        UiTestHarness::Get().AdvanceClock(700);
        UiTestHarness::Get().Pump();
        CString shown;
        if (tree.GetToolTip().IsWindowVisible())
            tree.GetToolTip().GetWindowText(shown);
        return shown;
    };
    EXPECT_EQ(restOn(entry), full.Left(79));
    // Coming from the entry, the tip that is still up has to go away over the group. Going back
    // afterwards shows that it can appear again.
    EXPECT_TRUE(restOn(today).IsEmpty());
    EXPECT_EQ(restOn(entry), full.Left(79));
}

namespace {

// Chooses one command of every popup menu, saying whether a tip of the tree was still
// showing over it, and answers the questions with Yes.
class MenuChooser : public dyvex::IModalResponder {
public:
    // Keeps a reference to the tree, so the chooser must not outlive it. The command is the answer
    // to each menu that opens.
    MenuChooser(CHistoryTreeList& tree, int command) : m_tree(tree), m_command(command) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest&) override
    {
        ++menus;
        // Once a tip was seen over a menu the flag stays set, so a later menu without one does not
        // hide it.
        tipOverMenu = tipOverMenu || m_tree.GetToolTip().IsWindowVisible();
        return m_command;
    }
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        texts.push_back(text);
        return IDYES;
    }
    int menus = 0;
    bool tipOverMenu = false;
    std::vector<CString> texts;

private:
    CHistoryTreeList& m_tree;
    int m_command;
};

} // namespace

// The context menu acts on the entry that was right-clicked, not on the one selected
// before, and no tip of the tree is left over the menu.
TEST_F(StartViewTest, TheContextMenuActsOnTheRightClickedEntry)
{
    CAppSettings* settings = GetAppSettings();
    const CString a = MakeFile(L"start-rc-a.txt"), b = MakeFile(L"start-rc-b.txt"), c = MakeFile(L"start-rc-c.txt");
    settings->AddHistory2Way(a, b, 1);
    settings->AddHistory2Way(a, c, 1);
    CHistoryTreeList& tree = FilledHistoryTree();
    HTREEITEM today = tree.GetRootItem();
    HTREEITEM newer = tree.GetChildItem(today);
    HTREEITEM older = tree.GetNextSiblingItem(newer);
    ASSERT_NE(older, nullptr);
    // The newer pair, a with c, is selected on purpose: if the menu worked on the selection, that
    // pair would be removed instead of the right-clicked one.
    tree.SelectItem(newer);

    CRect rect;
    tree.GetItemRect(older, &rect, TRUE);
    UiTestHarness& ui = UiTestHarness::Get();
    // The tip is brought up first. Without one on screen, the later check that none is left over
    // the menu would prove nothing.
    ui.MouseMove(tree.m_hWnd, rect.CenterPoint());
    ui.AdvanceClock(700);
    ui.Pump();
    ASSERT_TRUE(tree.GetToolTip().IsWindowVisible()) << "the pointer rests on the entry";

    MenuChooser chooser(tree, ID_HISTORY_DELETE);
    dyvex::ScopedResponder scope(chooser);
    ui.MouseDown(tree.m_hWnd, rect.CenterPoint(), MK_RBUTTON);
    ui.MouseUp(tree.m_hWnd, rect.CenterPoint(), MK_RBUTTON);
    ui.Pump();
    // Stops here unless exactly one menu came up, as the remaining checks read what its command
    // led to.
    ASSERT_EQ(chooser.menus, 1);
    EXPECT_FALSE(chooser.tipOverMenu);
    ASSERT_EQ(chooser.texts.size(), 1u);
    EXPECT_EQ(chooser.texts[0], CString(L"Do you want to remove \"start-rc-a.txt <--> start-rc-b.txt\" from the history list?"));
    EXPECT_EQ(Children(today), (std::vector<CString>{L"start-rc-a.txt <--> start-rc-c.txt"}));
}
