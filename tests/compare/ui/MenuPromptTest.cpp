// The program's own main frame with a two-way tab: while a menu item is highlighted,
// the status bar shows the prompt of its command, and the idle message once the menu
// has closed; the menu bar's menus and a compare pane's context menu alike.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <string>

#include "app/ui/MainFrame.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/OverviewBar.h"
#include "parse/TestFiles.h"
#include "platform/ui/qt/PopupMenu.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "tests/compare/ui/HostedProgram.h"

namespace {

QString ToQ(const CString& text) { return QString::fromWCharArray(text.GetString(), text.GetLength()); }

// The menu shown, by the start of an item's text (the part before a tab).
QAction* FindItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
            return action;
    return nullptr;
}

class MenuPromptTest : public HostedProgramTest {
protected:
    std::string StatusText() { return ToQ(Main()->GetStatusBar().GetPaneText(0)).toStdString(); }

    // Runs `open`, which shows a menu, and while it is shown highlights each item in
    // turn (by text; a submenu is opened on the way down a path "A/B") and records the
    // status bar's text after each.
    std::vector<std::string> HighlightWhileOpen(const std::function<void()>& open, const std::vector<QString>& path)
    {
        std::vector<std::string> seen;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (const QString& text : path) {
                if (!menu)
                    break;
                QAction* item = FindItem(menu, text);
                if (!item)
                    break;
                // The pointer moves over the item, enabled or not.
                const QPoint local = menu->actionGeometry(item).center();
                QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(menu->mapToGlobal(local)), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(menu, &move);
                QApplication::processEvents();
                seen.push_back(StatusText());
                if (item->menu()) {
                    item->menu()->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
                    QApplication::processEvents();
                    menu = item->menu();
                }
            }
            // Whatever was found, no menu stays open for the test to hang on.
            while (QWidget* still = QApplication::activePopupWidget())
                still->close();
        });
        open();
        ui().Pump();
        return seen;
    }
};

TEST_F(MenuPromptTest, AHighlightedMenuItemShowsItsPromptUntilTheMenuCloses)
{
    const CString left = WriteTestFile("menu_prompt_l.c", "int a;\nint b;\n");
    const CString right = WriteTestFile("menu_prompt_r.c", "int a;\nint c;\n");
    Main()->MoveWindow(0, 0, 1200, 700);
    ui().Pump();
    ASSERT_TRUE(Main()->OpenTwoWayCompare(left, right, kCompareTextFiles, nullptr, FALSE, 0, 0));
    ui().Pump();
    auto* tab = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    ASSERT_NE(tab, nullptr);
    CMFCMenuBar& bar = Main()->GetMenuBarCtrl();
    auto titleIndex = [&](const wchar_t* title) {
        for (int i = 0; i < GetMenuItemCount(bar.GetHMenu()); ++i)
            if (dyvex::ui::MenuItemText(bar.GetHMenu(), i) == title)
                return i;
        return -1;
    };
    struct Case {
        const wchar_t* title;
        std::vector<QString> path;
        std::vector<std::string> prompts;
    };
    const Case cases[] = {
        {L"&Go",
         {QStringLiteral("Next Diff Block"), QStringLiteral("Line...")},
         {"Goes to the next difference block", "Goes to a line"}},
        {L"&File",
         {QStringLiteral("Save File..."), QStringLiteral("Save Right File")},
         {"", "Saves the right file"}},
        {L"&Tools", {QStringLiteral("Options...")}, {"Changes the options"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToQ(c.title).toStdString());
        const int index = titleIndex(c.title);
        ASSERT_GE(index, 0);
        const std::vector<std::string> seen = HighlightWhileOpen([&] { bar.OpenItem(index); }, c.path);
        ASSERT_EQ(seen.size(), c.prompts.size());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], c.prompts[i]) << c.path[i].toStdString();
        EXPECT_EQ(StatusText(), "Ready") << "the menu closed";
    }

    // A pane's context menu is the same.
    CCodeMergeView* view = tab->GetLeftView();
    CRect client;
    view->GetClientRect(&client);
    const std::vector<std::string> seen = HighlightWhileOpen(
        [&] {
            CPoint at = client.CenterPoint();
            view->ClientToScreen(&at);
            view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(at.x, at.y));
        },
        {QStringLiteral("Go to Next Diff Block")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Goes to the next difference block");
    EXPECT_EQ(StatusText(), "Ready");

    // And the overview bar's.
    CWnd& overview = tab->GetLinesGraph();
    CRect barRect;
    overview.GetWindowRect(&barRect);
    const std::vector<std::string> onBar = HighlightWhileOpen(
        [&] {
            const CPoint at = barRect.CenterPoint();
            overview.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(overview.m_hWnd), MAKELPARAM(at.x, at.y));
        },
        {QStringLiteral("Log Model"), QStringLiteral("As Left Scrollbar")});
    ASSERT_EQ(onBar.size(), 2u);
    EXPECT_EQ(onBar[0], "Gives the rows in view a pixel each, the others less the further away they are");
    EXPECT_EQ(onBar[1], "Puts the overview bar in place of the views' left scroll bar");
    EXPECT_EQ(StatusText(), "Ready");
    tab->SendMessage(WM_CLOSE);
    ui().Pump();
}

} // namespace
