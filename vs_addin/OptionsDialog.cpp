/*
 * Builds and runs a modal form for editing three command lines, one each for comparing files,
 * folders and the clipboard. The layout is made in memory, and the handlers work directly on a
 * CommandTemplates object that the caller owns. Picking a program or asking for defaults changes
 * that object and the edits at once. OK then copies the edits into the object and saves it, while
 * Cancel loads it again, so the caller's object must outlive the dialog.
 */
#include "vs_addin/OptionsDialog.h"

#include "platform/base/Notify.h"
#include "platform/base/Process.h"
#include "platform/base/Styles.h"
#include "platform/base/UiHooks.h"
#include "vs_addin/AddInServices.h"

namespace {

constexpr const wchar_t* kAboutText =
    L"Brantel can compare files or folders loaded in Visual Studio by using external comparison application such as "
    L"Dyvex which is a stand-alone file comparison utility release by Ostrel Software.";

} // namespace

dyvex::DialogTemplate MakeOptionsDialogTemplate()
{
    using dyvex::MakeDialogItem;
    namespace C = dyvex::DialogClass;
    // Without ES_WANTRETURN, Enter in these multiline edits presses the default button, OK,
    // instead of starting a new line. With no ES_AUTOHSCROLL, long command lines wrap.
    const DWORD edit = WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL;
    const DWORD button = WS_TABSTOP;
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 320;
    t.cy = 230;
    t.caption = L"Options";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    // The order of the items is also the tab order. Labels and the group box take -1 because no
    // code looks them up.
    t.items = {
        MakeDialogItem(C::kButton, -1, L"Configure External Comparison Application", BS_GROUPBOX, 7, 7, 306, 150),
        MakeDialogItem(C::kStatic, -1, L"For Comparing Files:", SS_LEFT, 14, 20, 200, 8),
        MakeDialogItem(C::kEdit, IDC_FILE_TEMPLATE, L"", edit, 14, 30, 270, 24),
        MakeDialogItem(C::kButton, IDC_FILE_PROGRAM, L"...", button, 288, 30, 18, 14),
        MakeDialogItem(C::kStatic, -1, L"For Comparing Folders:", SS_LEFT, 14, 58, 200, 8),
        MakeDialogItem(C::kEdit, IDC_FOLDER_TEMPLATE, L"", edit, 14, 68, 270, 24),
        MakeDialogItem(C::kButton, IDC_FOLDER_PROGRAM, L"...", button, 288, 68, 18, 14),
        MakeDialogItem(C::kStatic, -1, L"For Comparing Clipboard:", SS_LEFT, 14, 96, 200, 8),
        MakeDialogItem(C::kEdit, IDC_CLIPBOARD_TEMPLATE, L"", edit, 14, 106, 270, 24),
        MakeDialogItem(C::kButton, IDC_CLIPBOARD_PROGRAM, L"...", button, 288, 106, 18, 14),
        MakeDialogItem(C::kButton, IDC_DEFAULT_TO_DYVEX, L"Default To Dyvex", button, 14, 136, 90, 14),
        MakeDialogItem(C::kEdit, IDC_ABOUT_TEXT, L"", WS_BORDER | ES_MULTILINE | ES_READONLY, 7, 162, 306, 36),
        MakeDialogItem(C::kButton, IDC_VISIT_WEBSITE, L"Visit Ostrel Software Website", button, 7, 206, 130, 14),
        MakeDialogItem(C::kButton, IDOK, L"OK", button | BS_DEFPUSHBUTTON, 206, 206, 50, 14),
        MakeDialogItem(C::kButton, IDCANCEL, L"Cancel", button, 263, 206, 50, 14),
    };
    return t;
}

CDlgOptions::CDlgOptions(CommandTemplates& templates, CWnd* parent) : m_templates(templates)
{
    m_pParentWnd = parent;
    SetTemplate(MakeOptionsDialogTemplate());
}

// Writes empty templates too, so text typed but not yet saved is replaced in all three edits.
void CDlgOptions::ShowTemplates()
{
    SetDlgItemText(IDC_FILE_TEMPLATE, m_templates.file);
    SetDlgItemText(IDC_FOLDER_TEMPLATE, m_templates.folder);
    SetDlgItemText(IDC_CLIPBOARD_TEMPLATE, m_templates.clipboard);
}

BOOL CDlgOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ABOUT_TEXT, kAboutText);
    // An empty template can be skipped here because its edit is created with empty text.
    if (!m_templates.file.IsEmpty())
        SetDlgItemText(IDC_FILE_TEMPLATE, m_templates.file);
    if (!m_templates.folder.IsEmpty())
        SetDlgItemText(IDC_FOLDER_TEMPLATE, m_templates.folder);
    if (!m_templates.clipboard.IsEmpty())
        SetDlgItemText(IDC_CLIPBOARD_TEMPLATE, m_templates.clipboard);
    return TRUE;
}

void CDlgOptions::OnOK()
{
    const std::pair<int, CString*> edits[] = {{IDC_FILE_TEMPLATE, &m_templates.file},
                                              {IDC_FOLDER_TEMPLATE, &m_templates.folder},
                                              {IDC_CLIPBOARD_TEMPLATE, &m_templates.clipboard}};
    // The edits are the source on OK: each text, cut to kTemplateLength characters, replaces its
    // template before anything is saved.
    for (const auto& [id, buffer] : edits) {
        CString text;
        GetDlgItemText(id, text);
        *buffer = text.Left(kTemplateLength);
    }
    // A failed save is reported, but the dialog still closes and the templates in memory keep the
    // new text.
    if (!SaveTemplates(m_templates))
        MessageBoxW(m_hWnd, L"Failed to access registry", L"Error", MB_OK);
    EndDialog(IDOK);
}

void CDlgOptions::OnCancel()
{
    // Undoes what "Default To Dyvex" and the program buttons changed meanwhile.
    LoadTemplates(m_templates);
    EndDialog(IDCANCEL);
}

void CDlgOptions::DefaultToDyvex()
{
    // New defaults live in memory until OK saves them. On failure the edits stay as they are, and
    // the dialog remains open whichever answer is given.
    if (MakeAllDefaultTemplates(m_templates)) {
        ShowTemplates();
        return;
    }
    if (MessageBoxW(m_hWnd, L"Failed to find Dyvex on your computer, do you want to download it?", L"Default to Dyvex",
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
        dyvex::OpenWithDesktop(kDownloadPage);
}

// Starts from the edit's current text rather than the buffer, so typed arguments that are not yet
// saved survive a change of program. If the picker is cancelled, neither the edit nor the buffer
// changes.
void CDlgOptions::ChooseProgram(int editId, CString& buffer)
{
    CString text;
    GetDlgItemText(editId, text);
    CString program;
    CString rest;
    SplitCommandLine(text, program, 260, rest);
    CString chosen;
    // Program files here have no suffix to filter by.
    if (!PickFile(m_hWnd, chosen, program, L"Executable File(*)|*"))
        return;
    CString arguments = ArgumentsAfterProgram(text.Left(518));
    // The quotes keep a path with spaces in one piece. Choosing C:\My Tools\cmp with arguments a b
    // gives "C:\My Tools\cmp" a b; with no arguments, no trailing space is added.
    CString result = arguments.IsEmpty() ? L"\"" + chosen + L"\"" : L"\"" + chosen + L"\" " + arguments;
    // The cut falls at the end, so a long path costs arguments first. The edit gets the same
    // shortened text, which OnOK later reads back.
    buffer = result.Left(kTemplateLength);
    SetDlgItemText(editId, buffer);
}

BOOL CDlgOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Edit notifications such as EN_CHANGE have another high word and go straight to the base
    // class, as do OK and Cancel through the default case.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_DEFAULT_TO_DYVEX:
            DefaultToDyvex();
            return TRUE;
        case IDC_FILE_PROGRAM:
            ChooseProgram(IDC_FILE_TEMPLATE, m_templates.file);
            return TRUE;
        case IDC_FOLDER_PROGRAM:
            ChooseProgram(IDC_FOLDER_TEMPLATE, m_templates.folder);
            return TRUE;
        case IDC_CLIPBOARD_PROGRAM:
            ChooseProgram(IDC_CLIPBOARD_TEMPLATE, m_templates.clipboard);
            return TRUE;
        case IDC_VISIT_WEBSITE:
            dyvex::OpenWithDesktop(kMakerSite);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
