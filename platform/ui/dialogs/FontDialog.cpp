/*
 * Runs a modal font choice over a LOGFONTW that is both input and result. CFontDialog holds the
 * CHOOSEFONTW and the LOGFONTW and passes them to ChooseFontW, which turns them into a
 * FontDialogRequest. The responders see that request first; if they leave it unhandled, RunQt
 * shows a QFontDialog and writes the choice back into the same request. ChooseFontW copies the
 * request to the caller's structures only on IDOK, so a cancelled dialog leaves font and colour as
 * they were.
 */
#include "platform/ui/dialogs/FontDialog.h"

#include <QFontDialog>
#include <QFontInfo>

#include <cmath>

#include "platform/base/Responder.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

namespace {

// Tenths of a point from lfHeight at 96 pixels an inch (a cell height counts as the em).
int PointSizeOf(LONG height)
{
    // The sign only tells a cell height from an em height, so it is dropped: -16 and 16 both give
    // 16 * 720 / 96 = 120, which is 12 points.
    LONG pixels = height < 0 ? -height : height;
    return static_cast<int>(std::lround(pixels * 720.0 / 96.0));
}

int RunQt(dyvex::FontDialogRequest& request)
{
    dyvex::ui::WindowRecord* r = request.owner ? dyvex::ui::Record(request.owner) : nullptr;
    LOGFONTW lf{};
    lf.lfHeight = request.height;
    lf.lfWeight = request.weight;
    lf.lfItalic = request.italic;
    lf.lfUnderline = request.underline;
    lf.lfStrikeOut = request.strikeOut;
    // At most LF_FACESIZE - 1 characters are copied; lf was zeroed, so even a cut name keeps its
    // terminator.
    size_t n = std::min<size_t>(request.faceName.GetLength(), LF_FACESIZE - 1);
    std::copy(request.faceName.GetString(), request.faceName.GetString() + n, lf.lfFaceName);
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (request.flags & CF_FIXEDPITCHONLY)
        options |= QFontDialog::MonospacedFonts;
    if (request.flags & CF_SCALABLEONLY)
        options |= QFontDialog::ScalableFonts;
    QFontDialog dialog(dyvex::ui::FontFromLogFont(lf), r ? r->widget : nullptr);
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    QFont font = dialog.selectedFont();
    std::wstring family = font.family().toStdWString();
    request.faceName = family.c_str();
    // pixelSize() is -1 for a font set in points, so the pixels then come from the point size: 12
    // points give 12 * 96 / 72 = 16, stored as -16.
    int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                      : static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    request.height = -pixels;
    request.weight = font.weight();
    request.italic = font.italic();
    request.underline = font.underline();
    request.strikeOut = font.strikeOut();
    return IDOK;
}

} // namespace

BOOL ChooseFontW(LPCHOOSEFONTW lpcf)
{
    dyvex::ui::SetCommDlgError(0);
    if (!lpcf || lpcf->lStructSize != sizeof(CHOOSEFONTW) || !lpcf->lpLogFont) {
        dyvex::ui::SetCommDlgError(lpcf && !lpcf->lpLogFont ? CDERR_INITIALIZATION : CDERR_STRUCTSIZE);
        return FALSE;
    }
    LOGFONTW& lf = *lpcf->lpLogFont;
    dyvex::FontDialogRequest request;
    request.owner = lpcf->hwndOwner;
    request.flags = lpcf->Flags;
    request.color = lpcf->rgbColors;
    if (lpcf->Flags & CF_INITTOLOGFONTSTRUCT) {
        request.faceName = CString(lf.lfFaceName);
        request.height = lf.lfHeight;
        request.weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
        request.italic = lf.lfItalic != 0;
        request.underline = lf.lfUnderline != 0;
        request.strikeOut = lf.lfStrikeOut != 0;
    }
    int answer = dyvex::AskRespondersFontDialog(request);
    if (answer == dyvex::IModalResponder::kNotHandled)
        answer = RunQt(request);
    if (answer != IDOK)
        return FALSE;
    // Start from the caller's font, so that fields the request does not carry, such as the
    // character set, keep their values.
    LOGFONTW out = lf;
    std::fill(std::begin(out.lfFaceName), std::end(out.lfFaceName), L'\0');
    size_t n = std::min<size_t>(request.faceName.GetLength(), LF_FACESIZE - 1);
    std::copy(request.faceName.GetString(), request.faceName.GetString() + n, out.lfFaceName);
    out.lfHeight = request.height;
    // Width 0 lets the font mapper choose a width to suit the new height.
    out.lfWidth = 0;
    out.lfWeight = request.weight;
    out.lfItalic = request.italic;
    // Without CF_EFFECTS the caller's underline and strikeout stay, whatever the request came back
    // with.
    out.lfUnderline = (lpcf->Flags & CF_EFFECTS) ? request.underline : lf.lfUnderline;
    out.lfStrikeOut = (lpcf->Flags & CF_EFFECTS) ? request.strikeOut : lf.lfStrikeOut;
    lf = out;
    lpcf->iPointSize = request.pointSize > 0 ? request.pointSize : PointSizeOf(request.height);
    if (lpcf->Flags & CF_EFFECTS)
        lpcf->rgbColors = request.color & 0x00FFFFFF;
    return TRUE;
}

CFontDialog::CFontDialog(LPLOGFONTW lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags | CF_SCREENFONTS;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

INT_PTR CFontDialog::DoModal()
{
    if (!m_cf.hwndOwner)
        m_cf.hwndOwner = OwnerHwnd();
    // Aim at this object's m_lf again, as the getters read the result from there.
    m_cf.lpLogFont = &m_lf;
    return ChooseFontW(&m_cf) ? IDOK : IDCANCEL;
}
