// The token texts the ignore tests compare: what of a token the ignore options drop,
// and the tokens of a line range as the language's lexer gives them.
#pragma once

#include <string>

#include "diff/CompareOptions.h"
#include "diff/LineSource.h"
#include "parse/Token.h"

class CCodeObject;

bool IsTokenIgnorable(const TToken& token, TIgnoreFlags flags, const TCompareOptions& options);

// Every token that is no ignore-expression word goes into the raw text; into the
// normalised text each goes after one blank, braces left out under the brace bit.
void AppendSpanTokenTexts(TIgnoreFlags flags, const TTokenList& tokens, std::wstring& normalised, std::wstring& raw,
                          DWORD& reason, bool& bBracesDropped, const TCompareOptions& options);

// The tokens of the object's relative lines [first, last] under the ignore flags, comment
// lines passed over when comments are ignored in a language; false when no lexer can be
// made, or after the first line with tokens when asked to stop there.
bool CollectLineTokens(TIgnoreFlags flags, int language, const ILineSource& source, const CCodeObject& object,
                       int first, int last, bool bSkip, bool bStopAfterFirst, TTokenList& tokens,
                       TLexLineState& state, TIgnoreFlags& outFlags, bool& bInsideComment);
