// The records a text buffer keeps its file in: CText (the characters of one line),
// CLineInfo (a text line with its change marks and parser results), the screen-line
// record, the flag sets, the run-splicing routine and three token-class tests.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"

// The node of the compare tree that owns a row; defined by the matching engine.
class CObjectPair;

// Inserts (count > 0, zero-filled) or removes (count < 0) a run of characters at
// position of a heap array whose used size and capacity the caller keeps. Growth takes
// the smallest multiple of step strictly above the new size (step < 1 means 64).
void SpliceCharArray(std::unique_ptr<wchar_t[]>& array, int& size, int& capacity, int count, int position, int step);

// The characters of one line, always terminated once allocated. Move-only: a line either
// owns its characters or shows a run of a larger store that its buffer keeps (the lines
// of a loaded file until they are edited), so a file of many lines costs one allocation,
// not one per line.
class CText {
public:
    CText() = default;
    CText(CText&& other) noexcept
        : m_text(other.m_text), m_length(other.m_length), m_capacity(other.m_capacity), m_allocated(other.m_allocated)
    {
        other.Forget();
    }
    CText& operator=(CText&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_text = other.m_text;
            m_length = other.m_length;
            m_capacity = other.m_capacity;
            m_allocated = other.m_allocated;
            other.Forget();
        }
        return *this;
    }
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;
    ~CText() { Release(); }

    // Frees the characters; length and capacity become 0.
    void Clear();

    // A length of -1 measures up to the terminator; a null text is empty. The capacity
    // is (n + 1) / 16 * 16 + 16; only the text and its terminator are allocated until
    // an append needs more.
    void SetText(const wchar_t* text, int length);
    // Shows length characters of a store the caller keeps alive and unchanged for as long
    // as this text shows them; text[length] must be 0. The capacity is that of SetText;
    // the first change that needs more room than the characters copies them.
    void SetView(wchar_t* text, int length);
    void AppendText(const wchar_t* text, int length);
    void Truncate(int index);
    // The characters from index on, in a new array without terminator (null and 0 when
    // there are none); with truncate the text is then cut at index.
    void CopyTail(int index, bool truncate, std::unique_ptr<wchar_t[]>& tail, int& count);

    const wchar_t* GetText() const { return m_text ? m_text : L""; }
    int GetLength() const { return m_length; }
    int GetCapacity() const { return m_capacity; }
    bool IsAllocated() const { return m_text != nullptr; }
    // Whether the characters are a run of a store kept elsewhere.
    bool IsView() const { return m_text && m_allocated == 0; }

protected:
    void Release()
    {
        if (m_allocated > 0)
            delete[] m_text;
    }
    void Forget()
    {
        m_text = nullptr;
        m_length = m_capacity = m_allocated = 0;
    }

    wchar_t* m_text = nullptr;
    int m_length = 0;
    int m_capacity = 0;
    // The characters allocated. A text set whole is allocated to its size, as most lines
    // of a loaded file are never edited; the first append that does not fit allocates
    // the capacity. 0 with characters: a view, which owns nothing.
    int m_allocated = 0;
};

// Bits of a text line's flags.
enum TLineFlag : DWORD {
    kLineComment = 0x08,      // the lexer classifies the line as comment
    kLineBlank = 0x10,        // the lexer classifies the line as blank
    kLineChanged = 0x20,      // changed since the last save
    kLineChangedSaved = 0x40, // changed, and that state is saved
    kLineNoLineEnd = 0x80,    // no line end follows: a cut long line continues
};

// Upper bits of a screen line's flags.
enum TScreenLineFlag : DWORD {
    kScreenLineGap = 0x400000,
    kScreenLineEqualNormalised = 0x2000000, // row kind 1
    kScreenLineOneSide = 0x800000,          // row kind 2
    kScreenLineChanged = 0x4000000,         // row kind 3
    kScreenLineGapOnKind4 = 0x8400000,      // three-way: a gap on a row of kind 4
};

// One text line of a buffer.
class CLineInfo : public CText {
public:
    CLineInfo() = default;
    CLineInfo(CLineInfo&&) noexcept = default;
    CLineInfo& operator=(CLineInfo&&) noexcept = default;

    void Clear();
    // 0x20 cleared, 0x40 set, the saved count becomes the modification count.
    void MarkSaved();

    DWORD m_dwFlags = 0;
    int m_nModifyCount = 0;
    int m_nSavedModifyCount = 0;
    CObjectPair* m_pOwner = nullptr;
    int m_nMatchingBraceLine = -1;
    // Small values (a lexer state; 0, 8, 9 or 10), kept narrow so that a record of a
    // large file stays small.
    std::int16_t m_nEndState = 0;
    std::int16_t m_nLineMark = 0; // 8 comment only, 9 more opening braces, 10 more closing
};

// Token-class tests over a TTokenType, shared by the code parsers.
inline bool IsCommentToken(int type) { return type >= 5 && type <= 9; }
inline bool IsWordOrPreprocessorToken(int type) { return (type >= 2 && type <= 5) || (type >= 21 && type <= 23); }
inline bool IsOperatorOrBracketToken(int type) { return type == 11 || type == 17 || type == 18; }
