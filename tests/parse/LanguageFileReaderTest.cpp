#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "parse/LanguageFileReader.h"
#include "parse/TestFiles.h"

namespace {

const TLanguageRecord* RecordForExtension(const CLanguageFileReader& reader, const wchar_t* ext)
{
    auto it = reader.GetExtensionMap().find(CString(ext));
    return it == reader.GetExtensionMap().end() ? nullptr : it->second;
}

std::string Lines(std::initializer_list<const char*> lines, const char* eol = "\n")
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + eol;
    return text;
}

} // namespace

TEST(LanguageFileReaderTest, ReadsTheBlocksOfAGoodFile)
{
    CLanguageFileReader reader;
    const CString path = CString(DYVEX_TEST_DATA_DIR L"/parse/languages.txt");
    EXPECT_EQ(reader.ReadFile(path), L"Parse language setting file succeed!");
    ASSERT_EQ(reader.GetRecords().size(), 3u);

    const TLanguageRecord& cpp = *reader.GetRecords()[0];
    EXPECT_EQ(cpp.name, L"C/C++");
    EXPECT_EQ(cpp.languageId, LANG_CPP);
    // The star ends the list: "hpp" after it is not an extension.
    EXPECT_EQ(cpp.extensionList, L" C  CPP  H ");
    EXPECT_EQ(cpp.domainSymbol1, L"{");
    EXPECT_EQ(cpp.domainSymbol2, L"}");
    EXPECT_EQ(cpp.GetKeywordClass(L"if"), 5);   // listed again under .datatype: keeps its first class
    EXPECT_EQ(cpp.GetKeywordClass(L"else"), 5);
    EXPECT_FALSE(cpp.IsKeyword(L"while"));       // after the star
    EXPECT_EQ(cpp.GetKeywordClass(L"int"), 9);
    EXPECT_EQ(cpp.GetKeywordClass(L"*"), KC_NONE);
    EXPECT_EQ(cpp.functionSyntax, L"name(params)");

    // A quoted "java" names Java; the ".all" block spans three lines.
    const TLanguageRecord& java = *reader.GetRecords()[1];
    EXPECT_EQ(java.name, L"java");
    EXPECT_EQ(java.languageId, LANG_JAVA);
    for (const wchar_t* word : {L"class", L"interface", L"extends", L"implements", L"enum"})
        EXPECT_EQ(java.GetKeywordClass(word), 10) << word;
    EXPECT_EQ(java.GetKeywordClass(L"after"), 4);

    // A ".Lan" without a name, and a last block without ".End", still make a record.
    const TLanguageRecord& plain = *reader.GetRecords()[2];
    EXPECT_EQ(plain.name, L"lan");
    EXPECT_EQ(plain.languageId, LANG_NONE);
    EXPECT_EQ(plain.GetKeywordClass(L"plain"), 9);

    // "h" and "H" are one extension; the later Java block takes it over. The block
    // under the lower-case ".lan" was skipped.
    EXPECT_EQ(RecordForExtension(reader, L"C"), &cpp);
    EXPECT_EQ(RecordForExtension(reader, L"CPP"), &cpp);
    EXPECT_EQ(RecordForExtension(reader, L"H"), &java);
    EXPECT_EQ(RecordForExtension(reader, L"JAVA"), &java);
    EXPECT_EQ(RecordForExtension(reader, L"IGN"), nullptr);
    EXPECT_EQ(RecordForExtension(reader, L"HPP"), nullptr);
}

TEST(LanguageFileReaderTest, WindowsLineEndsReadTheSame)
{
    const auto text = [](const char* eol) {
        return Lines({".Lan C#", ".file_extensions cs", ".main_keywords_1 if else", ".all \"a b", "c\"", ".End",
                      ".Lan CSS", ".End"},
                     eol);
    };
    CLanguageFileReader lf, crlf;
    EXPECT_EQ(lf.ReadFile(WriteTestFile("lf.txt", text("\n"))), LANGUAGE_SETTINGS_SUCCEEDED);
    EXPECT_EQ(crlf.ReadFile(WriteTestFile("crlf.txt", text("\r\n"))), LANGUAGE_SETTINGS_SUCCEEDED);
    ASSERT_EQ(crlf.GetRecords().size(), 2u);
    EXPECT_EQ(crlf.GetRecords()[0]->extensionList, L" CS ");
    EXPECT_EQ(crlf.GetRecords()[0]->keywords, lf.GetRecords()[0]->keywords);
    EXPECT_EQ(crlf.GetRecords()[0]->GetKeywordClass(L"c"), 10);
    EXPECT_EQ(crlf.GetRecords()[1]->languageId, LANG_CSS);
}

TEST(LanguageFileReaderTest, MissingFileOrFolderCannotBeOpened)
{
    CLanguageFileReader reader;
    const std::string tmp = TestTempDir();
    const CString folder = CString(std::wstring(tmp.begin(), tmp.end()));
    const CString missing = folder + L"/no-such.txt";
    EXPECT_EQ(reader.ReadFile(missing), L"Cannot open " + missing);
    EXPECT_EQ(reader.ReadFile(folder), L"Cannot open " + folder);
    EXPECT_TRUE(reader.GetRecords().empty());
    EXPECT_TRUE(reader.GetExtensionMap().empty());
}

TEST(LanguageFileReaderTest, EmptyFileReadsWithoutRecords)
{
    CLanguageFileReader reader;
    EXPECT_EQ(reader.ReadFile(WriteTestFile("empty.txt", "")), LANGUAGE_SETTINGS_SUCCEEDED);
    EXPECT_TRUE(reader.GetRecords().empty());
}

// A misplaced or unknown directive inside a block throws; what was complete stays,
// and nothing of the aborted block is left in the extension index.
TEST(LanguageFileReaderTest, MalformedBlocksThrowAndKeepEarlierRecords)
{
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"nested-lan", Lines({".Lan C/C++", ".file_extensions c h", ".End", ".Lan Java", ".file_extensions java h",
                              ".Lan CSS", ".End"})},
        {"unknown-directive", Lines({".Lan C/C++", ".file_extensions c h", ".End", ".Lan Java",
                                     ".file_extensions java h", ".main_keywords_3 if", ".End"})},
        {"lower-case-end", Lines({".Lan C/C++", ".file_extensions c h", ".End", ".Lan Java",
                                  ".file_extensions java h", ".end"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLanguageFileReader reader;
        const CString path = WriteTestFile(std::string(c.name) + ".txt", c.text);
        try {
            reader.ReadFile(path);
            ADD_FAILURE() << "no exception";
        } catch (const CLanguageSettingsError& e) {
            EXPECT_STREQ(e.GetText(), L"Bad language setting file");
        }
        ASSERT_EQ(reader.GetRecords().size(), 1u);
        const TLanguageRecord* cpp = reader.GetRecords()[0].get();
        EXPECT_EQ(RecordForExtension(reader, L"C"), cpp);
        EXPECT_EQ(RecordForExtension(reader, L"H"), cpp);
        EXPECT_EQ(RecordForExtension(reader, L"JAVA"), nullptr);
    }
}

TEST(LanguageFileReaderTest, AllListRules)
{
    // Both quotes on the directive line: the following lines still count, up to the
    // first one that ends with a quote.
    {
        CLanguageFileReader reader;
        reader.ReadFile(WriteTestFile("all1.txt", Lines({".Lan C#", ".all \"one two\"", "three", "four\"  ", "five\"",
                                                          ".datatype six", ".End"})));
        const TLanguageRecord& r = *reader.GetRecords().at(0);
        for (const wchar_t* word : {L"one", L"two", L"three", L"four"})
            EXPECT_EQ(r.GetKeywordClass(word), 10) << word;
        EXPECT_FALSE(r.IsKeyword(L"five"));
        EXPECT_EQ(r.GetKeywordClass(L"six"), 9);
    }
    // A block that opens on a later line; a lone quote ends the word list.
    {
        CLanguageFileReader reader;
        reader.ReadFile(WriteTestFile("all2.txt", Lines({".Lan C#", ".all", "skipped line", "  \"one two", "three \" four\"",
                                                          ".End"})));
        const TLanguageRecord& r = *reader.GetRecords().at(0);
        EXPECT_FALSE(r.IsKeyword(L"skipped"));
        EXPECT_TRUE(r.IsKeyword(L"one"));
        EXPECT_TRUE(r.IsKeyword(L"three"));
        EXPECT_FALSE(r.IsKeyword(L"four"));
    }
    // A block that never opens takes the rest of the file with it.
    {
        CLanguageFileReader reader;
        EXPECT_EQ(reader.ReadFile(WriteTestFile("all3.txt", Lines({".Lan C#", ".all", ".End", ".Lan Java", ".End"}))),
                  LANGUAGE_SETTINGS_SUCCEEDED);
        ASSERT_EQ(reader.GetRecords().size(), 1u);
        EXPECT_EQ(reader.GetRecords()[0]->languageId, LANG_CSHARP);
    }
}

TEST(LanguageFileReaderTest, LongLinesAndOddBytesAreRead)
{
    // A line far longer than any fixed buffer is read whole, and the blocks after it
    // are not lost.
    std::string many = ".datatype";
    for (int i = 0; i < 2000; ++i)
        many += " word" + std::to_string(i);
    std::string text = Lines({".Lan C/C++", many.c_str(), ".End", ".Lan Java"});
    text += std::string("* nul \0 inside a comment\n", 25);
    text += ".datatype caf\xe9\n.End\n";
    CLanguageFileReader reader;
    EXPECT_EQ(reader.ReadFile(WriteTestFile("long.txt", text)), LANGUAGE_SETTINGS_SUCCEEDED);
    ASSERT_EQ(reader.GetRecords().size(), 2u);
    EXPECT_EQ(reader.GetRecords()[0]->keywords.size(), 2000u);
    EXPECT_TRUE(reader.GetRecords()[0]->IsKeyword(L"word1999"));
    EXPECT_TRUE(reader.GetRecords()[1]->IsKeyword(L"caf\u00e9"));
}

TEST(LanguageFileReaderTest, HelperRules)
{
    EXPECT_EQ(TrimQuotes(L"\"\"x\"y\"\""), L"x\"y");
    EXPECT_EQ(TrimQuotes(L"\"\"\""), L"");
    EXPECT_EQ(GetDirectiveId(L".Lan"), 0);
    EXPECT_EQ(GetDirectiveId(L".lan"), 12);
    EXPECT_EQ(GetDirectiveId(L".all"), 10);
    EXPECT_EQ(ToUpperCopy(L"c++.\u00e9x"), L"C++.\u00e9X");
    EXPECT_EQ(ClassifySettingsLine(L" \t.x"), SETTINGS_LINE_DIRECTIVE);
    EXPECT_EQ(ClassifySettingsLine(L"  *"), SETTINGS_LINE_COMMENT);
    EXPECT_EQ(ClassifySettingsLine(L" \t "), SETTINGS_LINE_BLANK);
    EXPECT_EQ(ClassifySettingsLine(L"//"), SETTINGS_LINE_OTHER);
    TLanguageRecord js(L"JavaScript");
    EXPECT_EQ(js.languageId, LANG_JAVASCRIPT);
    TLanguageRecord none(L"C/C++x");
    EXPECT_EQ(none.languageId, LANG_NONE);
}

// The file the program ships: all seven languages, each with its extensions, and
// keyword classes the grammars rely on.
TEST(LanguageFileReaderTest, ShippedSettingsFile)
{
    CLanguageFileReader reader;
    ASSERT_EQ(reader.ReadFile(SourceDataPath("data/language/setting.txt")), LANGUAGE_SETTINGS_SUCCEEDED);
    ASSERT_EQ(reader.GetRecords().size(), 7u);
    for (TLanguageId id = 1; id <= 7; ++id)
        EXPECT_EQ(reader.GetRecords()[id - 1]->languageId, id);

    const struct {
        const wchar_t* ext;
        TLanguageId id;
    } extensions[] = {
        {L"C", LANG_CPP},     {L"CPP", LANG_CPP},   {L"CXX", LANG_CPP},          {L"H", LANG_CPP},
        {L"HPP", LANG_CPP},   {L"C++", LANG_CPP},   {L"CS", LANG_CSHARP},        {L"JAVA", LANG_JAVA},
        {L"CSS", LANG_CSS},   {L"JS", LANG_JAVASCRIPT}, {L"MJS", LANG_JAVASCRIPT}, {L"PHP", LANG_PHP},
        {L"HTML", LANG_HTML}, {L"HTM", LANG_HTML},
    };
    for (const auto& e : extensions) {
        const TLanguageRecord* record = RecordForExtension(reader, e.ext);
        ASSERT_NE(record, nullptr) << e.ext;
        EXPECT_EQ(record->languageId, e.id) << e.ext;
    }
    for (const auto& [ext, record] : reader.GetExtensionMap())
        EXPECT_NE(record->extensionList.Find(L" " + ext + L" "), -1);

    const auto cls = [&](TLanguageId id, const wchar_t* word) { return reader.GetRecords()[id - 1]->GetKeywordClass(word); };
    // Section keywords are class 4, statement keywords 5 or 6, types and modifiers
    // never 4 to 6 (a header's first such keyword decides whether it is a statement).
    for (const wchar_t* w : {L"class", L"struct", L"union", L"enum", L"namespace"})
        EXPECT_EQ(cls(LANG_CPP, w), 4) << w;
    for (const wchar_t* w : {L"if", L"else", L"for", L"while", L"switch", L"catch"})
        EXPECT_EQ(cls(LANG_CPP, w), 5) << w;
    EXPECT_EQ(cls(LANG_CPP, L"return"), 6);
    for (const wchar_t* w : {L"template", L"operator", L"new", L"delete", L"__declspec", L"int", L"static",
                             L"virtual", L"const", L"throw"}) {
        EXPECT_NE(cls(LANG_CPP, w), KC_NONE) << w;
        EXPECT_GT(cls(LANG_CPP, w), 6) << w;
    }
    EXPECT_EQ(cls(LANG_CSHARP, L"interface"), 4);
    EXPECT_EQ(cls(LANG_CSHARP, L"foreach"), 5);
    EXPECT_EQ(cls(LANG_CSHARP, L"get"), KC_NONE); // contextual: a property accessor stays a word
    EXPECT_EQ(cls(LANG_JAVA, L"interface"), 4);
    for (const wchar_t* w : {L"extends", L"implements", L"synchronized", L"default", L"throws"})
        EXPECT_GT(cls(LANG_JAVA, w), 6) << w;
    EXPECT_EQ(cls(LANG_JAVASCRIPT, L"function"), 4);
    EXPECT_EQ(cls(LANG_JAVASCRIPT, L"var"), 9);
    EXPECT_GT(cls(LANG_JAVASCRIPT, L"default"), 6);
    EXPECT_EQ(cls(LANG_PHP, L"elseif"), 5);
    EXPECT_NE(cls(LANG_CSS, L"background-color"), KC_NONE);
    EXPECT_NE(cls(LANG_HTML, L"div"), KC_NONE);
    EXPECT_NE(cls(LANG_HTML, L"href"), KC_NONE);
}

TEST(LanguageRecordTest, KeywordMapFindsExactWordsAndKeepsTheFirstClass)
{
    TKeywordMap map;
    EXPECT_EQ(map.find(L"int"), nullptr);
    EXPECT_EQ(map.find(L""), nullptr);
    EXPECT_TRUE(map.emplace(L"int", KC_DATATYPE));
    EXPECT_FALSE(map.emplace(L"int", KC_DOMAIN)); // the first class a word gets stays
    EXPECT_TRUE(map.emplace(std::wstring(L"namespace"), KC_DOMAIN));
    // Enough words to grow the table several times, each found with its class.
    for (int k = 0; k < 3000; ++k)
        EXPECT_TRUE(map.emplace(L"w" + std::to_wstring(k), k % 7));
    EXPECT_EQ(map.size(), 3002u);
    ASSERT_NE(map.find(L"int"), nullptr);
    EXPECT_EQ(*map.find(L"int"), KC_DATATYPE);
    for (int k = 0; k < 3000; k += 97) {
        const std::wstring word = L"w" + std::to_wstring(k);
        ASSERT_NE(map.find(word), nullptr) << k;
        EXPECT_EQ(*map.find(word), k % 7) << k;
    }
    // Exact and with case: no prefix, no longer word, no other case.
    for (const wchar_t* miss : {L"in", L"intx", L"Int", L"namespaces", L"w3000", L"w", L""})
        EXPECT_EQ(map.find(miss), nullptr) << std::wstring(miss).size();
    // Equal maps hold the same words with the same classes, in any order.
    TKeywordMap a, b;
    a.emplace(L"if", 1);
    a.emplace(L"else", 2);
    b.emplace(L"else", 2);
    b.emplace(L"if", 1);
    EXPECT_TRUE(a == b);
    b.emplace(L"for", 3);
    EXPECT_FALSE(a == b);
    a.emplace(L"for", 4);
    EXPECT_FALSE(a == b);
}

namespace {

int g_listsSplit = 0;

// The test's own list form: words between blanks.
void SplitAtBlanks(std::wstring_view list, std::vector<std::wstring>& words)
{
    ++g_listsSplit;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find(L' ', at), list.size());
        if (end > at)
            words.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
}

} // namespace

// Lists kept for the first read give the map that adding their words one by one gives:
// the same classes, the first class a word gets kept across lists, and a word added
// after them loses to theirs. Nothing is split before that first read.
TEST(LanguageRecordTest, KeptListsGiveTheMapOfTheirWordsAddedInOrder)
{
    const struct {
        const wchar_t* list;
        int keywordClass;
    } lists[] = {
        {L"class struct union", 4}, {L"if else  for", 5}, {L"return if", 6}, {L"", 9}, {L"int class long", 9},
    };
    TKeywordMap kept, added;
    g_listsSplit = 0;
    for (const auto& l : lists) {
        kept.AddListLater(l.list, l.keywordClass, &SplitAtBlanks);
        std::vector<std::wstring> words;
        SplitAtBlanks(l.list, words);
        for (const std::wstring& word : words)
            added.emplace(word, l.keywordClass);
    }
    EXPECT_EQ(g_listsSplit, 5);
    EXPECT_FALSE(kept.emplace(L"return", 2)); // the kept lists come first
    EXPECT_TRUE(kept.emplace(L"while", 5));
    added.emplace(L"while", 5);
    EXPECT_EQ(g_listsSplit, 10);
    EXPECT_TRUE(kept == added);
    const struct {
        const wchar_t* word;
        int keywordClass;
    } expected[] = {{L"class", 4}, {L"if", 5}, {L"for", 5}, {L"return", 6}, {L"int", 9}, {L"long", 9}, {L"while", 5}};
    for (const auto& e : expected) {
        ASSERT_NE(kept.find(e.word), nullptr) << CStringA(e.word).GetString();
        EXPECT_EQ(*kept.find(e.word), e.keywordClass);
    }
    EXPECT_EQ(kept.size(), 10u);
    EXPECT_EQ(g_listsSplit, 10); // split once
}

// The two sides of a compare are parsed side by side, and both may be the first to read
// a language's map: every reader gets the whole map, and it is built once.
TEST(LanguageRecordTest, KeptListsAreBuiltOnceForReadersAtOnce)
{
    std::wstring list;
    for (int k = 0; k < 2000; ++k)
        list += L"w" + std::to_wstring(k) + L" ";
    TKeywordMap map;
    map.AddListLater(list, 5, &SplitAtBlanks);
    g_listsSplit = 0;
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            for (int k = t; k < 2000; k += 3) {
                const int* found = map.find(L"w" + std::to_wstring(k));
                if (!found || *found != 5)
                    ++wrong;
            }
            if (map.find(L"w2000") || map.size() != 2000u)
                ++wrong;
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(g_listsSplit, 1);
}
