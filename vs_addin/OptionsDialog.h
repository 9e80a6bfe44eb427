// The add-in's options dialog: the three command templates, a button for each that
// chooses its program, and one that puts the defaults for Dyvex back.
#pragma once

#include "platform/ui/dialogs/Dialog.h"
#include "vs_addin/CommandTemplates.h"

enum : int {
    IDD_BRANTEL_OPTIONS = 104,
    IDC_DEFAULT_TO_DYVEX = 205,
    IDC_FILE_TEMPLATE = 206,
    IDC_FOLDER_TEMPLATE = 207,
    IDC_FILE_PROGRAM = 208,
    IDC_FOLDER_PROGRAM = 209,
    IDC_CLIPBOARD_TEMPLATE = 210,
    IDC_ABOUT_TEXT = 211,
    IDC_VISIT_WEBSITE = 212,
    IDC_CLIPBOARD_PROGRAM = 213,
};

// The pages the dialog's buttons open with the desktop's handler.
inline constexpr const wchar_t* kMakerSite = L"https://www.ostrel.example";
inline constexpr const wchar_t* kDownloadPage = L"https://www.ostrel.example/dyvex/download";

class CDlgOptions : public CDialog {
public:
    // Works on the add-in's own templates: OK stores them, Cancel reads them back.
    CDlgOptions(CommandTemplates& templates, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowTemplates();
    void ChooseProgram(int editId, CString& buffer);
    void DefaultToDyvex();

    CommandTemplates& m_templates;
};

dyvex::DialogTemplate MakeOptionsDialogTemplate();
