// The side text buffers as the engine reads them: their lines and the owner pair each
// text line records; and the answers the buffers' row questions get from the pairs.
#pragma once

#include "diff/LineSource.h"
#include "text/BaseTextBuffer.h"
#include "text/TextBufferServices.h"

class CTextBufferLineSource : public ILineSource {
public:
    // The buffer must outlive the source. The buffers of a three-way compare say so: their
    // section matching neither cuts global blocks nor keeps one-sided ones of a stretch apart.
    explicit CTextBufferLineSource(CBaseTextBuffer& buffer, bool bThreeWay = false)
        : m_Buffer(buffer), m_bThreeWay(bThreeWay)
    {
    }
    ~CTextBufferLineSource() override = default;

    int GetTextLineCount(bool bAll) const override { return m_Buffer.GetTextLineCount(bAll); }
    LPCWSTR GetLineText(int line) const override;
    int GetLineLength(int line) const override;
    LPCWSTR GetLineTextAndLength(int line, int& length) const override;
    CObjectPair* GetLineOwner(int line) const override;
    void SetLineOwner(int line, CObjectPair* pPair) override { m_Buffer.SetScreenLineOwner(line, pPair); }
    void SetLinesOwner(int firstLine, int lastLine, CObjectPair* pPair) override
    {
        m_Buffer.SetScreenLinesOwner(firstLine, lastLine, pPair);
    }
    int GetLineClass(int line) const override;
    DWORD GetLineFlags(int line) const override;
    int GetMatchingBraceLine(int line) const override;
    const std::vector<CLineInfo>* GetLineStore() const override { return &m_Buffer.GetLineInfos(); }
    bool IsInsertingIntoGap() const override { return m_Buffer.IsInsertingIntoGap(); }
    bool IsThreeWaySource() const override { return m_bThreeWay; }

private:
    const CLineInfo* Info(int line) const;
    CBaseTextBuffer& m_Buffer;
    bool m_bThreeWay;
};

class CPairRowMapper : public IPairRowMapper {
public:
    int RowToLine(CObjectPair* pair, int side, int row) override;
    int LineToRow(CObjectPair* pair, int side, int line) override;
};
