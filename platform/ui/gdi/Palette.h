// CPalette: a list of colours (LOGPALETTE), as the colour buttons take their choices.
// There are no palette devices here, so it is only the entries; it selects into no DC.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries of them
} LOGPALETTE, *LPLOGPALETTE;

class CPalette {
public:
    CPalette() = default;
    // palNumEntries entries are read from lpLogPalette (which the caller sized so).
    BOOL CreatePalette(const LOGPALETTE* lpLogPalette)
    {
        if (lpLogPalette == nullptr || !m_entries.empty())
            return FALSE;
        m_entries.assign(lpLogPalette->palPalEntry, lpLogPalette->palPalEntry + lpLogPalette->palNumEntries);
        return TRUE;
    }
    BOOL DeleteObject()
    {
        m_entries.clear();
        return TRUE;
    }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Copies up to nEntries entries from nStartIndex; the number copied.
    UINT GetPaletteEntries(UINT nStartIndex, UINT nEntries, LPPALETTEENTRY lpPaletteColors) const
    {
        UINT n = 0;
        for (; n < nEntries && nStartIndex + n < m_entries.size(); ++n)
            lpPaletteColors[n] = m_entries[nStartIndex + n];
        return n;
    }

private:
    std::vector<PALETTEENTRY> m_entries;
};
