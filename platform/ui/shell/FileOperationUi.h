// The dialogs of shell file operations (SHFileOperationW). The question whether to
// replace an existing file is a dialog with "Yes", "Yes to All", "No" and "Cancel",
// so a copy over many existing files asks once when the user says so; the other
// questions and errors stay the message boxes of platform/base. Nothing is installed
// by default: the program installs it at start-up (tests and unattended runs keep the
// message boxes, which a responder answers).
#pragma once

#include "platform/base/FileOperation.h"

// The button of "Yes to All" in the overwrite dialog (the others are IDYES, IDNO and
// IDCANCEL), for a responder that answers it.
#define IDC_FILEOP_YESTOALL 0x3F01
// The static that names the file.
#define IDC_FILEOP_TEXT 0x3F02

namespace dyvex::ui {

class CFileOperationUi : public IFileOperationUi {
public:
    // fallback answers what this one does not show itself (null: the default).
    explicit CFileOperationUi(IFileOperationUi* fallback = nullptr) : m_fallback(fallback) {}
    Answer ConfirmOverwrite(HWND owner, const CString& target) override;
    bool ConfirmCreateFolder(HWND owner, const CString& folder) override;
    bool ConfirmDelete(HWND owner, const std::vector<CString>& paths, bool toTrash) override;
    bool ConfirmPermanentDelete(HWND owner, const CString& path) override;
    bool Progress(HWND owner, std::size_t done, std::size_t total, const CString& current) override;
    void ShowError(HWND owner, const CString& text, DWORD code) override;

private:
    IFileOperationUi& Fallback();
    IFileOperationUi* m_fallback;
};

// Installs one CFileOperationUi for the process (over the message-box default).
void InstallFileOperationUi();

} // namespace dyvex::ui
