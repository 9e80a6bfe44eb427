/*
 * Simulates the IDE's object tree in memory for a client that talks COM. FakeDte keeps one
 * application object and one add-in object; from the application a client reaches the commands,
 * the bars and the active document, each wrapped in a small object made for that request. Those
 * wrappers share one State through a shared_ptr, so the setters of FakeDte change what they
 * answer, and they stay usable after FakeDte is gone. Calls that look up or change commands, bars
 * and controls add a line to State::calls. Objects are born with a reference count of zero, so
 * whoever creates one must take the first reference.
 */
#include "platform/hosts/FakeDte.h"

#include <algorithm>
#include <map>

#include "platform/base/Utf16.h"
#include "platform/base/com/ComPtr.h"

namespace dyvex {

namespace {

std::string U8(const CString& s)
{
    return ToUtf8(std::wstring(s.GetString()));
}

// A null BSTR stands for an empty string in COM, but std::wstring cannot be built from a null
// pointer. AddCommandBar relies on this when there is no parent and its name stays null.
std::string U8(BSTR s)
{
    return s ? ToUtf8(std::wstring(s)) : std::string();
}

// Makes the key for the maps in State, so lookups ignore case: "menubar" finds "MenuBar".
// MakeLower changes its string in place, hence the copy.
CString Fold(const CString& s)
{
    CString f = s;
    f.MakeLower();
    return f;
}

// Reference counting and QueryInterface for the fakes, each of which serves one main interface I.
// A class that answers to a further interface overrides QueryMore.
template <class I>
class Object : public IDispatchImpl<I> {
public:
    virtual ~Object() = default;
    STDMETHOD(QueryInterface)(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        // The three ids get the same pointer. COM requires that asking for IUnknown gives one
        // address per object, since clients compare objects that way.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(I))) {
            *pp = static_cast<I*>(this);
        } else if (!QueryMore(iid, pp)) {
            return E_NOINTERFACE;
        }
        // Counts the reference for both branches above, so QueryMore must store its pointer
        // without adding one.
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++m_ref); }
    STDMETHOD_(ULONG, Release)() override
    {
        // The count is kept in a local because m_ref no longer exists after the delete.
        LONG left = --m_ref;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual bool QueryMore(REFIID, void**) { return false; }

private:
    // Zero, not one: a new object belongs to nobody until Hand or an explicit AddRef takes it to
    // 1, and a Release without that would go to -1 and never delete.
    LONG m_ref = 0;
};

// Passes a fresh object to the caller through an out parameter: the count goes from 0 to 1, and
// that one reference is the caller's to release.
template <class T>
T* Hand(T* object, T** out)
{
    if (object)
        object->AddRef();
    *out = object;
    return object;
}

class FakeSelection;
class FakeDocument;
class FakeCommand;
class FakeBar;

} // namespace

// bars and barNames use the same folded keys, and code that adds or deletes a bar has to update
// both. get_Item and HasCommandBar look in barNames, while the control counts come from bars.
struct FakeDte::State {
    std::vector<std::string> calls;
    bool documentActive = false;
    CString fullName;
    CString selection;
    bool fullNameFails = false;
    bool commandsMissing = false;
    bool commandBarsMissing = false;
    // For example "brantel.connect.comparefile" → "Brantel.Connect.CompareFile"; the value keeps
    // the spelling that get_Name gives back.
    std::map<CString, CString> commands; // folded full name → full name
    std::map<CString, int> bars;         // folded name → control count
    std::map<CString, CString> barNames; // folded → as created
    void Log(std::string line) { calls.push_back(std::move(line)); }
};

namespace {

using State = FakeDte::State;

// Keeps the text as it was when get_Selection was called. A later SetActiveDocument does not reach
// it, unlike FakeDocument, which reads State at each call.
class FakeSelection final : public Object<TextSelection> {
public:
    explicit FakeSelection(CString text) : m_text(std::move(text)) {}
    STDMETHOD(get_Text)(BSTR* text) override
    {
        *text = SysAllocString(m_text);
        return S_OK;
    }

private:
    CString m_text;
};

class FakeDocument final : public Object<Document> {
public:
    explicit FakeDocument(std::shared_ptr<State> s) : m_s(std::move(s)) {}
    STDMETHOD(get_FullName)(BSTR* fullName) override
    {
        *fullName = nullptr;
        // The out parameter is already null at this point, so a caller that ignores the error
        // finds no stale pointer.
        if (m_s->fullNameFails)
            return E_FAIL;
        *fullName = SysAllocString(m_s->fullName);
        return S_OK;
    }
    STDMETHOD(get_Selection)(TextSelection** selection) override
    {
        Hand<TextSelection>(new FakeSelection(m_s->selection), selection);
        return S_OK;
    }

private:
    std::shared_ptr<State> m_s;
};

class FakeControl final : public Object<CommandBarControl> {
public:
    FakeControl(std::shared_ptr<State> s, std::string name) : m_s(std::move(s)), m_name(std::move(name)) {}
    STDMETHOD(put_BeginGroup)(VARIANT_BOOL begin) override
    {
        m_s->Log("BeginGroup " + m_name + (begin ? " on" : " off"));
        return S_OK;
    }

private:
    std::shared_ptr<State> m_s;
    std::string m_name;
};

class FakeControls final : public Object<CommandBarControls> {
public:
    FakeControls(std::shared_ptr<State> s, CString bar) : m_s(std::move(s)), m_bar(std::move(bar)) {}
    STDMETHOD(get_Count)(int* count) override
    {
        // Looked up at each call, so a collection fetched before an AddControl reports the new
        // count, and one whose bar was deleted reports 0.
        auto it = m_s->bars.find(Fold(m_bar));
        *count = it == m_s->bars.end() ? 0 : it->second;
        return S_OK;
    }

private:
    std::shared_ptr<State> m_s;
    CString m_bar;
};

class FakeBar final : public Object<CommandBar> {
public:
    FakeBar(std::shared_ptr<State> s, CString name) : m_s(std::move(s)), m_name(std::move(name)) {}
    STDMETHOD(get_Name)(BSTR* name) override
    {
        *name = SysAllocString(m_name);
        return S_OK;
    }
    STDMETHOD(get_Controls)(CommandBarControls** controls) override
    {
        Hand<CommandBarControls>(new FakeControls(m_s, m_name), controls);
        return S_OK;
    }
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) override
    {
        m_s->Log("Visible " + U8(m_name) + (visible ? " on" : " off"));
        return S_OK;
    }
    STDMETHOD(Delete)() override
    {
        // The object lives on until its last Release, but the bar can no longer be found by name.
        // Erasing an absent key does nothing, so a second Delete is logged again and still gives
        // S_OK.
        m_s->Log("DeleteBar " + U8(m_name));
        m_s->bars.erase(Fold(m_name));
        m_s->barNames.erase(Fold(m_name));
        return S_OK;
    }
    const CString& Name() const { return m_name; }

private:
    std::shared_ptr<State> m_s;
    CString m_name;
};

class FakeBars final : public Object<CommandBars> {
public:
    explicit FakeBars(std::shared_ptr<State> s) : m_s(std::move(s)) {}
    STDMETHOD(get_Item)(VARIANT index, CommandBar** bar) override
    {
        *bar = nullptr;
        // An index that is not a string becomes an empty name. The line is logged before the
        // lookup, so a failed search shows up in Calls too.
        CString name = index.vt == VT_BSTR ? CString(index.bstrVal) : CString();
        m_s->Log("CommandBars.Item " + U8(name));
        auto it = m_s->barNames.find(Fold(name));
        if (it == m_s->barNames.end())
            return E_INVALIDARG;
        // Uses the stored spelling, so asking for "menubar" gives a bar whose get_Name says
        // "MenuBar".
        Hand<CommandBar>(new FakeBar(m_s, it->second), bar);
        return S_OK;
    }

private:
    std::shared_ptr<State> m_s;
};

class FakeCommand final : public Object<Command> {
public:
    FakeCommand(std::shared_ptr<State> s, CString fullName) : m_s(std::move(s)), m_name(std::move(fullName)) {}
    STDMETHOD(get_Name)(BSTR* name) override
    {
        *name = SysAllocString(m_name);
        return S_OK;
    }
    STDMETHOD(AddControl)(IDispatch* owner, long position, CommandBarControl** control) override
    {
        *control = nullptr;
        // The owner arrives as IDispatch, and this asks it for CommandBar. When it has none, the
        // call fails before anything is logged or counted.
        CComQIPtr<CommandBar> bar(owner);
        if (!bar)
            return E_INVALIDARG;
        CComBSTR barName;
        bar->get_Name(&barName);
        // Gives for instance "AddControl Brantel.Connect.CompareFile MenuBar 1": full command
        // name, bar, position.
        m_s->Log("AddControl " + U8(m_name) + " " + U8(barName.m_str) + " " + std::to_string(position));
        ++m_s->bars[Fold(CString(barName.m_str))];
        Hand<CommandBarControl>(new FakeControl(m_s, U8(m_name)), control);
        return S_OK;
    }
    STDMETHOD(Delete)() override
    {
        m_s->Log("DeleteCommand " + U8(m_name));
        // Frees the name, so the same command can be added again. Control counts of the bars stay
        // as they are.
        m_s->commands.erase(Fold(m_name));
        return S_OK;
    }

private:
    std::shared_ptr<State> m_s;
    CString m_name;
};

// Used both for get_ProgID and as the prefix of command names, so the two agree. Tests that look
// up commands depend on its value.
constexpr const wchar_t* kProgId = L"Brantel.Connect";

class FakeCommands final : public Object<Commands2> {
public:
    explicit FakeCommands(std::shared_ptr<State> s) : m_s(std::move(s)) {}
    STDMETHOD(Item)(VARIANT index, long id, Command** command) override
    {
        *command = nullptr;
        CString name = index.vt == VT_BSTR ? CString(index.bstrVal) : CString();
        m_s->Log("Commands.Item " + U8(name) + " " + std::to_string(id));
        auto it = m_s->commands.find(Fold(name));
        if (it == m_s->commands.end())
            return E_INVALIDARG;
        Hand<Command>(new FakeCommand(m_s, it->second), command);
        return S_OK;
    }
    STDMETHOD(AddNamedCommand)(AddIn*, BSTR name, BSTR text, BSTR tooltip, VARIANT_BOOL mso, long bitmap,
                               SAFEARRAY**, long disableFlags, Command** command) override
    {
        // Logs the short name as passed in; the prefix is put on in Add. The line is written
        // first, so a refused duplicate is recorded as well.
        m_s->Log("AddNamedCommand " + U8(name) + "|" + U8(text) + "|" + U8(tooltip) + "|" + (mso ? "mso" : "own") +
                 "|" + std::to_string(bitmap) + "|" + std::to_string(disableFlags));
        return Add(name, command);
    }
    STDMETHOD(AddCommandBar)(BSTR name, vsCommandBarType type, CommandBar* parent, long position,
                             IDispatch** bar) override
    {
        CComBSTR parentName;
        if (parent)
            parent->get_Name(&parentName);
        // A popup "Tools" under the menu bar at position 1 reads "AddCommandBar
        // Tools|10|MenuBar|1"; without a parent the third field is empty.
        m_s->Log("AddCommandBar " + U8(name) + "|" + std::to_string(type) + "|" + U8(parentName.m_str) + "|" +
                 std::to_string(position));
        CString n(name);
        // Assigning, not inserting: adding a bar whose name exists sets its count back to 0 and
        // takes the new spelling.
        m_s->bars[Fold(n)] = 0;
        m_s->barNames[Fold(n)] = n;
        *bar = new FakeBar(m_s, n);
        (*bar)->AddRef();
        return S_OK;
    }
    STDMETHOD(AddNamedCommand2)(AddIn*, BSTR name, BSTR text, BSTR tooltip, VARIANT_BOOL mso, VARIANT bitmap,
                                SAFEARRAY**, long status, long style, vsCommandControlType type,
                                Command** command) override
    {
        // The log line needs a number, so a bitmap of another type than VT_I4 is written as -1.
        long face = bitmap.vt == VT_I4 ? bitmap.lVal : -1;
        m_s->Log("AddNamedCommand2 " + U8(name) + "|" + U8(text) + "|" + U8(tooltip) + "|" + (mso ? "mso" : "own") +
                 "|" + std::to_string(face) + "|" + std::to_string(status) + "|" + std::to_string(style) + "|" +
                 std::to_string(type));
        return Add(name, command);
    }

protected:
    // The base class answers to Commands2 but knows nothing of its parent interface, so a query
    // for Commands is handled here.
    bool QueryMore(REFIID iid, void** pp) override
    {
        if (!IsEqualIID(iid, __uuidof(Commands)))
            return false;
        *pp = static_cast<Commands*>(this);
        return true;
    }

private:
    // Common end of both ways to add a command. "CompareFile" is registered as
    // "Brantel.Connect.CompareFile"; a second one that differs just in case, such as
    // "comparefile", gives E_FAIL and a null command.
    HRESULT Add(BSTR name, Command** command)
    {
        CString full = CString(kProgId) + L"." + CString(name);
        if (m_s->commands.count(Fold(full))) {
            *command = nullptr;
            return E_FAIL;
        }
        m_s->commands[Fold(full)] = full;
        Hand<Command>(new FakeCommand(m_s, full), command);
        return S_OK;
    }

    std::shared_ptr<State> m_s;
};

class FakeAddIn final : public Object<AddIn> {
public:
    STDMETHOD(get_ProgID)(BSTR* progId) override
    {
        *progId = SysAllocString(kProgId);
        return S_OK;
    }
};

class FakeApplication final : public Object<DTE2> {
public:
    explicit FakeApplication(std::shared_ptr<State> s) : m_s(std::move(s)) {}
    STDMETHOD(get_Commands)(Commands** commands) override
    {
        *commands = nullptr;
        // Read at each call, so a test may switch the failure on or off while a client holds the
        // application.
        if (m_s->commandsMissing)
            return E_FAIL;
        // A new wrapper for each call. It has no data of its own beyond the shared State, so two
        // of them see the same commands.
        Hand<Commands>(new FakeCommands(m_s), commands);
        return S_OK;
    }
    STDMETHOD(get_CommandBars)(IDispatch** bars) override
    {
        *bars = nullptr;
        if (m_s->commandBarsMissing)
            return E_FAIL;
        Hand<IDispatch>(new FakeBars(m_s), bars);
        return S_OK;
    }
    STDMETHOD(get_ActiveDocument)(Document** document) override
    {
        *document = nullptr;
        if (m_s->documentActive)
            Hand<Document>(new FakeDocument(m_s), document);
        return S_OK;
    }

private:
    std::shared_ptr<State> m_s;
};

} // namespace

FakeDte::FakeDte() : m_state(std::make_shared<State>())
{
    AddCommandBar(L"MenuBar", 7);
    AddCommandBar(L"Code Window", 12);
}

// Gives up just the references taken in Application and AddInInstance. Objects a client still
// holds stay alive, and with them the State they share.
FakeDte::~FakeDte()
{
    if (m_application)
        m_application->Release();
    if (m_addIn)
        m_addIn->Release();
}

IDispatch* FakeDte::Application()
{
    // Made on first use and then reused, so repeated calls return the same object. The AddRef
    // below is FakeDte's own reference; a caller that keeps the pointer longer adds another.
    if (!m_application) {
        m_application = new FakeApplication(m_state);
        m_application->AddRef();
    }
    return m_application;
}

IDispatch* FakeDte::AddInInstance()
{
    if (!m_addIn) {
        m_addIn = new FakeAddIn();
        m_addIn->AddRef();
    }
    return m_addIn;
}

void FakeDte::SetActiveDocument(const CString& fullName, const CString& selectionText)
{
    m_state->documentActive = true;
    m_state->fullName = fullName;
    m_state->selection = selectionText;
}

void FakeDte::ClearActiveDocument()
{
    // Name and selection are left in place, so a Document fetched earlier goes on answering.
    m_state->documentActive = false;
}

void FakeDte::SetFullNameFails(bool fails)
{
    m_state->fullNameFails = fails;
}

void FakeDte::SetCommandsMissing(bool missing)
{
    m_state->commandsMissing = missing;
}

void FakeDte::SetCommandBarsMissing(bool missing)
{
    m_state->commandBarsMissing = missing;
}

// Sets up a bar without logging it, in contrast to Commands::AddCommandBar. An existing bar of
// that name gets the new count.
void FakeDte::AddCommandBar(const CString& name, int controls)
{
    m_state->bars[Fold(name)] = controls;
    m_state->barNames[Fold(name)] = name;
}

std::vector<std::string> FakeDte::Calls() const
{
    return m_state->calls;
}

void FakeDte::ClearCalls()
{
    m_state->calls.clear();
}

// Takes the name with its prefix: "Brantel.Connect.CompareFile" is found, "CompareFile" is not.
// Case does not matter.
bool FakeDte::HasCommand(const CString& fullName) const
{
    return m_state->commands.count(Fold(fullName)) != 0;
}

bool FakeDte::HasCommandBar(const CString& name) const
{
    return m_state->barNames.count(Fold(name)) != 0;
}

// An unknown bar gives 0, just like one without controls; HasCommandBar tells them apart.
int FakeDte::ControlCount(const CString& bar) const
{
    auto it = m_state->bars.find(Fold(bar));
    return it == m_state->bars.end() ? 0 : it->second;
}

} // namespace dyvex
