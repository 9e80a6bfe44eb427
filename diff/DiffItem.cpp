/*
 * Implements the storage of the run lists and the small operations on rows and blocks. A run list
 * owns one heap block, a header followed directly by its runs; reserve is where that block is
 * allocated, and both copying and appending go through it.
 */
#include "diff/DiffItem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

TInlineRunList::TInlineRunList(std::initializer_list<TInlineRun> runs)
{
    reserve(runs.size());
    for (const TInlineRun& run : runs)
        push_back(run);
}

TInlineRunList::TInlineRunList(const TInlineRunList& other)
{
    if (other.empty())
        return;
    reserve(other.size());
    std::memcpy(static_cast<void*>(Runs()), other.Runs(), other.size() * sizeof(TInlineRun));
    // The block from reserve starts with size 0, so the copied runs count only once this is set.
    m_pBlock->size = other.m_pBlock->size;
}

TInlineRunList& TInlineRunList::operator=(const TInlineRunList& other)
{
    if (this != &other) {
        // Copying before the swap leaves the old runs untouched if the allocation throws.
        TInlineRunList copy(other);
        swap(copy);
    }
    return *this;
}

void TInlineRunList::Free() noexcept
{
    ::operator delete(m_pBlock);
    m_pBlock = nullptr;
}

void TInlineRunList::reserve(size_type count)
{
    const size_type room = m_pBlock ? m_pBlock->capacity : 0;
    if (count <= room)
        return;
    // The new block is allocated and filled before the old one is freed, so a throw here changes
    // nothing.
    auto* block = static_cast<TBlock*>(::operator new(sizeof(TBlock) + count * sizeof(TInlineRun)));
    block->size = m_pBlock ? m_pBlock->size : 0;
    block->capacity = static_cast<std::uint32_t>(count);
    if (m_pBlock)
        std::memcpy(static_cast<void*>(block + 1), Runs(), m_pBlock->size * sizeof(TInlineRun));
    Free();
    m_pBlock = block;
}

void TInlineRunList::push_back(const TInlineRun& run)
{
    const size_type count = size();
    // Room doubles from 4 to 8 to 16; a copied list has no spare room, so its next run
    // reallocates.
    if (!m_pBlock || count == m_pBlock->capacity)
        reserve(std::max<size_type>(4, 2 * count));
    new (Runs() + count) TInlineRun(run);
    ++m_pBlock->size;
}

bool operator==(const TInlineRunList& a, const TInlineRunList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void TDiffItem::Init(int nLeft, int nRight, TDiffItemKind nKind, int nOrigin)
{
    left = nLeft;
    right = nRight;
    kind = static_cast<std::int8_t>(nKind);
    origin = static_cast<std::int8_t>(nOrigin);
    ignoreFlags = 0;
    leftRuns.clear();
    rightRuns.clear();
}

void TDiffItem::AddInlineRun(bool bLeft, TInlineRun run)
{
    (bLeft ? leftRuns : rightRuns).push_back(run);
}

void TDiffItem::Reset()
{
    TInlineRunList().swap(leftRuns);
    TInlineRunList().swap(rightRuns);
    ignoreFlags = 0;
}

// A position at or past the end deletes nothing.
void FreeDiffItems(TDiffItemVector& rows, size_t from)
{
    if (from < rows.size())
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end());
}

// The mark id and the resolved state belong to the block as a whole and stay.
void TDiffBlock::SwapSides()
{
    std::swap(leftStart, rightStart);
    std::swap(leftCount, rightCount);
}
