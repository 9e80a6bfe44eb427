// The rows of a compare as a buffer sees them: the difference bits of a screen line's
// row and the blank and comment classes of its text line.
#include <vector>

#include "diff/ObjectPair.h"
#include "parse/LexerFactory.h"
#include "text/code/BaseTextBufferEx.h"

namespace {

DWORD RowKindBit(int kind)
{
    switch (kind) {
    case 1:
        return kScreenLineEqualNormalised;
    case 2:
        return kScreenLineOneSide;
    case 3:
        return kScreenLineChanged;
    default:
        return 0;
    }
}

} // namespace

DWORD CBaseTextBufferEx::GetLineFlags(int screenLine, bool rowKindOnly)
{
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return 0;
    CObjectPair* owner = m_screenLines[static_cast<std::size_t>(screenLine)].m_pOwner;
    if (!owner)
        return 0;
    const int line = ScreenLineToTextLine(screenLine);
    if (line < 0)
        return kScreenLineGap;
    if (screenLine > owner->GetLastRow(true))
        return 0;
    const DWORD kindBit = RowKindBit(owner->GetRowKind(m_nSide, screenLine));
    if (rowKindOnly)
        return kindBit;
    if (line >= GetTextLineCount())
        return 0;
    const DWORD flags = GetTextLineFlags(line);
    if (flags & (kLineComment | kLineBlank)) {
        // A comment line's difference does not count where comment changes are ignored.
        if ((flags & (kLineComment | kLineBlank)) == kLineComment && owner->IsIgnoreApplicable(8))
            return flags;
        return flags | kindBit;
    }

    // Classified now. The state at the line's start is the view's, when it knows it;
    // a guess made without it is used once but not kept, since a line inside a block
    // comment would keep the wrong class for good.
    int known = 0;
    const bool stateKnown =
        screenLine == 0 || (m_pDocument && m_pDocument->GetLineStartState(this, screenLine, known));
    TLexLineState state = screenLine == 0 ? LS_NORMAL : static_cast<TLexLineState>(stateKnown ? known : 0);
    const TLexLineState startState = state;
    const TLanguageId language = m_pLanguage ? m_pLanguage->languageId : LANG_NONE;
    TTokenList tokens;
    auto lexer = CreateLexicalAnalyzer(language, GetLineText(line), &tokens, &state, true, false,
                                       GetLineLength(line) + 1, true);
    DWORD classBits = 0;
    if (lexer) {
        lexer->Tokenize();
        switch (lexer->ClassifyLine(false)) {
        case LC_BLANK:
            classBits = kLineBlank;
            break;
        case LC_COMMENT:
            classBits = kLineComment;
            break;
        case LC_CONTINUED:
            if (startState != LS_NORMAL)
                classBits = kLineComment;
            break;
        default:
            break;
        }
    }
    if (classBits && stateKnown)
        SetScreenLineFlags(screenLine, classBits, true);
    return flags | classBits | kindBit;
}

void CBaseTextBufferEx::IgnoreScreenLine(int screenLine)
{
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return;
    if (CObjectPair* owner = m_screenLines[static_cast<std::size_t>(screenLine)].m_pOwner)
        owner->AddRowFlags(screenLine, 0x40);
}

bool CBaseTextBufferEx::IsScreenLineSame(int screenLine) const
{
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return false;
    const CObjectPair* owner = m_screenLines[static_cast<std::size_t>(screenLine)].m_pOwner;
    return owner && owner->GetRowKind(m_nSide, screenLine) == 0;
}

const TInlineRunList* CBaseTextBufferEx::GetRowDetail(int screenLine) const
{
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return nullptr;
    CObjectPair* owner = m_screenLines[static_cast<std::size_t>(screenLine)].m_pOwner;
    return owner ? owner->GetInlineRuns(m_nSide, screenLine) : nullptr;
}
