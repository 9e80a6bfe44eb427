// CArchive: a byte-buffer archive for the Serialize members of the program's classes.
// Values are written little-endian at fixed widths, so a buffer reads back the same on
// every machine; nothing outside the program reads these buffers.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CObject;
struct CRuntimeClass;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Storing appends to the buffer; loading reads it from its start.
    CArchive(std::vector<BYTE>& buffer, UINT nMode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsStoring() const { return m_nMode == store; }
    BOOL IsLoading() const { return m_nMode == load; }
    // TRUE when a load has read everything.
    BOOL IsBufferEmpty() const { return m_nReadPos >= m_buffer.size(); }
    // A load past the end, a wrong class or a wrong schema marks the archive failed;
    // what could not be read reads as zero or empty.
    BOOL HasFailed() const { return m_bFailed; }

    void Write(const void* lpBuf, UINT nMax);
    UINT Read(void* lpBuf, UINT nMax);

    // The schema of the object being read, once: a second call gives (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Objects are stored with their class name and schema, and read back by creating
    // the class by name; the class read must derive from pClassRefRequested.
    void WriteObject(const CObject* pOb);
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);

    CArchive& operator<<(bool b) { return PutUnsigned(b ? 1u : 0u, 1); }
    CArchive& operator<<(char ch) { return PutUnsigned(static_cast<unsigned char>(ch), 1); }
    CArchive& operator<<(unsigned char by) { return PutUnsigned(by, 1); }
    CArchive& operator<<(short w) { return PutUnsigned(static_cast<unsigned short>(w), 2); }
    CArchive& operator<<(unsigned short w) { return PutUnsigned(w, 2); }
    CArchive& operator<<(wchar_t ch) { return PutUnsigned(static_cast<unsigned long long>(ch), 4); }
    CArchive& operator<<(int i) { return PutUnsigned(static_cast<unsigned int>(i), 4); }
    CArchive& operator<<(unsigned int u) { return PutUnsigned(u, 4); }
    CArchive& operator<<(long l) { return PutUnsigned(static_cast<unsigned long long>(l), 8); }
    CArchive& operator<<(unsigned long ul) { return PutUnsigned(ul, 8); }
    CArchive& operator<<(long long ll) { return PutUnsigned(static_cast<unsigned long long>(ll), 8); }
    CArchive& operator<<(unsigned long long ull) { return PutUnsigned(ull, 8); }
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(const CString& s);
    // Without these a string literal would convert to bool.
    CArchive& operator<<(LPCWSTR psz) { return *this << CString(psz); }
    CArchive& operator<<(LPCSTR psz) = delete;
    CArchive& operator<<(const CObject* pOb)
    {
        WriteObject(pOb);
        return *this;
    }

    CArchive& operator>>(bool& b);
    CArchive& operator>>(char& ch) { return GetInto(ch, 1); }
    CArchive& operator>>(unsigned char& by) { return GetInto(by, 1); }
    CArchive& operator>>(short& w) { return GetInto(w, 2); }
    CArchive& operator>>(unsigned short& w) { return GetInto(w, 2); }
    CArchive& operator>>(wchar_t& ch) { return GetInto(ch, 4); }
    CArchive& operator>>(int& i) { return GetInto(i, 4); }
    CArchive& operator>>(unsigned int& u) { return GetInto(u, 4); }
    CArchive& operator>>(long& l) { return GetInto(l, 8); }
    CArchive& operator>>(unsigned long& ul) { return GetInto(ul, 8); }
    CArchive& operator>>(long long& ll) { return GetInto(ll, 8); }
    CArchive& operator>>(unsigned long long& ull) { return GetInto(ull, 8); }
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(CString& s);

private:
    CArchive& PutUnsigned(unsigned long long value, int nBytes);
    unsigned long long GetUnsigned(int nBytes);
    template <class T>
    CArchive& GetInto(T& value, int nBytes)
    {
        value = static_cast<T>(GetUnsigned(nBytes));
        return *this;
    }

    std::vector<BYTE>& m_buffer;
    UINT m_nMode;
    std::size_t m_nReadPos = 0;
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    int m_nObjectDepth = 0;
    bool m_bFailed = false;
};
