// CObject and CRuntimeClass: the run-time class records behind IsKindOf, dynamic
// creation by class and serialisation of objects by class name.
#pragma once

#include <type_traits>

#include "platform/base/WinTypes.h"

class CObject;
class CArchive;

// One record per class that declares itself dynamic. The records are constant data
// (constinit), so RUNTIME_CLASS and IsKindOf work during the static initialisation of
// any module, before or after the module that defines the class has run its own.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF for classes that are not serialisable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    BOOL IsSerializable() const { return m_wSchema != 0xFFFF; }

    // Looks a class up by its name among the classes of every loaded module; the
    // names compare exactly, as the class names of C++ do.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CRuntimeClass* FromName(LPCWSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCWSTR lpszClassName);
};

// A schema number or'ed with this lets a class read older schemas itself.
#define VERSIONABLE_SCHEMA (0x80000000u)

class CObject {
public:
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }
    using DyvexRuntimeClassOwner = CObject;

    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

protected:
    CObject() = default;

public:
    // Objects with a run-time identity are not copied behind their owners' backs.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

namespace dyvex {

// Keeps a class findable by name while its module is loaded. IMPLEMENT_DYNAMIC and
// its siblings define one per class; a plug-in's classes leave the table when it is
// unloaded.
class ClassRegistration {
public:
    explicit ClassRegistration(CRuntimeClass* pClass);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    CRuntimeClass* m_pClass;
};

template <class T>
T* DynamicDownCast(CObject* pObject);
template <class T>
const T* DynamicDownCast(const CObject* pObject);

}  // namespace dyvex

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
public: \
    static CRuntimeClass class##class_name; \
    static CRuntimeClass* GetThisClass() { return &class##class_name; } \
    using DyvexRuntimeClassOwner = class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name) \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
    constinit CRuntimeClass class_name::class##class_name = { \
        #class_name, static_cast<int>(sizeof(class class_name)), (wSchema), (pfnNew), RUNTIME_CLASS(base_class_name)}; \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const ::dyvex::ClassRegistration dyvexClassRegistration_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema) \
    CObject* class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, (wSchema), &class_name::CreateObject) \
    [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) \
    { \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar; \
    }

// The cast that tests the type: null when the object is not of the class.
#define DYNAMIC_DOWNCAST(class_name, object) (::dyvex::DynamicDownCast<class_name>(object))
// The cast where the type is known; a wrong type is a programming error caught in
// debug builds.
#define STATIC_DOWNCAST(class_name, object) \
    (ASSERT((object) == nullptr || (object)->IsKindOf(RUNTIME_CLASS(class_name))), static_cast<class_name*>(object))

template <class T>
T* dyvex::DynamicDownCast(CObject* pObject)
{
    // A class without a record of its own would test as its base class.
    static_assert(std::is_same_v<typename T::DyvexRuntimeClassOwner, T>, "the class has no run-time class record");
    if (pObject == nullptr || !pObject->IsKindOf(T::GetThisClass()))
        return nullptr;
    return static_cast<T*>(pObject);
}

template <class T>
const T* dyvex::DynamicDownCast(const CObject* pObject)
{
    static_assert(std::is_same_v<typename T::DyvexRuntimeClassOwner, T>, "the class has no run-time class record");
    if (pObject == nullptr || !pObject->IsKindOf(T::GetThisClass()))
        return nullptr;
    return static_cast<const T*>(pObject);
}
