// The File View and Auxiliary pages. Some of their controls act at once: the option is
// written and the compare windows repaint or lay out again while the sheet is open, so
// both pages put the options back themselves on Cancel.
#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "settings/AppServices.h"
#include "settings/ui/OptionPages.h"

namespace {

using namespace dyvex::DialogClass;
using dyvex::MakeDialogItem;

// Check boxes that repaint the compare windows as soon as they are clicked.
constexpr int kLiveFileViewChecks[] = {1107, 1108, 1109, 1110};

// Each row pairs a check box with the setting it edits, and the same table lays out the boxes,
// binds them and serves ApplyLive, so a new row needs no other code unless it must act at once.
// Ids are unique only within a page: 1110, 1112 to 1115 and 1213 appear again on the Auxiliary
// page for other options.
const TCheckBinding kFileViewChecks[] = {
    {1111, L"When comparing new files, auto go to first diff block", &CAppSettings::GeneralJumpToFirstDiff, 13},
    {1233, L"Auto-save modified files on close", &CAppSettings::SaveDlgDontPrompt, 21},
    {1234, L"Auto-save modified file when going to next file", &CAppSettings::SDPIG, 22},
    {1107, L"Display left margin and line numbers in the middle of window", &CAppSettings::GeneralMarginRightForLeftCV,
     14},
    {1108, L"Set background color for current diff block", &CAppSettings::GeneralSetBkClrForCurrDiff, 15},
    {1110, L"Highlight display diff text background color", &CAppSettings::GHDBG, 16},
    {1113, L"Undo/Redo globally, don't based on side", &CAppSettings::GlobalUndo, 124},
    {1114, L"For multi-tabs, auto close current tab when \"Go to next diff block\" button reached file tail ",
     &CAppSettings::GotoNextFileForMulTab, 126},
    {1109, L"Show selection even when the view loses focus", &CAppSettings::GeneralIsShowSelInactive, 17},
    {1209, L"Check and show warning when inconsistent line endings exist", &CAppSettings::GeneralIsShowCRLFWarning, 18},
    {1212, L"Show \"Copy to left/right button\" only when mouse in the middle of window",
     &CAppSettings::GeneralIsShowCpyBtnWhenMIM, 19},
    {1214, L"Show \"Copy to left/right button\" in the middle of window", &CAppSettings::AllowShowCpyBtnInMidWin, 138},
    {1210, L"Show \"Jump to next/up button\" only when mouse in the middle of window",
     &CAppSettings::GeneralIsShowJmpBtnWhenMIM, 20},
    {1211,
     L"Show \"Jump to next/up button\" even in diff block within double \"Show Delay\" time set in \"Auxiliary\" after "
     L"you clicked it",
     &CAppSettings::InertialJumpBtn, 24},
    {1213, L"Show \"Jump to next/up button\" even in diff block after you clicked it but mouse doesn't move",
     &CAppSettings::InertialJumpBtnNoMove, 23},
    {1253, L"Auto-reload files modified outside of the application", &CAppSettings::ARMOF, 25},
    {1254, L"Auto-close files removed outside of the application", &CAppSettings::ARROF, 26},
    {1255, L"Detect file removed outside of the application", &CAppSettings::detectFileRemoved, 133},
    {1112, L"Highlight all occurrences of a selected word", &CAppSettings::HAOOFSW, 27},
    {1115, L"Prompt no previous or next diff block", &CAppSettings::PromptNoUpNextDiffBlock, 143},
};
constexpr int kFileViewCheckCount = static_cast<int>(sizeof(kFileViewChecks) / sizeof(kFileViewChecks[0]));

// The check boxes come first, and the y that AddCheckItems returns places the two rows of fields
// below them, so these move down when the table grows. The x of 14 and the width less 28 leave
// equal margins at both sides.
dyvex::DialogTemplate MakeFileViewTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"File View", L"Settings for File Compare View");
    // A fixed height that does not follow y, so it has to be raised by hand if more rows are
    // added.
    t.cy = 340;
    int y = AddCheckItems(t, kFileViewChecks, kFileViewCheckCount, 14, 24, kOptionPageWidth - 28, 2);
    y += 2;
    auto add = [&](LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int yy, int cx, int cy) {
        t.items.push_back(MakeDialogItem(cls, id, text, style, x, yy, cx, cy));
    };
    add(kStatic, -1, L"Caret Width:", SS_LEFT, 14, y + 2, 50, 10);
    auto caret = MakeDialogItem(kComboBox, COpPageCompareViewer::kCaretWidthList, L"",
                                CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 66, y, 30, 60);
    // The order matters because the index is the stored width less one: "1" is index 0 and "2" is
    // index 1.
    caret.initialItems = {L"1", L"2"};
    t.items.push_back(caret);
    add(kStatic, -1, L"Pixels", SS_LEFT, 100, y + 2, 30, 10);
    add(kStatic, -1, L"Default Line Ending:", SS_LEFT, 150, y + 2, 76, 10);
    auto ending = MakeDialogItem(kComboBox, COpPageCompareViewer::kLineEndingList, L"",
                                 CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 228, y, 88, 60);
    // Here the index itself is the stored value: 0 for CR LF, 1 for LF, 2 for CR. Reordering the
    // items would change the meaning of settings already saved.
    ending.initialItems = {L"Windows(CR LF)", L" UNIX(LF)", L" Mac(CR)"};
    t.items.push_back(ending);
    y += 18;
    add(kStatic, -1, L"Tab size:", SS_LEFT, 14, y + 2, 50, 10);
    add(kEdit, COpPageCompareViewer::kTabSizeEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, 66, y, 30, 13);
    add(kStatic, -1, L"Characters", SS_LEFT, 100, y + 2, 40, 10);
    add(kStatic, -1, L"Max line length in view", SS_LEFT, 150, y + 2, 80, 10);
    add(kEdit, COpPageCompareViewer::kMaxLineEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, 232, y, 36, 13);
    add(kStatic, -1, L"Characters", SS_LEFT, 272, y + 2, 40, 10);
    return t;
}

} // namespace

COpPageCompareViewer::COpPageCompareViewer() : CVxPropertyPage(IDD_OPPAGE_FILE_VIEW)
{
    SetTemplate(MakeFileViewTemplate());
    CAppSettings& s = Settings();
    BindChecks(kFileViewChecks, kFileViewCheckCount);
    m_Bindings.Add(&m_nCaretWidth, &s.CompareViewCaretWidth, 28);
    m_Bindings.Add(&m_nLineEnding, &s.CompareViewDefaultCRLF, 29);
    m_Bindings.Add(&m_nTabSize, &s.GenTabSize, 123);
    m_Bindings.Add(&m_nMaxLine, &s.MaxLineLength, 128);
    // Load comes after every Add so that all bound members hold the current options before the
    // window exists.
    m_Bindings.Load();
}

// The combo boxes are only attached here, on the first pass. Their selection is not exchanged:
// SelectLists writes it and OnOK reads it. Each range check directly follows the transfer of its
// own field, so a failed check puts the focus back on that field and makes UpdateData return
// FALSE.
void COpPageCompareViewer::DoDataExchange(CDataExchange* pDX)
{
    CVxPropertyPage::DoDataExchange(pDX);
    if (!m_CaretWidth.m_hWnd) {
        DDX_Control(pDX, kCaretWidthList, m_CaretWidth);
        DDX_Control(pDX, kLineEndingList, m_LineEnding);
    }
    DDX_Text(pDX, kTabSizeEdit, m_nTabSize);
    DDV_MinMaxInt(pDX, m_nTabSize, 1, 16);
    DDX_Text(pDX, kMaxLineEdit, m_nMaxLine);
    DDV_MinMaxInt(pDX, m_nMaxLine, 1, 8192);
}

void COpPageCompareViewer::SelectLists()
{
    // Width 2 selects index 1. A width of 0 gives -1, which clears the selection, and OnOK turns
    // that back into 0.
    m_CaretWidth.SetCurSel(m_nCaretWidth - 1);
    m_LineEnding.SetCurSel(m_nLineEnding);
}

BOOL COpPageCompareViewer::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    // Needs the combo boxes to exist and be attached, hence after the base call.
    SelectLists();
    UpdateData(FALSE);
    return TRUE;
}

BOOL COpPageCompareViewer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, so the id test is what narrows this to the live check boxes. The click
    // still goes on to the base class.
    if (HIWORD(wParam) == BN_CLICKED)
        for (int id : kLiveFileViewChecks)
            if (LOWORD(wParam) == id)
                ApplyLive(id);
    return CVxPropertyPage::OnCommand(wParam, lParam);
}

// Copies one check box straight into its option, without waiting for OK. The table row supplies
// the option, and an id with no row does nothing.
void COpPageCompareViewer::ApplyLive(int controlId)
{
    // CheckValue gives the bound member and not the state of the control, so the click has to be
    // fetched first.
    UpdateData(TRUE);
    for (const TCheckBinding& row : kFileViewChecks) {
        if (row.controlId != controlId)
            continue;
        // A reference to the setting itself, reached through the member pointer in the row, so the
        // assignment below changes the live option.
        int& option = Settings().*row.option;
        const int value = *CheckValue(controlId);
        if (value == option)
            return;
        // Written before the refresh so that the windows repaint with the new value.
        option = value;
        RefreshFileCompareFrames();
        Settings().StylesChanged = 1;
    }
}

void COpPageCompareViewer::OnOK()
{
    // A tab size outside 1 to 16 or a line length outside 1 to 8192 stops here: nothing is
    // committed and the sheet's OK step does not run.
    if (!UpdateData(TRUE))
        return;
    // The lists are read by hand before Commit, since the data exchange does not carry them. Index
    // 1 becomes width 2.
    m_nCaretWidth = m_CaretWidth.GetCurSel() + 1;
    m_nLineEnding = m_LineEnding.GetCurSel();
    int flag = 0;
    m_Bindings.Commit(flag);
    if (flag) {
        RefreshFileCompareFrames();
        Settings().OptionsChanged = 1;
    }
    // Runs even when no option changed, because this page still has to take its part in closing
    // the sheet.
    SheetOkStep();
}

void COpPageCompareViewer::OnCancel()
{
    RevertAndRelayout();
}

// Notes the values that affect the compare windows, resets, then compares, so the windows are
// updated only for what really changed. A new margin side needs a fresh layout, the other values
// only a repaint, and both can happen in one call.
void COpPageCompareViewer::OnDefault()
{
    // Makes the noted values those on the screen, including edits not yet committed.
    UpdateData(TRUE);
    const int margin = *CheckValue(1107);
    const int others[] = {*CheckValue(1108), *CheckValue(1110), *CheckValue(1109), m_nTabSize};
    if (ResetAndCommit()) {
        UpdateData(FALSE);
        if (margin != *CheckValue(1107)) {
            RelayoutCompareFrames();
            Settings().StylesChanged = 1;
        }
        // Must list the values in the same order as the array above, because std::equal compares
        // them by position.
        const int now[] = {*CheckValue(1108), *CheckValue(1110), *CheckValue(1109), m_nTabSize};
        if (!std::equal(std::begin(others), std::end(others), std::begin(now))) {
            RefreshFileCompareFrames();
            Settings().StylesChanged = 1;
        }
    }
    // Done even when nothing was reset: a new pick in a list reaches its member only in OnOK, so
    // the list can differ from a member that is already at its default.
    SelectLists();
    UpdateData(FALSE);
}

// ---- Auxiliary ------------------------------------------------------------------------

namespace {

// The row order is fixed by MakeAuxiliaryTemplate, which picks rows by index: 7 and 0 for the
// overview bar, 3 then 1 and 2 for the whole line group, 4 to 6 for the last group. A row inserted
// in the middle would move boxes into the wrong group.
const TCheckBinding kAuxiliaryChecks[] = {
    {1115, L"Show line number tooltip", &CAppSettings::GeneralShowLineNumOnOB, 48},
    {1110, L"Only show WholeLine dialog for diff lines", &CAppSettings::LineDlgOnlyShowDiff, 54},
    {1213, L"Only show WholeLine dialog for incomplete lines", &CAppSettings::LineDlgOnlyShowIncompleted, 55},
    {1112, L"Show complete In-Line changes in WholeLine dialog when mouse hovers over Line Number\"",
     &CAppSettings::LineDlgShow, 49},
    {1113, L"Show tooltip on Function View", &CAppSettings::GeneralShowTipOnFuncView, 43},
    {1114, L"Auto go to the first diff block after double-clicking section name in Function View",
     &CAppSettings::GeneralDclkFvNameGotoDiff, 44},
    {1116, L"Synchronize current location of Function View with File View", &CAppSettings::SFVWC, 131},
    {1105, L"Customize frame background color", &CAppSettings::GeneralOVBSetBackground, 47},
};

struct TPosition {
    LPCWSTR text;
    int value;
};
// The value is what gets stored, and it travels as item data, so the list order is free. The range
// test of 1 to 5 in OnInitDialog must grow with this table.
constexpr TPosition kPositions[] = {
    {L"Left", 1}, {L"Right", 2}, {L"As Left Scrollbar", 3}, {L"As Right Scrollbar", 4}, {L"Hide", 5},
};

dyvex::DialogTemplate MakeAuxiliaryTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"Auxiliary", L"Settings for Auxiliary Views");
    auto add = [&](LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy) {
        t.items.push_back(MakeDialogItem(cls, id, text, style, x, y, cx, cy));
    };
    const int w = kOptionPageWidth - 14;
    add(kButton, -1, L"Overview Bar", BS_GROUPBOX, 7, 24, w, 50);
    AddCheckItems(t, &kAuxiliaryChecks[7], 1, 14, 36, 150);
    AddCheckItems(t, &kAuxiliaryChecks[0], 1, 170, 36, 150);
    add(kStatic, -1, L"Width:", SS_LEFT, 14, 55, 26, 10);
    add(kEdit, COpPageDockableWindow::kWidthEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, 42, 53, 30, 13);
    add(kStatic, -1, L"Pixels", SS_LEFT, 76, 55, 26, 10);
    add(kStatic, -1, L"Position:", SS_LEFT, 170, 55, 34, 10);
    add(kComboBox, COpPageDockableWindow::kPositionList, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 206, 53,
        100, 80);
    add(kButton, -1, L"Show One Whole Line", BS_GROUPBOX, 7, 80, w, 100);
    AddCheckItems(t, &kAuxiliaryChecks[3], 1, 14, 92, w - 14);
    // Indented below row 3. UpdateEnabledState turns these two on and off along with the delay and
    // transparency controls.
    AddCheckItems(t, &kAuxiliaryChecks[1], 2, 24, 114, w - 24);
    add(kStatic, -1, L"Show Delay: (ms)", SS_LEFT, 24, 146, 64, 10);
    // Display only: the number comes from the slider beside it.
    add(kEdit, COpPageDockableWindow::kDelayText, L"", ES_READONLY | WS_BORDER | WS_DISABLED, 90, 144, 30, 13);
    add(kTrackBar, COpPageDockableWindow::kDelaySlider, L"", TBS_HORZ | WS_TABSTOP, 124, 143, 180, 15);
    add(kStatic, -1, L"Transparent: (%)", SS_LEFT, 24, 164, 64, 10);
    add(kEdit, COpPageDockableWindow::kTransparencyText, L"", ES_READONLY | WS_BORDER | WS_DISABLED, 90, 162, 30, 13);
    add(kTrackBar, COpPageDockableWindow::kTransparencySlider, L"", TBS_HORZ | WS_TABSTOP, 124, 161, 180, 15);
    add(kButton, -1, L"Miscellaneous", BS_GROUPBOX, 7, 186, w, 0);
    // An index is kept rather than a reference, because adding the check boxes may move the items
    // in memory.
    const size_t misc = t.items.size() - 1;
    // The box ends below its last check box (whose label may wrap), clear of its frame.
    const int end = AddCheckItems(t, &kAuxiliaryChecks[4], 3, 14, 198, w - 14);
    // 186 is the top of the box, so an end of 240 would give a height of 54.
    t.items[misc].cy = end - 186;
    return t;
}

// For example 347 becomes 340 and 9 becomes 0. Both sliders have limits that are multiples of ten,
// so rounding down cannot leave their ranges.
int RoundDownToTen(int value)
{
    return value - value % 10;
}

} // namespace

COpPageDockableWindow::COpPageDockableWindow() : CVxPropertyPage(IDD_OPPAGE_AUXILIARY)
{
    SetTemplate(MakeAuxiliaryTemplate());
    CAppSettings& s = Settings();
    BindChecks(kAuxiliaryChecks, static_cast<int>(sizeof(kAuxiliaryChecks) / sizeof(kAuxiliaryChecks[0])));
    m_Bindings.Add(&m_nWidth, &s.GeneralOverviewBarWidth, 46);
    m_Bindings.Add(&m_nPosition, &s.GeneralOverviewBarAlign, 45);
    // Both are unsigned members; the walk order stays that of the page.
    m_Bindings.AddUnsigned(&m_nDelay, &s.LineDlgDelay, 52);
    m_Bindings.AddUnsigned(&m_nTransparency, &s.LineDlgTransparent, 76);
    // The values arrive as stored; OnInitDialog brings them into range.
    m_Bindings.Load();
}

void COpPageDockableWindow::DoDataExchange(CDataExchange* pDX)
{
    // Writing the width field sends EN_CHANGE at once. The flag tells OnCommand that this change
    // comes from the transfer, so it does not start another one inside it.
    m_bTransferring = true;
    CVxPropertyPage::DoDataExchange(pDX);
    if (!m_Position.m_hWnd) {
        DDX_Control(pDX, kPositionList, m_Position);
        DDX_Control(pDX, kDelaySlider, m_DelaySlider);
        DDX_Control(pDX, kTransparencySlider, m_TransparencySlider);
    }
    DDX_Text(pDX, kWidthEdit, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, 0, 2000);
    // Copies, so that saving reads the two display fields into locals that are dropped. The
    // members take their values from the sliders.
    UINT delay = m_nDelay;
    UINT transparency = m_nTransparency;
    DDX_Text(pDX, kDelayText, delay);
    DDX_Text(pDX, kTransparencyText, transparency);
    m_bTransferring = false;
}

// Looks for the stored value in the item data. With no match, or an empty list, the selection
// stays as it was.
void COpPageDockableWindow::SelectPosition()
{
    for (int i = 0; i < m_Position.GetCount(); ++i)
        if (static_cast<int>(m_Position.GetItemData(i)) == m_nPosition)
            m_Position.SetCurSel(i);
}

void COpPageDockableWindow::SetSliders()
{
    m_DelaySlider.SetPos(static_cast<int>(m_nDelay));
    m_TransparencySlider.SetPos(static_cast<int>(m_nTransparency));
}

BOOL COpPageDockableWindow::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    CAppSettings& s = Settings();
    // Only the member is corrected here; the option keeps its old value until a change or OK
    // writes it.
    if (m_nWidth < 0 || m_nWidth > 2000)
        m_nWidth = 40;
    for (const TPosition& p : kPositions) {
        const int at = m_Position.AddString(p.text);
        m_Position.SetItemData(at, static_cast<DWORD_PTR>(p.value));
    }
    // Unlike the width, the option is corrected too, so later picks are compared with a value that
    // is in the list.
    if (m_nPosition < 1 || m_nPosition > 5) {
        m_nPosition = 1;
        s.GeneralOverviewBarAlign = 1;
    }
    SelectPosition();
    // The type is unsigned, so only the upper limit needs a test.
    m_nDelay = std::min<DWORD>(m_nDelay, 2000);
    m_DelaySlider.SetRange(0, 2000);
    // 5 becomes 20 and 150 becomes 100.
    m_nTransparency = std::clamp<DWORD>(m_nTransparency, 20, 100);
    m_TransparencySlider.SetRange(20, 100);
    // Follows both SetRange calls because a slider limits its position to its current range: with
    // the default 0 to 100, a delay of 500 would end up at 100.
    SetSliders();
    UpdateData(FALSE);
    // Comes after UpdateData, which sets the check box that this reads.
    UpdateEnabledState();
    return TRUE;
}

void COpPageDockableWindow::UpdateEnabledState()
{
    // Reads the control itself, so it is right immediately after a click, before any data
    // exchange.
    const BOOL on = IsDlgButtonChecked(kWholeLineCheck) == BST_CHECKED;
    for (int id : {kDelayText, kDelaySlider, 1110, 1213, kTransparencyText, kTransparencySlider})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

BOOL COpPageDockableWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    CAppSettings& s = Settings();
    if (code == BN_CLICKED && id == kWholeLineCheck)
        UpdateEnabledState();
    if (code == BN_CLICKED && id == kBackgroundCheck) {
        UpdateData(TRUE);
        if (*CheckValue(kBackgroundCheck) != s.GeneralOVBSetBackground) {
            s.GeneralOVBSetBackground = *CheckValue(kBackgroundCheck);
            RefreshFileCompareFrames();
            s.StylesChanged = 1;
        }
    }
    // Skips changes made by the exchange itself and any that arrive before the controls are
    // attached.
    if (code == EN_CHANGE && id == kWidthEdit && !m_bTransferring && m_Position.m_hWnd) {
        // Applied on every keystroke: typing 120 into an empty field lays the windows out for 1,
        // 12 and 120 in turn. A width over 2000 fails the exchange and leaves the option alone.
        if (UpdateData(TRUE) && m_nWidth != s.GeneralOverviewBarWidth) {
            s.GeneralOverviewBarWidth = m_nWidth;
            RelayoutCompareFrames();
            s.StylesChanged = 1;
        }
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == kPositionList) {
        const int sel = m_Position.GetCurSel();
        // GetCurSel gives -1 when nothing is selected, and there is then no item data to read.
        if (sel >= 0) {
            m_nPosition = static_cast<int>(m_Position.GetItemData(sel));
            if (m_nPosition != s.GeneralOverviewBarAlign) {
                s.SetOverviewBarAlign(m_nPosition);
                RelayoutCompareFrames();
                s.StylesChanged = 1;
            }
        }
        return TRUE;
    }
    return CVxPropertyPage::OnCommand(wParam, lParam);
}

// Both sliders report through WM_HSCROLL, with the sender's handle in lParam. Only dragging is
// handled here; moves by key or by a click on the track go to the base class.
LRESULT COpPageDockableWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && m_DelaySlider.m_hWnd) {
        const int code = LOWORD(wParam);
        const auto from = reinterpret_cast<HWND>(lParam);
        if ((code == TB_THUMBTRACK || code == TB_THUMBPOSITION) &&
            (from == m_DelaySlider.m_hWnd || from == m_TransparencySlider.m_hWnd)) {
            CSliderCtrl& slider = from == m_DelaySlider.m_hWnd ? m_DelaySlider : m_TransparencySlider;
            const int value = RoundDownToTen(slider.GetPos());
            // Puts the thumb back on the rounded value, so the slider and the number shown agree.
            slider.SetPos(value);
            (from == m_DelaySlider.m_hWnd ? m_nDelay : m_nTransparency) = static_cast<DWORD>(value);
            UpdateData(FALSE);
            return 0;
        }
    }
    return CVxPropertyPage::WindowProc(message, wParam, lParam);
}

void COpPageDockableWindow::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Taken from the sliders because moves by key do not update the members.
    m_nDelay = static_cast<DWORD>(m_DelaySlider.GetPos());
    m_nTransparency = static_cast<DWORD>(m_TransparencySlider.GetPos());
    int flag = 0;
    m_Bindings.Commit(flag);
    // The tooltip setting is passed to the main frame only after a commit that reports a change,
    // and only if there is a frame.
    if (flag) {
        if (dyvex::IMainFrameServices* frame = dyvex::GetMainFrame())
            frame->EnableFunctionViewToolTips(*CheckValue(kFunctionTipCheck) != 0);
        Settings().OptionsChanged = 1;
    }
    SheetOkStep();
}

void COpPageDockableWindow::OnCancel()
{
    // A width or position applied while the sheet was open changed the layout, so undoing it takes
    // a new layout and not just a repaint.
    RevertAndRelayout();
}

// Works like the File View page: note the old values, reset, then lay out again for a new width or
// position and repaint for a new background.
void COpPageDockableWindow::OnDefault()
{
    UpdateData(TRUE);
    const int background = *CheckValue(kBackgroundCheck);
    const int width = m_nWidth;
    const int position = m_nPosition;
    if (ResetAndCommit()) {
        // OnCommand keeps this member in step with the list, so the list needs moving only when
        // the reset changed the value.
        if (position != m_nPosition)
            SelectPosition();
        UpdateData(FALSE);
        if (width != m_nWidth || position != m_nPosition) {
            RelayoutCompareFrames();
            Settings().StylesChanged = 1;
        }
        if (background != *CheckValue(kBackgroundCheck)) {
            RefreshFileCompareFrames();
            Settings().StylesChanged = 1;
        }
    }
    // Also needed when nothing was reset, since a slider moved by key may no longer match its
    // member.
    SetSliders();
    UpdateData(FALSE);
    UpdateEnabledState();
}
