// Styles: named sets of colours and fonts for the comparison windows. Every object has
// an id, a display name (what the user sees) and an internal name (the key written to
// the options file); a copy is always deep.
#pragma once
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "settings/OwnedList.h"

class CFont; // a window-system font (platform/ui)

class CVxStyleBase {
public:
    CVxStyleBase() = default;
    virtual ~CVxStyleBase() = default;
    CVxStyleBase(const CVxStyleBase&) = delete;
    CVxStyleBase& operator=(const CVxStyleBase&) = delete;

    // Releases what the object owns beyond its two names.
    virtual void FreeContents() {}

    int m_nId = 0;
    CString m_strName;         // display name; empty stands for none
    CString m_strInternalName; // the key in the options file

protected:
    void CopyBase(const CVxStyleBase& other);
};

class CVxColorEntity : public CVxStyleBase {
public:
    void Copy(const CVxColorEntity& other);

    int m_nColorId = 0;
    COLORREF m_clrColor = 0;
};

class CVxColorItem : public CVxStyleBase {
public:
    ~CVxColorItem() override { FreeContents(); }
    void FreeContents() override { m_Colors.DeleteAll(); }
    void Copy(const CVxColorItem& other);
    // The first colour with that colour id; null when none.
    CVxColorEntity* FindColor(int colorId) const;

    COwnedPtrList<CVxColorEntity> m_Colors;
};

class CVxFontItem : public CVxStyleBase {
public:
    enum StyleBits : BYTE { Bold = 0x1, Italic = 0x2, Underline = 0x4 };

    void FreeContents() override { m_strFaceName.Empty(); }
    void Copy(const CVxFontItem& other);

    CString m_strFaceName;
    int m_nSize = 12;
    BYTE m_nStyle = 0;
    int m_bUseDefault = 0;
};

class CVxStyleItem : public CVxStyleBase {
public:
    ~CVxStyleItem() override { FreeContents(); }
    void FreeContents() override
    {
        m_ColorGroups.DeleteAll();
        m_FontItems.DeleteAll();
    }
    // A full deep copy of the other style's groups and font items; the names are copied
    // only when they are not empty.
    void Copy(const CVxStyleItem& other);

    CVxColorItem* FindGroup(int groupId) const;
    CVxColorItem* FindGroupByInternalName(const CString& name) const;
    CVxFontItem* FindFont(int fontId) const;
    CVxFontItem* FindFontByInternalName(const CString& name) const;

    // Re-creates a font object from a font item. Fonts are window-system objects, so
    // the window layer installs the implementation; without one this returns 0.
    static int RecreateFont(const CVxFontItem* item, CFont* font);
    using RecreateFontHook = int (*)(const CVxFontItem* item, CFont* font);
    static void SetRecreateFontHook(RecreateFontHook hook);

    COwnedPtrList<CVxColorItem> m_ColorGroups;
    COwnedPtrList<CVxFontItem> m_FontItems;
};

using CStyleList = COwnedPtrList<CVxStyleItem>;

// The colour groups of the built-in style.
enum TColorGroupId { COLOR_GROUP_FILE_VIEW = 2, COLOR_GROUP_FOLDER_VIEW = 3, COLOR_GROUP_FUNCTION_VIEW = 4,
                     COLOR_GROUP_OVERVIEW_BAR = 5 };
// The font items of every style.
enum TFontItemId { FONT_ITEM_TEXT = 2, FONT_ITEM_LINE_NUMBER = 3 };

// A new style "Default" with the built-in colours and fonts. The caller owns it.
CVxStyleItem* CreateBuiltInStyle();
