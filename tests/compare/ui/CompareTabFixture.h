// A two-way compare tab offscreen for the tests of what it hosts (the overview bar, the
// whole-line window, the report dialog): a main frame, the compare document template,
// and a tab opened on two small files written for the test. Message boxes are kept and
// answered with OK (or Yes); a prompt fails the test unless it sets an answer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/FileCompareDoc.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "tests/compare/ui/CompareFixtureBase.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace compare_tab_test {

inline constexpr UINT kMainFrameId = 7310;

class CompareTabTest : public dyvex::test::TwoWayFixtureBase {
protected:
    CompareTabTest() : TwoWayFixtureBase(kMainFrameId, L"CompareTabTest") {}

    void Open(const std::string& left, const std::string& right, int width = 900, int height = 500)
    {
        // Each tab a test opens has files of its own: a second tab writing the first one's
        // files would have the first tab ask whether to reload them when it comes back.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 (m_opened++ ? std::string("_").append(std::to_string(m_opened)) : std::string());
        leftPath = WriteTestFile(name + "_l.txt", left);
        rightPath = WriteTestFile(name + "_r.txt", right);
        ASSERT_NO_FATAL_FAILURE(NewTab(width, height));
        // Two empty texts: a tab with no files, as a new empty compare opens.
        if (left.empty() && right.empty())
            ASSERT_TRUE(frame->OpenFiles(L"", L"", FALSE, FALSE));
        else
            ASSERT_TRUE(frame->OpenFiles(leftPath, rightPath, FALSE, FALSE));
        TakeTab();
    }

    // n numbered lines, with the lines whose numbers are in `changed` altered.
    static std::string Lines(int n, const std::vector<int>& changed = {})
    {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const bool alter = std::find(changed.begin(), changed.end(), i) != changed.end();
            out += "line " + std::to_string(i) + (alter ? " changed" : "") + "\n";
        }
        return out;
    }

    // Kept and answered with OK (or Yes); a prompt fails the test unless it sets an answer.
    dyvex::test::KeptAnswers messages;
    int m_opened = 0;
};

inline const dyvex::test::TestMainResources kResources(kMainFrameId, L"Compare Tab Test");

} // namespace compare_tab_test
