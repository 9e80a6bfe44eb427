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
