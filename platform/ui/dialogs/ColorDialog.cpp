/*
 * Runs a colour choice from a CHOOSECOLORW structure and writes the outcome back into it.
 * CColorDialog fills m_cc and DoModal passes it to ChooseColorW, which builds a request, offers it
 * to the responders and falls back to RunQt. The request points at the caller's own custom colour
 * array, so edits there outlive the call, while the chosen colour is copied back only on IDOK.
 */
#include "platform/ui/dialogs/ColorDialog.h"

#include <QColorDialog>

#include "platform/base/Responder.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CMFCColorDialog, CColorDialog)

namespace {

// COLORREF keeps red in the low byte, so RGB(255, 0, 0) is 0x000000FF; read as a QRgb that would
// be blue, hence the copy by channel.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

int RunQt(dyvex::ColorDialogRequest& request)
{
    dyvex::ui::WindowRecord* r = request.owner ? dyvex::ui::Record(request.owner) : nullptr;
    // Qt keeps one set of custom colours; ours are copied in and back.
    if (request.customColors) {
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(request.customColors[i]));
    }
    QColorDialog dialog(ToQColor(request.color), r ? r->widget : nullptr);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    int result = dialog.exec();
    // Copied back before the result is checked, so custom colours edited in a cancelled dialog are
    // kept.
    if (request.customColors) {
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            request.customColors[i] = FromQColor(QColorDialog::customColor(i));
    }
    if (result != QDialog::Accepted)
        return IDCANCEL;
    request.color = FromQColor(dialog.selectedColor());
    return IDOK;
}

} // namespace

BOOL ChooseColorW(LPCHOOSECOLORW lpcc)
{
    // Cleared first, so a cancel is told from a failure: both return FALSE, but a cancel leaves
    // the error at 0.
    dyvex::ui::SetCommDlgError(0);
    if (!lpcc || lpcc->lStructSize != sizeof(CHOOSECOLORW)) {
        dyvex::ui::SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    dyvex::ColorDialogRequest request;
    request.owner = lpcc->hwndOwner;
    request.color = (lpcc->Flags & CC_RGBINIT) ? lpcc->rgbResult : RGB(0, 0, 0);
    request.customColors = lpcc->lpCustColors;
    request.flags = lpcc->Flags;
    int answer = dyvex::AskRespondersColorDialog(request);
    if (answer == dyvex::IModalResponder::kNotHandled)
        answer = RunQt(request);
    if (answer != IDOK)
        return FALSE;
    // The mask keeps the three colour bytes and clears the top one, whatever a responder put
    // there.
    lpcc->rgbResult = request.color & 0x00FFFFFF;
    return TRUE;
}

COLORREF* PASCAL CColorDialog::GetSavedCustomColors()
{
    static COLORREF colors[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    };
    return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags;
    if (clrInit != 0)
        m_cc.Flags |= CC_RGBINIT;
    m_cc.rgbResult = clrInit;
}

INT_PTR CColorDialog::DoModal()
{
    if (!m_cc.hwndOwner)
        m_cc.hwndOwner = OwnerHwnd();
    // The initial colour is always offered: the result member is both in and out here.
    m_cc.Flags |= CC_RGBINIT;
    return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}

CMFCColorDialog::CMFCColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd, void*)
    : CColorDialog(clrInit, dwFlags, pParentWnd)
{
}
