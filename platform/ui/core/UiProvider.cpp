// The live user interface behind platform/base's hooks: real message boxes and prompts,
// the wait cursor, and metrics and colours from the running style, palette and screens.
// Responders answer first (platform/base asks them before the provider), so tests and
// unattended runs never reach a real box.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <map>
#include <mutex>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {
namespace {

COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Null, for no owner or an owner without a record, gives a box without a parent.
QWidget* OwnerWidget(HWND owner)
{
    HWND top = owner ? GetAncestorTopLevel(owner) : nullptr;
    WindowRecord* r = Record(top);
    return r ? r->widget : nullptr;
}

QString ToQ(const CString& s)
{
    return QString::fromWCharArray(s.GetString(), s.GetLength());
}

// Answers from two maps that Refresh replaces as a whole. m_lock guards those maps only; the boxes
// and the wait cursor use Qt widgets and application state, and so belong to the UI thread.
class LiveUiProvider : public IUiProvider {
public:
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        QMessageBox box(OwnerWidget(owner));
        box.setWindowTitle(ToQ(caption));
        box.setText(ToQ(text));
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        // One button to add and the id to return for it. NoButton in standard means that Qt has no
        // such button and custom holds its label.
        struct Button {
            QMessageBox::StandardButton standard;
            const char* custom;
            int id;
        };
        std::vector<Button> buttons;
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, nullptr, IDOK}, {QMessageBox::Cancel, nullptr, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, nullptr, IDABORT}, {QMessageBox::Retry, nullptr, IDRETRY},
                       {QMessageBox::Ignore, nullptr, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, nullptr, IDYES}, {QMessageBox::No, nullptr, IDNO},
                       {QMessageBox::Cancel, nullptr, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, nullptr, IDYES}, {QMessageBox::No, nullptr, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, nullptr, IDRETRY}, {QMessageBox::Cancel, nullptr, IDCANCEL}}; break;
        case MB_CANCELTRYCONTINUE:
            buttons = {{QMessageBox::Cancel, nullptr, IDCANCEL}, {QMessageBox::NoButton, "&Try Again", IDTRYAGAIN},
                       {QMessageBox::NoButton, "&Continue", IDCONTINUE}};
            break;
        // Covers plain MB_OK and any type not listed.
        default: buttons = {{QMessageBox::Ok, nullptr, IDOK}}; break;
        }
        std::vector<std::pair<QAbstractButton*, int>> made;
        for (const Button& b : buttons) {
            QAbstractButton* button = b.standard != QMessageBox::NoButton
                                          ? static_cast<QAbstractButton*>(box.addButton(b.standard))
                                          : box.addButton(QString::fromLatin1(b.custom), QMessageBox::ActionRole);
            made.push_back({button, b.id});
        }
        // The default-button field counts in steps of 0x100, so the shift turns it into an index:
        // MB_DEFBUTTON2 is 0x100 and gives 1, the second button. An index past the end, such as
        // MB_DEFBUTTON3 in a Yes/No box, leaves the choice to Qt.
        const size_t def = ((type & MB_DEFMASK) >> 8);
        if (def < made.size())
            box.setDefaultButton(static_cast<QPushButton*>(made[def].first));
        // Escape answers Cancel when there is one, and OK in a box with OK alone.
        for (auto& [button, id] : made) {
            if (id == IDCANCEL || (made.size() == 1 && id == IDOK))
                box.setEscapeButton(button);
        }
        // Lifts the override cursor while the box is open, so that the user does not have to
        // answer under an hourglass. The wait count itself is left alone, and the cursor is put
        // back after exec.
        BeginWaitCursorPause();
        box.exec();
        EndWaitCursorPause();
        // Matched by button pointer rather than by exec's result, because the custom buttons have
        // no standard code of their own.
        for (auto& [button, id] : made) {
            if (box.clickedButton() == button)
                return id;
        }
        // Reached when the box closed without any of its buttons being clicked.
        return DefaultMessageBoxAnswer(type);
    }

    int Prompt(PromptRequest& request) override
    {
        QMessageBox box(OwnerWidget(request.owner));
        box.setWindowTitle(ToQ(request.caption));
        box.setText(ToQ(request.message));
        box.setIcon(QMessageBox::Question);
        // Only MB_YESNO changes the labels; every other type shows OK and Cancel. The result is
        // IDOK or IDCANCEL in both cases, so a caller must not test for IDYES.
        const bool yesNo = (request.type & MB_TYPEMASK) == MB_YESNO;
        QAbstractButton* first = box.addButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
        QAbstractButton* second = box.addButton(yesNo ? QMessageBox::No : QMessageBox::Cancel);
        box.setEscapeButton(second);
        QCheckBox* check = nullptr;
        if (!request.checkText.IsEmpty()) {
            check = new QCheckBox(ToQ(request.checkText));
            check->setChecked(request.dontAskAgain != FALSE);
            // The box takes ownership of the check box. It must be read while the box is still
            // alive, as happens below.
            box.setCheckBox(check);
        }
        box.exec();
        if (box.clickedButton() == first) {
            // The tick counts only together with the accepting button. Declining clears
            // dontAskAgain even if it was set on entry, so a refusal is never remembered.
            request.dontAskAgain = check && check->isChecked() ? TRUE : FALSE;
            return IDOK;
        }
        request.dontAskAgain = FALSE;
        return IDCANCEL;
    }

    void BeginWaitCursor() override
    {
        // Calls nest, and only the outermost pair touches Qt's override cursor stack. With two
        // Begins, the first End brings the count to 1 and the hourglass stays; the second removes
        // it.
        if (m_waitCount++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    void EndWaitCursor() override
    {
        // An End without a Begin is ignored, so the count cannot go negative and no override set
        // by other code is popped.
        if (m_waitCount > 0 && --m_waitCount == 0)
            QApplication::restoreOverrideCursor();
    }
    void RestoreWaitCursor() override
    {
        // Sets the hourglass again only if a wait is in progress and no override is active; a
        // second push would outlive the single pop in EndWaitCursor.
        if (m_waitCount > 0 && QApplication::overrideCursor() == nullptr)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

    bool SystemMetric(int index, int& value) override
    {
        // Must run before the lock is taken: Refresh locks the same mutex, which is not recursive.
        Refresh();
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_metrics.find(index);
        // False leaves value untouched and tells the caller that there is no live value for this
        // index.
        if (it == m_metrics.end())
            return false;
        value = it->second;
        return true;
    }
    // Works as SystemMetric does: refresh first, then look up under the lock.
    bool SysColor(int index, COLORREF& value) override
    {
        Refresh();
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_colors.find(index);
        if (it == m_colors.end())
            return false;
        value = it->second;
        return true;
    }
    HFONT DefaultGuiFont() override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

    // Reads the live values; on the UI thread only, other threads get the last copy.
    void Refresh()
    {
        // Qt's style, palette and screens may be read only on the application's thread. Elsewhere
        // the maps stay as they are, and the caller reads the last copy.
        if (QCoreApplication::instance() == nullptr ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        // Filled locally and swapped in at the end. Other threads never see a half-filled map, and
        // the lock is not held during the calls into Qt.
        std::map<int, int> metrics;
        std::map<int, COLORREF> colors;
        QStyle* style = QApplication::style();
        // Without a primary screen these entries are absent from the new map, and SystemMetric
        // returns false for them.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // The full screen, the part left free by panels and task bars, and the area spanning
            // all screens.
            const QRect g = screen->geometry(), a = screen->availableGeometry(), v = screen->virtualGeometry();
            metrics[SM_CXSCREEN] = g.width();
            metrics[SM_CYSCREEN] = g.height();
            metrics[SM_CXFULLSCREEN] = a.width();
            metrics[SM_CYFULLSCREEN] = a.height();
            metrics[SM_CXMAXIMIZED] = a.width();
            metrics[SM_CYMAXIMIZED] = a.height();
            metrics[SM_XVIRTUALSCREEN] = v.x();
            metrics[SM_YVIRTUALSCREEN] = v.y();
            metrics[SM_CXVIRTUALSCREEN] = v.width();
            metrics[SM_CYVIRTUALSCREEN] = v.height();
            metrics[SM_CMONITORS] = static_cast<int>(QGuiApplication::screens().size());
        }
        if (style) {
            // Qt has one extent for scroll bars, so widths, heights and thumbs in both directions
            // share it.
            const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
            for (int i : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CYVSCROLL, SM_CXHSCROLL, SM_CYVTHUMB, SM_CXHTHUMB})
                metrics[i] = bar;
            const int small = style->pixelMetric(QStyle::PM_SmallIconSize);
            metrics[SM_CXSMICON] = metrics[SM_CYSMICON] = small;
            const int check = style->pixelMetric(QStyle::PM_IndicatorWidth);
            metrics[SM_CXMENUCHECK] = metrics[SM_CYMENUCHECK] = check;
        }
        metrics[SM_CXDRAG] = metrics[SM_CYDRAG] = QApplication::startDragDistance();
        const QPalette pal = QApplication::palette();
        // Reads the active group whatever window has the focus, so the colours do not change with
        // activation. Gray text below is the exception and takes the disabled group.
        auto c = [&](QPalette::ColorRole role) { return FromQColor(pal.color(QPalette::Active, role)); };
        colors[COLOR_WINDOW] = c(QPalette::Base);
        colors[COLOR_WINDOWTEXT] = c(QPalette::Text);
        colors[COLOR_MENUTEXT] = c(QPalette::WindowText);
        colors[COLOR_BTNFACE] = c(QPalette::Button);
        colors[COLOR_MENU] = c(QPalette::Window);
        colors[COLOR_MENUBAR] = c(QPalette::Window);
        colors[COLOR_BTNTEXT] = c(QPalette::ButtonText);
        colors[COLOR_HIGHLIGHT] = c(QPalette::Highlight);
        colors[COLOR_MENUHILIGHT] = c(QPalette::Highlight);
        colors[COLOR_HIGHLIGHTTEXT] = c(QPalette::HighlightedText);
        colors[COLOR_GRAYTEXT] = FromQColor(pal.color(QPalette::Disabled, QPalette::Text));
        colors[COLOR_BTNSHADOW] = c(QPalette::Dark);
        colors[COLOR_3DDKSHADOW] = c(QPalette::Shadow);
        colors[COLOR_BTNHIGHLIGHT] = c(QPalette::Light);
        colors[COLOR_3DLIGHT] = c(QPalette::Midlight);
        colors[COLOR_INFOBK] = c(QPalette::ToolTipBase);
        colors[COLOR_INFOTEXT] = c(QPalette::ToolTipText);
        colors[COLOR_HOTLIGHT] = c(QPalette::Link);
        colors[COLOR_APPWORKSPACE] = c(QPalette::Dark);
        colors[COLOR_WINDOWFRAME] = c(QPalette::Shadow);
        // Held only for the two swaps. The old maps end up in the locals and are freed on return.
        std::lock_guard<std::mutex> lock(m_lock);
        m_metrics.swap(metrics);
        m_colors.swap(colors);
    }

private:
    void BeginWaitCursorPause()
    {
        if (m_waitCount > 0)
            QApplication::restoreOverrideCursor();
    }
    void EndWaitCursorPause()
    {
        if (m_waitCount > 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

    std::mutex m_lock;
    std::map<int, int> m_metrics;
    std::map<int, COLORREF> m_colors;
    int m_waitCount = 0;
};

}  // namespace

void InstallUiProvider()
{
    // Created once and never deleted, so it remains valid for calls made late during shutdown. A
    // repeated call reuses the same object.
    static LiveUiProvider* provider = new LiveUiProvider;
    // Fills the maps before the provider is installed, so that a thread other than the UI thread
    // finds values on its first query.
    provider->Refresh();
    SetUiProvider(provider);
}

}  // namespace dyvex::ui
