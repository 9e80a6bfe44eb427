/*
 * Follows a message box or prompt from the call that raises it to whoever answers it. Responders
 * are asked from the innermost scope outwards, then the installed UI provider, and when there is
 * neither, a default answer is returned and the text goes to stderr. Requests raised on a worker
 * are answered on the UI thread while that thread waits. The application name, the string lookup
 * and the provider are global state, so a test that sets one clears it again before it ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ThreadTestUtil.h"
#include "platform/base/CodePage.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Responder.h"
#include "platform/base/Thread.h"
#include "platform/base/UiHooks.h"

namespace {

using dyvex::IModalResponder;
using dyvex::ScopedResponder;
using dyvex::StrictResponder;
using dyvex::test::Join;

// Answers boxes with a function; kNotHandled passes them on.
class BoxResponder : public IModalResponder {
public:
    // The lambdas passed in capture test locals by reference, so those locals must outlive the
    // responder.
    explicit BoxResponder(std::function<int(const CString&, const CString&, UINT)> answer) : m_answer(std::move(answer)) {}
    int OnMessageBox(const CString& text, const CString& caption, UINT type) override
    {
        return m_answer(text, caption, type);
    }

private:
    std::function<int(const CString&, const CString&, UINT)> m_answer;
};

// Makes a stray request fail the test: whatever no inner responder answers is recorded in
// m_strict, and TearDown expects that record to be empty.
class ResponderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The worker tests rely on this, since their boxes are answered inside a wait made by the
        // UI thread.
        ASSERT_TRUE(dyvex::IsUiThread());
        dyvex::SetAppName(L"TestApp");
    }
    void TearDown() override
    {
        dyvex::SetAppName(nullptr);
        EXPECT_TRUE(m_strict.Empty()) << "unexpected requests:\n" << dyvex::WideToUtf8(std::wstring(m_strict.Describe().GetString()));
    }
    // As a fixture member it exists before a test body adds its own scopes and is destroyed after
    // they have ended, which keeps it on the outside.
    StrictResponder m_strict; // outermost: whatever reaches it was not expected
};

TEST(MessageBoxDefaultTest, TypeToDefaultAnswer)
{
    // Only the button set decides the answer; icon, default-button and modality flags change
    // nothing. MB_YESNO with MB_DEFBUTTON1 still gives IDNO, although its default button is Yes.
    // Where the set has a Cancel button, the answer is IDCANCEL.
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONINFORMATION, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1, IDNO},
        {MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL},
        {MB_CANCELTRYCONTINUE, IDCANCEL},
        {MB_OK | MB_ICONSTOP | MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL, IDOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dyvex::DefaultMessageBoxAnswer(c.type), c.answer) << "type " << c.type;
}

TEST(MessageBoxDefaultTest, UnansweredBoxIsLoggedAndDefaulted)
{
    // No responder, no provider: what an unattended run sees.
    dyvex::SetAppName(L"Dyvex");
    testing::internal::CaptureStderr();
    const int first = AfxMessageBox(L"Files are identical", MB_YESNOCANCEL);
    const int second = MessageBoxW(nullptr, L"Sure?", L"Remind", MB_YESNO | MB_ICONQUESTION);
    const int third = MessageBoxW(nullptr, L"Done", L"Report", MB_OK);
    const std::string log = testing::internal::GetCapturedStderr();
    dyvex::SetAppName(nullptr);
    EXPECT_EQ(first, IDCANCEL);
    EXPECT_EQ(second, IDNO);
    EXPECT_EQ(third, IDOK);
    // Each line is the application name, the caption and the text. AfxMessageBox takes the
    // application name as its caption, so the first line carries "Dyvex" twice.
    EXPECT_EQ(log, "Dyvex: Dyvex: Files are identical\nDyvex: Remind: Sure?\nDyvex: Report: Done\n");

    PromptRequest prompt;
    prompt.caption = L"Remind";
    prompt.message = L"Close the tab?";
    // Set beforehand so that the FALSE below proves the default path clears it: nobody saw the
    // prompt, so nobody ticked its box.
    prompt.dontAskAgain = TRUE;
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxPrompt(prompt), IDCANCEL);
    // The name was cleared above, so this "Dyvex" is the fallback name.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dyvex: Remind: Close the tab?\n");
    EXPECT_FALSE(prompt.dontAskAgain);
}

TEST_F(ResponderTest, StrictResponderRecordsWhatReachesIt)
{
    // The strict responder records the box and the caller still gets the default for MB_YESNO. The
    // caption comes from the name set in SetUp.
    EXPECT_EQ(AfxMessageBox(L"Overwrite?", MB_YESNO), IDNO);
    auto requests = m_strict.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, L"TestApp");
    EXPECT_EQ(requests[0].text, L"Overwrite?");
    EXPECT_EQ(requests[0].type, static_cast<UINT>(MB_YESNO));
    EXPECT_FALSE(requests[0].prompt);
    // Without this, TearDown would report the box as unexpected.
    m_strict.Clear(); // expected here
    EXPECT_TRUE(m_strict.Empty());
}

TEST_F(ResponderTest, NestedRespondersInnermostFirstDecliningPassesOut)
{
    std::string order;
    BoxResponder outer([&](const CString& text, const CString&, UINT) {
        order += "outer ";
        return IDYES;
    });
    // Declared after the responder it refers to, so it is destroyed first and no request can reach
    // a dead responder.
    ScopedResponder outerScope(outer);
    {
        BoxResponder inner([&](const CString& text, const CString&, UINT) {
            order += "inner ";
            // Only "pass" is declined. The outer responder then answers IDYES, while "mine" stops
            // here with IDNO.
            return text == L"pass" ? IModalResponder::kNotHandled : IDNO;
        });
        ScopedResponder innerScope(inner);
        EXPECT_EQ(MessageBoxW(nullptr, L"mine", L"c", MB_YESNO), IDNO);
        EXPECT_EQ(order, "inner ");
        order.clear();
        EXPECT_EQ(MessageBoxW(nullptr, L"pass", L"c", MB_YESNO), IDYES);
        EXPECT_EQ(order, "inner outer ");
        order.clear();
    }
    // The inner scope has ended, so the same "mine" that got IDNO before now gets IDYES from the
    // outer responder.
    EXPECT_EQ(MessageBoxW(nullptr, L"mine", L"c", MB_YESNO), IDYES);
    EXPECT_EQ(order, "outer ");
}

TEST_F(ResponderTest, BoxFromAWorkerIsAnsweredOnTheUiThread)
{
    const DWORD ui = GetCurrentThreadId();
    DWORD answeredOn = 0;
    CString seenCaption;
    // IDOK is given only for the exact text and type, so the worker's exit code also proves that
    // both arrived unchanged. The captured locals are written on the UI thread, which is the
    // test's own thread, and need no lock.
    BoxResponder responder([&](const CString& text, const CString& caption, UINT type) {
        answeredOn = GetCurrentThreadId();
        seenCaption = caption;
        return text == L"Parse failed" && type == MB_OKCANCEL ? IDOK : IDCANCEL;
    });
    ScopedResponder scope(responder);
    DWORD workerId = 0;
    HANDLE worker = dyvex::test::StartThread([] { return static_cast<DWORD>(AfxMessageBox(L"Parse failed", MB_OKCANCEL)); },
                                             0, &workerId);
    // A plain join: the box reaches the UI thread inside the wait, and the worker gets
    // the answer.
    EXPECT_EQ(Join(worker), static_cast<DWORD>(IDOK));
    EXPECT_EQ(answeredOn, ui);
    EXPECT_NE(answeredOn, workerId);
    EXPECT_EQ(seenCaption, L"TestApp");
}

TEST_F(ResponderTest, PromptFromAWorkerCarriesTheCheckBoxBack)
{
    class PromptResponder : public IModalResponder {
    public:
        // The request is changed in place, and the worker reads dontAskAgain from its own request
        // once AfxPrompt returns.
        int OnPrompt(PromptRequest& request) override
        {
            onThread = GetCurrentThreadId();
            kind = request.kind;
            request.dontAskAgain = TRUE;
            return IDOK;
        }
        DWORD onThread = 0;
        UINT kind = 0;
    } responder;
    ScopedResponder scope(responder);
    // Written by the worker and read only after Join, so the two accesses cannot overlap.
    BOOL dontAsk = FALSE;
    HANDLE worker = dyvex::test::StartThread([&] {
        PromptRequest request;
        request.kind = 470;
        request.caption = L"Remind";
        request.message = L"No more differences.";
        request.checkText = L"Don't prompt";
        int answer = AfxPrompt(request);
        dontAsk = request.dontAskAgain;
        return static_cast<DWORD>(answer);
    });
    EXPECT_EQ(Join(worker), static_cast<DWORD>(IDOK));
    EXPECT_TRUE(dontAsk);
    EXPECT_EQ(responder.onThread, GetCurrentThreadId());
    EXPECT_EQ(responder.kind, 470u);
}

TEST_F(ResponderTest, BoxTextFromTheStringTable)
{
    // Returning false means the id is unknown; only 61000 has a text here.
    dyvex::SetStringTableLookup([](UINT id, std::wstring& out) {
        if (id != 61000)
            return false;
        out = L"From the table";
        return true;
    });
    CString seen;
    BoxResponder responder([&](const CString& text, const CString&, UINT) {
        seen = text;
        return IDOK;
    });
    ScopedResponder scope(responder);
    // The id is turned into text before the responder is asked, so the responder sees the string
    // and not the number.
    EXPECT_EQ(AfxMessageBox(61000), IDOK);
    dyvex::SetStringTableLookup(nullptr);
    EXPECT_EQ(seen, L"From the table");
}

// Answers one metric and one colour and returns false for the others, which sends the caller back
// to the fixed values. The counter rises and falls with the wait cursor, so 0 means that begins
// and ends balance.
class FixedProvider : public dyvex::IUiProvider {
public:
    int MessageBox(HWND, const CString&, const CString&, UINT) override { return IDRETRY; }
    int Prompt(PromptRequest&) override { return IDOK; }
    void BeginWaitCursor() override { ++waits; }
    void EndWaitCursor() override { --waits; }
    bool SystemMetric(int index, int& value) override
    {
        if (index != SM_CXVSCROLL)
            return false;
        value = 12;
        return true;
    }
    bool SysColor(int index, COLORREF& value) override
    {
        if (index != COLOR_WINDOW)
            return false;
        value = RGB(1, 2, 3);
        return true;
    }
    int waits = 0;
};

TEST(UiProviderTest, FixedValuesUntilAProviderGivesLiveOnes)
{
    // These values hold while no provider is installed. An index without a fixed value, such as
    // 9999, gives 0.
    const struct {
        int index;
        int value;
    } metrics[] = {{SM_CXVSCROLL, 17}, {SM_CYVSCROLL, 17}, {SM_CXHSCROLL, 17}, {SM_CYHSCROLL, 17},
                   {SM_CXSMICON, 16},  {SM_CYSMICON, 16},  {SM_CXICON, 32},    {SM_CYICON, 32},
                   {SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CXDRAG, 4},   {SM_CYDRAG, 4},
                   {SM_CXMENUCHECK, 15}, {SM_CYMAXIMIZED, 1056}, {9999, 0}};
    for (const auto& m : metrics)
        EXPECT_EQ(GetSystemMetrics(m.index), m.value) << "metric " << m.index;
    const struct {
        int index;
        COLORREF value;
    } colours[] = {{COLOR_SCROLLBAR, RGB(200, 200, 200)}, {COLOR_WINDOW, RGB(255, 255, 255)},
                   {COLOR_WINDOWTEXT, RGB(0, 0, 0)},      {COLOR_HIGHLIGHT, RGB(0, 120, 215)},
                   {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_BTNFACE, RGB(240, 240, 240)},
                   {COLOR_GRAYTEXT, RGB(109, 109, 109)},  {COLOR_3DSHADOW, RGB(160, 160, 160)},
                   {COLOR_3DHILIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(105, 105, 105)},
                   {COLOR_3DLIGHT, RGB(227, 227, 227)},   {COLOR_INFOBK, RGB(255, 255, 225)},
                   {COLOR_WINDOWFRAME, RGB(100, 100, 100)}};
    for (const auto& c : colours)
        EXPECT_EQ(GetSysColor(c.index), c.value) << "colour " << c.index;

    FixedProvider provider;
    // The provider is a local passed by address, so it must be taken out again before this test
    // returns.
    dyvex::SetUiProvider(&provider);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 12);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16); // not known to it: the fixed value
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_SCROLLBAR), RGB(200, 200, 200));
    // The default for MB_RETRYCANCEL would be IDCANCEL, so IDRETRY can only come from the
    // provider.
    EXPECT_EQ(MessageBoxW(nullptr, L"t", L"c", MB_RETRYCANCEL), IDRETRY); // no responder: the UI answers
    {
        // The constructor begins the wait and the destructor ends it, hence 1 inside the block and
        // 0 after it.
        CWaitCursor wait;
        EXPECT_EQ(provider.waits, 1);
    }
    EXPECT_EQ(provider.waits, 0);
    dyvex::SetUiProvider(nullptr);
}

TEST(UiProviderTest, AppNameDefaultsToTheTitleString)
{
    dyvex::SetAppName(nullptr);
    EXPECT_EQ(dyvex::GetAppName(), L"Dyvex");
    dyvex::SetStringTableLookup([](UINT id, std::wstring& out) {
        if (id != AFX_IDS_APP_TITLE)
            return false;
        out = L"Titled";
        return true;
    });
    // The name changes without another SetAppName, so the title string is looked up afresh and not
    // remembered from the first call.
    EXPECT_EQ(dyvex::GetAppName(), L"Titled");
    dyvex::SetStringTableLookup(nullptr);
}

} // namespace
