// Feeds the lexers arbitrary lines. The first byte picks the language (low three
// bits), the start state (next bits, modulo the five states) and the direction (top
// bit); the rest is split into lines at "\n", each byte one character, bytes from
// 0x80 up spread over the non-ASCII range. NULs stay in the line, where they end the
// text the lexer sees.
//
// Besides the sanitizers, every line is checked: the tokens cover the visible line
// from its start, in order, with their kept text, and the state stays a known one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "parse/LanguageFileReader.h"
#include "parse/LanguageLookup.h"
#include "parse/LexerFactory.h"

namespace {

class CFuzzLookup : public ILanguageLookup {
public:
    CFuzzLookup()
    {
        // Keywords change which branches the lexers take, so the real file is read.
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
        std::fprintf(stderr, "lexer invariant broken: %s\n", what);
        std::abort();
    }
}

wchar_t WideFromByte(std::uint8_t byte)
{
    if (byte < 0x80)
        return static_cast<wchar_t>(byte);
    // Latin-1, Greek, CJK, the line and paragraph separators, beyond the BMP.
    static const wchar_t bases[] = {0x00A0, 0x0390, 0x4E00, 0x2028, 0x1F600, 0x3000, 0xFEFF, 0x00C0};
    return static_cast<wchar_t>(bases[(byte >> 4) & 7] + (byte & 15));
}

void LexLine(TLanguageId language, const std::wstring& line, TLexLineState& state, bool reverse, bool keepText)
{
    TTokenList tokens;
    auto lexer = CreateLexicalAnalyzer(language, line.c_str(), &tokens, &state, keepText, reverse, 16, true);
    lexer->Tokenize();
    const std::size_t visible = std::wcslen(line.c_str());
    int at = 0;
    for (const TToken& t : tokens) {
        Check(t.start == at, "tokens leave a gap or overlap");
        Check(t.end >= t.start, "token ends before it starts");
        Check(static_cast<std::size_t>(t.end) <= visible, "token runs past the line");
        if (keepText)
            Check(t.text.StdString() == line.substr(t.start, t.end - t.start), "kept text differs");
        at = t.end;
    }
    Check(tokens.empty() || static_cast<std::size_t>(at) == visible, "tokens stop before the line end");
    Check(state >= LS_NORMAL && state <= LS_HTML_TAG, "unknown line state");
    lexer->ClassifyLine(true);
    lexer->GetControlKeyword();
    lexer->HasCommentEndBeforeSlash();
    lexer->FilterTokens(TF_BLANKS | TF_COMMENTS | TF_STRINGS | TF_NUMBERS, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CFuzzLookup lookup;
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const TLanguageId language = control & 7;
    TLexLineState state = ((control >> 3) & 7) % 5;
    const bool reverse = (control & 0x80) != 0;
    const bool keepText = (control & 0x40) == 0;

    std::wstring line;
    for (std::size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            LexLine(language, line, state, reverse, keepText);
            line.clear();
        } else {
            line += WideFromByte(data[i]);
        }
    }
    return 0;
}
