// Loading and saving a compared file of 100 000 lines (about 5 MB) through a text
// buffer, in UTF-8 and in UTF-16, and loading a file of 100 000 short lines (blank
// lines and lone braces, about 300 KB), where the cost a line outweighs the cost a
// character. A load includes freeing the buffer again; the counter
// "held/input" is what a loaded buffer holds on the heap against the file's size (room
// reserved but never written counts, though it costs no memory).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "text/BaseTextBuffer.h"

namespace {

// Each generated file ends every line with a break, so a loaded buffer also counts the empty line
// after the last one. The load checks therefore expect kLines + 1, here 100 001.
constexpr int kLines = 100000;

// Builds the text in one string, padding each line so that the running length, not the line's own,
// lands on a fixed remainder of 52.
std::wstring SampleText()
{
    std::wstring text;
    // The first line takes 50 characters with its break and each later one 52, so the text ends at
    // 5 199 998 characters and never outgrows this reservation.
    text.reserve(static_cast<std::size_t>(kLines) * 52);
    for (int i = 0; i < kLines; ++i) {
        // The accented letter takes two bytes in UTF-8, so no line is plain ASCII and a full line
        // is 53 bytes there against 104 in UTF-16.
        text += L"    value_" + std::to_wstring(i) + L" = compute(x, y) + caf\u00E9; // line\r\n";
        // The break comes off again so that the padding goes in front of it.
        text.resize(text.size() - 2);
        while (text.size() % 52 != 48)
            text += L' ';
        text += L"\r\n";
    }
    return text;
}

CString WriteSample(TEncodingType encoding)
{
    // Every encoding other than UTF-16 LE shares bench8.txt, so each benchmark writes its sample
    // anew before it reads it.
    const CString path = dyvex::GetPrivateTempFolder() + (encoding == kEncodingUtf16LE ? L"bench16.txt" : L"bench8.txt");
    CBaseTextBuffer buffer;
    buffer.InitNew(kLineEndDos);
    CPoint end;
    buffer.InsertTextAt(CPoint(0, 0), SampleText().c_str(), end, TEditFlag::Edit);
    buffer.SetEncoding(encoding);
    buffer.SaveToFile(path, kLineEndDos, true);
    return path;
}

void Load(benchmark::State& state, TEncodingType encoding)
{
    const CString path = WriteSample(encoding);
    for (auto _ : state) {
        CBaseTextBuffer buffer;
        if (!buffer.LoadFromFile(path, kLineEndAuto) || buffer.GetTextLineCount() != kLines + 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(buffer.GetTextLineCount());
    }
    // Set after the loop, when the iteration count is final. A file that cannot be opened counts
    // as 0 bytes, and the max turns a failed ftell's -1 into 0 too.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::max<long>(0, [&] {
                                FILE* f = std::fopen(dyvex::PathToNative(path).c_str(), "rb");
                                if (!f)
                                    return 0L;
                                std::fseek(f, 0, SEEK_END);
                                const long size = std::ftell(f);
                                std::fclose(f);
                                return size;
                            }())));
}

// Freeing a loaded buffer alone: the load is outside the timing.
void Free(benchmark::State& state, TEncodingType encoding)
{
    const CString path = WriteSample(encoding);
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the destructor runs at the reset below, inside the timed part,
        // and not at the end of the scope.
        auto buffer = std::make_unique<CBaseTextBuffer>();
        buffer->LoadFromFile(path, kLineEndAuto);
        state.ResumeTiming();
        buffer.reset();
    }
}

// glibc counts blocks it maps separately, as it does large ones, outside uordblks. Without hblkhd
// a big line array could be missed.
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void Held(benchmark::State& state, TEncodingType encoding)
{
    const CString path = WriteSample(encoding);
    double held = 0;
    for (auto _ : state) {
        // Taken before the buffer is constructed, so what its constructor allocates counts as
        // held. The second reading must come while the buffer is still alive.
        const double before = HeapInUse();
        CBaseTextBuffer buffer;
        buffer.LoadFromFile(path, kLineEndAuto);
        held = HeapInUse() - before;
    }
    FILE* f = std::fopen(dyvex::PathToNative(path).c_str(), "rb");
    // Starts at 1 and is kept at 1 or more, so the division below never meets zero.
    long size = 1;
    if (f) {
        std::fseek(f, 0, SEEK_END);
        size = std::max(std::ftell(f), 1L);
        std::fclose(f);
    }
    // Comes from the last pass alone. The UTF-8 sample is about 5.3 MB, so a buffer holding 10.6
    // MB would show 2.0.
    state.counters["held/input"] = held / static_cast<double>(size);
}

void Save(benchmark::State& state, TEncodingType encoding)
{
    const CString path = WriteSample(encoding);
    CBaseTextBuffer buffer;
    buffer.LoadFromFile(path, kLineEndAuto);
    for (auto _ : state) {
        // The buffer is loaded once, outside the timing, and each pass writes over the file it was
        // loaded from.
        if (!buffer.SaveToFile(path, kLineEndAuto, true))
            state.SkipWithError("save failed");
    }
}

// Blank lines and lone braces, some indented, with line feeds.
CString WriteShortLines()
{
    const CString path = dyvex::GetPrivateTempFolder() + L"bench-short.txt";
    const char* const shapes[] = {"", "{", "}", "    {", "    }", ""};
    std::string bytes;
    // A fixed seed gives the same file on every run, which keeps timings comparable.
    unsigned seed = 5;
    for (int i = 0; i < kLines; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so the index comes from the high half.
        // The first step gives 1222621274, whose high half 18655 leaves 1 modulo 6, a "{". The
        // empty shape is listed twice, so about a third of the lines are blank.
        bytes += shapes[(seed >> 16) % 6];
        bytes += '\n';
    }
    // Written directly, not through a text buffer, and in binary mode so that the line feeds stay
    // single bytes.
    FILE* f = std::fopen(dyvex::PathToNative(path).c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void BM_LoadShortLines(benchmark::State& state)
{
    const CString path = WriteShortLines();
    for (auto _ : state) {
        CBaseTextBuffer buffer;
        if (!buffer.LoadFromFile(path, kLineEndAuto) || buffer.GetTextLineCount() != kLines + 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(buffer.GetTextLineCount());
    }
    // Counts lines, not bytes, so the reported rate is lines per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}

void BM_LoadUtf8(benchmark::State& state) { Load(state, kEncodingUtf8NoBom); }
void BM_LoadUtf16(benchmark::State& state) { Load(state, kEncodingUtf16LE); }
void BM_HeldUtf8(benchmark::State& state) { Held(state, kEncodingUtf8NoBom); }
void BM_FreeUtf8(benchmark::State& state) { Free(state, kEncodingUtf8NoBom); }
void BM_SaveUtf8(benchmark::State& state) { Save(state, kEncodingUtf8NoBom); }
void BM_SaveUtf16(benchmark::State& state) { Save(state, kEncodingUtf16LE); }

BENCHMARK(BM_LoadUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShortLines)->Unit(benchmark::kMillisecond);
// The counter is overwritten by each pass, so a few passes are enough.
BENCHMARK(BM_HeldUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreeUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUtf16)->Unit(benchmark::kMillisecond);

} // namespace
