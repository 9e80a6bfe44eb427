// What the offscreen tests of the compare windows share: a main frame with one document
// template (a two-way compare unless a fixture says otherwise), the responder that keeps
// every question asked and answers it, and reading a written file back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/FileCompareDoc.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace dyvex::test {

class CompareTestMain : public CMDIFrameWndEx {};

// The resources of a test's main frame, its title and its one menu, with the document
// strings of the template it hosts (a two-way compare unless given).
class TestMainResources {
public:
    TestMainResources(UINT mainId, LPCWSTR title, UINT templateId = IDR_FILECOMPARE,
                      LPCWSTR templateStrings = L"\nCompare\nCompare")
        : m_strings{{mainId, title}, {templateId, templateStrings}}, m_menu(mainId, {dyvex::MenuPopup(L"&File", {})})
    {
    }

private:
    dyvex::StringTableRegistration m_strings;
    dyvex::MenuRegistration m_menu;
};

// Keeps the text of every message box and answers it: with the set answer, or (answer
// 0) Yes to a question and OK to a notice. A prompt with a "don't ask again" box fails
// the test unless promptAnswer is set (or promptsFail is off); the save-sides dialog of a closing tab is
// answered "save nothing" when saveNothing is set, else left to the next responder.
class KeptAnswers : public dyvex::IModalResponder {
public:
    explicit KeptAnswers(int answer = 0) : answer(answer), m_scope(*this) {}
    int OnMessageBox(const CString& text, const CString&, UINT type) override
    {
        asked.push_back(text);
        if (answer)
            return answer;
        const UINT buttons = type & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    int OnPrompt(PromptRequest& request) override
    {
        if (!promptsFail)
            return kNotHandled;
        if (promptAnswer)
            return promptAnswer;
        ADD_FAILURE() << "prompted: " << request.message.GetString();
        return IDCANCEL;
    }
    int OnDialog(dyvex::DialogRequest& request) override
    {
        return saveNothing && request.templateId == IDD_SAVE_FILE ? IDC_SAVE_NO : kNotHandled;
    }
    std::vector<CString> asked;
    int answer = 0;
    int promptAnswer = 0;
    // False: prompts go on to the next responder.
    bool promptsFail = true;
    bool saveNothing = false;

private:
    dyvex::ScopedResponder m_scope;
};

inline std::string ReadBytes(const CString& path)
{
    std::ifstream in(std::string(dyvex::WideToUtf8(path.StdString())), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline CMultiDocTemplate* MakeFileCompareTemplate()
{
    return new CMultiDocTemplate(IDR_FILECOMPARE, RUNTIME_CLASS(CFileCompareDoc), RUNTIME_CLASS(CDiffFrame),
                                 RUNTIME_CLASS(CCodeMergeView));
}

inline CMultiDocTemplate* MakeMergeTemplate()
{
    RegisterThreeWayWindows();
    return new CMultiDocTemplate(IDR_THREEWAYMERGE, RUNTIME_CLASS(C3WayMergeDocument), RUNTIME_CLASS(C3WaysFrame),
                                 RUNTIME_CLASS(C3WayMergeView));
}

// A main frame of the given resource id and size holding the tabs of one template,
// with the compare windows' own menus and keys, the settings and the languages.
class CompareFixtureBase : public ::testing::Test {
protected:
    CompareFixtureBase(UINT mainId, LPCWSTR appName, CSize mainSize = CSize(1000, 600))
        : app(appName), m_mainId(mainId), m_mainSize(mainSize)
    {
    }
    // The kind of tab the test opens.
    virtual CMultiDocTemplate* MakeTemplate() { return MakeFileCompareTemplate(); }
    void SetUp() override
    {
        UiTestHarness::Get();
        SetAppSettings(&settings);
        ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
        LinkCompareWindowResources();
        tmpl = MakeTemplate();
        app.AddDocTemplate(tmpl);
        main = new CompareTestMain;
        ASSERT_TRUE(main->LoadFrame(m_mainId));
        app.m_pMainWnd = main;
        main->MoveWindow(0, 0, m_mainSize.cx, m_mainSize.cy);
        main->ShowWindow(SW_SHOW);
        ui().Pump();
    }
    void TearDown() override
    {
        dyvex::test::CloseMainWindow(app);
        ui().Pump();
        SetAppSettings(nullptr);
    }
    static UiTestHarness& ui() { return UiTestHarness::Get(); }

    CWinApp app;
    CAppSettings settings{nullptr};
    CFakeLanguageLookup lookup;
    CMultiDocTemplate* tmpl = nullptr;
    CompareTestMain* main = nullptr;

private:
    UINT m_mainId;
    CSize m_mainSize;
};

// The same with a two-way compare tab: the frame, its document and views.
class TwoWayFixtureBase : public CompareFixtureBase {
protected:
    using CompareFixtureBase::CompareFixtureBase;
    // A new tab without files, of the given size; the test fails when none opens.
    void NewTab(int width = 900, int height = 500)
    {
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CDiffFrame*>(main->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, width, height);
        ui().Pump();
    }
    // The document and the views of the tab, once it opened its files.
    void TakeTab()
    {
        ui().Pump();
        doc = frame->GetMergeDoc();
        leftView = frame->GetLeftView();
        rightView = frame->GetRightView();
    }

    CDiffFrame* frame = nullptr;
    CCodeMergeDoc* doc = nullptr;
    CCodeMergeView* leftView = nullptr;
    CCodeMergeView* rightView = nullptr;
    CString leftPath, rightPath;
};

} // namespace dyvex::test
