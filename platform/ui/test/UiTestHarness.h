// The harness of the window tests: one QApplication set up so that pixels are the same
// on every machine (Fusion, a fixed palette, DejaVu fonts, pixel ratio 1), the
// injectable clock, input injected as Qt events (so the translation into WM_ messages
// is what is tested), and pixel read-back. Tests see no Qt type.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <vector>

#include "platform/base/Responder.h"
#include "platform/ui/core/Wnd.h"

namespace dyvex::test {

// Modifier keys for injected input.
enum : UINT {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kKeypad = 8,
};

// The toolkit's codes of the keys tests type most, for Key/KeyDown/KeyUp, so a test
// needs no toolkit header.
namespace Key {
constexpr int Escape = 0x01000000;
constexpr int Tab = 0x01000001;
constexpr int Backspace = 0x01000003;
constexpr int Return = 0x01000004;
constexpr int Delete = 0x01000007;
constexpr int Left = 0x01000012;
constexpr int Up = 0x01000013;
constexpr int Right = 0x01000014;
constexpr int Down = 0x01000015;
constexpr int A = 0x41;
} // namespace Key

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> data;
    COLORREF At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

class UiTestHarness {
public:
    // Creates the application on first use; everything runs on the calling thread.
    static UiTestHarness& Get();

    // Runs posted and sent messages, paints, due timers and (bounded) idle processing
    // until nothing is left.
    void Pump();
    // Moves the clock on, firing each timer as it falls due on the way.
    void AdvanceClock(ULONGLONG ms);
    ULONGLONG Now() const { return m_now; }

    // Mouse input at a point in the window's client coordinates. button is MK_LBUTTON,
    // MK_RBUTTON or MK_MBUTTON; mods are kShift/kCtrl/kAlt. Every call pumps.
    void MouseDown(HWND hwnd, POINT pt, UINT button = MK_LBUTTON, UINT mods = 0);
    void MouseUp(HWND hwnd, POINT pt, UINT button = MK_LBUTTON, UINT mods = 0);
    void MouseMove(HWND hwnd, POINT pt, UINT buttons = 0, UINT mods = 0);
    void Click(HWND hwnd, POINT pt, UINT button = MK_LBUTTON, UINT mods = 0);
    void DoubleClick(HWND hwnd, POINT pt, UINT button = MK_LBUTTON, UINT mods = 0);
    // Press at from, moves to to, release there: all delivered to hwnd's widget, as
    // Qt's implicit grab does.
    void Drag(HWND hwnd, POINT from, POINT to, UINT button = MK_LBUTTON, UINT mods = 0, int steps = 4);
    // angleDelta: 120 a notch.
    void Wheel(HWND hwnd, POINT pt, int angleDelta, UINT mods = 0);

    // Keys by Qt key code (Qt::Key_…), to the focus window (or the first visible
    // top-level window). text is what the key types; null types nothing.
    void KeyDown(int qtKey, UINT mods = 0, const wchar_t* text = nullptr, bool autoRepeat = false);
    void KeyUp(int qtKey, UINT mods = 0);
    void Key(int qtKey, UINT mods = 0, const wchar_t* text = nullptr);
    // Presses and releases a key for each character.
    void Type(const wchar_t* text);

    // A drag of URLs ("file:///..." for files, also offered as text) from another program, entered at pt
    // in the window's client coordinates and dropped there, as Qt hands it to the
    // nearest widget that takes drops. True when the drop was accepted. Does not pump:
    // what the drop posts is still queued.
    bool DropUrls(HWND hwnd, POINT pt, const std::vector<CString>& urls);

    // The client area as shown (the caret included), and the surface alone.
    Pixels Grab(HWND hwnd);
    Pixels Surface(HWND hwnd);
    // The whole window with its child windows, as the screen would show it (controls
    // drawn over their parents, in their stacking order).
    Pixels Composite(HWND hwnd);
    // Writes pixels as a PNG file, for looking at a window while a test is written.
    static bool SavePng(const Pixels& pixels, const char* path);

    // Runs open, which shows a popup menu, and while the menu is shown moves the
    // pointer over its items along path (each an item's text up to a tab; a submenu
    // opens on the way down), calling after for each item reached; then closes every
    // menu. Returns how many items were reached.
    int PointAtMenuItems(const std::function<void()>& open, const std::vector<CString>& path,
                         const std::function<void()>& after);

    // Whether a WM_QUIT arrived outside any running loop, and its code.
    bool TakeQuit(int* exitCode = nullptr);

private:
    UiTestHarness();
    std::atomic<ULONGLONG> m_now{1000000};
};

// Answers message boxes and prompts from a queue, innermost first, and keeps what was
// asked. A request with no queued answer fails the test.
class ScriptedResponder : public IModalResponder {
public:
    ScriptedResponder();
    void Answer(int id) { m_answers.push_back(id); }
    int OnMessageBox(const CString& text, const CString& caption, UINT type) override;
    int OnPrompt(PromptRequest& request) override;
    // The next modal dialog is handed to fn, which may drive it through messages and
    // returns the answer (see DialogRequest). A dialog with nothing queued fails the test.
    void OnNextDialog(std::function<int(DialogRequest&)> fn) { m_dialogs.push_back(std::move(fn)); }
    // Answers the next dialog with a button id.
    void AnswerDialog(int id)
    {
        OnNextDialog([id](DialogRequest&) { return id; });
    }
    int OnDialog(DialogRequest& request) override;
    std::vector<CString> dialogsAsked;
    struct Asked {
        CString text;
        CString caption;
        UINT type;
    };
    std::vector<Asked> asked;

private:
    int Next();
    std::vector<int> m_answers;
    std::deque<std::function<int(DialogRequest&)>> m_dialogs;
    ScopedResponder m_scope;
};

// Fails the test on any message box or prompt that reaches it.
class ExpectNoModal : public IModalResponder {
public:
    ExpectNoModal();
    int OnMessageBox(const CString& text, const CString& caption, UINT type) override;
    int OnPrompt(PromptRequest& request) override;
    int OnDialog(DialogRequest& request) override;
    int OnFileDialog(FileDialogRequest& request) override;
    int OnFolderPicker(FolderPickerRequest& request) override;
    int OnColorDialog(ColorDialogRequest& request) override;
    int OnFontDialog(FontDialogRequest& request) override;

private:
    ScopedResponder m_scope;
};

}  // namespace dyvex::test
