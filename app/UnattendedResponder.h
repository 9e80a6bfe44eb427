// The answers of a run that nobody watches: no window may wait for a person, so every
// box, prompt and dialog that does not go through AppMessageBox is answered as
// declined, and its text goes to the run's log (onto standard error while no log is
// open).
#pragma once

#include "platform/base/Responder.h"

class CUnattendedResponder : public dyvex::IModalResponder {
public:
    int OnMessageBox(const CString& text, const CString& caption, UINT type) override;
    int OnPrompt(PromptRequest& request) override;
    int OnPopupMenu(const dyvex::PopupMenuRequest&) override { return kMenuDismissed; }
    int OnDialog(dyvex::DialogRequest&) override { return IDCANCEL; }
    int OnFileDialog(dyvex::FileDialogRequest&) override { return IDCANCEL; }
    int OnFolderPicker(dyvex::FolderPickerRequest&) override { return IDCANCEL; }
    int OnColorDialog(dyvex::ColorDialogRequest&) override { return IDCANCEL; }
    int OnFontDialog(dyvex::FontDialogRequest&) override { return IDCANCEL; }

private:
    static void Tell(const CString& text);
};
