// The tree control's metrics and painting: the visible rows only, each with its lines,
// button, image and label, through custom draw when the parent asks for it.
#include <algorithm>

#include "platform/ui/controls/CommonCtrlSupport.h"
#include "platform/ui/controls/TreeViewState.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/ImageList.h"

namespace dyvex::ui::tree {

namespace {

// CLR_INVALID stands for a colour that was never set; any other value, black included, wins over
// the system colour.
COLORREF Or(COLORREF c, int sysColor)
{
    return c == CLR_INVALID ? GetSysColor(sysColor) : c;
}

// Gives 0 without an image list or when the size can't be read, so the image drops out of the
// maximum taken in ItemHeight.
int ImageHeight(const TreeViewState& s)
{
    int cx = 0, cy = 0;
    if (s.images && ImageList_GetIconSize(s.images, &cx, &cy))
        return cy;
    return 0;
}

// A dotted line: every other pixel, on the grid of the window.
void DottedV(CDC& dc, int x, int y0, int y1, COLORREF c)
{
    // The start moves by one pixel where needed so that x + y is even for every dot. With x = 5
    // and y0 = 16 the sum is odd, so the dots begin at 17. Pieces drawn by separate rows thus join
    // without a double dot or a gap, whatever the row height.
    for (int y = y0 + ((x + y0) & 1); y < y1; y += 2)
        dc.SetPixel(x, y, c);
}

void DottedH(CDC& dc, int x0, int x1, int y, COLORREF c)
{
    // Same even-sum rule as DottedV, so the two lines meet on a shared grid; x1 itself is not
    // drawn.
    for (int x = x0 + ((x0 + y) & 1); x < x1; x += 2)
        dc.SetPixel(x, y, c);
}

// Nodes below the top level have a column to their left in any style; top-level nodes have one
// only when RootColumns reserves it.
bool HasColumn(DWORD style, const Node* n)
{
    return n->level > 0 || RootColumns(style) > 0;
}

// The colours of one paint, read once: the system colours are not cheap to ask.
struct Colours {
    // Here face holds the washed-out highlight from InactiveSelection, and faceText the window
    // text colour that goes on it.
    COLORREF bk, fg, line, sign, highlight, highlightText, face, faceText;
};

// The selection of a tree without the focus: the highlight colour washed towards the
// window colour, still plainly a selection (the face colour nearly vanishes on white).
COLORREF InactiveSelection(COLORREF highlight, COLORREF window)
{
    // Three parts highlight to seven parts window, computed in int so the sum can't wrap: 0 and
    // 255 give 1785 / 10 = 178.
    auto mix = [](int a, int b) { return static_cast<BYTE>((a * 3 + b * 7) / 10); };
    return RGB(mix(GetRValue(highlight), GetRValue(window)), mix(GetGValue(highlight), GetGValue(window)),
               mix(GetBValue(highlight), GetBValue(window)));
}

// Lines go first and the button second, because the button's filled box has to cover the dots that
// run through its middle.
void DrawLinesAndButton(CDC& dc, DWORD style, TreeViewState& s, Node* n, const CRect& row, const Colours& colours)
{
    COLORREF lineColour = colours.line;
    COLORREF bk = colours.bk;
    int mid = row.top + row.Height() / 2;
    if ((style & TVS_HASLINES) && HasColumn(style, n)) {
        // The middle of the column left of the item. With an indent of 19 and an item left of 38,
        // cx is 38 - 9 = 29.
        int cx = ItemLeft(style, s, n) - s.indent / 2;
        bool firstRoot = n->level == 0 && n->prev == nullptr;
        // The first top-level node has nothing above it, so its line starts at the middle. The
        // last sibling's line stops there too; the + 1 is needed because the end is exclusive.
        DottedV(dc, cx, firstRoot ? mid : row.top, n->next ? row.bottom : mid + 1, lineColour);
        DottedH(dc, cx, ItemLeft(style, s, n), mid, lineColour);
        // The ancestors that have later siblings continue their lines through this row.
        for (const Node* a = n->parent; a && a->level >= 0; a = a->parent) {
            if (a->next && HasColumn(style, a)) {
                int ax = ItemLeft(style, s, a) - s.indent / 2;
                // Ancestors further up lie further left still, so the walk can end here.
                if (ax < 0)
                    break;
                DottedV(dc, ax, row.top, row.bottom, lineColour);
            }
        }
    }
    if ((style & TVS_HASBUTTONS) && HasColumn(style, n) && s.model.HasChildren(n)) {
        int cx = ItemLeft(style, s, n) - s.indent / 2;
        // Right and bottom are exclusive, so the box is 9 by 9 pixels with cx, mid at its exact
        // centre.
        CRect box(cx - 4, mid - 4, cx + 5, mid + 5);
        dc.FillSolidRect(&box, bk);
        CBrush frame(lineColour);
        dc.FrameRect(&box, &frame);
        COLORREF sign = colours.sign;
        dc.FillSolidRect(cx - 2, mid, 5, 1, sign);
        // The horizontal bar alone is a minus; a collapsed node gets the vertical bar as well,
        // making a plus.
        if (!(n->state & TVIS_EXPANDED))
            dc.FillSolidRect(cx, mid - 2, 1, 5, sign);
    }
}

}  // namespace

HFONT TreeFont(const TreeViewState& s)
{
    return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Fills in the cached metrics that ItemHeight waits for. The old font goes back before the DC is
// released, and the lower bound of 1 holds even if the metrics call fails and tm stays zero.
void MeasureFont(HWND hwnd, TreeViewState& s)
{
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, TreeFont(s));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    s.fontHeight = std::max<int>(1, tm.tmHeight);
    s.charWidth = std::max<int>(1, tm.tmAveCharWidth);
}

// The result is always positive, which Paint and PageRows rely on when they divide by it. An
// explicit height is used as it is, without rounding.
int ItemHeight(HWND hwnd, TreeViewState& s)
{
    if (s.explicitItemHeight > 0)
        return s.explicitItemHeight;
    // A negative height marks the font as not measured yet.
    if (s.fontHeight < 0)
        MeasureFont(hwnd, s);
    int h = std::max(s.fontHeight + 3, ImageHeight(s));
    // Rounds up to an even height unless the style forbids it: a font of 16 gives 19, then 20.
    if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & TVS_NONEVENHEIGHT))
        h = (h + 1) & ~1;
    return h;
}

// TVS_LINESATROOT alone reserves nothing; it needs lines or buttons to go with it.
int RootColumns(DWORD style)
{
    return ((style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS))) ? 1 : 0;
}

int ImageWidth(const TreeViewState& s)
{
    int cx = 0, cy = 0;
    // The 2 extra pixels keep the label off the image.
    if (s.images && ImageList_GetIconSize(s.images, &cx, &cy))
        return cx + 2;
    return 0;
}

int ItemLeft(DWORD style, const TreeViewState& s, const Node* n)
{
    // Client coordinates, negative once scrolled far enough. Level 2 with one root column, an
    // indent of 19 and xPos 10 gives 3 * 19 - 10 = 47.
    return (n->level + RootColumns(style)) * s.indent - s.xPos;
}

int LabelLeft(DWORD style, const TreeViewState& s, const Node* n)
{
    return ItemLeft(style, s, n) + ImageWidth(s);
}

// Callback text is requested on each call and not kept in the node, so a call may run the
// handler's code.
CString DisplayText(HWND hwnd, Node* n)
{
    if (!n->textCallback)
        return n->text;
    wchar_t buffer[260] = {0};
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = TreeModel::Handle(n);
    info.item.state = n->state;
    info.item.lParam = n->lParam;
    info.item.pszText = buffer;
    info.item.cchTextMax = static_cast<int>(std::size(buffer));
    SendNotify(hwnd, TVN_GETDISPINFOW, &info.hdr);
    // A handler that supplies no usable text yields an empty label.
    if (info.item.pszText == nullptr || info.item.pszText == LPSTR_TEXTCALLBACKW)
        return CString();
    // The handler may fill the buffer or point pszText at its own string. Only the buffer is
    // terminated here, in case it was filled to the last character.
    if (info.item.pszText == buffer) {
        buffer[std::size(buffer) - 1] = L'\0';
        return CString(buffer);
    }
    return CString(info.item.pszText);
}

// A negative textWidth means not measured; afterwards the cached value is returned until something
// resets it. A DC passed in must already have the tree's font selected, or a wrong width is
// cached.
int TextWidth(HWND hwnd, TreeViewState& s, Node* n, HDC hdc)
{
    if (n->textWidth >= 0)
        return n->textWidth;
    CString text = DisplayText(hwnd, n);
    SIZE size{0, 0};
    if (hdc) {
        GetTextExtentPoint32W(hdc, text.GetString(), text.GetLength(), &size);
    } else {
        HDC own = GetDC(hwnd);
        HGDIOBJ old = SelectObject(own, TreeFont(s));
        GetTextExtentPoint32W(own, text.GetString(), text.GetLength(), &size);
        SelectObject(own, old);
        ReleaseDC(hwnd, own);
    }
    n->textWidth = static_cast<int>(size.cx);
    return n->textWidth;
}

int PageRows(HWND hwnd, TreeViewState& s)
{
    CRect client;
    GetClientRect(hwnd, &client);
    // Counts whole rows only, 110 pixels at height 20 being 5, and reports at least one so paging
    // still moves in a tiny window.
    return std::max(1, static_cast<int>(client.Height()) / ItemHeight(hwnd, s));
}

// With a given DC the whole client area is painted and the caller keeps the DC; otherwise only the
// update region's rectangle is, between BeginPaint and EndPaint.
void Paint(HWND hwnd, TreeViewState& s, HDC given)
{
    UpdateScrollBars(hwnd, s, true);
    PAINTSTRUCT ps{};
    HDC hdc = given;
    if (given)
        GetClientRect(hwnd, &ps.rcPaint);
    else
        hdc = BeginPaint(hwnd, &ps);
    // Both exits go through this, since a BeginPaint must be matched by an EndPaint.
    auto finish = [&] {
        if (!given)
            EndPaint(hwnd, &ps);
    };
    CDC* dc = CDC::FromHandle(hdc);
    CRect client;
    GetClientRect(hwnd, &client);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const Colours colours{Or(s.bk, COLOR_WINDOW),      Or(s.text, COLOR_WINDOWTEXT),    Or(s.line, COLOR_GRAYTEXT),
                          GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                          InactiveSelection(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW)),
                          GetSysColor(COLOR_WINDOWTEXT)};
    COLORREF bk = colours.bk;
    COLORREF fg = colours.fg;
    dc->FillSolidRect(&ps.rcPaint, bk);
    HFONT font = TreeFont(s);
    HGDIOBJ oldFont = SelectObject(hdc, font);
    dc->SetBkMode(TRANSPARENT);

    // One structure serves all the stages, so fields set for one notification persist into the
    // next unless overwritten.
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = client;
    cd.clrText = fg;
    cd.clrTextBk = bk;
    LRESULT reply = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    // The handler may have destroyed the tree. Only the address of s is compared, and from here on
    // just the DC is cleaned up.
    if (StateOf(hwnd) != &s) {
        SelectObject(hdc, oldFont);
        finish();
        return;
    }
    if (!(reply & CDRF_SKIPDEFAULT)) {
        const auto& rows = s.model.Rows();
        int h = ItemHeight(hwnd, s);
        size_t top = TopRow(hwnd, s);
        // With rows of 20 and a paint rectangle from 45 to 90, first is top + 2 and last is top +
        // 89 / 20 = top + 4.
        size_t first = top + static_cast<size_t>(std::max(0, static_cast<int>(ps.rcPaint.top)) / h);
        // The bottom is exclusive: without the - 1, a rectangle ending at 80 would draw a row it
        // doesn't touch.
        size_t last = top + static_cast<size_t>(std::max(0, static_cast<int>(ps.rcPaint.bottom) - 1) / h);
        // A custom-draw handler may change the tree; the rows are copied first.
        std::vector<Node*> shown;
        for (size_t r = first; r <= last && r < rows.size(); ++r)
            shown.push_back(rows[r]);
        bool showSelection = s.focused || (style & TVS_SHOWSELALWAYS);
        for (size_t i = 0; i < shown.size(); ++i) {
            Node* n = shown[i];
            // The window's state is tested first because s may be read only while it lives. The
            // node is then looked up, as a notification for an earlier row may have removed it.
            if (StateOf(hwnd) != &s || s.model.Find(TreeModel::Handle(n)) != n)
                break;
            CRect row(0, static_cast<int>(first - top + i) * h, client.right, static_cast<int>(first - top + i + 1) * h);
            // A drop target is shown in the full highlight even when the tree lacks the focus.
            bool drop = n == s.dropHilite;
            bool selected = drop || ((n->state & TVIS_SELECTED) && showSelection);
            COLORREF textColour = fg;
            COLORREF textBk = bk;
            if (selected && (s.focused || drop)) {
                textColour = colours.highlightText;
                textBk = colours.highlight;
            } else if (selected) {
                textColour = colours.faceText;
                textBk = colours.face;
            }
            LRESULT itemReply = CDRF_DODEFAULT;
            if (reply & CDRF_NOTIFYITEMDRAW) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                cd.nmcd.rc = row;
                cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(TreeModel::Handle(n));
                // Reports the node's real selection, even where the style hides it; a mere drop
                // target is not reported as selected.
                cd.nmcd.uItemState = ((n->state & TVIS_SELECTED) ? CDIS_SELECTED : 0) |
                                     ((n == s.caret && s.focused) ? CDIS_FOCUS : 0);
                cd.nmcd.lItemlParam = n->lParam;
                cd.clrText = textColour;
                cd.clrTextBk = textBk;
                cd.iLevel = n->level;
                itemReply = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
                if (StateOf(hwnd) != &s || s.model.Find(TreeModel::Handle(n)) != n)
                    break;
                textColour = cd.clrText;
                textBk = cd.clrTextBk;
                // Without CDRF_NEWFONT, a font the handler left selected is replaced by the tree's
                // own; with it, that font stays for this row.
                if (!(itemReply & CDRF_NEWFONT))
                    SelectObject(hdc, font);
            }
            if (!(itemReply & CDRF_SKIPDEFAULT)) {
                DrawLinesAndButton(*dc, style, s, n, row, colours);
                int labelLeft = LabelLeft(style, s, n);
                if (s.images) {
                    // Follows the selected state even when the highlight is hidden. A negative
                    // index draws nothing, but LabelLeft still leaves the space, so labels stay
                    // aligned.
                    int image = (n->state & TVIS_SELECTED) ? n->selectedImage : n->image;
                    int top = row.top + (row.Height() - ImageHeight(s)) / 2;
                    if (image >= 0)
                        ImageList_Draw(s.images, image, hdc, ItemLeft(style, s, n), top, ILD_TRANSPARENT);
                }
                CString text = DisplayText(hwnd, n);
                // The cached width holds for the tree's font; a font from the reply is measured.
                int width = (itemReply & CDRF_NEWFONT) ? static_cast<int>(dc->GetTextExtent(text).cx)
                                                       : TextWidth(hwnd, s, n, hdc);
                // The 4 pixels are a margin of 2 on each side of the text.
                CRect label(labelLeft, row.top, labelLeft + width + 4, row.bottom);
                // Full-row selection runs from the label to the right edge, leaving lines, button
                // and image on the plain background.
                CRect fill = (style & TVS_FULLROWSELECT) ? CRect(labelLeft, row.top, client.right, row.bottom) : label;
                if (textBk != bk)
                    dc->FillSolidRect(&fill, textBk);
                dc->SetTextColor(textColour);
                CRect textRect(label.left + 2, label.top, label.right, label.bottom);
                dc->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
                if (n == s.caret && s.focused)
                    dc->DrawFocusRect(&fill);
            }
            if (itemReply & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                cd.nmcd.rc = row;
                SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
                if (StateOf(hwnd) != &s)
                    break;
            }
            // The next row must start with the tree's font, because TextWidth caches what it
            // measures with this DC.
            SelectObject(hdc, font);
        }
    }
    if ((reply & CDRF_NOTIFYPOSTPAINT) && StateOf(hwnd) == &s) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.rc = client;
        // Clears the handle left over from the last row, as this stage concerns the whole control.
        cd.nmcd.dwItemSpec = 0;
        SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
    SelectObject(hdc, oldFont);
    finish();
}

}  // namespace dyvex::ui::tree
