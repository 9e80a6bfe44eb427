// Lexing and parsing throughput on a generated C++ source of several megabytes:
// every line through the C++ lexer with the line state carried, and the whole parse
// into the section tree, with the keywords of the shipped language settings; the
// same parse of this repository's own sources; and the parse of many heads on one
// line at several sizes, whose cost must grow linearly.
//
//   bench_parse [benchmark options]      runs the benchmarks
//   bench_parse --dump <file>...         writes every file's section tree, under each
//                                        setting of the header options, and the marks
//                                        the parse left on its lines: two builds that
//                                        parse alike write the same bytes
//   bench_parse --parse <runs> <file>    parses the file with the default options that
//                                        many times and writes the median milliseconds
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "parse/CodeDomain.h"
#include "parse/CodeParser.h"
#include "parse/LanguageFileReader.h"
#include "parse/LanguageLookup.h"
#include "parse/LexerFactory.h"
#include "platform/base/CodePage.h"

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

namespace {

// The language a file's extension names; plain text for any other.
TLanguageId LanguageOfPath(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const char* cpp : {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".tcc"})
        if (extension == cpp)
            return LANG_CPP;
    if (extension == ".cs")
        return LANG_CSHARP;
    if (extension == ".java")
        return LANG_JAVA;
    if (extension == ".css")
        return LANG_CSS;
    if (extension == ".js")
        return LANG_JAVASCRIPT;
    if (extension == ".php")
        return LANG_PHP;
    if (extension == ".htm" || extension == ".html")
        return LANG_HTML;
    // A file without one of these (a bare header such as "vector") is taken as C++.
    return extension.empty() ? LANG_CPP : LANG_NONE;
}

std::string Utf8(const CString& text)
{
    return dyvex::WideToUtf8(text.StdString());
}

void WritePoint(std::string& out, CPoint point)
{
    out += std::to_string(point.x);
    out += ',';
    out += std::to_string(point.y);
}

// One line per object, indented by depth: kind, syntax kind, depth, outer and body
// ranges, the comment header's range, the stored name, the display names without and
// with parameters and the qualified name.
void WriteTree(std::string& out, const TCodeObjectVector& top)
{
    std::vector<std::pair<const CCodeObject*, int>> pending;
    for (auto object = top.rbegin(); object != top.rend(); ++object)
        pending.emplace_back(*object, 0);
    while (!pending.empty()) {
        const auto [object, level] = pending.back();
        pending.pop_back();
        out.append(static_cast<std::size_t>(level) * 2, ' ');
        out += std::to_string(object->GetKind()) + "/" + std::to_string(object->GetSyntaxKind()) + " d" +
               std::to_string(object->GetDepth()) + " ";
        WritePoint(out, object->GetStartPosition(true));
        out += '-';
        WritePoint(out, object->GetEndPosition(true));
        out += " body ";
        WritePoint(out, object->GetStartPosition(false));
        out += '-';
        WritePoint(out, object->GetEndPosition(false));
        if (const auto* section = dynamic_cast<const CCodeDomain*>(object); section && section->GetHeader()) {
            out += " header ";
            WritePoint(out, section->GetHeader()->GetStartPosition(true));
            out += '-';
            WritePoint(out, section->GetHeader()->GetEndPosition(true));
        }
        out += " [" + Utf8(object->GetName()) + "] [" + Utf8(object->GetDisplayName(false)) + "] [" +
               Utf8(object->GetDisplayName(true)) + "] [" + Utf8(object->GetQualifiedName(true, true)) + "] " +
               std::to_string(object->GetChildren().size()) + "\n";
        const TCodeObjectVector& children = object->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, level + 1);
    }
}

// The file's lines as the loader gives them: UTF-8 read as such, a final carriage
// return of a line left out, and the last line marked when the file has no final line
// end.
std::vector<std::wstring> ReadLines(const std::filesystem::path& path, bool& finalLineEnd)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::wstring> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        const bool last = end == std::string::npos;
        if (last)
            end = bytes.size();
        std::size_t length = end - from;
        if (length > 0 && bytes[from + length - 1] == '\r')
            --length;
        lines.push_back(dyvex::Utf8ToWide(bytes.data() + from, static_cast<int>(length)));
        from = last ? end : end + 1;
    }
    finalLineEnd = bytes.empty() || bytes.back() == '\n';
    return lines;
}

int DumpTrees(int count, char** paths)
{
    static CBenchLookup lookup;
    std::string out;
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path path(paths[i]);
        bool finalLineEnd = true;
        const std::vector<std::wstring> texts = ReadLines(path, finalLineEnd);
        const TLanguageId language = LanguageOfPath(path);
        out += "== " + path.string() + " language " + std::to_string(language) + ", " +
               std::to_string(texts.size()) + " lines\n";
        for (int variant = 0; variant < 4; ++variant) {
            TCodeParseOptions options;
            options.includeComments = (variant & 1) != 0;
            options.includeBlankLines = (variant & 2) == 0;
            options.markCommentLines = true;
            std::vector<CLineInfo> lines(texts.size());
            for (std::size_t k = 0; k < lines.size(); ++k)
                lines[k].SetText(texts[k].c_str(), static_cast<int>(texts[k].size()));
            if (!finalLineEnd && !lines.empty())
                lines.back().m_dwFlags |= kLineNoLineEnd;
            auto parser = CreateCodeParser(FindLanguageRecord(language), lines, 0, static_cast<int>(lines.size()) - 1,
                                           options);
            TCodeObjectVector tree;
            parser->Parse(tree, LS_NORMAL);
            out += "-- comments " + std::to_string(options.includeComments) + " blank lines " +
                   std::to_string(options.includeBlankLines) + "\n";
            WriteTree(out, tree);
            for (CCodeObject* object : tree)
                delete object;
            // The marks only once: the header options do not reach them.
            if (variant == 0)
                for (std::size_t k = 0; k < lines.size(); ++k)
                    if (lines[k].m_nEndState != 0 || lines[k].m_nMatchingBraceLine != -1 || lines[k].m_nLineMark != 0)
                        out += "line " + std::to_string(k) + " state " + std::to_string(lines[k].m_nEndState) +
                               " brace " + std::to_string(lines[k].m_nMatchingBraceLine) + " mark " +
                               std::to_string(lines[k].m_nLineMark) + "\n";
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    return 0;
}

// One parse of the file after another, each of the whole file as a buffer's worker
// would parse it; the median of their times.
int TimeParses(int runs, const char* file)
{
    static CBenchLookup lookup;
    const std::filesystem::path path(file);
    bool finalLineEnd = true;
    const std::vector<std::wstring> texts = ReadLines(path, finalLineEnd);
    std::vector<CLineInfo> lines(texts.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        lines[k].SetText(texts[k].c_str(), static_cast<int>(texts[k].size()));
    std::vector<double> times;
    std::size_t sections = 0;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto parser = CreateCodeParser(FindLanguageRecord(LanguageOfPath(path)), lines, 0,
                                       static_cast<int>(lines.size()) - 1, TCodeParseOptions{});
        TCodeObjectVector tree;
        parser->Parse(tree, LS_NORMAL);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        sections = tree.size();
        for (CCodeObject* object : tree)
            delete object;
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: %zu lines, %zu top-level sections, parse %.1f ms (median of %zu)\n", file, lines.size(),
                sections, times[times.size() / 2], times.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--dump") == 0)
        return DumpTrees(argc - 2, argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "--parse") == 0)
        return TimeParses(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
