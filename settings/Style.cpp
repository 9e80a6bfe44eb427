/*
 * Builds the default style from constant tables, deep-copies styles and looks up their parts. A
 * style owns colour groups and font items, and a group owns its colours, so deleting the style
 * frees the whole tree. Copying runs down that tree: each level empties itself, then creates new
 * children and lets them copy themselves. Fonts are re-created through one process-wide hook,
 * which has to be installed before RecreateFont can give anything but 0.
 */
#include "settings/Style.h"

#include <atomic>

namespace {

// Null until SetRecreateFontHook is called, and shared by all styles. It is atomic so that one
// thread may install the hook while another reads it.
std::atomic<CVxStyleItem::RecreateFontHook> g_recreateFont{nullptr};

// The group field refers to an id in kBuiltInGroups; a row with an id not listed there would be
// skipped by CreateBuiltInStyle.
struct BuiltInColor {
    int group;
    int colorId;
    const wchar_t* internalName;
    const wchar_t* displayName;
    COLORREF color;
};

// Row order within a group becomes the order of the group's colour list. Colour ids repeat between
// groups (id 5 is in groups 2, 3 and 4), so a colour is identified by group and id together.
// Groups 3 and 4 reuse 1, 5, 9 and 13, the ids of the left-side text colours in group 2.
const BuiltInColor kBuiltInColors[] = {
    {2, 1, L"ColorCompareSameTextLeft", L"", RGB(0, 0, 0)},
    {2, 2, L"ColorCompareSameTextRight", L"", RGB(0, 0, 0)},
    {2, 3, L"ColorCompareSameBkGdLeft", L"", RGB(255, 255, 255)},
    {2, 4, L"ColorCompareSameBkGdRight", L"", RGB(255, 255, 255)},
    {2, 5, L"ColorCompareDiffTextLeft", L"", RGB(255, 0, 0)},
    {2, 6, L"ColorCompareDiffTextRight", L"", RGB(255, 0, 0)},
    {2, 7, L"ColorCompareDiffBkGdLeft", L"", RGB(254, 211, 208)},
    {2, 8, L"ColorCompareDiffBkGdRight", L"", RGB(101, 255, 161)},
    {2, 9, L"ColorCompareAlmostTextLeft", L"", RGB(0, 0, 0)},
    {2, 10, L"ColorCompareAlmostTextRight", L"", RGB(0, 0, 0)},
    {2, 11, L"ColorCompareAlmostBkGdLeft", L"", RGB(240, 240, 255)},
    {2, 12, L"ColorCompareAlmostBkGdRight", L"", RGB(240, 240, 255)},
    {2, 13, L"ColorCompareLoneTextLeft", L"", RGB(255, 0, 0)},
    {2, 14, L"ColorCompareLoneTextRight", L"", RGB(255, 0, 0)},
    {2, 15, L"ColorCompareLoneBkGdLeft", L"", RGB(255, 241, 240)},
    {2, 16, L"ColorCompareLoneBkGdRight", L"", RGB(229, 255, 240)},
    {2, 17, L"ColorCompareVoidTextLeft", L"", RGB(220, 220, 220)},
    {2, 18, L"ColorCompareVoidTextRight", L"", RGB(220, 220, 220)},
    {2, 19, L"ColorCompareVoidBkGdLeft", L"", RGB(255, 255, 255)},
    {2, 20, L"ColorCompareVoidBkGdRight", L"", RGB(255, 255, 255)},
    {2, 100, L"ColorGeneralComment", L"", RGB(0, 92, 0)},
    {2, 101, L"ColorGeneralKeyword", L"", RGB(0, 0, 180)},
    {2, 102, L"ColorGeneralString", L"", RGB(128, 0, 128)},
    {2, 103, L"ColorGeneralNumber", L"", RGB(0, 0, 0)},
    {3, 1, L"ColorFolderSameText", L"", RGB(0, 0, 0)},
    {3, 5, L"ColorFolderDiffText", L"", RGB(255, 0, 0)},
    {3, 9, L"ColorFolderAlmostText", L"", RGB(0, 0, 0)},
    {3, 13, L"ColorFolderLoneText", L"", RGB(0, 0, 255)},
    {4, 1, L"ColorFunctionSameText", L"", RGB(0, 0, 0)},
    {4, 5, L"ColorFunctionDiffText", L"", RGB(255, 0, 0)},
    {4, 9, L"ColorFunctionAlmostText", L"", RGB(0, 0, 0)},
    {4, 13, L"ColorFunctionLoneText", L"", RGB(0, 0, 255)},
    {5, 110, L"ColorOverviewBarSameText", L"", RGB(255, 255, 255)},
    {5, 111, L"ColorOverviewBarDiffText", L"", RGB(255, 0, 0)},
    {5, 112, L"ColorOverviewBarAlmostText", L"", RGB(135, 206, 255)},
    {5, 113, L"ColorOverviewBarLoneText", L"", RGB(0, 0, 128)},
    {5, 114, L"ColorOverviewBarVoidLine", L"", RGB(192, 192, 192)},
    {5, 115, L"ColorOverviewBarBkgd", L"Background", RGB(255, 255, 255)},
    {5, 116, L"ColorOverviewBarTriangle", L"Triangle", RGB(0, 100, 0)},
    {5, 117, L"ColorOverviewBarRectangle", L"Rectangle", RGB(85, 107, 47)},
};

struct BuiltInGroup {
    int id;
    const wchar_t* name;
};

// The ids match TColorGroupId. The name serves as both display name and internal name, so changing
// it also changes the key that FindGroupByInternalName has to be given.
const BuiltInGroup kBuiltInGroups[] = {
    {2, L"File Compare View"},
    {3, L"Folder Compare View"},
    {4, L"Function View"},
    {5, L"Overview Bar"},
};

// The display name comes before the internal name here, the reverse of BuiltInColor; both are
// plain strings, so the compiler would not notice a swap.
struct BuiltInFont {
    int id;
    const wchar_t* displayName;
    const wchar_t* internalName;
    const wchar_t* faceName;
    int size;
    BYTE style;
    int useDefault;
};

const BuiltInFont kBuiltInFonts[] = {
    {2, L"File View Text", L"FontFileCompareText", L"Courier New", 16, 0, 1},
    {3, L"File View Line Number", L"FontFileCompareLineNumber", L"Fixedsys", 14, 0, 1},
};

} // namespace

// Copies the names even when they are empty, which is why CVxStyleItem::Copy does not use it.
void CVxStyleBase::CopyBase(const CVxStyleBase& other)
{
    m_nId = other.m_nId;
    m_strName = other.m_strName;
    m_strInternalName = other.m_strInternalName;
}

void CVxColorEntity::Copy(const CVxColorEntity& other)
{
    FreeContents();
    CopyBase(other);
    m_nColorId = other.m_nColorId;
    m_clrColor = other.m_clrColor;
}

// The source must be a different object: the target's colours are deleted before the source's list
// is read.
void CVxColorItem::Copy(const CVxColorItem& other)
{
    FreeContents();
    CopyBase(other);
    // GetNext returns the element at pos and also advances pos, so it may be called just once per
    // pass.
    for (POSITION pos = other.m_Colors.GetHeadPosition(); pos;) {
        auto* color = new CVxColorEntity;
        color->Copy(*other.m_Colors.GetNext(pos));
        m_Colors.AddTail(color);
    }
}

// The group keeps ownership of the result; the pointer dangles after FreeContents or another Copy
// into this group.
CVxColorEntity* CVxColorItem::FindColor(int colorId) const
{
    POSITION pos = m_Colors.FindIf([&](CVxColorEntity* c) { return c->m_nColorId == colorId; });
    return pos ? m_Colors.GetAt(pos) : nullptr;
}

void CVxFontItem::Copy(const CVxFontItem& other)
{
    FreeContents();
    CopyBase(other);
    m_strFaceName = other.m_strFaceName;
    m_nSize = other.m_nSize;
    m_nStyle = other.m_nStyle;
    m_bUseDefault = other.m_bUseDefault;
}

// An empty name in the source leaves the target's name standing: copying an unnamed style into one
// called "Default" keeps "Default" but replaces the id, colours and fonts. As with groups, source
// and target must differ, because the target is emptied first.
void CVxStyleItem::Copy(const CVxStyleItem& other)
{
    FreeContents();
    m_nId = other.m_nId;
    if (!other.m_strName.IsEmpty())
        m_strName = other.m_strName;
    if (!other.m_strInternalName.IsEmpty())
        m_strInternalName = other.m_strInternalName;
    for (POSITION pos = other.m_ColorGroups.GetHeadPosition(); pos;) {
        auto* group = new CVxColorItem;
        group->Copy(*other.m_ColorGroups.GetNext(pos));
        m_ColorGroups.AddTail(group);
    }
    for (POSITION pos = other.m_FontItems.GetHeadPosition(); pos;) {
        auto* font = new CVxFontItem;
        font->Copy(*other.m_FontItems.GetNext(pos));
        m_FontItems.AddTail(font);
    }
}

CVxColorItem* CVxStyleItem::FindGroup(int groupId) const
{
    POSITION pos = m_ColorGroups.FindIf([&](CVxColorItem* g) { return g->m_nId == groupId; });
    return pos ? m_ColorGroups.GetAt(pos) : nullptr;
}

// Ignores case, so a name spelled "file compare view" still finds the group "File Compare View".
// The first match wins.
CVxColorItem* CVxStyleItem::FindGroupByInternalName(const CString& name) const
{
    POSITION pos = m_ColorGroups.FindIf([&](CVxColorItem* g) { return g->m_strInternalName.CompareNoCase(name) == 0; });
    return pos ? m_ColorGroups.GetAt(pos) : nullptr;
}

CVxFontItem* CVxStyleItem::FindFont(int fontId) const
{
    POSITION pos = m_FontItems.FindIf([&](CVxFontItem* f) { return f->m_nId == fontId; });
    return pos ? m_FontItems.GetAt(pos) : nullptr;
}

CVxFontItem* CVxStyleItem::FindFontByInternalName(const CString& name) const
{
    POSITION pos = m_FontItems.FindIf([&](CVxFontItem* f) { return f->m_strInternalName.CompareNoCase(name) == 0; });
    return pos ? m_FontItems.GetAt(pos) : nullptr;
}

void CVxStyleItem::SetRecreateFontHook(RecreateFontHook hook) { g_recreateFont.store(hook); }

int CVxStyleItem::RecreateFont(const CVxFontItem* item, CFont* font)
{
    if (!font || !item)
        return 0;
    // Loaded once into a local, so the null test and the call use the same pointer even if the
    // hook is replaced in between.
    RecreateFontHook hook = g_recreateFont.load();
    return hook ? hook(item, font) : 0;
}

CVxStyleItem* CreateBuiltInStyle()
{
    auto* style = new CVxStyleItem;
    style->m_nId = 0;
    style->m_strName = L"Default";
    style->m_strInternalName = L"Default";
    for (const BuiltInGroup& g : kBuiltInGroups) {
        auto* group = new CVxColorItem;
        group->m_nId = g.id;
        group->m_strName = g.name;
        group->m_strInternalName = g.name;
        // The whole colour table is scanned for each group, so rows need not be sorted by group.
        // Of the 40 rows, group 2 takes 24, groups 3 and 4 take 4 each and group 5 takes 8.
        for (const BuiltInColor& c : kBuiltInColors) {
            if (c.group != g.id)
                continue;
            auto* color = new CVxColorEntity;
            // The base id is 0 for all built-in colours; FindColor goes by m_nColorId instead.
            color->m_nId = 0;
            color->m_nColorId = c.colorId;
            color->m_strInternalName = c.internalName;
            color->m_strName = c.displayName;
            color->m_clrColor = c.color;
            group->m_Colors.AddTail(color);
        }
        // From here the style's list owns the group, and with it the colours already added.
        style->m_ColorGroups.AddTail(group);
    }
    for (const BuiltInFont& f : kBuiltInFonts) {
        auto* font = new CVxFontItem;
        font->m_nId = f.id;
        font->m_strName = f.displayName;
        font->m_strInternalName = f.internalName;
        font->m_strFaceName = f.faceName;
        font->m_nSize = f.size;
        font->m_nStyle = f.style;
        font->m_bUseDefault = f.useDefault;
        style->m_FontItems.AddTail(font);
    }
    return style;
}
