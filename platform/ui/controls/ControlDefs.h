// Control and dialog messages that only window code uses and platform/base does not
// define: scroll-bar control messages, the dialog manager's messages, cue banners.
// Windows values throughout.
#pragma once

#include "platform/base/DialogResource.h"
#include "platform/base/Messages.h"
#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/base/UiHooks.h"

// Scroll-bar controls
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// The dialog manager
#define WM_NEXTDLGCTL 0x0028
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// Cue banners
#define EM_SETCUEBANNER 0x1501
#define CB_SETCUEBANNER 0x1703

// The id of a static nothing refers to.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The edit inside a drop-down combo box.
#define IDC_COMBO_EDIT 1001
