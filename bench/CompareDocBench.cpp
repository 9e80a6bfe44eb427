// The two-way compare document headless: opening a generated 100 000-line pair (load,
// parse on two workers, compare, layout into the screen lines), text-oriented and
// code-oriented, and one edit of a side kept current afterwards.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "DiffInputs.h"
#include "compare/CodeMergeDoc.h"
#include "parse/FakeLanguageLookup.h"

namespace {

// Times whole document opens and single edits against one pair of files that is written to the
// temporary folder on first use. The pair and the language record are function statics fetched
// before the timed loops, so generating, writing and loading settings stay out of the figures. The
// two open benchmarks share one body and differ only in whether a language record is passed.
struct TBenchFiles {
    CString left, right;
};

const TBenchFiles& Files()
{
    // Runs once per process, so every benchmark here opens the same two files. An unset or empty
    // TMPDIR falls back to /tmp.
    static const TBenchFiles files = [] {
        const char* dir = std::getenv("TMPDIR");
        const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/dyvex_compare_bench_";
        const diffbench::TFilePair pair = diffbench::MakeFilePair(diffbench::TScenario::Scattered);
        diffbench::WriteLines(base + "left.c", pair.left);
        diffbench::WriteLines(base + "right.c", pair.right);
        auto wide = [](const std::string& s) { return CString(std::wstring(s.begin(), s.end()).c_str()); };
        return TBenchFiles{wide(base + "left.c"), wide(base + "right.c")};
    }();
    return files;
}

const TLanguageRecord* Cpp()
{
    // Static because the record pointer obtained from it is kept for the rest of the run.
    static CFakeLanguageLookup lookup;
    static const TLanguageRecord* record = [] {
        const std::string path = std::string(DYVEX_SOURCE_DIR) + "/data/language/setting.txt";
        lookup.Load(CString(std::wstring(path.begin(), path.end()).c_str()));
        return lookup.FindFileType(LANG_CPP);
    }();
    return record;
}

void OpenPair(benchmark::State& state, bool codeOriented)
{
    const TBenchFiles& files = Files();
    const TLanguageRecord* language = codeOriented ? Cpp() : nullptr;
    for (auto _ : state) {
        // A new document each time, so no open starts from the previous one's state; its
        // construction and destruction are timed too.
        CCodeMergeDoc doc;
        const bool opened = doc.OpenDocs(files.left, files.right, language, true);
        benchmark::DoNotOptimize(opened);
        state.counters["rows"] = doc.GetLeftBuffer()->GetScreenLineCount();
        state.counters["blocks"] = doc.GetDiffBlockCount();
    }
}

void BM_OpenTextOriented(benchmark::State& state) { OpenPair(state, false); }
void BM_OpenCodeOriented(benchmark::State& state) { OpenPair(state, true); }

// Typing one character into a changed row of the opened pair, and taking it back.
void BM_EditKeptCurrent(benchmark::State& state)
{
    CCodeMergeDoc doc;
    doc.OpenDocs(Files().left, Files().right, nullptr, true);
    int p = 0, k = 0, row = 0, last = 0;
    // Takes the middle of the differences, so 100 of them would give index 50; the edit then lands
    // well inside the file.
    doc.GetBlockRowRange(doc.GetDiffPairCount() / 2, 0, row, last);
    (void)p;
    (void)k;
    CCodeTextBuffer* buffer = doc.GetLeftBuffer();
    for (auto _ : state) {
        CPoint end;
        buffer->InsertText(CPoint(0, row), L"x", end, TAddUndo::No, TEditFlag::Edit, TUpdateViews::Yes);
        // Removes exactly the character at column 0 that was just inserted, so each iteration
        // starts from the same text. The reported time covers both edits.
        buffer->DeleteText(CPoint(0, row), CPoint(1, row), TAddUndo::No, TEditFlag::Edit, TUpdateViews::Yes);
    }
}

BENCHMARK(BM_OpenTextOriented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCodeOriented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditKeptCurrent)->Unit(benchmark::kMicrosecond);

} // namespace
