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
#include "tests/platform/ui/FrameTestSupport.h"

namespace compare_tab_test {

inline constexpr UINT kMainFrameId = 7310;

class MainFrame : public CMDIFrameWndEx {};

class KeepMessages : public dyvex::IModalResponder {
public:
    KeepMessages() : m_scope(*this) {}
    int OnMessageBox(const CString& text, const CString&, UINT type) override
    {
        asked.push_back(text);
        const UINT buttons = type & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    int OnPrompt(PromptRequest& request) override
    {
        if (answerPrompts)
            return answerPrompts;
        ADD_FAILURE() << "prompted: " << request.message.GetString();
        return IDCANCEL;
    }
    std::vector<CString> asked;
    // A test that expects questions sets their answer.
    int answerPrompts = 0;

private:
    dyvex::ScopedResponder m_scope;
};

class CompareTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui();
        SetAppSettings(&settings);
        ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
        LinkCompareWindowResources();
        tmpl = MakeTemplate();
        app.AddDocTemplate(tmpl);
        main = new MainFrame;
        ASSERT_TRUE(main->LoadFrame(kMainFrameId));
        app.m_pMainWnd = main;
        main->MoveWindow(0, 0, 1000, 600);
        main->ShowWindow(SW_SHOW);
        ui().Pump();
    }
    void TearDown() override
    {
        dyvex::test::CloseMainWindow(app);
        ui().Pump();
        SetAppSettings(nullptr);
    }
    static dyvex::test::UiTestHarness& ui() { return dyvex::test::UiTestHarness::Get(); }
    // The kind of tab the test opens: a two-way compare unless a test says otherwise.
    virtual CMultiDocTemplate* MakeTemplate()
    {
        return new CMultiDocTemplate(IDR_FILECOMPARE, RUNTIME_CLASS(CFileCompareDoc), RUNTIME_CLASS(CDiffFrame),
                                     RUNTIME_CLASS(CCodeMergeView));
    }

    void Open(const std::string& left, const std::string& right, int width = 900, int height = 500)
    {
        // Each tab a test opens has files of its own: a second tab writing the first one's
        // files would have the first tab ask whether to reload them when it comes back.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 std::string(m_opened++ ? "_" + std::to_string(m_opened) : "");
        leftPath = WriteTestFile(name + "_l.txt", left);
        rightPath = WriteTestFile(name + "_r.txt", right);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CDiffFrame*>(main->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, width, height);
        ui().Pump();
        // Two empty texts: a tab with no files, as a new empty compare opens.
        if (left.empty() && right.empty())
            ASSERT_TRUE(frame->OpenFiles(L"", L"", FALSE, FALSE));
        else
            ASSERT_TRUE(frame->OpenFiles(leftPath, rightPath, FALSE, FALSE));
        ui().Pump();
        doc = frame->GetMergeDoc();
        leftView = frame->GetLeftView();
        rightView = frame->GetRightView();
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

    CWinApp app{L"CompareTabTest"};
    CAppSettings settings{nullptr};
    CFakeLanguageLookup lookup;
    KeepMessages messages;
    CMultiDocTemplate* tmpl = nullptr;
    MainFrame* main = nullptr;
    CDiffFrame* frame = nullptr;
    CCodeMergeDoc* doc = nullptr;
    CCodeMergeView* leftView = nullptr;
    CCodeMergeView* rightView = nullptr;
    int m_opened = 0;
    CString leftPath, rightPath;
};

inline const dyvex::StringTableRegistration kStrings{
    {kMainFrameId, L"Compare Tab Test"},
    {IDR_FILECOMPARE, L"\nCompare\nCompare"},
};
inline const dyvex::MenuRegistration kMainMenu(kMainFrameId, {dyvex::MenuPopup(L"&File", {})});

} // namespace compare_tab_test
