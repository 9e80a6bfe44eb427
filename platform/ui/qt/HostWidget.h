// The Qt widget behind a window: it paints the window's surface and its non-client
// area, and turns Qt's input events into WM_ messages.
#pragma once

#include <QWidget>

class QMouseEvent;

#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {

class HostWidget : public QWidget {
public:
    HostWidget(WindowRecord* record, QWidget* parent, Qt::WindowFlags flags);
    ~HostWidget() override;

    WindowRecord* record() const { return m_record; }
    // The record is gone (the window was destroyed); the widget only waits to be deleted.
    void detachRecord() { m_record = nullptr; }
    // Input that a control's Qt widget received, translated as if this widget had.
    void translateInput(QEvent* e);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void mouseInput(QEvent* e);
    // A press, move or release on the sizing frame of a captionless popup: the window
    // follows the pointer. True when the event was the frame's.
    bool sizingInput(QMouseEvent* e);
    void wheelInput(QEvent* e);
    void keyInput(QEvent* e);
    WindowRecord* m_record;
    // The edges being dragged (bit 1 left, 2 top, 4 right, 8 bottom), 0 when none.
    int m_sizingEdges = 0;
    QPoint m_sizingFrom;
    CRect m_sizingStart;
};

// The window at a screen point, searched from a top-level window down to the deepest
// visible child.
HWND ChildMostAt(HWND topLevel, QPoint globalPos);

// Input learnt outside Qt's events (shell/ForeignWindows.cpp follows the pointer while
// a hidden window has the capture): GetCursorPos and GetKeyState follow it.
void NotePointer(QPoint globalPos, Qt::MouseButtons buttons);
void NoteKey(UINT vk, bool down);
// A popup menu's own loop takes the button release that ends a click on an item: the
// buttons are taken from Qt again when it closes, else the button stays down for us.
void NoteMouseButtons(Qt::MouseButtons buttons);

}  // namespace dyvex::ui
