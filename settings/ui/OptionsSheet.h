// The options sheet: eleven pages in the list look with a drawn header, opening at the
// page that was shown when it was last closed with OK. Its OK step writes the options
// file once when something changed; its Cancel step puts back the styles saved when it
// opened.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/dialogs/PropertySheet.h"
#include "platform/ui/gdi/ImageList.h"
#include "settings/Style.h"

class CVxPropertyPage;

class COptionsPropSheet : public CMFCPropertySheet {
    DECLARE_DYNAMIC(COptionsPropSheet)
public:
    COptionsPropSheet(CWnd* parent, UINT startPage);
    ~COptionsPropSheet() override;

    BOOL OnInitDialog() override;
    void OnDrawPageHeader(CDC* pDC, int nPage, CRect rectHeader) override;

    // Run by every page's OK after its own work (once per page that was shown).
    void OkStep();
    // Run by the pages' Cancel.
    void CancelStep();

    // The header titles by page index.
    static LPCWSTR HeaderTitle(int page);
    // Where a window of that rectangle has to go to stay on a screen of that width,
    // given the height of a maximised window; the size never changes.
    static CRect KeepOnScreen(const CRect& window, int screenWidth, int screenHeight, int maximisedHeight);
    // The first style stays first; the others are put in name order without regard to
    // case. Lists of one or two styles are left as they are.
    static void SortStyles(CStyleList& list);

    const CStyleList& SavedStyles() const { return m_SavedStyles; }
    // The pictures of the page headers, one 32 x 32 image per page (empty when the
    // program carries none).
    CImageList& HeaderImages() { return m_HeaderImages; }

private:
    CImageList m_HeaderImages;
    CStyleList m_SavedStyles;
    CString m_strSavedStyleName = L"Default";
};

// The pages in sheet order, made for one run of the sheet.
std::vector<std::unique_ptr<CVxPropertyPage>> CreateOptionPages();

// The main frame's "Options..." command: builds the eleven pages and the sheet, opening
// at the page remembered in "SavedOptionPageIndex" unless startPage is 0 or more, and
// runs it modally. Returns IDOK or IDCANCEL.
INT_PTR RunOptionsSheet(CWnd* parent, int startPage = -1);

// Deep copies of every style of a list, in order.
void CopyStyleList(const CStyleList& from, CStyleList& to);
