/*
 * Turns style font items into GDI fonts and finds the family that stands in for a face that is not
 * listed. RecreateFontFromItem is reached directly or through the hook that InstallRecreateFont
 * sets; MakeTextViewFont goes through that hook for items not left at the default, and has its own
 * fallback.
 */
#include "settings/ui/FontHelpers.h"

#include <cwchar>

#include "platform/base/UiHooks.h"
#include "platform/ui/controls/MFCFontComboBox.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/Style.h"

int RecreateFontFromItem(const CVxFontItem* item, CFont* font)
{
    if (!font || !item)
        return 0;
    // The old GDI font must go before a new handle is attached to the same object.
    font->DeleteObject();
    LOGFONTW lf{};
    if (item->m_bUseDefault) {
        // Copies only the description of the shared font, so the caller's object owns a separate
        // handle.
        GetObjectW(dyvex::GetDefaultGuiFont(), sizeof lf, &lf);
    } else {
        std::wcsncpy(lf.lfFaceName, item->m_strFaceName.GetString(), LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
        lf.lfHeight = item->m_nSize;
        lf.lfItalic = (item->m_nStyle & CVxFontItem::Italic) ? 1 : 0;
        lf.lfUnderline = (item->m_nStyle & CVxFontItem::Underline) ? 1 : 0;
        lf.lfWeight = (item->m_nStyle & CVxFontItem::Bold) ? 700 : 0;
    }
    font->CreateFontIndirect(&lf);
    return 1;
}

void InstallRecreateFont()
{
    CVxStyleItem::SetRecreateFontHook(&RecreateFontFromItem);
}

CString RealFaceOf(CWnd* wnd, CFont* font)
{
    CString face;
    if (!wnd || !wnd->GetSafeHwnd() || !font)
        return face;
    CClientDC dc(wnd);
    CFont* old = dc.SelectObject(font);
    dc.GetTextFace(face);
    dc.SelectObject(old);
    return face;
}

BOOL SelectFaceOrStandIn(CMFCFontComboBox& faces, CWnd* wnd, LPCTSTR face)
{
    if (!face || !*face)
        return FALSE;
    if (faces.SelectFont(face))
        return TRUE;
    LOGFONTW lf{};
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
    CFont font;
    if (!font.CreateFontIndirect(&lf))
        return FALSE;
    // The device context reports the family GDI chose for the temporary font, and that name is
    // then looked up in the list.
    const CString real = RealFaceOf(wnd, &font);
    return !real.IsEmpty() && faces.SelectFont(real);
}

BOOL MakeTextViewFont(const CVxFontItem* item, CFont* font)
{
    if (!font)
        return FALSE;
    font->DeleteObject();
    // If this creation fails, control falls through to the hook and then to the last attempt
    // below.
    if (item && item->m_bUseDefault) {
        LOGFONTW lf{};
        lf.lfHeight = item->m_nSize > 0 ? item->m_nSize : 16;
        lf.lfWeight = 400;
        const CString face = item->m_strFaceName.IsEmpty() ? CString(L"Courier New") : item->m_strFaceName;
        std::wcsncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
        if (font->CreateFontIndirect(&lf))
            return TRUE;
    }
    if (item && CVxStyleItem::RecreateFont(item, font))
        return TRUE;
    LOGFONTW lf{};
    // A negative height asks for character height, without internal leading: size 16 gives -16.
    lf.lfHeight = -(item ? item->m_nSize : 16);
    lf.lfWeight = item && (item->m_nStyle & CVxFontItem::Bold) ? 700 : 400;
    lf.lfItalic = item && (item->m_nStyle & CVxFontItem::Italic) ? 1 : 0;
    const CString face = item && !item->m_strFaceName.IsEmpty() ? item->m_strFaceName : CString(L"Courier New");
    std::wcsncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    return font->CreateFontIndirect(&lf);
}
