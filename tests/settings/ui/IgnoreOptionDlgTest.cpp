// The ignore-options dialog (every click reaches "GIO", Cancel gives it back) and the
// expression list (in-place editing, duplicates and illegal expressions refused,
// enable, disable, delete, Save and Cancel).
#include <gtest/gtest.h>

#include "controls/EditBrowseCtrlEx.h"
#include "platform/base/Styles.h"
#include "settings/ui/IgnoreOptionDlg.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

class IgnoreOptions : public OptionsFixture {};

// Takes each box through both ways of closing the dialog. The option has to follow a click while
// the dialog is still open, and only the closing button decides whether the change stays.
TEST_F(IgnoreOptions, EveryBoxShowsAndTogglesItsBitAtOnce)
{
    for (const auto& box : CIgnoreOptionDlg::Boxes()) {
        SCOPED_TRACE(box.controlId);
        for (int button : {IDOK, IDCANCEL}) {
            // Two bits are set at the start, so a box can begin checked or clear, and XOR gives
            // the expected value after a click in both cases.
            const DWORD start = IGNORE_CURLY_BRACES | IGNORE_CASE;
            settings->GIO = start;
            CIgnoreOptionDlg dlg(true, nullptr);
            ScriptedResponder responder;
            // The callback runs inside DoModal while the dialog is open, so it is handed over
            // beforehand. The value it returns becomes the result of DoModal.
            responder.OnNextDialog([&](DialogRequest& request) {
                const bool shown = IsDlgButtonChecked(request.hwnd, box.controlId) == BST_CHECKED;
                EXPECT_EQ(shown, (start & box.bit) != 0);
                Press(request.hwnd, box.controlId);
                EXPECT_EQ(settings->GIO, start ^ box.bit) << "the option follows the click";
                // Together with the first click these make three, an odd number, so the bit ends
                // up flipped. OK keeps start ^ box.bit, while Cancel goes back to start.
                Press(request.hwnd, box.controlId);
                Press(request.hwnd, box.controlId);
                return button;
            });
            EXPECT_EQ(dlg.DoModal(), button);
            EXPECT_EQ(settings->GIO, button == IDOK ? start ^ box.bit : start);
        }
    }
}

TEST_F(IgnoreOptions, CancelAfterSeveralClicksRestoresTheValueAtConstruction)
{
    settings->GIO = IGNORE_WHITE_SPACE;
    CIgnoreOptionDlg dlg(true, nullptr);
    settings->GIO = IGNORE_NUMBERS;  // changed after construction: Cancel still restores the first
    ScriptedResponder responder;
    responder.OnNextDialog([&](DialogRequest& request) {
        // Three different boxes are clicked, so undoing just the last click would not be enough:
        // Cancel has to restore the whole saved value.
        Press(request.hwnd, 1190);
        Press(request.hwnd, 1196);
        Press(request.hwnd, 1200);
        return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_EQ(settings->GIO, static_cast<DWORD>(IGNORE_WHITE_SPACE));
}

TEST_F(IgnoreOptions, MovedSectionsBoxIsDisabledOutsideCodeModeButShowsItsBit)
{
    for (bool codeMode : {false, true}) {
        // The bit is set in both rounds, so the box must show it even while it is greyed out and
        // cannot be changed.
        settings->GIO = IGNORE_MOVED_SECTIONS;
        CIgnoreOptionDlg dlg(codeMode, nullptr);
        ScriptedResponder responder;
        responder.OnNextDialog([&](DialogRequest& request) {
            HWND box = GetDlgItem(request.hwnd, CIgnoreOptionDlg::kMovedSectionsBox);
            EXPECT_EQ(IsWindowEnabled(box) != FALSE, codeMode);
            EXPECT_EQ(IsDlgButtonChecked(request.hwnd, CIgnoreOptionDlg::kMovedSectionsBox),
                      static_cast<UINT>(BST_CHECKED));
            return IDOK;
        });
        dlg.DoModal();
    }
}

class IgnoreRegEx : public OptionsFixture {
protected:
    // The list takes over the new entry; the test does not delete it.
    void AddEntry(LPCWSTR expression, bool enabled)
    {
        auto* e = new TRegExEntry;
        // Not 0, so that a later test can see Save resetting the id to 0.
        e->id = 7;
        e->enabled = enabled;
        e->expression = expression;
        settings->m_RegExList.AddTail(e);
    }
    // Gives each saved entry as its expression with "+" in front if enabled and "-" if disabled,
    // so that one comparison covers text, state and order.
    std::vector<CString> Saved() const
    {
        std::vector<CString> list;
        for (POSITION pos = settings->m_RegExList.GetHeadPosition(); pos;) {
            const TRegExEntry* e = settings->m_RegExList.GetNext(pos);
            list.push_back((e->enabled ? L"+" : L"-") + e->expression);
        }
        return list;
    }
    // Types text into the editor of a row and ends the edit as Enter does.
    void EditRow(CRegExListCtrl& list, int row, LPCWSTR text)
    {
        list.OpenEditor(row);
        // In a helper, ASSERT_NE returns only from the helper, so the calling test carries on with
        // its own checks after a failure here.
        ASSERT_NE(list.GetEditor(), nullptr);
        list.GetEditor()->SetWindowText(text);
        // A first argument of 0 accepts the typed text; 1 discards it, as Escape does.
        list.SendMessage(ID_MSG_LABEL_KILL_FOCUS, 0, 0);
    }
    // The dialog lives only as long as this call, so drive does all its work with it from inside
    // DoModal. The responder belongs to the test, which can queue answers before the call and look
    // at the questions asked after it.
    void Run(ScriptedResponder& responder, const std::function<int(CDlgIgnoreRegEx&, HWND)>& drive)
    {
        CDlgIgnoreRegEx dlg;
        responder.OnNextDialog([&](DialogRequest& request) { return drive(dlg, request.hwnd); });
        dlg.DoModal();
    }
};

TEST_F(IgnoreRegEx, RowsShowTheListWithBoldForEnabled)
{
    AddEntry(L"foo[0-9]+", true);
    AddEntry(L"bar", false);
    ScriptedResponder responder;
    Run(responder, [&](CDlgIgnoreRegEx& dlg, HWND) {
        CRegExListCtrl& list = dlg.List();
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetItemText(0, 1), CString(L"foo[0-9]+"));
        // The item data carries the enabled state: 1 for enabled, 0 for disabled.
        EXPECT_EQ(list.GetItemData(1), 0u);
        EXPECT_NE(list.OnGetCellFont(0, 1), nullptr);
        // Null means that the row has no font of its own, so only enabled rows stand out.
        EXPECT_EQ(list.OnGetCellFont(1, 1), nullptr);
        EXPECT_EQ(list.OnGetCellBkColor(1, 1), RGB(227, 241, 253));
        // Row 2 lies past the last of the two rows, so the colour has to come from the index alone
        // and not from an entry.
        EXPECT_EQ(list.OnGetCellBkColor(2, 1), RGB(255, 255, 255));
        return IDCANCEL;
    });
}

TEST_F(IgnoreRegEx, EditsAreCheckedForDuplicatesAndLegality)
{
    struct Case {
        LPCWSTR typed;
        LPCWSTR shown;    // the cell after the edit
        LPCWSTR message;  // null for none
    };
    const Case cases[] = {
        {L"baz\\d", L"baz\\d", nullptr},
        {L"ABC", L"old", L"The regular expression has existed.\n"},  // another row, other case
        {L"(unclosed", L"old", L"Illegal regular expression: (unclosed"},
        {L"[z-a]", L"old", L"Illegal regular expression: [z-a]"},
        {L"old", L"old", nullptr},  // its own text is no duplicate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case needs the same two rows, "abc" and "old", so the list is rebuilt. The edit is
        // made in row 1: "ABC" clashes with row 0 because case is ignored, and a refused text
        // leaves "old" in the cell.
        settings->m_RegExList.DeleteAll();
        AddEntry(L"abc", true);
        AddEntry(L"old", true);
        ScriptedResponder responder;
        // An answer is queued only where a message is expected, and the count of questions below
        // shows that the other cases raised none.
        if (c.message)
            responder.Answer(IDOK);
        Run(responder, [&](CDlgIgnoreRegEx& dlg, HWND) {
            EditRow(dlg.List(), 1, c.typed);
            EXPECT_EQ(dlg.List().GetItemText(1, 1), CString(c.shown));
            return IDCANCEL;
        });
        ASSERT_EQ(responder.asked.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(responder.asked[0].text, CString(c.message));
        }
    }
}

TEST_F(IgnoreRegEx, EscapeDropsTheEditedText)
{
    AddEntry(L"abc", true);
    ScriptedResponder responder;
    Run(responder, [&](CDlgIgnoreRegEx& dlg, HWND) {
        CRegExListCtrl& list = dlg.List();
        list.OpenEditor(0);
        list.GetEditor()->SetWindowText(L"changed");
        list.SendMessage(ID_MSG_LABEL_KILL_FOCUS, 1, 0);
        EXPECT_EQ(list.GetItemText(0, 1), CString(L"abc"));
        // The editor object stays after an edit ends and is merely hidden, so its visibility is
        // checked and not its pointer.
        EXPECT_FALSE(list.GetEditor()->IsWindowVisible());
        return IDCANCEL;
    });
}

TEST_F(IgnoreRegEx, DoubleClickBelowTheRowsAddsAnEnabledRowAndEmptyRowsAreNotSaved)
{
    AddEntry(L"abc", false);
    ScriptedResponder responder;
    Run(responder, [&](CDlgIgnoreRegEx& dlg, HWND hwnd) {
        CRegExListCtrl& list = dlg.List();
        CRect client;
        list.GetClientRect(&client);
        // Five pixels above the bottom edge is well below the only row, so the double click lands
        // on empty space and adds row 1.
        h->DoubleClick(list.m_hWnd, {client.Width() / 2, client.Height() - 5});
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetItemData(1), 1u);
        // The calls below need an editor. ASSERT_NE cannot be used here, because it returns no
        // value and this callback has to return an int.
        if (!list.GetEditor()) {
            ADD_FAILURE() << "no editor";
            return IDCANCEL;
        }
        EXPECT_TRUE(list.GetEditor()->IsWindowVisible());
        EXPECT_EQ(list.GetEditedRow(), 1);
        // A second new row, typed into, and the first left empty.
        list.SendMessage(ID_MSG_LABEL_KILL_FOCUS, 0, 0);
        list.AddRowAndEdit();
        list.GetEditor()->SetWindowText(L"x+y");
        // Save is pressed while the editor is still open, so the text being typed must be taken
        // over first. Row 1 is empty and is left out, which leaves "abc" and "x+y".
        Press(hwnd, CDlgIgnoreRegEx::kSaveButton);
        return IDCANCEL;
    });
    EXPECT_EQ(Saved(), (std::vector<CString>{L"-abc", L"+x+y"}));
    EXPECT_EQ(settings->m_RegExList.GetHead()->id, 0) << "saved entries get id 0";
}

TEST_F(IgnoreRegEx, EnableDisableDeleteAndSaveThenCancel)
{
    // Starts as +one, -two, +three. Enabling row 1 and disabling row 2 gives +one, +two, -three;
    // deleting rows 0 and 2 then leaves +two.
    AddEntry(L"one", true);
    AddEntry(L"two", false);
    AddEntry(L"three", true);
    ScriptedResponder responder;
    Run(responder, [&](CDlgIgnoreRegEx& dlg, HWND hwnd) {
        CRegExListCtrl& list = dlg.List();
        auto select = [&](std::initializer_list<int> rows) {
            // The commands act on the selected rows, so any earlier selection is cleared before
            // the new one is made.
            for (int i = 0; i < list.GetItemCount(); ++i)
                list.SetItemState(i, 0, LVIS_SELECTED);
            for (int r : rows)
                list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        };
        select({1});
        // The command is sent straight to the list, so no context menu has to open and wait for
        // input.
        list.SendMessage(WM_COMMAND, CRegExListCtrl::kEnableCommand, 0);
        select({2});
        list.SendMessage(WM_COMMAND, CRegExListCtrl::kDisableCommand, 0);
        Press(hwnd, CDlgIgnoreRegEx::kSaveButton);
        EXPECT_EQ(Saved(), (std::vector<CString>{L"+one", L"+two", L"-three"}));
        select({0, 2});
        list.SendMessage(WM_COMMAND, CRegExListCtrl::kDeleteCommand, 0);
        EXPECT_EQ(list.GetItemCount(), 3) << "deleted rows stay until Save";
        Press(hwnd, CDlgIgnoreRegEx::kSaveButton);
        EXPECT_EQ(Saved(), (std::vector<CString>{L"+two"}));
        // After the save, "two" is the only row left and has index 0. Disabling it is not saved,
        // so Cancel drops that change and the list stays at +two.
        select({0});
        list.SendMessage(WM_COMMAND, CRegExListCtrl::kDisableCommand, 0);
        return IDCANCEL;  // after Save: the saved list stays
    });
    EXPECT_EQ(Saved(), (std::vector<CString>{L"+two"}));
}

TEST_F(IgnoreRegEx, ApplySavesAndCloses)
{
    AddEntry(L"one", true);
    ScriptedResponder responder;
    Run(responder, [&](CDlgIgnoreRegEx& dlg, HWND hwnd) {
        EditRow(dlg.List(), 0, L"uno");
        // Apply has already saved and closed the dialog at this point, so the IDCANCEL returned
        // next must not undo the edit.
        Press(hwnd, CDlgIgnoreRegEx::kApplyButton);
        return IDCANCEL;
    });
    EXPECT_EQ(Saved(), (std::vector<CString>{L"+uno"}));
}

TEST_F(IgnoreRegEx, ContextMenuOffersWhatTheSelectionNeeds)
{
    struct Case {
        bool enabled, disabled;
        std::vector<UINT> ids;
    };
    // The flags tell whether the selection contains enabled and disabled rows. Disabled rows call
    // for 1264 (Enable) and enabled rows for 1265, while 1091 is offered in all three cases. With
    // only enabled rows there is nothing to enable, so 1264 is missing.
    const Case cases[] = {
        {true, true, {1264, 1265, 1091}},
        {true, false, {1265, 1091}},
        {false, true, {1264, 1091}},
    };
    for (const Case& c : cases) {
        std::vector<UINT> ids;
        for (const auto& [id, text] : CRegExListCtrl::MenuCommands(c.enabled, c.disabled))
            ids.push_back(id);
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_EQ(CRegExListCtrl::MenuCommands(true, true)[0].second, CString(L"Enable"));
}

} // namespace
} // namespace dyvex::test
