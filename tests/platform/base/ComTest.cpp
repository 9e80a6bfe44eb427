/*
 * Tests the COM layer from the bottom up: GUID text, strings, variants, global memory, streams and
 * drop lists, then the creation of objects through factories. Much of it is about ownership, shown
 * by comparing pointers, counting references or using a copy after its source is gone. The last
 * tests create classes from the in-process class table and from a plug-in opened with dlopen. The
 * registry and the class table outlive a single call, so the plug-in test expects its class to be
 * absent at first and unregisters it at the end.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ComTestInterfaces.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/base/com/Bstr.h"
#include "platform/base/com/CoApi.h"
#include "platform/base/com/ComObject.h"
#include "platform/base/com/ComPtr.h"
#include "platform/base/com/DataObject.h"
#include "platform/base/com/Dispatch.h"
#include "platform/base/com/GlobalMem.h"
#include "platform/base/com/Guid.h"
#include "platform/base/com/ShellInterfaces.h"
#include "platform/base/com/Stream.h"
#include "platform/base/com/Variant.h"

namespace {

// Neighbouring bytes all differ, so a swapped field or byte order shows up in the text.
DEFINE_GUID(kSample, 0x12345678, 0x9ABC, 0xDEF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF);

TEST(GuidTest, TextRoundTripAndMalformedTexts)
{
    // 36 digits and dashes, two braces and the NUL make 39.
    OLECHAR text[39];
    ASSERT_EQ(StringFromGUID2(kSample, text, 39), 39);
    EXPECT_STREQ(text, L"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    // One place short returns 0. The text from the first call must survive this, as it is compared
    // again below.
    EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0);

    LPOLESTR allocated = nullptr;
    ASSERT_EQ(StringFromIID(kSample, &allocated), S_OK);
    EXPECT_STREQ(allocated, text);
    // The callee allocated this text, and the caller has to free it with the task allocator.
    CoTaskMemFree(allocated);

    CLSID back{};
    // Lower-case digits are accepted and give the same GUID.
    ASSERT_EQ(CLSIDFromString(L"{12345678-9abc-def0-0123-456789abcdef}", &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, kSample));
    EXPECT_TRUE(__uuidof(ITestGreeter) == dyvex::ParseGuidText("6B1F3C2A-5D47-4E0B-9A61-2C8D7F4E1A01"));

    // In order: no braces, no closing brace, a letter that is no hex digit, a missing dash with
    // the total length kept at 38, a trailing character, and empty text.
    for (LPCOLESTR bad : {L"12345678-9ABC-DEF0-0123-456789ABCDEF", L"{12345678-9ABC-DEF0-0123-456789ABCDEF",
                          L"{12345678-9ABC-DEF0-0123-456789ABCDEG}", L"{12345678-9ABC-DEF00123-456789ABCDEF0}",
                          L"{12345678-9ABC-DEF0-0123-456789ABCDEF}x", L""}) {
        // Starts from a real value so that the reset to GUID_NULL on failure can be seen.
        CLSID out = kSample;
        EXPECT_EQ(CLSIDFromString(bad, &out), CO_E_CLASSSTRING);
        EXPECT_TRUE(IsEqualGUID(out, GUID_NULL));
        IID iid{};
        EXPECT_EQ(IIDFromString(bad, &iid), E_INVALIDARG);
    }
}

TEST(BstrTest, LengthsNullsAndOwnership)
{
    // A BSTR stores its length, so the NUL in the middle counts as a character like the others.
    const OLECHAR raw[] = {L'a', L'\0', L'b'};
    BSTR s = SysAllocStringLen(raw, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 3u * sizeof(OLECHAR));
    // The terminator lies after the counted characters and is not part of the length of 3.
    EXPECT_EQ(s[3], L'\0');
    EXPECT_EQ(s[2], L'b');
    SysFreeString(s);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    // A null source with a length allocates zeroed characters, whereas SysAllocString returns null
    // for a null source.
    BSTR zeros = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(zeros[0], L'\0');
    EXPECT_EQ(SysStringLen(zeros), 2u);
    // Reallocating from the string itself must copy before freeing.
    ASSERT_TRUE(SysReAllocString(&zeros, L"xyz"));
    // The source points into the string being replaced: two characters from offset 1 of "xyz" are
    // "yz".
    ASSERT_TRUE(SysReAllocStringLen(&zeros, zeros + 1, 2));
    EXPECT_STREQ(zeros, L"yz");
    SysFreeString(zeros);

    CComBSTR a(L"left");
    a += L" right";
    CComBSTR b = a;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == L"left right");
    EXPECT_EQ(b.Length(), 10u);
    BSTR out = nullptr;
    // CopyTo hands out a separate string that the caller must free, while b keeps its own.
    ASSERT_EQ(b.CopyTo(&out), S_OK);
    EXPECT_STREQ(out, L"left right");
    SysFreeString(out);

    BSTR fromString = dyvex::AllocSysString(CString(L"é中"));
    EXPECT_EQ(SysStringLen(fromString), 2u);
    SysFreeString(fromString);
}

// Counts its references, to see who holds what.
class CountedObject final : public IUnknown {
public:
    // Answers for IUnknown alone. A successful query adds a reference for the caller, and a failed
    // one sets the pointer to null.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualGUID(riid, __uuidof(IUnknown))) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Does not delete at zero, because the object lives on the test's stack.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // The initial 1 stands for the test itself, so a count back at 1 means that the other holders
    // have let go.
    ULONG refs = 1;
};

TEST(VariantTest, CopiesOwnWhatTheyHold)
{
    CComVariant text(L"value");
    CComVariant copy(text);
    ASSERT_EQ(copy.vt, VT_BSTR);
    // Two variants sharing one string would both free it, hence the copy needs its own.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_STREQ(copy.bstrVal, L"value");

    CountedObject object;
    {
        // The count goes to 2 here and to 3 with VariantCopy. VariantClear and the end of the
        // scope then bring it back to 1.
        CComVariant held(static_cast<IUnknown*>(&object));
        EXPECT_EQ(object.refs, 2u);
        VARIANT other;
        VariantInit(&other);
        ASSERT_EQ(VariantCopy(&other, &held), S_OK);
        EXPECT_EQ(object.refs, 3u);
        VariantClear(&other);
        EXPECT_EQ(other.vt, VT_EMPTY);
    }
    EXPECT_EQ(object.refs, 1u);

    CComVariant yes(true);
    EXPECT_EQ(yes.vt, VT_BOOL);
    // A true VARIANT_BOOL is -1, with all bits set, and not 1.
    EXPECT_EQ(yes.boolVal, -1);

    CComVariant number(42);
    // Converts in place, replacing both the type and the value held.
    ASSERT_EQ(number.ChangeType(VT_BSTR), S_OK);
    EXPECT_STREQ(number.bstrVal, L"42");
    ASSERT_EQ(number.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(number.lVal, 42);
    CComVariant word(L"forty");
    // A failed conversion leaves the variant as it was, still a string.
    EXPECT_EQ(word.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(word.vt, VT_BSTR);
}

TEST(VariantTest, SafeArrayOfStrings)
{
    // Three elements from lower bound 1 are numbered 1 to 3, which makes 4 and 0 the nearest bad
    // indexes tried below.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(sa, nullptr);
    LONG lower = 0, upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(sa, 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(sa, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(SafeArrayGetDim(sa), 1u);

    CComBSTR item(L"second");
    LONG index = 2;
    ASSERT_EQ(SafeArrayPutElement(sa, &index, item.m_str), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(sa, &index, &out), S_OK);
    EXPECT_STREQ(out, L"second");
    // The array keeps a copy of what is put in and gives out a copy on reading, so item and out
    // are freed independently.
    EXPECT_NE(out, item.m_str);
    SysFreeString(out);
    index = 4;
    EXPECT_EQ(SafeArrayPutElement(sa, &index, item.m_str), DISP_E_BADINDEX);
    index = 0;
    EXPECT_EQ(SafeArrayGetElement(sa, &index, &out), DISP_E_BADINDEX);

    // An array inside a variant is copied deeply and freed with it.
    VARIANT v;
    VariantInit(&v);
    // From here the variant owns the array, and so no separate destroy call follows.
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = sa;
    CComVariant copy(v);
    index = 2;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &out), S_OK);
    EXPECT_STREQ(out, L"second");
    SysFreeString(out);
    // Frees the array and its strings. The copy frees its own array when it goes out of scope.
    VariantClear(&v);
}

TEST(GlobalMemTest, LocksSizesAndStaleHandles)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    char* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0);
    // Locking again returns the same address and raises the lock count, which GlobalFlags reports
    // as 2.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h), 2u);
    // A locked movable block keeps its address, so growing it fails.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), nullptr);
    // With two locks held, the first unlock returns TRUE because one remains. The second returns
    // FALSE with NO_ERROR, meaning that the block is now unlocked, and the third returns FALSE
    // with ERROR_NOT_LOCKED. Callers must read the last error to tell the two FALSE results apart.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    // Once unlocked the block may grow, and the handle stays the same even if the memory moves.
    ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 64u);
    // GlobalFree returns null on success and the handle itself on failure, so freeing twice is
    // reported.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(h), nullptr);

    HGLOBAL fixed = GlobalAlloc(GPTR, 4);
    // The handle of a fixed block is its address, so locking gives back the same value.
    EXPECT_EQ(GlobalLock(fixed), fixed);
    EXPECT_EQ(GlobalHandle(fixed), fixed);
    GlobalFree(fixed);
}

TEST(StreamTest, WriteSeekReadOverAGlobalBlock)
{
    CComPtr<IStream> stream;
    // A null handle makes the stream allocate its own block, and TRUE ties that block's life to
    // the stream. The test therefore does not free the handle it fetches further down.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    ASSERT_EQ(stream->Write("hello world", 11, &written), S_OK);
    EXPECT_EQ(written, 11u);
    LARGE_INTEGER move{};
    // Writing left the position at 11. Moving to 6 leaves 11 - 6 = 5 bytes to read.
    move.QuadPart = 6;
    ULARGE_INTEGER pos{};
    ASSERT_EQ(stream->Seek(move, STREAM_SEEK_SET, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    char buffer[16] = {};
    ULONG read = 0;
    // Asking for 16 bytes with 5 left still returns S_OK, so only the count tells how much
    // arrived.
    ASSERT_EQ(stream->Read(buffer, sizeof(buffer), &read), S_OK);
    EXPECT_EQ(read, 5u);
    EXPECT_STREQ(buffer, "world");
    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
    // The block may be larger than the data written, hence a lower bound and not an exact size.
    EXPECT_GE(GlobalSize(block), 11u);

    // A stream over existing data reads it from the start, and leaves the block to
    // its owner when told so.
    HGLOBAL own = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(own), "abc", 3);
    GlobalUnlock(own);
    {
        // The scope releases the reader before the block is checked, to show that FALSE left it
        // alive.
        CComPtr<IStream> reader;
        ASSERT_EQ(CreateStreamOnHGlobal(own, FALSE, &reader), S_OK);
        STATSTG st{};
        // STATFLAG_NONAME leaves out the name, which the caller would otherwise have to free.
        ASSERT_EQ(reader->Stat(&st, STATFLAG_NONAME), S_OK);
        EXPECT_EQ(st.cbSize.QuadPart, 3u);
        char three[4] = {};
        ASSERT_EQ(reader->Read(three, 3, &read), S_OK);
        EXPECT_STREQ(three, "abc");
    }
    EXPECT_EQ(GlobalSize(own), 3u);
    GlobalFree(own);
}

// Copies the whole block by its size and not up to a NUL, so that embedded and trailing zeros take
// part in the comparison.
std::string BlockBytes(HGLOBAL h)
{
    std::string bytes(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    return bytes;
}

// Turns raw bytes into a drop handle without going through BuildHDrop, so a test can supply
// malformed blocks. The caller ends its life with DragFinish.
HDROP HandMadeDrop(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return HDropFromGlobal(h);
}

// Gives the four bytes in the machine's own order. The expected blocks also spell out UTF-16 low
// byte first, so they assume a little-endian machine.
std::string Dword(DWORD v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

TEST(DropFilesTest, ByteExactLayout)
{
    POINT pt{5, -7};
    HDROP drop = dyvex::BuildHDrop({CString(L"/a/b"), CString(L"/x/\x00E9\U0001D11E")}, pt);
    ASSERT_NE(drop, nullptr);
    // The header is five 4-byte fields: the offset of the names (20, its own size), the point's x
    // and y, the non-client flag and the wide flag.
    std::string expected = Dword(20) + Dword(5) + Dword(static_cast<DWORD>(-7)) + Dword(0) + Dword(1);
    expected += std::string("/\0a\0/\0b\0\0\0", 10);
    // U+1D11E is stored as the pair D834 DD1E. Its first byte is written \x34 because a plain 4
    // after \0 would be read as part of an octal escape. Four characters, the pair and the NUL
    // make 8 + 4 + 2 = 14 bytes.
    expected += std::string("/\0x\0/\0\xE9\0\x34\xD8\x1E\xDD\0\0", 14);
    // An empty name ends the list.
    expected += std::string("\0\0", 2);
    EXPECT_EQ(BlockBytes(GlobalFromHDrop(drop)), expected);

    // The index 0xFFFFFFFF asks for the number of names, and a null buffer asks for the length of
    // one name without its NUL.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 5u); // the pair is one character
    WCHAR name[MAX_PATH];
    EXPECT_EQ(DragQueryFileW(drop, 1, name, MAX_PATH), 5u);
    EXPECT_STREQ(name, L"/x/\x00E9\U0001D11E");
    // Room for 3 holds two characters and the NUL, so "/a/b" is cut to "/a" and the call returns
    // 2.
    EXPECT_EQ(DragQueryFileW(drop, 0, name, 3), 2u);
    EXPECT_STREQ(name, L"/a");
    EXPECT_EQ(DragQueryFileW(drop, 2, name, MAX_PATH), 0u);
    POINT back{};
    EXPECT_TRUE(DragQueryPoint(drop, &back));
    EXPECT_EQ(back.x, 5);
    EXPECT_EQ(back.y, -7);
    DragFinish(drop);
}

TEST(DropFilesTest, BlocksFromOutside)
{
    // Names end at the first empty one or at the end of the block. In the unterminated case the
    // odd last byte is half a character and is dropped, which leaves "cd". In the narrow case the
    // wide flag is 0, so names are single bytes in the ANSI code page, where 0xE9 is the accented
    // e. An offset beyond the block or an incomplete header gives no names.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::wstring> names;
    } cases[] = {
        // The clipboard's own block: 8 bytes of slack after the list.
        {"slack", Dword(20) + Dword(0) + Dword(0) + Dword(0) + Dword(1) + std::string("c\0:\0\0\0\0\0", 8) +
                      std::string(8, '\0'),
         {L"c:"}},
        // No terminator at all: the names end with the block.
        {"unterminated", Dword(20) + Dword(0) + Dword(0) + Dword(0) + Dword(1) + std::string("a\0\0\0c\0d\0e", 9),
         {L"a", L"cd"}},
        {"narrow", Dword(20) + Dword(0) + Dword(0) + Dword(1) + Dword(0) + std::string("one\0t\xe9\0\0", 8),
         {L"one", L"t\x00E9"}},
        {"offset past the end", Dword(99) + Dword(0) + Dword(0) + Dword(0) + Dword(1), {}},
        {"short header", std::string("\x14\0\0\0", 4), {}},
    };
    for (const auto& c : cases) {
        // Adds the name of the case to a failure message, since the same checks run for each one.
        SCOPED_TRACE(c.what);
        HDROP drop = HandMadeDrop(c.bytes);
        ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), c.names.size());
        for (UINT i = 0; i < c.names.size(); ++i) {
            WCHAR name[MAX_PATH];
            DragQueryFileW(drop, i, name, MAX_PATH);
            EXPECT_EQ(std::wstring(name), c.names[i]);
        }
        DragFinish(drop);
    }
}

TEST(DropFilesTest, DataObjectHandsOutCopies)
{
    HDROP drop = dyvex::BuildHDrop({CString(L"/one")}, POINT{0, 0});
    CComPtr<IDataObject> data;
    ASSERT_EQ(dyvex::CreateSingleFormatDataObject(CF_HDROP, GlobalFromHDrop(drop), &data), S_OK);
    // An index of -1 asks for the whole content, and the last field asks for it as a global block.
    FORMATETC fmt = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&fmt, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(dyvex::ReadHDrop(HDropFromGlobal(medium.hGlobal)), std::vector<CString>{CString(L"/one")});
    // The medium returned by GetData belongs to the caller, who has to release it.
    ReleaseStgMedium(&medium);
    FORMATETC text = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // The object holds one format and turns down a request for another.
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
}

TEST(ShellInterfacesTest, PathRecords)
{
    PIDLIST_ABSOLUTE pidl = ILCreateFromPathW(L"/home/user/d\x00E9j\x00E0");
    ASSERT_NE(pidl, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
    EXPECT_STREQ(path, L"/home/user/d\x00E9j\x00E0");
    PIDLIST_ABSOLUTE clone = ILClone(pidl);
    // The original is freed before the clone is read, so the clone has to hold its own bytes.
    ILFree(pidl);
    EXPECT_EQ(dyvex::PathFromIDList(clone), CString(L"/home/user/d\x00E9j\x00E0"));
    ILFree(clone);

    // The slash makes this MAX_PATH + 1 characters, too long for a MAX_PATH buffer even without a
    // NUL. The call fails and leaves an empty string, not a cut path.
    std::wstring longPath = L"/" + std::wstring(MAX_PATH, L'x');
    PIDLIST_ABSOLUTE big = ILCreateFromPathW(longPath.c_str());
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListW(big, path));
    EXPECT_EQ(path[0], L'\0');
    ILFree(big);
    EXPECT_EQ(MAKE_HRESULT(SEVERITY_SUCCESS, 0, 2), 2);
}

// --- Classes, factories and the test plug-in -----------------------------------------

DEFINE_GUID(CLSID_LocalCounter, 0x6B1F3C2A, 0x5D47, 0x4E0B, 0x9A, 0x61, 0x2C, 0x8D, 0x7F, 0x4E, 0x1A, 0x20);

// A counter created inside the test program, with no registry entry. It counts from 100, so the
// first call gives 101. Only ITestCounter is in its map, so asking it for ITestGreeter fails.
class CLocalCounter : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CLocalCounter, &CLSID_LocalCounter>,
                      public ITestCounter {
public:
    BEGIN_COM_MAP(CLocalCounter)
        COM_INTERFACE_ENTRY(ITestCounter)
    END_COM_MAP()
    STDMETHOD(Next)(LONG* value) override
    {
        *value = 100 + ++m_n;
        return S_OK;
    }

private:
    LONG m_n = 0;
};

// Reads a text value, with a null value name meaning the key's default value. A missing key and a
// missing value give different marker texts, so that a test can tell which of the two is gone.
std::wstring ReadString(HKEY root, LPCWSTR key, LPCWSTR value)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return L"<no key>";
    // The zeroed buffer ends the text even if the stored data has no terminator of its own,
    // provided that it does not fill the buffer.
    WCHAR buffer[1024] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    LSTATUS status = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(h);
    return status == ERROR_SUCCESS ? std::wstring(buffer) : L"<no value>";
}

bool KeyExists(HKEY root, LPCWSTR key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

TEST(CoApiTest, ClassTableComesFirstAndRevokes)
{
    CComPtr<IClassFactory> factory;
    // The factory calls the given creation function and counts its use against this module.
    ASSERT_EQ(dyvex::CreateClassFactory(&CLocalCounter::CreateInstance, &dyvex::ThisModuleCounts(),
                                        __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_LocalCounter, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    EXPECT_NE(cookie, 0u);

    CComPtr<ITestCounter> counter;
    ASSERT_EQ(counter.CoCreateInstance(CLSID_LocalCounter), S_OK);
    LONG n = 0;
    counter->Next(&n);
    EXPECT_EQ(n, 101);
    // A failed query leaves the smart pointer empty.
    CComQIPtr<ITestGreeter> notAGreeter(counter.p);
    EXPECT_FALSE(notAGreeter);

    // A non-null outer object asks for aggregation, which this factory refuses. The result pointer
    // starts at 1 so that its reset to null can be seen.
    IUnknown* outer = counter;
    void* raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_LocalCounter, outer, CLSCTX_ALL, __uuidof(ITestCounter), &raw),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(raw, nullptr);

    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    // The cookie is good for one revocation. After it, creation fails although the test still
    // holds the factory.
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_LocalCounter, nullptr, CLSCTX_ALL, __uuidof(ITestCounter), &raw),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(raw, nullptr);
}

TEST(CoApiTest, RegisteredPathMustBeAbsolute)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (L"CLSID\\" + dyvex::GuidToString(kSample) + L"\\InProcServer32"), 0,
                              nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const WCHAR relative[] = L"libsomething.so";
    // The size is in bytes and includes the terminator.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(relative), sizeof(relative));
    RegCloseKey(key);
    void* raw = nullptr;
    // A bare file name is refused, so a registered server is not looked up along the library
    // search path.
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_ALL, __uuidof(IUnknown), &raw), CO_E_DLLNOTFOUND);
    EXPECT_EQ(raw, nullptr);
}

// Opens the plug-in directly and looks up its four entry points, so that tests can call them
// without the registry. The pointers are valid only while m_library is open.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps
        // the plug-in's symbols from satisfying those of other libraries.
        m_library = dlopen(DYVEX_TEST_COM_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(m_library, "DllCanUnloadNow"));
        m_getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(m_library, "DllGetClassObject"));
        // Registering and unregistering take no arguments and return an HRESULT, as
        // DllCanUnloadNow does, so its pointer type serves for them too.
        m_register = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(m_library, "DllRegisterServer"));
        m_unregister = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(m_library, "DllUnregisterServer"));
        ASSERT_TRUE(m_canUnload && m_getClassObject && m_register && m_unregister);
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when there may be no library to
        // close.
        if (m_library)
            dlclose(m_library);
    }

    void* m_library = nullptr;
    LPFNCANUNLOADNOW m_canUnload = nullptr;
    LPFNGETCLASSOBJECT m_getClassObject = nullptr;
    LPFNCANUNLOADNOW m_register = nullptr;
    LPFNCANUNLOADNOW m_unregister = nullptr;
};

TEST_F(PluginTest, InterfaceMapAndCounts)
{
    void* raw = nullptr;
    EXPECT_EQ(m_getClassObject(kSample, __uuidof(IClassFactory), &raw), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(raw, nullptr);

    CComPtr<IClassFactory> factory;
    ASSERT_EQ(m_getClassObject(CLSID_TestGreeter, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    // S_FALSE means that the module must stay loaded.
    EXPECT_EQ(m_canUnload(), S_FALSE); // the factory is alive

    CComPtr<ITestGreeter> greeter;
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(ITestGreeter), reinterpret_cast<void**>(&greeter)), S_OK);
    // With the factory gone, the object alone keeps the module in use.
    factory.Release();
    EXPECT_EQ(m_canUnload(), S_FALSE); // the object is alive

    CComBSTR greeting;
    ASSERT_EQ(greeter->Greet(L"Ada", &greeting), S_OK);
    EXPECT_TRUE(greeting == L"Hello, Ada");

    // The first three are answered by the greeter and the last two are not. IClassFactory belongs
    // to the factory, not to the object it makes.
    const struct {
        const IID* iid;
        HRESULT result;
    } table[] = {
        {&__uuidof(IUnknown), S_OK},
        {&__uuidof(ITestGreeter), S_OK},
        {&__uuidof(ITestCounter), S_OK},
        {&__uuidof(IDispatch), E_NOINTERFACE},
        {&__uuidof(IClassFactory), E_NOINTERFACE},
    };
    for (const auto& row : table) {
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(greeter->QueryInterface(*row.iid, &p), row.result) << dyvex::GuidToString(*row.iid).GetString();
        // A successful query added a reference. Without this release the module would still count
        // as in use at the end.
        if (SUCCEEDED(row.result))
            static_cast<IUnknown*>(p)->Release();
        else
            EXPECT_EQ(p, nullptr);
    }

    // One identity, whichever interface it is reached from.
    CComQIPtr<ITestCounter> counter(greeter.p);
    ASSERT_TRUE(counter);
    LONG n = 0;
    counter->Next(&n);
    counter->Next(&n);
    EXPECT_EQ(n, 2);
    // Compares the objects behind the two interfaces, whose pointers may differ.
    EXPECT_TRUE(greeter.IsEqualObject(counter));

    // The counter still refers to the same object, so the module stays in use until that is
    // released as well.
    greeter.Release();
    EXPECT_EQ(m_canUnload(), S_FALSE);
    counter.Release();
    EXPECT_EQ(m_canUnload(), S_OK);

    // A lock keeps the module loaded with no object alive.
    ASSERT_EQ(m_getClassObject(CLSID_TestGreeter, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(TRUE);
    factory.Release();
    EXPECT_EQ(m_canUnload(), S_FALSE);
    ASSERT_EQ(m_getClassObject(CLSID_TestGreeter, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    // The lock count belongs to the module and not to a factory, so a second factory can undo the
    // lock taken through the first.
    factory->LockServer(FALSE);
    factory.Release();
    EXPECT_EQ(m_canUnload(), S_OK);
}

TEST_F(PluginTest, RegisterCreateThroughTheRegistryUnregister)
{
    void* raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestGreeter), &raw),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(raw, nullptr);

    // A leftover of an earlier registration goes, since the key is force-removed.
    HKEY stale = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\DyvexTest\\Greeter\\Old", 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_WRITE, nullptr, &stale, nullptr);
    RegCloseKey(stale);

    ASSERT_EQ(m_register(), S_OK);
    // The key names the class by its GUID in braces, the form that GuidToString gives.
    std::wstring clsidKey = L"CLSID\\" + std::wstring(dyvex::GuidToString(CLSID_TestGreeter).GetString());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, clsidKey.c_str(), nullptr), L"Test Greeter");
    std::wstring serverKey = clsidKey + L"\\InProcServer32";
    // The registered text is the plug-in's own full path, which is what lets CoCreateInstance find
    // it.
    EXPECT_EQ(dyvex::PathToNative(CString(ReadString(HKEY_CLASSES_ROOT, serverKey.c_str(), nullptr).c_str())),
              std::string(DYVEX_TEST_COM_PLUGIN));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, serverKey.c_str(), L"ThreadingModel"), L"Apartment");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\DyvexTest\\Greeter\\Old"));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, L"Software\\DyvexTest", L"Shared"),
              dyvex::PathFromNative(std::string(DYVEX_TEST_COM_PLUGIN)).GetString() + std::wstring(L",1"));

    {
        // Creation now goes through the registry. It reaches the library that the fixture already
        // has open, so m_canUnload sees the new object. The scope releases that object before the
        // next check.
        CComPtr<ITestGreeter> greeter;
        ASSERT_EQ(greeter.CoCreateInstance(CLSID_TestGreeter), S_OK);
        CComBSTR greeting;
        ASSERT_EQ(greeter->Greet(L"Bo", &greeting), S_OK);
        EXPECT_TRUE(greeting == L"Hello, Bo");
        EXPECT_EQ(m_canUnload(), S_FALSE);
    }
    EXPECT_EQ(m_canUnload(), S_OK);
    // Lets go of servers that report being unused. The fixture's own handle keeps the library
    // open, so m_unregister can still be called.
    CoFreeUnusedLibraries();

    ASSERT_EQ(m_unregister(), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, clsidKey.c_str()));
    // Only the class's own key is removed, and the parent shared with other classes stays.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\DyvexTest\\Greeter"));
    // The shared key stays, without the value.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, L"Software\\DyvexTest", L"Shared"), L"<no value>");
    // Unregistering twice finds nothing left to remove, which is no failure.
    EXPECT_EQ(m_unregister(), S_OK);
    raw = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestGreeter), &raw),
              REGDB_E_CLASSNOTREG);
}

} // namespace
