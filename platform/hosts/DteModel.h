// The IDE automation interfaces the add-in calls, declared over IDispatch with
// identifiers of our own. Only the members the add-in uses are here; an IDE host (the
// test host, FakeDte.h) serves them.
#pragma once

#include "platform/base/com/Bstr.h"
#include "platform/base/com/Dispatch.h"
#include "platform/base/com/Variant.h"

// AddIn is defined below Commands, whose AddNamedCommand already takes a pointer to it, so the
// name has to be introduced here.
struct AddIn;
struct Command;
struct CommandBar;
struct Document;

// The host passes one of these to OnConnection, so the add-in can tell a start together with the
// IDE from being loaded into an IDE that is already running.
enum ext_ConnectMode {
    ext_cm_AfterStartup = 0,
    ext_cm_Startup = 1,
    ext_cm_External = 2,
    ext_cm_CommandLine = 3,
};
enum ext_DisconnectMode {
    ext_dm_HostShutdown = 0,
    ext_dm_UserClosed = 1,
};
// Tells QueryStatus which text, if any, the host wants back in commandText.
enum vsCommandStatusTextWanted {
    vsCommandStatusTextWantedNone = 0,
    vsCommandStatusTextWantedName = 1,
    vsCommandStatusTextWantedStatus = 2,
};
// Bit flags that are combined: a command that can be used now is Supported | Enabled, 1 + 2 = 3.
// C++ gives such a sum the type int, so storing it through QueryStatus's vsCommandStatus pointer
// takes a cast.
enum vsCommandStatus {
    vsCommandStatusUnsupported = 0,
    vsCommandStatusSupported = 1,
    vsCommandStatusEnabled = 2,
    vsCommandStatusLatched = 4,
    vsCommandStatusNinched = 8,
    vsCommandStatusInvisible = 16,
};
enum vsCommandExecOption {
    vsCommandExecOptionDoDefault = 0,
    vsCommandExecOptionPromptUser = 1,
    vsCommandExecOptionDoPromptUser = 2,
    vsCommandExecOptionShowHelp = 3,
};
// Also flags: PictAndText is Pict | Text, 1 + 2 = 3. AddNamedCommand2 takes the style as a long,
// to which these values convert without a cast.
enum vsCommandStyle {
    vsCommandStylePict = 1,
    vsCommandStyleText = 2,
    vsCommandStylePictAndText = 3,
};
enum vsCommandControlType {
    vsCommandControlTypeButton = 2,
};
enum vsCommandBarType {
    vsCommandBarTypePopup = 10,
    vsCommandBarTypeToolbar = 23,
    vsCommandBarTypeMenu = 24,
};

struct TextSelection : public IDispatch {
    // As with the other BSTR getters here, the string is allocated by the callee and belongs to
    // the caller, who frees it with SysFreeString or a CComBSTR.
    STDMETHOD(get_Text)(BSTR* text) = 0;
};
DYVEX_DECLARE_UUID(TextSelection, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C01}");

struct Document : public IDispatch {
    STDMETHOD(get_FullName)(BSTR* fullName) = 0;
    // The document's TextSelection, or null for a document without text.
    STDMETHOD(get_Selection)(TextSelection** selection) = 0;
};
DYVEX_DECLARE_UUID(Document, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C02}");

struct CommandBarControl : public IDispatch {
    // VARIANT_TRUE is -1, not 1, so an implementation should test for nonzero and a caller should
    // pass the named constants.
    STDMETHOD(put_BeginGroup)(VARIANT_BOOL begin) = 0;
};
DYVEX_DECLARE_UUID(CommandBarControl, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C03}");

struct CommandBarControls : public IDispatch {
    STDMETHOD(get_Count)(int* count) = 0;
};
DYVEX_DECLARE_UUID(CommandBarControls, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C04}");

struct CommandBar : public IDispatch {
    STDMETHOD(get_Name)(BSTR* name) = 0;
    STDMETHOD(get_Controls)(CommandBarControls** controls) = 0;
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) = 0;
    STDMETHOD(Delete)() = 0;
};
DYVEX_DECLARE_UUID(CommandBar, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C05}");

struct CommandBars : public IDispatch {
    // E_INVALIDARG (and null) when there is no bar of that name.
    STDMETHOD(get_Item)(VARIANT index, CommandBar** bar) = 0;
};
DYVEX_DECLARE_UUID(CommandBars, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C06}");

struct Command : public IDispatch {
    STDMETHOD(get_Name)(BSTR* name) = 0;
    // The owner is a plain IDispatch; FakeDte.cpp queries it for CommandBar and answers
    // E_INVALIDARG when it is something else.
    STDMETHOD(AddControl)(IDispatch* owner, long position, CommandBarControl** control) = 0;
    STDMETHOD(Delete)() = 0;
};
DYVEX_DECLARE_UUID(Command, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C07}");

struct Commands : public IDispatch {
    // E_INVALIDARG (and null) when there is no command of that name.
    STDMETHOD(Item)(VARIANT index, long id, Command** command) = 0;
    // Here the bitmap is a number, and no style or control type can be given; AddNamedCommand2
    // takes a VARIANT bitmap and adds both.
    STDMETHOD(AddNamedCommand)(AddIn* addIn, BSTR name, BSTR buttonText, BSTR tooltip, VARIANT_BOOL msoButton,
                               long bitmap, SAFEARRAY** contextGuids, long disableFlags, Command** command) = 0;
    // The new bar comes back as IDispatch, so a caller has to query it for CommandBar before using
    // it as one. A null parent is accepted by the fake host.
    STDMETHOD(AddCommandBar)(BSTR name, vsCommandBarType type, CommandBar* parent, long position,
                             IDispatch** bar) = 0;
};
DYVEX_DECLARE_UUID(Commands, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C08}");

// Derives from Commands, so its method table starts with the same entries in the same order and a
// Commands2 pointer also serves as a Commands pointer. Reordering or inserting methods in Commands
// shifts the entries here too.
struct Commands2 : public Commands {
    STDMETHOD(AddNamedCommand2)(AddIn* addIn, BSTR name, BSTR buttonText, BSTR tooltip, VARIANT_BOOL msoButton,
                                VARIANT bitmap, SAFEARRAY** contextGuids, long status, long style,
                                vsCommandControlType controlType, Command** command) = 0;
};
DYVEX_DECLARE_UUID(Commands2, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C09}");

struct AddIn : public IDispatch {
    STDMETHOD(get_ProgID)(BSTR* progId) = 0;
};
DYVEX_DECLARE_UUID(AddIn, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C0A}");

struct DTE2 : public IDispatch {
    // Gives the base interface; a caller that needs AddNamedCommand2 queries the result for
    // Commands2.
    STDMETHOD(get_Commands)(Commands** commands) = 0;
    // The CommandBars collection.
    STDMETHOD(get_CommandBars)(IDispatch** bars) = 0;
    // S_OK with null when no document is active.
    STDMETHOD(get_ActiveDocument)(Document** document) = 0;
};
DYVEX_DECLARE_UUID(DTE2, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C0B}");

// Implemented by the add-in and called by the host, the reverse of the interfaces above.
// OnConnection hands over the application object, from which the rest of the model is reached, and
// the AddIn object that AddNamedCommand expects as its first argument.
struct _IDTExtensibility2 : public IDispatch {
    STDMETHOD(OnConnection)(IDispatch* application, ext_ConnectMode mode, IDispatch* addInInstance,
                            SAFEARRAY** custom) = 0;
    STDMETHOD(OnDisconnection)(ext_DisconnectMode mode, SAFEARRAY** custom) = 0;
    STDMETHOD(OnAddInsUpdate)(SAFEARRAY** custom) = 0;
    STDMETHOD(OnStartupComplete)(SAFEARRAY** custom) = 0;
    STDMETHOD(OnBeginShutdown)(SAFEARRAY** custom) = 0;
};
DYVEX_DECLARE_UUID(_IDTExtensibility2, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C0C}");

// The add-in's side of its named commands: QueryStatus reports whether a command can be used, and
// Exec runs it and says through handled whether it did.
struct IDTCommandTarget : public IDispatch {
    STDMETHOD(QueryStatus)(BSTR cmdName, vsCommandStatusTextWanted neededText, vsCommandStatus* status,
                           VARIANT* commandText) = 0;
    STDMETHOD(Exec)(BSTR cmdName, vsCommandExecOption option, VARIANT* in, VARIANT* out, VARIANT_BOOL* handled) = 0;
};
DYVEX_DECLARE_UUID(IDTCommandTarget, "{7C3B7F10-4D1E-4A5B-9E21-0B8F6A3D5C0D}");
