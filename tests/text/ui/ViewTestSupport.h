// A buffer whose screen lines are its text lines, one to one, for the view tests.
#pragma once

#include <initializer_list>

#include "text/BaseTextBuffer.h"
#include "text/TextBufferServices.h"

namespace dyvex::test {

class IdentityRows : public IPairRowMapper {
public:
    IdentityRows() { SetPairRowMapper(this); }
    ~IdentityRows() override { SetPairRowMapper(nullptr); }
    int RowToLine(CObjectPair*, int, int row) override { return row; }
    int LineToRow(CObjectPair*, int, int line) override { return line; }
    static CObjectPair* Owner() { return reinterpret_cast<CObjectPair*>(&s_owner); }

private:
    static inline int s_owner = 0;
};

inline void FillBuffer(CBaseTextBuffer& buffer, std::initializer_list<const wchar_t*> lines)
{
    buffer.FreeAll(true);
    for (const wchar_t* text : lines) {
        buffer.InsertLine(text, -1, -1, false);
        buffer.AddScreenLine(IdentityRows::Owner());
    }
}

inline void FillBufferN(CBaseTextBuffer& buffer, int count, const wchar_t* (*make)(int, CString&))
{
    buffer.FreeAll(true);
    CString scratch;
    for (int i = 0; i < count; ++i) {
        buffer.InsertLine(make(i, scratch), -1, -1, false);
        buffer.AddScreenLine(IdentityRows::Owner());
    }
}

} // namespace dyvex::test

namespace dyvex::test {
// Key codes of the harness's key injection (the toolkit's numbers).
enum : int {
    kKeyBackspace = 0x01000003,
    kKeyDelete = 0x01000007,
    kKeyHome = 0x01000010,
    kKeyEnd = 0x01000011,
    kKeyLeft = 0x01000012,
    kKeyUp = 0x01000013,
    kKeyRight = 0x01000014,
    kKeyDown = 0x01000015,
    kKeyPageUp = 0x01000016,
    kKeyPageDown = 0x01000017,
};
} // namespace dyvex::test
