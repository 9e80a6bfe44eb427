#include "settings/ui/FontHelpers.h"

#include <cwchar>

#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/Style.h"

int RecreateFontFromItem(const CVxFontItem* item, CFont* font)
{
    if (!font || !item)
        return 0;
    font->DeleteObject();
    LOGFONTW lf{};
    if (item->m_bUseDefault) {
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
