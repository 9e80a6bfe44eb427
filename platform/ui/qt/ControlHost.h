// What the built-in controls share on the Qt side: the Qt widget that fills a control's
// client area, input routed from that widget into the message path, and Qt's own
// handling reached from the control's default procedure. Private to platform/ui.
//
// A control's Qt widget never handles input by itself. Input Qt gives it is turned into
// WM_ messages for the control (through the same translation as any window), so a
// subclass sees them; the control's default procedure then hands an equivalent Qt event
// to the widget. A handler that does not call Default() eats the input.
#pragma once

#include <QString>

#include <vector>

#include "platform/base/String.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/qt/WindowRecord.h"

class QWidget;

namespace dyvex::ui {

QString ToQt(const CString& s);
QString ToQt(LPCWSTR s);
CString FromQt(const QString& s);
// Positions: Qt counts UTF-16 units, we count characters.
int CharsFromUtf16(const QString& s, int utf16Pos);
int Utf16FromChars(const QString& s, int chars);

// Makes w the control's widget: it fills the client area, above the surface. A widget
// that takes input (an edit, a slider) routes it through the message path; one that
// only paints lets the mouse through to the host.
void AttachControlWidget(WindowRecord& r, QWidget* w, bool takesInput);
// Also routes the input of a part of the widget (a text view's viewport).
void RouteInput(WindowRecord& r, QWidget* part);

// The default handling of an input message: an equivalent Qt event to the widget.
// Mouse positions are the message's client coordinates mapped into target.
void ForwardMouse(WindowRecord& r, QWidget* target, UINT message, WPARAM wParam, LPARAM lParam);
// WM_KEYDOWN/WM_KEYUP as the key without text; WM_CHAR as the text alone.
void ForwardKey(QWidget* target, UINT message, WPARAM wParam);
// True while an event is being handed to a control's widget: what the widget leaves
// unhandled and Qt passes on to the parents must not come back as input.
bool IsForwardingInput();
// Whether a message is mouse input a control forwards.
bool IsMouseMessage(UINT message);

// The control's font (WM_SETFONT), or the dialog font when it has none.
void ApplyFont(WindowRecord& r, QWidget* w);

// The controls of hwnd's group: from the nearest WS_GROUP sibling at or before it up
// to the next WS_GROUP sibling, in z-order (template order).
std::vector<HWND> GroupMembers(HWND hwnd);

// WM_COMMAND(id, code) to the parent.
void NotifyParent(HWND hwnd, UINT code);

template <class T>
T* StateOf(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r ? dynamic_cast<T*>(r->controlState.get()) : nullptr;
}

// The window procedures of the built-in classes.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The list, header and tab controls (controls/ListCtrl*.cpp, HeaderCtrl.cpp, TabCtrl.cpp).
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline constexpr LPCWSTR kHeaderClass = L"SysHeader32";

// The SB_ code a scroll bar widget's step or jump (a QAbstractSlider::SliderAction)
// stands for; -1 for any other action.
int ScrollCodeForAction(int action);

// Combo boxes: whether the list is down; whether an edit is a combo box's own.
bool ComboDropped(HWND combo);
bool ComboOwnerDrawn(HWND combo);
bool IsComboEdit(HWND edit, HWND* combo);
// Runs before any translation of input: Escape and Return pressed while a combo box's
// list is down go to the combo box (or its edit) alone, and the character that follows
// such a key is dropped, so neither a frame's accelerator nor a dialog's default or
// cancel button sees them. True when the message was taken.
bool DroppedComboTakesKey(MSG* msg);

// The class name of the dialog class.
inline constexpr LPCWSTR kDialogClass = L"#32770";

}  // namespace dyvex::ui
