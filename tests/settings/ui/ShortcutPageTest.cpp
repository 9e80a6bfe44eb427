// The Shortcuts page: key combinations captured into the rows, the context command that
// empties a row, a combination another command holds asked about on release, Default
// from the built-in list, and OK writing the manager and rebuilding the accelerators.
#include <gtest/gtest.h>

#include "platform/base/Styles.h"
#include "settings/ui/OptionPages.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

// The toolkit's key codes the harness types.
namespace Qt {
// Types keys into the shortcut list and checks its rows, then the shortcut manager behind them.
// The fixture gives row 0 to Open without a key and row 1 to Save with Ctrl + S; a third command
// has no name and gets no row. The rows are a working copy, so tests read them inside the callback
// and look for changes in the manager after OK. Run gives the list the focus, and a row has to be
// selected before keys are typed.
constexpr int Key_Shift = 0x01000020;
constexpr int Key_Control = 0x01000021;
constexpr int Key_F5 = 0x01000034;
constexpr int Key_F9 = 0x01000038;
constexpr int Key_Delete = Key::Delete;
constexpr int Key_O = 0x4F;
constexpr int Key_S = 0x53;
} // namespace Qt

constexpr int kOpen = 100;
constexpr int kSave = 101;
constexpr int kHidden = 102;

class ShortcutPage : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        CShortcutManager& m = settings->m_ShortcutManager;
        m.AddCommand(0, L"File -> Open", kOpen);
        m.AddCommand(0, L"File -> Save", kSave);
        m.AddCommand(0, L"", kHidden);
        CShortcutManager::FindByCommand(m.m_CommandList, kSave)->ParseKeyText(L"Ctrl + S");
        // The list takes the raw pointer, and the fixture does not delete it. Save gets no
        // built-in entry on purpose: the Default button is expected to leave its row empty.
        auto* def = new TShortcutEntry;
        def->commandId = kOpen;
        def->ParseKeyText(L"F5");
        m.m_DefaultList.AddTail(def);
    }
    // Runs the sheet on the Shortcuts page with the list focused.
    void Run(ScriptedResponder& responder, const std::function<void(CShortCutListCtrl&, HWND sheet)>& drive)
    {
        RunSheet(10, responder, [&](HWND sheet) {
            // FromHandlePermanent gives the C++ object already attached to the window. A temporary
            // wrapper would be a plain CWnd, and the cast would then give null.
            auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
            auto* page = dynamic_cast<COpPageShortCutMgr*>(s->GetActivePage());
            ASSERT_NE(page, nullptr);
            // Typed keys go to the window with the focus, so the list needs it before drive runs.
            page->List().SetFocus();
            drive(page->List(), sheet);
        });
    }
    static void Select(CShortCutListCtrl& list, int row) { list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    static CString Shortcut(CShortCutListCtrl& list, int row)
    {
        return list.GetItemText(row, CShortCutListCtrl::ColumnShortcut);
    }
};

TEST_F(ShortcutPage, RowsAreTheNamedCommandsInOrder)
{
    ScriptedResponder responder;
    Run(responder, [&](CShortCutListCtrl& list, HWND sheet) {
        // Three commands were added, but the one with the empty name is left out.
        ASSERT_EQ(list.GetItemCount(), 2);
        // The number column counts from 1 while row indexes count from 0. The conflict message
        // uses the column's number, so "2 File -> Save" is row 1.
        EXPECT_EQ(list.GetItemText(0, CShortCutListCtrl::ColumnNo), CString(L"1"));
        EXPECT_EQ(list.GetItemText(1, CShortCutListCtrl::ColumnName), CString(L"File -> Save"));
        EXPECT_EQ(Shortcut(list, 1), CString(L"Ctrl + S"));
        // The item data holds the command id, which ties a row to its command without relying on
        // the row's position.
        EXPECT_EQ(static_cast<int>(list.GetItemData(0)), kOpen);
        EXPECT_EQ(list.OnGetCellBkColor(1, 2), RGB(227, 240, 253));
        EXPECT_EQ(list.OnGetCellBkColor(0, 2), RGB(255, 255, 255));
        Press(sheet, IDCANCEL);
    });
}

TEST_F(ShortcutPage, KeyCombinationsAreCaptured)
{
    struct Case {
        int key;
        UINT mods;
        LPCWSTR shown;
    };
    // The shown text puts the modifiers before the key: O with kCtrl | kShift gives "Ctrl + Shift
    // + O". None of the rows uses Ctrl + S, which Save holds, so no question is expected.
    const Case cases[] = {
        {Qt::Key_Control, kCtrl, L""},  // a modifier alone changes nothing
        {Qt::Key_Shift, kShift, L""},
        {Qt::Key_O, kCtrl, L"Ctrl + O"},
        {Qt::Key_O, kCtrl | kShift, L"Ctrl + Shift + O"},
        {Qt::Key_F5, 0, L"F5"},
        {Qt::Key_F9, kAlt, L"Alt + F9"},
        {Qt::Key_Delete, 0, L"Delete"},  // a key like any other
    };
    ScriptedResponder responder;
    Run(responder, [&](CShortCutListCtrl& list, HWND sheet) {
        Select(list, 0);
        for (const Case& c : cases) {
            // Emptied before each press, so a combination left from the row before cannot pass for
            // a new capture.
            list.SetItemText(0, CShortCutListCtrl::ColumnShortcut, L"");
            h->KeyDown(c.key, c.mods);
            h->KeyUp(c.key, c.mods);
            EXPECT_EQ(Shortcut(list, 0), CString(c.shown)) << c.shown;
        }
        Press(sheet, IDCANCEL);
    });
    EXPECT_TRUE(responder.asked.empty());
    // Key 0 means no key, which is how SetUp left Open.
    EXPECT_EQ(CShortcutManager::FindByCommand(settings->m_ShortcutManager.m_CommandList, kOpen)->key, 0)
        << "Cancel leaves the manager alone";
}

TEST_F(ShortcutPage, AKeyAnotherCommandHoldsIsAskedAbout)
{
    // Both answers run on the same settings, so the end of the loop has to undo what OK stored.
    for (int answer : {IDNO, IDYES}) {
        ScriptedResponder responder;
        responder.Answer(answer);
        Run(responder, [&](CShortCutListCtrl& list, HWND sheet) {
            Select(list, 0);
            // F2 makes a refusal visible: after No the row must show F2 again, not an empty text
            // or the refused Ctrl + S.
            list.SetItemText(0, CShortCutListCtrl::ColumnShortcut, L"F2");
            h->KeyDown(Qt::Key_S, kCtrl);
            EXPECT_TRUE(responder.asked.empty()) << "asked on the release, not the press";
            h->KeyUp(Qt::Key_S, kCtrl);
            if (answer == IDYES) {
                EXPECT_EQ(Shortcut(list, 0), CString(L"Ctrl + S"));
                EXPECT_EQ(Shortcut(list, 1), CString(L""));
            } else {
                EXPECT_EQ(Shortcut(list, 0), CString(L"F2"));
                EXPECT_EQ(Shortcut(list, 1), CString(L"Ctrl + S"));
            }
            Press(sheet, IDOK);
        });
        ASSERT_EQ(responder.asked.size(), 1u);
        EXPECT_EQ(responder.asked[0].text,
                  CString(L"The current accelerator conflict with \"2 File -> Save\".\nYes, apply to the current item "
                          L"and remove the conflicted item.\nNo, don't apply to the current item."));
        // Whatever the answer, no key ends up on two commands.
        const std::vector<ACCEL> accels = settings->m_ShortcutManager.CollectAccelerators(0);
        // After No, Open has F2 and Save has Ctrl + S, which makes 2. After Yes, Save has lost its
        // key, which makes 2 - 1 = 1.
        ASSERT_EQ(accels.size(), 2u - (answer == IDYES ? 1 : 0));
        if (answer == IDYES) {
            EXPECT_EQ(accels[0].cmd, kOpen);
            EXPECT_EQ(accels[0].key, 'S');
            // fVirt is a set of flags, so the Ctrl bit is masked out instead of comparing the
            // whole value.
            EXPECT_NE(accels[0].fVirt & SHORTCUT_FCONTROL, 0);
        }
        ASSERT_NE(frame.accel, nullptr) << "OK rebuilt the main frame's table";
        // The call copies at most the 4 entries there is room for and returns how many it copied.
        // Two are the most expected here, so a surplus entry would show in the count.
        ACCEL table[4];
        const int n = CopyAcceleratorTableW(frame.accel, table, 4);
        EXPECT_EQ(n, static_cast<int>(accels.size()));
        // Reset for the next answer.
        CShortcutManager& m = settings->m_ShortcutManager;
        // Both entries go back to what SetUp gave them; the No round, for instance, leaves F2 on
        // Open.
        CShortcutManager::FindByCommand(m.m_CommandList, kOpen)->ParseKeyText(L"");
        CShortcutManager::FindByCommand(m.m_CommandList, kSave)->ParseKeyText(L"Ctrl + S");
    }
}

TEST_F(ShortcutPage, ContextCommandEmptiesAndDefaultTakesTheBuiltInKeys)
{
    ScriptedResponder responder;
    Run(responder, [&](CShortCutListCtrl& list, HWND sheet) {
        Select(list, 1);
        // The command is sent straight to the list, so no popup menu has to be opened.
        list.SendMessage(WM_COMMAND, CShortCutListCtrl::kEmptyCommand, 0);
        EXPECT_EQ(Shortcut(list, 1), CString(L""));
        // The row gets a key again first. Otherwise it would still be empty from the command
        // above, and the check after Default would prove nothing.
        list.SetItemText(1, CShortCutListCtrl::ColumnShortcut, L"Ctrl + W");
        Press(ShownPage(sheet), IDC_OPTION_PAGE_DEFAULT);
        EXPECT_EQ(Shortcut(list, 0), CString(L"F5"));
        EXPECT_EQ(Shortcut(list, 1), CString(L"")) << "no built-in key: empty";
        EXPECT_EQ(CShortcutManager::FindByCommand(settings->m_ShortcutManager.m_CommandList, kSave)->FormatKeyText(),
                  CString(L"Ctrl + S"))
            << "the manager changes on OK only";
        Press(sheet, IDOK);
    });
    CShortcutManager& m = settings->m_ShortcutManager;
    // The same entries are read again after OK: Open has taken F5 from its row, and Save has lost
    // its key.
    EXPECT_EQ(CShortcutManager::FindByCommand(m.m_CommandList, kOpen)->FormatKeyText(), CString(L"F5"));
    EXPECT_EQ(CShortcutManager::FindByCommand(m.m_CommandList, kSave)->key, 0);
}

TEST_F(ShortcutPage, OkWithoutChangesStillWritesTheOptionsFile)
{
    ScriptedResponder responder;
    // No row is touched, so the write checked below comes from OK alone.
    Run(responder, [&](CShortCutListCtrl&, HWND sheet) { Press(sheet, IDOK); });
    EXPECT_TRUE(FileWritten());
}

} // namespace
} // namespace dyvex::test
