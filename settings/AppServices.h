// What the settings, text and parse code needs of the application shell, which sits
// above them: the main frame's services and the message box every user message goes
// through. (The mixed-line-endings question is the text buffers' own, in
// text/TextBufferServices.h; the list of temporary files is kept by the file helpers,
// which create them.)
// The application installs the implementations at start; tests install fakes. Until
// something is installed every call has a harmless answer, so nothing here ever waits
// for a person.
#pragma once
#include "platform/base/Array.h"
#include "platform/base/String.h"
#include "platform/base/UiHooks.h"
#include "platform/base/WinTypes.h"

struct TLanguageRecord; // one language of the language settings (parse/)
class CFrameWnd;        // the window classes live in platform/ui

namespace dyvex {

// The main frame as the lower subsystems see it. The application's CMainFrame
// implements this and registers itself from its constructor (SetMainFrame(this)) and
// unregisters from its destructor (SetMainFrame(nullptr)).
class IMainFrameServices {
public:
    virtual ~IMainFrameServices() = default;

    // The language record with that id, the first in the loaded list; null when no
    // language settings are loaded or none has that id. Owned by the main frame.
    virtual const TLanguageRecord* FindFileType(int languageId) = 0;
    // The record of the path's extension (each "." from the last one backwards).
    virtual bool FindFileTypeByExtension(LPCWSTR path, const TLanguageRecord*& record) = 0;
    virtual bool LoadLanguageSettings() = 0;

    // History additions after a compare opened: the frame checks the paths, refuses
    // binary files, updates the history, refreshes the start page and writes the
    // options file. kind -1 asks for classification.
    virtual int AddHistory2Way(LPCWSTR left, LPCWSTR right, int* kind) = 0;
    virtual int AddHistory3Way(LPCWSTR their, LPCWSTR base, LPCWSTR mine) = 0;

    // Calls of the option pages after options changed.
    virtual void RefreshFileCompareFrames() = 0;
    virtual void RefreshActiveFrame() = 0;
    virtual void RelayoutCompareFrames() = 0;
    virtual void EnableFunctionViewToolTips(bool enable) = 0;
    // After the options sheet closed with OK: whether the active tab shows a close button.
    virtual void SetActiveTabCloseButton(bool /*show*/) {}

    // The active MDI child frame; null when none.
    virtual CFrameWnd* GetActiveChildFrame() = 0;

    // The shortcut manager's view of the frame: the default menu of the menu bar, and
    // the frame's accelerator table, which the manager destroys and replaces.
    virtual HMENU GetAccelOwnerMenu() = 0;
    virtual HACCEL& MainAccelTable() = 0;
};

// Null before the main frame exists and after it is destroyed; callers treat null as
// "no main frame" (for example: no language settings loaded).
IMainFrameServices* GetMainFrame();
void SetMainFrame(IMainFrameServices* frame);

// The document templates as the shortcut manager sees them.
struct TemplateInfo {
    int kind = 0;                // 1 start page, 2 folder compare, 3 file compare, 0 others
    HMENU sharedMenu = nullptr;  // null for a template without a shared menu
    HACCEL* accelTable = nullptr; // the template's own accelerator table
    // The accelerator resource of the template's window: the keys its menus show,
    // kept under the ones the command list gives (0: none).
    UINT keysResource = 0;
};

// The application object's services.
class IAppServices {
public:
    virtual ~IAppServices() = default;
    // Every document template in the framework's order.
    virtual CArray<TemplateInfo> GetTemplates() = 0;
};

IAppServices* GetAppServices();
void SetAppServices(IAppServices* services);

// Every message to the user goes through here. Normally it is the framework's message
// box. While a unified-diff run is on (SetUnifiedDiffOutputMode, or a log path set with
// SetUnifiedDiffLog) nothing is shown: the text and CR LF are appended to the log when
// one is set (UTF-16LE, the byte-order mark only when the file is created), and the
// answer is IDCANCEL when the box has the OK/Cancel button pair, IDNO otherwise, also
// when there is no log or it cannot be written.
int AppMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);

// An empty path ends the unified-diff run's logging.
void SetUnifiedDiffLog(const CString& logPath);
CString GetUnifiedDiffLog();
// The run itself: on, no box is shown even before a log is open.
void SetUnifiedDiffOutputMode(bool on);
bool IsUnifiedDiffOutputModeOn();

} // namespace dyvex
