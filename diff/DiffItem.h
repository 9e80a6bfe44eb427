// Rows and difference blocks: the records every comparison of the engine produces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

// How the two sides of a row relate.
typedef int TDiffItemKind;
const TDiffItemKind DIFF_IDENTICAL = 0;
const TDiffItemKind DIFF_EQUAL_NORMALISED = 1; // differ only in what the ignore options discard
const TDiffItemKind DIFF_ONE_SIDE = 2;
const TDiffItemKind DIFF_CHANGED = 3;

// Bits of a row's ignore-flags word besides the ignore options themselves.
const DWORD ROW_IGNORED_BY_USER = 0x40;
const DWORD ROW_STATEMENT_UNCHANGED = 0x400;

// How a row was paired.
const int ORIGIN_SEQUENCE = 0;        // the sequence diff or a direct rule
const int ORIGIN_STRONG_SIMILARITY = 1;
const int ORIGIN_SIMILARITY = 2;

// Characters of one line that differ from the other side. Two full-width fields rather
// than a packed start/length word: lines joined by edits can pass 65535 characters.
struct TInlineRun {
    int start = 0;
    int length = 0;

    bool operator==(const TInlineRun&) const = default;
};

// The changed stretches of one side of a row, as a list. A row holds two of them, and
// most rows, identical ones above all, never hold any: the list is one pointer, to a
// block with its size and room in front of its runs, and null while empty.
class TInlineRunList {
public:
    typedef TInlineRun value_type;
    typedef TInlineRun& reference;
    typedef const TInlineRun& const_reference;
    typedef TInlineRun* iterator;
    typedef const TInlineRun* const_iterator;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;

    TInlineRunList() noexcept = default;
    TInlineRunList(std::initializer_list<TInlineRun> runs);
    TInlineRunList(const TInlineRunList& other);
    TInlineRunList(TInlineRunList&& other) noexcept : m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}
    TInlineRunList& operator=(const TInlineRunList& other);
    TInlineRunList& operator=(TInlineRunList&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~TInlineRunList()
    {
        if (m_pBlock)
            Free();
    }

    bool empty() const { return size() == 0; }
    size_type size() const { return m_pBlock ? m_pBlock->size : 0; }
    // Gives the room back: a cleared list is as small as a new one.
    void clear() noexcept
    {
        if (m_pBlock)
            Free();
    }
    void reserve(size_type count);
    void push_back(const TInlineRun& run);
    template <class... TArgs>
    TInlineRun& emplace_back(TArgs&&... args)
    {
        push_back(TInlineRun{std::forward<TArgs>(args)...});
        return back();
    }
    void swap(TInlineRunList& other) noexcept { std::swap(m_pBlock, other.m_pBlock); }

    TInlineRun* data() { return m_pBlock ? Runs() : nullptr; }
    const TInlineRun* data() const { return m_pBlock ? Runs() : nullptr; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    TInlineRun& operator[](size_type k) { return Runs()[k]; }
    const TInlineRun& operator[](size_type k) const { return Runs()[k]; }
    TInlineRun& front() { return Runs()[0]; }
    const TInlineRun& front() const { return Runs()[0]; }
    TInlineRun& back() { return Runs()[m_pBlock->size - 1]; }
    const TInlineRun& back() const { return Runs()[m_pBlock->size - 1]; }

    friend bool operator==(const TInlineRunList& a, const TInlineRunList& b);

private:
    struct TBlock {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    TInlineRun* Runs() const { return reinterpret_cast<TInlineRun*>(m_pBlock + 1); }
    void Free() noexcept;

    TBlock* m_pBlock = nullptr;
};

inline void swap(TInlineRunList& a, TInlineRunList& b) noexcept
{
    a.swap(b);
}

// One row: a line of side 1 against a line of side 2, or against nothing (-1).
// Rows are held by value in their vectors, so emitting a row never allocates on its own;
// the run lists allocate only when a run is added.
struct TDiffItem {
    int left = -1;
    int right = -1;
    DWORD ignoreFlags = 0;
    // A kind (0 to 3) and an origin (0 to 2) take a byte each: a large pair holds a row
    // per line, and two lists of rows while its blocks are refined.
    std::int8_t kind = DIFF_IDENTICAL;
    std::int8_t origin = ORIGIN_SEQUENCE;
    TInlineRunList leftRuns;
    TInlineRunList rightRuns;

    TDiffItem() = default;
    TDiffItem(int nLeft, int nRight, TDiffItemKind nKind, int nOrigin = ORIGIN_SEQUENCE)
        : left(nLeft), right(nRight), kind(static_cast<std::int8_t>(nKind)), origin(static_cast<std::int8_t>(nOrigin))
    {
    }

    void Init(int nLeft, int nRight, TDiffItemKind nKind, int nOrigin);
    void AddInlineRun(bool bLeft, TInlineRun run);
    void SetIgnoreFlags(DWORD flags) { ignoreFlags = flags; }
    void SetKind(TDiffItemKind nKind) { kind = static_cast<std::int8_t>(nKind); }
    // Drops both run lists and the ignore flags.
    void Reset();
    bool HasRuns(bool bLeft) const { return !(bLeft ? leftRuns : rightRuns).empty(); }
};

static_assert(sizeof(TDiffItem) <= 32, "a row stays within half a cache line");

typedef std::vector<TDiffItem> TDiffItemVector;

// Deletes the rows from a position to the end of the vector.
void FreeDiffItems(TDiffItemVector& rows, size_t from = 0);

// One difference block. In row mode both starts are the first row and both counts the
// row count; in line mode they are the first line and line count of each side.
struct TDiffBlock {
    int leftStart = 0;
    int rightStart = 0;
    int leftCount = 0;
    int rightCount = 0;
    int diffmarkId = -1;
    int resolved = 0; // non-zero: the user resolved the block

    void SwapSides();
    bool operator==(const TDiffBlock&) const = default;
};
