// Run-time classes (kind tests, dynamic creation, look-up by name) and the archive that
// stores objects by class name.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/Object.h"

namespace {

// Takes part in kind tests and name look-up but cannot be created from its record, so CreateObject
// on its class returns null.
class CTestShape : public CObject {
    DECLARE_DYNAMIC(CTestShape)
};

class CTestCircle : public CTestShape {
    DECLARE_DYNCREATE(CTestCircle)
};

class CTestSquare : public CTestShape {
    DECLARE_DYNCREATE(CTestSquare)
};

// Stored with schema 2; reads its fields and one nested object.
class CTestLabel : public CObject {
    DECLARE_SERIAL(CTestLabel)
public:
    // Values are matched by position, so both branches must name the fields in the same order; a
    // new field has to be added to both. The child is written even when it is null, and reading
    // then gives null back, which ends the chain.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_text << m_count << m_ratio << m_flag;
            ar.WriteObject(m_pChild.get());
        } else {
            // Taken before the nested read, since the child is an object with a schema of its own.
            m_nSchemaRead = ar.GetObjectSchema();
            ar >> m_text >> m_count >> m_ratio >> m_flag;
            // The cast relies on ReadObject returning null for an object that is not of the class
            // asked for. The label owns the result.
            m_pChild.reset(static_cast<CTestLabel*>(ar.ReadObject(RUNTIME_CLASS(CTestLabel))));
        }
    }
    CString m_text;
    int m_count = 0;
    double m_ratio = 0;
    bool m_flag = false;
    std::unique_ptr<CTestLabel> m_pChild;
    UINT m_nSchemaRead = 0;
};

// The second argument names the base record, and these links form the chain that IsKindOf and
// IsDerivedFrom walk. The last line also gives the schema, 2, that a loaded label reports.
IMPLEMENT_DYNAMIC(CTestShape, CObject)
IMPLEMENT_DYNCREATE(CTestCircle, CTestShape)
IMPLEMENT_DYNCREATE(CTestSquare, CTestShape)
IMPLEMENT_SERIAL(CTestLabel, CObject, 2)

TEST(RuntimeClass, KindTestsFollowTheClassChain)
{
    CTestCircle circle;
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CTestCircle)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CTestSquare)));
    EXPECT_EQ(circle.GetRuntimeClass(), RUNTIME_CLASS(CTestCircle));
    EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CTestCircle");
    EXPECT_EQ(RUNTIME_CLASS(CTestCircle)->m_nObjectSize, static_cast<int>(sizeof(CTestCircle)));

    EXPECT_TRUE(RUNTIME_CLASS(CTestSquare)->IsDerivedFrom(RUNTIME_CLASS(CTestShape)));
    EXPECT_FALSE(RUNTIME_CLASS(CTestShape)->IsDerivedFrom(RUNTIME_CLASS(CTestSquare)));

    CObject* pObject = &circle;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestCircle, pObject), &circle);
    // A cast to a base class succeeds as well, because the test asks for kind and not for the
    // exact class.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestShape, pObject), &circle);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestSquare, pObject), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestSquare, static_cast<CObject*>(nullptr)), nullptr);
    EXPECT_EQ(STATIC_DOWNCAST(CTestShape, pObject), &circle);
}

TEST(RuntimeClass, DynamicCreationByClassAndByName)
{
    // CreateObject hands over ownership, so the result goes straight into a unique_ptr.
    std::unique_ptr<CObject> pSquare(RUNTIME_CLASS(CTestSquare)->CreateObject());
    ASSERT_NE(pSquare, nullptr);
    EXPECT_TRUE(pSquare->IsKindOf(RUNTIME_CLASS(CTestSquare)));

    // Dynamic without creation: the record exists but creates nothing.
    EXPECT_EQ(RUNTIME_CLASS(CTestShape)->CreateObject(), nullptr);

    EXPECT_EQ(CRuntimeClass::FromName("CTestCircle"), RUNTIME_CLASS(CTestCircle));
    EXPECT_EQ(CRuntimeClass::FromName(L"CTestSquare"), RUNTIME_CLASS(CTestSquare));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    // Look-up by name is case-sensitive.
    EXPECT_EQ(CRuntimeClass::FromName("ctestcircle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    std::unique_ptr<CObject> pCircle(CRuntimeClass::CreateObject("CTestCircle"));
    ASSERT_NE(pCircle, nullptr);
    EXPECT_TRUE(pCircle->IsKindOf(RUNTIME_CLASS(CTestCircle)));
}

TEST(RuntimeClass, RegistrationEndsWithItsModule)
{
    // constinit makes the compiler reject an initializer that would need code at run time. The
    // null entry is the create function, so this record can be found but creates nothing.
    static constinit CRuntimeClass classTransient = {"CTestTransient", 0, 0xFFFF, nullptr, RUNTIME_CLASS(CObject)};
    {
        // The inner block ends the registration while the record itself lives on, so the failed
        // look-up afterwards is due to the registration alone.
        dyvex::ClassRegistration registration(&classTransient);
        EXPECT_EQ(CRuntimeClass::FromName("CTestTransient"), &classTransient);
    }
    EXPECT_EQ(CRuntimeClass::FromName("CTestTransient"), nullptr);
}

TEST(Archive, ScalarsStringsAndObjectsRoundTrip)
{
    std::vector<BYTE> buffer;
    {
        CTestLabel label;
        label.m_text = L"Größe 中";
        label.m_count = -7;
        label.m_ratio = 0.25;
        label.m_flag = true;
        label.m_pChild = std::make_unique<CTestLabel>();
        label.m_pChild->m_text = L"child";
        // The inner block closes this archive before another one loads from the same buffer.
        CArchive ar(buffer, CArchive::store);
        EXPECT_TRUE(ar.IsStoring());
        // The casts choose the overload and with it the width that is stored. The reader must ask
        // for the same types in the same order: BYTE, WORD, DWORD, LONGLONG, float, string.
        ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0xBEEF) << static_cast<DWORD>(0xDEADBEEF)
           << static_cast<LONGLONG>(-2) << 1.5f << L"plain";
        ar.WriteObject(&label);
    }
    CArchive ar(buffer, CArchive::load);
    EXPECT_TRUE(ar.IsLoading());
    BYTE b = 0;
    WORD w = 0;
    DWORD dw = 0;
    LONGLONG ll = 0;
    float f = 0;
    CString s;
    ar >> b >> w >> dw >> ll >> f >> s;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(dw, 0xDEADBEEFu);
    EXPECT_EQ(ll, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, CString(L"plain"));

    std::unique_ptr<CTestLabel> pLabel(static_cast<CTestLabel*>(ar.ReadObject(RUNTIME_CLASS(CTestLabel))));
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->m_text, CString(L"Größe 中"));
    EXPECT_EQ(pLabel->m_count, -7);
    EXPECT_EQ(pLabel->m_ratio, 0.25);
    EXPECT_TRUE(pLabel->m_flag);
    EXPECT_EQ(pLabel->m_nSchemaRead, 2u);
    ASSERT_NE(pLabel->m_pChild, nullptr);
    EXPECT_EQ(pLabel->m_pChild->m_text, CString(L"child"));
    EXPECT_EQ(pLabel->m_pChild->m_pChild, nullptr);
    // Nothing is left over, so loading consumed exactly what storing produced.
    EXPECT_TRUE(ar.IsBufferEmpty());
    EXPECT_FALSE(ar.HasFailed());
}

TEST(Archive, DamagedOrForeignDataFails)
{
    // Reading past the end.
    {
        std::vector<BYTE> buffer = {1, 2};
        CArchive ar(buffer, CArchive::load);
        // A DWORD needs four bytes and the buffer has two. Starting at 99 shows that a failed read
        // sets the target to 0 and neither leaves it alone nor fills it in part.
        DWORD dw = 99;
        ar >> dw;
        EXPECT_EQ(dw, 0u);
        EXPECT_TRUE(ar.HasFailed());
    }
    // A string length larger than the buffer allocates nothing and fails.
    {
        std::vector<BYTE> buffer = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 0, 0};
        CArchive ar(buffer, CArchive::load);
        // The old text must be gone after the failed read, so callers never take a stale value for
        // a loaded one.
        CString s = L"old";
        ar >> s;
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_TRUE(ar.HasFailed());
    }
    // An object of a class that is not the one asked for.
    {
        std::vector<BYTE> buffer;
        {
            // CTestLabel derives from CObject and not from CTestShape, so the kind check refuses
            // it. Without that check the static_cast that callers apply to the result would be
            // wrong.
            CTestLabel label;
            CArchive ar(buffer, CArchive::store);
            ar.WriteObject(&label);
        }
        CArchive ar(buffer, CArchive::load);
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CTestShape)), nullptr);
        EXPECT_TRUE(ar.HasFailed());
    }
    // Objects nested deeper than any real one are refused rather than recursed into.
    {
        std::vector<BYTE> buffer;
        {
            CTestLabel root;
            CTestLabel* pLast = &root;
            // Builds a chain of 101 labels, the root and 100 below it. pLast stays valid because
            // each label is owned by the one before it.
            for (int i = 0; i < 100; ++i) {
                pLast->m_pChild = std::make_unique<CTestLabel>();
                pLast = pLast->m_pChild.get();
            }
            CArchive ar(buffer, CArchive::store);
            ar.WriteObject(&root);
        }
        CArchive ar(buffer, CArchive::load);
        // The whole read gives null, not a chain cut off at the limit.
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CTestLabel)), nullptr);
        EXPECT_TRUE(ar.HasFailed());
    }
}

}  // namespace
