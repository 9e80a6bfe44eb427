// The Color and View Font pages. They edit the live style objects: the compare windows
// show the edits at once, and the sheet's Cancel step gives back the style list saved
// when it opened.
#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/AppServices.h"
#include "settings/ui/FontHelpers.h"
#include "settings/ui/OptionPages.h"

namespace {

using namespace dyvex::DialogClass;
using dyvex::MakeDialogItem;

void Add(dyvex::DialogTemplate& t, LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy)
{
    t.items.push_back(MakeDialogItem(cls, id, text, style, x, y, cx, cy));
}

// The order is the row order of the swatches: label n belongs to colour ids 4n + 1 to 4n + 4.
constexpr LPCWSTR kLineLabels[5] = {L"Same Text", L"Different Text", L"Almost Text", L"Lone Line", L"Void Line"};
constexpr int kLeftLabel = 1185;
constexpr int kRightLabel = 1186;
constexpr int kOtherGroup = 1184;
constexpr int kTextLabel = 1187;
constexpr int kBackLabel = 1188;

// Builds one fixed set of controls for the four kinds of colour group. FillPanel later hides and
// relabels what the selected group does not use.
dyvex::DialogTemplate MakeColorTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"Color", L"Select Color Scheme");
    Add(t, kStatic, -1, L"Style:", SS_LEFT, 7, 28, 24, 10);
    Add(t, kComboBox, COpPageColor::kStyleList, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 34, 26, 110, 80);
    Add(t, kListBox, COpPageColor::kGroupList, L"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 44, 90, 196);
    Add(t, kStatic, kLeftLabel, L"Left View", SS_CENTER, 104, 44, 70, 10);
    Add(t, kStatic, kRightLabel, L"Right View", SS_CENTER, 180, 44, 70, 10);
    // Swatch ids alternate left and right, so row 2 uses entries 4 and 5 of kSwatchIds and sits at
    // y = 96. SS_NOTIFY is needed because a static control sends no STN_CLICKED without it.
    for (int row = 0; row < 5; ++row) {
        Add(t, kStatic, COpPageColor::kSwatchIds[2 * row], kLineLabels[row], SS_NOTIFY | SS_CENTER, 104, 56 + row * 20,
            70, 16);
        Add(t, kStatic, COpPageColor::kSwatchIds[2 * row + 1], kLineLabels[row], SS_NOTIFY | SS_CENTER, 180,
            56 + row * 20, 70, 16);
    }
    // BS_CHECKBOX, not the automatic kind: the two boxes exclude each other and may both be clear,
    // so the page works out their marks from m_nSameAs.
    t.items.push_back(MakeDialogItem(kButton, COpPageColor::kSameAsRightCheck, L"Same as Right",
                                     BS_CHECKBOX | WS_TABSTOP, 104, 158, 70, 10));
    t.items.push_back(MakeDialogItem(kButton, COpPageColor::kSameAsLeftCheck, L"Same as Left",
                                     BS_CHECKBOX | WS_TABSTOP, 180, 158, 70, 10));
    Add(t, kButton, kOtherGroup, L"Other Color", BS_GROUPBOX, 102, 172, 150, 68);
    constexpr LPCWSTR otherLabels[4] = {L"Comment", L"Key Word", L"String", L"Number"};
    // Entries 10 to 13 form a grid of two columns: i = 3 lands at x = 180, y = 208.
    for (int i = 0; i < 4; ++i)
        Add(t, kStatic, COpPageColor::kSwatchIds[10 + i], otherLabels[i], SS_NOTIFY | SS_CENTER, 108 + (i % 2) * 72,
            184 + (i / 2) * 24, 66, 16);
    Add(t, kButton, -1, L"Pick Color", BS_GROUPBOX, 258, 44, 65, 120);
    Add(t, kStatic, COpPageColor::kPickedLabel, L"", SS_CENTER, 262, 58, 57, 10);
    Add(t, kStatic, kTextLabel, L"Text Color", SS_LEFT, 262, 74, 57, 10);
    Add(t, kMfcColorButton, COpPageColor::kTextButton, L"", WS_TABSTOP, 262, 86, 57, 16);
    // Two lines: the group is too narrow for the label on one.
    Add(t, kStatic, kBackLabel, L"Background Color", SS_LEFT, 262, 108, 57, 18);
    Add(t, kMfcColorButton, COpPageColor::kBackButton, L"", WS_TABSTOP, 262, 128, 57, 16);
    return t;
}

// Swatch ids by column and row.
int LeftSwatch(int row)
{
    return COpPageColor::kSwatchIds[2 * row];
}
int RightSwatch(int row)
{
    return COpPageColor::kSwatchIds[2 * row + 1];
}

} // namespace

// Translates a swatch into the id of its text colour, which depends on the kind of group. Swatch
// 1172 is colour 9 in the file, folder and function views but 112 in the overview bar. The result
// is -1 when the swatch has no colour in that group or is not in the table.
int COpPageColor::SwatchColorId(int swatch, int groupType)
{
    struct TRow {
        int swatch, type2, type34, type5;
    };
    static constexpr TRow kRows[] = {
        {1168, 1, 1, 110},   {1169, 2, -1, -1},  {1170, 5, 5, 111},  {1171, 6, -1, -1},   {1172, 9, 9, 112},
        {1173, 10, -1, -1},  {1174, 13, 13, 113}, {1175, 14, -1, -1}, {1176, 17, 17, 114}, {1177, 18, -1, -1},
        {1179, 100, -1, 115}, {1180, 101, -1, 116}, {1181, 102, -1, 117}, {1182, 103, -1, -1},
    };
    for (const TRow& row : kRows) {
        if (row.swatch != swatch)
            continue;
        if (groupType == COLOR_GROUP_FILE_VIEW)
            return row.type2;
        if (groupType == COLOR_GROUP_FOLDER_VIEW || groupType == COLOR_GROUP_FUNCTION_VIEW)
            return row.type34;
        if (groupType == COLOR_GROUP_OVERVIEW_BAR)
            return row.type5;
    }
    return -1;
}

// Ids 1 to 20 come in fours per row: left text, right text, left background, right background. Odd
// ids are therefore left and their partner is one higher, so 5 and 6 belong together, as do 7 and
// 8. Zero means no partner, either because the sides are independent or because the id lies
// outside the line colours.
int COpPageColor::PartnerColorId(int colorId, DWORD sameAs)
{
    if (sameAs == 0 || colorId < 1 || colorId > 20)
        return 0;
    return colorId % 2 ? colorId + 1 : colorId - 1;
}

COpPageColor::COpPageColor() : CVxPropertyPage(IDD_OPPAGE_COLOR)
{
    SetTemplate(MakeColorTemplate());
    m_Bindings.AddUnsigned(&m_nSameAs, &Settings().GeneralColorSameAsFlag, 11);
    m_Bindings.Load();
}

// Returns null for an id that is not one of the 14 swatches, which OnCommand uses as its test for
// a swatch click.
CStaticFocus* COpPageColor::Swatch(int id)
{
    for (int i = 0; i < 14; ++i)
        if (kSwatchIds[i] == id)
            return &m_Swatch[i];
    return nullptr;
}

void COpPageColor::DoDataExchange(CDataExchange* pDX)
{
    CVxPropertyPage::DoDataExchange(pDX);
    // The controls are attached together, so one attached handle stands for the whole set. No
    // values are exchanged here, and later UpdateData calls do nothing beyond the base class.
    if (m_Styles.m_hWnd)
        return;
    DDX_Control(pDX, kStyleList, m_Styles);
    DDX_Control(pDX, kGroupList, m_Groups);
    for (int i = 0; i < 14; ++i)
        DDX_Control(pDX, kSwatchIds[i], m_Swatch[i]);
    DDX_Control(pDX, kTextButton, m_TextButton);
    DDX_Control(pDX, kBackButton, m_BackButton);
}

BOOL COpPageColor::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    // The highlighted swatch, the colour id and the label must describe the same colour from the
    // start: the first row's left text colour, id 1.
    m_Swatch[0].m_focus = 1;
    m_nColorId = 1;
    m_nSelectedSwatch = kSwatchIds[0];
    SetDlgItemText(kPickedLabel, kLineLabels[0]);
    for (CMFCColorButton* button : {&m_TextButton, &m_BackButton}) {
        button->EnableOtherButton(L"Other");
        button->SetColumnsNumber(7);
    }
    // The order matters: the group list is read from the current style, the panel from the
    // selected group, and the colour buttons from the swatches the panel has just painted.
    FillStyles();
    FillGroups();
    FillPanel();
    ShowPickedColors();
    UpdateData(FALSE);
    return TRUE;
}

// Other pages can switch, rename or delete styles while this one is hidden. The lists hold raw
// pointers into the styles, so they are rebuilt before the user can click on an entry of a deleted
// style.
BOOL COpPageColor::OnSetActive()
{
    const BOOL result = CVxPropertyPage::OnSetActive();
    FillStyles();
    FillGroups();
    FillPanel();
    ShowPickedColors();
    return result;
}

void COpPageColor::FillStyles()
{
    FillStyleCombo(m_Styles);
}

void COpPageColor::FillGroups()
{
    m_Groups.ResetContent();
    CVxStyleItem* style = Settings().m_pCurrentStyle;
    // Without a current style the list stays empty, SelectedGroup gives null, and the panel and
    // the colour edits then do nothing.
    if (!style)
        return;
    for (POSITION pos = style->m_ColorGroups.GetHeadPosition(); pos;) {
        CVxColorItem* group = style->m_ColorGroups.GetNext(pos);
        const int at = m_Groups.AddString(group->m_strName);
        m_Groups.SetItemData(at, reinterpret_cast<DWORD_PTR>(group));
    }
    // Selecting from code sends no LBN_SELCHANGE, so callers have to run FillPanel themselves.
    m_Groups.SetCurSel(0);
}

// Also answers null before the list box is attached. The group belongs to its style, so the
// pointer is good only while that style and its groups exist.
CVxColorItem* COpPageColor::SelectedGroup() const
{
    const int sel = m_Groups.m_hWnd ? m_Groups.GetCurSel() : -1;
    return sel < 0 ? nullptr : reinterpret_cast<CVxColorItem*>(m_Groups.GetItemData(sel));
}

void COpPageColor::Show(int id, bool show)
{
    if (CWnd* control = GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Works in two steps: first it shows, hides and relabels controls for the kind of group, then it
// goes through the group's colours and paints the swatch that stands for each id.
void COpPageColor::FillPanel()
{
    CVxColorItem* group = SelectedGroup();
    if (!group)
        return;
    // The left swatches are shared by the kinds of group, and a group without background colours
    // would otherwise keep those painted for the previous one. The file view overwrites the grey
    // with its own colours.
    for (int row = 0; row < 5; ++row)
        Swatch(LeftSwatch(row))->m_backColor = RGB(230, 230, 230);
    const int type = group->m_nId;
    const bool fileView = type == COLOR_GROUP_FILE_VIEW;
    const bool overview = type == COLOR_GROUP_OVERVIEW_BAR;
    // Only the file view has separate colours for two sides, so the right column appears for it
    // alone.
    for (int row = 0; row < 5; ++row)
        Show(RightSwatch(row), fileView);
    Show(kRightLabel, fileView);
    Show(LeftSwatch(4), !(type == COLOR_GROUP_FOLDER_VIEW || type == COLOR_GROUP_FUNCTION_VIEW));
    Show(kOtherGroup, fileView || overview);
    // The first three extra swatches serve two purposes, syntax colours in the file view and parts
    // of the overview bar; the fourth is used by the file view only.
    for (int i = 0; i < 3; ++i)
        Show(kSwatchIds[10 + i], fileView || overview);
    Show(kSwatchIds[13], fileView);
    Show(kBackButton, fileView);
    Show(kBackLabel, fileView);
    Show(kSameAsLeftCheck, fileView);
    Show(kSameAsRightCheck, fileView);
    if (fileView) {
        // 1 means the left side's colours count for both sides, 2 the right side's, and 0 keeps
        // the sides apart.
        CheckDlgButton(kSameAsLeftCheck, m_nSameAs == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kSameAsRightCheck, m_nSameAs == 2 ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(kTextLabel, L"Text Color");
        SetDlgItemText(kLeftLabel, L"Left View");
        constexpr LPCWSTR labels[3] = {L"Comment", L"Keyword", L"String"};
        for (int i = 0; i < 3; ++i)
            SetDlgItemText(kSwatchIds[10 + i], labels[i]);
    } else if (overview) {
        SetDlgItemText(kTextLabel, L"Color");
        SetDlgItemText(kLeftLabel, L"Color");
        constexpr LPCWSTR labels[3] = {L"Background", L"Thumbtack", L"ScrollThumb"};
        for (int i = 0; i < 3; ++i)
            SetDlgItemText(kSwatchIds[10 + i], labels[i]);
    } else {
        SetDlgItemText(kTextLabel, L"Text Color");
        SetDlgItemText(kLeftLabel, L"Text Color");
    }
    for (POSITION pos = group->m_Colors.GetHeadPosition(); pos;) {
        const CVxColorEntity* color = group->m_Colors.GetNext(pos);
        const int id = color->m_nColorId;
        const bool left = id % 2 == 1;
        if (fileView && id >= 1 && id <= 20) {
            // With a same-as flag one side's colours stand for both columns.
            if ((m_nSameAs == 1 && !left) || (m_nSameAs == 2 && left))
                continue;
        }
        // Writes either the text or the background colour of a swatch, picked by the flag, and
        // asks for a repaint. A null swatch is ignored.
        auto paint = [&](CStaticFocus* swatch, bool background) {
            if (!swatch)
                return;
            (background ? swatch->m_backColor : swatch->m_textColor) = color->m_clrColor;
            swatch->Invalidate();
        };
        // For id 8, the row is 7 / 4 = 1 and the remainder 3 marks a background; the id is even,
        // so this is the right background of "Different Text".
        if (id >= 1 && id <= 20) {
            const int row = (id - 1) / 4;
            const bool background = (id - 1) % 4 >= 2;
            CStaticFocus* own = Swatch(left ? LeftSwatch(row) : RightSwatch(row));
            paint(own, background);
            // The other column was skipped above, so it gets its colour here. With m_nSameAs at 1,
            // id 5 paints both text colours of row 1 and id 6 is passed over.
            if (fileView && m_nSameAs != 0)
                paint(Swatch(left ? RightSwatch(row) : LeftSwatch(row)), background);
        } else if (id >= 110 && id <= 114) {
            // The overview bar's line colours have one id per row and no background: 112 goes to
            // the left swatch of row 2.
            paint(Swatch(LeftSwatch(id - 110)), false);
        } else if (id >= 100 && id <= 103) {
            paint(Swatch(kSwatchIds[10 + id - 100]), false);
        } else if (id >= 115 && id <= 117) {
            // Ids 115 to 117 reuse the extra swatches that 100 to 102 fill in the file view, so
            // 116 paints the one now labelled "Thumbtack".
            paint(Swatch(kSwatchIds[10 + id - 115]), false);
        }
    }
}

// Moves the highlight and makes the clicked swatch the target of the two colour buttons. The id
// must be one of kSwatchIds, since the selected swatch is used without a null check; both callers
// see to that.
void COpPageColor::OnSwatchClicked(int swatch)
{
    if (CStaticFocus* previous = Swatch(m_nSelectedSwatch)) {
        previous->m_focus = 0;
        previous->Invalidate();
    }
    m_nSelectedSwatch = swatch;
    CStaticFocus* selected = Swatch(swatch);
    selected->m_focus = 1;
    selected->Invalidate();
    if (CVxColorItem* group = SelectedGroup()) {
        const int id = SwatchColorId(swatch, group->m_nId);
        if (id >= 0)
            m_nColorId = id;
        if (group->m_nId == COLOR_GROUP_FILE_VIEW) {
            // Comment, keyword, string and number have a text colour only, so the background
            // button goes away for them. The comparison relies on the ten line swatches having
            // lower ids than the extra ones.
            const bool line = swatch < kSwatchIds[10];
            Show(kBackButton, line);
            Show(kBackLabel, line);
        }
    }
    CString label;
    selected->GetWindowText(label);
    SetDlgItemText(kPickedLabel, label);
    ShowPickedColors();
}

void COpPageColor::ShowPickedColors()
{
    // The two colour buttons show the colours of the swatch being edited.
    if (CStaticFocus* selected = Swatch(m_nSelectedSwatch)) {
        m_TextButton.SetColor(selected->m_textColor);
        m_BackButton.SetColor(selected->m_backColor);
    }
}

// Stores the chosen colour in the style first, for the selected id and its partner, then paints
// the matching swatches and refreshes the compare frame.
void COpPageColor::OnColorChosen(bool background)
{
    CVxColorItem* group = SelectedGroup();
    if (!group || m_nColorId <= 0)
        return;
    const COLORREF chosen = background ? m_BackButton.GetColor() : m_TextButton.GetColor();
    // m_nColorId names the text colour, and the background of the same side is two ids further on.
    // For the right side of row 1, text is 6 and background 8; with a same-as flag the partner 5
    // leads to 7.
    const int shift = background ? 2 : 0;
    const int partner = PartnerColorId(m_nColorId, m_nSameAs);
    for (int id : {m_nColorId, partner}) {
        if (id == 0)
            continue;
        // StylesChanged is raised only when a stored colour really differs, so picking the same
        // colour again does not count as an edit.
        if (CVxColorEntity* color = group->FindColor(id + shift); color && color->m_clrColor != chosen) {
            color->m_clrColor = chosen;
            Settings().StylesChanged = 1;
        }
    }
    auto paint = [&](CStaticFocus* swatch) {
        if (!swatch)
            return;
        (background ? swatch->m_backColor : swatch->m_textColor) = chosen;
        swatch->Invalidate();
    };
    paint(Swatch(m_nSelectedSwatch));
    // The partner's swatch sits in the same row of the other column: an odd id is on the left, so
    // the right one is painted, and the other way round.
    if (partner) {
        const int row = (m_nColorId - 1) / 4;
        paint(Swatch(m_nColorId % 2 ? RightSwatch(row) : LeftSwatch(row)));
    }
    RefreshActiveCompareFrame();
}

// Clicking the marked box clears it, and clicking the other one moves the mark: from 1, the left
// box leads to 0 and the right box to 2.
void COpPageColor::ToggleSameAs(int box)
{
    if (box == kSameAsRightCheck)
        m_nSameAs = m_nSameAs == 2 ? 0 : 2;
    else
        m_nSameAs = m_nSameAs == 1 ? 0 : 1;
    // The bindings report a change through this flag, but it is not used here. The commit has to
    // come before the refresh, so that the compare frame is redrawn with the new setting in place.
    int flag = 0;
    m_Bindings.Commit(flag);
    FillPanel();
    RefreshActiveCompareFrame();
}

// Combo and list box changes share one notification value, and so do button and static clicks, so
// each test needs the control id as well as the code. What is not handled here goes to the base
// class.
BOOL COpPageColor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    CAppSettings& s = Settings();
    if (code == CBN_SELCHANGE && id == kStyleList) {
        const int sel = m_Styles.GetCurSel();
        CString text;
        if (sel >= 0)
            m_Styles.GetLBText(sel, text);
        // Picking the style already in use is ignored, which avoids rebuilding the lists and
        // losing the selected group.
        if (sel >= 0 && text.CompareNoCase(s.GeneralDefaultStyle) != 0) {
            s.m_pCurrentStyle = reinterpret_cast<CVxStyleItem*>(m_Styles.GetItemData(sel));
            s.GeneralDefaultStyle = text;
            s.StylesChanged = 1;
            FillGroups();
            FillPanel();
            RefreshActiveCompareFrame();
        }
        return TRUE;
    }
    if (code == LBN_SELCHANGE && id == kGroupList) {
        FillPanel();
        // The old swatch may be hidden or stand for another colour in the new group, so the
        // selection returns to the first one. FillPanel has to run before, because the colour
        // buttons take their colours from the painted swatches.
        OnSwatchClicked(kSwatchIds[0]);
        return TRUE;
    }
    // The range is a quick filter; Swatch(id) then rejects numbers within it that are not
    // swatches.
    if (code == STN_CLICKED && id >= 1168 && id <= 1182 && Swatch(id)) {
        OnSwatchClicked(id);
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kTextButton || id == kBackButton)) {
        // The button's own press opens its palette; the page hears of the colour chosen
        // there, which the button notifies without taking it back.
        CWnd* button = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        if (button && button->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        OnColorChosen(id == kBackButton);
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kSameAsLeftCheck || id == kSameAsRightCheck)) {
        ToggleSameAs(id);
        return TRUE;
    }
    return CVxPropertyPage::OnCommand(wParam, lParam);
}

// Resets the same-as choice and the colours of the current style, leaving other styles alone. The
// flag gathers changes from both, and the redraw is skipped if neither applies.
void COpPageColor::OnDefault()
{
    CAppSettings& s = Settings();
    int flag = 0;
    m_Bindings.ResetToDefaults(flag);
    m_Bindings.Commit(flag);
    if (flag) {
        CheckDlgButton(kSameAsLeftCheck, m_nSameAs == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kSameAsRightCheck, m_nSameAs == 2 ? BST_CHECKED : BST_UNCHECKED);
    }
    if (s.m_pCurrentStyle) {
        s.ResetStyleColors(s.m_pCurrentStyle);
        flag = 1;
    }
    if (flag) {
        // The group list holds pointers into the style that has just been reset, so it is read
        // again before the panel uses them.
        FillGroups();
        FillPanel();
        RefreshActiveCompareFrame();
        s.StylesChanged = 1;
    }
    UpdateData(FALSE);
}

// ---- View Font ----------------------------------------------------------------------------

namespace {

// The style combo's id 1089 appears as a bare number here and in DoDataExchange, and the two must
// stay equal.
dyvex::DialogTemplate MakeFontTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"View Font", L"Select your font");
    Add(t, kStatic, -1, L"Style:", SS_LEFT, 7, 28, 24, 10);
    Add(t, kComboBox, 1089, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 34, 26, 110, 80);
    Add(t, kListBox, COpPageFont::kItemList, L"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 44, 100, 120);
    Add(t, kMfcFontComboBox, COpPageFont::kFaceList, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 114, 44, 150,
        120);
    // The order of the checks is fixed by their index: OnCommand turns 0, 1 and 2 into the style
    // bits for bold, italic and underline.
    Add(t, kButton, COpPageFont::kStyleChecks[0], L"Bold", BS_AUTOCHECKBOX | WS_TABSTOP, 114, 64, 50, 10);
    Add(t, kButton, COpPageFont::kStyleChecks[1], L"Italic", BS_AUTOCHECKBOX | WS_TABSTOP, 168, 64, 50, 10);
    Add(t, kButton, COpPageFont::kStyleChecks[2], L"Underline", BS_AUTOCHECKBOX | WS_TABSTOP, 222, 64, 60, 10);
    Add(t, kStatic, -1, L"Size:", SS_LEFT, 114, 82, 24, 10);
    Add(t, kEdit, COpPageFont::kSizeEdit, L"", ES_NUMBER | WS_BORDER | WS_TABSTOP, 140, 80, 36, 13);
    Add(t, kStatic, COpPageFont::kSample, L"Sample Text\n\nabc ABC", SS_CENTER | WS_BORDER, 114, 100, 209, 64);
    Add(t, kButton, COpPageFont::kPreviewButton, L"Preview", BS_PUSHBUTTON | WS_TABSTOP, 273, 170, 50, 14);
    return t;
}

// A stock font belongs to the system and is not deleted by the page. FromHandle may return a
// temporary wrapper, so the pointer is for use within the current message only and must not be
// kept.
CFont* DefaultGuiFont()
{
    return CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

} // namespace

COpPageFont::COpPageFont() : CVxPropertyPage(IDD_OPPAGE_FONT), m_Faces(7, TRUE, TRUE)
{
    SetTemplate(MakeFontTemplate());
}

COpPageFont::~COpPageFont()
{
    // The page owns the sample font. It is kept as a member because a control uses the font handle
    // it is given and does not copy it.
    delete m_pSampleFont;
}

void COpPageFont::DoDataExchange(CDataExchange* pDX)
{
    // Setting the size edit's text sends EN_CHANGE while the exchange is still running. The flag
    // keeps OnCommand from taking that for typing, which would start a second exchange and mark
    // the item as edited.
    m_bShowing = true;
    CVxPropertyPage::DoDataExchange(pDX);
    if (!m_Styles.m_hWnd) {
        DDX_Control(pDX, 1089, m_Styles);
        DDX_Control(pDX, kItemList, m_Items);
        DDX_Control(pDX, kFaceList, m_Faces);
    }
    DDX_Text(pDX, kSizeEdit, m_nSize);
    for (int i = 0; i < 3; ++i)
        DDX_Check(pDX, kStyleChecks[i], m_nStyle[i]);
    m_bShowing = false;
}

BOOL COpPageFont::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    CWaitCursor wait;
    m_Faces.SelectFont(L"Arial");
    FillLists();
    ShowSelectedItem();
    return TRUE;
}

// The current style may have changed on another page, so the item pointers in the list are renewed
// before one of them is used.
BOOL COpPageFont::OnSetActive()
{
    const BOOL result = CVxPropertyPage::OnSetActive();
    FillLists();
    ShowSelectedItem();
    return result;
}

void COpPageFont::FillLists()
{
    CAppSettings& s = Settings();
    FillStyleCombo(m_Styles);
    // Refilling clears the selection, so the index is noted first. It is used again if the new
    // list is long enough: with index 3 and only two items, the selection goes to 0.
    const int keep = m_Items.GetCurSel();
    m_Items.ResetContent();
    if (!s.m_pCurrentStyle)
        return;
    for (POSITION pos = s.m_pCurrentStyle->m_FontItems.GetHeadPosition(); pos;) {
        CVxFontItem* item = s.m_pCurrentStyle->m_FontItems.GetNext(pos);
        const int at = m_Items.AddString(item->m_strName);
        m_Items.SetItemData(at, reinterpret_cast<DWORD_PTR>(item));
    }
    m_Items.SetCurSel(keep >= 0 && keep < m_Items.GetCount() ? keep : 0);
}

void COpPageFont::TakeOwnFont(CVxFontItem* item)
{
    // An item on the default font draws with that font whatever its own values say, so
    // an edit would change nothing and the page would show it undone at once: the
    // edit makes the item's own face, size and style the ones in use, the edit applied
    // to them.
    item->m_bUseDefault = 0;
}

CVxFontItem* COpPageFont::SelectedItem() const
{
    const int sel = m_Items.m_hWnd ? m_Items.GetCurSel() : -1;
    return sel < 0 ? nullptr : reinterpret_cast<CVxFontItem*>(m_Items.GetItemData(sel));
}

// Brings the sample, the checks, the size and the face list in line with the selected item. The
// edit handlers end with this call, so the page shows what the item really yields and not just
// what was typed.
void COpPageFont::ShowSelectedItem()
{
    CWnd* sample = GetDlgItem(kSample);
    CVxFontItem* item = SelectedItem();
    CFont* used = DefaultGuiFont();
    if (item) {
        // The font of the item shown before is dropped. A new one is made only for an item with
        // its own font or for the text item; the others use the stock font, which is never stored
        // in m_pSampleFont.
        delete m_pSampleFont;
        m_pSampleFont = nullptr;
        if (!item->m_bUseDefault) {
            m_pSampleFont = new CFont;
            // If the font cannot be created, the default GUI font stays in use, so the code below
            // has a font to describe either way.
            if (CVxStyleItem::RecreateFont(item, m_pSampleFont))
                used = m_pSampleFont;
        } else if (item->m_nId == FONT_ITEM_TEXT) {
            // The compare views never draw their text in the proportional default
            // font: the page shows the fixed-pitch font they do draw with.
            m_pSampleFont = new CFont;
            if (MakeTextViewFont(item, m_pSampleFont))
                used = m_pSampleFont;
        }
        LOGFONT lf{};
        used->GetLogFont(&lf);
        // The values come from the font in use, not from the item, so an item on the default font
        // shows that font's attributes. Normal weight is 400; bold at 700 sets the check.
        m_nStyle[0] = lf.lfWeight > 400;
        m_nStyle[1] = lf.lfItalic != 0;
        m_nStyle[2] = lf.lfUnderline != 0;
        // A negative height gives the character height and a positive one the cell height; the
        // page shows the plain amount, so -13 appears as 13.
        m_nSize = std::clamp(static_cast<int>(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight), 0, 1500);
        // A logical face ("MS Shell Dlg", the GUI font's) or one the system maps to
        // another family is found under the family it really draws with, else under
        // the item's own name.
        if (!m_Faces.SelectFont(lf.lfFaceName) && !m_Faces.SelectFont(RealFaceOf(this, used)))
            m_Faces.SelectFont(item->m_strFaceName);
    } else {
        // With no item selected the page shows size 0 and clear checks, and the sample falls back
        // to the default GUI font.
        m_nSize = 0;
        m_nStyle[0] = m_nStyle[1] = m_nStyle[2] = 0;
    }
    // FALSE asks for no redraw; the Invalidate at the end does that once the other controls are up
    // to date.
    if (sample)
        sample->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(used->m_hObject), FALSE);
    UpdateData(FALSE);
    if (sample)
        sample->Invalidate();
}

// The edit branches follow one pattern: read the control, switch the item to its own font, store
// the new value, raise FontsChanged, then show the item again.
BOOL COpPageFont::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    CAppSettings& s = Settings();
    // Ignores changes made by the page itself, and those arriving before the item list is
    // attached, when there is no item to edit.
    if (code == EN_CHANGE && id == kSizeEdit && !m_bShowing && m_Items.m_hWnd) {
        UpdateData(TRUE);
        if (CVxFontItem* item = SelectedItem()) {
            TakeOwnFont(item);
            // Kept to the range the page displays: an entry of 2000 is stored as 1500, and
            // ShowSelectedItem then shows what came of it.
            item->m_nSize = std::clamp(m_nSize, 0, 1500);
            s.FontsChanged = 1;
        }
        ShowSelectedItem();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        for (int i = 0; i < 3; ++i) {
            if (id != kStyleChecks[i])
                continue;
            UpdateData(TRUE);
            if (CVxFontItem* item = SelectedItem()) {
                TakeOwnFont(item);
                // Bold is 1, italic 2 and underline 4, and the other bits stay as they are. An
                // item with 5, bold and underlined, becomes 4 when bold is cleared.
                const BYTE bit = static_cast<BYTE>(1 << i);
                item->m_nStyle = static_cast<BYTE>(m_nStyle[i] ? (item->m_nStyle | bit) : (item->m_nStyle & ~bit));
                s.FontsChanged = 1;
            }
            ShowSelectedItem();
            return TRUE;
        }
        if (id == kPreviewButton) {
            // The edits on this page redraw only the sample; this button is what brings them into
            // the compare frame.
            RefreshActiveCompareFrame();
            s.StylesChanged = 1;
            return TRUE;
        }
    }
    if (code == CBN_SELCHANGE && id == kFaceList) {
        if (CVxFontItem* item = SelectedItem()) {
            // No selected font gives null; the item then stays unchanged, and the call below puts
            // the list back to the item's face.
            if (CMFCFontInfo* info = m_Faces.GetSelFont()) {
                TakeOwnFont(item);
                item->m_strFaceName = info->m_strName;
                s.FontsChanged = 1;
            }
        }
        ShowSelectedItem();
        return TRUE;
    }
    if (code == LBN_SELCHANGE && id == kItemList) {
        ShowSelectedItem();
        return TRUE;
    }
    return CVxPropertyPage::OnCommand(wParam, lParam);
}

// Acts on the fonts of the whole current style, not just the selected item, and then reads the
// selected one back into the page.
void COpPageFont::OnDefault()
{
    CAppSettings& s = Settings();
    if (s.m_pCurrentStyle)
        s.ResetStyleFonts(s.m_pCurrentStyle);
    s.FontsChanged = 1;
    ShowSelectedItem();
}
