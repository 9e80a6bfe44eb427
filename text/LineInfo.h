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
        : m_text(other.m_text), m_length(other.m_length), m_owned(other.m_owned), m_full(other.m_full)
    {
        other.Forget();
    }
    CText& operator=(CText&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_text = other.m_text;
            m_length = other.m_length;
            m_owned = other.m_owned;
            m_full = other.m_full;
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
    // Inline: a file's load sets one view a line.
    void SetView(wchar_t* text, int length)
    {
        Release();
        m_text = text;
        m_length = text ? length : 0;
        m_owned = m_full = false;
    }
    void AppendText(const wchar_t* text, int length);
    void Truncate(int index);
    // The characters from index on, in a new array without terminator (null and 0 when
    // there are none); with truncate the text is then cut at index.
    void CopyTail(int index, bool truncate, std::unique_ptr<wchar_t[]>& tail, int& count);

    const wchar_t* GetText() const { return m_text ? m_text : L""; }
    int GetLength() const { return m_length; }
    // An owned text keeps its capacity with its characters; a view's follows the rule
    // of a text set whole.
    int GetCapacity() const { return m_owned ? HeaderOf(m_text)->capacity : m_text ? CapacityOfSet(m_length) : 0; }
    bool IsAllocated() const { return m_text != nullptr; }
    // Whether the characters are a run of a store kept elsewhere.
    bool IsView() const { return m_text && !m_owned; }

protected:
    // Two counts an owned text keeps in front of its characters, for the line that
    // needs them (its edit counts): most lines of a large file are views that are never
    // edited, and a record without them stays small. A view reads them as 0.
    struct TKeptCounts {
        int first = 0;
        int second = 0;
    };
    TKeptCounts GetKeptCounts() const { return m_owned ? HeaderOf(m_text)->counts : TKeptCounts{}; }
    // A view takes its own characters first, when the counts are not both 0.
    void SetKeptCounts(TKeptCounts counts);

    void Release()
    {
        if (m_owned)
            Free(m_text);
    }
    void Forget()
    {
        m_text = nullptr;
        m_length = 0;
        m_owned = m_full = false;
    }

private:
    // What an owned text keeps in front of its characters: the counts, and its capacity,
    // which only a text that was appended to or cut needs.
    struct THeader {
        TKeptCounts counts;
        int capacity = 0;
    };
    // The capacity of a text of this length set whole.
    static int CapacityOfSet(int length) { return (length + 1) / 16 * 16 + 16; }
    // An owned text: room for chars characters behind its header, whose counts start at
    // 0 and whose capacity is the caller's.
    static wchar_t* Allocate(int chars, int capacity);
    static void Free(wchar_t* chars);
    static THeader* HeaderOf(wchar_t* chars) { return reinterpret_cast<THeader*>(chars) - 1; }
    // Moves the characters to an owned allocation of chars characters (at least the
    // text and its terminator), zero-filled past them, of that capacity; the kept counts
    // come along.
    void Reallocate(int chars, bool full, int capacity);
    // A view takes its own characters before it is changed in place.
    void OwnCharacters()
    {
        if (IsView())
            Reallocate(m_length + 1, false, GetCapacity());
    }

    wchar_t* m_text = nullptr;
    // Lines are far shorter than 2^29 characters: the loader cuts them at its limit.
    int m_length : 30 = 0;
    // Whether the characters are allocated here (not a view of a store kept elsewhere),
    // and, if so, whether the allocation holds the whole capacity. A text set whole is
    // allocated to its size, as most lines are never edited; the first append
    // allocates the capacity.
    bool m_owned : 1 = false;
    bool m_full : 1 = false;
};
// 12 bytes of a pointer and a length: a line record reuses the rest of its 16.
static_assert(sizeof(void*) != 8 || sizeof(CText) == 16);

// Bits of a text line's flags.
enum TLineFlag : DWORD {
    kLineComment = 0x08,      // the lexer classifies the line as comment
    kLineBlank = 0x10,        // the lexer classifies the line as blank
    kLineChanged = 0x20,      // changed since the last save
    kLineChangedSaved = 0x40, // changed, and that state is saved
    kLineNoLineEnd = 0x80,    // no line end follows: a cut long line continues
    // The line end the file holds after the line, where it is not the buffer's own
    // (a file of mixed line ends); none of these bits: the buffer's line end.
    kLineOwnEndCrLf = 0x100,
    kLineOwnEndLf = 0x200,
    kLineOwnEndCr = 0x300,
    kLineOwnEndMask = 0x300,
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

    // How often the line was changed since it was read, less the changes undone, and
    // that count at the last save. Kept with the line's own characters: a line whose
    // count is set takes its own copy of them.
    int GetModifyCount() const { return GetKeptCounts().first; }
    int GetSavedModifyCount() const { return GetKeptCounts().second; }
    void SetModifyCounts(int modifyCount, int savedModifyCount) { SetKeptCounts({modifyCount, savedModifyCount}); }

    // Where the buffer keeps the pair that owns the line (CBaseTextBuffer::GetLineOwner):
    // 4 bytes where a pointer takes 8, on a record every line of a file has. 0 is none.
    std::uint32_t m_nOwnerPlace = 0;
    int m_nMatchingBraceLine = -1;
    // The TLineFlag bits; every one of them lies in the low 16 bits.
    std::uint16_t m_dwFlags = 0;
    // Small values (a lexer state; 0, 8, 9 or 10), kept narrow so that a record of a
    // large file stays small.
    std::int8_t m_nEndState = 0;
    std::int8_t m_nLineMark = 0; // 8 comment only, 9 more opening braces, 10 more closing
};
// A large file holds one record a line: 24 bytes on a 64-bit build.
static_assert(sizeof(void*) != 8 || sizeof(CLineInfo) == 24);

// Token-class tests over a TTokenType, shared by the code parsers.
inline bool IsCommentToken(int type) { return type >= 5 && type <= 9; }
inline bool IsWordOrPreprocessorToken(int type) { return (type >= 2 && type <= 5) || (type >= 21 && type <= 23); }
inline bool IsOperatorOrBracketToken(int type) { return type == 11 || type == 17 || type == 18; }
