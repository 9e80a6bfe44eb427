// One folder compare without its windows: the two sides, the background reader of the
// deeper levels, the status pass and the two watchers. The frame owns one, shows its
// model and forwards the notices that arrive from the other threads.
//
// The background reader owns what it reads: it scans each top-level folder pair into
// items of its own and hands the finished pair over; the user-interface thread alone
// puts it into the model. So the model is never shared between threads, stopping the
// reader only has to wait for its current directory entry (it never waits for the user
// interface), and nothing is dispatched while waiting.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "folder/FolderContent.h"
#include "folder/FolderScan.h"
#include "folder/FolderStatusPass.h"
#include "folder/FolderWatcher.h"

class CFolderCompare {
public:
    CFolderCompare() = default;
    // Stops the reader and the watchers first.
    ~CFolderCompare();
    CFolderCompare(const CFolderCompare&) = delete;
    CFolderCompare& operator=(const CFolderCompare&) = delete;

    // Called on the reader's thread when a pair is ready or the reader has ended; the
    // frame posts itself a message and calls OnReaderNotice on its own thread.
    std::function<void()> onReaderNotice;
    // Called on a watcher's thread (side 0 left, 1 right); the frame posts itself a
    // message and calls NoteChanged.
    std::function<void(int side, DWORD action)> onFolderChanged;
    // On the user-interface thread, after the pass decided a pair (the left item) and
    // when the pass over the whole tree is over (not a refreshed pair's).
    std::function<void(CEntityItem*)> onPairDecided;
    std::function<void()> onPassEnded;

    // Stops whatever runs, reads the first level of both folders and pairs them. With
    // recursive the reader then reads every top-level folder pair in the background and
    // the status pass follows; without, the pass starts at once over the first level.
    // The watchers are (re)started on both folders.
    void Open(const CString& leftFolder, const CString& rightFolder, const TFolderScanOptions& scan,
              const TFolderCompareOptions& compare, bool recursive, bool watch = true);
    // Stops the reader and the pass: what was read stays, and no pass runs for it.
    void Stop();
    // A frame going away: Stop and the watchers stopped.
    void Close();

    // Puts the pairs the reader finished into the model; once the reader has ended
    // (not stopped), begins the status pass. Returns the number of pairs put in.
    int OnReaderNotice();
    // One pair of the status pass; false when no pass step is due.
    bool StepStatusPass();
    // Steps until the pass is over or the budget (milliseconds) is used up; true
    // while work remains.
    bool RunStatusPassFor(int milliseconds);
    void RunStatusPass()
    {
        while (StepStatusPass()) {
        }
    }

    // The reader runs or the status pass has pairs left. Commands that change the
    // model or read a folder wait until this is false.
    bool IsBusy() const { return IsReading() || m_pass.IsRunning(); }
    bool IsReading() const { return m_reading; }
    bool IsPassRunning() const { return m_pass.IsRunning(); }

    // Reads one folder pair that was not read yet (a row being expanded with recursion
    // off); false when it was read already, is no folder pair, or the compare is busy.
    bool ExpandPair(CEntityItem* leftItem);
    // Reads every folder pair of the model that was not read yet, with all it holds,
    // on the reader's thread (Expand All with recursion off), then decides each of
    // those subtrees with a status pass. False when the compare is busy or every folder
    // was read already.
    bool ReadUnreadFolders();
    // The reader has handed over pairs or ended since the last OnReaderNotice: false
    // for a notice whose news an earlier one already took.
    bool HasReaderNews();
    // Reads a folder pair again (its whole subtree, or one level) and decides it anew
    // with a status pass over that subtree; false while busy.
    bool RefreshPair(CEntityItem* leftItem, bool oneLevel);

    // A change reported for a side: true when the side has just become changed (the
    // titles need updating); later changes say false until the next Open.
    bool NoteChanged(int side);
    bool IsChanged(int side) const { return side == 0 ? m_leftChanged : side == 1 && m_rightChanged; }
    void StartWatchers();
    void StopWatchers();
    bool IsWatching(int side) const { return (side == 0 ? m_leftWatcher : m_rightWatcher).IsRunning(); }

    // Progress over the top-level pairs: three steps each, as the frame shows it.
    int ProgressUpper() const { return m_progressUpper; }
    int ProgressPos() const { return m_progressPos; }

    CFolderSide left, right;
    const TFolderCompareOptions& CompareOptions() const { return m_compare; }
    const TFolderScanOptions& ScanOptions() const { return m_scan; }

private:
    struct TReadJob {
        CEntityItem* target;  // the top-level left item; only compared, never read there
        CString leftPath, rightPath;
    };
    struct TReadPair {
        CEntityItem* target = nullptr;
        CEntityItem leftHolder, rightHolder;
        CPayloadStore leftStore, rightStore;
    };
    void StartReader(std::vector<TReadJob> jobs);
    void StopReader();
    void ReadPairs(std::vector<TReadJob> jobs);
    void PutInto(CEntityItem* leftItem, CEntityItem& leftHolder, CPayloadStore& leftStore, CEntityItem& rightHolder,
                 CPayloadStore& rightStore);
    void BeginPass();
    void EndPass();
    // The next subtree that ReadUnreadFolders read, as a pass of its own; false when
    // none is left.
    bool BeginNextSubtreePass();
    // The content tests of the whole pass's file pairs, run ahead of it on helper
    // threads; the pass takes their results as it reaches each pair, and tests a pair
    // itself when it gets there first.
    void StartLookAhead();
    void StopLookAhead();
    TEntityState TakeAhead(const CEntityItem* leftItem);

    TFolderScanOptions m_scan;
    TFolderCompareOptions m_compare;
    CFolderStatusPass m_pass;
    bool m_reading = false;
    bool m_wholePass = false;  // the pass running covers the whole tree

    std::thread m_reader;
    std::atomic<bool> m_cancel{false};
    std::mutex m_readyGuard;
    std::vector<std::unique_ptr<TReadPair>> m_ready;  // under m_readyGuard
    bool m_readerDone = false;                         // under m_readyGuard
    // The items the running reader fills. They stay in the model while it runs: every
    // command that changes the model waits for the reader, and a new compare stops it.
    std::unordered_set<const CEntityItem*> m_readTargets;
    // ReadUnreadFolders: the subtrees still to decide once read, the next at the back.
    std::vector<CEntityItem*> m_subtreePasses;
    bool m_readingSubtrees = false;    // the running reader is ReadUnreadFolders'
    bool m_subtreePassRunning = false; // the running pass is one of those subtrees'


    // One file pair to test ahead. The helpers read the two items' payloads and their
    // ancestors' names (for the paths), nothing the pass writes; none of it changes
    // while the pass runs (the commands that would change the model wait for it, and a
    // new compare stops the helpers first).
    struct TAheadJob {
        const CEntityItem* left;
        const CEntityItem* right;
    };
    // Per job: -1 not taken, -2 being tested, else the state.
    static constexpr signed char kAheadFree = -1, kAheadBusy = -2;
    std::vector<TAheadJob> m_aheadJobs;
    std::unique_ptr<std::atomic<signed char>[]> m_aheadResults;
    std::unordered_map<const CEntityItem*, std::size_t> m_aheadIndex;
    std::atomic<std::size_t> m_aheadNext{0};
    std::atomic<bool> m_aheadCancel{false};
    std::vector<std::thread> m_aheadThreads;

    CFolderWatcher m_leftWatcher, m_rightWatcher;
    bool m_leftChanged = false, m_rightChanged = false;
    int m_progressUpper = 0, m_progressPos = 0;
};
