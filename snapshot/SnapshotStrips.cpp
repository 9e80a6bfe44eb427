/*
 * Puts the snapshot editor's tools and drawing properties on screen and carries the user's choices
 * back to it. Clicks reach each dialog's OnCommand: on the tool strip they become a SetTool,
 * OnSave, Cancel or Finish call on the editor, on the property strip they change the shared object
 * returned by SnapshotOptions() and then ask the editor to apply it. Outline and fill are also
 * remembered inside the property strip, one pair for text and one for the other tools, and
 * SyncFlags carries them into the options and the controls. CreateStrip has to come first, because
 * OnInitDialog, which runs inside Create, attaches the control members to their windows;
 * ConfigureForTool then lays the property strip out for each tool.
 */
#include "snapshot/SnapshotStrips.h"

#include <iterator>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/base/Module.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/gdi/Palette.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/ui/FontHelpers.h"
#include "settings/ui/IconHelpers.h"
#include "snapshot/SnapshotEditor.h"

namespace dyvex::snapshot {

// The row number is also the index into m_buttons, and the lookups below search this table by tool
// or by id. A new tool therefore needs the array size here and in the header, m_buttons, the loop
// bound of 10 and the offset of the three push buttons in OnInitDialog changed together.
const ToolButton kToolButtons[10] = {
    {IDC_SNAP_SELECT, kToolSelect, L"Select", L"Sel", IDB_SNAPSHOT_SELECT, IDB_SNAPSHOT_SELECT_CHECKED},
    {IDC_SNAP_LINE, kToolLine, L"Line", L"/", IDB_SNAPSHOT_LINE, IDB_SNAPSHOT_LINE_CHECKED},
    {IDC_SNAP_ARROW, kToolArrow, L"Arrow Line", L"->", IDB_SNAPSHOT_ARROW, IDB_SNAPSHOT_ARROW_CHECKED},
    {IDC_SNAP_RECT, kToolRect, L"Rectangle", L"[]", IDB_SNAPSHOT_RECT, IDB_SNAPSHOT_RECT_CHECKED},
    {IDC_SNAP_POLYGON, kToolPolygon, L"Polygon", L"<>", IDB_SNAPSHOT_POLYGON, IDB_SNAPSHOT_POLYGON_CHECKED},
    {IDC_SNAP_ELLIPSE, kToolEllipse, L"Ellipse", L"()", IDB_SNAPSHOT_ELLIPSE, IDB_SNAPSHOT_ELLIPSE_CHECKED},
    {IDC_SNAP_TEXT, kToolText, L"Text", L"A", IDB_SNAPSHOT_TEXT, IDB_SNAPSHOT_TEXT_CHECKED},
    {IDC_SNAP_FREEHAND, kToolFreehand, L"Draw at random", L"~", IDB_SNAPSHOT_FREEHAND, IDB_SNAPSHOT_FREEHAND_CHECKED},
    {IDC_SNAP_CURVE, kToolCurve, L"Draw", L"S", IDB_SNAPSHOT_CURVE, IDB_SNAPSHOT_CURVE_CHECKED},
    {IDC_SNAP_ERASE, kToolErase, L"Erase", L"X", IDB_SNAPSHOT_ERASE, IDB_SNAPSHOT_ERASE_CHECKED},
};

int ToolButtonId(int tool)
{
    for (const ToolButton& b : kToolButtons)
        if (b.tool == tool)
            return b.id;
    return 0;
}

namespace {

// Zero means "not a tool button". OnCommand uses the result as that test, so a tool whose constant
// were 0 would have its clicks passed over.
int ToolOfButton(int id)
{
    for (const ToolButton& b : kToolButtons)
        if (b.id == id)
            return b.tool;
    return 0;
}

HBITMAP LoadBitmapResource(UINT id)
{
    // With zero width and height and no default-size flag, the bitmap loads at the size stored in
    // the resource. The result is null when the resource is absent; otherwise the caller must hand
    // the handle on or delete it.
    return static_cast<HBITMAP>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

// No entry's digits begin another entry's, and SelectNumber's prefix search depends on that. If 80
// were added, asking for 8 would select 80, because the search starts after the first item and
// comes back to 8 last.
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The colours the text and line buttons offer, and those of the fill button.
const COLORREF kInkPalette[] = {0x000000, 0x696969, 0x8A2BE2, 0xA52A2A, 0x7FFF00, 0x6495ED,
                                0xDC143C, 0x00008B, 0x008B8B, 0xA9A9A9, 0x8B008B, 0xFF8C00,
                                0x9932CC, 0x8B0000, 0x483D8B, 0xFF1493, 0x00BFFF, 0x1E90FF};
const COLORREF kFillPalette[] = {0xFFFFFF, 0x696969, 0xDCDCDC, 0xF8F8FF, 0xF0FFF0, 0xFF69B4,
                                 0xFFFFF0, 0xE6E6FA, 0xFFF0F5, 0x7CFC00, 0xFFFACD, 0xADD8E6,
                                 0xE0FFFF, 0xFAFAD2, 0xD3D3D3, 0x90EE90, 0xFFB6C1, 0x20B2AA};

// Builds a temporary logical palette from the colours and hands it to the button. The array
// reference fixes the count at 18, which fills three full rows in the six columns OnInitDialog
// sets.
void OfferColours(CMFCColorButton& button, const COLORREF (&colours)[18])
{
    // LOGPALETTE already contains one entry, so the buffer has room for one more than the 18 that
    // are written. A byte vector is used because the structure ends in a variable-length array.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::size(colours));
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(std::size(colours));
    for (std::size_t i = 0; i < std::size(colours); ++i)
        log->palPalEntry[i] = {GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
    // If the palette cannot be created the button keeps the colours it had. The palette object is
    // destroyed when this function returns.
    CPalette palette;
    if (palette.CreatePalette(log))
        button.SetPalette(&palette);
}

void DrawItemBackground(LPDRAWITEMSTRUCT item, CDC& dc)
{
    CRect r(item->rcItem);
    if (item->itemState & ODS_SELECTED)
        dc.FillSolidRect(&r, ::GetSysColor(COLOR_HIGHLIGHT));
    else
        dc.FillSolidRect(&r, dc.GetBkColor());
    // The focus rectangle is drawn by inverting pixels, so it has to follow the fill; the fill
    // would otherwise paint over it.
    if (item->itemState & ODS_FOCUS)
        dc.DrawFocusRect(&r);
}

} // namespace

// With the standard sizes, 12 selects its own item, while 13 matches nothing, so item 0 is
// selected and 8 returned. A caller that cares whether the number was really there must check for
// itself, as the property strip's OnInitDialog does. The list needs its numbers stored as item
// data.
int SelectNumber(CComboBox& combo, int value)
{
    const int count = combo.GetCount();
    if (count <= 0)
        return -1;
    CString text;
    text.Format(L"%d", value);
    int found = combo.FindString(0, text);
    if (found < 0)
        found = 0;
    combo.SetCurSel(found);
    return static_cast<int>(combo.GetItemData(found));
}

// ---- Tool strip ---------------------------------------------------------------------------

CDlgSnapshotToolbarEdit::CDlgSnapshotToolbarEdit(CDlgSnapshotPic* editor)
    : CDialog(IDD_SNAPSHOT_TOOLS, nullptr), m_editor(editor)
{
}

BOOL CDlgSnapshotToolbarEdit::CreateStrip(CWnd* parent)
{
    if (!Create(IDD_SNAPSHOT_TOOLS, parent))
        return FALSE;
    // Checking a button from code sends no click, so the editor has not been told of a tool yet;
    // SelectDefaultTool does that.
    CheckDlgButton(IDC_SNAP_SELECT, BST_CHECKED);
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CDlgSnapshotToolbarEdit::OnInitDialog()
{
    CDialog::OnInitDialog();
    struct Push {
        int id;
        UINT icon;
        LPCWSTR tip;
    };
    static const Push kPush[3] = {
        {IDC_SNAP_SAVE, IDI_SAVE, L"Save"}, {IDC_SNAP_CANCEL, IDI_SNAPSHOT_CANCEL, L"Cancel"},
        {IDC_SNAP_OK, IDI_SNAPSHOT_OK, L"OK"}};
    // A button whose picture the program does not carry keeps its short caption.
    for (int i = 0; i < 10; ++i) {
        const ToolButton& b = kToolButtons[i];
        CMFCButton& button = m_buttons[i];
        button.SubclassDlgItem(b.id, this);
        button.m_nFlatStyle = CMFCButton::BUTTONSTYLE_SEMIFLAT;
        HBITMAP image = LoadBitmapResource(b.image);
        HBITMAP checkedImage = LoadBitmapResource(b.checkedImage);
        // Both pictures are needed, since a button with one of them could not show both states.
        // When just one loads, it was not given to the button and is deleted here.
        if (image && checkedImage) {
            button.SetImage(image);
            button.SetCheckedImage(checkedImage);
            button.SetWindowText(L"");
        } else {
            for (HBITMAP bitmap : {image, checkedImage})
                if (bitmap)
                    ::DeleteObject(bitmap);
        }
        button.SetTooltip(b.tip);
    }
    for (int i = 0; i < 3; ++i) {
        // Slots 10 to 12 follow the ten tools, in the order of kPush.
        CMFCButton& button = m_buttons[10 + i];
        button.SubclassDlgItem(kPush[i].id, this);
        button.m_nFlatStyle = CMFCButton::BUTTONSTYLE_SEMIFLAT;
        if (HICON icon = LoadIconResource(kPush[i].icon, 16, 16)) {
            button.SetImage(icon);
            button.SetWindowText(L"");
        }
        button.SetTooltip(kPush[i].tip);
    }
    return TRUE;
}

// Reads the button's state, not the editor's current tool.
bool CDlgSnapshotToolbarEdit::IsToolChecked(int tool) const
{
    return IsDlgButtonChecked(ToolButtonId(tool)) == BST_CHECKED;
}

// Leaves both the strip and the editor on Select. When Select is already checked, the editor is
// still told, because the check may come from CreateStrip, which does not inform it.
void CDlgSnapshotToolbarEdit::SelectDefaultTool()
{
    if (IsDlgButtonChecked(IDC_SNAP_SELECT) != BST_CHECKED) {
        CheckDlgButton(IDC_SNAP_SELECT, BST_CHECKED);
        OnToolButton(IDC_SNAP_SELECT);
    } else if (m_editor) {
        m_editor->SetTool(kToolSelect);
    }
}

// Expects the button's check state to be up to date already. Clicking Line while Select is on
// finds Line checked, sets that tool and clears the other nine. Clicking Line again finds it
// unchecked, so Select is checked and becomes the tool. Clicking Select while it is on would
// switch it off, so it is checked again here.
void CDlgSnapshotToolbarEdit::OnToolButton(int id)
{
    const int tool = ToolOfButton(id);
    const bool checked = IsDlgButtonChecked(id) == BST_CHECKED;
    if (id == IDC_SNAP_SELECT || !checked) {
        // Select's own click, or a tool clicked off: back to Select.
        CheckDlgButton(IDC_SNAP_SELECT, BST_CHECKED);
        if (m_editor)
            m_editor->SetTool(kToolSelect);
        // The loop below clears every button but the clicked one, so without this return it would
        // clear the Select button that was just checked.
        if (id != IDC_SNAP_SELECT)
            return;
    } else if (m_editor) {
        m_editor->SetTool(tool);
    }
    // One tool at a time: every other tool button goes out.
    for (const ToolButton& b : kToolButtons)
        if (b.id != id)
            CheckDlgButton(b.id, BST_UNCHECKED);
}

BOOL CDlgSnapshotToolbarEdit::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (ToolOfButton(id)) {
            // The image button keeps its own check: it takes the click first, as
            // the base's handling would let it, so the handler reads the new state.
            if (CWnd* button = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)))
                button->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr);
            OnToolButton(id);
            return TRUE;
        }
        if (m_editor) {
            if (id == IDC_SNAP_SAVE) {
                m_editor->OnSave();
                return TRUE;
            }
            if (id == IDC_SNAP_CANCEL) {
                m_editor->Cancel();
                return TRUE;
            }
            if (id == IDC_SNAP_OK) {
                m_editor->Finish();
                return TRUE;
            }
        }
    }
    // Other commands go to the dialog base, which turns Enter into OnOK and Escape into OnCancel.
    // OnOK is empty, so Enter does not close the strip.
    return CDialog::OnCommand(wParam, lParam);
}

// The base version is not called, so Escape does not close the strip by itself; the editor decides
// what happens.
void CDlgSnapshotToolbarEdit::OnCancel()
{
    if (m_editor)
        m_editor->OnCancel();
}

// ---- Owner-drawn combos -------------------------------------------------------------------

void CLineWidthComboBox::SetColor(COLORREF colour)
{
    // The colour is stored even before the window exists, and the next drawing uses it. Repainting
    // without an erase is enough, as DrawItem fills each item's background.
    m_colour = colour;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

int CLineWidthComboBox::GetSelectedWidth() const
{
    const int sel = GetCurSel();
    return sel < 0 ? -1 : static_cast<int>(GetItemData(sel));
}

// Emptying the list also drops the selection, so the caller must select a width afterwards, as
// OnInitDialog does.
void CLineWidthComboBox::FillWidths()
{
    ResetContent();
    for (int width = 1; width <= 5; ++width) {
        CString text;
        text.Format(L"%d", width);
        // The number is attached at the index AddString returns, so it stays with its text even if
        // the list sorts its items.
        const int index = AddString(text);
        SetItemData(index, static_cast<DWORD_PTR>(width));
    }
}

void CLineWidthComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    // Windows passes an item id of -1 when there is no item to draw, as in an empty list; the cast
    // makes that value negative.
    if (static_cast<int>(item->itemID) < 0 || (item->itemState & ODS_DISABLED))
        return;
    CDC dc;
    dc.Attach(item->hDC);
    DrawItemBackground(item, dc);
    CPen pen;
    // The item data set by FillWidths serves directly as the pen width, so the item for 3 shows a
    // line three units thick.
    pen.CreatePen(PS_SOLID, static_cast<int>(item->itemData), m_colour);
    CPen* old = dc.SelectObject(&pen);
    const CRect r(item->rcItem);
    const int middle = (r.top + r.bottom) / 2;
    dc.MoveTo(r.left + 5, middle);
    dc.LineTo(r.right - 5, middle);
    // The old pen goes back first because a pen still selected into a device context cannot be
    // deleted. Detaching then keeps the CDC destructor from deleting a context that belongs to the
    // system.
    dc.SelectObject(old);
    dc.Detach();
}

// A null or empty face leaves the list as it is, so at start-up it can stay empty. Otherwise the
// list is rebuilt and the selected size restored, or the first size chosen when none was selected.
// Selecting from code sends no CBN_SELCHANGE, so the caller has to read the resulting size back
// into the options.
void CFontSizeComboBox::FillSizes(LPCWSTR face)
{
    if (!face || !*face)
        return;
    // Read before the reset, which clears the selection.
    const int kept = GetSelectedSize();
    ResetContent();
    // Every face the desktop offers scales, so each gets the standard sizes.
    for (int size : kStandardSizes) {
        CString text;
        text.Format(L"%d", size);
        const int index = AddString(text);
        SetItemData(index, static_cast<DWORD_PTR>(size));
    }
    if (kept > 0)
        SelectNumber(*this, kept);
    else
        SetCurSel(0);
}

int CFontSizeComboBox::GetSelectedSize() const
{
    if (!GetSafeHwnd())
        return -1;
    const int sel = GetCurSel();
    return sel < 0 ? -1 : static_cast<int>(GetItemData(sel));
}

void CFontSizeComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (static_cast<int>(item->itemID) < 0)
        return;
    CDC dc;
    dc.Attach(item->hDC);
    DrawItemBackground(item, dc);
    CString text;
    GetLBText(static_cast<int>(item->itemID), text);
    CRect r(item->rcItem);
    // Transparent mode lets the highlight painted by DrawItemBackground show through behind the
    // text.
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    dc.Detach();
}

// ---- Property strip -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgSnapshotToolbarProp, CDialog)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CDlgSnapshotToolbarProp::CDlgSnapshotToolbarProp(CDlgSnapshotPic* editor)
    : CDialog(IDD_SNAPSHOT_PROPERTIES, nullptr), m_editor(editor)
{
}

// The strip stays hidden until ConfigureForTool is called with a tool that has properties.
BOOL CDlgSnapshotToolbarProp::CreateStrip(CWnd* parent)
{
    if (!Create(IDD_SNAPSHOT_PROPERTIES, parent))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

// The controls are attached first, because the later steps go through those members. Each control
// is then loaded from the stored options, and a size or width its list cannot offer is replaced in
// the options too.
BOOL CDlgSnapshotToolbarProp::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_face.SubclassDlgItem(IDC_SNAP_FACE, this);
    m_size.SubclassDlgItem(IDC_SNAP_SIZE, this);
    m_textColour.SubclassDlgItem(IDC_SNAP_TEXT_COLOUR, this);
    m_lineColour.SubclassDlgItem(IDC_SNAP_LINE_COLOUR, this);
    m_fillColour.SubclassDlgItem(IDC_SNAP_FILL_COLOUR, this);
    m_width.SubclassDlgItem(IDC_SNAP_WIDTH, this);
    m_opacity.SubclassDlgItem(IDC_SNAP_OPACITY, this);
    for (CMFCColorButton* b : {&m_textColour, &m_lineColour, &m_fillColour}) {
        b->EnableOtherButton(L"Other");
        b->SetColumnsNumber(6);
    }
    OfferColours(m_textColour, kInkPalette);
    OfferColours(m_lineColour, kInkPalette);
    OfferColours(m_fillColour, kFillPalette);
    CAppSettings& options = SnapshotOptions();
    SelectFaceOrStandIn(m_face, this, options.SnapshotFontName);
    m_size.FillSizes(options.SnapshotFontName);
    // The list is empty when the stored face name was. A stored size that no item begins with,
    // such as 13, is overwritten with the size that was selected in its place, here 8, so the
    // options match what the combo shows.
    if (m_size.GetCount() > 0) {
        const int size = SelectNumber(m_size, options.SnapshotFontSize);
        CString text;
        text.Format(L"%d", options.SnapshotFontSize);
        if (m_size.FindString(-1, text) < 0)
            options.SnapshotFontSize = size;
    }
    m_width.FillWidths();
    {
        // Same rule as for the size: a stored width of 9 selects the first item and the option
        // becomes 1.
        const int width = SelectNumber(m_width, options.SnapshotLineWidth);
        CString text;
        text.Format(L"%d", options.SnapshotLineWidth);
        if (m_width.FindString(-1, text) < 0)
            options.SnapshotLineWidth = width;
    }
    m_fillColour.SetColor(static_cast<COLORREF>(options.SnapshotFillColor));
    m_lineColour.SetColor(static_cast<COLORREF>(options.SnapshotLineColor));
    m_textColour.SetColor(static_cast<COLORREF>(options.SnapshotTextColor));
    // The sample lines are drawn in the line colour and the face list in the text colour, so both
    // must follow those options here and in OnLineColour and OnTextColour.
    m_width.SetColor(static_cast<COLORREF>(options.SnapshotLineColor));
    m_face.SetTextColor(static_cast<COLORREF>(options.SnapshotTextColor));
    // Text and shapes start from the same stored pair and drift apart as the user toggles them.
    // This must precede SyncFlags(true), which copies the remembered flags into the options and
    // would otherwise replace the saved values with the member defaults.
    m_textOutline = m_shapeOutline = options.SnapshotLine != 0;
    m_textFill = m_shapeFill = options.SnapshotFilled != 0;
    SyncFlags(true);
    m_opacity.SetRange(10, 100);
    m_opacity.SetPos(options.SnapshotTransparent);
    CString percent;
    percent.Format(L"%d", options.SnapshotTransparent);
    SetDlgItemText(IDC_SNAP_OPACITY_TEXT, percent);
    return TRUE;
}

// Select and Erase match none of the lists, so the strip is hidden for them and 0 returned. The
// order of ids in a list is the order on screen.
int CDlgSnapshotToolbarProp::ConfigureForTool(int tool)
{
    // Stored before SyncFlags is called, since OutlineOf and FillOf pick the text or the shape
    // flags by it.
    m_tool = tool;
    static const int kText[] = {IDC_SNAP_FACE, IDC_SNAP_SIZE, IDC_SNAP_TEXT_COLOUR, IDC_SNAP_OUTLINE,
                                IDC_SNAP_WIDTH, IDC_SNAP_LINE_COLOUR, IDC_SNAP_FILL, IDC_SNAP_FILL_COLOUR,
                                IDC_SNAP_OPACITY_TEXT, IDC_SNAP_OPACITY};
    static const int kShape[] = {IDC_SNAP_OUTLINE, IDC_SNAP_WIDTH, IDC_SNAP_LINE_COLOUR, IDC_SNAP_FILL,
                                 IDC_SNAP_FILL_COLOUR, IDC_SNAP_OPACITY_TEXT, IDC_SNAP_OPACITY};
    static const int kStroke[] = {IDC_SNAP_WIDTH, IDC_SNAP_LINE_COLOUR, IDC_SNAP_OPACITY_TEXT, IDC_SNAP_OPACITY};
    std::vector<int> shown;
    if (tool == kToolText)
        shown.assign(std::begin(kText), std::end(kText));
    else if (tool == kToolRect || tool == kToolPolygon || tool == kToolEllipse)
        shown.assign(std::begin(kShape), std::end(kShape));
    else if (tool == kToolLine || tool == kToolArrow || tool == kToolFreehand || tool == kToolCurve)
        shown.assign(std::begin(kStroke), std::end(kStroke));
    int width = 0;
    if (!shown.empty()) {
        // The text list contains every id of the other two, so hiding it clears whatever the
        // previous tool showed. A control added to another list must be added there as well.
        for (int id : kText)
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
        int x = 2;
        for (int id : shown) {
            CWnd* control = GetDlgItem(id);
            if (!control)
                continue;
            CRect r;
            control->GetWindowRect(&r);
            // Child positions are relative to the strip's client area, so the screen rectangle is
            // converted. Only x changes; the row stays where the dialog template put it.
            ScreenToClient(&r);
            control->SetWindowPos(nullptr, x, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            control->ShowWindow(SW_SHOW);
            x += r.Width() + 2;
            width += r.Width();
        }
        // Adds a gap of 2 for each control and a left margin of 2. Four controls 60, 40, 30 and
        // 100 wide start at 2, 64, 106 and 138; the last ends at 238 and the strip becomes 230 + 8
        // + 2 = 240 wide.
        width += 2 * static_cast<int>(shown.size()) + 2;
        CRect strip;
        GetWindowRect(&strip);
        SetWindowPos(nullptr, 0, 0, width, strip.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Shown without activation, so picking a tool does not move the activation to this strip.
        if (!IsWindowVisible())
            ShowWindow(SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(SW_HIDE);
    }
    SyncFlags(true);
    return shown.empty() ? 0 : width;
}

// With load set, the flags remembered for the current tool replace those in the options; without
// it, the options were just set by ToggleFlag and stand. The options are settled before the window
// check, so they are updated even when there are no controls to refresh.
void CDlgSnapshotToolbarProp::SyncFlags(bool load)
{
    CAppSettings& options = SnapshotOptions();
    if (load) {
        options.SnapshotLine = OutlineOf();
        options.SnapshotFilled = FillOf();
    }
    const bool shape = m_tool == kToolRect || m_tool == kToolPolygon || m_tool == kToolEllipse;
    // A shape always has an outline or a fill.
    if (shape && !options.SnapshotLine && !options.SnapshotFilled) {
        options.SnapshotLine = true;
        OutlineOf() = true;
    }
    if (!GetSafeHwnd())
        return;
    CheckDlgButton(IDC_SNAP_OUTLINE, options.SnapshotLine ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SNAP_FILL, options.SnapshotFilled ? BST_CHECKED : BST_UNCHECKED);
    // Line tools have no outline switch on the strip. After a rectangle with fill alone,
    // SnapshotLine is off, and without this test the width and line colour would be greyed out for
    // a tool that needs them.
    const bool stroke = m_tool == kToolLine || m_tool == kToolArrow || m_tool == kToolFreehand || m_tool == kToolCurve;
    const BOOL lineOn = (options.SnapshotLine || stroke) ? TRUE : FALSE;
    if (m_width.GetSafeHwnd())
        m_width.EnableWindow(lineOn);
    if (m_lineColour.GetSafeHwnd())
        m_lineColour.EnableWindow(lineOn);
    if (m_fillColour.GetSafeHwnd())
        m_fillColour.EnableWindow(options.SnapshotFilled ? TRUE : FALSE);
}

// Takes over the box the user clicked, whose state has already changed. On a shape, switching one
// off forces the other on: a rectangle with only an outline becomes one with only a fill. Text may
// have both off. CheckDlgButton sends no click, so this does not call itself again.
void CDlgSnapshotToolbarProp::ToggleFlag(bool outlineClicked)
{
    CAppSettings& options = SnapshotOptions();
    const bool shape = m_tool == kToolRect || m_tool == kToolPolygon || m_tool == kToolEllipse;
    const bool outline = IsDlgButtonChecked(IDC_SNAP_OUTLINE) == BST_CHECKED;
    const bool fill = IsDlgButtonChecked(IDC_SNAP_FILL) == BST_CHECKED;
    if (outlineClicked) {
        options.SnapshotLine = outline;
        if (!outline && shape) {
            options.SnapshotFilled = true;
            CheckDlgButton(IDC_SNAP_FILL, BST_CHECKED);
        }
    } else {
        options.SnapshotFilled = fill;
        if (!fill && shape) {
            options.SnapshotLine = true;
            CheckDlgButton(IDC_SNAP_OUTLINE, BST_CHECKED);
        }
    }
    // The result is remembered for this kind of tool; otherwise the SyncFlags(true) in
    // ConfigureForTool would undo the click.
    OutlineOf() = options.SnapshotLine != 0;
    FillOf() = options.SnapshotFilled != 0;
    SyncFlags(false);
}

void CDlgSnapshotToolbarProp::OnFaceChanged()
{
    CString face;
    const int sel = m_face.GetCurSel();
    if (sel < 0)
        return;
    // The name is read from the list by index, because the combo's own text may still be the old
    // one while CBN_SELCHANGE is handled.
    m_face.GetLBText(sel, face);
    m_size.FillSizes(face);
    CAppSettings& options = SnapshotOptions();
    options.SnapshotFontName = face;
    // Refilling the list may have changed the selection without a notification, so the size is
    // read back. With no selection it falls back to 10.
    const int size = m_size.GetSelectedSize();
    options.SnapshotFontSize = size > 0 ? size : 10;
}

void CDlgSnapshotToolbarProp::OnSizeChanged()
{
    const int size = m_size.GetSelectedSize();
    SnapshotOptions().SnapshotFontSize = size > 0 ? size : 10;
}

void CDlgSnapshotToolbarProp::OnWidthChanged()
{
    const int width = m_width.GetSelectedWidth();
    // Without a selection the width is -1 and the stored one is kept.
    if (width > 0)
        SnapshotOptions().SnapshotLineWidth = width;
}

void CDlgSnapshotToolbarProp::OnLineColour()
{
    SnapshotOptions().SnapshotLineColor = static_cast<int>(m_lineColour.GetColor());
    m_width.SetColor(m_lineColour.GetColor());
}

void CDlgSnapshotToolbarProp::OnFillColour()
{
    SnapshotOptions().SnapshotFillColor = static_cast<int>(m_fillColour.GetColor());
}

void CDlgSnapshotToolbarProp::OnTextColour()
{
    SnapshotOptions().SnapshotTextColor = static_cast<int>(m_textColour.GetColor());
    m_face.SetTextColor(m_textColour.GetColor());
}

void CDlgSnapshotToolbarProp::OnOutline() { ToggleFlag(true); }

void CDlgSnapshotToolbarProp::OnFill() { ToggleFlag(false); }

void CDlgSnapshotToolbarProp::OnOpacity()
{
    // Integer division rounds down to a multiple of ten, so 47 becomes 40. The slider's range
    // starts at 10, so the result does not reach 0. Setting the position from code sends no scroll
    // message, so snapping the thumb does not re-enter this handler.
    const int value = (m_opacity.GetPos() / 10) * 10;
    SnapshotOptions().SnapshotTransparent = value;
    m_opacity.SetPos(value);
    CString percent;
    percent.Format(L"%d", value);
    SetDlgItemText(IDC_SNAP_OPACITY_TEXT, percent);
}

BOOL CDlgSnapshotToolbarProp::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // A colour button's own press opens its palette; the strip hears of the colour
    // chosen there, which the button notifies without taking it back.
    if (code == BN_CLICKED && (id == IDC_SNAP_LINE_COLOUR || id == IDC_SNAP_FILL_COLOUR || id == IDC_SNAP_TEXT_COLOUR)) {
        CWnd* button = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        // If the button reports the message as handled, it was the press itself and there is no
        // new colour to read. Otherwise the same message goes on to the chain below, where the
        // chosen colour is stored.
        if (button && button->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    bool handled = true;
    if (id == IDC_SNAP_FACE && code == CBN_SELCHANGE)
        OnFaceChanged();
    else if (id == IDC_SNAP_SIZE && code == CBN_SELCHANGE)
        OnSizeChanged();
    else if (id == IDC_SNAP_WIDTH && code == CBN_SELCHANGE)
        OnWidthChanged();
    else if (id == IDC_SNAP_LINE_COLOUR && code == BN_CLICKED)
        OnLineColour();
    else if (id == IDC_SNAP_FILL_COLOUR && code == BN_CLICKED)
        OnFillColour();
    else if (id == IDC_SNAP_TEXT_COLOUR && code == BN_CLICKED)
        OnTextColour();
    else if (id == IDC_SNAP_OUTLINE && code == BN_CLICKED)
        OnOutline();
    else if (id == IDC_SNAP_FILL && code == BN_CLICKED)
        OnFill();
    else
        handled = false;
    // The handlers just change options and controls; the object being drawn is updated here, or in
    // OnHScroll for the slider. Code that calls a handler directly must apply the options itself.
    if (handled) {
        if (m_editor)
            m_editor->ApplyOptionsToCurrent();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgSnapshotToolbarProp::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Arrow keys and clicks on the track send other codes first but finish with TB_ENDTRACK, so
    // they are caught too. OnOpacity reads the slider itself, as nPos is meaningful for the thumb
    // codes alone. The sender is not checked, so a second slider on this strip would need a test
    // of pScrollBar.
    if (nSBCode == TB_THUMBPOSITION || nSBCode == TB_THUMBTRACK || nSBCode == TB_ENDTRACK) {
        OnOpacity();
        if (m_editor)
            m_editor->ApplyOptionsToCurrent();
    }
}

void CDlgSnapshotToolbarProp::OnCancel()
{
    if (m_editor)
        m_editor->OnCancel();
}

} // namespace dyvex::snapshot
