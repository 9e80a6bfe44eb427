// The Edit class over QLineEdit (single line) or QPlainTextEdit (ES_MULTILINE). The
// text, selection and undo live in the Qt widget; positions are converted between Qt's
// UTF-16 units and our characters, and a multi-line edit counts each line break as the
// two characters "\r\n", as its callers expect.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <climits>

#include "platform/ui/controls/Edit.h"
#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/ControlHost.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace dyvex::ui {

namespace {

// CreateWidget sets exactly one of line and text, and which one is set decides single-line or
// multi-line behaviour in the rest of the code. Both are null between WM_NCCREATE and WM_CREATE,
// so widget() can return null then.
struct EditState : ControlState {
    QLineEdit* line = nullptr;
    QPlainTextEdit* text = nullptr;
    int quiet = 0;  // changes made while positive send no EN_CHANGE
    // A single-line edit also hands this to QLineEdit as its maximum length; for a multi-line one
    // RefusesChar and ReplaceSel have to enforce it.
    int limit = 0;  // characters; 0 is the default
    // In our positions, not Qt's. WM_KILLFOCUS saves them, WM_SETFOCUS restores them, and
    // EM_SETSEL refreshes them when the edit lacks the focus.
    int selStart = 0, selEnd = 0;  // kept while the edit has no focus
    QWidget* widget() const { return line ? static_cast<QWidget*>(line) : text; }
};

EditState* State(HWND hwnd)
{
    return StateOf<EditState>(hwnd);
}

// "\r\n" of our text ↔ "\n" of Qt's.
QString ToQtLines(const QString& s)
{
    QString out = s;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Expects Qt's bare "\n". Text that already holds "\r\n" would come out with a doubled "\r".
QString FromQtLines(const QString& s)
{
    QString out = s;
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return out;
}

QString QtText(const EditState& s)
{
    return s.line ? s.line->text() : s.text->toPlainText();
}

// The text as callers count it: a multi-line "ab\ncd" is 5 units in QtText and 6 here. Don't mix
// offsets into the two.
QString OurText(const EditState& s)
{
    return s.line ? s.line->text() : FromQtLines(s.text->toPlainText());
}

// A Qt position (UTF-16 units, one per line break) ↔ our position.
int OurPos(const EditState& s, int qtPos)
{
    const QString t = QtText(s);
    int pos = CharsFromUtf16(t, qtPos);
    // Each break before the position adds the "\r" that Qt does not store. In "ab\ncd" Qt position
    // 3, the start of "cd", becomes 4.
    if (s.text)
        pos += static_cast<int>(t.left(qtPos).count(u'\n'));
    return pos;
}

// The inverse of OurPos. A negative position means the end of the text, which is how an EM_SETSEL
// of 0 and -1 selects everything; one past the end stops at the end.
int QtPos(const EditState& s, int ourPos)
{
    const QString t = QtText(s);
    if (ourPos < 0)
        return static_cast<int>(t.size());
    int chars = 0;
    int i = 0;
    // For position 4 in "ab\ncd" the count goes 1, 2, 4 and stops at Qt position 3. Position 3,
    // between "\r" and "\n", lands there as well, since a break cannot be split.
    while (i < t.size() && chars < ourPos) {
        chars += (s.text && t.at(i) == u'\n') ? 2 : 1;
        // A surrogate pair is one of our characters but two of Qt's units, so both halves are
        // stepped over together.
        if (t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate())
            ++i;
        ++i;
    }
    return i;
}

// With nothing selected both results are the caret position. Otherwise they are in ascending
// order, so which end holds the caret is not reported.
void GetSel(const EditState& s, int* start, int* end)
{
    int a = 0, b = 0;
    if (s.line) {
        if (s.line->hasSelectedText()) {
            a = s.line->selectionStart();
            b = a + static_cast<int>(s.line->selectedText().size());
        } else {
            a = b = s.line->cursorPosition();
        }
    } else {
        QTextCursor c = s.text->textCursor();
        a = c.selectionStart();
        b = c.selectionEnd();
    }
    *start = OurPos(s, a);
    *end = OurPos(s, b);
}

void SetSel(EditState& s, int start, int end)
{
    if (start == -1) {
        // No selection: the caret stays where it is.
        if (s.line)
            s.line->deselect();
        else {
            QTextCursor c = s.text->textCursor();
            c.clearSelection();
            s.text->setTextCursor(c);
        }
        return;
    }
    const int a = QtPos(s, start);
    const int b = QtPos(s, end);
    if (s.line) {
        // The length is negative when end lies before start, which selects backwards and leaves
        // the caret at the lower position.
        s.line->setSelection(a, b - a);
        if (a == b)
            s.line->setCursorPosition(a);
    } else {
        QTextCursor c = s.text->textCursor();
        c.setPosition(a);
        // The anchor stays at a and the caret moves to b, so the order of start and end decides
        // where the caret sits.
        c.setPosition(b, QTextCursor::KeepAnchor);
        s.text->setTextCursor(c);
    }
}

void Changed(HWND hwnd)
{
    // The state is looked up from the handle because this runs from Qt signals, which can arrive
    // when the window no longer has its state.
    EditState* s = State(hwnd);
    if (s == nullptr || s->quiet > 0)
        return;
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// Unlike the multi-line branch, the single-line one leaves quiet alone, so a text that differs
// from the old one sends EN_UPDATE and EN_CHANGE. ES_UPPERCASE and ES_LOWERCASE are applied here
// because the widget knows nothing of them.
void SetText(HWND hwnd, EditState& s, const QString& ours)
{
    WindowRecord* r = Record(hwnd);
    if (s.line) {
        if (r && (r->style & ES_UPPERCASE))
            s.line->setText(ours.toUpper());
        else if (r && (r->style & ES_LOWERCASE))
            s.line->setText(ours.toLower());
        else
            s.line->setText(ours);
        s.line->setModified(false);
        return;
    }
    // A multi-line edit tells nobody about a text set from outside.
    ++s.quiet;
    s.text->setPlainText(ToQtLines(ours));
    s.text->document()->setModified(false);
    --s.quiet;
}

// Inserts at the caret or in place of the selection; an empty text just deletes the selection, as
// WM_CLEAR uses it. QLineEdit applies its own maximum length, so only the multi-line branch has to
// work out how much fits.
void ReplaceSel(EditState& s, const QString& ours)
{
    if (s.line) {
        s.line->insert(ours);
        return;
    }
    QString add = ToQtLines(ours);
    if (s.limit > 0) {
        // The selected text is about to go, so its length counts as free: with a limit of 10, a
        // text of 9 and 3 selected, 4 characters fit.
        const int room = s.limit - static_cast<int>(OurText(s).size()) +
                         static_cast<int>(s.text->textCursor().selectedText().size());
        if (room <= 0)
            return;
        add = add.left(Utf16FromChars(add, room));
    }
    s.text->textCursor().insertText(add);
}

// Runs at creation and again after EM_SETREADONLY, working from the current style bits, so a style
// has to be changed before the call. ES_RIGHT wins when ES_CENTER is set too.
void ApplyStyle(WindowRecord& r, EditState& s)
{
    const bool readOnly = (r.style & ES_READONLY) != 0;
    if (s.line) {
        s.line->setReadOnly(readOnly);
        s.line->setEchoMode((r.style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        s.line->setAlignment((r.style & ES_RIGHT)    ? Qt::AlignRight | Qt::AlignVCenter
                             : (r.style & ES_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        s.text->setReadOnly(readOnly);
        // setReadOnly replaces the interaction flags with its own choice, so these must come after
        // it. They keep keyboard selection working in a read-only edit.
        s.text->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                 : Qt::TextEditorInteraction);
    }
}

void CreateWidget(HWND hwnd, WindowRecord& r)
{
    auto* s = dynamic_cast<EditState*>(r.controlState.get());
    const QString initial = ToQt(r.text);
    if (r.style & ES_MULTILINE) {
        s->text = new QPlainTextEdit;
        s->text->setFrameShape(QFrame::NoFrame);
        s->text->setLineWrapMode((r.style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                          : QPlainTextEdit::WidgetWidth);
        // The bars follow the window styles and not the amount of text, so they don't appear or
        // vanish while the user types.
        s->text->setVerticalScrollBarPolicy((r.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        s->text->setHorizontalScrollBarPolicy((r.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
        s->text->setPlainText(ToQtLines(initial));
        // Connected after the initial text is set, so creating the edit sends no EN_CHANGE. The
        // handler captures the handle, not the state, whose lifetime it does not control.
        QObject::connect(s->text, &QPlainTextEdit::textChanged, s->text, [hwnd] { Changed(hwnd); });
        AttachControlWidget(r, s->text, true);
        // In a QPlainTextEdit the mouse reaches the viewport, a child widget, so its input has to
        // be routed separately.
        RouteInput(r, s->text->viewport());
        // Clicking a scroll bar must not take Qt's focus away from the text.
        s->text->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
        s->text->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    } else {
        s->line = new QLineEdit;
        s->line->setFrame(false);
        // Must precede setText: QLineEdit's default maximum of 32767 would cut a longer initial
        // text.
        s->line->setMaxLength(INT_MAX);
        s->line->setText(initial);
        QObject::connect(s->line, &QLineEdit::textChanged, s->line, [hwnd] { Changed(hwnd); });
        AttachControlWidget(r, s->line, true);
    }
    ApplyStyle(r, *s);
}

bool RefusesChar(const WindowRecord& r, const EditState& s, UINT c)
{
    // Control characters such as Backspace do their work through WM_KEYDOWN, which forwards them
    // to the widget; accepting them here would handle them twice. Return is the exception, and
    // only in a multi-line edit.
    if (c < 0x20 && !(s.text && c == '\r'))
        return true;
    // This filters typing alone; text that is set or pasted does not come through here.
    if ((r.style & ES_NUMBER) && (c < '0' || c > '9'))
        return true;
    if (r.style & ES_READONLY)
        return true;
    if (s.limit > 0) {
        int a = 0, b = 0;
        GetSel(s, &a, &b);
        // The typed character replaces the selection, and Return costs two. With a limit of 10 and
        // a full text, a letter makes 11 and is refused, but with 2 characters selected it makes 9
        // and passes.
        if (static_cast<int>(OurText(s).size()) - (b - a) + (c == '\r' ? 2 : 1) > s.limit)
            return true;
    }
    return false;
}

void TypeChar(HWND hwnd, WindowRecord& r, EditState& s, UINT c)
{
    if (RefusesChar(r, s, c)) {
        if (s.limit > 0 && c >= 0x20)
            NotifyParent(hwnd, EN_MAXTEXT);
        return;
    }
    // The case is changed before the character reaches the widget, so the user never sees the
    // other case appear first.
    if (r.style & ES_UPPERCASE)
        c = static_cast<UINT>(towupper(static_cast<wint_t>(c)));
    else if (r.style & ES_LOWERCASE)
        c = static_cast<UINT>(towlower(static_cast<wint_t>(c)));
    // Return is inserted directly as Qt's line break; OurText later reports it as "\r\n".
    if (s.text && c == '\r') {
        s.text->textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    ForwardKey(s.widget(), WM_CHAR, c);
}

// The capacity includes the terminator but the returned count does not: "hello" into 4 places
// stores "hel" and returns 3. A null buffer or a capacity below 1 writes nothing and returns 0.
LRESULT CopyText(const QString& text, WPARAM cap, LPARAM buffer)
{
    auto* buf = reinterpret_cast<LPWSTR>(buffer);
    const int capacity = static_cast<int>(cap);
    if (buf == nullptr || capacity <= 0)
        return 0;
    const std::wstring w = text.toStdWString();
    const int n = std::min(capacity - 1, static_cast<int>(w.size()));
    std::copy(w.begin(), w.begin() + n, buf);
    buf[n] = 0;
    return n;
}

}  // namespace

// Depends on the creation order: WM_NCCREATE makes the state, WM_CREATE the widget, and whatever
// comes before its part exists goes to DefWindowProcW. Focus changes, notifications and colour
// requests run other windows' handlers, which may destroy this window, so r and s have to be
// looked up again before they are used after such a call.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<EditState>();
        r->ownScrollBars = (r->style & ES_MULTILINE) != 0;
        return TRUE;
    }
    EditState* s = dynamic_cast<EditState*>(r->controlState.get());
    if (s == nullptr || (message != WM_CREATE && s->widget() == nullptr))
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        CreateWidget(hwnd, *r);
        return 0;
    case WM_SETTEXT:
        SetText(hwnd, *s, ToQt(reinterpret_cast<LPCWSTR>(lParam)));
        return TRUE;
    case WM_GETTEXT:
        return CopyText(OurText(*s), wParam, lParam);
    case WM_GETTEXTLENGTH:
        // Measured on the same wide conversion CopyText uses, so a buffer of this length plus one
        // holds the whole text even where wchar_t is 32 bits and a surrogate pair shrinks to one
        // element.
        return static_cast<LRESULT>(OurText(*s).toStdWString().size());
    case WM_SETFONT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        if ((r = Record(hwnd)) != nullptr && r->control)
            ApplyFont(*r, r->control);
        return 0;
    case WM_ENABLE:
        s->widget()->setEnabled(wParam != 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // With ES_WANTRETURN, Return makes a new line instead of pressing the dialog's default
        // button.
        if ((r->style & ES_MULTILINE) && (r->style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        // While the list is open, Return and Escape must get past the dialog to this edit, whose
        // WM_KEYDOWN hands them to the combo box; otherwise they would act on the dialog.
        if (HWND combo = nullptr; IsComboEdit(hwnd, &combo) && ComboDropped(combo))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        s->widget()->setFocus(Qt::OtherFocusReason);
        // Taking Qt's focus can change the selection, so the saved one is put back afterwards and
        // before the parent hears of the focus.
        SetSel(*s, s->selStart, s->selEnd);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        // Has to be read before clearFocus, which would lose it.
        GetSel(*s, &s->selStart, &s->selEnd);
        s->widget()->clearFocus();
        // Losing Qt's focus clears Qt's selection; the edit keeps its own.
        SetSel(*s, s->selStart, s->selEnd);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // SetFocus sends messages to other windows and to this one, and their handlers may have
        // destroyed it.
        if ((r = Record(hwnd)) == nullptr || (s = State(hwnd)) == nullptr)
            return 0;
        // The capture keeps a drag selection going outside the edit until the button comes up.
        SetCapture(hwnd);
        ForwardMouse(*r, s->line ? static_cast<QWidget*>(s->line) : s->text->viewport(), message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        ForwardMouse(*r, s->line ? static_cast<QWidget*>(s->line) : s->text->viewport(), message, wParam, lParam);
        // Released only after the widget has seen the button go up, so it can finish its drag.
        if (message == WM_LBUTTONUP && GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_SYSKEYDOWN:
        if (HWND combo = nullptr; (wParam == VK_DOWN || wParam == VK_UP) && IsComboEdit(hwnd, &combo))
            return SendMessageW(combo, message, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The combo box this edit belongs to moves through its items and closes its list.
        if (HWND combo = nullptr; message == WM_KEYDOWN && IsComboEdit(hwnd, &combo)) {
            const bool listKey = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
                                 wParam == VK_F4;
            if (listKey || ((wParam == VK_RETURN || wParam == VK_ESCAPE) && ComboDropped(combo)))
                return SendMessageW(combo, message, wParam, lParam);
        }
        // Return, Tab and Escape type through WM_CHAR or belong to the dialog.
        if (wParam == VK_RETURN || wParam == VK_TAB || wParam == VK_ESCAPE)
            return 0;
        ForwardKey(s->widget(), message, wParam);
        return 0;
    case WM_CHAR:
        TypeChar(hwnd, *r, *s, static_cast<UINT>(wParam));
        return 0;
    case EM_GETSEL: {
        int a = 0, b = 0;
        GetSel(*s, &a, &b);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
        // Each half of the result holds 16 bits, so position 70000 is reported as 65535; the two
        // pointers receive the full values.
        return MAKELRESULT(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
    }
    case EM_SETSEL:
        SetSel(*s, static_cast<int>(wParam), static_cast<int>(lParam));
        // Without this the next WM_SETFOCUS would restore the older selection over this one.
        // Reading it back from the widget also resolves -1 into real positions.
        if (GetFocus() != hwnd)
            GetSel(*s, &s->selStart, &s->selEnd);
        return 0;
    case EM_REPLACESEL:
        ReplaceSel(*s, ToQt(reinterpret_cast<LPCWSTR>(lParam)));
        return 0;
    case EM_LIMITTEXT:  // EM_SETLIMITTEXT
        s->limit = static_cast<int>(wParam);
        // Zero means no limit here, but QLineEdit would take it as room for no text at all.
        if (s->line)
            s->line->setMaxLength(s->limit > 0 ? s->limit : INT_MAX);
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit > 0 ? s->limit : (s->line ? 30000 : 0x7FFFFFFE);
    case EM_SETREADONLY:
        // The bit comes first because ApplyStyle reads it; RefusesChar, the clipboard messages and
        // WM_PAINT also go by it.
        if (wParam)
            r->style |= ES_READONLY;
        else
            r->style &= ~static_cast<DWORD>(ES_READONLY);
        ApplyStyle(*r, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_GETMODIFY:
        return s->line ? s->line->isModified() : s->text->document()->isModified();
    case EM_SETMODIFY:
        if (s->line)
            s->line->setModified(wParam != 0);
        else
            s->text->document()->setModified(wParam != 0);
        return 0;
    case EM_CANUNDO:
        return s->line ? s->line->isUndoAvailable() : s->text->document()->isUndoAvailable();
    case EM_UNDO:
    case WM_UNDO:
        if (s->line)
            s->line->undo();
        else
            s->text->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        if (s->text)
            s->text->document()->clearUndoRedoStacks();
        else {
            // QLineEdit keeps its history; setting the same text starts a new one.
            const int pos = s->line->cursorPosition();
            ++s->quiet;
            s->line->setText(s->line->text());
            --s->quiet;
            // setText leaves the caret at the end, so it is put back.
            s->line->setCursorPosition(pos);
        }
        return 0;
    case WM_CUT:
        if (r->style & ES_READONLY)
            return 0;
        if (s->line)
            s->line->cut();
        else
            s->text->cut();
        return 0;
    case WM_COPY:
        // Masked text does not go to the clipboard.
        if (s->line && s->line->echoMode() == QLineEdit::Password)
            return 0;
        if (s->line)
            s->line->copy();
        else
            s->text->copy();
        return 0;
    case WM_PASTE:
        if (r->style & ES_READONLY)
            return 0;
        if (s->line)
            s->line->paste();
        else
            s->text->paste();
        return 0;
    case WM_CLEAR:
        if (r->style & ES_READONLY)
            return 0;
        ReplaceSel(*s, QString());
        return 0;
    case EM_SETPASSWORDCHAR:
        if (s->line)
            s->line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case EM_SETCUEBANNER:
        if (s->line)
            s->line->setPlaceholderText(ToQt(reinterpret_cast<LPCWSTR>(lParam)));
        else
            s->text->setPlaceholderText(ToQt(reinterpret_cast<LPCWSTR>(lParam)));
        return TRUE;
    case EM_GETLINECOUNT:
        return s->line ? 1 : s->text->document()->blockCount();
    case EM_LINEINDEX: {
        if (s->line)
            return 0;
        int line = static_cast<int>(wParam);
        if (line < 0)
            line = s->text->textCursor().blockNumber();
        QTextBlock b = s->text->document()->findBlockByNumber(line);
        return b.isValid() ? OurPos(*s, b.position()) : -1;
    }
    case EM_LINELENGTH: {
        if (s->line)
            return static_cast<LRESULT>(s->line->text().toStdWString().size());
        // wParam is a character position, not a line number, and the break is not counted:
        // position 5 in "ab\r\ncd" lies in the second line, so the answer is 2.
        QTextBlock b = s->text->document()->findBlock(QtPos(*s, static_cast<int>(wParam)));
        return b.isValid() ? static_cast<LRESULT>(b.text().toStdWString().size()) : 0;
    }
    case EM_LINEFROMCHAR:
        if (s->line)
            return 0;
        return s->text->document()->findBlock(QtPos(*s, static_cast<int>(wParam))).blockNumber();
    case EM_SCROLLCARET:
        if (s->text)
            s->text->ensureCursorVisible();
        return TRUE;
    case WM_PAINT: {
        // Read-only and disabled edits are coloured like statics.
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        const bool inert = (r->style & (ES_READONLY | WS_DISABLED)) != 0;
        // This sends a message to the parent, hence the new lookup below. EndPaint runs even when
        // the record has gone, to pair with BeginPaint.
        const ControlColours colours = AskControlColours(hwnd, inert ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc);
        if ((r = Record(hwnd)) != nullptr) {
            // Only the background and the palette are settled here; the text itself is drawn by
            // the Qt widget.
            FillControlBackground(*r, colours);
            ApplyColoursToWidget(r->control, colours, true);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The caption is null, so the edit starts empty. ES_MULTILINE must already be in dwStyle: it
    // picks the Qt widget during WM_CREATE, and nothing here swaps the widget later.
    return CWnd::Create(dyvex::DialogClass::kEdit, nullptr, dwStyle, rect, pParentWnd, nID);
}
