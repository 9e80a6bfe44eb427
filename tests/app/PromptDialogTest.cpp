// The prompt dialog driven offscreen: button texts for both kinds, the box taken only
// on OK, and the main frame's Close Active Tab that asks through it.
#include <gtest/gtest.h>

#include "app/ui/DlgPromptMessage.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

CString Text(HWND dialog, int id)
{
    CString text;
    CWnd::FromHandle(dialog)->GetDlgItemText(id, text);
    return text;
}

// Ticks the box, then presses the button.
std::function<int(dyvex::DialogRequest&)> TickAndPress(int button, CString* okText = nullptr)
{
    return [button, okText](dyvex::DialogRequest& request) {
        if (okText)
            *okText = Text(request.hwnd, IDOK) + L"|" + Text(request.hwnd, IDCANCEL);
        CWnd::FromHandle(request.hwnd)->CheckDlgButton(IDC_DONT_PROMPT, BST_CHECKED);
        return button;
    };
}

} // namespace

TEST(PromptDialog, TheBoxCountsOnlyWhenConfirmed)
{
    UiTestHarness::Get();
    struct Case {
        bool okCancel;
        int button;
        const wchar_t* labels;
        int result;
        BOOL dontPrompt;
    } cases[] = {
        {false, IDOK, L"&Yes|&No", IDOK, TRUE},
        {false, IDCANCEL, L"&Yes|&No", IDCANCEL, FALSE},
        {true, IDOK, L"OK|Cancel", IDOK, TRUE},
        {true, IDCANCEL, L"OK|Cancel", IDCANCEL, FALSE},
    };
    for (const Case& c : cases) {
        ScriptedResponder responder;
        CString labels;
        responder.OnNextDialog(TickAndPress(c.button, &labels));
        CDlgPromptMessage dialog(L"Remind", L"Do it?", L"Don't prompt", nullptr, c.okCancel);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(labels, CString(c.labels));
        EXPECT_EQ(dialog.GetDontPrompt(), c.dontPrompt);
    }
}

TEST(PromptDialog, ConfirmSwitchesTheOptionOffOnlyAfterYes)
{
    UiTestHarness::Get();
    int option = 1;
    {
        ScriptedResponder responder;
        responder.OnNextDialog(TickAndPress(IDCANCEL));
        EXPECT_FALSE(CDlgPromptMessage::Confirm(option, L"Remind", L"Close?", L"Don't prompt"));
        EXPECT_EQ(option, 1);
    }
    {
        ScriptedResponder responder;
        responder.OnNextDialog(TickAndPress(IDOK));
        EXPECT_TRUE(CDlgPromptMessage::Confirm(option, L"Remind", L"Close?", L"Don't prompt"));
        EXPECT_EQ(option, 0);
    }
    // Off: no dialog at all (the responder would fail the test on one).
    ScriptedResponder none;
    EXPECT_TRUE(CDlgPromptMessage::Confirm(option, L"Remind", L"Close?", L"Don't prompt"));
}
