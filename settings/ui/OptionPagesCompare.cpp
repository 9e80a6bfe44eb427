// The File Compare, Folder Compare and Unified Diff Report pages.
#include <algorithm>

#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/ui/frames/FrameWnd.h"
#include "settings/AppServices.h"
#include "settings/ui/OptionPages.h"
#include "settings/ui/WindowHelpers.h"

namespace {

using namespace dyvex::DialogClass;
using dyvex::MakeDialogItem;

constexpr WPARAM kRefreshCommand = 132;

// The compare frames live above the settings; they are known here by class name only.
void PostRefreshToActiveFrame(LPCSTR frameClass)
{
    // Only the active child frame is told, and only when it is of the wanted class or derived from
    // it. A missing main frame, child, window or class name ends quietly. The message is posted
    // and not sent, so the frame handles it after the page's handler has returned, with the
    // options already committed.
    dyvex::IMainFrameServices* main = dyvex::GetMainFrame();
    CFrameWnd* child = main ? main->GetActiveChildFrame() : nullptr;
    const CRuntimeClass* wanted = CRuntimeClass::FromName(frameClass);
    if (child && child->m_hWnd && wanted && child->IsKindOf(wanted))
        child->PostMessage(WM_COMMAND, kRefreshCommand, 0);
}

// Appends one control. The order of the calls is the order of the controls in the dialog, which
// decides tab order and which radio buttons belong together. An id of -1 marks labels and group
// boxes that no code looks up.
void Add(dyvex::DialogTemplate& t, LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy)
{
    t.items.push_back(MakeDialogItem(cls, id, text, style, x, y, cx, cy));
}

// ---- File Compare ------------------------------------------------------------------------

const TCheckBinding kMatchingChecks[] = {
    {1109, L"Align {} first", &CAppSettings::GeneralMatchingQuote, 36},
    {1113, L"Optimize syntax match", &CAppSettings::GeneralMatchSyntax, 37},
    {1111, L"Extract section header such as class, function", &CAppSettings::GeneralExtractSection, 38},
    {1110, L"Section includes comment before header", &CAppSettings::GeneralIsIncFuncComment, 39},
    {1112, L"Section includes empty line before header", &CAppSettings::GeneralIsIncFuncEmptyLine, 40},
    {1189, L"Show In-Line changes", &CAppSettings::GeneralEnableInLineComparison, 42},
    {1192, L"Auto do In-Line comparison while loading", &CAppSettings::InLineCompareLoading, 127},
    {1199, L"Set empty line between diff lines as minor change", &CAppSettings::SELAMC, 132},
    {1194, L"Compute line match ratio using  the longest common subsequence", &CAppSettings::GeneralLineMatchUseLcs, 41},
    {1114, L"Optimize commented section match", &CAppSettings::GenIsMatchDmnToBlk, 120},
    {1115, L"Match similar-name-and-same-position section", &CAppSettings::GenIsMatchGoodNameFunc, 121},
    {1117, L"Match similar-body-and-same-position section", &CAppSettings::GenIsMatchGoodBodyFunc, 122},
    {1118, L"Optimize multi-line statement match", &CAppSettings::MatchMultiLine, 145},
};

// Same index order as kRatioEdits and kRatioSliders.
constexpr LPCWSTR kRatioLabels[3] = {L"Min Word Match Ratio:", L"Min Line Match Ratio:", L"Min Section Match Ratio:"};

// Builds two columns whose heights are known only once their labels are wrapped: y runs down the
// left one and ry down the right one. The checks are cut out of kMatchingChecks by index, rows 5
// to 8 for the left column, rows 0 to 4 and 9 to 12 for the right. A row inserted in the middle of
// that table shifts these cuts.
dyvex::DialogTemplate MakeMatchingTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"File Compare", L"Settings for File Comparison");
    t.cy = 330;
    // The 21 units are a margin of 7 at each side and a gap of 7 between the columns. A page width
    // of 301 gives 140, so the columns span 7 to 147 and 154 to 294.
    const int half = (kOptionPageWidth - 21) / 2;
    Add(t, kButton, -1, L"General Matching", BS_GROUPBOX, 7, 24, half, 300);
    const int left = 14;
    // The returned y is where the next control of the column starts.
    int y = AddCheckItems(t, kMatchingChecks + 5, 4, left, 36, half - 14, 3);
    // One ratio takes 33 units: 15 for the label and edit, 18 for the slider beneath them.
    for (int i = 0; i < 3; ++i) {
        Add(t, kStatic, -1, kRatioLabels[i], SS_LEFT, left, y + 2, 86, 10);
        Add(t, kEdit, COpPageMatching::kRatioEdits[i], L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, left + 88, y, 26, 13);
        y += 15;
        Add(t, kTrackBar, COpPageMatching::kRatioSliders[i], L"", TBS_HORZ | WS_TABSTOP, left, y, half - 14, 14);
        y += 18;
    }
    Add(t, kStatic, -1, L"Max Match Coefficient:", SS_LEFT, left, y + 2, 90, 10);
    Add(t, kEdit, COpPageMatching::kMaxCoefEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, left + 100, y, 36, 13);
    y += 16;
    Add(t, kStatic, -1, L"Advanced matching when a diff block's lines less than:", SS_LEFT, left, y, 96, 18);
    Add(t, kEdit, COpPageMatching::kMaxLinesEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, left + 100, y + 2, 36, 13);
    y += 22;
    int right = 7 + half + 7;
    Add(t, kButton, -1, L"Code-oriented Mode", BS_GROUPBOX, right, 24, half, 300);
    right += 7;
    int ry = AddCheckItems(t, kMatchingChecks, 5, right, 36, half - 14, 3);
    ry = AddCheckItems(t, kMatchingChecks + 9, 4, right, ry, half - 14, 3);
    Add(t, kStatic, -1, L"Min Match Coefficient for Main Keyword:", SS_LEFT, right, ry, 96, 18);
    Add(t, kEdit, COpPageMatching::kKeywordCoefEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, right + 100, ry + 2, 36,
        13);
    ry += 24;
    for (const COpPageMatching::TIgnoreBox& box : COpPageMatching::kIgnoreBoxes) {
        // Wrapped first, because the height depends on how many lines the label ends up with, and
        // the next box starts 3 units below that.
        const CString label = WrapCheckLabel(box.label, half - 14);
        const int cy = CheckLabelHeight(label);
        Add(t, kButton, box.controlId, label, BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, right, ry, half - 14, cy);
        ry += cy + 3;
    }
    // Both groups as tall as the taller column needs, and the page with them.
    const int bottom = std::max({y, ry, 24 + 300});
    // Finds the two group boxes by their style and by starting at 24. If y ends at 310 and ry at
    // 350, bottom is 350, each group becomes 330 tall and ends at 354, and the page grows to 360.
    for (dyvex::DialogItem& item : t.items)
        if ((item.style & 0xF) == BS_GROUPBOX && item.y == 24)
            item.cy = bottom - 24 + 4;
    // Only ever grows the page: with short columns it stays at 330.
    t.cy = std::max(t.cy, bottom + 10);
    return t;
}

} // namespace

// Ties each box to its bit. Lookups go by control id, so the order of the rows decides just the
// order on the page.
const COpPageMatching::TIgnoreBox COpPageMatching::kIgnoreBoxes[7] = {
    {1190, IGNORE_CASE, L"Ignore case"},
    {1191, IGNORE_WHITE_SPACE, L"Ignore whitespace"},
    {1193, IGNORE_FORMATTING, L"Ignore formatting changes"},
    {1195, IGNORE_COMMENTS, L"Ignore comment changes"},
    {1197, IGNORE_STRINGS, L"Ignore string in \"\" or ''"},
    {1196, IGNORE_NUMBERS, L"Ignore number"},
    {1198, IGNORE_MOVED_SECTIONS, L"Ignore moved sections such as functions"},
};

COpPageMatching::COpPageMatching() : CVxPropertyPage(IDD_OPPAGE_MATCHING)
{
    SetTemplate(MakeMatchingTemplate());
    CAppSettings& s = Settings();
    BindChecks(kMatchingChecks, static_cast<int>(sizeof(kMatchingChecks) / sizeof(kMatchingChecks[0])));
    // Indexes 0, 1 and 2 must stay word, line and section, as in the edit and slider arrays.
    m_Bindings.Add(&m_nRatios[0], &s.GeneralMinWordCoef, 129);
    m_Bindings.Add(&m_nRatios[1], &s.GeneralMinLineCoef, 30);
    m_Bindings.Add(&m_nRatios[2], &s.GeneralMinObjCoef, 31);
    m_Bindings.AddUnsigned(&m_nMaxCoef, &s.GeneralMaxMatchingCoef, 32);
    m_Bindings.AddUnsigned(&m_nMaxLines, &s.GeneralMaxLinesForOpt, 33);
    m_Bindings.AddUnsigned(&m_nKeywordCoef, &s.GeneralMinKeywordMatchCoef, 34);
    // The seven ignore boxes share this one binding, so they are loaded, reset and reverted
    // together as a single number.
    m_Bindings.AddUnsigned(&m_nIgnoreFlags, &s.GIO, 35);
    m_Bindings.Load();
}

void COpPageMatching::DoDataExchange(CDataExchange* pDX)
{
    // Filling an edit raises EN_CHANGE, which OnCommand would answer with a further exchange; the
    // flag makes it ignore those.
    m_bTransferring = true;
    CVxPropertyPage::DoDataExchange(pDX);
    // The sliders are attached together and once, so the handle of the first one stands for the
    // three. OnCommand and WindowProc rely on the same test.
    if (!m_Sliders[0].m_hWnd)
        for (int i = 0; i < 3; ++i)
            DDX_Control(pDX, kRatioSliders[i], m_Sliders[i]);
    for (int i = 0; i < 3; ++i) {
        // The range check follows its own transfer directly, because it applies to the control
        // exchanged last.
        DDX_Text(pDX, kRatioEdits[i], m_nRatios[i]);
        DDV_MinMaxInt(pDX, m_nRatios[i], 0, 100);
    }
    // The exchange functions take a UINT by reference, so the DWORD members go through locals and
    // are copied back at the end. When the page fills its controls, the copies bring back the same
    // numbers.
    UINT maxCoef = m_nMaxCoef, maxLines = m_nMaxLines, keyword = m_nKeywordCoef;
    DDX_Text(pDX, kMaxCoefEdit, maxCoef);
    DDV_MinMaxUInt(pDX, maxCoef, 100, 10000);
    DDX_Text(pDX, kMaxLinesEdit, maxLines);
    DDV_MinMaxUInt(pDX, maxLines, 1, 10000);
    DDX_Text(pDX, kKeywordCoefEdit, keyword);
    // The keyword coefficient can be no larger than the maximum just entered.
    DDV_MinMaxUInt(pDX, keyword, 1, maxCoef);
    m_nMaxCoef = maxCoef;
    m_nMaxLines = maxLines;
    m_nKeywordCoef = keyword;
    m_bTransferring = false;
}

// The exchange covers neither the slider positions nor the ignore boxes, so this has to be called
// after the members were changed in bulk, as on opening and on reset. Setting a check this way
// sends no click, so OnCommand does not flip the bit again.
void COpPageMatching::SetSlidersAndBoxes()
{
    for (int i = 0; i < 3; ++i)
        m_Sliders[i].SetPos(m_nRatios[i]);
    for (const TIgnoreBox& box : kIgnoreBoxes)
        CheckDlgButton(box.controlId, (m_nIgnoreFlags & box.bit) ? BST_CHECKED : BST_UNCHECKED);
}

BOOL COpPageMatching::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        // A stored ratio outside the range has no place on the slider: 120 is shown as 100. Range
        // and clamped value are both in place before SetSlidersAndBoxes moves the sliders. The
        // option itself changes no earlier than the next commit.
        m_nRatios[i] = std::clamp(m_nRatios[i], 0, 100);
        m_Sliders[i].SetRange(0, 100);
    }
    SetSlidersAndBoxes();
    UpdateData(FALSE);
    // Has to follow UpdateData, since it reads the check box and not the bound value.
    UpdateEnabledState();
    return TRUE;
}

void COpPageMatching::UpdateEnabledState()
{
    // The two "Section includes" boxes, 1110 and 1112, depend on section extraction. Reading the
    // control makes this work right after a click, before any exchange has run.
    const BOOL on = IsDlgButtonChecked(kExtractSectionCheck) == BST_CHECKED;
    for (int id : {1110, 1112})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

BOOL COpPageMatching::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kExtractSectionCheck)
        UpdateEnabledState();
    // The range also takes in 1192 and 1194, which belong to kMatchingChecks; no ignore box
    // matches those, so they flip no bit. For a match, flags of 5 and a box with bit 4 give 1, and
    // a second click gives 5 again. This holds as long as box and bit start out in step.
    if (code == BN_CLICKED && id >= 1190 && id <= 1198) {
        for (const TIgnoreBox& box : kIgnoreBoxes)
            if (box.controlId == id)
                m_nIgnoreFlags ^= box.bit;
        // The change reaches the options before OK. The local flag can be dropped because the
        // remembered values stay: a later commit compares with them again and still reports the
        // change, and OnCancel can still undo it.
        int flag = 0;
        m_Bindings.Commit(flag);
    }
    // Ignores changes made by the page's own exchange, and those that arrive before the sliders
    // are attached.
    if (code == EN_CHANGE && !m_bTransferring && m_Sliders[0].m_hWnd) {
        for (int i = 0; i < 3; ++i) {
            if (id != kRatioEdits[i])
                continue;
            // The slider follows the edit only when the input was accepted and really differs from
            // its position.
            if (UpdateData(TRUE) && m_Sliders[i].GetPos() != m_nRatios[i])
                m_Sliders[i].SetPos(m_nRatios[i]);
            UpdateData(FALSE);
            return TRUE;
        }
    }
    return CVxPropertyPage::OnCommand(wParam, lParam);
}

LRESULT COpPageMatching::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && m_Sliders[0].m_hWnd) {
        // The sender's window handle arrives in lParam. Only dragging the thumb is answered here;
        // arrow keys and clicks beside the thumb go on to the base class.
        const int code = LOWORD(wParam);
        for (int i = 0; i < 3; ++i) {
            if (reinterpret_cast<HWND>(lParam) != m_Sliders[i].m_hWnd ||
                (code != TB_THUMBTRACK && code != TB_THUMBPOSITION))
                continue;
            // The position goes into the member first, and the exchange then shows it in the
            // matching edit.
            m_nRatios[i] = m_Sliders[i].GetPos();
            UpdateData(FALSE);
            return 0;
        }
    }
    return CVxPropertyPage::WindowProc(message, wParam, lParam);
}

void COpPageMatching::PostRefreshToFileCompare()
{
    PostRefreshToActiveFrame("CDiffFrame");
}

void COpPageMatching::OnOK()
{
    // Refused input ends the handler before anything is committed and before the sheet's step
    // runs.
    if (!UpdateData(TRUE))
        return;
    // The slider has the last word, because keys and clicks beside the thumb move it without
    // updating m_nRatios.
    for (int i = 0; i < 3; ++i)
        m_nRatios[i] = m_Sliders[i].GetPos();
    // An open comparison is refreshed only if the commit reports a change, so a plain OK does not
    // start a new compare.
    if (CommitChanges())
        PostRefreshToFileCompare();
    SheetOkStep();
}

void COpPageMatching::OnCancel()
{
    if (!UpdateData(TRUE))
        return;
    int flag = 0;
    // Undoes what ignore clicks and the default button have already committed. If nothing was
    // committed the flag stays 0, and neither the settings nor the open comparison is disturbed.
    m_Bindings.Revert(flag);
    if (flag) {
        Settings().OptionsChanged = 1;
        PostRefreshToFileCompare();
    }
}

void COpPageMatching::OnDefault()
{
    // The defaults are committed at once. The members are then shown in two parts, sliders and
    // ignore boxes first, the rest by the exchange; the enabled state comes last because it reads
    // the check box just filled.
    ResetAndCommit();
    SetSlidersAndBoxes();
    UpdateData(FALSE);
    UpdateEnabledState();
}

// ---- Folder Compare ----------------------------------------------------------------------

namespace {

// MakeFolderTemplate cuts this table by index into row 0, rows 1 to 4 with 8 and 9, rows 5 and 6,
// and row 7. A row added at the end is bound without further work but appears on the page only
// when a cut includes it.
const TCheckBinding kFolderChecks[] = {
    {1152, L"Compare file in one tab (effect after closed file views)", &CAppSettings::GeneralIsCompareInOneTab, 56},
    {1153, L"Compare file size", &CAppSettings::GICFZ, 57},
    {1159, L"Compare file modified time", &CAppSettings::GICFT, 58},
    {1161, L"Compare file content", &CAppSettings::GICFB, 59},
    {1157, L"Compare hidden folders and files", &CAppSettings::GeneralIsCompareHided, 60},
    {1149, L"Overwrite file or folder", &CAppSettings::GeneralConfirmOverwriteFile, 61},
    {1151, L"Delete file or folder", &CAppSettings::GeneralConfirmDeleteFile, 62},
    {1158, L"Auto go to next diff file when 'Go to next diff block' button reached file tail",
     &CAppSettings::GeneralAutoGotoNextDiffFile, 63},
    {1160, L"Auto recursive compare subdirectory while loading", &CAppSettings::GeneralRecursiveSubdirectory, 125},
    {1162, L"Enable text compare for Folder Compare", &CAppSettings::EnableIgnoreForFolder, 139},
};

struct TBuiltInFilter {
    LPCWSTR name;
    LPCWSTR patterns;
};
// OnDefault writes these into the first rows of the filter table in this order. The texts later go
// through the same path as typed ones, so they must be in the form a user would enter.
constexpr TBuiltInFilter kBuiltInFilters[] = {
    {L"-Visual Studio file", L"-*.ncb;-*.suo;-debug;-release;-*.obj;-debug_x64;-release_x64;-*.exe"},
    {L"-Subversion file", L"-.svn"},
    {L"-SourceSafe file", L"-vssver.scc;-mssccprj.scc;-*.suo;-*.csproj.user;-obj"},
};

dyvex::DialogTemplate MakeFolderTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"Folder Compare", L"Settings for Folder Comparison View");
    t.cy = 330;
    const int w = kOptionPageWidth - 14;
    Add(t, kButton, -1, L"Interact with file compare", BS_GROUPBOX, 7, 24, w, 24);
    AddCheckItems(t, kFolderChecks, 1, 14, 34, w - 14);
    // These heights are fixed, so one more check in the compare group also means a taller box and
    // a lower start for what follows.
    Add(t, kButton, -1, L"Compare", BS_GROUPBOX, 7, 52, w, 86);
    int y = AddCheckItems(t, kFolderChecks + 1, 4, 14, 62, w - 14, 3);
    y = AddCheckItems(t, kFolderChecks + 8, 2, 14, y, w - 14, 3);
    Add(t, kButton, -1, L"Confirm when", BS_GROUPBOX, 7, 142, w, 38);
    AddCheckItems(t, kFolderChecks + 5, 2, 14, 152, w - 14, 3);
    // The check box's label may take two lines: the group below starts after it.
    y = AddCheckItems(t, kFolderChecks + 7, 1, 14, 184, w - 14) + 2;
    Add(t, kButton, -1, L"No next diff file when clicking \"Go to next file\"", BS_GROUPBOX, 7, y, w, 24);
    // WS_GROUP opens the radio group here, and the one on the list below closes it. DDX_Radio
    // counts the buttons in dialog order and not by id, so 1256 is 0, 1258 (close the tab) is 1
    // and 1257 (do nothing) is 2. Swapping two of these calls would change what a stored number
    // means.
    Add(t, kButton, 1256, L"Prompt \"No next diff file\"", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, y + 10,
        110, 10);
    Add(t, kButton, 1258, L"Close the tab", BS_AUTORADIOBUTTON, 130, y + 10, 80, 10);
    Add(t, kButton, 1257, L"Do nothing", BS_AUTORADIOBUTTON, 216, y + 10, 80, 10);
    y += 28;
    Add(t, kStatic, -1, L"File/Folder Filter:", SS_LEFT, 7, y, 100, 10);
    y += 12;
    // Takes the height that is left, down to 6 units above the page's end: with y at 260 that is
    // 64.
    Add(t, kListView, COpPageFolderViewer::kFilterTable, L"",
        LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | WS_BORDER | WS_TABSTOP | WS_GROUP, 7, y, w, t.cy - 6 - y);
    return t;
}

} // namespace

COpPageFolderViewer::COpPageFolderViewer() : CVxPropertyPage(IDD_OPPAGE_FOLDER_VIEW)
{
    SetTemplate(MakeFolderTemplate());
    BindChecks(kFolderChecks, static_cast<int>(sizeof(kFolderChecks) / sizeof(kFolderChecks[0])));
    m_Bindings.Add(&m_nNoNextFile, &Settings().GTWNNDF, 64);
    m_Bindings.Load();
}

void COpPageFolderViewer::DoDataExchange(CDataExchange* pDX)
{
    CVxPropertyPage::DoDataExchange(pDX);
    // Attached on the first exchange only; OnInitDialog needs it before it can add columns.
    if (!m_Filters.m_hWnd)
        DDX_Control(pDX, kFilterTable, m_Filters);
    DDX_Radio(pDX, 1256, m_nNoNextFile);
}

BOOL COpPageFolderViewer::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    // Three buttons give the indexes 0 to 2, so a stored 7 becomes 2, the last button.
    if (m_nNoNextFile > 2)
        m_nNoNextFile = 2;
    // Column 0 has no width and no text, so the visible columns start at 1. The subitem numbers
    // used below and in OnOK and OnDefault follow from that: 2 is the name, 3 the pattern string.
    m_Filters.InsertColumn(0, L"", LVCFMT_LEFT, 0);
    m_Filters.InsertColumn(1, L"No", LVCFMT_LEFT, 30);
    m_Filters.InsertColumn(2, L"Name", LVCFMT_LEFT, 100);
    m_Filters.InsertColumn(3, L"String", LVCFMT_LEFT, 160);
    SetListCtrlRowHeight(&m_Filters, 18);
    m_Filters.SetExtendedStyle(m_Filters.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    POSITION pos = Settings().m_FolderFilters.GetHeadPosition();
    // The rows are created whether or not a filter exists for them; the ones left over stay blank
    // for new filters. GetNext moves pos on and makes it null after the last filter, and an empty
    // list starts out null.
    for (int row = 0; row < kFilterRows; ++row) {
        CString number;
        number.Format(L"%d", row + 1);
        m_Filters.InsertItem(row, L"");
        m_Filters.SetItemText(row, 1, number);
        if (pos) {
            const TFolderFilter* filter = Settings().m_FolderFilters.GetNext(pos);
            m_Filters.SetItemText(row, 2, filter->name);
            m_Filters.SetItemText(row, 3, filter->patterns);
        }
    }
    UpdateData(FALSE);
    return TRUE;
}

void COpPageFolderViewer::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CAppSettings& s = Settings();
    // Comes before the rows are read further down, so that no cell is still open for editing then.
    m_Filters.EndEdit();
    // The options whose change makes an open folder compare compare again.
    int* const contentOptions[] = {&s.GICFZ, &s.GICFT, &s.GICFB, &s.GeneralIsCompareHided};
    int saved[4];
    // Taken before the commit, so the comparison below does not depend on what committing does to
    // the remembered values. The four options must stay bound as signed values: for an unbound one
    // GetSavedValue gives 0, and a nonzero option would then look changed.
    for (int i = 0; i < 4; ++i)
        saved[i] = m_Bindings.GetSavedValue(contentOptions[i]);
    CommitChanges();
    for (int i = 0; i < 4; ++i) {
        if (*contentOptions[i] != saved[i]) {
            // One message is enough however many of the four options changed, so the loop stops at
            // the first.
            PostRefreshToActiveFrame("CTwoDirsFrame");
            break;
        }
    }
    SheetOkStep();
    // The list is replaced as a whole: cleared, then filled from the rows in table order. The text
    // form of the list is made once, after the last row was added.
    s.ClearFolderFilters();
    for (int row = 0; row < m_Filters.GetItemCount() && row < kFilterRows; ++row)
        s.AddFolderFilter(m_Filters.GetItemText(row, 2), m_Filters.GetItemText(row, 3));
    s.FormatFolderFilterList();
}

void COpPageFolderViewer::OnDefault()
{
    if (ResetAndCommit()) {
        Settings().OptionsChanged = 1;
        UpdateData(FALSE);
    }
    // The filters are not part of the binding set, so they are reset even when no option changed.
    // Rows 0 to 2 get the built-in filters and rows 3 to 9 are blanked. The settings keep their
    // old list until OnOK.
    for (int row = 0; row < m_Filters.GetItemCount(); ++row) {
        const bool builtIn = row < static_cast<int>(sizeof(kBuiltInFilters) / sizeof(kBuiltInFilters[0]));
        m_Filters.SetItemText(row, 2, builtIn ? kBuiltInFilters[row].name : L"");
        m_Filters.SetItemText(row, 3, builtIn ? kBuiltInFilters[row].patterns : L"");
    }
}

// ---- Unified Diff Report -------------------------------------------------------------------

namespace {

// Drawn together in the last group, but they do not depend on the same box: ShowPageDriven ties
// the first three to the function summary and the fourth to the detailed blocks.
const TCheckBinding kUnifiedChecks[] = {
    {1273, L"Output identical functions such as unchanged functions, classes...", &CAppSettings::UdListSameSection, 158},
    {1268, L"Output changed functions such as modified functions, classes...", &CAppSettings::UdListChangedSection, 148},
    {1269, L"Output isolated functions such as new added or deleted functions, classes... ",
     &CAppSettings::UdListLoneSection, 149},
    {1270, L"Output functions head/tail in first/last diff block of the function", &CAppSettings::UdListSectionBody,
     150},
};
// Stands above kUnifiedChecks on the page, although it is bound after it.
const TCheckBinding kUnifiedChecksLater[] = {
    {1272, L"If the two files are identical, still output the report", &CAppSettings::UdPromptSameFile, 155},
    {1147, L"Output difference summary", &CAppSettings::UdOutDiffSummary, 156},
};
const TCheckBinding kColorizeCheck = {1145, L"Colorize diff blocks in HTML file format", &CAppSettings::ReportUseColor,
                                      82};
constexpr int kContextLabel = 1274;

dyvex::DialogTemplate MakeUnifiedTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"Unified Diff Report", L"Settings for Unified Diff Report");
    const int w = kOptionPageWidth - 14;
    Add(t, kButton, -1, L"General", BS_GROUPBOX, 7, 24, w, 88);
    int y = AddCheckItems(t, kUnifiedChecksLater, 2, 14, 34, w - 14, 3);
    // BS_CHECKBOX, without the AUTO of the other boxes, does not flip itself on a click. OnCommand
    // flips the member and the page draws the result.
    Add(t, kButton, COpPageUnifiedDiff::kDetailedCheck, L"Output detailed diff blocks", BS_CHECKBOX | WS_TABSTOP, 14, y,
        w - 14, 10);
    y += 13;
    // Has an id, unlike other labels, so that it can be greyed together with its edit.
    Add(t, kStatic, kContextLabel, L"Max context lines for a diff block (0~16):", SS_LEFT, 24, y + 2, 150, 10);
    Add(t, kEdit, COpPageUnifiedDiff::kContextLinesEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, 176, y, 30, 13);
    y += 16;
    AddCheckItems(t, &kColorizeCheck, 1, 24, y, w - 24);
    // The two boxes share the width with a gap of 8: for a w of 286 they span 7 to 146 and 154 to
    // 293.
    Add(t, kButton, -1, L"Report File Format", BS_GROUPBOX, 7, 116, w / 2 - 4, 26);
    // Also without AUTO: a click changes neither button until OnCommand has updated the member.
    Add(t, kButton, 1140, L"HTML", BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 127, 50, 10);
    Add(t, kButton, 1141, L"Text", BS_RADIOBUTTON, 70, 127, 50, 10);
    Add(t, kButton, -1, L"Layout", BS_GROUPBOX, 7 + w / 2 + 4, 116, w / 2 - 4, 26);
    Add(t, kButton, 1142, L"Side-by-Side", BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, 14 + w / 2 + 4, 127, 60, 10);
    Add(t, kButton, 1143, L"Combined", BS_RADIOBUTTON, 80 + w / 2 + 4, 127, 60, 10);
    Add(t, kButton, -1, L"For Code-oriented Mode", BS_GROUPBOX, 7, 146, w, 96);
    Add(t, kButton, COpPageUnifiedDiff::kFunctionSummaryCheck, L"Output function comparison summary",
        BS_CHECKBOX | WS_TABSTOP | WS_GROUP, 14, 158, w - 14, 10);
    AddCheckItems(t, kUnifiedChecks, 4, 24, 172, w - 24, 3);
    return t;
}

} // namespace

COpPageUnifiedDiff::COpPageUnifiedDiff() : CVxPropertyPage(IDD_OPPAGE_UNIFIED_DIFF)
{
    SetTemplate(MakeUnifiedTemplate());
    CAppSettings& s = Settings();
    BindChecks(kUnifiedChecks, 4);
    m_Bindings.Add(&m_nAutoOpen, &s.UdAutoOpenDiffFile, 151);
    BindChecks(kUnifiedChecksLater, 2);
    m_Bindings.Add(&m_nDetailed, &s.UdOutDetailedDiff, 157);
    BindCheck(kColorizeCheck);
    m_Bindings.Add(&m_nFunctionSummary, &s.ReportFuncList, 83);
    m_Bindings.AddUnsigned(&m_nContextLines, &s.GeneralAmountSameLines, 5);
    m_Bindings.Add(&m_nLayout, &s.ReportLayoutType, 84);
    m_Bindings.Add(&m_nFormat, &s.ReportFileFormat, 85);
    m_Bindings.Load();
}

// Draws the buttons that do not check themselves, and greys what depends on them. A format or
// layout other than 0 or 1 leaves both buttons of its pair unchecked.
void COpPageUnifiedDiff::ShowPageDriven()
{
    CheckDlgButton(1140, m_nFormat == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(1141, m_nFormat == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(1142, m_nLayout == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(1143, m_nLayout == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kDetailedCheck, m_nDetailed ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFunctionSummaryCheck, m_nFunctionSummary ? BST_CHECKED : BST_UNCHECKED);
    // The choice of listed functions matters only with a function summary.
    for (int id : {1273, 1268, 1269})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(m_nFunctionSummary != 0);
    // Context lines, colouring, head and tail output and the layout pair describe detailed blocks,
    // so they are greyed without them. The file format pair stays enabled.
    for (int id : {kContextLabel, static_cast<int>(kContextLinesEdit), 1145, 1270, 1142, 1143})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(m_nDetailed != 0);
}

void COpPageUnifiedDiff::DoDataExchange(CDataExchange* pDX)
{
    // Done only towards the controls. When saving there is nothing to read from these buttons,
    // because the members already hold their state.
    if (!pDX->m_bSaveAndValidate)
        ShowPageDriven();
    CVxPropertyPage::DoDataExchange(pDX);
    UINT lines = m_nContextLines;
    DDX_Text(pDX, kContextLinesEdit, lines);
    // Saving refuses 17 or more.
    DDV_MinMaxUInt(pDX, lines, 0, 16);
    m_nContextLines = lines;
}

BOOL COpPageUnifiedDiff::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    // Cut down before the value is shown, so a stored 40 appears as 16 and passes the range check
    // on OK. The value is unsigned, so there is no lower end to check.
    if (m_nContextLines > 16)
        m_nContextLines = 16;
    UpdateData(FALSE);
    return TRUE;
}

BOOL COpPageUnifiedDiff::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        struct TRadio {
            int id;
            int* value;
            int meaning;
        };
        // Maps each button to the member it sets and the value it stands for.
        const TRadio radios[] = {{1140, &m_nFormat, 0}, {1141, &m_nFormat, 1}, {1142, &m_nLayout, 0}, {1143, &m_nLayout, 1}};
        for (const TRadio& radio : radios) {
            if (radio.id != id)
                continue;
            // Saves what the user has typed elsewhere first, because the later transfer rewrites
            // the controls from the members. With the format at 0, a click on 1141 stores 1 and
            // redraws; a second click finds 1 and redraws nothing.
            UpdateData(TRUE);
            if (*radio.value != radio.meaning) {
                *radio.value = radio.meaning;
                UpdateData(FALSE);
            }
            return TRUE;
        }
        if (id == kDetailedCheck || id == kFunctionSummaryCheck) {
            UpdateData(TRUE);
            int& value = id == kDetailedCheck ? m_nDetailed : m_nFunctionSummary;
            // Gives 0 or 1 whatever was stored: a 5 becomes 0 and then 1. The transfer after it
            // draws the box and updates the greyed controls.
            value = !value;
            UpdateData(FALSE);
            return TRUE;
        }
    }
    return CVxPropertyPage::OnCommand(wParam, lParam);
}

void COpPageUnifiedDiff::OnOK()
{
    // A context line count out of range stops here, before the commit and the sheet's step.
    if (!UpdateData(TRUE))
        return;
    CommitChanges();
    SheetOkStep();
}

void COpPageUnifiedDiff::OnDefault()
{
    if (ResetAndCommit()) {
        Settings().OptionsChanged = 1;
        // Also redraws the page-driven buttons and the greyed controls, because the exchange calls
        // ShowPageDriven in this direction.
        UpdateData(FALSE);
    }
}
