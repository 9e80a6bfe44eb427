/*
 * Keeps the table of run-time class records and answers type questions from them. Each
 * ClassRegistration adds its record to a shared, mutex-guarded list and takes it out again on
 * destruction, and lookup by name walks that list. Creation by name goes through the lookup and
 * then the factory in the record found. Type tests need no table or lock: they follow the base
 * pointers from record to record.
 */
#include "platform/base/Object.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

#include "platform/base/CodePage.h"

// The null base pointer ends the walk in IsDerivedFrom.
constinit CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                                 nullptr};

namespace {

// The classes of every loaded module, in registration order. A function-local static,
// so a module's registrations may run before or after this file's own initialisation.
struct ClassTable {
    std::mutex lock;
    std::vector<CRuntimeClass*> classes;
};

ClassTable& Classes()
{
    static ClassTable* table = new ClassTable;  // never destroyed: modules unregister at exit
    return *table;
}

}  // namespace

dyvex::ClassRegistration::ClassRegistration(CRuntimeClass* pClass) : m_pClass(pClass)
{
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    table.classes.push_back(pClass);
}

dyvex::ClassRegistration::~ClassRegistration()
{
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    // Matches the record's address, not its name, so a class of the same name from another module
    // keeps its entry.
    auto it = std::find(table.classes.begin(), table.classes.end(), m_pClass);
    if (it != table.classes.end())
        table.classes.erase(it);
}

CObject* CRuntimeClass::CreateObject() const
{
    // IMPLEMENT_DYNAMIC records carry no factory.
    if (m_pfnCreateObject == nullptr)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Starts at the class itself, so a class counts as derived from itself; a null pBaseClass
    // gives FALSE.
    for (const CRuntimeClass* pClass = this; pClass != nullptr; pClass = pClass->m_pBaseClass) {
        if (pClass == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == nullptr)
        return nullptr;
    // CObject has no ClassRegistration, so the table would not find it.
    if (std::strcmp(lpszClassName, CObject::classCObject.m_lpszClassName) == 0)
        return &CObject::classCObject;
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    for (CRuntimeClass* pClass : table.classes) {
        if (std::strcmp(pClass->m_lpszClassName, lpszClassName) == 0)
            return pClass;
    }
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    if (lpszClassName == nullptr)
        return nullptr;
    return FromName(dyvex::WideToUtf8(lpszClassName, static_cast<int>(std::wcslen(lpszClassName))).c_str());
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* pClass = FromName(lpszClassName);
    // FromName has dropped the table lock by now, so a constructor may look classes up itself.
    return pClass != nullptr ? pClass->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass != nullptr ? pClass->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::classCObject;
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}
