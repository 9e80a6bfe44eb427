// What a text buffer needs from the subsystems above it, as narrow interfaces the
// application installs at start (tests install their own): the options it reads, the
// question about inconsistent line endings, and the row questions to the compare tree.
#pragma once

#include "platform/base/String.h"
#include "settings/TextEncoding.h"

class CObjectPair;

// The options a buffer reads, by id and key of the option table.
struct TTextBufferOptions {
    TLineEndStyle defaultLineEndStyle = kLineEndDos; // 29 "CompareViewDefaultCRLF"
    int maxLineLength = 512;                          // 128 "MaxLineLength"
    bool showLineEndWarning = true;                   // 18 "GeneralIsShowCRLFWarning"
};

class ITextBufferOptionsSource {
public:
    virtual ~ITextBufferOptionsSource() = default;
    virtual TTextBufferOptions GetTextBufferOptions() const = 0;
};
// Without a source installed the options come from the application's settings object,
// and without that from the defaults above.
void SetTextBufferOptionsSource(const ITextBufferOptionsSource* source);
TTextBufferOptions GetTextBufferOptions();

// The "Inconsistent Line Endings" question of the loader: the file name, the line to
// name (1-based) and the detected style. 1 ("Yes") with the chosen style in chosen, or
// 2 ("No"). Without one installed the loader takes No.
class ILineEndWarning {
public:
    virtual ~ILineEndWarning() = default;
    virtual int AskToNormalize(const CString& fileName, int lineNumber, TLineEndStyle detected,
                               TLineEndStyle& chosen) = 0;
};
void SetLineEndWarning(ILineEndWarning* warning);
ILineEndWarning* GetLineEndWarning();

// The row questions a buffer asks the pair that owns a screen or text line. The
// matching engine installs the answers; a buffer never sees the pair's definition.
class IPairRowMapper {
public:
    virtual ~IPairRowMapper() = default;
    virtual int RowToLine(CObjectPair* pair, int side, int row) = 0;
    virtual int LineToRow(CObjectPair* pair, int side, int line) = 0;
};
void SetPairRowMapper(IPairRowMapper* mapper);
IPairRowMapper* GetPairRowMapper();
