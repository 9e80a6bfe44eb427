// Feeds the code parsers arbitrary files. The first byte picks the language (C/C++,
// C#, Java, JavaScript or CSS) and the options; the rest is split into lines at "\n",
// each byte one character, bytes from 0x80 up spread over the non-ASCII range. A
// byte 0x01 at a line start marks that line as cut at the length limit.
//
// Besides the sanitizers, the tree is checked: every object lies inside the buffer,
// starts no later than it ends, a child lies inside its parent's body, and siblings
// never share a line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "parse/CodeDomain.h"
#include "parse/CodeParser.h"
#include "parse/LanguageFileReader.h"
#include "parse/LanguageLookup.h"

namespace {

class CFuzzLookup : public ILanguageLookup {
public:
    CFuzzLookup()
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

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "code parser fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzLookup lookup;
    if (size < 1)
        return 0;
    static const TLanguageId languages[] = {LANG_CPP, LANG_CSHARP, LANG_JAVA, LANG_JAVASCRIPT, LANG_CSS};
    const TLanguageId language = languages[data[0] % 5];
    TCodeParseOptions options;
    options.includeComments = (data[0] & 0x08) != 0;
    options.includeBlankLines = (data[0] & 0x10) != 0;
    options.markCommentLines = (data[0] & 0x20) != 0;
    options.matchingBraces = (data[0] & 0x40) != 0;

    std::vector<CLineInfo> lines(1);
    std::wstring text;
    const auto flush = [&] {
        if (!text.empty() && text[0] == L'\x01')
            lines.back().m_dwFlags |= kLineNoLineEnd;
        lines.back().SetText(text.c_str(), static_cast<int>(text.size()));
        text.clear();
    };
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '\n') {
            flush();
            lines.emplace_back();
        } else {
            text += data[i] < 0x80 ? static_cast<wchar_t>(data[i]) : static_cast<wchar_t>(0xA0 + data[i] * 97);
        }
    }
    flush();

    const int lineCount = static_cast<int>(lines.size());
    auto parser = CreateCodeParser(FindLanguageRecord(language), lines, 0, lineCount - 1, options);
    TCodeObjectVector tree;
    parser->Parse(tree, LS_NORMAL);
    Check(!tree.empty(), "no object");
    // Every object lies inside the buffer, and a child inside its parent's body;
    // siblings follow each other on lines of their own.
    std::vector<const TCodeObjectVector*> levels{&tree};
    while (!levels.empty()) {
        const TCodeObjectVector& siblings = *levels.back();
        levels.pop_back();
        int previousEnd = -1;
        for (const CCodeObject* object : siblings) {
            const CPoint start = object->GetStartPosition(true);
            const CPoint end = object->GetEndPosition(true);
            Check(start.y >= 0 && end.y < lineCount && start.y <= end.y, "object outside the buffer");
            Check(start.y > previousEnd, "object on a line of the object before it");
            previousEnd = end.y;
            if (const CCodeObject* parent = object->GetParent())
                Check(start.y >= parent->GetStartPosition(false).y && end.y <= parent->GetEndPosition(false).y,
                      "child outside its parent");
            levels.push_back(&object->GetChildren());
        }
    }
    for (CCodeObject* object : tree)
        delete object;
    return 0;
}
