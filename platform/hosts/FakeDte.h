// A stand-in for the IDE's automation objects, for tests of the add-in: it serves the
// interfaces of DteModel.h, records every call as a line of text, and lets a test set
// the active document, its selection and which pieces are missing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/hosts/DteModel.h"

namespace dyvex {

class FakeDte {
public:
    // The IDE's own bars "MenuBar" (7 controls) and "Code Window" (12 controls).
    FakeDte();
    ~FakeDte();
    FakeDte(const FakeDte&) = delete;
    FakeDte& operator=(const FakeDte&) = delete;

    // References the caller does not own.
    IDispatch* Application();
    IDispatch* AddInInstance();

    void SetActiveDocument(const CString& fullName, const CString& selectionText);
    void ClearActiveDocument();
    // get_FullName fails.
    void SetFullNameFails(bool fails);
    // The collections the add-in asks for at connection.
    void SetCommandsMissing(bool missing);
    void SetCommandBarsMissing(bool missing);
    void AddCommandBar(const CString& name, int controls);

    // Every call, in order: "AddNamedCommand2 CompareFile|Compare File with...|3|2|2".
    std::vector<std::string> Calls() const;
    void ClearCalls();
    bool HasCommand(const CString& fullName) const;
    bool HasCommandBar(const CString& name) const;
    int ControlCount(const CString& bar) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    IDispatch* m_application = nullptr;
    IDispatch* m_addIn = nullptr;
};

} // namespace dyvex
