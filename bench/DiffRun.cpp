// The engine on real files, as one process, to time it whole against other programs and
// to check its results with public tools:
//   diff_run pair LEFT RIGHT [-u]    the whole-file text compare (the compare window's path)
//   diff_run seq LEFT RIGHT          the bare line diff over the line keys
//   diff_run code LEFT RIGHT         the code-oriented compare with the C/C++ parser
//   diff_run merge THEIR BASE MINE   the three-way combination; prints the merged text
// The two-way modes print "rows, deleted, inserted" counts and a digest of the rows and
// their kinds, or with -u a unified diff
// (three lines of context) that patch can apply to LEFT to give RIGHT. With the
// environment variable DIFF_RUN_ENGINE_TIME set, the seconds the engine took (from the
// lines read to the result made, hashing and parsing included) go to standard error;
// with DIFF_RUN_HEAP set, the most the engine's blocks held at one time over that span,
// beside the lines read (what a heap of large pages makes the system clear page by page).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "DiffInputs.h"
#include "diff/3WayObjectPair.h"
#include "diff/CodeFileFixture.h"
#include "diff/EngineLineHasher.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"
#include "diff/MergedLines.h"

namespace {

// The bytes the blocks made through new hold now, and the most they held, while counted.
std::atomic<bool> g_countHeap{false};
std::atomic<long long> g_heapHeld{0};
std::atomic<long long> g_heapMost{0};

void NoteHeapChange(void* block, bool taken)
{
    if (!block || !g_countHeap.load(std::memory_order_relaxed))
        return;
    const auto size = static_cast<long long>(malloc_usable_size(block));
    const long long held = g_heapHeld.fetch_add(taken ? size : -size, std::memory_order_relaxed) + (taken ? size : -size);
    long long most = g_heapMost.load(std::memory_order_relaxed);
    while (held > most && !g_heapMost.compare_exchange_weak(most, held, std::memory_order_relaxed)) {
    }
}

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    NoteHeapChange(block, true);
    return block;
}

// The blocks come from malloc in the operator new above, which the compiler does not
// see when it pairs the calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
    NoteHeapChange(block, false);
    std::free(block);
}
#pragma GCC diagnostic pop

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

// Bytes become characters one for one, so that what is written back is what was read.
// The lines go straight into the records a text buffer keeps, the only copy held. Given
// a store, the characters are decoded into it once and the lines are views of it, as a
// loaded buffer keeps them; the store must outlive the lines.
bool ReadLines(const char* path, std::vector<CLineInfo>& lines, std::vector<wchar_t>* store = nullptr)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::string data;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        data.append(buffer, n);
    std::fclose(f);
    lines.reserve(static_cast<size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
    if (store) {
        // Each line break becomes the terminator of the line before it.
        store->resize(data.size() + 1);
        for (size_t k = 0; k < data.size(); ++k)
            (*store)[k] = data[k] == '\n' ? L'\0' : static_cast<unsigned char>(data[k]);
        (*store)[data.size()] = L'\0';
        for (size_t start = 0; start < data.size();) {
            size_t end = data.find('\n', start);
            if (end == std::string::npos)
                end = data.size();
            lines.emplace_back();
            lines.back().SetView(store->data() + start, static_cast<int>(end - start));
            start = end + 1;
        }
        return true;
    }
    std::wstring line;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        line.assign(end - start, L'\0');
        for (size_t k = start; k < end; ++k)
            line[k - start] = static_cast<unsigned char>(data[k]);
        lines.emplace_back();
        lines.back().SetText(line.c_str(), static_cast<int>(line.size()));
        start = end + 1;
    }
    return true;
}

void WriteLine(char prefix, const ILineSource& source, int line, std::string& out)
{
    if (prefix)
        out += prefix;
    const LPCWSTR text = source.GetLineText(line);
    for (int k = 0, n = source.GetLineLength(line); k < n; ++k)
        out += static_cast<char>(text[k]);
    out += '\n';
}

// A unified diff shows a row as a change when it has one side only or its two texts
// differ, whatever kind the compare gave it (a blank line between changes is shown as
// changed, lines that differ in blanks the line keys pass over as equal).
bool Differs(const TDiffItem& row, const ILineSource& left, const ILineSource& right)
{
    if (row.left < 0 || row.right < 0)
        return true;
    const int length = left.GetLineLength(row.left);
    return length != right.GetLineLength(row.right) ||
           std::wmemcmp(left.GetLineText(row.left), right.GetLineText(row.right), static_cast<size_t>(length)) != 0;
}

// Hunks of rows with three rows of context around the differing ones.
void WriteUnified(const TDiffItemVector& rows, const ILineSource& left, const ILineSource& right,
                  const char* leftName, const char* rightName)
{
    std::string out = std::string("--- ") + leftName + "\n+++ " + rightName + "\n";
    const int count = static_cast<int>(rows.size());
    const int context = 3;
    int r = 0;
    while (r < count) {
        while (r < count && !Differs(rows[r], left, right))
            ++r;
        if (r == count)
            break;
        const int first = std::max(0, r - context);
        int last = r; // last differing row of the hunk
        for (int k = r; k < count && k <= last + 2 * context; ++k)
            if (Differs(rows[k], left, right))
                last = k;
        const int end = std::min(count, last + context + 1);
        // Start lines: the first line of each side at or after the hunk's first row.
        int leftStart = 0, rightStart = 0, leftCount = 0, rightCount = 0;
        bool bLeftSet = false, bRightSet = false;
        for (int k = first; k < end; ++k) {
            if (rows[k].left >= 0) {
                leftStart = bLeftSet ? leftStart : rows[k].left;
                bLeftSet = true;
                ++leftCount;
            }
            if (rows[k].right >= 0) {
                rightStart = bRightSet ? rightStart : rows[k].right;
                bRightSet = true;
                ++rightCount;
            }
        }
        // An empty side names the line before the hunk.
        if (!bLeftSet)
            for (int k = first; k-- > 0;)
                if (rows[k].left >= 0) {
                    leftStart = rows[k].left + 1;
                    break;
                }
        if (!bRightSet)
            for (int k = first; k-- > 0;)
                if (rows[k].right >= 0) {
                    rightStart = rows[k].right + 1;
                    break;
                }
        out += "@@ -" + std::to_string(leftCount ? leftStart + 1 : leftStart) + "," + std::to_string(leftCount) +
               " +" + std::to_string(rightCount ? rightStart + 1 : rightStart) + "," + std::to_string(rightCount) +
               " @@\n";
        for (int k = first; k < end;) {
            if (!Differs(rows[k], left, right)) {
                WriteLine(' ', left, rows[k].left, out);
                ++k;
                continue;
            }
            int stop = k;
            while (stop < end && Differs(rows[stop], left, right))
                ++stop;
            for (int j = k; j < stop; ++j)
                if (rows[j].left >= 0)
                    WriteLine('-', left, rows[j].left, out);
            for (int j = k; j < stop; ++j)
                if (rows[j].right >= 0)
                    WriteLine('+', right, rows[j].right, out);
            k = stop;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
        r = end;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void PrintCounts(const TDiffItemVector& rows, const ILineSource& left, const ILineSource& right)
{
    long deleted = 0, inserted = 0;
    for (const TDiffItem& row : rows) {
        if (!Differs(row, left, right))
            continue;
        deleted += row.left >= 0;
        inserted += row.right >= 0;
    }
    // A digest of every row's lines and kind, to hold two builds' rows to each other.
    std::uint64_t digest = 1469598103934665603ull;
    for (const TDiffItem& row : rows)
        for (const int value : {row.left, row.right, static_cast<int>(row.kind)})
            digest = (digest ^ static_cast<std::uint32_t>(value)) * 1099511628211ull;
    std::printf("rows %zu deleted %ld inserted %ld digest %016llx\n", rows.size(), deleted, inserted,
                static_cast<unsigned long long>(digest));
}

// The rows of every leaf in order, with lines made absolute: the whole compare as one list.
void CollectLeafRows(const CObjectPair& pair, TDiffItemVector& rows)
{
    if (pair.GetChildCount(false) == 0) {
        const CCodeObject* left = pair.GetObject(0);
        const CCodeObject* right = pair.GetObject(1);
        const int leftStart = left ? left->GetOuterStart(true).y : 0;
        const int rightStart = right ? right->GetOuterStart(true).y : 0;
        for (const TDiffItem& row : pair.GetRows())
            rows.emplace_back(row.left >= 0 ? row.left + leftStart : -1, row.right >= 0 ? row.right + rightStart : -1,
                              row.kind);
        return;
    }
    for (int k = 0; k < pair.GetChildCount(false); ++k)
        CollectLeafRows(*pair.GetChildPair(k, false), rows);
}

int Report(const TDiffItemVector& rows, const ILineSource& left, const ILineSource& right, bool bUnified,
           char** argv)
{
    if (bUnified)
        WriteUnified(rows, left, right, argv[2], argv[3]);
    else
        PrintCounts(rows, left, right);
    return 0;
}

// Reports the engine's time, and the most its blocks held, when it goes out of scope,
// if asked to.
class CEngineClock {
public:
    CEngineClock() : m_Start(std::chrono::steady_clock::now())
    {
        if (std::getenv("DIFF_RUN_HEAP"))
            g_countHeap.store(true);
    }
    ~CEngineClock()
    {
        if (std::getenv("DIFF_RUN_ENGINE_TIME"))
            std::fprintf(stderr, "engine %.4f s\n",
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count());
        if (g_countHeap.exchange(false))
            std::fprintf(stderr, "engine heap at most %.2f MiB, %.2f MiB at the end\n",
                         static_cast<double>(g_heapMost.load()) / (1 << 20),
                         static_cast<double>(g_heapHeld.load()) / (1 << 20));
    }
    CEngineClock(const CEngineClock&) = delete;
    CEngineClock& operator=(const CEngineClock&) = delete;

private:
    std::chrono::steady_clock::time_point m_Start;
};

int Usage()
{
    std::fprintf(stderr, "usage: diff_run pair|seq|code LEFT RIGHT [-u] | merge THEIR BASE MINE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string mode = argv[1];
    const bool bUnified = argc > 4 && std::strcmp(argv[4], "-u") == 0;
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};

    if (mode == "merge") {
        if (argc < 5)
            return Usage();
        std::vector<CLineInfo> records[3];
        for (int k = 0; k < 3; ++k)
            if (!ReadLines(argv[2 + k], records[k]))
                return 2;
        auto clock = std::make_unique<CEngineClock>();
        TCodeFile their(TCodeFile::TRecords{std::move(records[0])}), base(TCodeFile::TRecords{std::move(records[1])}),
            mine(TCodeFile::TRecords{std::move(records[2])});
        CMergedLines mergedLines;
        for (TCodeFile* file : {&their, &base, &mine})
            file->Finish();
        CObjectPair theirPair(0, true, nullptr, 0, true, true, options);
        theirPair.SetObjectsAndSources(their.root.get(), &their.source, base.root.get(), &base.source);
        CObjectPair minePair(0, true, nullptr, 0, true, true, options);
        minePair.SetObjectsAndSources(base.root.get(), &base.source, mine.root.get(), &mine.source);
        for (CObjectPair* pair : {&theirPair, &minePair}) {
            CObjectMatchEngine engine(0, pair == &theirPair ? &their.source : &base.source,
                                      pair == &theirPair ? &base.source : &mine.source, pair, 0, true, options);
            engine.Run(false);
        }
        int conflicts = 0;
        {
            C3WayObjectPair root(nullptr, options);
            root.SetSideBuffers(&their.source, &base.source, &mine.source, &mergedLines);
            root.SetSourcePairs(&theirPair, &minePair);
            root.Run(false);
            for (const auto& item : root.GetItems())
                conflicts += item->mergeState == MERGE_STATE_CONFLICT;
        }
        clock.reset();
        std::string out;
        for (int line = 0; line < mergedLines.GetTextLineCount(true); ++line)
            WriteLine('\0', mergedLines, line, out);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return conflicts ? 1 : 0;
    }

    std::vector<CLineInfo> leftRecords, rightRecords;
    // The code-oriented compare loads as the compare window does: each file decoded into
    // one store whose lines are views, the right one read on a worker meanwhile.
    std::vector<wchar_t> leftStore, rightStore;
    const bool bStores = mode == "code";
    bool rightRead = false;
    std::thread rightReader;
    if (bStores)
        rightReader = std::thread([&rightRead, &rightRecords, &rightStore, path = argv[3]] {
            rightRead = ReadLines(path, rightRecords, &rightStore);
        });
    else
        rightRead = ReadLines(argv[3], rightRecords);
    const bool leftRead = ReadLines(argv[2], leftRecords, bStores ? &leftStore : nullptr);
    if (rightReader.joinable())
        rightReader.join();
    if (!leftRead || !rightRead)
        return 2;
    auto clock = std::make_unique<CEngineClock>();
    TCodeFile leftFile(TCodeFile::TRecords{std::move(leftRecords)});
    TCodeFile rightFile(TCodeFile::TRecords{std::move(rightRecords)});
    const ILineSource& left = leftFile.source;
    const ILineSource& right = rightFile.source;
    TDiffItemVector rows;
    if (mode == "seq") {
        diffbench::TFilePair pair;
        for (int k = 0; k < left.GetTextLineCount(true); ++k)
            pair.left.emplace_back(left.GetLineText(k));
        for (int k = 0; k < right.GetTextLineCount(true); ++k)
            pair.right.emplace_back(right.GetLineText(k));
        diffbench::DiffLines<TSequenceDiff<std::uint32_t>>(pair, rows);
    } else if (mode == "pair" || mode == "code") {
        const bool bCode = mode == "code";
        CFakeLanguageLookup lookup;
        if (bCode) {
            if (!lookup.Load(CString(DYVEX_SOURCE_DIR L"/data/language/setting.txt")))
                return 2;
            // The two sides are parsed at once, each on its own thread, as the compare
            // window parses its buffers.
            std::thread rightParse([&rightFile, &lookup] { rightFile.ParseCpp(lookup); });
            leftFile.ParseCpp(lookup);
            rightParse.join();
        } else {
            leftFile.Finish();
            rightFile.Finish();
        }
        const TLanguageId language = bCode ? LANG_CPP : 0;
        CObjectPair root(language, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(leftFile.root.get(), &leftFile.source, rightFile.root.get(), &rightFile.source);
        CObjectMatchEngine engine(language, &leftFile.source, &rightFile.source, &root, 0, true, options);
        engine.Run(false);
        root.SetInLineCompare(false);
        root.Run(bCode);
        // A compare without sections has its rows in the root itself.
        if (root.GetChildCount(false) == 0) {
            clock.reset();
            return Report(root.GetRows(), left, right, bUnified, argv);
        }
        // A row holds a line of one side at least: room for all of them at once.
        rows.reserve(static_cast<size_t>(left.GetTextLineCount(true)) +
                     static_cast<size_t>(right.GetTextLineCount(true)));
        CollectLeafRows(root, rows);
    } else {
        return Usage();
    }
    clock.reset();
    return Report(rows, left, right, bUnified, argv);
}
