// The Go To Line dialog of the two-way compare: a line number in the left or the right
// file. A number outside the chosen file's lines is refused in the dialog's own status
// line, which clears itself after two seconds, and the dialog stays open.
#pragma once

#include "controls/DialogTransparent.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Edit.h"

// The go-to dialogs' status line: a refusal is shown there on yellow and cleared two
// seconds later, and the dialog stays open.
class CStatusLineDialog : public CDialogTransparent {
public:
    enum : int {
        kStatusLine = 1038,
        kStatusTimer = 1,
        kStatusMs = 2000,
    };
    using CDialogTransparent::CDialogTransparent;

protected:
    // Shows the text and starts the two seconds; the caller puts the focus back.
    void ShowStatus(LPCWSTR text);
    // Empties the line and stops the timer.
    void ClearStatus();
    void OnTimer(UINT_PTR nIDEvent);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

class CGoToLineDlg : public CStatusLineDialog {
public:
    enum : int {
        IDD = 374,
        kLineEdit = 1024,
        kLeftRadio = 1025,
        kRightRadio = 1026,
        kRangeLabel = 1027,
    };

    CGoToLineDlg(int leftLine, int leftLineCount, int rightLine, int rightLineCount, int side, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nLeftLine;
    int m_nLeftLineCount;
    int m_nRightLine;
    int m_nRightLineCount;
    int m_nNumber;  // the result, 1-based
    int m_nSide;    // the result: 0 left, 1 right
    CEdit m_edit;
    CString m_strRange;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Refresh();
    void OnLeft();
    void OnRight();
    void OnSetFocusLine();
    DECLARE_MESSAGE_MAP()
};
