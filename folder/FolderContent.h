// Deciding whether the two files of a folder pair are the same. Sizes and times are
// compared as numbers, never as the texts the columns show ("1.18 M" stands for many
// sizes), and equality under the ignore options is decided on the text itself, never on
// a hash alone.
#pragma once

#include <cstdint>

#include "controls/EntityItem.h"
#include "platform/base/String.h"
#include "settings/IgnoreFlags.h"

class CAppSettings;

using TFolderCompareFlags = int;
const TFolderCompareFlags FOLDER_COMPARE_SIZE = 0x1;   // GICFZ
const TFolderCompareFlags FOLDER_COMPARE_TIME = 0x2;   // GICFT: equal times are enough
const TFolderCompareFlags FOLDER_COMPARE_NAME = 0x4;   // always
const TFolderCompareFlags FOLDER_COMPARE_BYTES = 0x10; // GICFB

struct TFolderCompareOptions {
    TFolderCompareFlags flags = FOLDER_COMPARE_SIZE | FOLDER_COMPARE_NAME | FOLDER_COMPARE_BYTES;
    // EnableIgnoreForFolder: two text files that differ may still be the same once the
    // ignore options apply.
    bool textUnderIgnoreOptions = true;
    TIgnoreFlags ignore = IGNORE_WHITE_SPACE | IGNORE_FORMATTING;  // GIO

    static TFolderCompareOptions FromSettings(const CAppSettings* settings);
};

// 2 (same) when both are regular files of equal length and equal bytes, else 6; a
// file that cannot be opened or read gives 6.
TEntityState IsBinaryEqualFile(LPCWSTR left, LPCWSTR right);
// Whether the two text files are equal once the ignore flags apply: case (0x1), white
// space within lines (0x2; a line's end style is white space too), formatting (0x4:
// line breaks as well). Each file's encoding is detected from its byte-order mark, else
// it is read as UTF-8, so a UTF-16 file and a UTF-8 file of the same text are equal. A
// file that is not text (a zero byte in its first block), cannot be read or is not a
// regular file gives false. Ignoring comments, strings, numbers and expressions needs
// the language's lexer and is left to the file compare: those flags make no difference
// here.
bool IsTextEqualFile(LPCWSTR left, LPCWSTR right, TIgnoreFlags ignore);

// The state of a pair of entries: 4 when either side has no payload; two folders are
// 2 (their children decide what they show); else the flags' tests in turn. Two
// symbolic links are the same when they point at the same text; a link opposite a file
// is different.
TEntityState CompareFolderPair(const TFileItemInfo* left, const TFileItemInfo* right, const CString& leftPath,
                               const CString& rightPath, const TFolderCompareOptions& options);
