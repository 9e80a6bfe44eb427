// What Qt-free code needs from the user interface: message boxes, the application's
// prompt dialogs, the wait cursor, system metrics and colours.
//
// platform/ui installs the real implementation (SetUiProvider) at start. A modal request
// goes first to the innermost modal responder (Responder.h), then to the provider; with
// neither it is written to stderr and answered as nobody pressed anything: Cancel when
// the box has it, otherwise No, otherwise OK. A request made on a worker thread is
// carried out on the UI thread while the worker waits for the answer.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// Message-box types: buttons (low 4 bits), icon, default button, modality.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// The string-table id of the application's title.
#define AFX_IDS_APP_TITLE 0xE000

// Owner may be null. A null caption reads "Error", as the system's box does.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// The caption is the application name (dyvex::GetAppName).
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// A request for one of the application's own confirmation dialogs, so Qt-free code can
// ask it. The dialog answers IDOK (first button, "OK" or "Yes") or IDCANCEL (second
// button, close box, Escape); on IDOK dontAskAgain holds the check box's state.
struct PromptRequest {
    UINT kind = 0;            // which dialog: its resource id (0 for the plain prompt)
    HWND owner = nullptr;
    CString caption;
    CString message;
    CString checkText;        // the check box's text; empty for no check box
    UINT type = MB_YESNO;     // the button labels: MB_OKCANCEL or MB_YESNO
    BOOL dontAskAgain = FALSE; // in: the check box's initial state; out: its state
};
// Unanswered, a prompt is IDCANCEL with dontAskAgain cleared: a prompt is never
// switched off without a person.
int AfxPrompt(PromptRequest& request);

// The hourglass while a long operation runs on the UI thread. Elsewhere it does nothing.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again after something (a box) changed the cursor.
    void Restore();
};

// GetSystemMetrics indexes (Windows numbers).
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CXFIXEDFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYFIXEDFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CXSIZEFRAME 32
#define SM_CYFRAME 33
#define SM_CYSIZEFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_REMOTESESSION 0x1000

// GetSysColor indexes (Windows numbers).
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_BTNHILIGHT 20
#define COLOR_3DHIGHLIGHT 20
#define COLOR_3DHILIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// Fixed Windows-like values until the UI provider gives live ones; 0 for an unknown index.
int GetSystemMetrics(int nIndex);
COLORREF GetSysColor(int nIndex);

namespace dyvex {

// The user interface behind the hooks, installed by platform/ui. Boxes, prompts and the
// wait cursor are asked on the UI thread only. Metrics, colours and the font may be
// asked from any thread before and after QApplication exists: an implementation keeps
// copies it can hand out safely, and returns false (null) for what it does not know.
class IUiProvider {
public:
    virtual ~IUiProvider() = default;
    virtual int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) = 0;
    virtual int Prompt(PromptRequest& request) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    virtual void RestoreWaitCursor() {}
    virtual bool SystemMetric(int index, int& value) { return false; }
    virtual bool SysColor(int index, COLORREF& value) { return false; }
    virtual HFONT DefaultGuiFont() { return nullptr; }
};

// Null removes the provider.
void SetUiProvider(IUiProvider* provider);
IUiProvider* GetUiProvider();

// The dialog font (DEFAULT_GUI_FONT); null until the UI provides one.
HFONT GetDefaultGuiFont();

// The application name: the caption of AfxMessageBox. Until set it is the string
// AFX_IDS_APP_TITLE, or "Dyvex" when the string table has none.
void SetAppName(LPCWSTR name);
CString GetAppName();

// The answer of a box that nobody answers, from the buttons of its type.
int DefaultMessageBoxAnswer(UINT type);

} // namespace dyvex
