// The Popular page's style list: choosing, New, Rename, Del and Reset All change the
// live list; Cancel gives back the list and the current style from before the sheet.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "res/Resource.h"
#include "settings/ui/OptionPages.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

// Works the page through window messages and checks the settings object while the sheet is open
// and again after it closes. The fixture extends the style list to Default, Night and Paper, so
// combo index 0, 1 and 2 stand for them in that order. A test opens the sheet with RunSheet, acts
// inside the callback and ends by pressing OK or Cancel there. Answers to the name dialog and to
// message boxes have to be queued on the ScriptedResponder before the button press that brings
// them up.
constexpr int kPopularPage = 2;

class PopularPage : public OptionsFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the loop below copies the head of a style list that
        // must already exist.
        OptionsFixture::SetUp();
        for (LPCWSTR name : {L"Night", L"Paper"}) {
            auto* style = new CVxStyleItem;
            // Both names are written after Copy, so that whatever Copy brings over from the head
            // cannot replace them.
            style->Copy(*settings->m_StyleList.GetHead());
            style->m_strName = name;
            style->m_strInternalName = name;
            // The list holds the raw pointer, and the fixture does not delete it. Appending keeps
            // Default at the head, where the tests expect it.
            settings->m_StyleList.AddTail(style);
        }
    }
    std::vector<CString> Names() const
    {
        std::vector<CString> names;
        // GetNext returns the item at pos and moves pos on, to null after the last item. An empty
        // list gives an empty vector.
        for (POSITION pos = settings->m_StyleList.GetHeadPosition(); pos;)
            names.push_back(settings->m_StyleList.GetNext(pos)->m_strName);
        return names;
    }
    static void Choose(HWND page, int index)
    {
        // CB_SETCURSEL raises no CBN_SELCHANGE, so the notification is sent by hand. The selection
        // goes first, or a handler reading it would find the old index.
        SendDlgItemMessageW(page, COpPagePopular::kStyleList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(COpPagePopular::kStyleList, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, COpPagePopular::kStyleList)));
    }
    // The name dialog answers with that name.
    static void TypeName(ScriptedResponder& responder, LPCWSTR name)
    {
        // This queues the answer and returns; the lambda runs when the dialog opens. It captures
        // the pointer and not the text, so the string must still exist then. Callers pass
        // literals.
        responder.OnNextDialog([name](DialogRequest& request) {
            SetDlgItemTextW(request.hwnd, IDC_EDIT_NAME, name);
            return IDOK;
        });
    }
};

TEST_F(PopularPage, ChoosingAStyleIsLiveAndCancelPutsItBack)
{
    RunSheet(kPopularPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        Choose(page, 2);
        EXPECT_EQ(settings->GeneralDefaultStyle, CString(L"Paper"));
        EXPECT_EQ(settings->m_pCurrentStyle->m_strName, CString(L"Paper"));
        // One choice gives exactly one refresh; a second would mean that the change was handled
        // twice.
        EXPECT_EQ(frame.refreshActive, 1);
        Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(settings->GeneralDefaultStyle, CString(L"Default"));
    EXPECT_EQ(settings->m_pCurrentStyle->m_strName, CString(L"Default"));
    // The pointer is compared as well as the name: the current style must be the object in the
    // restored list, not another one that is also called Default.
    EXPECT_EQ(settings->m_pCurrentStyle, settings->m_StyleList.GetHead());
    EXPECT_FALSE(FileWritten());
}

TEST_F(PopularPage, NewStyleRefusesEmptyAndExistingNames)
{
    struct Case {
        LPCWSTR name;
        // Null means that the name is accepted and no box appears.
        LPCWSTR message;
    };
    // "default" is refused because of "Default", so the comparison ignores case. The accepted name
    // stands last because the settings live on from one round to the next.
    const Case cases[] = {
        {L"", L"The style name cannot be empty."},
        {L"default", L"The name \"default\" exists."},
        {L"Mine", nullptr},
    };
    for (const Case& c : cases) {
        ScriptedResponder responder;
        RunSheet(kPopularPage, responder, [&](HWND sheet) {
            TypeName(responder, c.name);
            if (c.message)
                responder.Answer(IDOK);
            Press(ShownPage(sheet), COpPagePopular::kNewButton);
            // OK is pressed in the refused rounds too, so a style added by mistake would be kept
            // and show up in the list checked at the end.
            Press(sheet, IDOK);
        });
        const size_t boxes = c.message ? 1u : 0u;
        // Fatal on a wrong count, because asked[0] is read next.
        ASSERT_EQ(responder.asked.size(), boxes);
        if (c.message) {
            EXPECT_EQ(responder.asked[0].text, CString(c.message));
        }
    }
    // The new style was kept by OK, after "Default", sorted with the others.
    EXPECT_EQ(Names(), (std::vector<CString>{L"Default", L"Mine", L"Night", L"Paper"}));
    EXPECT_EQ(settings->GeneralDefaultStyle, CString(L"Mine"));
    EXPECT_TRUE(FileWritten());
}

TEST_F(PopularPage, NewAndRenameAskThroughTheNameDialog)
{
    struct Case {
        int button;
        LPCWSTR firstName; // what the name field shows when the dialog opens
        int answer;
        std::vector<CString> names; // the style list after the answer
    };
    // Night is chosen at the start of each row. A rename keeps the style's place: Typed stands
    // between Default and Paper, although sorting would put it last.
    const Case cases[] = {
        {COpPagePopular::kNewButton, L"", IDOK, {L"Default", L"Night", L"Paper", L"Typed"}},
        {COpPagePopular::kNewButton, L"", IDCANCEL, {L"Default", L"Night", L"Paper"}},
        {COpPagePopular::kRenameButton, L"Night", IDOK, {L"Default", L"Typed", L"Paper"}},
        {COpPagePopular::kRenameButton, L"Night", IDCANCEL, {L"Default", L"Night", L"Paper"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.answer);
        ScriptedResponder responder;
        RunSheet(kPopularPage, responder, [&](HWND sheet) {
            HWND page = ShownPage(sheet);
            Choose(page, 1);
            responder.OnNextDialog([&](DialogRequest& request) {
                // New and Rename are expected to open the same template with the same caption and
                // label; what differs is the name first shown in the field.
                EXPECT_EQ(request.templateId, static_cast<UINT>(IDD_EDIT_NAME));
                wchar_t text[64] = {};
                GetWindowTextW(request.hwnd, text, 64);
                EXPECT_EQ(CString(text), CString(L"New a style:"));
                GetDlgItemTextW(request.hwnd, IDC_EDIT_NAME_LABEL, text, 64);
                EXPECT_EQ(CString(text), CString(L"Name:"));
                GetDlgItemTextW(request.hwnd, IDC_EDIT_NAME, text, 64);
                EXPECT_EQ(CString(text), CString(c.firstName));
                // The text is typed even when the answer is IDCANCEL, which shows that a cancelled
                // dialog's text is dropped.
                SetDlgItemTextW(request.hwnd, IDC_EDIT_NAME, L"Typed");
                return c.answer;
            });
            Press(page, c.button);
            EXPECT_EQ(Names(), c.names);
            const bool named = c.answer == IDOK;
            EXPECT_EQ(settings->GeneralDefaultStyle, CString(named ? L"Typed" : L"Night"));
            // Cancel brings back the three fixture styles, so the next row starts from the same
            // list.
            Press(sheet, IDCANCEL);
        });
        EXPECT_TRUE(responder.asked.empty());
    }
}

TEST_F(PopularPage, RenameAndDeleteRefuseTheDefaultStyle)
{
    ScriptedResponder responder;
    RunSheet(kPopularPage, responder, [&](HWND sheet) {
        // No style is chosen first: the sheet opens on Default, the current style, and both
        // buttons act on it.
        HWND page = ShownPage(sheet);
        responder.Answer(IDOK);
        Press(page, COpPagePopular::kRenameButton);
        responder.Answer(IDOK);
        Press(page, COpPagePopular::kDeleteButton);
        Press(sheet, IDCANCEL);
    });
    ASSERT_EQ(responder.asked.size(), 2u);
    EXPECT_EQ(responder.asked[0].text, CString(L"The style name \"Default\" cannot be modified."));
    EXPECT_EQ(responder.asked[1].text, CString(L"The style \"Default\" cannot be deleted."));
}

TEST_F(PopularPage, DeletingTheLastSelectsTheOneBeforeAndCancelRestoresAll)
{
    ScriptedResponder responder;
    RunSheet(kPopularPage, responder, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        // Index 2 is Paper, the last entry. With nothing after it, the choice has to fall back to
        // index 1, Night.
        Choose(page, 2);
        Press(page, COpPagePopular::kDeleteButton);
        EXPECT_EQ(Names(), (std::vector<CString>{L"Default", L"Night"}));
        EXPECT_EQ(settings->GeneralDefaultStyle, CString(L"Night"));
        EXPECT_EQ(SendDlgItemMessageW(page, COpPagePopular::kStyleList, CB_GETCURSEL, 0, 0), 1);
        // A rename on top of the deletion gives Cancel two different changes to undo.
        TypeName(responder, L"Dusk");
        Press(page, COpPagePopular::kRenameButton);
        EXPECT_EQ(Names(), (std::vector<CString>{L"Default", L"Dusk"}));
        Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(Names(), (std::vector<CString>{L"Default", L"Night", L"Paper"}));
    EXPECT_EQ(settings->m_pCurrentStyle->m_strName, CString(L"Default"));
}

TEST_F(PopularPage, ResetAllWithoutStylesFileLeavesTheBuiltInStyle)
{
    RunSheet(kPopularPage, [&](HWND sheet) {
        Press(ShownPage(sheet), COpPagePopular::kResetButton);
        EXPECT_EQ(Names(), (std::vector<CString>{L"Default"}));
        Press(sheet, IDOK);
    });
    EXPECT_EQ(Names(), (std::vector<CString>{L"Default"}));
    // After the reset the current style must point into the list as it now stands, not at a style
    // that was removed.
    EXPECT_EQ(settings->m_pCurrentStyle, settings->m_StyleList.GetHead());
}

// The hook lambda captures nothing, so it reports through these two globals.
int g_tooltipCalls = 0;
// Starts as true, so the check for false can pass only if the hook has run.
bool g_tooltipExtended = true;

TEST_F(PopularPage, TooltipCallbackRunsWhenTheBoxChanges)
{
    g_tooltipCalls = 0;
    CAppSettings::SetExtendedTooltipHook([](bool extended) {
        ++g_tooltipCalls;
        g_tooltipExtended = extended;
    });
    settings->GeneralExtendedTip = 1;
    RunSheet(kPopularPage, [&](HWND sheet) {
        // Control 1088 turns the 1 set above into 0.
        Press(ShownPage(sheet), 1088);
        Press(sheet, IDOK);
    });
    // The hook is set through a static function and would outlive this test, so it is taken out
    // before the checks.
    CAppSettings::SetExtendedTooltipHook(nullptr);
    EXPECT_EQ(settings->GeneralExtendedTip, 0);
    EXPECT_GE(g_tooltipCalls, 1);
    EXPECT_FALSE(g_tooltipExtended);
    EXPECT_TRUE(FileWritten());
}

} // namespace
} // namespace dyvex::test
