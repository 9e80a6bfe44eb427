/*
 * Runs three window helpers against real windows: the focus check, the search for a frame of a
 * given class, and the setting of a list's row height. Each test first gets the UiTestHarness,
 * then builds its own top-level window and destroys it at the end. The frame search also needs an
 * application with document templates, since the frames it looks for come from opening documents.
 * Messages are pumped after the openings, so that the activation has settled before the active
 * frame is asked for.
 */
#include "settings/ui/WindowHelpers.h"

#include <gtest/gtest.h>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

TEST(HasFocus, OnlyTheFocusWindow)
{
    dyvex::test::UiTestHarness::Get();
    CWnd top, a, b;
    ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(a.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    ASSERT_TRUE(b.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 0, 30, 10), &top, 2));
    a.SetFocus();
    EXPECT_TRUE(HasFocus(&a));
    EXPECT_FALSE(HasFocus(&b));
    b.SetFocus();
    EXPECT_FALSE(HasFocus(&a));
    EXPECT_TRUE(HasFocus(&b));
    EXPECT_FALSE(HasFocus(nullptr));
    // A CWnd without a window has a null handle. It must not count as focused, even at a moment
    // when no window has the focus.
    CWnd never;
    EXPECT_FALSE(HasFocus(&never));
    top.DestroyWindow();
}

} // namespace

#include "platform/base/Resources.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"

namespace {

// The two frame classes add nothing to their base. They exist so that their runtime classes
// differ, which is what the search goes by.
class FileFrame : public CMDIChildWndEx {
    DECLARE_DYNCREATE(FileFrame)
};
IMPLEMENT_DYNCREATE(FileFrame, CMDIChildWndEx)
class FolderFrame : public CMDIChildWndEx {
    DECLARE_DYNCREATE(FolderFrame)
};
IMPLEMENT_DYNCREATE(FolderFrame, CMDIChildWndEx)
class PlainDoc : public CDocument {
    DECLARE_DYNCREATE(PlainDoc)
};
IMPLEMENT_DYNCREATE(PlainDoc, CDocument)
class PlainView : public CView {
    DECLARE_DYNCREATE(PlainView)
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

constexpr UINT kMainKind = 7200;
constexpr UINT kFileKind = 7201;
constexpr UINT kFolderKind = 7202;
// Built before the tests run, so the strings are there when the main frame and the templates load
// them by number. The leading newline leaves the first field of a document string empty.
const dyvex::StringTableRegistration kStrings{
    {kMainKind, L"Main"}, {kFileKind, L"\nFile"}, {kFolderKind, L"\nFolder"}};

TEST(FindFrameOfClass, PrefersTheActiveFrameElseTheTopMostOne)
{
    dyvex::test::UiTestHarness& ui = dyvex::test::UiTestHarness::Get();
    CWinApp app(L"WindowHelpersTest");
    auto* files = new CMultiDocTemplate(kFileKind, RUNTIME_CLASS(PlainDoc), RUNTIME_CLASS(FileFrame),
                                        RUNTIME_CLASS(PlainView));
    auto* folders = new CMultiDocTemplate(kFolderKind, RUNTIME_CLASS(PlainDoc), RUNTIME_CLASS(FolderFrame),
                                          RUNTIME_CLASS(PlainView));
    app.AddDocTemplate(files);
    app.AddDocTemplate(folders);

    // Starts as TRUE so that the check below proves the flag is written even when no frame is
    // found.
    BOOL active = TRUE;
    EXPECT_EQ(FindFrameOfClass(RUNTIME_CLASS(FileFrame), &active), nullptr); // no MDI main window yet
    EXPECT_FALSE(active);

    auto* main = new CMDIFrameWndEx;
    ASSERT_TRUE(main->LoadFrame(kMainKind));
    app.m_pMainWnd = main;
    ui.Pump();
    files->OpenDocumentFile(nullptr);
    files->OpenDocumentFile(nullptr);
    ui.Pump();
    CMDIChildWnd* topFile = main->MDIGetActive();
    ASSERT_NE(topFile, nullptr);
    // The new folder frame takes the activation away from the file frames, which gives the case of
    // a match that is not active.
    folders->OpenDocumentFile(nullptr);
    ui.Pump();

    // Two file frames open and a folder frame active: the top-most file frame, flag 0.
    std::vector<CFrameWnd*> list;
    EXPECT_EQ(FindFrameOfClass(RUNTIME_CLASS(FileFrame), &active), topFile);
    EXPECT_FALSE(active);
    EXPECT_EQ(FindFrameOfClass(RUNTIME_CLASS(FileFrame), &active, &list), topFile);
    ASSERT_EQ(list.size(), 2u);
    // The list runs from the top-most frame downwards, so its first entry is the frame that is
    // returned.
    EXPECT_EQ(list[0], topFile);

    CMDIChildWnd* folder = main->MDIGetActive();
    // The list still holds the two file frames here. A size of 1 afterwards shows that it is
    // emptied before it is filled.
    EXPECT_EQ(FindFrameOfClass(RUNTIME_CLASS(FolderFrame), &active, &list), folder);
    EXPECT_TRUE(active);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(FindFrameOfClass(nullptr, &active), nullptr);

    main->DestroyWindow();
    // The application must not keep a pointer to the main window once that is destroyed.
    app.m_pMainWnd = nullptr;
    ui.Pump();
}

} // namespace

#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/gdi/ImageList.h"

namespace {

// Measures the first row, so the list needs at least one item.
int RowHeight(CListCtrl& list)
{
    CRect r;
    EXPECT_TRUE(list.GetItemRect(0, &r, LVIR_BOUNDS));
    return r.Height();
}

// A list without images takes the height asked for (18 pixels, as the lists ask), -1 means a
// small icon's height; a list with images keeps them.
TEST(SetListCtrlRowHeight, RowsTakeTheHeightAndTheImageListStays)
{
    dyvex::test::UiTestHarness::Get();
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &top, 5));
    list.InsertColumn(0, L"", LVCFMT_LEFT, 0);
    list.InsertColumn(1, L"Regular Expression", LVCFMT_LEFT, 350);
    list.InsertItem(0, L"a");
    list.InsertItem(1, L"b");
    CImageList own;
    ASSERT_TRUE(own.Create(16, 20, ILC_COLOR32, 1, 1));
    list.SetImageList(&own, LVSIL_SMALL);
    EXPECT_EQ(RowHeight(list), 20);
    // Putting the list's own images back makes its rows as high as they are again.
    SetListCtrlRowHeight(&list, 30);
    EXPECT_EQ(RowHeight(list), 20);
    ASSERT_NE(list.GetImageList(LVSIL_SMALL), nullptr);
    // The handles are compared, because the CImageList returned may be a different wrapper round
    // the same images.
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL)->m_hImageList, own.m_hImageList);
    CListCtrl bare;
    ASSERT_TRUE(bare.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &top, 6));
    bare.InsertColumn(0, L"x", LVCFMT_LEFT, 100);
    bare.InsertItem(0, L"a");
    SetListCtrlRowHeight(&bare, 18);
    EXPECT_EQ(RowHeight(bare), 18);
    // The new height lasts although no image list is left in the control.
    EXPECT_EQ(bare.GetImageList(LVSIL_SMALL), nullptr);
    SetListCtrlRowHeight(&bare, -1);
    EXPECT_EQ(RowHeight(bare), std::max(GetSystemMetrics(SM_CYSMICON), 0));
    // A null list is accepted; the test passes by getting past this call.
    SetListCtrlRowHeight(nullptr, 10);
    top.DestroyWindow();
}

} // namespace
