// Undo records and groups. A group holds the records of one edit command; undoing it
// plays them backwards as the opposite buffer calls, redoing plays them forwards.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Array.h"
#include "platform/base/Geometry.h"
#include "text/BaseTextBuffer.h"

class CUndoObjectBase {
public:
    virtual ~CUndoObjectBase() = default;
    virtual int GetType() const = 0;
    virtual bool Undo(CBaseTextBuffer* buffer, CPoint& point) = 0;
    virtual bool Redo(CBaseTextBuffer* buffer, CPoint& point) = 0;
};

class CUndoObject : public CUndoObjectBase {
public:
    enum : int { kInsertion = 0, kDeletion = 1 };

    int GetType() const override { return 0; }
    bool Undo(CBaseTextBuffer* buffer, CPoint& point) override;
    bool Redo(CBaseTextBuffer* buffer, CPoint& point) override;
    virtual bool ApplyAsDelete(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit) = 0;
    virtual bool ApplyAsInsert(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit) = 0;

    int m_nKind = kInsertion;
    int m_nThisSideRemoved = 2;  // 1: the edit removed this side's code object of its pair
    int m_nOtherSideMissing = 2; // 1: the pair had no code object on the other side either
    CPoint m_ptStart;
    CPoint m_ptEnd;
    std::vector<int> m_displayPath;
    std::vector<int> m_fullPath;
};

// A text insertion or deletion, in screen points.
class CUndoEdit : public CUndoObject {
public:
    int GetType() const override { return 1; }
    bool ApplyAsDelete(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit) override;
    bool ApplyAsInsert(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit) override;

    std::wstring m_text; // short texts stay inside the record
    bool m_bIntoGap = false;
};

// Whole lines inserted or deleted by a copy or merge, in text points.
class CUndoMerge : public CUndoObject {
public:
    int GetType() const override { return 2; }
    bool ApplyAsDelete(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit) override;
    bool ApplyAsInsert(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit) override;
    void SetLocation(int firstScreenLine, int lastScreenLine)
    {
        m_nFirstLocation = firstScreenLine;
        m_nLastLocation = lastScreenLine;
    }

    CStringArray m_lines;
    std::unique_ptr<CArray<int>> m_exactHashes;      // null when no line had a code object
    std::unique_ptr<CArray<int>> m_normalisedHashes;
    int m_nFirstLocation = -1;
    int m_nLastLocation = -1;
};

// The three-way buffer's resolution side, set again before the lines come back.
class CUndo3WayMerge : public CUndoMerge {
public:
    int GetType() const override { return 3; }
    bool ApplyAsInsert(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit) override;
    int m_nResolutionSide = 3;
};

// The three-way buffer installs how a resolution side is set on it.
class IResolutionSideTarget {
public:
    virtual ~IResolutionSideTarget() = default;
    virtual void SetResolutionSide(int side) = 0;
};

class CUndoGroup {
public:
    CUndoGroup(CBaseTextBuffer* buffer, int action);
    virtual ~CUndoGroup() = default;
    virtual bool Undo(CPoint& point);
    virtual bool Redo(CPoint& point);

    int GetId() const { return m_nId; }
    int GetAction() const { return m_nAction; }
    void Add(std::unique_ptr<CUndoObject> record) { m_records.push_back(std::move(record)); }
    // Before the record at the index (at the count: appended).
    void Insert(int index, std::unique_ptr<CUndoObject> record)
    {
        m_records.insert(m_records.begin() + std::clamp(index, 0, GetRecordCount()), std::move(record));
    }
    CUndoObject* GetLastRecord() const { return m_records.empty() ? nullptr : m_records.back().get(); }
    CUndoObject* GetRecord(int index) const
    {
        return index >= 0 && index < GetRecordCount() ? m_records[static_cast<size_t>(index)].get() : nullptr;
    }
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }

private:
    int m_nId;
    CBaseTextBuffer* m_pBuffer;
    int m_nAction;
    std::vector<std::unique_ptr<CUndoObject>> m_records;
};
