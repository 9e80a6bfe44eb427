// The dialogs that pick the parts of a partial compare: the line ranges' checks as a
// table and in the running dialog (the failing field keeps the focus and the dialog
// stays open), and the sections dialog's lists of both sides of a real compare tree,
// with same-name sections kept apart and one missing part allowed.
#include <gtest/gtest.h>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/DlgCmpLines.h"
#include "compare/ui/DlgCmpSections.h"
#include "parse/CodeDomain.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/AppSettings.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

// SendMessageW returns only after the dialog has handled the command, so the checks that follow a
// press see its finished effect, including a message box answered on the way. What is sent is the
// notification, not a mouse click, so a radio's tick changes only if the dialog's handler sets it.
void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST(CheckLineRangesTest, EachRangeAgainstItsOwnSide)
{
    // Lines are counted from 1 and both ends belong to the range. Side 0 takes the left count,
    // side 1 the right one. focus is the control id of the refused field: 1192 and 1193 are the
    // first range's start and end, 1194 and 1195 the second's.
    struct Case {
        const char* name;
        int firstSide, firstStart, firstEnd, secondSide, secondStart, secondEnd;
        const wchar_t* message;  // null: accepted
        int focus;
    };
    // The left file has 10 lines, the right one 4.
    const Case cases[] = {
        {"both inside", 0, 1, 10, 1, 1, 4, nullptr, 0},
        {"a start equal to the count", 0, 10, 10, 1, 4, 4, nullptr, 0},
        {"first start past the left end", 0, 11, 11, 1, 1, 1, L"The start line should be less than 10", 1192},
        {"first end past the left end", 0, 2, 11, 1, 1, 1, L"The end line should be less than 10", 1193},
        {"first end before its start", 0, 5, 4, 1, 1, 1, L"The end line should be greater than start line", 1193},
        {"the first range on the right side", 1, 2, 5, 1, 1, 1, L"The end line should be less than 4", 1193},
        {"second start past the right end", 0, 1, 1, 1, 5, 5, L"The start line should be less than 4", 1194},
        {"second end past the right end", 0, 1, 1, 1, 1, 5, L"The end line should be less than 4", 1195},
        {"second end before its start", 0, 1, 1, 1, 3, 2, L"The end line should be greater than start line", 1195},
        {"the second range on the left side", 0, 1, 1, 0, 6, 9, nullptr, 0},
    };
    // The row with 11 to 11 has both ends past the left file's 10 lines and expects the start's
    // message, so a start is checked before its end. The row "the first range on the right side"
    // passes start 2 against 4 lines and fails on end 5, which the left count of 10 would have let
    // through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TLineRangeCheck check = CheckLineRanges(c.firstSide, c.firstStart, c.firstEnd, c.secondSide,
                                                      c.secondStart, c.secondEnd, 10, 4);
        EXPECT_EQ(check.ok, c.message == nullptr);
        // For an accepted row the focus column is only a filler, so neither the text nor the id is
        // compared.
        if (c.message) {
            EXPECT_EQ(check.message, CString(c.message));
            EXPECT_EQ(check.focusId, c.focus);
        }
    }
}

// Installs its own settings object as the program-wide one for each test. The pointer is taken
// back in TearDown, which runs before the members are destroyed, so the global never points to a
// dead object.
class DlgCmpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        SetAppSettings(&settings);
    }
    void TearDown() override { SetAppSettings(nullptr); }
    CAppSettings settings{nullptr};
    ScriptedResponder responder;
};

TEST_F(DlgCmpTest, LinesDialogKeepsAWrongRangeOpenWithTheFocusOnIt)
{
    CDlgCmpLines dlg(nullptr);
    // true sets the left file's count, false the right one's. Both are set before DoModal because
    // the range checks on OK compare against them.
    dlg.SetLineCount(true, 10);
    dlg.SetLineCount(false, 4);
    responder.Answer(IDOK);  // the end-before-start message
    // Runs inside DoModal, with the dialog's window alive. The range 2 to 8 fits the left file's
    // 10 lines, so only the second one, 3 to 2, is refused. The returned IDOK has to pass through
    // the dialog's own OK handling, since the members read afterwards hold the 4 typed after the
    // refused press.
    responder.OnNextDialog([this](dyvex::DialogRequest& request) {
        HWND h = request.hwnd;
        EXPECT_EQ(IsDlgButtonChecked(h, CDlgCmpLines::kFirstLeft), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(h, CDlgCmpLines::kSecondRight), static_cast<UINT>(BST_CHECKED));
        SetDlgItemTextW(h, CDlgCmpLines::kFirstStartEdit, L"2");
        SetDlgItemTextW(h, CDlgCmpLines::kFirstEndEdit, L"8");
        SetDlgItemTextW(h, CDlgCmpLines::kSecondStartEdit, L"3");
        SetDlgItemTextW(h, CDlgCmpLines::kSecondEndEdit, L"2");
        Press(h, IDOK);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(responder.asked.size(), 1u);
        // The ASSERT macros return without a value and so do not compile in a function returning
        // int. A plain test for empty guards the index instead.
        if (!responder.asked.empty()) {
            EXPECT_EQ(responder.asked[0].text, CString(L"The end line should be greater than start line"));
        }
        EXPECT_EQ(::GetFocus(), GetDlgItem(h, CDlgCmpLines::kSecondEndEdit));
        SetDlgItemTextW(h, CDlgCmpLines::kSecondEndEdit, L"4");
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nFirstSide, 0);
    EXPECT_EQ(dlg.m_nFirstStart, 2);
    EXPECT_EQ(dlg.m_nFirstEnd, 8);
    EXPECT_EQ(dlg.m_nSecondSide, 1);
    EXPECT_EQ(dlg.m_nSecondStart, 3);
    EXPECT_EQ(dlg.m_nSecondEnd, 4);
}

// The end 6 would pass against the left file's 10 lines and fails against the right file's 4, so
// the refusal shows that the radio also changed the count used by the check.
TEST_F(DlgCmpTest, ChoosingRightForTheFirstRangeChecksItAgainstTheRightCount)
{
    CDlgCmpLines dlg(nullptr);
    dlg.SetLineCount(true, 10);
    dlg.SetLineCount(false, 4);
    responder.Answer(IDOK);  // the data exchange's range message
    responder.OnNextDialog([this](dyvex::DialogRequest& request) {
        HWND h = request.hwnd;
        Press(h, CDlgCmpLines::kFirstRight);
        EXPECT_EQ(IsDlgButtonChecked(h, CDlgCmpLines::kFirstRight), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(h, CDlgCmpLines::kFirstLeft), static_cast<UINT>(BST_UNCHECKED));
        SetDlgItemTextW(h, CDlgCmpLines::kFirstStartEdit, L"1");
        SetDlgItemTextW(h, CDlgCmpLines::kFirstEndEdit, L"6");
        Press(h, IDOK);
        EXPECT_TRUE(IsWindow(h)) << "6 lies past the right file's 4 lines";
        // The second range is left as the dialog filled it, so the single message belongs to the
        // first one.
        EXPECT_EQ(responder.asked.size(), 1u);
        SetDlgItemTextW(h, CDlgCmpLines::kFirstEndEdit, L"4");
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nFirstSide, 1);
    EXPECT_EQ(dlg.m_nFirstEnd, 4);
}

// A compare tree parsed from two small C files.
class DlgCmpSectionsTest : public DlgCmpTest {
protected:
    // The base must run first, because it installs the settings. A failed assertion in SetUp keeps
    // the test body from running without its language data.
    void SetUp() override
    {
        DlgCmpTest::SetUp();
        ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    }
    void Open(const std::string& left, const std::string& right)
    {
        // The running test's name goes into both file names, so that tests do not write over each
        // other's input.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(doc.OpenDocs(WriteTestFile(name + "_l.c", left), WriteTestFile(name + "_r.c", right),
                                 lookup.FindFileType(LANG_CPP), true));
        ASSERT_NE(doc.GetRootPair(), nullptr);
    }
    // Reads the texts in the order the list shows them, so a caller can check the sorting as well
    // as the contents.
    static std::vector<CString> Entries(CComboBox* list)
    {
        std::vector<CString> out;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetLBText(i, text);
            out.push_back(text);
        }
        return out;
    }
    CFakeLanguageLookup lookup;
    // The dialogs are built on this document's root pair. As a fixture member it outlives every
    // dialog local to a test, so the sections returned can still be read after DoModal.
    CCodeMergeDoc doc;
};

TEST_F(DlgCmpSectionsTest, ListsEachSidesSectionsAndReturnsTheChosenOnes)
{
    // The left file defines b before a, so an ascending list cannot come from the file's order by
    // chance.
    Open("int b(void)\n{\n    return 2;\n}\nint a(int x)\n{\n    return x;\n}\n",
         "int a(int x)\n{\n    return x + 1;\n}\n");
    CDlgCmpSections dlg(doc.GetRootPair(), nullptr);
    ASSERT_EQ(dlg.m_leftSections.size(), 2u);
    ASSERT_EQ(dlg.m_rightSections.size(), 1u);
    responder.OnNextDialog([&dlg](dyvex::DialogRequest&) {
        const std::vector<CString> first = Entries(dlg.ListOf(true));
        EXPECT_EQ(first.size(), 2u);
        EXPECT_TRUE(std::is_sorted(first.begin(), first.end())) << "ascending names";
        EXPECT_EQ(dlg.ListOf(true)->GetCurSel(), 0);
        EXPECT_EQ(Entries(dlg.ListOf(false)).size(), 1u);
        // Setting the selection from code sends no change notification, so the dialog has to read
        // the list itself when OK is handled. Index 1 of the sorted names a, b is b.
        dlg.ListOf(true)->SetCurSel(1);
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_NE(dlg.m_pFirstSection, nullptr);
    ASSERT_NE(dlg.m_pSecondSection, nullptr);
    EXPECT_EQ(dlg.m_nFirstSide, 0);
    EXPECT_EQ(dlg.m_nSecondSide, 1);
    // The second left entry in name order is b; the right list's only one is a.
    EXPECT_EQ(dlg.m_pFirstSection->GetDisplayName(false).Left(1), CString(L"b"));
    // Only the first letter is compared, which leaves the rest of the display name's form open.
    EXPECT_EQ(dlg.m_pSecondSection->GetDisplayName(false).Left(1), CString(L"a"));
}

TEST_F(DlgCmpSectionsTest, ASideWithoutSectionsSaysSoAndOnePartIsEnough)
{
    Open("int a(void)\n{\n    return 1;\n}\n", "plain text\n");
    CDlgCmpSections dlg(doc.GetRootPair(), nullptr);
    responder.OnNextDialog([&dlg](dyvex::DialogRequest&) {
        const std::vector<CString> second = Entries(dlg.ListOf(false));
        // The notice is a list entry itself, so the count is 1 even without sections. It must stay
        // unselected, or OK would take it for a choice; the second section therefore comes back
        // null.
        EXPECT_EQ(second, std::vector<CString>{L"No section definition in right file"});
        EXPECT_EQ(dlg.ListOf(false)->GetCurSel(), -1);
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(dlg.m_pFirstSection, nullptr);
    EXPECT_EQ(dlg.m_pSecondSection, nullptr);
}

TEST_F(DlgCmpSectionsTest, NeitherSectionChosenKeepsTheDialogOpen)
{
    Open("int a(void)\n{\n    return 1;\n}\n", "int a(void)\n{\n    return 2;\n}\n");
    CDlgCmpSections dlg(doc.GetRootPair(), nullptr);
    responder.Answer(IDOK);  // "Don't select any section."
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        // Switching a side refills its list without a selection.
        Press(request.hwnd, CDlgCmpSections::kFirstRight);
        EXPECT_EQ(dlg.m_nFirstSide, 1);
        EXPECT_EQ(dlg.ListOf(true)->GetCurSel(), -1);
        // The radio emptied the selection of the first list only. The second is cleared by hand,
        // so that OK finds no choice on either side.
        dlg.ListOf(false)->SetCurSel(-1);
        Press(request.hwnd, IDOK);
        EXPECT_TRUE(IsWindow(request.hwnd));
        EXPECT_EQ(responder.asked.size(), 1u);
        if (!responder.asked.empty()) {
            EXPECT_EQ(responder.asked[0].text, CString(L"Don't select any section."));
        }
        // One choice is enough to close the dialog. The second list stays cleared, hence the null
        // second section below.
        dlg.ListOf(true)->SetCurSel(0);
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nFirstSide, 1);
    ASSERT_NE(dlg.m_pFirstSection, nullptr);
    EXPECT_EQ(dlg.m_pSecondSection, nullptr);
}

TEST(BuildSectionEntriesTest, SameNamesAreToldApartByTheirLines)
{
    CCodeDomain first(CPoint(0, 3), CPoint(0, 5), 1, LANG_CPP);
    CCodeDomain second(CPoint(0, 9), CPoint(0, 12), 1, LANG_CPP);
    CCodeDomain other(CPoint(0, 0), CPoint(0, 2), 1, LANG_CPP);
    TCodeObjectNameMap map;
    map.emplace(L"f(int)", &first);
    map.emplace(L"f(int)", &second);
    map.emplace(L"f(double)", &other);
    const std::vector<TSectionEntry> entries = BuildSectionEntries(map);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, CString(L"f(double)"));
    EXPECT_EQ(entries[0].section, &other);
    EXPECT_EQ(entries[1].text, CString(L"f(int) (line 4)"));
    EXPECT_EQ(entries[1].section, &first);
    EXPECT_EQ(entries[2].text, CString(L"f(int) (line 10)"));
    EXPECT_EQ(entries[2].section, &second);
}

} // namespace
