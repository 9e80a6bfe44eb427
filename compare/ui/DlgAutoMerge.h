// CDlgAutoMerge: the small modeless "Run Merge" window of a two-way compare. Its Play
// button starts the owning frame's auto-merge timer and Stop halts it; on each tick the
// frame copies one difference block in the window's direction, so the window itself
// never edits anything. A slider sets the speed in seconds and another the window's
// opacity; the toolbar's Next and Previous Diff Block and Copy to Left and Copy to
// Right go to the frame, whose Copy commands also turn the window's direction.
#pragma once

#include "controls/DialogTransparent.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/frames/MFCToolBar.h"

class CDiffFrame;

class CDlgAutoMerge : public CDialogTransparent {
public:
    enum : int {
        IDD = 425,
        IDR_TOOLBAR = 426,
        kOpacitySlider = 1201,
        kOpacityLabel = 1206,
        kExpandButton = 1208,
        kOpacityEdit = 1216,
        kSpeedSlider = 1220,
        kSpeedEdit = 1221,
        kSpeedLabel = 1226,
        kSecondsLabel = 1227,
        kPercentLabel = 1228,
        kGroupBox = 1229,
        kToolbarId = 0xE800,
        // Pixel heights of the window: only the toolbar row, or everything.
        kCollapsedHeight = 70,
        kExpandedHeight = 160,
        kMinSpeed = 1,
        kMaxSpeed = 10,
        kMinOpacity = 20,
        kMaxOpacity = 100,
    };
    // The frame's timer that runs one auto-merge step per period.
    static constexpr UINT_PTR kTimerId = 1002;

    explicit CDlgAutoMerge(CDiffFrame* owner);
    ~CDlgAutoMerge() override;

    // Creates the window over the frame (hidden); false when it could not be made.
    bool CreateFor(CDiffFrame* owner);
    // Places the window at the remembered position, keeping its size; the move is not
    // stored back as a new position.
    void MoveToSavedPosition();
    // Play, Stop, Next and Previous Diff Block, Copy to Left and Copy to Right enabled as
    // the play state and the owner's document allow.
    void UpdateToolbarButtons();
    // Whether a toolbar button is enabled now.
    bool IsButtonEnabled(UINT id);
    // The frame forgets the window on its destruction; the frame calls this before it
    // goes itself, so the window never calls back into a dead frame.
    void DetachOwner() { m_pOwner = nullptr; }

    // The percentage the options give, held to the slider's range: a stored 0 (or a
    // value out of range) never makes the window invisible.
    static int StoredOpacity();
    static int StoredSpeed();

    BOOL OnInitDialog() override;
    int GetTransparency() override { return StoredOpacity(); }
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    int m_nDirection = 1; // 1 copies to the right, 0 to the left
    int m_nPlaying = 0;
    CDiffFrame* m_pOwner = nullptr;
    CToolBar m_toolbar;
    CMFCButton m_expand;
    CEdit m_speedEdit;
    CEdit m_opacityEdit;
    CSliderCtrl m_speedSlider;
    CSliderCtrl m_opacitySlider;
    HICON m_hCollapsed = nullptr;
    HICON m_hExpanded = nullptr;
    BYTE m_bInitialised = 0;

    // The window's height follows the collapsed option; the button its icon.
    void ApplyExpandState();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnExpand();
    void OnPlay();
    void OnStop();
    void OnNcDestroy();
    void OnClose();
    void OnMove(int x, int y);
    LRESULT OnIdleUpdate(WPARAM wParam, LPARAM lParam);
    void ApplyOpacity(int percent);
    void RestartTimer();
    DECLARE_MESSAGE_MAP()
};
