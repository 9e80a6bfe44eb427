// Lexing and parsing throughput on a generated C++ source of several megabytes:
// every line through the C++ lexer with the line state carried, and the whole parse
// into the section tree, with the keywords of the shipped language settings; the
// same parse of this repository's own sources; and the parse of many heads on one
// line at several sizes, whose cost must grow linearly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "parse/CodeParser.h"
#include "parse/LanguageFileReader.h"
#include "parse/LanguageLookup.h"
#include "parse/LexerFactory.h"

namespace {

class CBenchLookup : public ILanguageLookup {
public:
    CBenchLookup()
    {
        m_reader.ReadFile(CString(DYVEX_SOURCE_DIR "/data/language/setting.txt"));
        SetLanguageLookup(this);
    }
    const TLanguageRecord* FindFileType(TLanguageId id) const override
    {
        for (const auto& record : m_reader.GetRecords())
            if (record->languageId == id)
                return record.get();
        return nullptr;
    }

private:
    CLanguageFileReader m_reader;
};

struct TSource {
    std::vector<std::wstring> lines;
    std::size_t characters = 0;
};

// Namespaces of classes of member functions, with block and line comments, strings,
// preprocessor lines and nested control statements: about 6 MB of text.
TSource MakeCppSource()
{
    std::mt19937 random(20240601);
    TSource source;
    auto add = [&source](std::wstring line) {
        source.characters += line.size() + 1;
        source.lines.push_back(std::move(line));
    };
    for (int file = 0; source.characters < 6u << 20; ++file) {
        const std::wstring ns = L"module" + std::to_wstring(file);
        add(L"// Generated part " + std::to_wstring(file) + L" of the benchmark source.");
        add(L"#include <vector>");
        add(L"#include \"" + ns + L"/Header.h\"");
        add(L"");
        add(L"namespace " + ns + L" {");
        for (int cls = 0; cls < 8; ++cls) {
            const std::wstring name = L"CWidget" + std::to_wstring(cls);
            add(L"/*");
            add(L" * " + name + L" keeps the state of one widget, and the counters");
            add(L" * that the layout reads on every pass.");
            add(L" */");
            add(L"class " + name + L" : public CBase<" + name + L"> {");
            add(L"public:");
            for (int fn = 0; fn < 6; ++fn) {
                const std::wstring f = L"Compute" + std::to_wstring(fn);
                add(L"    virtual int " + f + L"(const std::vector<int>& values, double scale, char sep = ',') const");
                add(L"    {");
                add(L"        int total = 0; // running sum");
                add(L"        for (std::size_t i = 0; i < values.size(); ++i) {");
                add(L"            if (values[i] > " + std::to_wstring(random() % 1000) + L" && scale != 0.5) {");
                add(L"                total += static_cast<int>(values[i] * scale) % 0x7fff;");
                add(L"            } else {");
                add(L"                Log(\"skipped value at \\\"%d\\\"\", static_cast<int>(i));");
                add(L"            }");
                add(L"        }");
                add(L"#ifdef DYVEX_TRACE");
                add(L"        Trace(L\"" + f + L"\", total); /* traced */");
                add(L"#endif");
                add(L"        return total;");
                add(L"    }");
                add(L"");
            }
            add(L"private:");
            add(L"    int m_nCount = 0;");
            add(L"    std::vector<int> m_values;");
            add(L"};");
            add(L"");
        }
        add(L"} // namespace " + ns);
        add(L"");
    }
    return source;
}

const TSource& CppSource()
{
    static const TSource source = MakeCppSource();
    return source;
}

void LexAll(benchmark::State& state, bool keepText)
{
    static CBenchLookup lookup;
    const TSource& source = CppSource();
    TTokenList tokens;
    tokens.reserve(256);
    std::size_t tokenCount = 0;
    for (auto _ : state) {
        TLexLineState lineState = LS_NORMAL;
        tokenCount = 0;
        for (const std::wstring& line : source.lines) {
            tokens.clear();
            auto lexer = CreateLexicalAnalyzer(LANG_CPP, line.c_str(), &tokens, &lineState, keepText, false, 4096, false);
            lexer->Tokenize();
            lexer->ClassifyLine(true);
            tokenCount += tokens.size();
        }
        benchmark::DoNotOptimize(tokenCount);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.characters));
    state.counters["lines"] = static_cast<double>(source.lines.size());
    state.counters["tokens"] = static_cast<double>(tokenCount);
}

void BM_LexCpp(benchmark::State& state)
{
    LexAll(state, false);
}
void BM_LexCppKeepText(benchmark::State& state)
{
    LexAll(state, true);
}

// The whole parse of a source into its section tree: line scan, brace pairing, header
// walks and names. Gives the number of top-level sections.
std::size_t ParseWhole(benchmark::State& state, const TSource& source)
{
    std::vector<CLineInfo> lines(source.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].SetText(source.lines[i].c_str(), static_cast<int>(source.lines[i].size()));
    std::size_t sections = 0;
    for (auto _ : state) {
        auto parser = CreateCodeParser(FindLanguageRecord(LANG_CPP), lines, 0, static_cast<int>(lines.size()) - 1,
                                       TCodeParseOptions{});
        TCodeObjectVector tree;
        parser->Parse(tree, LS_NORMAL);
        sections = tree.size();
        for (CCodeObject* object : tree)
            delete object;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.characters));
    return sections;
}

void BM_ParseCpp(benchmark::State& state)
{
    static CBenchLookup lookup;
    state.counters["top_level"] = static_cast<double>(ParseWhole(state, CppSource()));
}

// Nested heads on one line ("namespace a { namespace a { ... ") and their closing
// braces below: each head must cost the same whatever the number on the line.
void BM_ParseHeadsOnOneLine(benchmark::State& state)
{
    static CBenchLookup lookup;
    const int count = static_cast<int>(state.range(0));
    std::wstring line;
    for (int i = 0; i < count; ++i)
        line += i % 2 ? L"class A { " : L"namespace a { ";
    std::vector<std::wstring> texts{line};
    texts.resize(static_cast<std::size_t>(count) + 1, L"}");
    std::vector<CLineInfo> lines(texts.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].SetText(texts[i].c_str(), static_cast<int>(texts[i].size()));
        characters += texts[i].size() + 1;
    }
    for (auto _ : state) {
        auto parser = CreateCodeParser(FindLanguageRecord(LANG_CPP), lines, 0, static_cast<int>(lines.size()) - 1,
                                       TCodeParseOptions{});
        TCodeObjectVector tree;
        parser->Parse(tree, LS_NORMAL);
        benchmark::DoNotOptimize(tree.data());
        for (CCodeObject* object : tree)
            delete object;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * characters));
    state.SetComplexityN(count);
}

// The C++ sources of this repository's own libraries, read byte for byte as one file:
// real code, with its comment headers, tables and nesting, beside the generated one.
TSource ReadRepositorySources()
{
    TSource source;
    std::vector<std::filesystem::path> paths;
    for (const char* folder : {"parse", "diff", "text", "compare", "platform"}) {
        std::error_code error;
        const std::filesystem::path root = std::filesystem::path(DYVEX_SOURCE_DIR) / folder;
        for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
             it.increment(error)) {
            const std::filesystem::path& path = it->path();
            if (it->is_regular_file() && (path.extension() == ".cpp" || path.extension() == ".h"))
                paths.push_back(path);
        }
    }
    std::sort(paths.begin(), paths.end());
    for (const std::filesystem::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            std::wstring& text = source.lines.emplace_back(line.size(), L'\0');
            for (std::size_t k = 0; k < line.size(); ++k)
                text[k] = static_cast<unsigned char>(line[k]);
            source.characters += line.size() + 1;
        }
    }
    return source;
}

// The same parse of those sources.
void BM_ParseRepositorySources(benchmark::State& state)
{
    static CBenchLookup lookup;
    static const TSource source = ReadRepositorySources();
    if (source.lines.empty()) {
        state.SkipWithError("no sources found");
        return;
    }
    state.counters["top_level"] = static_cast<double>(ParseWhole(state, source));
    state.counters["lines"] = static_cast<double>(source.lines.size());
}

} // namespace

BENCHMARK(BM_ParseCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRepositorySources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHeadsOnOneLine)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LexCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexCppKeepText)->Unit(benchmark::kMillisecond);
