/*
 * Runs the modal options dialog and settles what happens to the edits when it closes.
 * RunOptionsSheet makes the pages, picks the start page and runs the sheet, which copies the style
 * list and default style name as it opens. The pages' OK ends in OkStep, which saves, and their
 * Cancel in CancelStep, which rebuilds the styles from that copy. Both steps decide what to do
 * from the StylesChanged, FontsChanged and OptionsChanged flags in the shared settings object, so
 * the flags must be raised before a step runs.
 */
#include "settings/ui/OptionsSheet.h"

#include <algorithm>

#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "res/Resource.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/ui/OptionPages.h"
#include "settings/ui/VxPropertyPage.h"

IMPLEMENT_DYNAMIC(COptionsPropSheet, CMFCPropertySheet)

namespace {

// Indexed by page number, so the order here has to follow the order in which CreateOptionPages
// returns the pages.
constexpr LPCWSTR kHeaderTitles[] = {
    L"Startup",          L"General",           L"Change the most popular options",
    L"Color",            L"View Font",         L"File View",
    L"File Comparison",  L"Folder Comparison", L"Unified Diff Report",
    L"Auxiliary",        L"Shortcuts",
};
constexpr int kPageCount = static_cast<int>(sizeof(kHeaderTitles) / sizeof(kHeaderTitles[0]));
constexpr int kNavigationWidth = 124;
constexpr int kHeaderImageSize = 32;

// Measures in a memory DC, so no window has to exist yet. A failure gives 0, which the caller's
// minimum header height absorbs.
int TextHeightOfGuiFont()
{
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return 0;
    CGdiObject* old = dc.SelectStockObject(DEFAULT_GUI_FONT);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // The DC gets its original font back before it is destroyed at the end of the function.
    if (old)
        dc.SelectObject(static_cast<CFont*>(old));
    return tm.tmHeight;
}

} // namespace

// Appends to the target without emptying it, so callers clear it first. The target receives newly
// allocated items that share no pointers with the source.
void CopyStyleList(const CStyleList& from, CStyleList& to)
{
    for (POSITION pos = from.GetHeadPosition(); pos;) {
        const CVxStyleItem* style = from.GetNext(pos);
        auto* copy = new CVxStyleItem;
        copy->Copy(*style);
        copy->m_strName = style->m_strName;
        copy->m_strInternalName = style->m_strInternalName;
        to.AddTail(copy);
    }
}

COptionsPropSheet::COptionsPropSheet(CWnd* parent, UINT startPage) : CMFCPropertySheet(L"Options", parent, startPage)
{
    m_psh.dwFlags &= ~PSH_HASHELP;
}

COptionsPropSheet::~COptionsPropSheet() = default;

LPCWSTR COptionsPropSheet::HeaderTitle(int page)
{
    return page >= 0 && page < kPageCount ? kHeaderTitles[page] : L"";
}

// The lower limit is the screen height less twice what a maximised window leaves free. With a
// screen height of 1080 and a maximised height of 1056 it is 2 * 1056 - 1080 = 1032, so a window
// 500 high whose bottom is at 1100 moves up to top 532.
CRect COptionsPropSheet::KeepOnScreen(const CRect& window, int screenWidth, int screenHeight, int maximisedHeight)
{
    const int limitRight = screenWidth;
    const int limitBottom = 2 * maximisedHeight - screenHeight;
    CRect moved = window;
    // A negative left or top is dealt with first and ends the work: left -30 and top 40 give an
    // offset of (30, 0).
    if (window.left < 0 || window.top < 0) {
        moved.OffsetRect(std::max<int>(window.left, 0) - window.left, std::max<int>(window.top, 0) - window.top);
        return moved;
    }
    const int left = window.right > limitRight ? limitRight - window.Width() : window.left;
    const int top = window.bottom > limitBottom ? limitBottom - window.Height() : window.top;
    moved.OffsetRect(left - window.left, top - window.top);
    return moved;
}

void COptionsPropSheet::SortStyles(CStyleList& list)
{
    // With the first style fixed, two entries leave nothing to order. The test also keeps begin()
    // + 1 below valid for an empty list.
    if (list.GetCount() <= 2)
        return;
    // The pointers themselves are taken out and put back, not copies, so m_pCurrentStyle still
    // points at the same style after a sort.
    std::vector<CVxStyleItem*> styles;
    while (!list.IsEmpty())
        styles.push_back(list.RemoveHead());
    // The sort is stable, so names that differ only in case keep their relative order.
    std::stable_sort(styles.begin() + 1, styles.end(), [](const CVxStyleItem* a, const CVxStyleItem* b) {
        return a->m_strName.CompareNoCase(b->m_strName) < 0;
    });
    for (CVxStyleItem* style : styles)
        list.AddTail(style);
}

BOOL COptionsPropSheet::OnInitDialog()
{
    CMFCPropertySheet::OnInitDialog();

    CRect window;
    GetWindowRect(&window);
    const CRect placed = KeepOnScreen(window, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                      GetSystemMetrics(SM_CYMAXIMIZED));
    if (placed != window)
        SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // This copy is what CancelStep restores. The old content goes first because CopyStyleList only
    // appends.
    if (CAppSettings* settings = GetAppSettings()) {
        m_SavedStyles.DeleteAll();
        CopyStyleList(settings->m_StyleList, m_SavedStyles);
        m_strSavedStyleName = settings->GeneralDefaultStyle;
    }
    return TRUE;
}

void COptionsPropSheet::OnDrawPageHeader(CDC* pDC, int nPage, CRect rectHeader)
{
    // A horizontal gradient from the window colour to the face colour of bars.
    const COLORREF from = GetSysColor(COLOR_WINDOW);
    const COLORREF to = GetSysColor(COLOR_BTNFACE);
    // At least 1, because the mixing below divides by the width.
    const int width = std::max<int>(rectHeader.Width(), 1);
    for (int x = 0; x < width; x += 4) {
        // Linear mix in integers: going from 255 to 240 at x = 100 of 200 gives 255 - 7 = 248.
        auto mix = [&](int a, int b) { return a + (b - a) * x / width; };
        pDC->FillSolidRect(rectHeader.left + x, rectHeader.top, 4, rectHeader.Height(),
                           RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                               mix(GetBValue(from), GetBValue(to))));
    }

    CRect area = rectHeader;
    area.bottom -= 10;
    // The images are loaded at the first header drawn and kept for later ones; magenta marks their
    // transparent pixels. If loading fails, the header is drawn with its title alone.
    if (m_HeaderImages.GetSafeHandle() == nullptr)
        m_HeaderImages.Create(IDB_OPTION_PAGE_IMAGES, kHeaderImageSize, 0, RGB(255, 0, 255));
    if (m_HeaderImages.GetSafeHandle() != nullptr && nPage >= 0 && nPage < m_HeaderImages.GetImageCount())
        m_HeaderImages.Draw(pDC, nPage,
                            CPoint(area.left + 20, area.top + std::max<int>(0, (area.Height() - kHeaderImageSize) / 2)),
                            ILD_TRANSPARENT);
    // The title begins 62 pixels from the left: 20 of margin, 32 of image and 10 of gap.
    CRect text(area.left + 20 + kHeaderImageSize + 10, area.top, area.right - 20, area.bottom);

    CFont bold;
    LOGFONT lf{};
    CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
    CFont* old = pDC->SelectObject(&bold);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const CString title = HeaderTitle(nPage);
    CRect measure = text;
    // DT_CALCRECT only measures. A title that is too wide is wrapped instead, and since DT_VCENTER
    // works for single lines only, that case insets the rectangle by 10 at top and bottom.
    pDC->DrawText(title, &measure, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    if (measure.Width() > text.Width()) {
        text.DeflateRect(0, 10);
        pDC->DrawText(title, &text, DT_WORDBREAK);
    } else {
        pDC->DrawText(title, &text, DT_SINGLELINE | DT_VCENTER);
    }
    // The local bold font must be out of the DC before its destructor deletes it.
    pDC->SelectObject(old);
}

// May run several times for one OK. The flags are lowered after the save, so a later call saves
// again only if a flag has been raised in between.
void COptionsPropSheet::OkStep()
{
    CAppSettings* s = GetAppSettings();
    if (!s)
        return;
    if (s->StylesChanged || s->FontsChanged || s->OptionsChanged) {
        // Changed options alone are saved without sorting the styles or repainting the compare
        // frame.
        if (s->StylesChanged || s->FontsChanged) {
            SortStyles(s->m_StyleList);
            RefreshActiveCompareFrame();
        }
        s->Save();
        s->StylesChanged = 0;
        s->FontsChanged = 0;
        s->OptionsChanged = 0;
    }
    // Recorded even when no flag was up; RunOptionsSheet starts from this index when it is given
    // no page.
    s->SavedOptionPageIndex = GetActiveIndex();
}

void COptionsPropSheet::CancelStep()
{
    CAppSettings* s = GetAppSettings();
    // Also makes repeated calls harmless: StylesChanged is lowered below and the page's OnCancel
    // lowers FontsChanged, so the next page's Cancel stops here.
    if (!s || !(s->StylesChanged || s->FontsChanged))
        return;
    s->m_StyleList.DeleteAll();
    // The pointer refers to an item of the list just emptied, so it is cleared until the restored
    // list has been searched.
    s->m_pCurrentStyle = nullptr;
    s->GeneralDefaultStyle = m_strSavedStyleName;
    CopyStyleList(m_SavedStyles, s->m_StyleList);
    // The restored styles are new objects at new addresses, so the current one can only be found
    // again by name. Without a match it stays null.
    POSITION at = s->m_StyleList.FindIf(
        [&](const CVxStyleItem* style) { return style->m_strName.CompareNoCase(m_strSavedStyleName) == 0; });
    s->m_pCurrentStyle = at ? s->m_StyleList.GetAt(at) : nullptr;
    RefreshActiveCompareFrame();
    s->StylesChanged = 0;
}

INT_PTR RunOptionsSheet(CWnd* parent, int startPage)
{
    CAppSettings* s = GetAppSettings();
    if (!s)
        return IDCANCEL;
    std::vector<std::unique_ptr<CVxPropertyPage>> pages = CreateOptionPages();
    // The default of -1 selects the remembered page. An index outside the page list, from either
    // source, falls back to page 0.
    int start = startPage >= 0 ? startPage : s->SavedOptionPageIndex;
    if (start < 0 || start >= static_cast<int>(pages.size()))
        start = 0;
    INT_PTR result = IDCANCEL;
    {
        COptionsPropSheet sheet(parent, static_cast<UINT>(start));
        // A text height of 13 gives 39 and so the minimum of 60; a height of 24 gives 72.
        sheet.EnablePageHeader(std::max(60, 3 * TextHeightOfGuiFont()));
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        sheet.m_psh.dwFlags &= ~PSH_HASHELP;
        sheet.SetLook(CMFCPropertySheet::PropSheetLook_List, kNavigationWidth);
        for (auto& page : pages) {
            page->m_psp.dwFlags &= ~PSP_HASHELP;
            // The sheet gets a plain pointer; the vector keeps ownership.
            sheet.AddPage(page.get());
        }
        result = sheet.DoModal();
    }
    // Every page put its live changes back on Cancel; a flag one of them raised for the
    // pages after it must not make the next OK save or re-sort what did not change.
    if (result != IDOK) {
        s->StylesChanged = 0;
        s->FontsChanged = 0;
    } else if (dyvex::IMainFrameServices* frame = dyvex::GetMainFrame()) {
        frame->SetActiveTabCloseButton(s->PopActiveTabCloseBtn != 0);
    }
    // The sheet goes before its pages.
    pages.clear();
    return result;
}
