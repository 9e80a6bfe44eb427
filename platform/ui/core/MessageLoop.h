// The Qt event loop joined with the per-thread message queue of platform/base.
//
// Posted messages, cross-thread sends and quit requests wake the Qt loop through the
// queue's waker; each wake drains the queue: a posted message is pre-translated, then
// dispatched. Timers run on the injectable clock (UiClock.h): a due timer queues one
// WM_TIMER at a time. Idle processing (CWinApp::OnIdle) runs when Qt has nothing left.
#pragma once

#include "platform/base/WinTypes.h"

namespace dyvex::ui {

// Joins the loop to the queue on the calling (UI) thread, installs the window layer's
// hooks (handles to objects, the dispatcher, the UI provider) and makes it the UI
// thread. Needs the QApplication; calling it again does nothing.
void InitializeUi();
bool IsUiInitialized();

// Takes and handles every message waiting in the thread's queue; returns how many
// posted messages it handled. A WM_QUIT ends the innermost running loop.
int DrainQueue();
// Queues WM_TIMER for the timers that are due; returns how many.
int FireDueTimers();
// The earliest due time among timers with nothing queued; false when none.
bool NextTimerDue(ULONGLONG* due);

// Runs the loop until WM_QUIT; returns its exit code. Nested runs (modal loops) end
// on the quit and post it again for the loop outside.
int RunMessageLoop();
// A nested loop that runs until End (a modal dialog's loop). A WM_QUIT meanwhile ends
// it too and is posted again for the loop outside.
class ModalLoop {
public:
    // True when End ended it; false for a quit.
    bool Run();
    void End();
    bool Ended() const { return m_ended; }

private:
    void* m_loop = nullptr;
    bool m_ended = false;
};

// The exit code of a WM_QUIT that arrived while no loop was running, for tests.
bool TakeQuitOutsideLoop(int* exitCode);

// The idle count restarts after input and posted messages.
void NoteInputActivity();
// One step of idle processing (the application's OnIdle with the running count);
// false when the application wants no more.
bool RunIdleStep();
// True after input or a posted message, until OnIdle returned FALSE.
bool IsIdleWanted();
void ResetIdle();

}  // namespace dyvex::ui
