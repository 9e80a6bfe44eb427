// The snapshot editor driven as a user drives it: injected mouse and keys choose the
// area, pick tools on the strip, draw and type; the saved image is compared pixel for
// pixel against the expected crop with the annotation drawn in. Failed saves keep the
// editor and its work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/Responder.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiPlus.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "snapshot/SnapshotEditor.h"
#include "snapshot/SnapshotStrips.h"

using namespace dyvex::snapshot;
using namespace dyvex::test;
using namespace Gdiplus;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A capture whose every pixel differs from its neighbours, so a crop that is off by one
// shows.
HBITMAP MakeCapture()
{
    Bitmap pattern(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pattern.SetPixel(x, y, Color(255, static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>(x ^ y)));
    HBITMAP handle = nullptr;
    pattern.GetHBITMAP(Color(255, 255, 255, 255), &handle);
    return handle;
}

class SnapshotEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = &UiTestHarness::Get();
        GdiplusStartupInput input;
        GdiplusStartup(&token, &input, nullptr);
        folder = fs::temp_directory_path() / ("snapshot-editor-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        settings.DrawObjectShadow = 0;
        settings.SavingClipbox = 0;
        settings.SavingFile = 1;
        settings.SavingPath = CString(folder.wstring().c_str());
        settings.SnapshotLineColor = RGB(255, 0, 0);
        settings.SnapshotLineWidth = 3;
        settings.SnapshotTransparent = 100;
        SetAppSettings(&settings);
        ASSERT_TRUE(editor.CreateEditor(nullptr));
    }
    void TearDown() override
    {
        SetAppSettings(nullptr);
        fs::remove_all(folder);
        GdiplusShutdown(token);
    }

    void OpenArea()
    {
        editor.SetAreaMode(true);
        RECT rect{0, 0, kWidth + 2, kHeight + 2};
        editor.SetBitmap(MakeCapture(), &rect);
        editor.ShowEditor();
        ui->Pump();
    }
    HWND Hwnd() { return editor.GetSafeHwnd(); }
    void ClickTool(int tool)
    {
        CWnd* button = editor.GetToolStrip()->GetDlgItem(ToolButtonId(tool));
        ASSERT_NE(button, nullptr);
        CRect r;
        button->GetClientRect(&r);
        ui->Click(button->GetSafeHwnd(), r.CenterPoint());
    }
    std::vector<fs::path> SavedFiles()
    {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path());
        return out;
    }

    // The expected output: the capture with the objects drawn in, cropped.
    std::unique_ptr<Bitmap> Expected(const std::function<void(Graphics&)>& draw, const CRect& crop)
    {
        HBITMAP capture = MakeCapture();
        Bitmap whole(capture, nullptr);
        ::DeleteObject(capture);
        {
            Graphics g(&whole);
            g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
            g.SetSmoothingMode(SmoothingModeHighQuality);
            draw(g);
        }
        auto part = std::make_unique<Bitmap>(crop.Width(), crop.Height());
        Graphics g(part.get());
        g.DrawImage(&whole, Rect(0, 0, crop.Width(), crop.Height()), crop.left, crop.top, crop.Width(),
                    crop.Height(), UnitPixel);
        return part;
    }
    static int CountDifferences(Bitmap& a, Bitmap& b)
    {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
            return -1;
        int differ = 0;
        for (UINT y = 0; y < a.GetHeight(); ++y)
            for (UINT x = 0; x < a.GetWidth(); ++x) {
                Color ca, cb;
                a.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &ca);
                b.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &cb);
                differ += (ca.GetValue() | 0xFF000000u) != (cb.GetValue() | 0xFF000000u) ? 1 : 0;
            }
        return differ;
    }

    UiTestHarness* ui = nullptr;
    ULONG_PTR token = 0;
    fs::path folder;
    CAppSettings settings{nullptr};
    CDlgSnapshotPic editor;
};

TEST_F(SnapshotEditorTest, AreaSelectionPlacesTheStripsAndOrdersTheCorners)
{
    OpenArea();
    EXPECT_TRUE(editor.IsWindowVisible());
    EXPECT_FALSE(editor.GetToolStrip()->IsWindowVisible()) << "no strip before an area is chosen";
    // Dragged from bottom-right to top-left.
    ui->Drag(Hwnd(), {220, 130}, {20, 30});
    EXPECT_EQ(editor.GetSelection(), CRect(20, 30, 220, 130));
    EXPECT_TRUE(editor.GetToolStrip()->IsWindowVisible());
    CRect strip, selection = editor.GetSelection();
    editor.GetToolStrip()->GetWindowRect(&strip);
    editor.ClientToScreen(&selection);
    // Right-aligned with the selection, unless that would put its first buttons left of
    // the screen (the strip is wider than this selection).
    const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    EXPECT_EQ(strip.right, std::max(static_cast<int>(selection.right), screenLeft + strip.Width()));
    EXPECT_GE(strip.left, screenLeft);
    EXPECT_EQ(strip.top, selection.bottom + 5);
    EXPECT_FALSE(editor.GetPropStrip()->IsWindowVisible()) << "Select has no properties";

    ClickTool(kToolRect);
    EXPECT_EQ(editor.GetTool(), kToolRect);
    EXPECT_TRUE(editor.GetToolStrip()->IsToolChecked(kToolRect));
    EXPECT_FALSE(editor.GetToolStrip()->IsToolChecked(kToolSelect));
    EXPECT_TRUE(editor.GetPropStrip()->IsWindowVisible());
    CRect props;
    editor.GetPropStrip()->GetWindowRect(&props);
    EXPECT_EQ(props.top, strip.bottom + 5);
    EXPECT_EQ(props.right, strip.right);
    // Clicking it again goes back to Select.
    ClickTool(kToolRect);
    EXPECT_EQ(editor.GetTool(), kToolSelect);
    EXPECT_TRUE(editor.GetToolStrip()->IsToolChecked(kToolSelect));
}

TEST(SnapshotStripPlace, BelowAndRightAlignedWhereThereIsRoomAndAlwaysOnTheScreen)
{
    const CRect screen(0, 0, 1000, 800);
    const CSize strip(300, 30);
    struct Case {
        const char* what;
        CRect reference;
        CPoint expected;
    };
    const Case cases[] = {
        {"room below: right-aligned, 5 below", {400, 100, 800, 300}, {500, 305}},
        {"a narrow selection at the left edge: moved right onto the screen", {10, 100, 110, 300}, {0, 305}},
        {"left of the screen altogether", {-500, 100, -100, 300}, {0, 305}},
        {"right edge beyond the screen", {700, 100, 1200, 300}, {700, 305}},
        {"no room below: above the reference", {400, 500, 800, 790}, {500, 465}},
        {"no room below or above: inside the screen at its bottom", {0, 0, 1000, 800}, {700, 770}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceStripOnScreen(c.reference, strip, screen, 5), c.expected) << c.what;
    // A screen that does not start at 0 (a monitor left of or above the primary one).
    EXPECT_EQ(PlaceStripOnScreen({-900, -50, -850, 0}, strip, CRect(-1000, -200, 1000, 800), 5), CPoint(-1000, 5));
}

TEST_F(SnapshotEditorTest, FinishSavesTheCropWithTheAnnotationAndWithoutTheHoverMarker)
{
    OpenArea();
    ui->Drag(Hwnd(), {20, 30}, {220, 130});
    ClickTool(kToolRect);
    ui->Drag(Hwnd(), {60, 50}, {140, 100});
    ASSERT_EQ(editor.Objects().GetCount(), 1);
    ClickTool(kToolArrow);
    ui->Drag(Hwnd(), {150, 120}, {200, 60});
    ASSERT_EQ(editor.Objects().GetCount(), 2);

    // Back to Select and hover the rectangle's edge: the marker shows on screen only.
    ClickTool(kToolSelect);
    ui->MouseMove(Hwnd(), {60, 75});
    ASSERT_NE(editor.GetHoveredObject(), nullptr);
    EXPECT_TRUE(editor.GetHoveredObject()->IsSelected());

    ClickTool(kToolSelect);
    CWnd* ok = editor.GetToolStrip()->GetDlgItem(IDC_SNAP_OK);
    CRect r;
    ok->GetClientRect(&r);
    ui->Click(ok->GetSafeHwnd(), r.CenterPoint());
    EXPECT_FALSE(editor.IsWindowVisible());

    const std::vector<fs::path> files = SavedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    Bitmap saved(files[0].wstring().c_str());
    ASSERT_EQ(saved.GetLastStatus(), Ok);

    auto expected = Expected(
        [](Graphics& g) {
            CDrawRect rect;
            rect.SetShadow(false);
            rect.SetPen(100, RGB(255, 0, 0), 3);
            rect.SetFillColor(RGB(255, 255, 255));
            POINT a{60, 50}, b{140, 100};
            rect.SetCorners(&a, &b, false);
            rect.Draw(&g);
            CDrawLine arrow;
            arrow.SetShadow(false);
            arrow.SetPen(100, RGB(255, 0, 0), 3);
            arrow.SetArrow(true);
            POINT s{150, 120}, e{200, 60};
            arrow.SetEnds(&s, &e);
            arrow.Draw(&g);
        },
        CRect(20, 30, 220, 130));
    EXPECT_EQ(saved.GetWidth(), 200u);
    EXPECT_EQ(saved.GetHeight(), 100u);
    EXPECT_EQ(CountDifferences(saved, *expected), 0);
    // And plainly: the crop starts at the selection, the outline is red.
    Color corner, edge;
    saved.GetPixel(0, 0, &corner);
    EXPECT_EQ(corner.GetR(), 20);
    EXPECT_EQ(corner.GetG(), 30);
    saved.GetPixel(40, 40, &edge); // (60, 70) on the capture: the left edge
    EXPECT_GT(edge.GetR(), 200);
    EXPECT_LT(edge.GetG(), 60);
}

TEST_F(SnapshotEditorTest, OkMakesTheSnapshotFolderWhenItIsNotThereYet)
{
    // A new account often has no Desktop folder, the default place of the snapshots.
    const fs::path missing = folder / "Desktop" / "shots";
    settings.SavingPath = CString(missing.wstring().c_str());
    OpenArea();
    ui->Drag(Hwnd(), {30, 40}, {130, 90});
    ScriptedResponder answers;
    answers.Answer(IDOK);
    editor.Finish();
    EXPECT_TRUE(answers.asked.empty()) << "no failure to report";
    EXPECT_FALSE(editor.IsWindowVisible()) << "saved, so the editor goes";
    ASSERT_TRUE(fs::is_directory(missing));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(missing))
        files += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

// Answers the save dialog with a path of the test's, keeping what it was asked.
class SaveAnswer : public dyvex::IModalResponder {
public:
    explicit SaveAnswer(CString path) : m_path(std::move(path)), m_scope(*this) {}
    int OnFileDialog(dyvex::FileDialogRequest& request) override
    {
        asked.push_back(request);
        request.paths = {m_path};
        return IDOK;
    }
    std::vector<dyvex::FileDialogRequest> asked;

private:
    CString m_path;
    dyvex::ScopedResponder m_scope;
};

TEST_F(SnapshotEditorTest, SaveAsOpensInTheSnapshotFolder)
{
    // Where the snapshots go by OK is where the user looks for them, not the folder the
    // program happened to be started in.
    settings.SavingPath = CString(folder.wstring().c_str());
    OpenArea();
    ui->Drag(Hwnd(), {30, 40}, {130, 90});
    const fs::path chosen = folder / "picked.png";
    SaveAnswer answer(CString(chosen.wstring().c_str()));
    editor.OnSave();
    ASSERT_EQ(answer.asked.size(), 1u);
    EXPECT_EQ(answer.asked[0].initialFolder, settings.SavingPath);
    EXPECT_FALSE(answer.asked[0].open);
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(SnapshotEditorTest, OkWritesTheFileAndLeavesTheSameImageOnTheClipboard)
{
    settings.SavingClipbox = 1;
    OpenArea();
    ui->Drag(Hwnd(), {30, 40}, {130, 90});
    ClickTool(kToolLine);
    ui->Drag(Hwnd(), {40, 50}, {120, 80});
    editor.Finish();
    EXPECT_FALSE(editor.IsWindowVisible());
    EXPECT_EQ(editor.Objects().GetCount(), 0) << "the clipboard copy ends the work";

    const std::vector<fs::path> files = SavedFiles();
    ASSERT_EQ(files.size(), 1u);
    Bitmap saved(files[0].wstring().c_str());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE bitmap = GetClipboardData(CF_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    Bitmap copied(static_cast<HBITMAP>(bitmap), nullptr);
    CloseClipboard();
    EXPECT_EQ(copied.GetWidth(), 100u);
    EXPECT_EQ(copied.GetHeight(), 50u);
    EXPECT_EQ(CountDifferences(saved, copied), 0);
}

TEST_F(SnapshotEditorTest, AFailedSaveSaysSoAndKeepsTheEditorAndItsWork)
{
    // A path through a regular file used as a folder fails for every user, root included.
    const fs::path blocker = folder / "not-a-folder";
    std::ofstream(blocker) << "x";
    settings.SavingPath = CString((blocker / "sub").wstring().c_str());
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {110, 110});
    ClickTool(kToolLine);
    ui->Drag(Hwnd(), {20, 20}, {90, 90});
    ASSERT_EQ(editor.Objects().GetCount(), 1);

    ScriptedResponder answers;
    answers.Answer(IDOK);
    editor.Finish();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].text, L"Fail to save file.");
    EXPECT_TRUE(editor.IsWindowVisible());
    EXPECT_TRUE(editor.HasCapture());
    EXPECT_EQ(editor.Objects().GetCount(), 1);

    // The same through Save: the message, and nothing lost.
    answers.Answer(IDOK);
    EXPECT_FALSE(editor.SaveImage(CString((blocker / "x.png").wstring().c_str())));
    EXPECT_EQ(answers.asked.back().text, L"Fail to save file.");
    EXPECT_TRUE(editor.IsWindowVisible());
    EXPECT_EQ(editor.Objects().GetCount(), 1);

    // A name without a known extension (none, or one without an encoder) is refused
    // before anything is written.
    for (const char* name : {"noextension", "shot.gif"}) {
        answers.Answer(IDOK);
        EXPECT_FALSE(editor.SaveImage(CString((folder / name).wstring().c_str())));
        EXPECT_EQ(answers.asked.back().text, L"Cannot identify the format.") << name;
        EXPECT_TRUE(editor.IsWindowVisible());
        EXPECT_FALSE(fs::exists(folder / name));
    }

    // A good path then saves, in the format of its extension, and hides the editor.
    const fs::path jpeg = folder / "shot.JPG";
    EXPECT_TRUE(editor.SaveImage(CString(jpeg.wstring().c_str())));
    EXPECT_FALSE(editor.IsWindowVisible());
    std::ifstream in(jpeg, std::ios::binary);
    unsigned char magic[2] = {};
    in.read(reinterpret_cast<char*>(magic), 2);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
}

TEST_F(SnapshotEditorTest, TextToolTypesLinesAndEscapeDiscardsIt)
{
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 190});
    ClickTool(kToolText);
    ui->Click(Hwnd(), {40, 40});
    auto* text = dynamic_cast<CDrawText*>(editor.GetCurrentObject());
    ASSERT_NE(text, nullptr);
    // The click in the editor took the keyboard back from the strip.
    ui->Type(L"ab");
    ui->Key(Key::Return);
    ui->Type(L"c#(.");
    ASSERT_EQ(text->Lines().size(), 2u);
    EXPECT_EQ(text->Lines()[0], L"ab");
    EXPECT_EQ(text->Lines()[1], L"c#(.");
    ui->Key(Key::Left);
    ui->Key(Key::Backspace);
    EXPECT_EQ(text->Lines()[1], L"c#.");
    EXPECT_TRUE(editor.IsWindowVisible()) << "Enter never closes the editor";

    // Switching tools while typing discards the text; the text tool starts afresh.
    ClickTool(kToolLine);
    EXPECT_EQ(editor.GetCurrentObject(), nullptr);
    EXPECT_EQ(editor.Objects().GetCount(), 0);
    ClickTool(kToolText);
    ui->Click(Hwnd(), {40, 40});
    ui->Type(L"ab");
    // A click outside the box commits it and starts another.
    ui->Click(Hwnd(), {200, 150});
    EXPECT_EQ(editor.Objects().GetCount(), 1);
    ASSERT_NE(editor.GetCurrentObject(), nullptr);
    // Escape drops the text in progress; a second Escape closes the editor.
    ui->Key(Key::Escape);
    EXPECT_EQ(editor.GetCurrentObject(), nullptr);
    EXPECT_TRUE(editor.IsWindowVisible());
    ui->KeyDown(Key::Escape);
    EXPECT_FALSE(editor.IsWindowVisible());
}

TEST_F(SnapshotEditorTest, OkKeepsTheTextStillBeingTyped)
{
    OpenArea();
    ui->Drag(Hwnd(), {0, 0}, {200, 120});
    ClickTool(kToolText);
    ui->Click(Hwnd(), {20, 20});
    ui->Type(L"hello");
    ASSERT_NE(dynamic_cast<CDrawText*>(editor.GetCurrentObject()), nullptr);

    CWnd* ok = editor.GetToolStrip()->GetDlgItem(IDC_SNAP_OK);
    CRect r;
    ok->GetClientRect(&r);
    ui->Click(ok->GetSafeHwnd(), r.CenterPoint());
    EXPECT_FALSE(editor.IsWindowVisible());

    // The typed text is a committed object and is in the saved image.
    ASSERT_EQ(editor.Objects().GetCount(), 1);
    auto* text = dynamic_cast<CDrawText*>(editor.Objects().GetAt(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Lines()[0], L"hello");
    const std::vector<fs::path> files = SavedFiles();
    ASSERT_EQ(files.size(), 1u);
    Bitmap saved(files[0].wstring().c_str());
    ASSERT_EQ(saved.GetLastStatus(), Ok);
    auto plain = Expected([](Graphics&) {}, CRect(0, 0, 200, 120));
    EXPECT_GT(CountDifferences(saved, *plain), 0);
}

TEST_F(SnapshotEditorTest, OkDropsATextBoxLeftEmpty)
{
    OpenArea();
    ui->Drag(Hwnd(), {0, 0}, {200, 120});
    ClickTool(kToolText);
    ui->Click(Hwnd(), {20, 20});
    ASSERT_NE(editor.GetCurrentObject(), nullptr);
    CWnd* ok = editor.GetToolStrip()->GetDlgItem(IDC_SNAP_OK);
    CRect r;
    ok->GetClientRect(&r);
    ui->Click(ok->GetSafeHwnd(), r.CenterPoint());
    EXPECT_EQ(editor.Objects().GetCount(), 0);
    const std::vector<fs::path> files = SavedFiles();
    ASSERT_EQ(files.size(), 1u);
    Bitmap saved(files[0].wstring().c_str());
    auto plain = Expected([](Graphics&) {}, CRect(0, 0, 200, 120));
    EXPECT_EQ(CountDifferences(saved, *plain), 0);
}

TEST_F(SnapshotEditorTest, ObjectsInProgressAreNotPartOfTheOutput)
{
    OpenArea();
    ui->Drag(Hwnd(), {0, 0}, {100, 80});
    ClickTool(kToolPolygon);
    ui->Click(Hwnd(), {10, 10});
    ui->Click(Hwnd(), {60, 10});
    ui->MouseMove(Hwnd(), {40, 60});
    ASSERT_NE(editor.GetCurrentObject(), nullptr);
    auto out = editor.ComposeOutput();
    ASSERT_TRUE(out);
    auto plain = Expected([](Graphics&) {}, CRect(0, 0, 100, 80));
    EXPECT_EQ(CountDifferences(*out, *plain), 0);

    // Switching tools drops it; a right click commits a polygon without its rubber band.
    ClickTool(kToolLine);
    EXPECT_EQ(editor.GetCurrentObject(), nullptr);
    ClickTool(kToolPolygon);
    ui->Click(Hwnd(), {10, 10});
    ui->Click(Hwnd(), {60, 10});
    ui->Click(Hwnd(), {40, 60});
    ui->Click(Hwnd(), {50, 70}, MK_RBUTTON);
    ASSERT_EQ(editor.Objects().GetCount(), 1);
    auto* polygon = dynamic_cast<CDrawPolygon*>(editor.Objects().GetAt(0));
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetCount(), 3);
    // A right click with nothing in progress goes back to Select.
    ui->Click(Hwnd(), {50, 70}, MK_RBUTTON);
    EXPECT_EQ(editor.GetTool(), kToolSelect);
}

TEST_F(SnapshotEditorTest, AWindowCaptureMovesWithSelectAndADoubleClickFinishes)
{
    editor.SetAreaMode(false);
    // Far enough right for the strip, which is wider than the capture, to lie
    // right-aligned under it on the screen.
    RECT rect{300, 80, 300 + kWidth + 2, 80 + kHeight + 2};
    editor.SetBitmap(MakeCapture(), &rect);
    editor.ShowEditor();
    ui->Pump();
    EXPECT_TRUE(editor.GetToolStrip()->IsWindowVisible()) << "a window capture needs no selection";

    // Select on empty space drags the whole frozen window, and its strips with it.
    CRect before, stripBefore;
    editor.GetWindowRect(&before);
    editor.GetToolStrip()->GetWindowRect(&stripBefore);
    // The pointer held at screen points: the client point it reports follows the window.
    auto clientOf = [&](POINT screen) {
        CPoint origin(0, 0);
        editor.ClientToScreen(&origin);
        return CPoint(screen.x - origin.x, screen.y - origin.y);
    };
    const CPoint start(before.left + 51, before.top + 51);
    ui->MouseDown(Hwnd(), clientOf(start));
    for (int step = 1; step <= 3; ++step)
        ui->MouseMove(Hwnd(), clientOf({start.x + 10 * step, start.y + 7 * step - (step == 3 ? 1 : 0)}), MK_LBUTTON);
    ui->MouseUp(Hwnd(), clientOf({start.x + 30, start.y + 20}));
    CRect after, stripAfter;
    editor.GetWindowRect(&after);
    editor.GetToolStrip()->GetWindowRect(&stripAfter);
    EXPECT_EQ(after.TopLeft() - before.TopLeft(), CSize(30, 20));
    EXPECT_EQ(stripAfter.TopLeft() - stripBefore.TopLeft(), CSize(30, 20));

    // Minimised, the strips go; restored, they come back as they were.
    editor.SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(editor.GetToolStrip()->IsWindowVisible());
    editor.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(kWidth, kHeight));
    EXPECT_TRUE(editor.GetToolStrip()->IsWindowVisible());
    EXPECT_FALSE(editor.GetPropStrip()->IsWindowVisible());

    // A double click with Select is OK: the whole window is saved.
    ui->DoubleClick(Hwnd(), {10, 10});
    EXPECT_FALSE(editor.IsWindowVisible());
    const std::vector<fs::path> files = SavedFiles();
    ASSERT_EQ(files.size(), 1u);
    Bitmap saved(files[0].wstring().c_str());
    EXPECT_EQ(saved.GetWidth(), static_cast<UINT>(kWidth));
    EXPECT_EQ(saved.GetHeight(), static_cast<UINT>(kHeight));
}

TEST_F(SnapshotEditorTest, EraseDeletesTheHoveredObjectAndSelectMovesIt)
{
    OpenArea();
    ui->Drag(Hwnd(), {0, 0}, {300, 190});
    ClickTool(kToolEllipse);
    ui->Drag(Hwnd(), {20, 20}, {80, 60});
    ClickTool(kToolRect);
    ui->Drag(Hwnd(), {150, 100}, {200, 150});
    ASSERT_EQ(editor.Objects().GetCount(), 2);
    CDrawObject* ellipse = editor.Objects().GetAt(0);

    ClickTool(kToolSelect);
    ui->MouseMove(Hwnd(), {50, 40});
    ASSERT_EQ(editor.GetHoveredObject(), ellipse);
    ui->Drag(Hwnd(), {50, 40}, {70, 50});
    EXPECT_EQ(ellipse->GetOffset().x, 20);
    EXPECT_EQ(ellipse->GetOffset().y, 10);

    ClickTool(kToolErase);
    ui->MouseMove(Hwnd(), {150, 125});
    ui->Click(Hwnd(), {150, 125});
    EXPECT_EQ(editor.Objects().GetCount(), 1);
    EXPECT_EQ(editor.Objects().GetAt(0), ellipse);
}

} // namespace

namespace {

// The property strip, clicked as a user clicks it.
class SnapshotPropertiesTest : public SnapshotEditorTest {
protected:
    void ClickProperty(int id)
    {
        CWnd* control = editor.GetPropStrip()->GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->IsWindowVisible());
        CRect r;
        control->GetClientRect(&r);
        ui->Click(control->GetSafeHwnd(), CPoint(4, r.Height() / 2));
    }
    bool Checked(int id) { return editor.GetPropStrip()->IsDlgButtonChecked(id) == BST_CHECKED; }
    bool Shown(int id) { return editor.GetPropStrip()->GetDlgItem(id)->IsWindowVisible() != FALSE; }
};

TEST_F(SnapshotPropertiesTest, EachToolShowsItsOwnControls)
{
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 150});
    struct Case {
        int tool;
        bool face, outline, width, fill;
    };
    const Case cases[] = {
        {kToolText, true, true, true, true},
        {kToolRect, false, true, true, true},
        {kToolLine, false, false, true, false},
        {kToolCurve, false, false, true, false},
    };
    for (const Case& c : cases) {
        ClickTool(c.tool);
        ASSERT_TRUE(editor.GetPropStrip()->IsWindowVisible()) << c.tool;
        EXPECT_EQ(Shown(IDC_SNAP_FACE), c.face) << c.tool;
        EXPECT_EQ(Shown(IDC_SNAP_OUTLINE), c.outline) << c.tool;
        EXPECT_EQ(Shown(IDC_SNAP_WIDTH), c.width) << c.tool;
        EXPECT_EQ(Shown(IDC_SNAP_FILL), c.fill) << c.tool;
        // The first shown control starts the strip at x = 2.
        CRect first;
        editor.GetPropStrip()->GetDlgItem(c.face ? IDC_SNAP_FACE : (c.outline ? IDC_SNAP_OUTLINE : IDC_SNAP_WIDTH))
            ->GetWindowRect(&first);
        editor.GetPropStrip()->ScreenToClient(&first);
        EXPECT_EQ(first.left, 2) << c.tool;
    }
    ClickTool(kToolErase);
    EXPECT_FALSE(editor.GetPropStrip()->IsWindowVisible());
}

TEST_F(SnapshotPropertiesTest, TheColourButtonsSayWhichColourTheyChoose)
{
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 150});
    ClickTool(kToolText);
    const struct {
        int id;
        const wchar_t* caption;
    } cases[] = {
        {IDC_SNAP_TEXT_COLOUR, L"Text Color"},
        {IDC_SNAP_LINE_COLOUR, L"Line Color"},
        {IDC_SNAP_FILL_COLOUR, L"Fill Color"},
    };
    for (const auto& c : cases) {
        CWnd* button = editor.GetPropStrip()->GetDlgItem(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        CString caption;
        button->GetWindowText(caption);
        EXPECT_EQ(caption, CString(c.caption)) << c.id;
    }
}

TEST_F(SnapshotPropertiesTest, AShapeKeepsAnOutlineOrAFillAndTextKeepsItsOwnSwitches)
{
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 150});
    ClickTool(kToolRect);
    ASSERT_TRUE(Checked(IDC_SNAP_OUTLINE));
    ASSERT_FALSE(Checked(IDC_SNAP_FILL));
    ClickProperty(IDC_SNAP_OUTLINE);
    EXPECT_FALSE(Checked(IDC_SNAP_OUTLINE));
    EXPECT_TRUE(Checked(IDC_SNAP_FILL)) << "clearing the outline of a shape turns the fill on";
    EXPECT_EQ(settings.SnapshotFilled, 1);
    EXPECT_EQ(settings.SnapshotLine, 0);

    // The text tool has its own pair, still as the strip started.
    ClickTool(kToolText);
    EXPECT_TRUE(Checked(IDC_SNAP_OUTLINE));
    EXPECT_FALSE(Checked(IDC_SNAP_FILL));
    ClickProperty(IDC_SNAP_FILL);
    EXPECT_TRUE(Checked(IDC_SNAP_FILL));
    ClickTool(kToolEllipse);
    EXPECT_FALSE(Checked(IDC_SNAP_OUTLINE)) << "the shapes' pair came back";
    EXPECT_TRUE(Checked(IDC_SNAP_FILL));
    ClickTool(kToolText);
    EXPECT_TRUE(Checked(IDC_SNAP_OUTLINE));
    EXPECT_TRUE(Checked(IDC_SNAP_FILL));
}

TEST_F(SnapshotPropertiesTest, TheFaceListShowsTheFamilyThatDrawsTheOptionsFace)
{
    // The option's face may be one the machine only has a stand-in for; the list then
    // shows the stand-in rather than no face, and the option is left as it was.
    ASSERT_EQ(settings.SnapshotFontName, L"Arial");
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 150});
    ClickTool(kToolText);
    CDlgSnapshotToolbarProp* props = editor.GetPropStrip();
    const int sel = props->m_face.GetCurSel();
    ASSERT_GE(sel, 0);
    CString shown;
    props->m_face.GetLBText(sel, shown);
    EXPECT_FALSE(shown.IsEmpty());
    EXPECT_EQ(settings.SnapshotFontName, L"Arial");
}

TEST_F(SnapshotPropertiesTest, OpacityStepsByTensAndSizesAreTheStandardOnes)
{
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 150});
    ClickTool(kToolText);
    CDlgSnapshotToolbarProp* props = editor.GetPropStrip();
    props->m_opacity.SetPos(57);
    props->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 57),
                       reinterpret_cast<LPARAM>(props->m_opacity.GetSafeHwnd()));
    EXPECT_EQ(settings.SnapshotTransparent, 50);
    EXPECT_EQ(props->m_opacity.GetPos(), 50);
    CString shown;
    props->GetDlgItemText(IDC_SNAP_OPACITY_TEXT, shown);
    EXPECT_EQ(shown, L"50");

    ASSERT_EQ(props->m_size.GetCount(), 16);
    EXPECT_EQ(props->m_size.GetItemData(0), 8u);
    EXPECT_EQ(props->m_size.GetItemData(15), 72u);
    EXPECT_EQ(props->m_size.GetSelectedSize(), 12) << "the option's size is selected";
    EXPECT_EQ(props->m_width.GetCount(), 5);
    EXPECT_EQ(props->m_width.GetSelectedWidth(), 3);
}

TEST_F(SnapshotPropertiesTest, AChangeReachesTheObjectInProgressOnly)
{
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 150});
    ClickTool(kToolLine);
    ui->Drag(Hwnd(), {20, 20}, {60, 60});
    ASSERT_EQ(editor.Objects().GetCount(), 1);
    ui->MouseDown(Hwnd(), {80, 80});
    ASSERT_NE(editor.GetCurrentObject(), nullptr);
    CDlgSnapshotToolbarProp* props = editor.GetPropStrip();
    props->m_width.SetCurSel(4);
    props->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SNAP_WIDTH, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(props->m_width.GetSafeHwnd()));
    EXPECT_EQ(settings.SnapshotLineWidth, 5);
    EXPECT_EQ(editor.GetCurrentObject()->GetLineWidth(), 5.0f);
    EXPECT_EQ(editor.Objects().GetAt(0)->GetLineWidth(), 3.0f) << "committed objects keep theirs";
    ui->MouseUp(Hwnd(), {120, 90});

    // Escape on a strip cancels what is in progress, then closes the editor.
    ui->MouseDown(Hwnd(), {150, 100});
    ASSERT_NE(editor.GetCurrentObject(), nullptr);
    props->OnCancel();
    EXPECT_EQ(editor.GetCurrentObject(), nullptr);
    EXPECT_TRUE(editor.IsWindowVisible());
    editor.GetToolStrip()->OnCancel();
    EXPECT_FALSE(editor.IsWindowVisible());
}

} // namespace

namespace {

// A click on a colour button of the strip opens its palette, and a cell chosen there
// becomes the colour of what is drawn next.
TEST_F(SnapshotPropertiesTest, AColourButtonOpensItsPaletteAndTheCellChosenIsTaken)
{
    OpenArea();
    ui->Drag(Hwnd(), {10, 10}, {300, 150});
    ClickTool(kToolRect);
    settings.SnapshotLineColor = RGB(0, 0, 0);
    auto* button = dynamic_cast<CMFCColorButton*>(editor.GetPropStrip()->GetDlgItem(IDC_SNAP_LINE_COLOUR));
    ASSERT_NE(button, nullptr);
    ClickProperty(IDC_SNAP_LINE_COLOUR);
    CWnd* palette = button->GetPaletteWnd();
    ASSERT_NE(palette, nullptr) << "a click opens the palette";
    // The grey cell of the line palette, found by its pixels.
    const COLORREF grey = 0x696969;
    const dyvex::test::Pixels px = ui->Grab(palette->m_hWnd);
    POINT cell{-1, -1};
    for (int y = 0; y < px.height && cell.x < 0; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.At(x, y) == grey) {
                cell = {x + 2, y + 2};
                break;
            }
    ASSERT_GE(cell.x, 0);
    ui->Click(palette->m_hWnd, cell);
    ui->Pump();
    EXPECT_EQ(button->GetPaletteWnd(), nullptr);
    EXPECT_EQ(settings.SnapshotLineColor, grey);
}

} // namespace
