// What a compare document needs of the frame that shows it and of the main frame
// behind it: the status bar, the panes, the overview bar, the file dialogs' answers and
// the frame's own commands. The two-way frame implements it (forwarding what belongs to
// the main frame); tests give fakes. A document without one does only its own work.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "compare/StatusPanes.h"
#include "platform/base/WinTypes.h"

class CBaseMergeDoc;
class CObjectPair;
class IMergeView;
struct TLanguageRecord;

// One mark of the overview bar: a row range and the marker kind of each side (0 none).
struct TOverviewMark {
    int firstRow = 0;
    int lastRow = 0;
    int leftKind = 0;
    int rightKind = 0;

    bool operator==(const TOverviewMark&) const = default;
};

// The overview bar of a two-way frame, as far as the document edits it.
class IOverviewBar {
public:
    virtual void ClearMarks() = 0;
    virtual void AddMark(const TOverviewMark& mark) = 0;
    virtual void SetVisibleLines(int firstRow, int lastRow) = 0;
    virtual void SetCurrentLine(int row) = 0;
    virtual void Refresh() = 0;
    // Rows first..last went away; what follows moves up.
    virtual void DeleteLines(int firstRow, int lastRow) = 0;
    // Rows first..oldLast are now first..newLast, with these marks.
    virtual void ReplaceLines(int firstRow, int oldLastRow, int newLastRow, const std::vector<TOverviewMark>& marks) = 0;
    virtual void InvalidateMarker() = 0;
    // The side's "changed and not saved" marks become "changed and saved".
    virtual void SetAllBlockKinds(bool bLeft) = 0;

protected:
    ~IOverviewBar() = default;
};


// How a pair changed, for the frame's function-view upkeep.
enum TPairNotice { PAIR_ADDED = 0, PAIR_REMOVED = 1, PAIR_CHANGED = 2 };

class ICompareFrameServices {
public:
    // The frame's active compare view; null when another window is active.
    virtual IMergeView* GetActiveMergeView() = 0;
    // Whether the frame lets its views edit.
    virtual bool IsEditAllowed() = 0;

    // Main frame: status values, panes, language detection, unattended runs.
    virtual int GetStatusValue(UINT pane) = 0;
    virtual void SetStatusValue(UINT pane, int value) = 0;
    virtual void ResetPanes(bool repaint) = 0;
    virtual void ActivateDocument(CBaseMergeDoc* doc) = 0;
    virtual void DetachFunctionView(CBaseMergeDoc* doc) = 0;
    virtual void ShowDocInFunctionView(CBaseMergeDoc* doc) = 0;
    virtual bool IsUnifiedDiffOutputMode() = 0;
    // The language both paths share; false (record unchanged) when none or they differ,
    // after telling the user when they differ.
    virtual bool GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& record) = 0;
    virtual bool HasSeveralFileCompares() = 0;

    // Frame: the overview bar (null when the frame has none) and the function view maps.
    virtual IOverviewBar* GetOverviewBar() = 0;
    virtual void ClearPairItemMaps() = 0;
    virtual void NotifyPair(TPairNotice notice, CObjectPair* pair, bool refresh) = 0;
    virtual void RefreshDiffmarkPane() = 0;

    // Saving: the frame's Save Left / Save Right commands (a side without a name asks for
    // one), and the "Save File" dialog. Each answers whether it went through.
    virtual bool SaveSideCommand(bool bLeft) = 0;
    virtual bool AskWhichToSave(bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                                bool& saveRight) = 0;
    virtual bool IsGoingToNextFile() = 0;

    // The end of the blocks: a linked folder compare with a next differing file, opening
    // it, and closing this tab (later, never from inside the caller's own stack).
    virtual bool HasNextDiffFile() = 0;
    virtual void GoToNextDiffFile() = 0;
    virtual void PostCloseAtEndOfBlocks() = 0;

protected:
    ~ICompareFrameServices() = default;
};
