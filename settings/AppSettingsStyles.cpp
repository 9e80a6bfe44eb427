// Styles, colours, fonts and the find and replace histories.
#include "settings/AppSettings.h"

// Appends a fresh built-in style to the given list, or to the settings' own list for null, and
// makes it the current one. The list entry, m_pCurrentStyle and the result are one object, so it
// must live as long as it is current.
CVxStyleItem* CAppSettings::BuildDefaultStyle(CStyleList* list)
{
    if (!list)
        list = &m_StyleList;
    CVxStyleItem* style = CreateBuiltInStyle();
    list->AddTail(style);
    m_pCurrentStyle = style;
    GeneralDefaultStyle = style->m_strName;
    return style;
}

// Gives 0 when no style is current or the colour is not found. That is also the value of black, so
// a caller cannot tell the two apart.
COLORREF CAppSettings::GetStyleColor(int groupId, int colorId) const
{
    if (!m_pCurrentStyle)
        return 0;
    for (POSITION pos = m_pCurrentStyle->m_ColorGroups.GetHeadPosition(); pos;) {
        const CVxColorItem* group = m_pCurrentStyle->m_ColorGroups.GetNext(pos);
        if (group->m_nId != groupId)
            continue;
        // A group without the colour does not end the search; a later group with the same id may
        // hold it.
        if (const CVxColorEntity* color = group->FindColor(colorId))
            return color->m_clrColor;
    }
    return 0;
}

CVxFontItem* CAppSettings::GetFontItem(int id) const
{
    return m_pCurrentStyle ? m_pCurrentStyle->FindFont(id) : nullptr;
}

// Copies the values of a temporary built-in style into the fonts with the same id. Fonts known to
// only one of the two styles are neither added nor removed.
int CAppSettings::ResetStyleFonts(CVxStyleItem* style)
{
    if (!style)
        return 0;
    CVxStyleItem* builtIn = CreateBuiltInStyle();
    for (POSITION pos = builtIn->m_FontItems.GetHeadPosition(); pos;) {
        const CVxFontItem* source = builtIn->m_FontItems.GetNext(pos);
        if (CVxFontItem* target = style->FindFont(source->m_nId)) {
            target->m_strFaceName = source->m_strFaceName;
            target->m_nSize = source->m_nSize;
            target->m_nStyle = source->m_nStyle;
            target->m_bUseDefault = source->m_bUseDefault;
        }
    }
    delete builtIn;
    return 1;
}

int CAppSettings::ResetStyleColors(CVxStyleItem* style)
{
    if (!style)
        return 0;
    CVxStyleItem* builtIn = CreateBuiltInStyle();
    for (POSITION pos = builtIn->m_ColorGroups.GetHeadPosition(); pos;) {
        const CVxColorItem* source = builtIn->m_ColorGroups.GetNext(pos);
        CVxColorItem* target = style->FindGroup(source->m_nId);
        if (!target)
            continue;
        // The group's colours are replaced as a whole, so those without a built-in counterpart
        // disappear. Groups the built-in style lacks are not touched.
        target->m_Colors.DeleteAll();
        for (POSITION c = source->m_Colors.GetHeadPosition(); c;) {
            // Copied into new objects because builtIn is deleted below and the style needs colours
            // of its own.
            auto* color = new CVxColorEntity;
            color->Copy(*source->m_Colors.GetNext(c));
            target->m_Colors.AddTail(color);
        }
    }
    delete builtIn;
    return 1;
}

// Moves the text to the front, ignoring case and taking null as empty. With a, b, c stored, "B"
// gives B, a, c: the old entry goes and the new spelling stays.
int CAppSettings::PromoteText(CStringArray& history, LPCWSTR text)
{
    CString value = text ? text : L"";
    for (INT_PTR i = 0; i < history.GetSize(); ++i) {
        if (history[i].CompareNoCase(value) != 0)
            continue;
        // A text already in front keeps its stored spelling, and 0 reports that nothing changed.
        if (i == 0)
            return 0;
        history.RemoveAt(i);
        break;
    }
    history.InsertAt(0, value);
    return 1;
}

int CAppSettings::PromoteFindText(LPCWSTR text) { return PromoteText(m_FindHistory, text); }
int CAppSettings::PromoteReplaceText(LPCWSTR text) { return PromoteText(m_ReplaceHistory, text); }
