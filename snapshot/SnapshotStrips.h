// The two small captionless strips that float under the snapshot editor: the tool
// strip (the ten tools, Save, Cancel, OK) and the property strip (font face and size,
// text, line and fill colours, outline and fill switches, line width, opacity) laid out
// for the current tool. Every property change is written at once into the snapshot
// options and applied to the object being drawn.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/controls/MFCColorButton.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/dialogs/Dialog.h"
#include "controls/FontComboBox2.h"

namespace dyvex::snapshot {

class CDlgSnapshotPic;

// The tool buttons' ids, in strip order, and the tool each chooses.
struct ToolButton {
    int id;
    int tool;
    LPCWSTR tip;
    LPCWSTR face; // the short caption shown when the program carries no pictures
    UINT image;
    UINT checkedImage;
};
extern const ToolButton kToolButtons[10];
int ToolButtonId(int tool);

class CDlgSnapshotToolbarEdit : public CDialog {
public:
    explicit CDlgSnapshotToolbarEdit(CDlgSnapshotPic* editor);
    BOOL CreateStrip(CWnd* parent);
    // Checks "Select" and makes it the tool, when it is not checked yet.
    void SelectDefaultTool();
    bool IsToolChecked(int tool) const;
    // What a click on the button does (the buttons' own notification ends here).
    void OnToolButton(int id);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override;

    // The ten tools in strip order, then Save, Cancel and OK.
    CMFCButton m_buttons[13];

private:
    CDlgSnapshotPic* m_editor;
};

// Line widths 1 to 5, each drawn as a line of that width in the line colour.
class CLineWidthComboBox : public CComboBox {
public:
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }
    int GetSelectedWidth() const;
    void FillWidths();
    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    COLORREF m_colour = 0;
};

// Font sizes of a face, the size in points as each item's data.
class CFontSizeComboBox : public CComboBox {
public:
    void FillSizes(LPCWSTR face);
    int GetSelectedSize() const;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
};

// Selects the first item whose text begins with the number, searching after the first
// item and wrapping round; the first item when none does. The selected item's data,
// -1 for an empty list.
int SelectNumber(CComboBox& combo, int value);

class CDlgSnapshotToolbarProp : public CDialog {
public:
    explicit CDlgSnapshotToolbarProp(CDlgSnapshotPic* editor);
    BOOL CreateStrip(CWnd* parent);
    // Shows the current tool's controls laid out left to right (the strip hidden for
    // tools without properties); the content width, 0 when hidden.
    int ConfigureForTool(int tool);
    void SyncFlags(bool load);
    int GetTool() const { return m_tool; }

    // The controls' handlers, each ending by applying the options to the current object.
    void OnFaceChanged();
    void OnSizeChanged();
    void OnWidthChanged();
    void OnLineColour();
    void OnFillColour();
    void OnTextColour();
    void OnOutline();
    void OnFill();
    void OnOpacity();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override;

    CMFCFontComboBox2 m_face;
    CFontSizeComboBox m_size;
    CMFCColorButton m_textColour;
    CMFCColorButton m_lineColour;
    CMFCColorButton m_fillColour;
    CLineWidthComboBox m_width;
    CSliderCtrl m_opacity;

protected:
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    bool& OutlineOf() { return m_tool == 7 ? m_textOutline : m_shapeOutline; }
    bool& FillOf() { return m_tool == 7 ? m_textFill : m_shapeFill; }
    void ToggleFlag(bool outlineClicked);

    CDlgSnapshotPic* m_editor;
    int m_tool = 0;
    bool m_textOutline = true;
    bool m_textFill = false;
    bool m_shapeOutline = true;
    bool m_shapeFill = false;
};

} // namespace dyvex::snapshot
