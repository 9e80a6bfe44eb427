/*
 * Compares two folder trees in stages: Open loads and pairs the first level, a reader thread scans
 * what lies below, and a status pass then decides the pairs one step at a time. Finished scans
 * cross threads through m_ready, and OnReaderNotice puts them into the model and begins the pass
 * once the reader is done. The pass moves on only while StepStatusPass is being called. Expanding,
 * refreshing and late reading use the same PutInto and a pass limited to one subtree, and are
 * refused while busy. Stop joins the threads that hold pointers into the model, so Open calls it
 * before loading.
 */
#include "folder/FolderCompare.h"

#include <algorithm>
#include <chrono>

namespace {

// Accepts null, so a missing counterpart can be passed unchecked; an item without a payload counts
// as no folder.
bool IsFolder(const CEntityItem* item)
{
    return item && item->payload && item->payload->isDirectory;
}

// Moves every child of the holder to the end of the item's children.
void MoveChildren(CEntityItem& holder, CEntityItem* item)
{
    // The pointers are copied first because clearing the holder's two lists would lose them.
    // Clearing before adding keeps a child out of two parents' lists and leaves the holder empty
    // when it goes out of scope.
    std::vector<CEntityItem*> moved(holder.children.begin(), holder.children.end());
    holder.children.RemoveAll();
    holder.insertionOrder.RemoveAll();
    for (CEntityItem* child : moved)
        item->AddChild(child);
}

} // namespace

CFolderCompare::~CFolderCompare()
{
    // A std::thread destroyed while still joinable ends the program, so every thread is joined
    // before the members go.
    Close();
}

void CFolderCompare::Open(const CString& leftFolder, const CString& rightFolder, const TFolderScanOptions& scan,
                          const TFolderCompareOptions& compare, bool recursive, bool watch)
{
    // The reader, the look-ahead helpers and the pass all hold item pointers that the two loads
    // below would invalidate.
    Stop();
    StopWatchers();
    m_scan = scan;
    m_compare = compare;
    m_leftChanged = m_rightChanged = false;
    left.Load(leftFolder, m_scan);
    right.Load(rightFolder, m_scan);
    PairFolderSides(left, right);
    m_progressUpper = 3 * left.roots.GetCount();
    m_progressPos = 0;
    if (recursive) {
        std::vector<TReadJob> jobs;
        for (CEntityItem* item : left.roots) {
            // One folder side is enough, so a folder that exists on one side, or faces a file, is
            // read too.
            if (IsFolder(item) || IsFolder(item->counterpart))
                jobs.push_back({item, GetItemPath(left.root, item), GetItemPath(right.root, item->counterpart)});
        }
        // Done even with no jobs: the reader then ends at once, and its end is what makes
        // OnReaderNotice begin the pass.
        StartReader(std::move(jobs));
    } else {
        BeginPass();
    }
    if (watch)
        StartWatchers();
}

// The previous reader must have been joined, since assigning to a joinable std::thread ends the
// program. Open ensures this through Stop, ReadUnreadFolders by refusing to run while busy.
void CFolderCompare::StartReader(std::vector<TReadJob> jobs)
{
    m_cancel = false;
    m_readTargets.clear();
    for (const TReadJob& job : jobs)
        m_readTargets.insert(job.target);
    {
        std::lock_guard<std::mutex> lock(m_readyGuard);
        m_ready.clear();
        m_readerDone = false;
    }
    m_reading = true;
    m_reader = std::thread([this, jobs = std::move(jobs)]() mutable { ReadPairs(std::move(jobs)); });
}

void CFolderCompare::ReadPairs(std::vector<TReadJob> jobs)
{
    // Only the folders are read here, never the model: each pair is read into items of
    // its own and handed over whole.
    for (const TReadJob& job : jobs) {
        if (m_cancel)
            break;
        auto pair = std::make_unique<TReadPair>();
        pair->target = job.target;
        // The two sides are read at once: each scan writes only its own holder and store.
        // A side that is no folder (missing, or a file of the folder's name) has an empty
        // path and reads nothing.
        std::thread rightScan([&] {
            if (!job.rightPath.IsEmpty())
                ScanFolder(job.rightPath, pair->rightStore, nullptr, &pair->rightHolder, false, &m_cancel, m_scan);
        });
        if (!job.leftPath.IsEmpty())
            ScanFolder(job.leftPath, pair->leftStore, nullptr, &pair->leftHolder, false, &m_cancel, m_scan);
        // The scan thread uses the pair and the job by reference, so it has to end before the pair
        // is handed over or dropped.
        rightScan.join();
        // A cancelled scan may have stopped halfway; its pair is dropped so that a partial listing
        // never reaches the model.
        if (m_cancel)
            break;
        {
            std::lock_guard<std::mutex> lock(m_readyGuard);
            m_ready.push_back(std::move(pair));
        }
        // Called outside the lock, so a handler may itself call HasReaderNews without a deadlock.
        if (onReaderNotice)
            onReaderNotice();
    }
    {
        std::lock_guard<std::mutex> lock(m_readyGuard);
        // A cancelled reader does not report an end, so no status pass is started on its behalf.
        m_readerDone = !m_cancel;
    }
    if (!m_cancel && onReaderNotice)
        onReaderNotice();
}

void CFolderCompare::StopReader()
{
    // Also true for a reader that has finished but whose end was not taken yet; it still needs the
    // join.
    if (m_reader.joinable()) {
        m_cancel = true;
        // The reader checks the request between directory entries and never waits for
        // this thread, so the join is short and needs no message dispatching.
        m_reader.join();
    }
    m_cancel = false;
    m_reading = false;
    m_readTargets.clear();
    m_readingSubtrees = false;
    std::lock_guard<std::mutex> lock(m_readyGuard);
    // Pairs finished but not yet collected are discarded with their items. This follows the join,
    // so nothing can be added afterwards.
    m_ready.clear();
    m_readerDone = false;
}

bool CFolderCompare::HasReaderNews()
{
    std::lock_guard<std::mutex> lock(m_readyGuard);
    return !m_ready.empty() || m_readerDone;
}

int CFolderCompare::OnReaderNotice()
{
    // One call takes everything that is ready, so later notices may find nothing. With three pairs
    // waiting, the first call returns 3 and the calls for the other two notices return 0.
    std::vector<std::unique_ptr<TReadPair>> ready;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_readyGuard);
        ready.swap(m_ready);
        // Read under the same lock as the swap: the reader sets this after its last pair, so when
        // it is true no pair can still be on its way.
        done = m_readerDone;
    }
    if (!m_reading)
        return 0;  // a notice that arrived after a stop
    int applied = 0;
    for (auto& pair : ready) {
        if (m_readTargets.count(pair->target) == 0)
            continue;
        PutInto(pair->target, pair->leftHolder, pair->leftStore, pair->rightHolder, pair->rightStore);
        ++applied;
        ++m_progressPos;
    }
    if (done) {
        // The reader may still be returning from its last notice, so the join is at most a short
        // wait.
        m_reader.join();
        m_reading = false;
        m_readTargets.clear();
        {
            std::lock_guard<std::mutex> lock(m_readyGuard);
            m_readerDone = false;
        }
        if (m_readingSubtrees) {
            m_readingSubtrees = false;
            BeginNextSubtreePass();
        } else {
            BeginPass();
        }
    }
    return applied;
}

// Replaces everything below a pair with freshly scanned children. The old payloads are freed
// before the items that refer to them are deleted, and each side's store adopts the scanned
// payloads because the moved items still use them after the scan's own store is gone.
void CFolderCompare::PutInto(CEntityItem* leftItem, CEntityItem& leftHolder, CPayloadStore& leftStore,
                             CEntityItem& rightHolder, CPayloadStore& rightStore)
{
    CEntityItem* rightItem = leftItem->counterpart;
    left.store.FreeBelow(leftItem);
    leftItem->DeleteChildren();
    if (rightItem) {
        right.store.FreeBelow(rightItem);
        rightItem->DeleteChildren();
    }
    MoveChildren(leftHolder, leftItem);
    left.store.Adopt(leftStore);
    // Set even when the scan found nothing, so an empty folder counts as read and is not offered
    // for reading again.
    leftItem->childrenLoaded = 1;
    if (rightItem) {
        MoveChildren(rightHolder, rightItem);
        right.store.Adopt(rightStore);
        rightItem->childrenLoaded = 1;
        PairEntityLists(&leftItem->children, &rightItem->children, leftItem, rightItem);
    }
}

void CFolderCompare::StartLookAhead()
{
    StopLookAhead();
    // Every pair of two files, in the order the pass visits them (the helpers keep
    // ahead of it); folders and one-sided entries need no content test.
    std::vector<const CEntityList*> groups{&left.roots};
    // The list of groups grows while it is walked, which gives a level-by-level order without
    // recursion. The inner loop holds a reference to the child list itself, so a reallocation of
    // the vector does not disturb it.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const CEntityItem* item : *groups[g]) {
            const CEntityItem* other = item->counterpart;
            if (item->payload && other && other->payload && !item->payload->isDirectory &&
                !other->payload->isDirectory) {
                m_aheadIndex.emplace(item, m_aheadJobs.size());
                m_aheadJobs.push_back({item, other});
            }
            if (!item->children.IsEmpty())
                groups.push_back(&item->children);
        }
    }
    if (m_aheadJobs.size() < 64)
        return;  // too few to be worth a thread
    // Atomics cannot be copied or moved, hence a plain array. Relaxed stores are enough here
    // because starting the threads afterwards makes these values visible to them.
    m_aheadResults.reset(new std::atomic<signed char>[m_aheadJobs.size()]);
    for (std::size_t i = 0; i < m_aheadJobs.size(); ++i)
        m_aheadResults[i].store(kAheadFree, std::memory_order_relaxed);
    m_aheadNext = 0;
    m_aheadCancel = false;
    // A quarter of the hardware threads, from one to three: 8 gives 2, 16 gives 4 and is cut to 3,
    // and an unknown count of 0 gives 1.
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 3u);
    for (unsigned h = 0; h < helpers; ++h) {
        m_aheadThreads.emplace_back([this] {
            for (;;) {
                // Hands each index to one helper, so the exchange below only has to settle the
                // race with the pass.
                const std::size_t i = m_aheadNext.fetch_add(1);
                // Cancelling is noticed between jobs, so a stop waits for the tests already under
                // way.
                if (i >= m_aheadJobs.size() || m_aheadCancel)
                    return;
                signed char expected = kAheadFree;
                if (!m_aheadResults[i].compare_exchange_strong(expected, kAheadBusy))
                    continue;  // the pass got there first
                const TAheadJob& job = m_aheadJobs[i];
                const TEntityState state =
                    CompareFolderPair(job.left->payload, job.right->payload, GetItemPath(left.root, job.left),
                                      GetItemPath(right.root, job.right), m_compare);
                // States share the slot with the two negative markers, so a state must be zero or
                // more and fit a signed char.
                m_aheadResults[i].store(static_cast<signed char>(state));
            }
        });
    }
}

void CFolderCompare::StopLookAhead()
{
    m_aheadCancel = true;
    // The helpers index the jobs and results without a lock, so both may be cleared only after
    // every helper is joined.
    for (std::thread& helper : m_aheadThreads)
        helper.join();
    m_aheadThreads.clear();
    m_aheadJobs.clear();
    m_aheadIndex.clear();
    m_aheadResults.reset();
    m_aheadCancel = false;
}

// Returns -1 when the pass has to test the pair itself, which includes pairs that were never
// queued and trees with fewer than 64 file pairs, where no result array exists.
TEntityState CFolderCompare::TakeAhead(const CEntityItem* leftItem)
{
    if (!m_aheadResults)
        return -1;
    const auto found = m_aheadIndex.find(leftItem);
    if (found == m_aheadIndex.end())
        return -1;
    // A failed exchange writes the slot's current value into expected: a finished state is
    // returned as it is, while the busy marker -2 becomes -1.
    signed char expected = kAheadFree;
    // Not taken yet: the pass tests it itself and no helper will.
    if (m_aheadResults[found->second].compare_exchange_strong(expected, kAheadBusy))
        return -1;
    // Being tested: testing it here too is quicker than waiting.
    return expected >= 0 ? expected : -1;
}

void CFolderCompare::BeginPass()
{
    m_wholePass = true;
    StartLookAhead();
    m_pass.decidedAhead = [this](const CEntityItem* item) { return TakeAhead(item); };
    m_pass.onPair = [this](CEntityItem* item) {
        // Progress counts top-level items; deeper pairs are reported but do not move it.
        if (item->parent == nullptr)
            ++m_progressPos;
        if (onPairDecided)
            onPairDecided(item);
    };
    m_pass.Begin(&left.roots, left.root, right.root, m_compare);
    // A pass with nothing to do is over at once, and no later step would report its end.
    if (!m_pass.IsRunning())
        EndPass();
}

void CFolderCompare::EndPass()
{
    // Only the pass over the whole tree ends the compare; the pass over one refreshed
    // pair is the caller's to follow up.
    if (!m_wholePass)
        return;
    m_wholePass = false;
    StopLookAhead();
    m_pass.decidedAhead = nullptr;
    // The steps counted on the way need not add up to the upper bound, so the position is set to
    // full.
    m_progressPos = m_progressUpper;
    if (onPassEnded)
        onPassEnded();
}

bool CFolderCompare::StepStatusPass()
{
    if (m_reading || !m_pass.IsRunning())
        return false;
    if (!m_pass.Step()) {
        // The end of one subtree's pass leads straight into the next, so callers see one
        // continuous run. After the last one EndPass returns early, and onPassEnded is not called.
        if (BeginNextSubtreePass())
            return true;
        EndPass();
        return false;
    }
    return true;
}

// The clock is checked after a step, so even a budget of 0 does one step, and a slow step can
// overrun the budget.
bool CFolderCompare::RunStatusPassFor(int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (StepStatusPass()) {
        if (std::chrono::steady_clock::now() >= until)
            return true;
    }
    return false;
}

bool CFolderCompare::ReadUnreadFolders()
{
    if (IsBusy())
        return false;
    // The unread folder pairs are the ends of what was read: their children are not
    // there to walk.
    std::vector<TReadJob> jobs;
    std::vector<const CEntityList*> groups{&left.roots};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (CEntityItem* item : *groups[g]) {
            CEntityItem* other = item->counterpart;
            const bool folder = IsFolder(item), otherFolder = IsFolder(other);
            if (!folder && !otherFolder)
                continue;
            if (!item->childrenLoaded && !(other && other->childrenLoaded)) {
                // A side that is no folder gets an empty path, which the reader skips.
                jobs.push_back({item, folder ? GetItemPath(left.root, item) : CString(),
                                otherFolder ? GetItemPath(right.root, other) : CString()});
                continue;
            }
            if (!item->children.IsEmpty())
                groups.push_back(&item->children);
        }
    }
    if (jobs.empty())
        return false;
    // Kept last first: each pass takes the one at the back.
    m_subtreePasses.clear();
    // Jobs A, B, C are stored as C, B, A, so taking from the back decides A first.
    for (auto job = jobs.rbegin(); job != jobs.rend(); ++job)
        m_subtreePasses.push_back(job->target);
    m_subtreePassRunning = false;
    // One step for each folder pair read and one for each decided.
    m_progressUpper = 2 * static_cast<int>(jobs.size());
    m_progressPos = 0;
    // Tells OnReaderNotice to decide only these subtrees when the reader ends, instead of starting
    // a pass over the whole tree.
    m_readingSubtrees = true;
    StartReader(std::move(jobs));
    return true;
}

bool CFolderCompare::BeginNextSubtreePass()
{
    // Counts the subtree that has just finished; the first call has none. With two folders the
    // upper bound is 4: reading brings the position to 2, the second call makes it 3, and the
    // third makes it 4 and returns false.
    if (m_subtreePassRunning) {
        m_subtreePassRunning = false;
        ++m_progressPos;
    }
    if (m_subtreePasses.empty())
        return false;
    CEntityItem* next = m_subtreePasses.back();
    m_subtreePasses.pop_back();
    m_subtreePassRunning = true;
    m_pass.onPair = [this](CEntityItem* item) {
        if (onPairDecided)
            onPairDecided(item);
    };
    m_wholePass = false;
    m_pass.decidedAhead = nullptr;
    m_pass.BeginAt(next, left.root, right.root, m_compare);
    return true;
}

void CFolderCompare::Stop()
{
    StopReader();
    m_subtreePasses.clear();
    m_subtreePassRunning = false;
    StopLookAhead();
    m_pass.decidedAhead = nullptr;
    // With this cleared, a stopped pass cannot be reported as a finished compare.
    m_wholePass = false;
    m_pass.Stop();
}

void CFolderCompare::Close()
{
    Stop();
    StopWatchers();
}

bool CFolderCompare::ExpandPair(CEntityItem* leftItem)
{
    if (IsBusy() || leftItem == nullptr || leftItem->childrenLoaded)
        return false;
    if (!IsFolder(leftItem) && !IsFolder(leftItem->counterpart))
        return false;
    // Reads one level only, so folders found there stay unread and can be expanded in turn.
    return RefreshPair(leftItem, true);
}

// Scans on the calling thread and returns when the new children are in place. The pass is only
// begun here: the compare stays busy until StepStatusPass has worked through it.
bool CFolderCompare::RefreshPair(CEntityItem* leftItem, bool oneLevel)
{
    if (IsBusy() || leftItem == nullptr)
        return false;
    CEntityItem* rightItem = leftItem->counterpart;
    // Both sides are scanned into temporary holders first, so the old children stay in the model
    // until the new ones are complete.
    CEntityItem leftHolder, rightHolder;
    CPayloadStore leftStore, rightStore;
    if (IsFolder(leftItem))
        ScanFolder(GetItemPath(left.root, leftItem), leftStore, nullptr, &leftHolder, oneLevel, nullptr, m_scan);
    if (IsFolder(rightItem))
        ScanFolder(GetItemPath(right.root, rightItem), rightStore, nullptr, &rightHolder, oneLevel, nullptr, m_scan);
    PutInto(leftItem, leftHolder, leftStore, rightHolder, rightStore);
    m_pass.onPair = [this](CEntityItem* item) {
        if (onPairDecided)
            onPairDecided(item);
    };
    m_wholePass = false;
    m_pass.decidedAhead = nullptr;
    m_pass.BeginAt(leftItem, left.root, right.root, m_compare);
    return true;
}

bool CFolderCompare::NoteChanged(int side)
{
    // Any side other than 0 binds to the right flag, but the test below turns away values such as
    // 2 before anything is written.
    bool& flag = side == 0 ? m_leftChanged : m_rightChanged;
    if ((side != 0 && side != 1) || flag)
        return false;
    flag = true;
    return true;
}

void CFolderCompare::StartWatchers()
{
    StopWatchers();
    // Builds one callback per side with the side number copied in, as the callback outlives this
    // function.
    auto report = [this](int side) {
        return [this, side](DWORD action) {
            if (onFolderChanged)
                onFolderChanged(side, action);
        };
    };
    m_leftWatcher.Start(left.root, report(0));
    m_rightWatcher.Start(right.root, report(1));
}

void CFolderCompare::StopWatchers()
{
    m_leftWatcher.Stop();
    m_rightWatcher.Stop();
}
