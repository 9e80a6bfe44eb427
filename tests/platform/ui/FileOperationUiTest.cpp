// The overwrite question of file operations as a dialog with "Yes to All", and the
// other questions left to the message boxes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/FileApi.h"
#include "platform/base/FileOperation.h"
#include "platform/base/Notify.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/shell/FileOperationUi.h"
#include "platform/ui/test/UiTestHarness.h"

using namespace dyvex::test;
using dyvex::DialogRequest;

namespace {

std::string Native(const CString& s)
{
    return dyvex::WideToUtf8(s.GetString(), s.GetLength());
}

void Write(const CString& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the next line runs. Binary mode keeps the text unchanged. An open failure is not
    // reported here; it shows up later as a wrong Read.
    std::ofstream(Native(path), std::ios::binary) << text;
}

std::string Read(const CString& path)
{
    // A file that can't be opened reads as an empty string, so comparing the result with "new" or
    // "old" also checks that the file exists.
    std::ifstream in(Native(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileOperationUiTest : public ::testing::Test {
protected:
    void SetUp() override { UiTestHarness::Get(); }
    // Undoes InstallFileOperationUi, whose effect reaches past the one test that calls it: without
    // this, later tests in the same process would still get the dialog.
    void TearDown() override { dyvex::SetFileOperationUi(nullptr); }
};

TEST_F(FileOperationUiTest, EachButtonOfTheOverwriteDialogIsItsAnswer)
{
    using Answer = dyvex::IFileOperationUi::Answer;
    struct Case {
        int button;
        Answer answer;
    };
    const Case cases[] = {
        {IDYES, Answer::Yes},
        {IDC_FILEOP_YESTOALL, Answer::YesToAll},
        {IDNO, Answer::No},
        {IDCANCEL, Answer::Cancel},
    };
    dyvex::ui::CFileOperationUi ui;
    for (const Case& c : cases) {
        ScriptedResponder responder;
        CString shown;
        // The text is read while the dialog is up, since its window is gone once ConfirmOverwrite
        // returns. The returned button id stands for the user's choice.
        responder.OnNextDialog([&](DialogRequest& request) {
            CWnd::FromHandle(request.hwnd)->GetDlgItemText(IDC_FILEOP_TEXT, shown);
            return c.button;
        });
        EXPECT_EQ(ui.ConfirmOverwrite(nullptr, L"/some/where/report.txt"), c.answer);
        EXPECT_NE(shown.Find(L"\"/some/where/report.txt\""), -1);
    }
}

TEST_F(FileOperationUiTest, YesToAllAnswersOnceForTheWholeCopy)
{
    CString root = dyvex::GetPrivateTempFolder();
    CString from = root + L"/from", to = root + L"/to";
    CreateDirectoryW(from, nullptr);
    CreateDirectoryW(to, nullptr);
    const wchar_t* names[] = {L"a.txt", L"b.txt", L"c.txt"};
    std::vector<CString> sources;
    for (const wchar_t* n : names) {
        Write(from + L"/" + n, "new");
        Write(to + L"/" + n, "old");
        sources.push_back(from + L"/" + n);
    }
    dyvex::ui::InstallFileOperationUi();
    ScriptedResponder responder;
    // Clicked on the live dialog, as the user would.
    responder.OnNextDialog([](DialogRequest& request) {
        SendDlgItemMessageW(request.hwnd, IDC_FILEOP_YESTOALL, BM_CLICK, 0, 0);
        return IDCANCEL; // ignored: the click ended the dialog
    });
    std::wstring list = dyvex::MakeDoubleNulList(sources);
    // pTo needs two terminators: the one appended here and the one c_str() supplies. Both list and
    // target must outlive op, which keeps bare pointers and is used again for the second copy.
    std::wstring target = std::wstring(to.GetString()) + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_COPY;
    op.pFrom = list.c_str();
    op.pTo = target.c_str();
    op.fFlags = FOF_NOCONFIRMMKDIR;
    EXPECT_EQ(SHFileOperationW(&op), 0);
    // The conflicts of b.txt and c.txt are settled by the answer given for a.txt.
    EXPECT_EQ(responder.dialogsAsked.size(), 1u);
    EXPECT_TRUE(responder.asked.empty());
    for (const wchar_t* n : names)
        EXPECT_EQ(Read(to + L"/" + n), "new");

    // "No" skips one file and the next question comes; other questions stay boxes.
    Write(to + L"/a.txt", "old");
    Write(to + L"/b.txt", "old");
    ScriptedResponder second;
    // Answers are taken in the order of the sources: a.txt is kept, b.txt and c.txt are
    // overwritten. c.txt still exists from the first copy, so it asks too and the count is three.
    second.AnswerDialog(IDNO);
    second.AnswerDialog(IDYES);
    second.AnswerDialog(IDYES);
    EXPECT_EQ(SHFileOperationW(&op), 0);
    EXPECT_EQ(Read(to + L"/a.txt"), "old");
    EXPECT_EQ(Read(to + L"/b.txt"), "new");
    EXPECT_EQ(second.dialogsAsked.size(), 3u);

    std::wstring one = dyvex::MakeDoubleNulList({from + L"/a.txt"});
    SHFILEOPSTRUCTW del{};
    // No FOF_NOCONFIRMATION flag is set, so the delete asks, and it does so through a message box
    // rather than the dialog.
    del.wFunc = FO_DELETE;
    del.pFrom = one.c_str();
    ScriptedResponder third;
    third.Answer(IDNO);
    EXPECT_EQ(SHFileOperationW(&del), ERROR_CANCELLED); // declined: nothing deleted
    ASSERT_EQ(third.asked.size(), 1u);
    EXPECT_TRUE(third.dialogsAsked.empty());
    EXPECT_EQ(Read(from + L"/a.txt"), "new");
}

} // namespace
