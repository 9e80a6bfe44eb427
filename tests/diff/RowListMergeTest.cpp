/*
 * Runs MergeRowLists over a table of list pairs and compares the merged rows as text, or checks
 * how a failure is reported. Each case has its own recording UI provider, installed for as long as
 * the case runs, so a message box raised by the merge is captured. The result lands in the copy of
 * list b, and the copy of list a must come back empty either way.
 */
#include <gtest/gtest.h>

#include "RowsText.h"
#include "diff/RowListMerge.h"
#include "platform/base/UiHooks.h"

namespace {

class CRecordingUi : public dyvex::IUiProvider {
public:
    // The destructor sets the provider to null rather than restoring an earlier one, so two
    // instances must not overlap.
    CRecordingUi() { dyvex::SetUiProvider(this); }
    ~CRecordingUi() override { dyvex::SetUiProvider(nullptr); }
    int MessageBox(HWND, const CString& text, const CString&, UINT type) override
    {
        messages.push_back(std::wstring(static_cast<LPCWSTR>(text)));
        types.push_back(type);
        return IDOK;
    }
    int Prompt(PromptRequest&) override { return IDCANCEL; }

    std::vector<std::wstring> messages;
    std::vector<UINT> types;
};

struct TMergeCase {
    const char* name;
    TDiffItemVector a;
    TDiffItemVector b;
    const char* merged; // nullptr: the lists cannot be reconciled
};

TEST(RowListMergeTest, Cases)
{
    const TMergeCase cases[] = {
        {"empty A keeps the rows", {}, {{0, 0, 0}, {1, -1, 2}}, "0,0:0 1,_:2"},
        {"empty B", {{0, 0, 0}, {1, 1, 0}}, {}, "0,0:0 1,1:0"},
        {"codes 2 and 9", {{1, 1, 0}}, {{0, -1, 2}, {-1, 0, 2}}, "0,_:2 _,0:2 1,1:0"},
        {"in turn on both lists", {{0, 0, 0}, {2, 2, 3}}, {{1, 1, 0}, {3, 3, 0}}, "0,0:0 1,1:0 2,2:3 3,3:0"},
        {"out of turn from A", {{2, 2, 0}, {0, -1, 2}}, {{1, 0, 3}}, "0,_:2 1,0:3 2,2:0"},
        {"two rows for the same lines", {{0, 0, 0}}, {{0, 0, 0}}, nullptr},
        {"a line nobody shows", {{2, 2, 0}}, {{1, 1, 0}}, nullptr},
    };
    for (const TMergeCase& c : cases) {
        CRecordingUi ui;
        TDiffItemVector rows = c.b, a = c.a;
        const bool merged = MergeRowLists(rows, a);
        EXPECT_TRUE(a.empty()) << c.name;
        if (c.merged) {
            EXPECT_TRUE(merged) << c.name;
            EXPECT_EQ(RowsText(rows), c.merged) << c.name;
            EXPECT_TRUE(ui.messages.empty()) << c.name;
        } else {
            EXPECT_FALSE(merged) << c.name;
            EXPECT_TRUE(rows.empty()) << c.name;
            // An ASSERT, because the lines below index the first message and type.
            ASSERT_EQ(ui.messages.size(), 1u) << c.name;
            EXPECT_EQ(ui.messages[0], ROW_LIST_MERGE_FAILED_MESSAGE);
            // The mask keeps only the button bits, so an added icon flag does not matter.
            EXPECT_EQ(ui.types[0] & MB_TYPEMASK, MB_OK);
        }
    }
}

} // namespace
