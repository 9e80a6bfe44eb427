// CDlgCmpLines: "Compare Ranges...", the two line ranges of a partial compare, each on
// a side of its own (left or right file). Each range must lie within its side's lines
// and end at or after its start; a failed check names the field to correct and keeps
// the dialog open.
#pragma once

#include "controls/DialogTransparent.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Edit.h"

// The first failed check of the two ranges (1-based lines, sides 0 left, 1 right): its
// message and the edit that takes the focus; ok when both ranges hold.
struct TLineRangeCheck {
    bool ok = true;
    CString message;
    int focusId = 0;
};
TLineRangeCheck CheckLineRanges(int firstSide, int firstStart, int firstEnd, int secondSide, int secondStart,
                                int secondEnd, int leftCount, int rightCount);

class CDlgCmpLines : public CDialogTransparent {
public:
    enum : int {
        IDD = 414,
        kFirstLeft = 1025,
        kFirstRight = 1026,
        kSecondLeft = 1027,
        kSecondRight = 1028,
        kFirstStartEdit = 1192,
        kFirstEndEdit = 1193,
        kSecondStartEdit = 1194,
        kSecondEndEdit = 1195,
    };

    explicit CDlgCmpLines(CWnd* parent);
    // The text-line count of the left (flag set) or the right file.
    void SetLineCount(bool left, int count) { (left ? m_nLeftCount : m_nRightCount) = count; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nFirstStart = 1;
    int m_nSecondStart = 1;
    int m_nFirstEnd = 1;
    int m_nSecondEnd = 1;
    int m_nLeftCount = 0;
    int m_nRightCount = 0;
    CEdit m_firstStart;
    CEdit m_secondStart;
    CEdit m_firstEnd;
    CEdit m_secondEnd;
    int m_nFirstSide = 0;
    int m_nSecondSide = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowSides();
    void OnSideButton(UINT id);
    void OnFirstStartFocus();
    void OnFirstEndFocus();
    void OnSecondStartFocus();
    void OnSecondEndFocus();
    int CountOf(int side) const { return side == 1 ? m_nRightCount : m_nLeftCount; }
    DECLARE_MESSAGE_MAP()
};
