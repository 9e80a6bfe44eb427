// Handing a mail to the desktop's mail client, in the shape of the simple mail calls
// that the built-in module "MAPI32.DLL" exports ("MAPISendMail", "MAPISendMailW").
//
// The mail goes to xdg-email as an argument vector, never through a shell:
//
//     xdg-email --utf8 [--cc ADDRESS]… [--bcc ADDRESS]… [--subject TEXT] [--body TEXT]
//               [--attach FILE]… [TO-ADDRESS]…
//
// and the call waits until xdg-email ends. The mail client then shows its compose
// window whatever the flags say; whether it honours attachments is up to the client,
// and its user's cancelling or a log-on failure cannot be seen from here.
//
// The module exists only while xdg-email is on PATH, so that without a mail client
// loading "MAPI32.DLL" fails as it does on a system without one.
#pragma once

#include "platform/base/WinTypes.h"

typedef ULONG_PTR LHANDLE;
typedef ULONG_PTR* LPLHANDLE;
typedef ULONG FLAGS;

#define SUCCESS_SUCCESS 0
#define MAPI_USER_ABORT 1
#define MAPI_E_USER_ABORT MAPI_USER_ABORT
#define MAPI_E_FAILURE 2
#define MAPI_E_LOGON_FAILURE 3
#define MAPI_E_LOGIN_FAILURE MAPI_E_LOGON_FAILURE
#define MAPI_E_ATTACHMENT_NOT_FOUND 11

#define MAPI_LOGON_UI 0x00000001
#define MAPI_NEW_SESSION 0x00000002
#define MAPI_DIALOG 0x00000008

#define MAPI_ORIG 0
#define MAPI_TO 1
#define MAPI_CC 2
#define MAPI_BCC 3

typedef struct {
    ULONG ulReserved;
    ULONG ulRecipClass; // MAPI_TO, MAPI_CC, MAPI_BCC (MAPI_ORIG for the sender)
    LPSTR lpszName;
    LPSTR lpszAddress; // an "SMTP:" in front is dropped
    ULONG ulEIDSize;
    LPVOID lpEntryID;
} MapiRecipDesc, *lpMapiRecipDesc;

typedef struct {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition; // ignored: the client places attachments
    LPSTR lpszPathName;
    LPSTR lpszFileName; // ignored: the file keeps its own name
    LPVOID lpFileType;
} MapiFileDesc, *lpMapiFileDesc;

typedef struct {
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    FLAGS flFlags;
    lpMapiRecipDesc lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
} MapiMessage, *lpMapiMessage;

typedef struct {
    ULONG ulReserved;
    ULONG ulRecipClass;
    PWSTR lpszName;
    PWSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
} MapiRecipDescW, *lpMapiRecipDescW;

typedef struct {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    LPVOID lpFileType;
} MapiFileDescW, *lpMapiFileDescW;

typedef struct {
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    FLAGS flFlags;
    lpMapiRecipDescW lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDescW lpRecips;
    ULONG nFileCount;
    lpMapiFileDescW lpFiles;
} MapiMessageW, *lpMapiMessageW;

// SUCCESS_SUCCESS when xdg-email ended with 0; MAPI_E_ATTACHMENT_NOT_FOUND, before
// anything is started, when an attachment is not an existing file; MAPI_E_FAILURE when
// the message is missing, an address could be read as an option or a mail URI, or
// xdg-email cannot be started or ends with another code. The ANSI form reads its texts
// in the ANSI code page; the wide form lets any path through.
typedef ULONG(WINAPI* LPMAPISENDMAIL)(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage,
                                      FLAGS flFlags, ULONG ulReserved);
typedef ULONG(WINAPI* LPMAPISENDMAILW)(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessageW lpMessage,
                                       FLAGS flFlags, ULONG ulReserved);
ULONG WINAPI MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags,
                          ULONG ulReserved);
ULONG WINAPI MAPISendMailW(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessageW lpMessage, FLAGS flFlags,
                           ULONG ulReserved);

namespace dyvex {
// Registers "MAPI32.DLL" when xdg-email is on PATH and unregisters it otherwise. Runs
// when the library is loaded; the program calls it again at start, and tests after
// changing PATH.
bool RefreshMailModule();
} // namespace dyvex
