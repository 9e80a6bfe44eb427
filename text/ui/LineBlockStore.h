// The syntax blocks the editor view keeps per screen line. Only lines that were lexed
// hold anything: the table is cut into chunks of lines made on first use, and each line
// keeps exactly its blocks, so a long file of which one page was shown costs a few
// pointers, not a record per line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "text/ui/TextBlock.h"

class CLineBlockStore {
public:
    struct Line {
        std::unique_ptr<TTextBlock[]> blocks;
        int count = 0;
    };

    size_t GetLineCount() const { return m_lines; }

    // Lines past the new count are dropped; new lines hold nothing.
    void Resize(size_t lines)
    {
        if (lines < m_lines)
            Drop(lines, m_lines);
        m_lines = lines;
        m_chunks.resize((lines + kChunk - 1) / kChunk);
    }

    void Clear()
    {
        m_chunks.clear();
        m_lines = 0;
    }

    // Keeps a copy of count blocks for the line (nothing when the line is out of range).
    void Set(size_t line, const TTextBlock* blocks, int count)
    {
        if (line >= m_lines)
            return;
        std::unique_ptr<Line[]>& chunk = m_chunks[line / kChunk];
        if (!chunk)
            chunk = std::make_unique<Line[]>(kChunk);
        Line& held = chunk[line % kChunk];
        count = std::max(count, 0);
        held.blocks = count > 0 ? std::make_unique<TTextBlock[]>(static_cast<size_t>(count)) : nullptr;
        if (count > 0)
            std::copy(blocks, blocks + count, held.blocks.get());
        held.count = count;
    }

    // The line's blocks, or null when it holds none.
    const Line* Find(size_t line) const
    {
        if (line >= m_lines || !m_chunks[line / kChunk])
            return nullptr;
        const Line& held = m_chunks[line / kChunk][line % kChunk];
        return held.count > 0 ? &held : nullptr;
    }

    // Frees the blocks of lines first to last - 1; whole chunks go.
    void Drop(size_t first, size_t last)
    {
        last = std::min(last, m_lines);
        for (size_t line = first; line < last;) {
            const size_t c = line / kChunk;
            const size_t chunkEnd = std::min((c + 1) * kChunk, last);
            if (line % kChunk == 0 && (chunkEnd == (c + 1) * kChunk || chunkEnd == m_lines)) {
                m_chunks[c].reset();
            } else if (m_chunks[c]) {
                for (size_t i = line; i < chunkEnd; ++i)
                    m_chunks[c][i % kChunk] = Line{};
            }
            line = chunkEnd;
        }
    }

private:
    static constexpr size_t kChunk = 256;
    std::vector<std::unique_ptr<Line[]>> m_chunks;
    size_t m_lines = 0;
};
